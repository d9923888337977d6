#pragma once

// What a GUI test program needs that starting it alone does not give it, declared once at
// namespace scope in one of its test files and read by the tests' main before any test runs:
// the offscreen screens it is laid out for, or the harness that starts the window system it
// tests (with the variable by which the harness shows it is there). A program run alone then
// sets up its screens itself, or fails saying how to run it, instead of skipping every test.

namespace tamrin::test {

struct TestProgramNeeds {
    // The offscreen platform's configuration (its screens) when the platform is offscreen or
    // unset; nothing for the 1280 x 1024 screen.
    const char* offscreenConfig = nullptr;
    // Set by the harness that the program runs under, and the command that runs it so.
    const char* harnessVariable = nullptr;
    const char* harnessCommand = nullptr;
};

class DeclareTestProgramNeeds {
public:
    explicit DeclareTestProgramNeeds(const TestProgramNeeds& needs);
};

// What the program declared; all empty if it declared nothing.
const TestProgramNeeds& DeclaredTestProgramNeeds();

}  // namespace tamrin::test
