// The GUI tests' entry: one application object for the whole process, on the offscreen platform
// with a fixed 1280 x 1024 screen (or the screens the program declares, test_program_needs.h)
// when the environment names no platform or the offscreen one with no screens. A program that
// needs a harness's window system fails at once, saying so, when started without it. Under
// with_xvfb.sh or with_wayland.sh, a skipped check that is promised there makes the binary end
// with exit code 77 (see kDoesNotApplyHere).

#include "application.h"
#include "gui_support.h"
#include "test_program_needs.h"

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

// The offscreen screens the tests are laid out for, unless another platform, or offscreen screens
// of the caller's, are named.
void SetUpTheScreens() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const char* config = tamrin::test::DeclaredTestProgramNeeds().offscreenConfig;
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + (config ? config : TAMRIN_OFFSCREEN_CONFIG));
}

// False, having said why, where the program's harness is not running it.
bool InItsHarness(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "this test program";
    const tamrin::test::TestProgramNeeds& needs = tamrin::test::DeclaredTestProgramNeeds();
    if (!needs.harnessVariable || qEnvironmentVariableIsSet(needs.harnessVariable))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--gtest_list_tests")
            return true;  // a listing tests nothing
    }
    std::fprintf(stderr,
                 "%s tests a window system that its harness starts (%s is not set), and tested "
                 "nothing: run it as %s\n",
                 program, needs.harnessVariable, needs.harnessCommand);
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!InItsHarness(argc, argv))
        return 1;
    SetUpTheScreens();
    testing::InitGoogleTest(&argc, argv);
    tamrin::TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Tamrin"));
    testing::UnitTest::GetInstance()->listeners().Append(new ApplicationRestorer);
    auto* skips = new PromisedSkipCounter;
    testing::UnitTest::GetInstance()->listeners().Append(skips);
    return ExitCode(RUN_ALL_TESTS(), *skips);
}
