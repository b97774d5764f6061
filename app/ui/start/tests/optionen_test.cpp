/*
 * Checks that OptionenLesen takes out the options it knows, together with their values, and joins
 * the remaining words into kommandozeile. It also checks that WurzelAusProgrammOrdner and
 * InstanzNameFuer map program paths as the examples show.
 */
#include <gtest/gtest.h>

#include "app/ui/start/optionen.h"

using namespace yx::ui;

TEST(Optionen, OwnOptionsAreRemovedTheRestIsTheCommandLine) {
    Optionen o = OptionenLesen({"--headless", "d"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.kommandozeile, "d");
    EXPECT_TRUE(o.fehler.empty());

    // Own options may appear anywhere. The leftover a, b and c are joined with single spaces into
    // "a b c", and headless stays false when its flag is absent.
    o = OptionenLesen({"a", "--root", "/r", "b", "--title", "Kolbo Style", "--library-root", "/cd", "--exit-after",
                       "1500", "c"});
    EXPECT_EQ(*o.rootFolder, "/r");
    EXPECT_EQ(*o.titel, "Kolbo Style");
    EXPECT_EQ(*o.bibliothekWurzel, "/cd");
    EXPECT_EQ(o.beendenNachMs, 1500);
    EXPECT_EQ(o.kommandozeile, "a b c");
    EXPECT_FALSE(o.headless);

    // Each of these must set fehler: a missing value, a non-numeric or negative --exit-after, or
    // an empty root.
    for (auto wrong : std::vector<std::vector<std::string>>{
             {"--root"}, {"--exit-after", "x"}, {"--exit-after", "-5"}, {"--root", ""}, {"--title"}}) {
        EXPECT_FALSE(OptionenLesen(wrong).fehler.empty()) << wrong[0];
    }
}

TEST(Optionen, RootFromTheProgramFolder) {
    EXPECT_EQ(WurzelAusProgrammOrdner("/opt/x/Yaxo/Yaxo"), "/opt/x");
    EXPECT_EQ(WurzelAusProgrammOrdner("/opt/x/yaxo/YAXO/"), "/opt/x");
    EXPECT_EQ(WurzelAusProgrammOrdner("/Yaxo/Yaxo"), "/");
    EXPECT_FALSE(WurzelAusProgrammOrdner("/opt/x/Yaxo"));
    EXPECT_FALSE(WurzelAusProgrammOrdner("/opt/x/bin"));
    EXPECT_FALSE(WurzelAusProgrammOrdner(""));
    EXPECT_NE(InstanzNameFuer("/a"), InstanzNameFuer("/b"));
    EXPECT_EQ(InstanzNameFuer("/a"), InstanzNameFuer("/a"));
}
