// The GUI tests' entry: one application object for the whole process, on the offscreen platform
// with a fixed 1280 x 1024 screen unless the environment names another platform.

#include "application.h"

#include <QByteArray>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TAMRIN_OFFSCREEN_CONFIG);
    testing::InitGoogleTest(&argc, argv);
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    return RUN_ALL_TESTS();
}
