// The GUI tests' entry: one application object for the whole process, on the offscreen platform
// with a fixed 1280 x 1024 screen unless the environment names another platform.

#include "application.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The tests of a binary share one application object: what one test leaves in it (a Terminate,
// an error handler of its own) must not reach the next, run in the same process.
class ApplicationRestorer : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        tamrin::Application().ClearTerminatedForTesting();
        tamrin::Application().OnException = nullptr;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TAMRIN_OFFSCREEN_CONFIG);
    testing::InitGoogleTest(&argc, argv);
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    testing::UnitTest::GetInstance()->listeners().Append(new ApplicationRestorer);
    return RUN_ALL_TESTS();
}
