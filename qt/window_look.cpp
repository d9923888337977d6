/*
 * Gives a window its title, icon and form font, and turns the form's own place, caption and font
 * records into Qt types.
 */
#include "window_look.h"

#include "texts.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace tamrin {

void ApplyProgramWindowLook(QWidget& window) {
    window.setWindowTitle(QString::fromUtf8(kWindowCaption));
    window.setWindowIcon(QIcon(QStringLiteral(":/icons/tamrin.png")));
    window.setFont(ToQFont(kFormFont));
}

QRect ToQRect(const ControlPlace& place) {
    return QRect(place.left, place.top, place.width, place.height);
}

QString Caption(const ControlFace& control) {
    return QString::fromUtf8(control.caption.data(), qsizetype(control.caption.size()));
}

QFont ToQFont(const ControlFont& font) {
    QFont qFont(QString::fromUtf8(font.face.data(), qsizetype(font.face.size())));
    // The height is in pixels, not points, so the screen's dots per inch don't change it.
    qFont.setPixelSize(font.pixelHeight);
    qFont.setBold(font.bold);
    return qFont;
}

}  // namespace tamrin
