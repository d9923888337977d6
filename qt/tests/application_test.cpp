#include "application.h"

#include "gui_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tamrin {
namespace {

class ApplicationTest : public testing::Test {
protected:
    void TearDown() override { Application().OnException = nullptr; }
};

TEST_F(ApplicationTest, AnErrorEscapingAHandlerGoesToTheErrorHandlerAndTheProgramGoesOn) {
    QStringList errors;
    Application().OnException = [&](const std::exception& error) { errors << error.what(); };
    bool after = false;
    RunHandler([] { throw std::runtime_error("Floating point overflow"); });
    after = true;
    EXPECT_EQ(errors, QStringList{QStringLiteral("Floating point overflow")});
    EXPECT_TRUE(after);
}

TEST_F(ApplicationTest, TheDefaultErrorHandlerShowsTheTextInAMessageBox) {
    test::MessageBoxCloser boxes;
    RunHandler([] { throw std::runtime_error("Cannot create file \"F_a/b.bmp\". Why."); });
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Cannot create file \"F_a/b.bmp\". Why.")});
    EXPECT_EQ(boxes.Titles(), QStringList{QStringLiteral("Tamrin")});
}

TEST_F(ApplicationTest, ProcessMessagesHandsOverWhatIsPending) {
    bool delivered = false;
    const QObject context;  // a timer still pending at the end goes with it
    QTimer::singleShot(0, &context, [&] { delivered = true; });
    Application().ProcessMessages();
    EXPECT_TRUE(delivered);
}

// Terminate from a handler: the handler runs to its end, then the message loop ends.
TEST_F(ApplicationTest, TerminateEndsTheMessageLoopOnceTheHandlerHasReturned) {
    bool handlerFinished = false;
    bool handledAfterwards = false;
    const QObject context;
    QTimer::singleShot(0, &context, [&] {
        Application().Terminate();
        Application().ProcessMessages();  // a run handing over its messages goes on
        handlerFinished = true;
    });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(handlerFinished);
    EXPECT_TRUE(Application().Terminated());
    QTimer::singleShot(0, &context, [&] { handledAfterwards = true; });
    EXPECT_EQ(Application().Run(), 0) << "a terminated application runs no more";
    EXPECT_FALSE(handledAfterwards);

    // Undone for the tests after this one in the process: the loop runs again.
    Application().ClearTerminatedForTesting();
    QTimer::singleShot(0, &context, [&] {
        handledAfterwards = true;
        Application().Terminate();
    });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_TRUE(handledAfterwards);
}

// The exit button pressed during a run, whose end then fails: the error box is shown (Qt told
// to exit would return from it at once), and the loop ends once the outer handler is done.
TEST_F(ApplicationTest, AnErrorBoxAfterTerminateInTheSameRunIsShownBeforeTheLoopEnds) {
    test::MessageBoxCloser boxes;
    bool outerFinished = false;
    bool handledAfterwards = false;
    const QObject context;
    QTimer::singleShot(0, &context, [&] {
        RunHandler([&] {
            RunHandler([] { Application().Terminate(); });
            Application().ProcessMessages();
            throw std::runtime_error("Cannot create file \"F_1.bmp\". No space left on device");
        });
        outerFinished = true;
        QTimer::singleShot(0, &context, [&] { handledAfterwards = true; });
    });
    EXPECT_EQ(Application().Run(), 0);
    EXPECT_EQ(
        boxes.Texts(),
        QStringList{QStringLiteral("Cannot create file \"F_1.bmp\". No space left on device")});
    EXPECT_TRUE(outerFinished);
    EXPECT_FALSE(handledAfterwards) << "the loop ended when the handler returned";
}

}  // namespace
}  // namespace tamrin
