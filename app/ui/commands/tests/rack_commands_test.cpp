// The commands of the effect racks, time-stretch page, tools and style buttons.
#include "app/ui/commands/rack_commands.h"

#include <map>
#include <set>
#include <tuple>

#include "app/core/message_box.h"
#include "app/core/testing/call_rows.h"
#include "app/core/text_slots.h"
#include "app/ui/commands/testing/recording_rack_ports.h"
#include "app/ui/commands/tests/command_fixture.h"

namespace yx::ui::commands::testing {
namespace {

using core::Element;
using core::elementNumber;
using core::PageBit;
using core::pageBitNumber;
using core::testing::callRow;

// The message boxes the cases expect, their text and title slots named.
const std::string kSongChangedBox = core::testing::boxRow(core::TextSlot::SongChangedQuestion,
                                                          core::kYesNoQuestion, core::TextSlot::ProgramTitle);

// The rack's queries answer from these public fields, so a case sets a flag instead of building
// real state. Settings live in a map in which a missing key reads as an empty string.
class FakeRack : public RecordingRackPort {
  public:
    bool batch = false, archive = false, byButton = false, vocoder = false,
         robot = false;
    // The tempos 120 and 140 come back as the time-stretch sliders' positions, and style 1 is the
    // style that counts as current.
    int32_t style = 1, source = 120, target = 140;
    std::map<std::string, std::string> settings;
    std::string GetEinstellung(const std::string& key) override {
        auto it = settings.find(key);
        return it == settings.end() ? "" : it->second;
    }
    void SetEinstellung(const std::string& key, const std::string& value) override {
        settings[key] = value;
        // Forwarding to the recording base puts SetEinstellung(key,value) in the call log as well.
        RecordingRackPort::SetEinstellung(key, value);
    }
    bool stretchBatch() override { return batch; }
    bool vocoderOn() override { return vocoder; }
    bool robotOn() override { return robot; }
    bool archiveOn() override { return archive; }
    bool archiveByButton() override { return byButton; }
    int32_t StilNummer() override { return style; }
    void setStyleNumber(int32_t s) override {
        style = s;
        RecordingRackPort::setStyleNumber(s);
    }
    int32_t SourceBPM() override { return source; }
    int32_t ZielBPM() override { return target; }
};

// The call log is attached to the rack before RackCommands is built on the fixture's commands and
// the rack, so every rack call made through it is logged.
struct Rack : CommandFixture {
    FakeRack rack;
    std::unique_ptr<RackCommands> racks;
    Rack() {
        rack.setCallLog(&log);
        racks = std::make_unique<RackCommands>(*commands, rack);
    }
};

// transposeValue maps pair k to these values, from 0 at pair 0 up to 32767 at pair 24.
TEST_F(Rack, TransposePairsLightTogetherAndGiveTheirValue) {
    struct Case {
        int32_t k, value;
    } cases[] = {{0, 0}, {1, 1445}, {2, 2811}, {3, 4176}, {22, 30117}, {23, 31483}, {24, 32767}};
    for (const Case& c : cases) EXPECT_EQ(transposeValue(c.k), c.value) << c.k;

    const int32_t first = elementNumber(Element::TransposeFirst),
                  last = elementNumber(Element::TransposeLast);
    // Scattered buttons are lit first, so the press must darken every one outside the chosen pair.
    for (int32_t n : {first, first + 1, first + 20, last}) wert(n) = 1;
    // Labels are every second number too, so TransposeLabelFirst + 6 is pair 3. It lights buttons
    // first + 6 and first + 7 and gives transposeValue(3) = 4176.
    commands->OKlick(elementNumber(Element::TransposeLabelFirst) + 2 * 3);  // the label of pair 3
    for (int32_t n = first; n <= last; ++n)
        EXPECT_EQ(wert(n), (n == first + 6 || n == first + 7) ? 1 : 0) << n;
    EXPECT_TRUE(called(callRow("PlotaktivSchnell", first + 6)));
    EXPECT_TRUE(called(callRow("PlotaktivSchnell", first + 7)));
    // Only buttons that were lit are redrawn passive; first + 2 was already dark and gets no draw.
    EXPECT_TRUE(called(callRow("PlotpassivSchnell", Element::TransposeLast)));
    EXPECT_FALSE(called(callRow("PlotpassivSchnell", first + 2)));  // already dark
    EXPECT_EQ(wert(elementNumber(Element::EffectTranspose)), 4176);
    EXPECT_EQ(rack.settings["K_EFFECTTRANSPOSE"], "4176");
    // The value is stored in the settings before the effect is applied.
    EXPECT_LT(at("SetEinstellung(K_EFFECTTRANSPOSE,4176)"), at("EffektEinstellen(347)"));
}

// Each preset applies its effect, pauses 200, clears its own value and draws itself passive. Only
// on the pads page does DrumNeuberechnung2 follow.
TEST_F(Rack, PresetsPauseThenGoPassiveAndRenderPadsOnlyOnThePadPage) {
    for (int32_t mask : {pageBitNumber(PageBit::Main), pageBitNumber(PageBit::Pads)}) {
        looks.mask = mask;
        for (int32_t onr :
             {elementNumber(Element::EffectPresetFirst) + 2, elementNumber(Element::RackPresetFirst) + 4}) {
            log.clearAll();
            wert(onr) = 1;
            commands->OKlick(onr);
            std::vector<std::string> expected = {"BlendFertig", "EffektEinstellen(" + std::to_string(onr) + ")",
                                                 "Pause(200)", "Plotpassiv(" + std::to_string(onr) + ")"};
            if (mask == pageBitNumber(PageBit::Pads)) expected.push_back("DrumNeuberechnung2");
            // The log, narrowed to these call names, must match the expected list exactly and in
            // order.
            EXPECT_EQ(only({"BlendFertig", "EffektEinstellen", "Pause", "Plotpassiv", "DrumNeuberechnung2"}), expected)
                << onr << " " << mask;
            EXPECT_EQ(wert(onr), 0);
        }
    }
    log.clearAll();
    // The output EQ presets go through BoostEinstellen instead of EffektEinstellen, in the same
    // order.
    commands->OKlick(elementNumber(Element::OutputEqPresetLast));
    EXPECT_EQ(
        only({"BlendFertig", "BoostEinstellen", "Pause", "Plotpassiv"}),
        (std::vector<std::string>{"BlendFertig", callRow("BoostEinstellen", Element::OutputEqPresetLast),
                                  "Pause(200)", callRow("Plotpassiv", Element::OutputEqPresetLast)}));
    // A type button of each radio group, with the group's first and last button.
    const int32_t echo = elementNumber(Element::EchoTypeFirst),
                  reverb = elementNumber(Element::ReverbTypeFirst);
    const int32_t rackEcho = elementNumber(Element::RackEchoTypeFirst);
    const int32_t rackReverb = elementNumber(Element::RackReverbTypeFirst);
    // Each type button first sets its radio group, passing itself, the group's first and last
    // buttons, and only then applies its effect.
    for (auto [onr, first, last] :
         {std::tuple{echo + 2, echo, elementNumber(Element::EchoTypeLast)},
          std::tuple{reverb, reverb, elementNumber(Element::ReverbTypeLast)},
          std::tuple{rackEcho + 4, rackEcho, elementNumber(Element::RackEchoTypeLast)},
          std::tuple{rackReverb + 2, rackReverb, elementNumber(Element::RackReverbTypeLast)}}) {
        log.clearAll();
        commands->OKlick(onr);
        const std::string group = std::to_string(onr) + "," + std::to_string(first) + "," + std::to_string(last);
        EXPECT_LT(at("RadioGruppeSetzen(" + group + ")"), at("EffektEinstellen(" + std::to_string(onr) + ")"));
    }
    // The lit output compressor switch is drawn active before its boost setting is applied.
    wert(elementNumber(Element::OutputCompressorSwitch)) = 1;
    commands->OKlick(elementNumber(Element::OutputCompressorSwitch));
    EXPECT_LT(at(callRow("Plotaktiv2", Element::OutputCompressorSwitch)),
              at(callRow("BoostEinstellen", Element::OutputCompressorSwitch)));
}

TEST_F(Rack, EffectPreviewOnceLoopAndKeep) {
    // Loop's 2 shows that the Play press clears Loop as well as itself.
    wert(elementNumber(Element::EffectPlay)) = 1;
    wert(elementNumber(Element::EffectLoop)) = 2;
    commands->OKlick(elementNumber(Element::EffectPlay));
    // Play stops any audio first, then plays the effect once.
    EXPECT_LT(at("AStop"), at("EffektPlay(alt)"));
    EXPECT_EQ(wert(elementNumber(Element::EffectPlay)), 0);
    EXPECT_EQ(wert(elementNumber(Element::EffectLoop)), 0);
    EXPECT_TRUE(called(callRow("PlotpassivSchnell", Element::EffectPlay)));

    log.clearAll();
    // With Play's value now 0, the press stops the preview instead of playing it.
    commands->OKlick(elementNumber(Element::EffectPlay));  // off: the preview stops
    EXPECT_TRUE(called("Effektstop(immer)"));
    EXPECT_TRUE(called("AllStop(Normal)"));
    EXPECT_FALSE(called("EffektPlay(alt)"));

    // Loop on sets EffektLoop to -1 and the button's value to 2, and it starts the preview before
    // relighting the button.
    wert(elementNumber(Element::EffectLoop)) = 1;
    log.clearAll();
    commands->OKlick(elementNumber(Element::EffectLoop));
    EXPECT_EQ(racks->loops.EffektLoop, -1);
    EXPECT_EQ(wert(elementNumber(Element::EffectLoop)), 2);
    EXPECT_LT(at("EffektPlay(alt)"), at(callRow("Plotaktiv2", Element::EffectLoop)));
    // Loop off puts EffektLoop back to 0.
    wert(elementNumber(Element::EffectLoop)) = 0;
    commands->OKlick(elementNumber(Element::EffectLoop));
    EXPECT_EQ(racks->loops.EffektLoop, 0);

    log.clearAll();
    commands->OKlick(elementNumber(Element::EffectKeep));
    EXPECT_EQ(commands->state.GehaltenesObjekt, 381);
    // Keeping clears the sample selection, saves the effect, then clears the effect wave, in that
    // order.
    EXPECT_LT(at("SampleAuswahlLeeren"), at("TimeEffektSave(effekt)"));
    EXPECT_LT(at("TimeEffektSave(effekt)"), at("EffektWaveLeeren"));
    EXPECT_TRUE(called(callRow("Plotpassiv", Element::EffectKeep)));
}

TEST_F(Rack, TimeStretchFieldsLoopMetronomeAndKeep) {
    // Each tempo field stops playback, opens the window, clears keys, blanks both texts and sets
    // the sliders from SourceBPM 120 and ZielBPM 140, then starts the stretch preview.
    for (int32_t onr :
         {elementNumber(Element::StretchSourceTempo), elementNumber(Element::StretchTargetTempo)}) {
        log.clearAll();
        commands->OKlick(onr);
        EXPECT_EQ(
            only({"AllStop", "TimeStretchFenster", "ClearTasten", "Textanzeige", "ReglerSetzen",
                  "StretchPlay"}),
            (std::vector<std::string>{
                "AllStop(Normal)", "TimeStretchFenster", "ClearTasten", "Textanzeige(TimeStretchOrginal,,0)",
                "Textanzeige(TimeStretchZiel,,0)", callRow("ReglerSetzen", Element::StretchSourceSlider, 120),
                callRow("ReglerSetzen", Element::StretchTargetSlider, 140), "StretchPlay(alt)"}));
    }
    // Loop on sets StretchLoop to -1. Loop off sends LoopMode 0 to the effect and resets it to 0.
    wert(elementNumber(Element::StretchLoop)) = 1;
    commands->OKlick(elementNumber(Element::StretchLoop));
    EXPECT_EQ(racks->loops.StretchLoop, -1);
    wert(elementNumber(Element::StretchLoop)) = 0;
    commands->OKlick(elementNumber(Element::StretchLoop));
    EXPECT_TRUE(called("REffekt(LoopMode,0)"));
    EXPECT_EQ(racks->loops.StretchLoop, 0);

    // The convert list is always built before the selection clears. A batch starts the stack,
    // while a single stretch saves and closes the page; either way the Keep button goes dark.
    for (bool batch : {true, false}) {
        rack.batch = batch;
        wert(elementNumber(Element::StretchKeep)) = 1;
        log.clearAll();
        commands->OKlick(elementNumber(Element::StretchKeep));
        EXPECT_LT(at("KonvertListe"), at("SampleAuswahlLeeren"));
        EXPECT_EQ(called("StapelStart"), batch);
        EXPECT_EQ(called("TimeEffektSave(time)"), !batch);
        EXPECT_EQ(called("SzeneAktivieren(TimeStretchbild,2)"), !batch);
        EXPECT_EQ(wert(elementNumber(Element::StretchKeep)), 0);
    }
}

TEST_F(Rack, ToolsSwitchOnFromTheMainPageAndTheArchiveByButtonOrMenu) {
    // A tool button decides by the tool being shown, never by its own value: the mouse sets
    // the value to 1 before the command runs.
    struct ToolCase {
        int32_t value;
        bool shown, othersShown;
        int32_t mask;
        std::vector<std::string> calls;
    };
    const int32_t scratch = elementNumber(Element::ScratchButton), vocoder = elementNumber(Element::VocoderButton),
                  robot = elementNumber(Element::RobotButton);
    const int32_t mainPage = pageBitNumber(PageBit::Main), effectPage = pageBitNumber(PageBit::Effect);
    // Each tool runs the same eight cases: it opens when hidden and closes when shown, whatever
    // its value. From the effect page, opening first shows the main page.
    for (auto [onr, name] : {std::pair{scratch, "Scratch"}, std::pair{vocoder, "Vocoder"}, std::pair{robot, "Robot"}}) {
        const std::string on = std::string("WerkzeugBefehl(") + name + " on)";
        const std::string off = std::string("WerkzeugBefehl(") + name + " off)";
        const ToolCase toolCases[] = {
            {0, false, false, effectPage, {"SzeneAktivieren(Hauptbild,2)", on}},
            {1, false, false, effectPage, {"SzeneAktivieren(Hauptbild,2)", on}},
            {0, false, false, mainPage, {on}},
            {1, false, false, mainPage, {on}},
            {1, false, true, mainPage, {on}},  // another tool shown is no reason to close this one
            {1, true, false, mainPage, {off}},
            {0, true, false, mainPage, {off}},
            {1, true, true, effectPage, {off}},
        };
        for (const ToolCase& c : toolCases) {
            SCOPED_TRACE(std::string(name) + " value " + std::to_string(c.value) + (c.shown ? " shown" : " hidden") +
                         (c.othersShown ? ", others shown" : "") + " mask " + std::to_string(c.mask));
            // The pressed tool takes c.shown and the two others take c.othersShown.
            auto shownFor = [&](int32_t tool) { return tool == onr ? c.shown : c.othersShown; };
            sound.scratch = shownFor(scratch);
            rack.vocoder = shownFor(vocoder);
            rack.robot = shownFor(robot);
            looks.mask = c.mask;
            wert(onr) = c.value;
            log.clearAll();
            commands->OKlick(onr);
            EXPECT_EQ(only({"WerkzeugBefehl", "SzeneAktivieren"}), c.calls);
            // The hourglass cursor is set before the tool's final command.
            EXPECT_LT(at("MausSanduhr"), at(c.calls.back()));
        }
    }
    // All tools are hidden so they do not disturb the archive cases.
    sound.scratch = rack.vocoder = rack.robot = false;
    struct Case {
        bool on, byButton;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, {"ArchivModus(-1)", "WerkzeugBefehl(archiv on)"}},
        {true, true, {"WerkzeugBefehl(archiv off)"}},
        {true, false, {"WerkzeugBefehl(archiv off)", "ArchivModus(-1)", "WerkzeugBefehl(archiv on)"}},
    };
    // Archive off opens it through ArchivModus. If it was opened by the button, the button closes
    // it; if it was opened by the menu, the button closes it and opens it again through
    // ArchivModus.
    for (const Case& c : cases) {
        rack.archive = c.on;
        rack.byButton = c.byButton;
        log.clearAll();
        commands->OKlick(elementNumber(Element::WebArchiveButton));
        EXPECT_EQ(only({"WerkzeugBefehl", "ArchivModus"}), c.calls);
    }
}

TEST_F(Rack, StyleButtonsAskBeforeLeavingAChangedMix) {
    // Bar 7 spans 2 bars, so after a style load its width is 2 × 40 = 80.
    song.library.Takte[7] = 2;
    song.TaktBreite = 40;
    log.clearAll();
    commands->OKlick(elementNumber(Element::StyleFirst));  // the current style only re-lights
    EXPECT_EQ(calls(), (std::vector<std::string>{"MausNormal", callRow("Plotaktiv", Element::StyleFirst)}));

    // On a changed mix with answer 7, the style stays 1, the radio group is set back to the
    // current style's button and the speed is not touched.
    song.MixGeaendert = true;
    window.answer = 7;
    log.clearAll();
    commands->OKlick(elementNumber(Element::StyleFirst) + 2);
    EXPECT_EQ(rack.style, 1);
    EXPECT_TRUE(called(kSongChangedBox));
    EXPECT_TRUE(
        called(callRow("RadioGruppeSetzen", Element::StyleFirst, Element::StyleFirst, Element::StyleLast)));
    EXPECT_EQ(wert(elementNumber(Element::StyleFirst)), 1);
    EXPECT_FALSE(called("SetSpeed"));

    // Answer 6 loads the mix stored under MixStyle3. The time-stretch page, being shown, closes
    // first, and the changed flag is cleared.
    window.answer = 6;
    rack.settings["MixStyle3"] = "c:\\mixes\\style3.mix";
    looks.mask = pageBitNumber(PageBit::Main) | pageBitNumber(PageBit::TimeStretch);
    log.clearAll();
    commands->OKlick(elementNumber(Element::StyleFirst) + 2);
    EXPECT_EQ(rack.style, 3);
    EXPECT_EQ(only({"StilNummer", "SetMixParameter", "SetSpeed", "SzeneAktivieren", "SButt", "MixLaden"}),
              (std::vector<std::string>{"StilNummer(3)", "SetMixParameter(Style,3)", "SetSpeed",
                                        "SzeneAktivieren(TimeStretchbild,2)", "SButt", "MixLaden(c:\\mixes\\style3.mix)"}));
    EXPECT_EQ(song.library.Breite[7], 80);
    EXPECT_EQ(wert(elementNumber(Element::StyleFirst) + 2), 1);
    EXPECT_FALSE(song.MixGeaendert);
}

TEST_F(Rack, EveryNumberOfTheRacksIsInTheTable) {
    // binary_search relies on numbers() being sorted ascending.
    const std::vector<int32_t> n = commands->table().numbers();
    // The wave editor's buttons (359..375) and the pad and matrix pages' are their own features' rows.
    for (int32_t want : {47, 51, 276, 279, 283, 289, 297, 301, 315, 319, 331, 345, 355, 377, 379, 381,
                         919, 921, 927, 929, 931, 937, 941, 1280, 1284, 1292, 1294, 1302, 1338, 1344, 1352, 1500, 1549,
                         1761, 1770, 1774, 1781, 1785, 1800, 1804, 1806, 1870, 1874})
        EXPECT_TRUE(std::binary_search(n.begin(), n.end(), want)) << want;
}

}  // namespace
}  // namespace yx::ui::commands::testing

#ifdef YX_UI_TABLE_DIR
#include "app/core/testing/call_rows.h"
#include "app/ui/commands/testing/recording_rack_ports.h"
#include "app/ui/commands/tests/demo_pages_check.h"

namespace yx::ui::commands::testing {
namespace {

// The racks' numbers with the others: each has an element of the demo pages a click reaches.
TEST_F(Rack, EveryRackNumberHasAClickableElementOnTheDemoPages) {
    // Numbers a command range spans that name no element: the even numbers between the
    // wave editor's buttons (a click there would only stop playback and change what the
    // next undo does) and the odd numbers between the pad rack's presets.
    expectClickableOnDemoPages(YX_UI_TABLE_DIR, commands->table().numbers(), [](int32_t n) {
        // For example, 362 and 1287 are accepted as missing, while 361 and 1288 must still have
        // clickable elements.
        return (n >= 360 && n <= 374 && n % 2 == 0) || (n >= 1285 && n <= 1291 && n % 2 == 1);
    });
}

}  // namespace
}  // namespace yx::ui::commands::testing
#endif
