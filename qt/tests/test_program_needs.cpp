#include "test_program_needs.h"

namespace tamrin::test {

namespace {

// A function's static: declarations run during static initialisation, in any order.
TestProgramNeeds& Declared() {
    static TestProgramNeeds needs;
    return needs;
}

}  // namespace

DeclareTestProgramNeeds::DeclareTestProgramNeeds(const TestProgramNeeds& needs) {
    Declared() = needs;
}

const TestProgramNeeds& DeclaredTestProgramNeeds() {
    return Declared();
}

}  // namespace tamrin::test
