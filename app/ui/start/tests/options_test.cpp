/*
 * Runs the same checks against the English names. ReadOptions strips its own options and their
 * values and leaves the rest, space-joined, in kommandozeile; RootFromProgramFolder and
 * InstanceNameFor map program paths.
 */
#include <gtest/gtest.h>

#include "app/ui/start/options.h"

using namespace yx::ui;

TEST(Options, OwnOptionsAreRemovedTheRestIsTheCommandLine) {
    Options o = ReadOptions({"--headless", "d"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.kommandozeile, "d");
    EXPECT_TRUE(o.error.empty());

    o = ReadOptions({"a", "--root", "/r", "b", "--title", "Kolbo Style", "--library-root", "/cd", "--exit-after",
                       "1500", "c"});
    EXPECT_EQ(*o.rootFolder, "/r");
    EXPECT_EQ(*o.titel, "Kolbo Style");
    EXPECT_EQ(*o.libraryRoot, "/cd");
    EXPECT_EQ(o.quitAfterMs, 1500);
    EXPECT_EQ(o.kommandozeile, "a b c");
    EXPECT_FALSE(o.headless);

    for (auto wrong : std::vector<std::vector<std::string>>{
             {"--root"}, {"--exit-after", "x"}, {"--exit-after", "-5"}, {"--root", ""}, {"--title"}}) {
        EXPECT_FALSE(ReadOptions(wrong).error.empty()) << wrong[0];
    }
}

TEST(Options, RootFromTheProgramFolder) {
    // A root comes back when the last two folder names match Yaxo in any letter case, with or
    // without a trailing slash, and the folder above them is the root, down to "/". A single Yaxo
    // folder, another folder name or an empty path give none.
    EXPECT_EQ(RootFromProgramFolder("/opt/x/Yaxo/Yaxo"), "/opt/x");
    EXPECT_EQ(RootFromProgramFolder("/opt/x/yaxo/YAXO/"), "/opt/x");
    EXPECT_EQ(RootFromProgramFolder("/Yaxo/Yaxo"), "/");
    EXPECT_FALSE(RootFromProgramFolder("/opt/x/Yaxo"));
    EXPECT_FALSE(RootFromProgramFolder("/opt/x/bin"));
    EXPECT_FALSE(RootFromProgramFolder(""));
    EXPECT_NE(InstanceNameFor("/a"), InstanceNameFor("/b"));
    EXPECT_EQ(InstanceNameFor("/a"), InstanceNameFor("/a"));
}
