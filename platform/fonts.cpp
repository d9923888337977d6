#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace tamrin {

void InstallFontSubstitutes() {
    // Qt takes the substitutes only for a family it does not have, and before the aliases of
    // fontconfig, which might pick a font of another width.
    const QString systemSans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QString liberationSans = QStringLiteral("Liberation Sans");
    QStringList forArial;
    if (QFontDatabase::families().contains(liberationSans, Qt::CaseInsensitive))
        forArial << liberationSans;
    forArial << systemSans;
    QFont::insertSubstitutions(QStringLiteral("Arial"), forArial);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), systemSans);
}

}  // namespace tamrin
