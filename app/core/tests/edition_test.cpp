/*
 * Checks that a title picks an edition and its limits, that a base tempo sets the edition's timing
 * values, that style drives the tempo only in the special edition, that pan strips are named by
 * frame count, and that About and the README name the same version.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/core/edition.h"
#include "app/core/pan_strips.h"

using namespace yx::core;

struct TitleCase {
    const char* title;
    EditionKind kind;
    int32_t mixFormat, lastTrack, tracksMax, sampleMax, panPictures, maxBars, tempo;
};

TEST(Edition, TitleChoosesEditionCaseInsensitivelyFirstMatchWins) {
    // A title with a trailing space falls back to Rilo3, and so do the empty title and plain
    // "Yaxo". Lowercase and mixed-case titles choose the same edition as their capitalised forms.
    const TitleCase cases[] = {
        {"Vimsa Yaxo", EditionKind::Vimsa, 9586, 31, 32, 21500, 121, 16, 140},
        {"vimsa", EditionKind::Vimsa, 9586, 31, 32, 21500, 121, 16, 140},
        {"Rilo Yaxo4", EditionKind::Rilo4, 11585, 48, 48, 24600, 181, 16, 140},
        {"rILO yAXO4", EditionKind::Rilo4, 11585, 48, 48, 24600, 181, 16, 140},
        {"Rilo Yaxo4 ", EditionKind::Rilo3, 9585, 32, 32, 21500, 61, 16, 140},
        {"Kolbo Style", EditionKind::Kolbo, 9587, 32, 32, 21500, 91, 16, 90},
        {"Yaxo Special Edition2", EditionKind::Special, 10586, 31, 32, 21500, 91, 15, 140},
        {"", EditionKind::Rilo3, 9585, 32, 32, 21500, 61, 16, 140},
        {"Yaxo", EditionKind::Rilo3, 9585, 32, 32, 21500, 61, 16, 140},
        {"Rilo Yaxo3", EditionKind::Rilo3, 9585, 32, 32, 21500, 61, 16, 140},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.title);
        Edition e = ChooseEdition(f.title);
        EXPECT_EQ(e.Kind, f.kind);
        EXPECT_EQ(e.MixFormatId, f.mixFormat);
        EXPECT_EQ(e.LetzteSpur, f.lastTrack);
        EXPECT_EQ(e.SpurenMax, f.tracksMax);
        // The drum track is expected to be the last of the maximum tracks in every edition.
        EXPECT_EQ(e.DrumSpur, f.tracksMax);
        EXPECT_EQ(e.SampleTabelleMax, f.sampleMax);
        EXPECT_EQ(e.PanBilder, f.panPictures);
        EXPECT_EQ(e.MaxSampleTakte, f.maxBars);
        EXPECT_EQ(e.BasisTempo, f.tempo);
        // Each predicate adds 0 or 1, so a sum of 1 means exactly one edition predicate holds.
        int flags = e.Rilo3() + e.Rilo4() + e.Vimsa() + e.Kolbo() + e.Special();
        EXPECT_EQ(flags, 1);
    }
}

TEST(Edition, FilesAndPerEditionSettings) {
    Edition v = ChooseEdition("Vimsa");
    EXPECT_EQ(v.TextDatei, "r_Yaxo3");
    EXPECT_EQ(v.DatenWort, "vimsa30");
    EXPECT_EQ(v.IndexDatei, "r_Yaxo3.inf");
    EXPECT_EQ(v.VersionSuffix, "  v. 1.1a");
    Edition k = ChooseEdition("Kolbo");
    EXPECT_TRUE(k.PadEffekte);
    EXPECT_EQ(k.AnimatorTastenVersatz, 1);
    EXPECT_EQ(k.HilfeDatei, "KolboStyle.hlp");
    Edition s = ChooseEdition("Yaxo Special Edition2");
    EXPECT_EQ(s.StilNummer, 1);
    EXPECT_EQ(s.UpdateAdresse, "/kolbostyle/kolbostyle_update2.exe");
    EXPECT_FALSE(s.PadEffekte);
    // A title matching no edition gets Rilo3's files and settings.
    Edition r = ChooseEdition("x");
    EXPECT_EQ(r.DatenWort, "rilo30");
    EXPECT_EQ(r.UpdateAdresse, "/rilo3/rilo3update3.exe");
    EXPECT_EQ(r.AnimatorTastenVersatz, 0);
}

TEST(Edition, TempoConstants) {
    struct Case { int32_t tempo, barBytes, barMs, beat, beat25; };
    // In each row the bar bytes times the tempo is 42336000 (302400 × 140), the beat is a quarter
    // of the bar, and the last value is a twenty-fifth of the beat.
    const Case cases[] = {
        {140, 302400, 1715, 75600, 3024},
        {90, 470400, 2667, 117600, 4704},
        // 1920.5 rounds to the even 1920; 84672 / 25 = 3386.88 gives the Long 3387.
        {125, 338688, 1920, 84672, 3387},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.tempo);
        Edition e;
        setBaseTempo(e, f.tempo);
        EXPECT_EQ(e.BasisTempo, f.tempo);
        EXPECT_EQ(e.TaktBytes, f.barBytes);
        EXPECT_EQ(e.TaktMs, f.barMs);
        EXPECT_EQ(e.SchlagBytes, f.beat);
        EXPECT_EQ(e.SchlagBytes25, f.beat25);
    }
}

TEST(Edition, SetSpeedFollowsStyleInSpecialEditionOnly) {
    // Indexed by style number. Style 4 gives 125, the tempo whose rounding the tempo test traces.
    const int32_t expected[] = {140, 140, 90, 140, 125, 90, 140};  // styles 0..6
    for (int16_t styleValue = 0; styleValue <= 6; ++styleValue) {
        // A fresh edition for each style, so no earlier SetSpeed carries over.
        Edition e = ChooseEdition("Yaxo Special Edition2");
        e.StilNummer = styleValue;
        SetSpeed(e);
        EXPECT_EQ(e.BasisTempo, expected[styleValue]) << "style " << styleValue;
    }
    Edition k = ChooseEdition("Kolbo");
    k.StilNummer = 4;
    // Kolbo keeps its base tempo of 90 even with the style that gives 125 in the special edition.
    SetSpeed(k);
    EXPECT_EQ(k.BasisTempo, 90);
}

// Every edition's pan-knob strips have a name of their own unless they hold the default's
// frames; the Vimsa edition reads its 121-frame strips.
TEST(Edition, PanStripsAreNamedByTheirFrameCount) {
    // Each count appears once, in ascending order.
    EXPECT_EQ(panFrameCounts(), (std::vector<int32_t>{61, 91, 121, 181}));
    // Rilo3's 61 frames equal kDefaultPanFrames, so its name gets no suffix.
    EXPECT_EQ(panStripName("yaxo31", ChooseEdition("Rilo Yaxo3").PanBilder), "yaxo31");
    EXPECT_EQ(panStripName("yaxo30", ChooseEdition("Vimsa").PanBilder), "yaxo30_121");
    EXPECT_EQ(panStripName("yaxo31", ChooseEdition("Rilo Yaxo4").PanBilder), "yaxo31_181");
    EXPECT_EQ(panStripName("yaxo31", ChooseEdition("Kolbo Style").PanBilder), "yaxo31_91");
}

// About names each edition with its own version and the program's version, the one the
// README gives its users.
TEST(Edition, AboutNamesTheEditionsVersionAndTheProgramsWhichTheReadmeGives) {
    // The edition names carry the two spaces of the version suffix, as in "  v. 1.1a".
    const std::pair<EditionKind, const char*> cases[] = {{EditionKind::Rilo3, "Rilo3  v. 1.2"},
                                                         {EditionKind::Vimsa, "Vimsa  v. 1.1a"},
                                                         {EditionKind::Special, "Special  v. 1.0"}};
    for (const auto& [kind, edition] : cases)
        EXPECT_EQ(aboutVersion(BuildEdition(kind)), std::string(edition) + ", Yaxo " + programVersion());
    std::ifstream readme(std::string(YX_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), {});
    // Stops here if the README is missing or unreadable, rather than reporting a version mismatch.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(std::string("Yaxo ") + programVersion()), std::string::npos)
        << "the README does not name the version About shows";
}
