// Events to the host: the gate, CommandEvent, the scroller name, the key map and a host
// handler that calls back into the module.
#include <gtest/gtest.h>

#include "modules/automation/tests/module_fixture.h"
#include "platform/com/events.h"
#include "platform/sys/log.h"

namespace yx::module::testing {
namespace {

// Eleven fillers put FADER_SCROLLER at index 12. The rows registered here log the scroller and
// scratch commands, so the effect of each key shows up in log_.
class Events : public ModuleFixture {
  protected:
    Events() {
        for (int i = 1; i <= 11; ++i) addElement("e" + std::to_string(i));
        fader_ = addElement("FADER_SCROLLER");  // index 12
        // Unlike recordRow, these registrations do not check the answer of registerCommand.
        ctx_.registry.registerCommand("SetScrollerToValue", [this](ModuleContext&, const std::string& w, Long, Long) {
            log_.push_back("SetScrollerToValue " + w);
        });
        ctx_.registry.registerCommand("increasescroller", [this](ModuleContext&, const std::string& w, Long, Long) {
            log_.push_back("increaseScroller " + w);
        });
        ctx_.registry.registerCommand("decreasescroller", [this](ModuleContext&, const std::string& w, Long, Long) {
            log_.push_back("decreaseScroller " + w);
        });
        ctx_.registry.registerCommand("livescratchkey", [this](ModuleContext&, const std::string&, Long, Long) {
            log_.push_back("livescratchkey");
        });
        ctx_.registry.registerCommand("recscratchkey", [this](ModuleContext&, const std::string&, Long, Long) {
            log_.push_back("recscratchkey");
        });
    }
    // A key goes through EventAusloesen like a host event: "YaxoKeyCode", the code, then "0". The
    // strings are named variables because EventAusloesen can write back into value2.
    void key(int code) {
        std::string b = "YaxoKeyCode", v1 = std::to_string(code), v2 = "0";
        obj_->EventAusloesen(b, v1, v2);
    }
    Long fader_ = 0;
};

// A CommandEvent sink gets the raw index "12", but the host form's EventFunction gets the
// scroller's name. Values that name no scroller, such as out of range, non-numeric, 0 or negative,
// are passed on unchanged.
TEST_F(Events, ScrollerIndexBecomesItsNameForTheHostFormOnly) {
    std::vector<std::string> raised;
    auto sink = com::makeRef<com::EventSink>(&obj_->typeInfo()->events);
    sink->on("CommandEvent", [&](std::span<com::Value> a) {
        raised.push_back(a[0].variant().textOr("") + "|" + a[1].variant().textOr("") + "|" + a[2].variant().textOr(""));
    });
    // advise has to return a non-zero cookie, or the sink would see nothing.
    ASSERT_NE(obj_->connectionPoint()->advise(sink), 0u);
    command("ScrollerChanged", "12");
    EXPECT_EQ(raised, (std::vector<std::string>{"YaxoBefehl|ScrollerChanged|12"}));
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|ScrollerChanged|FADER_SCROLLER"}));

    // The first string is not "YaxoBefehl", yet value1 "scrollerchanged" alone is expected to
    // bring the rewrite of value2.
    std::string b = "x", v1 = "scrollerchanged", v2 = "12";
    obj_->EventAusloesen(b, v1, v2);
    EXPECT_EQ(v2, "FADER_SCROLLER") << "the caller's value2 changes too";
    for (const char* bad : {"99", "abc", "0", "-1"}) {
        v2 = bad;
        obj_->EventAusloesen(b, v1, v2);
        EXPECT_EQ(v2, bad);
    }
}

// After YaxoEnd in SCRATCH mode, a key is expected to move nothing. resetbutton still changes the
// state but sends no report, until "visible" reopens the gate. The logs are cleared so that
// whatever YaxoEnd recorded is left out.
TEST_F(Events, GateStopsEverythingUntilVisible) {
    ctx_.ModusWort = "SCRATCH";
    obj_->YaxoEnd();
    log_.clear();
    form_->events.clear();
    key(49);
    command("resetbutton", "e1");
    EXPECT_TRUE(form_->events.empty());
    EXPECT_EQ(log_, (CallLog{"SetButtonState e1 passive"})) << "the key moved nothing";
    command("visible");
    key(49);
    EXPECT_FALSE(form_->events.empty());
}

// While sendEvents is off, the key is expected to write no trace lines. Only the later Ping call's
// entry and leave lines may be in the file.
TEST_F(Events, NothingIsTracedWhileEventsAreOff) {
    obj_->sendEvents = false;
    sys::setDebugLog(true);
    key(49);
    obj_->sendEvents = true;
    std::string b = "Ping", v1, v2;
    obj_->EventAusloesen(b, v1, v2);
    sys::setDebugLog(false);
    std::string text = root_.readNative("log/vdebug.txt");
    EXPECT_EQ(text, "EventAusl\xF6sen\r\nLeaving EventAusl\xF6sen\r\n");
}

// Every key is first reported as YaxoKeyCode. For example, 97 sets the fader to 0 and 50 sets it
// to 50. 98 with LiveScratchLaeuft at -1, or 50 with RecScratchLaeuft at -1, set it to
// FaderBeiStart (37). Fader keys end with the scrollerchanged report.
TEST_F(Events, ScratchKeyMap) {
    ctx_.ModusWort = "SCRATCH";
    ctx_.FaderBeiStart = 37;
    const std::string tell = "Yaxobefehl|scrollerchanged|FADER_SCROLLER";
    struct Case {
        int code;
        int16_t live, rec;
        CallLog calls;
        bool tellsFader;
    } cases[] = {
        {49, 0, 0, {"SetScrollerToValue FADER_SCROLLER$%$0"}, true},
        {97, 0, 0, {"SetScrollerToValue FADER_SCROLLER$%$0"}, true},
        {50, 0, 0, {"SetScrollerToValue FADER_SCROLLER$%$50"}, true},
        {98, -1, 0, {"SetScrollerToValue FADER_SCROLLER$%$37"}, true},
        {50, 0, -1, {"SetScrollerToValue FADER_SCROLLER$%$37"}, true},
        {51, 0, 0, {"SetScrollerToValue FADER_SCROLLER$%$100"}, true},
        {99, 0, 0, {"SetScrollerToValue FADER_SCROLLER$%$100"}, true},
        {65, 0, 0, {"increaseScroller FADER_SCROLLER"}, true},
        {66, 0, 0, {"decreaseScroller FADER_SCROLLER"}, true},
        {107, 0, 0, {"scratchMouseSpeedFollows", "increaseScroller MOUSESPEED_SCROLLER"}, false},
        {187, 0, 0, {"scratchMouseSpeedFollows", "increaseScroller MOUSESPEED_SCROLLER"}, false},
        {109, 0, 0, {"scratchMouseSpeedFollows", "decreaseScroller MOUSESPEED_SCROLLER"}, false},
        {189, 0, 0, {"scratchMouseSpeedFollows", "decreaseScroller MOUSESPEED_SCROLLER"}, false},
        {82, 0, 0, {"livescratchkey"}, false},
        {83, 0, 0, {"recscratchkey"}, false},
        {27, -1, -1, {"livescratchkey", "recscratchkey"}, false},
        {27, 0, -1, {"recscratchkey"}, false},
        {27, 0, 0, {}, false},
        {26, -1, -1, {}, false},
        {190, 0, 0, {}, false},
        {100, 0, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ctx_.LiveScratchLaeuft = c.live;
        ctx_.RecScratchLaeuft = c.rec;
        log_.clear();
        form_->events.clear();
        key(c.code);
        EXPECT_EQ(log_, c.calls);
        // ASSERT here, because front() and back() on an empty vector would be undefined.
        ASSERT_FALSE(form_->events.empty());
        EXPECT_EQ(form_->events.front(), "YaxoKeyCode|" + std::to_string(c.code) + "|0");
        EXPECT_EQ(form_->events.back() == tell, c.tellsFader);
        if (c.tellsFader) {
            EXPECT_EQ(form_->events.size(), 3u) << "key, the command's report, then the fader";
        }
    }
}

// In HYPER mode a key sent as an event is only reported. KeyEvent still moves the fader but sends
// no fader report, and the codes 27, 82, 83 and 190 are expected to call nothing through it.
TEST_F(Events, HyperKeysAreOnlyReportedAndKeyEventMovesTheFaderInEveryMode) {
    ctx_.ModusWort = "HYPER";
    key(49);
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoKeyCode|49|0"}));
    EXPECT_TRUE(log_.empty());
    int32_t k = 49;
    obj_->KeyEvent(k);
    EXPECT_EQ(log_, (CallLog{"SetScrollerToValue FADER_SCROLLER$%$0"}));
    EXPECT_EQ(form_->events.back(), "YaxoBefehl|SetScrollerToValue|FADER_SCROLLER$%$0") << "no fader call";
    log_.clear();
    for (int32_t code : {27, 82, 83, 190}) {
        obj_->KeyEvent(code);
    }
    EXPECT_TRUE(log_.empty());
}

// The handler runs ModulBefehl from inside EventFunction. REC's SetButtonState must come before
// PLAY's, which shows that the outer command sends its report before it changes the state and
// waits for the nested command to finish.
TEST_F(Events, HostHandlerCallingBackCompletesBeforeTheOuterCommandGoesOn) {
    addElement("PLAY", "active");
    addElement("REC", "active");
    // EventFunction records the event first and only then calls onEvent; v1 carries the command
    // word.
    form_->onEvent = [&](std::string& b, std::string& v1, std::string& v2) {
        if (v1 == "deactivatebutton") {
            std::string inner = "resetbutton", name = "REC";
            obj_->ModulBefehl(inner, name);
        }
    };
    command("deactivatebutton", "PLAY");
    EXPECT_EQ(form_->events, (std::vector<std::string>{"YaxoBefehl|deactivatebutton|PLAY", "YaxoBefehl|resetbutton|REC"}));
    EXPECT_EQ(log_, (CallLog{"SetButtonState REC passive", "SetButtonState PLAY passive"}));
}

// A form that does not publish EventFunction, or no form at all, gets no report, but each key
// still runs its map entry once, as the two log entries show.
TEST_F(Events, FormWithoutEventFunctionIsSkippedAndTheKeyMapStillRuns) {
    ctx_.ModusWort = "KOLBO";
    // This type publishes only a name and no methods, so EventFunction cannot be found on it.
    struct Plain : com::Dispatchable<Plain> {
        static void describe(com::ClassBuilder<Plain>& c) { c.names("_Plain"); }
    };
    com::Ref<com::Object> plain(com::makeRef<Plain>());
    obj_->SetComForm(plain);
    key(51);
    EXPECT_EQ(log_, (CallLog{"SetScrollerToValue FADER_SCROLLER$%$100"}));
    com::Ref<com::Object> none;
    obj_->SetComForm(none);
    key(51);
    EXPECT_EQ(log_.size(), 2u);
}

}  // namespace
}  // namespace yx::module::testing
