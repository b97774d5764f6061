/*
 * Tests that readProgramOptions takes its own flags and their arguments out of an argument list,
 * joins the words that remain with single blanks into the command line, and fills error when a
 * flag's argument is missing or invalid. It also tests that rootFromProgramFolder gives the parent
 * of two nested folders named Yaxo in any letter case, with or without a trailing slash, and
 * nothing otherwise, and that instanceNameFor is stable for one root and differs between roots.
 */
#include <gtest/gtest.h>

#include "platform/sys/program_options.h"

using namespace yx::sys;

TEST(ProgramOptions, OwnOptionsAreRemovedTheRestIsTheCommandLine) {
    ProgramOptions o = readProgramOptions({"--headless", "d"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.commandLine, "d");
    EXPECT_TRUE(o.error.empty());

    // Own flags may stand anywhere; the loose words a, b and c between them are kept in order and
    // joined as "a b c".
    o = readProgramOptions({"a", "--root", "/r", "b", "--title", "Kolbo Style", "--library-root", "/cd", "--exit-after",
                       "1500", "c"});
    EXPECT_EQ(*o.rootFolder, "/r");
    EXPECT_EQ(*o.title, "Kolbo Style");
    EXPECT_EQ(*o.libraryRoot, "/cd");
    EXPECT_EQ(o.quitAfterMs, 1500);
    EXPECT_EQ(o.commandLine, "a b c");
    EXPECT_FALSE(o.headless);

    // Each case breaks one rule: a flag with no argument, a time that is not a number, a negative
    // time, and an empty root.
    for (auto wrong : std::vector<std::vector<std::string>>{
             {"--root"}, {"--exit-after", "x"}, {"--exit-after", "-5"}, {"--root", ""}, {"--title"}}) {
        EXPECT_FALSE(readProgramOptions(wrong).error.empty()) << wrong[0];
    }
}

TEST(ProgramOptions, RootFromTheProgramFolder) {
    EXPECT_EQ(rootFromProgramFolder("/opt/x/Yaxo/Yaxo"), "/opt/x");
    EXPECT_EQ(rootFromProgramFolder("/opt/x/yaxo/YAXO/"), "/opt/x");
    EXPECT_EQ(rootFromProgramFolder("/Yaxo/Yaxo"), "/");
    EXPECT_FALSE(rootFromProgramFolder("/opt/x/Yaxo"));
    EXPECT_FALSE(rootFromProgramFolder("/opt/x/bin"));
    EXPECT_FALSE(rootFromProgramFolder(""));
    EXPECT_NE(instanceNameFor("/a"), instanceNameFor("/b"));
    EXPECT_EQ(instanceNameFor("/a"), instanceNameFor("/a"));
}
