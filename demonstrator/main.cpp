#include "application.h"
#include "frm_main.h"

#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char* argv[]) {
    tamrin::TApplication application(argc, argv);
    // The names a desktop knows the program by, whatever its file is called: window managers
    // group its windows under them and find its desktop entry and icon.
    QCoreApplication::setApplicationName(QStringLiteral("Tamrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tamrin"));
    application.SetTitle(QStringLiteral("Tamrin"));
    application.CreateForm<tamrin::demonstrator::TFrmMain>();
    return application.Run();
}
