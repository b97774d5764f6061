// Every TickHooks member bound, for tests and benchmarks: each call is noted by the member's
// name (unless `record` is off) and every query answers "nothing there". A test replaces the
// members it watches.
#pragma once

#include <string>
#include <vector>

#include "app/playback/tick_update.h"

namespace yx::playback {

// Each lambda made by hooks() captures `this`, so this struct must outlive every TickHooks it
// returns, and a copy or move of it leaves those lambdas pointing at the old object.
struct RecordingTickHooks {
    std::vector<std::string> calls;
    bool record = true;  // off where a benchmark makes thousands of passes
    // The editViewDelay member hands out the address of this field, so a test can set it before a
    // pass and read back whatever the code under test wrote through that pointer.
    int16_t editViewDelay = 0;

    // Builds a new TickHooks on each call with every member bound: queries answer zero, false, an
    // empty string or the address of editViewDelay, and every member notes its own name.
    TickHooks hooks() {
        TickHooks h;
        h.groupActivatedAt = [this] { return note("groupActivatedAt", int64_t{0}); };
        h.draggedGroupButton = [this] { return note("draggedGroupButton", int32_t{0}); };
        h.activateGroup = [this] { note("activateGroup"); };
        h.selectSample = [this](int32_t) { note("selectSample"); };
        h.SampleVorhoeren = [this] { note("SampleVorhoeren"); };
        h.PlaybackVolume = [this](int32_t) { note("PlaybackVolume"); };
        h.StarteHyperPlayer = [this] { note("StarteHyperPlayer"); };
        h.WerkzeugBefehl = [this](std::string_view) { note("WerkzeugBefehl"); };
        h.TimeEffektSave = [this](std::string_view) { note("TimeEffektSave"); };
        h.hyperTakeFile = [this] { return note("hyperTakeFile", std::string()); };
        h.playPreviousEffect = [this] { note("playPreviousEffect"); };
        h.listScrollStep = [this] { return note("listScrollStep", false); };
        h.arrangerScrollStep = [this] { return note("arrangerScrollStep", false); };
        h.scrollRepeatArmed = [this] { return note("scrollRepeatArmed", false); };
        h.scrollRepeatPass = [this] { note("scrollRepeatPass"); };
        h.VolBars = [this] { note("VolBars"); };
        h.KonvertAbfrage = [this] { note("KonvertAbfrage"); };
        h.dragging = [this] { return note("dragging", false); };
        h.followMouse = [this](WindowPoint) { note("followMouse"); };
        h.TaktZurueck = [this] { note("TaktZurueck"); };
        h.TaktVor = [this] { note("TaktVor"); };
        h.HilfeTextZeigen = [this](WindowPoint) { note("HilfeTextZeigen"); };
        h.HilfeTextVerstecken = [this] { note("HilfeTextVerstecken"); };
        h.editViewDelay = [this] { return note("editViewDelay", &editViewDelay); };
        h.openEditView = [this] { note("openEditView"); };
        h.ASetCur = [this](int32_t) { note("ASetCur"); };
        return h;
    }

  private:
    // With record off the name is dropped but the call still goes through, so the answers the
    // queries give are the same either way.
    void note(const char* member) {
        if (record) calls.emplace_back(member);
    }
    // Notes the name and hands back the answer, so one expression both records and answers; T is
    // deduced from the answer, e.g. int64_t{0} makes groupActivatedAt return int64_t and false
    // makes the scroll queries return bool.
    template <class T>
    T note(const char* member, T answer) {
        note(member);
        return answer;
    }
};

}  // namespace yx::playback
