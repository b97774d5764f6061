// The tool modules: their creation and start inside their forms, their ticks and ends, and
// the host side of their protocol (the forms' EventFunction tables).
#include <cstdio>

#include "app/core/command_words.h"
#include "app/playback/tools/tool_switch.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace {


// Compares two texts by kit::equalText; every command and value test in this file goes through it.
bool is(std::string_view a, std::string_view b) {
    return kit::equalText(a, b);
}
// Tests only the word's first three characters, so "schFader" and "sch" both pass.
bool startsSch(std::string_view s) {
    return is(kit::left(s, 3), "sch");
}
// The two button states a module sends as a value; hyperEvent keeps such state reports away from
// HypEffekte.
bool activeOrPassive(std::string_view s) {
    return is(s, "active") || is(s, "passive");
}

}  // namespace

// ---- creation ----

com::Ref<com::Object> ToolSwitch::ModulErzeugen(int32_t n, HostForm& form, const std::string& iniName,
                                                const std::string& sceneName) {
    char nn[8];
    // n % 100 keeps the number to two digits: n = 1 gives "01", the ProgID "Yaxo_m01.Yaxo_main"
    // and the library "Yaxo_m01.dll" in the program folder.
    std::snprintf(nn, sizeof nn, "%02d", static_cast<int>(n % 100));
    const std::string progId = std::string("Yaxo_m") + nn + ".Yaxo_main";
    const std::string P = n_.programFolder();
    const std::string library = P + "Yaxo_m" + nn + ".dll";

    com::Ref<com::Object> obj;
    // Creation counts only when the call succeeds and also hands back an object.
    const bool made = n_.createObject(progId, obj).isOk() && obj;
    const int32_t fileVersion = n_.fileVersion(library);
    bool renew = !made;
    if (made) {
        // The same rule as the component model's fileIsNewer: a file without a version
        // record stands for the floor version.
        com::Value v;
        // With a library version of 5 and a module answering 4, the module is renewed. It is also
        // renewed when the Version call fails.
        const int32_t needed = fileVersion > 0 ? fileVersion : kModuleVersionFloor;
        renew = call(obj, module_member::Version, {}, &v).isFailed() || longOf(v) < needed;
    }
    if (renew) {
        // Each run of the registration tool is waited for (with a bound) before the next
        // step; a failed or late run is logged and creation is tried all the same.
        for (bool unregister : {true, false}) {
            const kit::Status s = n_.runRegistration(library, unregister, registrationTimeoutMs_);
            if (s.isFailed())
                sys::debugLog("tools: registration of " + library + " failed: " + std::string(s.reason()));
        }
        // The old object is released before the second creation, which uses the fresh
        // registration.
        obj.reset();
        if (n_.createObject(progId, obj).isFailed() || !obj) {
            sys::debugLog("tools: " + progId + " could not be created");
            // An empty reference goes back to the caller. Later calls through call() on it fail
            // with kNotAnObject rather than crash.
            return {};
        }
    }

    com::Ref<com::Object> self = obj;
    com::Ref<com::Object> host(&form);
    // The start-up steps run in this fixed order. No step's status is checked, so a module that
    // rejects one step still gets the rest.
    call(obj, module_member::SetPath, {P});
    call(obj, module_member::InstanzUebergabe, {self});
    call(obj, module_member::YaxoInit, {P + iniName});
    call(obj, module_member::SetComForm, {host});
    call(obj, module_member::YaxoStart);
    call(obj, module_member::SetYaxoWindow, {form.hWnd()});
    call(obj, module_member::FormVisible);

    com::Value x, y;
    // The module reports its size in pixels, which is turned into twips. GetSizeX = 400 and
    // GetSizeY = 300 give resize(400 * kTwipsPerPixel, 300 * kTwipsPerPixel). A failed or
    // non-positive width falls back to the layout's size.
    const int32_t sizeX = call(obj, module_member::GetSizeX, {sceneName}, &x).isOk() ? longOf(x) : 0;
    if (sizeX <= 0) {
        const gui::Point layout = n_.layoutSize();
        form.resize(layout.x * kTwipsPerPixel, layout.y * kTwipsPerPixel);
    } else {
        call(obj, module_member::GetSizeY, {sceneName}, &y);
        form.resize(sizeX * kTwipsPerPixel, longOf(y) * kTwipsPerPixel);
    }
    return obj;
}

// ---- activation ----

void ToolSwitch::AktiviereHyper() {
    if (!created(Tool::Hyper)) {
        // The module is marked created even when ModulErzeugen returned nothing, so creation is
        // not tried again.
        moduleRef(Tool::Hyper) = ModulErzeugen(1, form(ToolForm::Hyper), "Yaxo_hyper.ini", "hyper");
        markCreated(Tool::Hyper);
    }
    // Unlike the robot, the Hyper is told "Visible" on every activation, not only the first.
    ModulBefehl(Tool::Hyper, "Visible");
}

void ToolSwitch::AktiviereRobot() {
    // "Visible" is sent here only on first creation; robotOn sends it again on each show.
    if (created(Tool::Robot)) return;
    moduleRef(Tool::Robot) = ModulErzeugen(2, form(ToolForm::Robot), "Yaxo_robot.ini", "robotvoice");
    markCreated(Tool::Robot);
    ModulBefehl(Tool::Robot, "Visible");
}

void ToolSwitch::AktiviereBild() {
    if (!created(Tool::Vocoder)) {
        moduleRef(Tool::Vocoder) = ModulErzeugen(3, form(ToolForm::Vocoder), "Yaxo_vocoder.ini", "vocoder");
        markCreated(Tool::Vocoder);
    }
    ModulBefehl(Tool::Vocoder, "Visible");
    // The vocoder's form is also made visible here, besides telling the module.
    form(ToolForm::Vocoder).setVisible(true);
}

// ---- tick and shut-down ----

void ToolSwitch::mainLoop(Tool t) {
    const com::Ref<com::Object> m = module(t);  // the tick's own handle: a handler may switch the tool off
    if (!m) return;
    // The scratch module has its own members: a loop step followed by a focus call. Every other
    // tool gets YaxoLoop. All results are ignored.
    if (t == Tool::Scratch) {
        (void)m->invoke(scratch_member::HyperSchleife, com::Method, {}, nullptr);
        (void)m->invoke(scratch_member::SetFocus, com::Method, {}, nullptr);
    } else {
        (void)m->invoke(module_member::YaxoLoop, com::Method, {}, nullptr);
    }
}

void ToolSwitch::quit(Tool t) {
    // A tool never created gets no end call. The scratch tool ends through HyperEnd, every other
    // tool through YaxoEnd.
    if (!created(t)) return;
    call(module(t),
         t == Tool::Scratch ? com::DispId{scratch_member::HyperEnd} : com::DispId{module_member::YaxoEnd});
}

void ToolSwitch::release(Tool t) {
    // The module reference is dropped before its form unloads. Any tool other than Hyper, Robot
    // and Scratch maps to the vocoder's form.
    moduleRef(t).reset();
    form(t == Tool::Hyper     ? ToolForm::Hyper
         : t == Tool::Robot   ? ToolForm::Robot
         : t == Tool::Scratch ? ToolForm::Scratch
                              : ToolForm::Vocoder)
        .unload();
}

void ToolSwitch::DeAktiviereHyper() {
    // Unregisters the Hyper library by its own entry point. The module reference and the form are
    // left as they are.
    const kit::Status s = n_.callUnregisterEntry(n_.programFolder() + "Yaxo_m01.dll");
    if (s.isFailed()) sys::debugLog("tools: DllUnregisterServer failed: " + std::string(s.reason()));
}

// ---- the forms' EventFunction tables ----

void ToolSwitch::hyperEvent(const std::string& befehl, const std::string& value1, const std::string& value2) {
    // At most one forward to HypEffekte fires, because the three tests need a word that is neither
    // "sch…" nor "get", a "sch…" word, or "get". For get, "x", "y" the call is HypEffekte("x",
    // "y", "").
    const bool sch = startsSch(befehl);
    if (!sch && !is(befehl, "get")) n_.HypEffekte(befehl, value1, value2);
    if (sch && !activeOrPassive(value1)) n_.HypEffekte(befehl, value1, value2);
    if (is(befehl, "get") && !startsSch(value1) && !activeOrPassive(value2))
        n_.HypEffekte(value1, value2, "");

    // Button events count only when value2 reports "active".
    if (is(befehl, "ButtonAktiv") && is(value2, "active")) {
        if (is(value1, "SAVE"))
            n_.presetDialog(true);
        else if (is(value1, "Load"))
            n_.presetDialog(false);
        else if (is(value1, "Rec"))
            st_.HyperAufnahme = true;
        else if (is(value1, "PLAY")) {
            // HyperZustand -2 together with AllStop. WAVE also arms recording and starts the
            // module's wave only after the transport has stopped.
            st_.HyperZustand = -2;
            n_.AllStop(core::stop_word::Normal);
        } else if (is(value1, "WAVE")) {
            st_.HyperAufnahme = true;
            st_.HyperZustand = -2;
            n_.AllStop(core::stop_word::Normal);
            call(module(Tool::Hyper), module_member::StarteWave);
        }
    } else if (is(befehl, "YaxoBefehl")) {
        if (is(value1, "Buttonpressed") && is(value2, "STOP"))
            st_.HyperZustand = -1;
        else if (is(value1, "close")) {
            n_.AllStop(core::stop_word::Normal);
            WerkzeugBefehl(core::tool_word::HyperOff);
        } else if (is(value1, "SetzeName"))
            n_.hyperSound(value2, false);
        else if (is(value1, "ListDblclick"))
            n_.hyperSound(value2, true);
    } else if (is(befehl, "YaxoKeyCode")) {
        // A numeric test: "27.0" is 27.
        const double code = kit::val(value1);
        // Key code 27 closes the Hyper, 79 opens the load dialog and 83 the save dialog. Any other
        // code is ignored.
        if (code == 27)
            WerkzeugBefehl(core::tool_word::HyperOff);
        else if (code == 79)
            n_.presetDialog(false);
        else if (code == 83)
            n_.presetDialog(true);
    }
}

void ToolSwitch::scratchEvent(const std::string& befehl, const std::string& value1,
                              const std::string& value2) {
    if (is(befehl, "HyperKeyCode")) {
        // This is a text test, unlike the Hyper's numeric one. The key code path never reaches the
        // command words.
        if (is(value1, "27")) WerkzeugBefehl(core::tool_word::ScratchOff);
        return;
    }
    // Only HyperBefehl events go on to the command words; everything else is dropped.
    if (!is(befehl, "HyperBefehl")) return;
    if (is(value1, "CLOSE"))
        WerkzeugBefehl(core::tool_word::ScratchOff);
    else if (is(value1, "PlayScratch"))
        n_.AllStop(core::stop_word::Normal);
    else if (is(value1, "PlayWave"))
        n_.PlayWaveSample(value2);
    else if (is(value1, "SaveWave"))
        n_.saveToolTake(Tool::Scratch, value2, false);
    else if (is(value1, "ScrollerChanged") && is(value2, "FADER_SCROLLER"))
        n_.songLevelFromFader();
}

void ToolSwitch::robotEvent(const std::string& befehl, const std::string& value1, const std::string& value2) {
    if (is(befehl, "YaxoKeyCode")) {
        if (is(value1, "27")) WerkzeugBefehl(core::tool_word::RobotOff);  // a text test: "27.0" does not close
        return;
    }
    if (!is(befehl, "YaxoBefehl")) return;
    if (is(value1, "CLOSE"))
        WerkzeugBefehl(core::tool_word::RobotOff);
    else if (is(value1, "robotplay")) {
        n_.AllStop(core::stop_word::Normal);
        // Stops the transport and then ADS before the robot voice plays.
        n_.ADSoff();
    } else if (is(value1, "savespeak") && !value2.empty())
        n_.saveToolTake(Tool::Robot, value2, false);
    else if (is(value1, "fxsave") && !value2.empty())
        n_.saveToolTake(Tool::Robot, value2, true);
}

void ToolSwitch::vocoderEvent(const std::string& befehl, const std::string& value1,
                              const std::string& value2) {
    if (is(befehl, "YaxoKeyCode")) {
        // Escape-style close by the text "27", as for the robot.
        if (is(value1, "27")) WerkzeugBefehl(core::tool_word::VocoderOff);
        return;
    }
    if (!is(befehl, "YaxoBefehl")) return;
    if (is(value1, "CLOSE"))
        WerkzeugBefehl(core::tool_word::VocoderOff);
    else if (is(value1, "savevocoder") && !value2.empty())
        n_.saveToolTake(Tool::Vocoder, value2, false);
}

}  // namespace yx::playback
