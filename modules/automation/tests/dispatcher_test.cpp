// Command lists, the report to the host, the button rows and the words the core carries out.
#include <gtest/gtest.h>

#include "modules/automation/tests/module_fixture.h"

namespace yx::module::testing {
namespace {

class Dispatcher : public ModuleFixture {
  protected:
    // Records every registered row's run as "word value".
    void recordRow(const char* word) {
        // registerCommand answers false for a word it refuses, as the later test shows, so
        // ASSERT_TRUE stops the test at once rather than letting it run against a row that was
        // never added.
        ASSERT_TRUE(ctx_.registry.registerCommand(word, [this, word](ModuleContext&, const std::string& w, Long, Long) {
            // The log uses the spelling given at registration, not the spelling the command
            // arrived with, which is how case variants of one word are shown to reach the same
            // row.
            log_.push_back(std::string(word) + " " + w);
        }));
    }
};

// The table expects the number of pairs to follow the value list's parts, or the command list's
// parts when the value list is empty; a missing part becomes an empty string. For example,
// "mixname%&%xpos" with "a" gives one report, but with "" gives two.
TEST_F(Dispatcher, SplitPairsCommandsWithValues) {
    struct Case {
        const char* commandList;
        const char* valueList;
        std::vector<std::string> reports;
    } cases[] = {
        {"mixname%&%xpos", "a", {"YaxoBefehl|mixname|a"}},
        {"mixname", "a%&%b", {"YaxoBefehl|mixname|a", "YaxoBefehl||b"}},
        {"mixname%&%", "", {"YaxoBefehl|mixname|", "YaxoBefehl||"}},
        {"MIXNAME%&%XPOS", "a%&%7", {"YaxoBefehl|MIXNAME|a", "YaxoBefehl|XPOS|7"}},
        {"mixname%&%xpos", "", {"YaxoBefehl|mixname|", "YaxoBefehl|xpos|"}},
        {"", "v", {"YaxoBefehl||v"}},
        {"", "", {}},
    };
    // Events are cleared per case so that each comparison sees only the reports of that one
    // SplitBefehle call.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.commandList) + " / " + c.valueList);
        form_->events.clear();
        SplitBefehle(ctx_, c.commandList, c.valueList, 0, 0);
        EXPECT_EQ(form_->events, c.reports);
    }
    // The upper-case "XPOS" case with "a%&%7" set DropX to 7. The later xpos with an empty value
    // did not change it.
    EXPECT_EQ(ctx_.DropX, 7);
}

// Every listed word, sent with "PLAY", is expected to give exactly one report naming itself,
// except activatebutton, which gives none. A word outside the list is reported too, and during a
// preset load nothing is reported.
TEST_F(Dispatcher, EveryWordIsReportedOnceExceptActivatebuttonAndNothingWhilePresetLoads) {
    addElement("PLAY");
    for (std::string_view w : commandWords()) {
        // For example, invisible turns sendEvents off, so every word after it would report
        // nothing.
        if (w == "close" || w == "invisible" || w == "meldung") continue;  // these change what follows
        form_->events.clear();
        command(std::string(w), "PLAY");
        if (w == "activatebutton")
            EXPECT_TRUE(form_->events.empty());
        else
            EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|" + std::string(w) + "|PLAY"})) << w;
    }
    form_->events.clear();
    command("SetzeName", "entry");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|SetzeName|entry"}));
    // resetbutton gave one report above; with the preset flag set, the same command is expected to
    // report nothing at all.
    ctx_.PresetWirdGeladen = true;
    form_->events.clear();
    command("resetbutton", "PLAY");
    EXPECT_TRUE(form_->events.empty());
}

// A value can list several element names joined by "$%$". A trailing empty part is ignored, and a
// lower-case name still finds its element.
TEST_F(Dispatcher, ButtonLists) {
    addElement("PLAY", "active");
    addElement("REC", "activerollover");
    // Each listed element is expected to go to "passive" through SetButtonState in list order,
    // whether it was active or activerollover.
    command("deactivatebutton", "PLAY$%$REC");
    EXPECT_EQ(log_, (CallLog{"SetButtonState PLAY passive", "SetButtonState REC passive"}));
    log_.clear();

    // Elements are numbered from 1 in the order they were added, so index 2 is REC.
    ctx_.store.Buttons[2].state = "activerollover";
    // REC, set to activerollover, is expected to come out active. PLAY, passive after the
    // deactivation, is expected to come out active too.
    command("pushbutton", "REC$%$PLAY$%$");
    EXPECT_EQ(stateOf("REC"), "active");
    EXPECT_EQ(stateOf("PLAY"), "active");
    command("PushButton", "rec");
    EXPECT_EQ(stateOf("REC"), "passive");

    // While a preset loads pushbutton and activatebutton do nothing, the other two act.
    ctx_.PresetWirdGeladen = true;
    // During a preset load, pushbutton and activatebutton are expected to leave PLAY active and
    // REC passive.
    command("pushbutton", "PLAY");
    command("activatebutton", "REC");
    EXPECT_EQ(stateOf("PLAY"), "active");
    EXPECT_EQ(stateOf("REC"), "passive");
    command("deactivatebutton", "PLAY");
    EXPECT_EQ(stateOf("PLAY"), "passive");
    // PLAY is made active again, so the pushactivebutton below, which still acts during a load,
    // has something to turn passive.
    ctx_.store.Buttons[1].state = "active";
    command("pushactivebutton", "PLAY");
    EXPECT_EQ(stateOf("PLAY"), "passive");
    ctx_.PresetWirdGeladen = false;
    // Once the load ends, activatebutton takes every listed element to active.
    command("activatebutton", "REC$%$PLAY");
    EXPECT_EQ(stateOf("REC"), "active");
    EXPECT_EQ(stateOf("PLAY"), "active");
}

// Pushing an active element reports the push, then runs its functionname list paired with its
// functionvalue list, and reports each pair. The push leaves the element passive, so a second push
// reports only itself.
TEST_F(Dispatcher, PushactivebuttonRunsTheElementsOwnCommandsWhenItWasActive) {
    Long pen = addElement("scratch_stift", "active");
    ctx_.store.Buttons[static_cast<std::size_t>(pen)].functionname = "mixname%&%xpos";
    ctx_.store.Buttons[static_cast<std::size_t>(pen)].functionvalue = "song.mix%&%12";
    command("pushactivebutton", "scratch_stift");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|pushactivebutton|scratch_stift",
                                                      "YaxoBefehl|mixname|song.mix", "YaxoBefehl|xpos|12"}));
    // The value "song.mix" gives the mix name "song" because a final ".mix" is dropped.
    EXPECT_EQ(ctx_.AktuellerMixname, "song");
    form_->events.clear();
    command("pushactivebutton", "scratch_stift");
    EXPECT_EQ(form_->events.size(), 1u) << "a passive element runs nothing";
}

// Group names match in any case. Only members whose state is active in any case go to passive and
// are repainted; passiverollover and other groups stay as they are, and no report reaches the
// host.
TEST_F(Dispatcher, RadioGroupDeactivatesOnlyActiveMembersSilently) {
    addElement("takt1", "active", "takt");
    addElement("takt2", "passiverollover", "TAKT");
    addElement("takt3", "Active", "Takt");
    addElement("other", "active", "view");
    DeaktiviereRadioGruppe(ctx_, "takt");
    EXPECT_EQ(stateOf("takt1"), "passive");
    EXPECT_EQ(stateOf("takt2"), "passiverollover");
    EXPECT_EQ(stateOf("takt3"), "passive");
    EXPECT_EQ(stateOf("other"), "active");
    EXPECT_EQ(log_, (CallLog{"PaintElement takt1", "PaintElement takt3"}));
    EXPECT_TRUE(form_->events.empty());
}

// The table expects only a final ".mix", in any case, to be dropped. A bare "mix" or
// "song.mix.wav" stays as given, and ".mix" leaves an empty name.
TEST_F(Dispatcher, WordsCarriedOutHere) {
    struct Mix {
        const char* value;
        const char* name;
    } mixes[] = {{"song.MIX", "song"}, {"song.Mix", "song"}, {".mix", ""}, {"mix", "mix"}, {"a.m", "a.m"},
                 {"song.mix.wav", "song.mix.wav"}};
    for (const Mix& m : mixes) {
        command("MixName", m.value);
        EXPECT_EQ(ctx_.AktuellerMixname, m.name) << m.value;
    }
    // close is expected to set the element named "close" to passive and to raise
    // SchliessenAngefordert.
    addElement("close", "active");
    command("close");
    EXPECT_EQ(stateOf("close"), "passive");
    EXPECT_TRUE(ctx_.SchliessenAngefordert);

    command("invisible");
    EXPECT_FALSE(obj_->sendEvents);
    command("Visible");
    EXPECT_TRUE(obj_->sendEvents);

    command("YPos", "120");
    command("XPos", "30");
    // A value that is not a number is expected to leave DropX at the previous 30.
    command("XPos", "not a number");
    command("DropName", "Bass Loop");
    EXPECT_EQ(ctx_.DropY, 120);
    EXPECT_EQ(ctx_.DropX, 30);
    EXPECT_EQ(ctx_.DropName, "Bass Loop");

    log_.clear();
    command("meldung", "Hello");
    command("minimize");
    // This calls BefehlAusfuehren directly with x 5 and y 6, which movewindow hands to
    // BewegeFenster. The dereferenced unique_ptr gives an lvalue string that lives until the
    // statement ends.
    BefehlAusfuehren(ctx_, *std::make_unique<std::string>("movewindow"), "", 5, 6);
    EXPECT_EQ(log_, (CallLog{"messageBox Hello", "minimize", "BewegeFenster 5,6"}));
}

TEST_F(Dispatcher, RegisteredRowsRunOnceAndCaseTwinsAreOneWord) {
    recordRow("StopTaktleiste");
    recordRow("increaseScroller");
    // registerCommand is expected to refuse a word the dispatcher carries out itself, and a word
    // it does not know.
    EXPECT_FALSE(ctx_.registry.registerCommand("pushbutton", [](ModuleContext&, const std::string&, Long, Long) {}))
        << "a row carried out here";
    EXPECT_FALSE(ctx_.registry.registerCommand("nosuchword", [](ModuleContext&, const std::string&, Long, Long) {}));
    command("StopTaktLeiste");
    command("STOPTAKTLEISTE", "x");
    // The empty value leaves a trailing space after the word in the log entry.
    EXPECT_EQ(log_, (CallLog{"StopTaktleiste ", "StopTaktleiste x"}));

    // The mouse-speed pre-stage reads the scroller before the command moves it.
    log_.clear();
    // Only the MOUSESPEED_SCROLLER value is expected to call scratchMouseSpeedFollows first,
    // before the registered row moves the scroller.
    command("increasescroller", "MOUSESPEED_SCROLLER");
    command("increasescroller", "FADER_SCROLLER");
    EXPECT_EQ(log_, (CallLog{"scratchMouseSpeedFollows", "increaseScroller MOUSESPEED_SCROLLER",
                             "increaseScroller FADER_SCROLLER"}));
    log_.clear();
    // Eleven filler elements take indices 1 to 11, so MOUSESPEED_SCROLLER lands at 12.
    // scrollerchanged names an element by index, and the filler below it must not start the
    // pre-stage.
    for (int i = 0; i < 11; ++i) addElement("e" + std::to_string(i));
    Long speed = addElement("MOUSESPEED_SCROLLER");
    command("scrollerchanged", std::to_string(speed));
    command("scrollerchanged", std::to_string(speed - 1));
    EXPECT_EQ(log_, (CallLog{"scratchMouseSpeedFollows"}));
    // No pre-stage without a report.
    log_.clear();
    // During a preset load no report is sent, and the pre-stage is expected to be skipped with it.
    ctx_.PresetWirdGeladen = true;
    command("increasescroller", "MOUSESPEED_SCROLLER");
    EXPECT_EQ(log_, (CallLog{"increaseScroller MOUSESPEED_SCROLLER"}));
}

}  // namespace
}  // namespace yx::module::testing

namespace yx::module::testing {
namespace {

// The element's list re-activates and re-pushes itself, so each push runs the list again. Only
// kMaxNestedCommands ends the chain. Afterwards commandDepth must be back at 0, or every later
// host command would count as nested.
TEST_F(Dispatcher, AnElementThatPressesItselfAgainEndsWithTheNestingBound) {
    Long e = addElement("loop", "active");
    auto& el = ctx_.store.Buttons[static_cast<std::size_t>(e)];
    el.functionname = "activatebutton%&%pushactivebutton%&%activatebutton%&%pushactivebutton";
    el.functionvalue = "loop%&%loop%&%loop%&%loop";
    command("pushactivebutton", "loop");
    EXPECT_LE(form_->events.size(), static_cast<std::size_t>(kMaxNestedCommands));
    EXPECT_GT(form_->events.size(), 2u);
    EXPECT_EQ(ctx_.commandDepth, 0);
    // The next command from the host runs as usual.
    form_->events.clear();
    command("xpos", "3");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|xpos|3"}));
}

}  // namespace
}  // namespace yx::module::testing
