#include "program_identity.h"

#include "program_ids.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

namespace tamrin {

namespace {

QString ApplicationName(Program program) {
    return program == Program::kDemonstrator ? QStringLiteral("Tamrin")
                                             : QStringLiteral("TamrinCompact");
}

}  // namespace

QString DesktopFileName(Program program) {
    const QString id = QStringLiteral(TAMRIN_APP_ID);
    return program == Program::kDemonstrator ? id : id + QStringLiteral("Compact");
}

void AnnounceProgram(Program program) {
    QCoreApplication::setApplicationName(ApplicationName(program));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMRIN_VERSION));
    QGuiApplication::setDesktopFileName(DesktopFileName(program));
}

}  // namespace tamrin
