// Where a reference of each program of a file names its block: jumps in their own
// program, returns in the one program that calls theirs.
#include <gtest/gtest.h>

#include "renumber/program_scopes.h"

namespace {

using kordix::ProgramScopes;

TEST(ProgramScopes, ReturnsGoToTheOneCaller) {
    ProgramScopes scopes;
    scopes.call(100);                          // the main text (program 0) calls O0100 ...
    EXPECT_EQ(scopes.start_program(true, 100), 1u);
    scopes.call(200);                          // ... which calls O0200, twice
    scopes.call(200);
    EXPECT_EQ(scopes.start_program(true, 200), 2u);
    EXPECT_EQ(scopes.start_program(true, 300), 3u);  // called by O0100 and O0400
    EXPECT_EQ(scopes.start_program(true, 400), 4u);
    scopes.call(300);
    EXPECT_EQ(scopes.current(), 4u);
    scopes.start_program(true, 100);  // back in O0100 (a second O0100 further on)
    scopes.call(300);
    scopes.start_program(false, 0);   // ':' without a number
    scopes.start_program(true, 500);  // calls itself only
    scopes.call(500);

    struct Case {
        uint32_t program, scope;
        size_t callers;
    };
    const Case cases[] = {
        {0, 0, 0},                          // nothing calls the main text: a jump in it
        {1, 0, 1},                          // O0100: back to the main text
        {2, 1, 1},                          // O0200: to O0100, which calls it twice
        {3, ProgramScopes::NO_SCOPE, 2},    // O0300: two callers
        {4, 4, 0},                          // O0400: called by nobody
        {6, 6, 0},                          // ':' can't be called
        {7, 7, 1},                          // O0500: its only caller is itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scopes.return_scope(c.program), c.scope) << c.program;
        EXPECT_EQ(scopes.callers(c.program), c.callers) << c.program;
    }
    EXPECT_EQ(scopes.name(2), "O0200");
    EXPECT_EQ(scopes.name(6), "program 7");
}

}  // namespace
