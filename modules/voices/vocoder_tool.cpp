// The vocoder tool: files, parameters, playback and writing, and its command words.
#include "modules/voices/vocoder_tool.h"

#include <cmath>
#include <limits>

#include "modules/automation/yaxo_main.h"
#include "modules/voices/elements.h"
#include "modules/voices/wave_view.h"
#include "outside/Vocoder/vocoder.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::voices {

// ---- the linked library ----

void VocoderLibrary::Initialise() { VOCO_Initialise(); }
// Each override passes its arguments straight to the VOCO_ call of the same name; string paths go
// as C strings whose pointers stay valid only while that call runs.
void VocoderLibrary::End() { VOCO_End(); }
void VocoderLibrary::ReInitialise() { VOCO_ReInitialise(); }
void VocoderLibrary::SetCarrierFile(const std::string& p) { VOCO_SetCarrierFile(p.c_str()); }
void VocoderLibrary::SetModulatorFile(const std::string& p) { VOCO_SetModulatorFile(p.c_str()); }
void VocoderLibrary::SetTimeFactor(int32_t f) { VOCO_SetTimeFactor(f); }
void VocoderLibrary::SetHiBoost(float t) { VOCO_SetHiBoost(t); }
void VocoderLibrary::SetSmearing(int32_t c) { VOCO_SetSmearing(c); }
void VocoderLibrary::SetVolume(float v) { VOCO_SetVolume(v); }
void VocoderLibrary::StartPlayback(int32_t loop) { VOCO_StartPlayback(loop); }
void VocoderLibrary::StopPlayback() { VOCO_StopPlayback(); }
void VocoderLibrary::WriteToFile(const std::string& p) { VOCO_WriteToFile(p.c_str()); }

// A function-local static, so one VocoderLibrary is built on the first call and every later call
// returns that same object.
VocoderLibrary& linkedVocoder() {
    static VocoderLibrary lib;
    return lib;
}


// ---- the tool ----

VocoderTool::VocoderTool(scenes::SceneModule& scenes, VocoderLibrary& library, ScrollerPercent percent)
    : scenes_(scenes), ctx_(scenes.context()), lib_(library), percent_(std::move(percent)) {
    kit::requireHook(percent_, "VocoderTool", "scrollerPercent");
}

void VocoderTool::trace(const char* text) {
    // Trace lines go to the debug log like every other trace: a box per library call would
    // stop the user at each step of the vocoder.
    if (sys::debugLogEnabled()) sys::debugLog(text);
}

// A name with no element in the store counts as not active, as does any state other than "active".
bool VocoderTool::active(const char* name) {
    const skin::SkinElement* e = elementOf(ctx_.store, name);
    return e && kit::equalText(e->state, "active");
}

void VocoderTool::passive(const char* name) { ctx_.hooks().SetButtonState(ctx_, name, "passive"); }

void VocoderTool::command(const char* word, const std::string& value) {
    std::string w = word;
    module::BefehlAusfuehren(ctx_, w, value);
}

// Clears VocoderBeendet so that a later VocoderReInit does nothing until VocoderEnde has run.
void VocoderTool::VocoderInit() {
    trace("VOCO_Initialise");
    lib_.Initialise();
    VocoderBeendet = false;
}

void VocoderTool::VocoderEnde() {
    trace("voco_end");
    lib_.End();
    VocoderBeendet = true;
}

// Runs the library's re-initialisation only after VocoderEnde has set VocoderBeendet; because the
// flag starts false, a call before any VocoderEnde returns at once.
void VocoderTool::VocoderReInit() {
    if (!VocoderBeendet) return;
    trace("VOCO_ReInitialise");
    lib_.ReInitialise();
    VocoderBeendet = false;
}

void VocoderTool::VocoderStop() {
    // The library returns once the device no longer reads the sound: no wait follows.
    trace("VOCO_StopPlayback");
    lib_.StopPlayback();
}

void VocoderTool::VocoderSpielen() {
    trace("VOCO_StartPlayback(0)");
    // Playback starts only when both stored paths pass IsValidWaveFile; otherwise the trace line
    // is still written but nothing plays.
    if (IsValidWaveFile(CarrierDatei) && IsValidWaveFile(ModulatorDatei)) lib_.StartPlayback(0);
}

void VocoderTool::VocoderSchleife() {
    trace("VOCO_StartPlayback(1)");
    if (IsValidWaveFile(CarrierDatei) && IsValidWaveFile(ModulatorDatei)) lib_.StartPlayback(1);
}

void VocoderTool::VocoderSpeichern() {
    trace("VOCO_WriteToFile");
    // The output always goes to vocoder.wav in the application folder, and any earlier file there
    // is deleted first, so a write skipped by the checks below leaves no old result behind.
    const std::string f = ctx_.store.AppPfad + "\\vocoder.wav";
    if (sys::fileExists(f)) sys::deleteFile(f);
    // The pointer is set to 11 for the write and back to 0 afterwards, even when the write is
    // skipped.
    ctx_.hooks().setMousePointer(ctx_, 11);
    if (IsValidWaveFile(CarrierDatei) && IsValidWaveFile(ModulatorDatei)) lib_.WriteToFile(f);
    ctx_.hooks().setMousePointer(ctx_, 0);
}

bool VocoderTool::IsValidWaveFile(const std::string& pfad) const {
    if (pfad.empty() || !sys::fileExists(pfad)) return false;
    const auto size = sys::fileSizeOf(pfad);
    // The file must exist and be larger than 200 bytes: a 200-byte file is refused, a 201-byte
    // file passes. A size that cannot be read also fails.
    return size && *size > 200;
}

// Maps the scroller reading p (0..1000) onto the element's min..max range. For example, min 10,
// max 20 and p 250 give (20-10)*250 + 10*1000 = 12500, so v = 12.5. On any failure v is left
// unchanged.
Status VocoderTool::parameter(const char* name, double& v) {
    const skin::SkinElement* found = elementOf(ctx_.store, name);
    if (!found) return Status::failed("no such element");
    const skin::SkinElement& e = *found;
    Long p = 0;
    if (Status st = percent_(name, p); !st.isOk()) return st;
    // ((x - n) * p + n * 1000) in 32-bit integers: an overflow fails the step.
    const int64_t numerator = (static_cast<int64_t>(e.max) - e.min) * p + static_cast<int64_t>(e.min) * 1000;
    if (static_cast<int64_t>(e.max) - e.min > std::numeric_limits<Long>::max() ||
        static_cast<int64_t>(e.max) - e.min < std::numeric_limits<Long>::min() ||
        numerator > std::numeric_limits<Long>::max() || numerator < std::numeric_limits<Long>::min())
        return Status::failed("overflow");
    v = static_cast<double>(numerator) / 1000.0;
    return Status::ok();
}

void VocoderTool::SetzeVocoderWerte() {
    // The time factor is always 9. A scroller that cannot be read keeps its value at 0, because
    // each parameter result is ignored.
    lib_.SetTimeFactor(9);
    double volume = 0, tone = 0, contour = 0;
    (void)parameter("VOCODER_VOLUME_SCROLLER", volume);
    (void)parameter("VOCODER_TONE_SCROLLER", tone);
    (void)parameter("VOCODER_CONTOUR_SCROLLER", contour);
    // Volume and tone are single precision; the contour rounds halves to even.
    const float v = static_cast<float>(volume), t = static_cast<float>(tone);
    Long c = 0;
    (void)kit::roundToLong(contour, c);
    lib_.SetHiBoost(t);
    lib_.SetSmearing(c);
    lib_.SetVolume(v);
}

// The wave view gets the path and is redrawn even when the file fails the check. Only a valid file
// replaces the stored path and the library's file for yx_waveshow1 (carrier) or yx_waveshow2
// (modulator); any other name only updates the view. Playback is stopped before the library gets a
// new file.
void VocoderTool::LadeVocoderWelle(const std::string& elementName, const std::string& pfad) {
    if (WaveView* view = waveViewOf(scenes_, elementName)) {
        view->SetWavFile(pfad);
        view->CloseScratchRestart();
    }
    VocoderStop();
    if (kit::equalText(elementName, "yx_waveshow1")) {
        if (IsValidWaveFile(pfad)) {
            CarrierDatei = pfad;
            lib_.SetCarrierFile(pfad);
        }
    } else if (kit::equalText(elementName, "yx_waveshow2")) {
        if (IsValidWaveFile(pfad)) {
            ModulatorDatei = pfad;
            lib_.SetModulatorFile(pfad);
        }
    }
}

// Sets the picture's text to the shown form of the path and redraws the element at once, but only
// while a form is current.
void VocoderTool::ZeigeVocoderSampleName(const std::string& elementName, const std::string& pfad) {
    skin::SkinBitmap* picture = displayPicture(ctx_.store, elementName);
    if (!picture) return;
    picture->text = shownFileName(pfad);
    // Copies: the blit may reach code that changes the tables.
    const skin::SkinElement e = *elementOf(ctx_.store, elementName);
    const skin::SkinBitmap shown = *picture;
    if (scenes_.AktuelleForm) scenes_.BlitElement(*scenes_.AktuelleForm, shown, e, 0, 0);
}

// Frees both wave views' pictures before stopping playback; a view that does not exist is skipped.
void VocoderTool::VocoderSchliessen() {
    for (const char* v : {"YX_WAVESHOW1", "YX_WAVESHOW2"})
        if (WaveView* view = waveViewOf(scenes_, v)) view->Ende();
    VocoderStop();
}

// ---- commands ----

void VocoderTool::playvocoder(bool loop) {
    // The play and loop buttons exclude each other: the other button is made passive, playback
    // stops, and a button that is not active after its click just stops playback.
    const char* self = loop ? "VOCODER_LOOP" : "VOCODER_PLAY";
    const char* other = loop ? "VOCODER_PLAY" : "VOCODER_LOOP";
    if (active(other)) passive(other);
    VocoderStop();
    if (!active(self)) {
        VocoderStop();
        return;
    }
    // Before playing, both waves are reloaded from the stored paths, which redraws the views and
    // hands the files to the library again, and the scroller values are applied.
    command("invisible", "fake");
    command("visible", "fake");
    LadeVocoderWelle("yx_waveshow1", CarrierDatei);
    LadeVocoderWelle("yx_waveshow2", ModulatorDatei);
    SetzeVocoderWerte();
    if (loop)
        VocoderSchleife();
    else
        VocoderSpielen();
}

// Both play buttons go passive and playback stops before writing. The pointer is set to 11 again
// because VocoderSpeichern restores 0 at its end. After the host is told the output path, both
// views are reloaded.
void VocoderTool::savevocoder() {
    for (const char* b : {"VOCODER_LOOP", "VOCODER_PLAY"})
        if (active(b)) passive(b);
    VocoderStop();
    VocoderSpeichern();
    ctx_.hooks().setMousePointer(ctx_, 11);
    std::string b = "YaxoBefehl", v1 = "savevocoder", v2 = ctx_.store.AppPfad + "\\vocoder.wav";
    module::raiseEvent(ctx_, b, v1, v2);
    command("invisible", "");
    command("visible", "");
    LadeVocoderWelle("yx_waveshow1", CarrierDatei);
    LadeVocoderWelle("yx_waveshow2", ModulatorDatei);
    ctx_.hooks().setMousePointer(ctx_, 0);
}

void VocoderTool::stopvocoder() {
    VocoderStop();
    for (const char* b : {"VOCODER_LOOP", "VOCODER_PLAY"})
        if (active(b)) passive(b);
}

// Unlike stopvocoder, all three buttons are set passive without checking their state first.
void VocoderTool::dropname() {
    VocoderStop();
    for (const char* b : {"VOCODER_PLAY", "VOCODER_LOOP", "VOCODER_SAVE"}) passive(b);
}

void VocoderTool::drop(const std::string& pfad) {
    // Only an existing regular file is copied; the targets' names stay fixed.
    if (!isRegularFile(pfad)) {
        sys::debugLog("drop: not a file, ignored: " + pfad);
        return;
    }
    int64_t t = 0;
    // The drop goes to the carrier when DropY is above the bottom edge of YX_WAVESHOW1. For
    // example, top 100 and height 80 give t = 180, so DropY 150 picks the carrier and DropY 180
    // the modulator. Without that element t stays 0, so any DropY of 0 or more picks the
    // modulator.
    if (const skin::SkinElement* e = elementOf(ctx_.store, "YX_WAVESHOW1")) t = static_cast<int64_t>(e->top) + e->height;
    const bool carrier = ctx_.DropY < t;
    const std::string f = ctx_.store.AppPfad + (carrier ? "\\carrier.wav" : "\\modulator.wav");
    const auto bytes = sys::readWholeFile(pfad);
    if (!bytes || !sys::writeFileAtomic(f, bytes->data(), bytes->size())) {
        sys::debugLog("drop: not copied: " + pfad);
        return;
    }
    // The copy under the fixed name is loaded, while the sample name shows ctx_.DropName.
    LadeVocoderWelle(carrier ? "YX_WAVESHOW1" : "YX_WAVESHOW2", f);
    ZeigeVocoderSampleName(carrier ? "VOCODER_SAMPLENAME1" : "VOCODER_SAMPLENAME2", ctx_.DropName);
}

}  // namespace yx::voices
