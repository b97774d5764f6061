/*
 * The effect rack is exercised against a recording world, RackWorld, whose element states, tempo,
 * texts, equaliser bands, sample library and page bits the tests set directly. The fake effect
 * studio writes into that world's log, so rack calls and studio calls appear in one ordered list
 * that w.at compares. The tests drive the rack mostly through EffektEinstellen, passing a slider's
 * element number after storing its value, or -1 for an equaliser change. They then check the
 * logged rows and the keys written to the two parameter stores. On the pad page the rack uses
 * store B with keys prefixed "Drum", and the tests use this to tell the two stores apart.
 */
#include "app/playback/effect_rack.h"

#include <gtest/gtest.h>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/playback/tests/rack_fixture.h"

namespace yx::playback {
namespace {

using core::Element;
using core::elementNumber;
using core::testing::callRow;
using testing::RackWorld;

// The rack is declared last, so the world, studio, stores and sample state it takes exist before
// it is built.
class EffectRackTest : public ::testing::Test {
  protected:
    // A slider moved to v, then its element sent.
    void move(Element slider, int32_t v) {
        // Element states are 16-bit, so slider values stay within 0..32767 in these tests.
        w.states[elementNumber(slider)] = static_cast<int16_t>(v);
        rack.EffektEinstellen(elementNumber(slider));
    }
    // The row the stores log for a slider they set.
    static std::string sliderRow(Element slider, int32_t v) { return callRow("slider", slider, v); }
    // a reads the Einstellungen store and b reads the MixParameter store, so a test can tell which
    // store received a key.
    std::string a(const char* k) { return stores.GetEinstellung(k); }
    std::string b(const char* k) { return stores.GetMixParameter(k); }

    RackWorld w;
    fake::EffectStudio fx{&w.log};
    ParameterStores stores;
    EffectSampleState sample;
    EffectRack rack{w, fx, stores, sample};
};

// The table walks the bar-part boundaries. 2731 gives 32 and 2760 gives 16, so the step between
// them lies in that range. 20450 gives 4 and 32767 gives 1. The tempo passes through unchanged, as
// 90 gives (90,16).
TEST_F(EffectRackTest, EchoTimeSendsTheBarPartAtTheBaseTempoAndSwitchesTheEchoOn) {
    struct Case {
        int32_t v, tempo;
        const char* call;
    };
    for (const Case& c : {Case{2731, 140, "fx.SetEchoTimeTakt(140,32)"}, Case{2760, 140, "fx.SetEchoTimeTakt(140,16)"},
                          Case{2760, 90, "fx.SetEchoTimeTakt(90,16)"}, Case{20450, 140, "fx.SetEchoTimeTakt(140,4)"},
                          Case{32767, 140, "fx.SetEchoTimeTakt(140,1)"}}) {
        SCOPED_TRACE(c.v);
        w.log.clearAll();
        // The switch is cleared for each case, so every case checks that the move turns the echo
        // on.
        w.states[elementNumber(Element::EchoSwitch)] = 0;
        w.tempo = c.tempo;
        move(Element::EffectEchoTime, c.v);
        EXPECT_TRUE(w.called(c.call));
        EXPECT_EQ(a("K_SFX_ECHOTIME"), std::to_string(c.v));
        EXPECT_EQ(a("Echo"), "1");
        EXPECT_EQ(w.states[elementNumber(Element::EchoSwitch)], 1);
        EXPECT_TRUE(w.called("fx.EnableEcho(1)"));
        // The time is sent before the echo is enabled.
        EXPECT_LT(w.at(c.call), w.at("fx.EnableEcho(1)"));
    }
    // With the echo on, a move does not touch the switch.
    w.log.clearAll();
    // The echo switch is still 1 from the last case. The midpoint 16384 maps to feedback 500.
    move(Element::EffectEchoFeedback, 16384);
    EXPECT_TRUE(w.called("fx.SetEchoFeedback(500)"));
    EXPECT_EQ(w.count("fx.EnableEcho"), 0u);
}

TEST_F(EffectRackTest, ReverbTypeWaitsAndIsStoredAndTheSwitchResendsTheStoredSliders) {
    // An offset of 2 from the first type button sends type 3, and the type is stored as "RevNum".
    // The studio call precedes a sleep(50).
    rack.EffektEinstellen(elementNumber(Element::ReverbTypeFirst) + 2);
    EXPECT_LT(w.at("fx.SetReverbType(3)"), w.at("sleep(50)"));
    EXPECT_EQ(a("RevNum"), "3");

    w.states[elementNumber(Element::ReverbSwitch)] = 1;  // on already: the sliders do not switch it
    move(Element::EffectReverbPre, 16384);
    move(Element::EffectReverbTime, 32767);
    // Predelay 16384 maps to 4000, and reverb time 32767 maps to 800.
    EXPECT_TRUE(w.called("fx.SetReverbPredelay(4000)"));
    EXPECT_TRUE(w.called("fx.SetReverbTime(800)"));
    // The volume is only stored and never moved, which proves that the switch resends from the
    // store rather than from slider history.
    stores.SetEinstellung("K_SFX_REVERBVOLUME", "16384");

    w.log.clearAll();
    rack.EffektEinstellen(elementNumber(Element::ReverbSwitch));
    EXPECT_EQ(a("Hall"), "1");
    // Switching on first enables the reverb. It then resends time, volume and predelay in that
    // order, each as a slider update followed by its studio call.
    EXPECT_EQ(w.log.lineList(),
              (std::vector<std::string>{"fx.EnableReverb(1)", sliderRow(Element::EffectReverbTime, 32767),
                                        "fx.SetReverbTime(800)", sliderRow(Element::EffectReverbVolume, 16384),
                                        "fx.SetReverbVolume(500)", sliderRow(Element::EffectReverbPre, 16384),
                                        "fx.SetReverbPredelay(4000)"}));
    w.states[elementNumber(Element::ReverbSwitch)] = 0;
    rack.EffektEinstellen(elementNumber(Element::ReverbSwitch));
    EXPECT_TRUE(w.called("fx.EnableReverb(0)"));
    EXPECT_EQ(a("Hall"), "0");
}

TEST_F(EffectRackTest, TransposeShowsSemitonesAndSendsThePitch) {
    // The transpose slider spans -12..12 semitones. 655 shows -12 and sends pitch 20, 16384 shows
    // 0 and sends 500, and 32767 shows 12. Only the raw slider value is stored.
    move(Element::EffectTranspose, 655);
    EXPECT_TRUE(w.called("Textanzeige(TonH\xF6he,-12)"));
    EXPECT_TRUE(w.called("fx.SetPitch(20)"));
    move(Element::EffectTranspose, 16384);
    EXPECT_TRUE(w.called("Textanzeige(TonH\xF6he,0)"));
    EXPECT_TRUE(w.called("fx.SetPitch(500)"));
    move(Element::EffectTranspose, 32767);
    EXPECT_TRUE(w.called("Textanzeige(TonH\xF6he,12)"));
    EXPECT_EQ(a("K_EFFECTTRANSPOSE"), "32767");
}

TEST_F(EffectRackTest, PresetsSetTheBandsAndUserPresetsReadTheirOwnKeys) {
    // Fields are three digits, read as percent gains, so "050" gives 0.5 and "075" gives 0.75. The
    // stored keys drop the leading zero, as EQ0 is "50".
    w.texts["S_EQ1"] = "050 100 075 000 ";  // bands 4..9 lie beyond the text: gain 0
    rack.EffektEinstellen(elementNumber(Element::EffectPresetFirst));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(0,0.5)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(1,1)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(2,0.75)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(9,0)"));
    EXPECT_DOUBLE_EQ(w.bands[2], 0.75);
    EXPECT_EQ(a("EQ0"), "50");
    EXPECT_EQ(a("EQ1"), "100");
    EXPECT_EQ(a("EQ"), "1");
    EXPECT_EQ(w.states[elementNumber(Element::EqSwitch)], 1);
    EXPECT_TRUE(w.called("fx.EnableEqualizer(1)"));

    // User preset 2: an unreadable band repeats the one before; the "EQ" bands stay.
    stores.SetEinstellung("FXU2_0", "20");
    stores.SetEinstellung("FXU2_1", "x");
    stores.SetEinstellung("FXU2_2", "90");
    w.log.clearAll();
    rack.EffektEinstellen(elementNumber(Element::EffectPresetLast));
    EXPECT_EQ(a("FXU"), "2");
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(0,0.2)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(1,0.2)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(2,0.9)"));
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(3,0.9)"));
    // A user preset does not write the EQ band keys.
    EXPECT_EQ(a("EQ0"), "50");

    // A later equaliser change writes the active user preset and the bands.
    w.bands[0] = 0.33;
    // -1 stands for an equaliser change. Band 0's 0.33 is written as "33" to both the active user
    // preset and the EQ keys, while preset 1 stays untouched.
    rack.EffektEinstellen(-1);
    EXPECT_EQ(a("FXU2_0"), "33");
    EXPECT_EQ(a("EQ0"), "33");
    EXPECT_EQ(a("FXU1_0"), "");
    // An unreadable FXU sends the next change to user preset 1.
    stores.SetEinstellung("FXU", "?");
    rack.EffektEinstellen(-1);
    EXPECT_EQ(a("FXU1_0"), "33");
}

// An equaliser change with the switch off turns it on and sends the band gain, but writes no band
// key.
TEST_F(EffectRackTest, AnEqualiserChangeWithTheSwitchOffSwitchesItOn) {
    w.bands[4] = 0.8;
    rack.EffektEinstellen(-1);
    EXPECT_EQ(w.states[elementNumber(Element::EqSwitch)], 1);
    EXPECT_EQ(a("EQ"), "1");
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(4,0.8)"));
    EXPECT_TRUE(w.called("fx.EnableEqualizer(1)"));
    EXPECT_EQ(a("EQ4"), "");  // the band keys are written by changes while it is on
}

TEST_F(EffectRackTest, ThePadPageUsesItsOwnNumbersInRilo4AndKolboAndStoreBAlways) {
    struct Case {
        core::EditionKind ed;
        Element eqSwitch;
    };
    // Rilo4 and Kolbo use the rack's own equaliser switch, and Vimsa uses the main one. In every
    // edition the pad page writes DrumEQ to store B and leaves store A empty.
    for (const Case& c : {Case{core::EditionKind::Rilo4, Element::RackEqSwitch},
                          Case{core::EditionKind::Kolbo, Element::RackEqSwitch},
                          Case{core::EditionKind::Vimsa, Element::EqSwitch}}) {
        SCOPED_TRACE(elementNumber(c.eqSwitch));
        // Both stores are cleared so that one case's keys cannot satisfy another's.
        stores.MixParameter.setText("");
        stores.Einstellungen.setText("");
        w.ed = c.ed;
        w.pages = core::pageBitNumber(core::PageBit::Pads);
        w.states[elementNumber(c.eqSwitch)] = 1;
        rack.EffektEinstellen(elementNumber(c.eqSwitch));
        EXPECT_EQ(b("DrumEQ"), "1");
        EXPECT_EQ(stores.Einstellungen.text(), "");
    }
    // A user preset on the pad page keys "DrumU"; an equaliser change re-renders per band.
    w.ed = core::EditionKind::Rilo4;
    stores.SetMixParameter("DrumU2_0", "70");
    // The last rack preset is user preset 2 under "DrumU", and its band 0 value of "70" is sent as
    // 0.7.
    rack.EffektEinstellen(elementNumber(Element::RackPresetLast));
    EXPECT_EQ(b("DrumU"), "2");
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(0,0.7)"));
    w.log.clearAll();
    rack.EffektEinstellen(-1);
    // On the pad page an equaliser change logs one DrumNeuberechnung2 per band, ten in all.
    EXPECT_EQ(w.count("DrumNeuberechnung2"), 10u);
    EXPECT_EQ(b("DrumU2_0"), "70");
    EXPECT_EQ(b("DrumEQ0"), "70");
    // The pad column's echo time switches the pad echo on.
    w.states[elementNumber(Element::RackEchoSwitch)] = 0;
    // On the pad column, echo time 2731 is stored under "Drum" and turns the pad echo switch on.
    move(Element::RackEchoTime, 2731);
    EXPECT_EQ(b("DrumK_SFX_ECHOTIME"), "2731");
    EXPECT_EQ(b("DrumEcho"), "1");
    EXPECT_EQ(w.states[elementNumber(Element::RackEchoSwitch)], 1);
}

TEST_F(EffectRackTest, LadeEffektLoadsFromTheSamplesSource) {
    struct Case {
        int32_t zustand;
        bool secondOpen;
        const char* row;
    };
    // Archive entries map a source number to an archive value. Entry 1 holds 0, and entry 6 is set
    // per case below.
    w.archives = {{1, 0}, {2, 11}, {3, 13}, {4, 14}, {5, 15}, {9, 19}};
    // With source 99 the sample's own file is loaded with zero bounds. Sources 2 to 5 and 9 load
    // their own archive with the sample's bounds 100 and 200. Source 6 with entry 6 closed, and
    // source 1 whose entry is 0, both fall back to archive 11 from entry 2. Sources 0 and 10 load
    // nothing.
    for (const Case& c :
         {Case{99, true, "RWaveLaden(c:\\own.wav,0,0,0,0)"}, Case{2, true, "RWaveLaden(,0,11,100,200)"},
          Case{3, true, "RWaveLaden(,0,13,100,200)"}, Case{4, true, "RWaveLaden(,0,14,100,200)"},
          Case{5, true, "RWaveLaden(,0,15,100,200)"}, Case{6, true, "RWaveLaden(,0,16,100,200)"},
          Case{6, false, "RWaveLaden(,0,11,100,200)"}, Case{9, true, "RWaveLaden(,0,19,100,200)"},
          Case{1, true, "RWaveLaden(,0,11,100,200)"}, Case{10, true, ""}, Case{0, true, ""}}) {
        SCOPED_TRACE(c.zustand);
        w.archives[6] = c.secondOpen ? 16 : 0;
        w.library[7] = LibrarySample{c.zustand, "c:\\own.wav", 100, 200};
        w.log.clearAll();
        rack.LadeEffekt(7);
        if (*c.row)
            EXPECT_EQ(w.log.lineList(), std::vector<std::string>{c.row});
        else
            EXPECT_EQ(w.count("RWaveLaden"), 0u);
    }
}

TEST_F(EffectRackTest, EffektPlayConvertsOnlyANewUneditedSample) {
    w.library[5] = LibrarySample{2, "", 0, 10};
    sample.EffektSampleNr = 5;
    // A new, unedited sample is converted once and recorded as GeladenesSample. The file is
    // opened, playback stopped, the view told, and then play begins, in that order.
    rack.EffektPlay("alt");
    EXPECT_EQ(w.count("RWaveLaden"), 1u);
    EXPECT_EQ(sample.GeladenesSample, 5);
    EXPECT_LT(w.at("GeoeffneteDatei="), w.at("RWaveStop"));
    EXPECT_LT(w.at("RWaveStop"), w.at("effectSampleReady"));
    EXPECT_LT(w.at("effectSampleReady"), w.at("WerkzeugBefehl(fx play)"));
    EXPECT_TRUE(w.called("EffektVorhoeren(1)"));

    // Again: no conversion; an edited work file keeps a newly chosen sample from converting.
    w.log.clearAll();
    // A repeat play of the loaded sample skips conversion. An edited work file also keeps the
    // newly chosen sample 6 from converting, yet each play still reports the sample to the view.
    rack.EffektPlay("alt");
    sample.EffektSampleNr = 6;
    sample.WorkFileBearbeitet = true;
    w.pages = 0;
    rack.EffektPlay("alt");
    EXPECT_EQ(w.count("RWaveLaden"), 0u);
    EXPECT_EQ(w.count("effectSampleReady"), 2u) << "each play tells a view of the sample";

    // A fresh open stops instead of playing and clears the loop button.
    w.log.clearAll();
    // With a fresh open, play "neu" stops the tool instead of playing. It clears the loop button
    // and resets freshOpen.
    w.states[elementNumber(Element::EffectLoop)] = 1;
    sample.freshOpen = true;
    rack.EffektPlay("neu");
    EXPECT_TRUE(w.called("WerkzeugBefehl(fx off)"));
    EXPECT_FALSE(w.called("WerkzeugBefehl(fx play)"));
    EXPECT_EQ(w.states[elementNumber(Element::EffectLoop)], 0);
    EXPECT_FALSE(sample.freshOpen);
}

TEST_F(EffectRackTest, EffektstopEndsTheStretchPreviewToo) {
    // With nothing stretching, a stop only turns the tool off and ends the preview.
    rack.Effektstop(core::effect_stop_word::Always);
    EXPECT_EQ(w.log.lineList(),
              (std::vector<std::string>{"WerkzeugBefehl(fx off)", "EffektVorhoeren(0)"}));
    w.log.clearAll();
    // While a stretch plays on its page with the loop on, the stop also halts the metronome effect
    // and the wave, clears the loop element and the stretch preview. All of this happens between
    // "fx off" and "EffektVorhoeren(0)".
    w.stretchPlays = true;
    w.pages = core::pageBitNumber(core::PageBit::TimeStretch);
    w.states[core::elementNumber(Element::StretchLoop)] = 1;
    rack.Effektstop(core::effect_stop_word::Always);
    EXPECT_EQ(w.log.lineList(),
              (std::vector<std::string>{"WerkzeugBefehl(fx off)", "REffekt(MetroStop,0)", "RWaveStop",
                                        callRow("setElement", Element::StretchLoop, 0), "clearStretchPreview",
                                        "EffektVorhoeren(0)"}));
}

TEST_F(EffectRackTest, EffektStudioInitWritesTheDefaultsOnceAndAppliesStoreA) {
    rack.EffektStudioInit();
    for (auto [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
             {"EQ", "0"}, {"EQ0", "50"}, {"EQ9", "50"}, {"K_SFX_ECHOTIME", "5740"}, {"K_SFX_ECHOFEEDBACK", "16504"},
             {"K_SFX_ECHOVOLUME", "17221"}, {"K_SFX_OVERFILTER", "16384"}, {"K_SFX_OVERDRIVE", "7893"},
             {"K_CHORUSCOLOR", "11240"}, {"K_CHORUSVOLUME", "25830"}, {"Echo", "0"}, {"Over", "0"},
             {"Chorus", "0"}, {"Midsweep", "0"}, {"Hall", "0"}, {"EchoType", "1"}, {"RevNum", "1"},
             {"K_EFFECTTRANSPOSE", "16384"}, {"K_EFFECTVOLUME", "16384"},
             // The reverb's sliders start where it is heard.
             {"K_SFX_REVERBPRE", "3613"}, {"K_SFX_REVERBTIME", "16384"}, {"K_SFX_REVERBVOLUME", "13107"},
             // The midsweep's sliders start where it sweeps.
             {"K_MIDSWEEPRANGE", "16384"}, {"K_MIDSWEEPGAIN", "13107"}, {"K_MIDSWEEPSPEED", "3277"}})
        EXPECT_EQ(a(k), v) << k;
    // The 25 keys checked above plus eight more make the 33 written keys.
    EXPECT_EQ(stores.Einstellungen.count(), 33u);
    // The defaults map through the same scales as the sliders. Echo time 5740 at tempo 140 gives
    // 16. 16384 gives 500, or 400 for reverb time. 13107 gives 400. Predelay 3613 gives 882, and
    // midsweep speed 3277 gives 100.
    for (const char* row : {"fx.EnableEqualizer(0)", "fx.SetEqualizerGain(3,0.5)", "fx.SetEchoType(1)",
                            "fx.SetReverbType(1)", "fx.SetEchoTimeTakt(140,16)", "fx.SetPitch(500)",
                            "fx.SetMasterVolume(500)", "fx.EnableReverb(0)", "fx.SetReverbTime(400)",
                            "fx.SetReverbVolume(400)", "fx.SetReverbPredelay(882)",
                            "fx.SetMidsweepDepth(500)", "fx.SetMidsweepResonance(400)", "fx.SetMidsweepSpeed(100)"})
        EXPECT_TRUE(w.called(row)) << row;
    // A type button state of 2 marks the lit button, which here is the first for both echo and
    // reverb.
    EXPECT_EQ(w.states[elementNumber(Element::EchoTypeFirst)], 2);
    EXPECT_EQ(w.states[elementNumber(Element::ReverbTypeFirst)], 2);

    const std::string once = stores.Einstellungen.text();
    // A second init writes nothing new to store A.
    rack.EffektStudioInit();
    EXPECT_EQ(stores.Einstellungen.text(), once);

    // A stored echo type 0 is sent, but lights the first button.
    stores.SetEinstellung("EchoType", "0");
    w.states[elementNumber(Element::EchoTypeFirst)] = 0;
    w.log.clearAll();
    rack.EffektStudioInit();
    EXPECT_TRUE(w.called("fx.SetEchoType(0)"));
    EXPECT_EQ(w.states[elementNumber(Element::EchoTypeFirst)], 2);

    // On the pad page, init sends and shows nothing.
    w.pages = core::pageBitNumber(core::PageBit::Pads);
    w.log.clearAll();
    rack.EffektStudioInit();
    EXPECT_TRUE(w.log.lineList().empty());
}

TEST_F(EffectRackTest, DrumEffekteAnzeigenShowsStoreBWithoutSendingTypesOrSliders) {
    rack.DrumEffekteAnzeigen();
    // An empty store B shows every band at 0.5 and every switch off. That is 14 studio rows, and
    // an empty slider value is shown as 0.
    EXPECT_EQ(w.count("fx.SetEqualizerGain"), 10u);
    EXPECT_TRUE(w.called("fx.SetEqualizerGain(0,0.5)"));
    for (const char* row : {"fx.EnableEqualizer(0)", "fx.EnableEcho(0)", "fx.EnableOverdrive(0)", "fx.EnableReverb(0)"})
        EXPECT_TRUE(w.called(row)) << row;
    EXPECT_EQ(w.count("fx."), 14u);  // no type and no slider value
    EXPECT_EQ(w.states[elementNumber(Element::EchoTypeFirst)], 2);
    EXPECT_EQ(w.states[elementNumber(Element::ReverbTypeFirst)], 2);
    EXPECT_TRUE(w.called(sliderRow(Element::EffectEchoTime, 0)));

    // "3x" is read as 3, so the third reverb type button lights and the first goes dark.
    stores.SetMixParameter("DrumRevNum", "3x");
    rack.DrumEffekteAnzeigen();
    EXPECT_EQ(w.states[elementNumber(Element::ReverbTypeFirst) + 2], 2);
    EXPECT_EQ(w.states[elementNumber(Element::ReverbTypeFirst)], 0);

    // Rilo4 on the pad page shows store B on the rack's own elements, such as the chorus colour
    // 1234.
    w.ed = core::EditionKind::Rilo4;
    w.pages = core::pageBitNumber(core::PageBit::Pads);
    stores.SetMixParameter("DrumK_CHORUSCOLOR", "1234");
    rack.DrumEffekteAnzeigen();
    EXPECT_EQ(w.states[elementNumber(Element::RackReverbTypeFirst) + 2], 2);
    EXPECT_EQ(w.states[elementNumber(Element::RackChorusColour)], 1234);
}

}  // namespace
}  // namespace yx::playback
