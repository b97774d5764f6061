/*
 * Checks the path splitters and the case-insensitive replace-all.
 */
#include <gtest/gtest.h>

#include "app/song/services/paths.h"

using namespace yx::song;

TEST(Paths, Splitting) {
    // NameAusPfad and PfadVon split at the last backslash, PfadVon keeping it and giving an empty
    // string when there is none; DateiNameVon splits at whichever of backslash or slash comes
    // last.
    EXPECT_EQ(NameAusPfad("x"), "x");
    EXPECT_EQ(NameAusPfad("a\\"), "");
    EXPECT_EQ(NameAusPfad("c:\\a\\b.wav"), "b.wav");
    EXPECT_EQ(NameAusPfad("abc"), "abc");
    EXPECT_EQ(PfadVon("abc"), "");
    EXPECT_EQ(PfadVon("c:\\a\\b"), "c:\\a\\");
    EXPECT_EQ(DateiNameVon("a\\b/c"), "c");
    EXPECT_EQ(DateiNameVon("a/b\\c"), "c");
    EXPECT_EQ(DateiNameVon("abc"), "abc");
}

TEST(Ersetzen, CaseInsensitiveReplaceAll) {
    struct Case { const char* text; const char* alt; const char* neu; const char* outcome; };
    // Matches are taken left to right without overlap, so "aaa" with "aa" leaves "ba"; an empty
    // search text changes nothing, and an empty replacement deletes every match.
    const Case cases[] = {
        {"abcabc", "b", "x", "axcaxc"},
        {"ABCabc", "b", "x", "AxCaxc"},
        // Growing text: every occurrence, also those beyond the original length.
        {"aXaXa", "a", "aaa", "aaaXaaaXaaa"},
        {"##PRODUCT## is ##product##", "##product##", "Yaxo", "Yaxo is Yaxo"},
        {"aaa", "aa", "b", "ba"},
        {"aaaa", "a", "", ""},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"\xC4pfel", "\xC4", "Ae", "Aepfel"},
        // Windows-1252 folding: "\xE4" and "\xC4" are one letter, as are "\xFC" and "\xDC".
        {"\xE4pfel", "\xC4", "Ae", "Aepfel"},
        {"C:\\M\xFCll\\a.wav", "\\M\xDCLL\\", "\\", "C:\\a.wav"},
    };
    // The input text is streamed with a failure so the failing case can be told apart.
    for (const auto& f : cases) EXPECT_EQ(Ersetzen(f.text, f.alt, f.neu), f.outcome) << f.text;
}
