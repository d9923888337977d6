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
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window.setFont(font);
}

}  // namespace tamrin
