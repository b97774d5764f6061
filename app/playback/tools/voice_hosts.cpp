// The scratch, robot-voice and vocoder hosts.
#include "app/playback/tools/voice_hosts.h"

#include <algorithm>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/playback/tick_update.h"
#include "platform/kit/numbers.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace {

// The class name the scratch server is created by; creation is tried once, and once more after its
// library has been registered anew.
constexpr const char* kScratchProgId = "Scratch_DLL.Hyper";
// A take shorter than this is not a sound.
constexpr uint64_t kShortTake = 200;

}  // namespace

// On first use creation is tried by class name; if it fails, the library is unregistered and then
// registered again, each run bounded by kRegistrationTimeoutMs, and creation is tried a second
// time. A server that still cannot be created leaves an empty handle, so every later call here
// fails without reaching an object. The handle ends in setScratchObject, which is where
// tools_.module(Tool::Scratch) below reads it from.
void VoiceHosts::AktiviereScratch() {
    const std::string P = n_.programFolder();
    HostForm& form = tools_.form(ToolForm::Scratch);
    if (!tools_.created(Tool::Scratch)) {
        com::Ref<com::Object> obj;
        if (n_.createObject(kScratchProgId, obj).isFailed() || !obj) {
            // Each run of the registration tool is awaited (bounded) and logged.
            const std::string library = P + "Scratch_DLL.dll";
            // The order is unregister first, then register, and a failing run is only logged, so
            // the second creation is still tried.
            for (bool unregister : {true, false})
                if (kit::Status s = n_.runRegistration(library, unregister, kRegistrationTimeoutMs); s.isFailed())
                    sys::debugLog("tools: registration of " + library + " failed: " + std::string(s.reason()));
            // Drops whatever the failed first attempt may have left before creating again.
            obj.reset();
            if (n_.createObject(kScratchProgId, obj).isFailed() || !obj) {
                sys::debugLog(std::string("tools: ") + kScratchProgId + " could not be created");
                obj.reset();
            }
        }
        // A second handle to the same object is passed to it through InstanzUebergabe, because obj
        // itself is moved into setScratchObject afterwards.
        com::Ref<com::Object> self = obj;
        ToolSwitch::call(obj, scratch_member::InstanzUebergabe, {self});
        ToolSwitch::call(obj, scratch_member::SetComForm, {com::Ref<com::Object>(&form)});
        ToolSwitch::call(obj, scratch_member::HyperInit);
        tools_.setScratchObject(std::move(obj));
    }
    const com::Ref<com::Object>& s = tools_.module(Tool::Scratch);
    ToolSwitch::call(s, scratch_member::HyperStart);
    ToolSwitch::call(s, scratch_member::SetHyperFenster, {form.hWnd()});
    com::Value x, y;
    // The form is resized only when both sizes can be read; the server reports pixels, so a
    // reported 400 by 300 becomes 400 and 300 times kTwipsPerPixel.
    if (ToolSwitch::call(s, scratch_member::GetSizeX, {std::string("scratch")}, &x).isOk() &&
        ToolSwitch::call(s, scratch_member::GetSizeY, {std::string("scratch")}, &y).isOk())
        form.resize(longOf(x) * kTwipsPerPixel, longOf(y) * kTwipsPerPixel);
    form.setVisible(true);
    ToolSwitch::call(s, scratch_member::InitScratch,
                     {n_.workFile(), P + "test.flo", P + "temp.flo", int32_t{0}, int32_t{500}});
    // The sample's two names are sent joined by one space.
    const int32_t n = tools_.state().ScratchSample;
    ToolSwitch::call(s, scratch_member::SetSample, {n_.sampleName(n) + " " + n_.sampleName2(n)});
}

// leftTurning_ makes repeated calls with the same state send nothing. The speed is song tempo
// times 1000 over base tempo, with the base held at 1 or more: a song at 130 over a base of 100
// plays at 1300.
void VoiceHosts::PlayAnzeige(bool aktiv) {
    if (aktiv && !leftTurning_) {
        leftTurning_ = true;
        const int32_t base = std::max<int32_t>(1, n_.baseTempo());
        kit::Long speed = 1000;
        (void)kit::roundToLong(n_.songTempo() * 1000.0 / base, speed);
        ToolSwitch::call(tools_.module(Tool::Scratch), scratch_member::PlayLeft, {speed});
    } else if (!aktiv && leftTurning_) {
        ToolSwitch::call(tools_.module(Tool::Scratch), scratch_member::StopLeft);
        leftTurning_ = false;
    }
}

// Fader values above 50 lower the level by 20 per step from 2000, floored at 0: 60 gives 800 and
// 100 gives 0. A value of 50 or less, or a fader that cannot be read, gives 1000.
void VoiceHosts::songLevelFromFader() {
    if (n_.songPlaying()) n_.AllStop(core::stop_word::Normal);
    com::Value v;
    const int32_t f =
        ToolSwitch::call(tools_.module(Tool::Scratch), scratch_member::GetFaderValueL, {}, &v).isOk()
            ? longOf(v)
            : 0;
    n_.setSongLevel(f > 50 ? std::max(0, 2000 - 20 * f) : 1000);
}

bool VoiceHosts::fileTake(std::string_view mode, const std::string& file) {
    return fileToolTake(
        mode, file, [this](std::string_view m) { n_.TimeEffektSave(m); },
        [](std::string_view line) { sys::debugLog("tools: " + std::string(line)); });
}

// lastTake is set before any filing, and the busy pointer is shown for the whole call. Scratch is
// switched off before its take is filed. Only a robot take that was filed with fxsave set marks
// robotTake and clicks the effect button.
void VoiceHosts::saveTake(Tool t, const std::string& file, bool fxsave) {
    lastTake = file;
    n_.pointerBusy(true);
    if (t == Tool::Scratch) {
        tools_.WerkzeugBefehl(core::tool_word::ScratchOff);
        fileTake("scratch", file);
    } else if (t == Tool::Vocoder) {
        n_.sleepMs(300);
        fileTake("vocoder", file);
    } else if (t == Tool::Robot) {
        n_.sleepMs(0);
        if (fxsave) n_.repaintMain();
        // The speech voice may still be writing: a short file gets time to grow.
        const auto size = sys::fileSizeOf(file);
        if (!size || *size < kShortTake) n_.sleepMs(1500);
        if (fileTake("voice", file) && fxsave) {
            robotTake = true;
            n_.OUpKlick(core::elementNumber(core::Element::EffectButton));
        }
    }
    n_.pointerBusy(false);
}

}  // namespace yx::playback
