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
// faces the package depends on. Where fontconfig knows no sans it answers with any face it has,
// Liberation Mono where the package's fonts are the only ones but for DejaVu.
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
