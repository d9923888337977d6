#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace tamrin {

namespace {

bool Installed(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// The desktop's sans as fontconfig resolves it, if that is a proportional face; then the sans
// faces of the packages the program depends on. Where fontconfig knows no sans it answers with
// another face: Liberation Mono on a system with Liberation's fonts alone.
QStringList SansFaces() {
    QStringList faces;
    const QFontInfo systemSans(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    if (!systemSans.fixedPitch())
        faces << systemSans.family();
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")})
        if (Installed(family))
            faces << family;
    return faces;
}

}  // namespace

void InstallFontSubstitutes() {
    // Qt takes the substitutes only for a family it does not have, and before the aliases of
    // fontconfig, which might pick a font of another width.
    const QStringList sans = SansFaces();
    QStringList forArial;
    if (Installed(QStringLiteral("Liberation Sans")))
        forArial << QStringLiteral("Liberation Sans");
    forArial << sans;
    QFont::insertSubstitutions(QStringLiteral("Arial"), forArial);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
}

}  // namespace tamrin
