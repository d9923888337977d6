/*
 * Runs handlers, some nested and some throwing, through one HandlerNesting and checks which error
 * boxes and ends reach the front end, in what order and at what depth. The nesting calls the host,
 * and the host asks the nesting for Depth() during that call, so each such entry records the depth
 * at the moment of the callback.
 */
#include "handler_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tamrin {
namespace {

// A front end that writes down its error boxes and its end, each with the depth it came at.
class LoggingHost {
public:
    std::vector<std::string> log;
    // Null until SetUp fills it in; ShowError and EndProgram dereference it unchecked, so it must
    // be set before the first Run or Terminate.
    HandlerNesting<LoggingHost>* nesting = nullptr;

    void ShowError(const char* text) {
        log.push_back("box " + std::string(text) + " at " + std::to_string(nesting->Depth()));
    }
    void EndProgram() { log.push_back("end at " + std::to_string(nesting->Depth())); }
};

class HandlerNestingTest : public testing::Test {
protected:
    // Declared before nesting, which is built from it: members are constructed in order of
    // declaration.
    LoggingHost host;
    HandlerNesting<LoggingHost> nesting{host};

    void SetUp() override { host.nesting = &nesting; }
};

TEST_F(HandlerNestingTest, AnErrorEscapingAHandlerIsShownInsideItsExtentAndTheProgramGoesOn) {
    bool after = false;
    nesting.Run([] { throw std::runtime_error("Floating point overflow"); });
    // An int carries no what(), so the box falls back to "Unknown error".
    nesting.Run([] { throw 42; });
    nesting.Run([&] {
        nesting.Run([] { throw std::runtime_error("inner"); });
        after = true;
    });
    EXPECT_TRUE(after) << "the outer handler goes on after the inner one's error";
    EXPECT_EQ(host.log, (std::vector<std::string>{"box Floating point overflow at 1",
                                                  "box Unknown error at 1", "box inner at 2"}));
    EXPECT_EQ(nesting.Depth(), 0);
    EXPECT_FALSE(nesting.Terminated());
}

TEST_F(HandlerNestingTest, TerminateIsCarriedOutOnceTheOutermostHandlerHasReturned) {
    nesting.Run([&] {
        nesting.Run([&] {
            nesting.Terminate();
            host.log.push_back("inner goes on");
        });
        host.log.push_back("outer goes on");
        // Shown at depth 2 with the end still pending: a requested Terminate does not suppress
        // error boxes.
        nesting.Run([] { throw std::runtime_error("No space left on device"); });
        nesting.Terminate();  // once more: still once
    });
    EXPECT_EQ(host.log, (std::vector<std::string>{"inner goes on", "outer goes on",
                                                  "box No space left on device at 2", "end at 0"}));
    EXPECT_TRUE(nesting.Terminated());
    EXPECT_TRUE(nesting.Ended());
    nesting.Run([&] { nesting.Terminate(); });
    EXPECT_EQ(host.log.size(), 4u) << "the end is carried out once";
}

TEST_F(HandlerNestingTest, TerminateOutsideEveryHandlerEndsAtOnce) {
    EXPECT_FALSE(nesting.Ended());
    nesting.Terminate();
    EXPECT_EQ(host.log, std::vector<std::string>{"end at 0"});
    EXPECT_TRUE(nesting.Ended());
}

}  // namespace
}  // namespace tamrin
