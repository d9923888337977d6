/*
 * Gives three colours of the application's palette in the programs' own colour type.
 */
#include "desktop_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace tamrin {

namespace {

TColor FromQt(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

}  // namespace

// The palette is read anew at each call, so a kept result does not follow later changes.
SystemColors DesktopColors() {
    const QPalette palette = QGuiApplication::palette();
    return SystemColors{
        .clMenuBar = FromQt(palette.color(QPalette::Window)),
        .clBtnFace = FromQt(palette.color(QPalette::Button)),
        .clWindowText = FromQt(palette.color(QPalette::WindowText)),
    };
}

}  // namespace tamrin
