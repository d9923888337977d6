// The GUI tests' entry: one application object for the whole process, on the offscreen platform
// with a fixed 1280 x 1024 screen unless the environment names another platform. Under
// with_xvfb.sh or with_wayland.sh, a skipped check that is promised there makes the binary end
// with exit code 77 (see kDoesNotApplyHere).

#include "application.h"
#include "gui_support.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace {

// The tests of a binary share one application object: what one test leaves in it (a Terminate,
// an error handler of its own) must not reach the next, run in the same process.
class ApplicationRestorer : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        tamrin::Application().ClearTerminatedForTesting();
        tamrin::Application().OnException = nullptr;
    }
};

// Counts the skips of checks that are promised where they run, and says which they were.
class PromisedSkipCounter : public testing::EmptyTestEventListener {
public:
    int Skipped() const { return skipped_; }

private:
    void OnTestEnd(const testing::TestInfo& info) override {
        const testing::TestResult& result = *info.result();
        if (!result.Skipped())
            return;
        for (int i = 0; i < result.total_part_count(); ++i) {
            const std::string_view message = result.GetTestPartResult(i).message();
            if (result.GetTestPartResult(i).skipped() &&
                message.find(tamrin::test::kDoesNotApplyHere) != std::string_view::npos)
                return;
        }
        ++skipped_;
        std::printf("promised here, yet skipped: %s.%s\n", info.test_suite_name(), info.name());
    }

    int skipped_ = 0;
};

// The exit code ctest reads as "skipped" (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

// What RUN_ALL_TESTS gave, or "skipped" where a check promised here did not run: under
// with_xvfb.sh and with_wayland.sh, which name the set-up, every check that applies is promised.
int ExitCode(int result, const PromisedSkipCounter& skips) {
    const QString setUp = qEnvironmentVariable("TAMRIN_TEST_WINDOW_MANAGER");
    if (result != 0 || skips.Skipped() == 0 || setUp.isEmpty())
        return result;
    std::printf("%d promised check(s) skipped on %s\n", skips.Skipped(), qPrintable(setUp));
    return kSkipped;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + TAMRIN_OFFSCREEN_CONFIG);
    testing::InitGoogleTest(&argc, argv);
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    testing::UnitTest::GetInstance()->listeners().Append(new ApplicationRestorer);
    auto* skips = new PromisedSkipCounter;
    testing::UnitTest::GetInstance()->listeners().Append(skips);
    return ExitCode(RUN_ALL_TESTS(), *skips);
}
