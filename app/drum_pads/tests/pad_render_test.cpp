// Pad rendering on the fake engine and a recording effect chain: the conversion's order and
// arguments, the chain's settings from the song's store, and the files left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/drum_pads/tests/drum_fixture.h"

namespace yx::drum_pads::test {
namespace {

using PadRender = DrumFixture;

// Counts the rows that begin with start. rfind from position 0 can only match at the front, so it
// works as a prefix test.
int32_t countStarting(const std::vector<std::string>& rows, std::string_view start) {
    return int32_t(std::count_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; }));
}

TEST(PadRenderTest, ClosesTheVoiceAndStopsTheMachineBeforeTheFileIsRewritten) {
    PadRender d;
    d.padSound(3, 2003, padBytes(40));
    auto& pad = d.song.PadTabelle[3];
    pad.Pan = 3;
    pad.Pitch = -5;
    pad.Reverse = 1;
    pad.Volume = 12000;
    d.drums.DrumPlay("normal");
    // Clearing drops the rows written by DrumPlay, so every position below comes from CalcDrum
    // alone.
    d.f.callLog.clearAll();

    d.drums.CalcDrum(3);

    const size_t stop = d.index("RDrum(DrumPlayStop,0,0)"), close = d.index("DPlayFileClose(12)");
    // The conversion writes pad 3's temp file, which ends in p5. That is two above the pad number,
    // like pad 4's p6 and pad 12's p14 elsewhere in this file. The third argument is the pad
    // number itself.
    const size_t convert = d.index("RWavToTemp(c:\\waves\\s2003.raw,c:\\temp\\zul32p5.tmp,3,0,0,0,1)");
    // A position below the log's size means the row was found, so the order checks that follow
    // compare rows that really exist.
    ASSERT_LT(convert, d.f.callLog.lineList().size()) << "the conversion was not asked for";
    EXPECT_LT(stop, close);
    EXPECT_LT(close, convert);
    // Pad 3's voice settings are read back from the engine's drum slot 2.
    const auto& v = d.f.engine.drums.pads[2];
    EXPECT_EQ(v.speaker, 0) << "a speaker value of 3 plays as 0";
    EXPECT_EQ(v.pitch, -5);
    EXPECT_EQ(v.reverse, 1);
    EXPECT_EQ(v.volume, 12000);
    EXPECT_EQ(pad.RenderPath, "c:\\temp\\zul32p5.tmp");
    // Gerendert -1 marks the pad as rendered, and later passes skip such pads.
    EXPECT_EQ(pad.Second, pad.RenderPath);
    EXPECT_EQ(pad.Gerendert, -1);
    // No effect is switched on for this pad, so the rendered file keeps the pad's 40 bytes
    // unchanged.
    EXPECT_EQ(d.padFile(3), padBytes(40));
}

// The sample's library state picks the source. 99 converts the pad's own raw file. 2 and 3 pass an
// empty source with the archive number set below (7 from HauptArchiv, 8 from KitArchiv1), followed
// by the library's offset 1000 and size 2000. 10 and 0 convert nothing.
TEST(PadRenderTest, TheSourceFollowsTheSampleState) {
    struct Case {
        int16_t zustand;
        std::string expected;  // the conversion call, or "" for none
    };
    for (const Case& c : {Case{99, "RWavToTemp(c:\\waves\\s2003.raw,c:\\temp\\zul32p3.tmp,1,0,0,0,1)"},
                          Case{2, "RWavToTemp(,c:\\temp\\zul32p3.tmp,1,7,1000,2000,1)"},
                          Case{3, "RWavToTemp(,c:\\temp\\zul32p3.tmp,1,8,1000,2000,1)"}, Case{10, ""}, Case{0, ""}}) {
        PadRender d;
        d.padSound(1, 2003, padBytes(40));
        d.song.Archive.HauptArchiv = 7;
        d.song.Archive.KitArchiv1 = 8;
        d.song.library.Offset[2003] = 1000;
        d.song.library.Groesse[2003] = 2000;
        d.song.library.setLibraryState(2003, c.zustand);
        d.drums.CalcDrum(1);
        const auto calls = d.rowsWith("RWavToTemp");
        if (c.expected.empty()) {
            EXPECT_TRUE(calls.empty()) << c.zustand;
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << c.zustand;
        }
        EXPECT_EQ(d.song.PadTabelle[1].Gerendert, -1) << "rendered either way, so it is not retried";
    }
}

// Each setting is read from the song's store under a Drum name. An unreadable or absent band
// repeats the band before it, and band 0 has none before it, so it falls to 0. For example, "50"
// gives 500 for bands 1 and 2, and "12.5" gives 125 for bands 4 to 9.
TEST(PadRenderTest, TheChainGetsTheSongsSettingsInOrder) {
    PadRender d;
    d.padSound(1, 2003, padBytes(40));
    d.effectSwitch(1, true);
    auto& s = d.stores;
    s.SetMixParameter("DrumEQ0", "x");  // unreadable band 0: 0
    s.SetMixParameter("DrumEQ1", "50");
    s.SetMixParameter("DrumEQ3", "75");
    s.SetMixParameter("DrumEQ4", "12.5");
    s.SetMixParameter("DrumEQ5", "loud");  // repeats band 4
    s.SetMixParameter("DrumK_SFX_OVERFILTER", "16384");
    s.SetMixParameter("DrumK_SFX_OVERDRIVE", "?");  // repeats the value read before it
    s.SetMixParameter("DrumK_SFX_REVERBPRE", "32767");
    s.SetMixParameter("DrumRevNum", "3");
    s.SetMixParameter("DrumEchoType", "4");
    s.SetMixParameter("DrumChorus", "1");
    s.SetMixParameter("DrumMidsweep", "x");
    s.SetMixParameter("DrumEQ", "1");
    d.drums.CalcDrum(1);

    const auto& calls = d.padEffects.calls;
    ASSERT_EQ(calls.size(), 33u) << "init, ten bands, 21 settings, render";
    EXPECT_EQ(calls[0], "DPFX_init(C:\\WINDOWS\\SYSTEM\\pattern.dat)");
    const std::vector<std::string> bands(calls.begin() + 1, calls.begin() + 11);
    EXPECT_EQ(bands, (std::vector<std::string>{"DPFX_EQ_SetBand(0,0)", "DPFX_EQ_SetBand(1,500)",
                                               "DPFX_EQ_SetBand(2,500)", "DPFX_EQ_SetBand(3,750)",
                                               "DPFX_EQ_SetBand(4,125)", "DPFX_EQ_SetBand(5,125)",
                                               "DPFX_EQ_SetBand(6,125)", "DPFX_EQ_SetBand(7,125)",
                                               "DPFX_EQ_SetBand(8,125)", "DPFX_EQ_SetBand(9,125)"}));
    // Returns the first call whose name is followed directly by "(", so a name cannot match a
    // longer one that starts the same way; it returns an empty string when nothing matches. It
    // captures calls by reference, so it sees every later change to the list.
    auto at = [&](std::string_view name) {
        for (const auto& c : calls)
            if (c.rfind(std::string(name) + "(", 0) == 0) return c;
        return std::string();
    };
    // Raw store values are scaled on the way in: 16384 reaches the overdrive filter as 500, and
    // the unreadable drive repeats that 500.
    EXPECT_EQ(calls[11], "DPFX_Overdrive_SetFilter(500)");
    EXPECT_EQ(calls[12], "DPFX_Overdrive_SetDrive(500)");
    // A stored 32767 arrives as a pre-delay of 8000, and a DrumRevNum of 3 arrives as colour 2.
    EXPECT_EQ(at("DPFX_Reverb_SetPreDelay"), "DPFX_Reverb_SetPreDelay(8000)");
    EXPECT_EQ(at("DPFX_Reverb_SetColour"), "DPFX_Reverb_SetColour(2)");
    EXPECT_EQ(at("DPFX_Echo_SetPattern"), "DPFX_Echo_SetPattern(4)");
    EXPECT_EQ(at("DPFX_UseChorus"), "DPFX_UseChorus(1)");
    EXPECT_EQ(at("DPFX_UseSweep"), "DPFX_UseSweep(0)");
    // These two switches sit at fixed places in the settings block. DrumEQ "1" turns the equalizer
    // on, and echo reads 0 because no echo setting was stored.
    EXPECT_EQ(calls[28], "DPFX_UseEqualizer(1)");
    EXPECT_EQ(calls[31], "DPFX_UseEcho(0)");
    // The render is given the sample count: the 40-byte file halved, which is 20.
    EXPECT_EQ(calls[32], "DPFX_render(20)");

    // "x" is not "1": the chorus is off; the chain is initialised once per process.
    s.SetMixParameter("DrumChorus", "x");
    d.padSound(2, 2004, padBytes(40));
    d.effectSwitch(2, true);
    // calls refers to this same list, so after the clear, both at and countStarting see only pad
    // 2's render.
    d.padEffects.calls.clear();
    d.drums.CalcDrum(2);
    EXPECT_EQ(at("DPFX_UseChorus"), "DPFX_UseChorus(0)");
    EXPECT_EQ(countStarting(calls, "DPFX_init"), 0);
}

// A 10-byte file renders 5 samples and an 11-byte file also 5, the byte count halved and rounded
// down. Nine bytes, or a switch that is off, leaves the converted file as it is.
TEST(PadRenderTest, OnlyWholeFreshConversionsLongerThanNineBytesAreProcessed) {
    struct Case {
        size_t bytes;
        bool effects;
        int32_t samples;  // passed to the render; -1 none
    };
    for (const Case& c : {Case{40, false, -1}, Case{9, true, -1}, Case{10, true, 5}, Case{11, true, 5}}) {
        PadRender d;
        d.padSound(1, 2003, padBytes(c.bytes));
        d.effectSwitch(1, c.effects);
        d.drums.CalcDrum(1);
        const std::string file = d.padFile(1), dry = padBytes(c.bytes);
        if (c.samples < 0) {
            EXPECT_TRUE(d.padEffects.renderCounts.empty()) << c.bytes;
            EXPECT_EQ(file, dry) << c.bytes;
            continue;
        }
        EXPECT_EQ(d.padEffects.renderCounts, std::vector<int32_t>{c.samples}) << c.bytes;
        ASSERT_EQ(file.size(), c.bytes);
        // Only the first ten bytes are compared, which every processed case has, to show the
        // effects changed the sound.
        EXPECT_NE(file.substr(0, 10), dry.substr(0, 10));
        if (c.bytes % 2 == 1) {
            EXPECT_EQ(file.back(), dry.back()) << "the odd last byte stays";
        }
    }
}

// An initResult of -1 makes the chain's init fail. After that, init is not tried again for pad 2,
// the drums' pad effects are off and logged once, and each pad keeps its dry bytes.
TEST(PadRenderTest, AChainWithoutItsConstantsLeavesEveryPadDry) {
    PadRender d;
    d.padEffects.initResult = -1;
    for (int pad : {1, 2}) {
        d.padSound(pad, 2002 + pad, padBytes(40));
        d.effectSwitch(pad, true);
        d.drums.CalcDrum(pad);
        EXPECT_EQ(d.padFile(pad), padBytes(40)) << pad;
    }
    EXPECT_EQ(d.padEffects.calls, std::vector<std::string>{"DPFX_init(C:\\WINDOWS\\SYSTEM\\pattern.dat)"});
    EXPECT_TRUE(d.drums.padEffectsOff());
    EXPECT_EQ(d.rowsWith("log(pad effects off").size(), 1u);
}

// Effects run only on a fresh conversion. Once a render exists, neither a pad with sample 0 nor a
// conversion that returns 1 runs the chain again, so the file stays as first rendered and the
// render count stays at 1.
TEST(PadRenderTest, EffectsNeverPileUpOnAnOldRenderFile) {
    PadRender d;
    d.padSound(1, 2003, padBytes(40));
    d.effectSwitch(1, true);
    d.drums.CalcDrum(1);
    const std::string once = d.padFile(1);
    ASSERT_NE(once, padBytes(40));

    d.song.PadTabelle[1].Sample = 0;  // the sample is taken off the pad
    d.drums.CalcDrum(1);
    EXPECT_EQ(d.padFile(1), once);

    d.song.PadTabelle[1].Sample = 2003;  // a conversion that fails
    d.f.engine.convertResult = 1;
    d.drums.CalcDrum(1);
    EXPECT_EQ(d.padFile(1), once);
    EXPECT_EQ(d.song.PadTabelle[1].Gerendert, -1);
    EXPECT_EQ(d.rowsWith("could not be converted").size(), 1u);
    EXPECT_EQ(d.padEffects.renderCounts.size(), 1u);
}

TEST(PadRenderTest, WhereAndWhenPadsRender) {
    {  // the effect page defers rendering
        PadRender d;
        d.padSound(1, 2003, padBytes(40));
        // On the effect page neither CalcDrum nor AllDrumSet converts, so Gerendert stays 0 and
        // the pad keeps waiting.
        d.f.ui.seiten = int32_t(core::PageBit::Effect);
        d.drums.CalcDrum(1);
        d.drums.AllDrumSet();
        EXPECT_TRUE(d.rowsWith("RWavToTemp").empty());
        EXPECT_EQ(d.song.PadTabelle[1].Gerendert, 0);
    }
    {  // nothing in Vimsa
        PadRender d(song::EditionKind::Vimsa);
        d.padSound(1, 2003, padBytes(40));
        d.drums.CalcDrum(1);
        EXPECT_TRUE(d.rowsWith("RWavToTemp").empty());
    }
    {  // AllDrumSet renders the pads that are not rendered
        PadRender d;
        for (int pad = 1; pad <= 16; ++pad) d.padSound(pad, 2002 + pad, padBytes(20));
        // Pad 4 is marked rendered beforehand, so AllDrumSet converts only the other 15 pads, and
        // no row names pad 4's file with pad number 4.
        d.song.PadTabelle[4].Gerendert = -1;
        d.drums.AllDrumSet();
        EXPECT_EQ(d.rowsWith("RWavToTemp").size(), 15u);
        EXPECT_TRUE(d.rowsWith("zul32p6.tmp,4,").empty());
    }
    {  // a pad effect change renders the current pad again only with its switch on
        PadRender d;
        // With every pad marked -1, the first call leaves pad 2 as it is while its switch is off.
        // After the switch is turned on, the call sets pad 2's Gerendert and Geaendert to 0.
        for (auto& p : d.song.PadTabelle) p.Gerendert = -1;
        d.drums.AktuellesPad = 2;
        d.drums.DrumNeuberechnung2();
        EXPECT_EQ(d.song.PadTabelle[2].Gerendert, -1);
        EXPECT_EQ(d.song.PadTabelle[1].Geaendert, -1);
        d.effectSwitch(2, true);
        d.drums.DrumNeuberechnung2();
        EXPECT_EQ(d.song.PadTabelle[2].Gerendert, 0);
        EXPECT_EQ(d.song.PadTabelle[2].Geaendert, 0);
    }
    {  // the metronome is converted once
        PadRender d;
        // The second LadeMetro converts nothing. The metronome's conversion uses pad number 0 and
        // zeros in every later argument.
        d.drums.LadeMetro();
        d.drums.LadeMetro();
        EXPECT_EQ(d.rowsWith("RWavToTemp"),
                  std::vector<std::string>{"RWavToTemp(c:\\Yaxo\\Yaxo\\metro.zul,c:\\temp\\zul32p2.tmp,0,0,0,0,0)"});
    }
}

TEST(PadRenderTest, TempNamesAreDistinctAndAClashDisablesOnlyAPreview) {
    PadRender d;
    const EngineTempNames& t = d.drums.tempNames();
    std::vector<std::string> all{t.metronome, t.clickPreview, t.spokenPreview};
    for (int pad = 1; pad <= 16; ++pad) all.push_back(t.pads[size_t(pad)]);
    std::sort(all.begin(), all.end());
    // Sorting puts equal names side by side, so adjacent_find returning end shows that all 19
    // names differ.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(t.pads[12], "c:\\temp\\zul32p14.tmp");
    EXPECT_EQ(t.clickPreview, "c:\\temp\\zul32p21.tmp");

    // The engine is made to report clashing names in its slots 21 and 22. Reading them again
    // empties both preview names, while pad 12 keeps its name and the clash in slot 21 is logged
    // once.
    d.f.engine.tempNames[21] = "c:\\temp\\zul32p14.tmp";  // pad 12's name
    d.f.engine.tempNames[22] = "c:\\temp\\zul32p20.tmp";  // the engine's own third file
    d.drums.readTempNames();
    EXPECT_EQ(d.drums.tempNames().clickPreview, "");
    EXPECT_EQ(d.drums.tempNames().spokenPreview, "");
    EXPECT_EQ(d.drums.tempNames().pads[12], "c:\\temp\\zul32p14.tmp");
    EXPECT_EQ(d.rowsWith("log(temp name 21 clashes").size(), 1u);
}

}  // namespace
}  // namespace yx::drum_pads::test
