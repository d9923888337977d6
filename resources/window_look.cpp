#include "window_look.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace tamrin {

namespace {

// Two spaces before "и", as the caption has always had them.
const char16_t kCaption[] =
    u"Эллипс как огибающая семейства треугольников с общей точкой пересечения высот  и "
    u"вписанных в одну окружность";

}  // namespace

void ApplyProgramWindowLook(QWidget& window) {
    window.setWindowTitle(QString::fromUtf16(kCaption));
    window.setWindowIcon(QIcon(QStringLiteral(":/icons/tamrin.png")));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window.setFont(font);
}

}  // namespace tamrin
