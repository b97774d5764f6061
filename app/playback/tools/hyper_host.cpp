// The Hyper host: player start, block step, effect words, sound choice and preset dialogs.
#include "app/playback/tools/hyper_host.h"

#include <algorithm>
#include <cmath>

#include "app/core/command_words.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::playback {

namespace {

// Every word, value and name match in this file goes through this one comparison.
bool same(std::string_view a, std::string_view b) {
    return kit::equalText(a, b);
}

// The whole number nearest a number or numeric text, halves to even; 0 when unreadable.
int32_t nearest(double x) {
    // The rounded value is used only when roundToLong reports success; otherwise the caller gets
    // 0.
    kit::Long n = 0;
    return kit::roundToLong(x, n).isOk() ? n : 0;
}
// Converts the text with kit::val first, then rounds it the same way as the double overload.
int32_t nearest(const std::string& text) {
    return nearest(kit::val(text));
}

// On failure `out` is left untouched, so matrixValue keeps its 0 default and answers 0.
bool readLong(const com::Value& v, int32_t& out) {
    kit::Long n = 0;
    if (v.variant().toLong(n).isFailed()) return false;
    out = n;
    return true;
}

// The echo time's note length for the slider value v.
int32_t echoDivision(int32_t v) {
    // Slider ranges map to note lengths: up to 83 gives 32, 84..249 gives 16, 250..624 gives 4,
    // 625..874 gives 2, anything higher gives 1. For example, 500 passes the first two tests and
    // stops at 624, giving 4. Negative values give 32.
    if (v <= 83) return 32;
    if (v <= 249) return 16;
    if (v <= 624) return 4;
    if (v <= 874) return 2;
    return 1;
}

// The effects an "on" word or "activatebutton" names, with their enable members.
struct EffectSwitch {
    // Compared with the incoming effect word, or with the button name for "activatebutton".
    const char* word;
    // Called with 1 or 0 as its only argument.
    studio_member::Dispatch member;
};
// HypEffekte checks this table before the equaliser, ECHOn, REVERBn and slider words, so these six
// words win over every later test.
constexpr EffectSwitch kSwitches[] = {
    {"EQUALIZER", studio_member::EnableEqualizer}, {"OVERDRIVE", studio_member::EnableOverdrive},
    {"ECHO", studio_member::EnableEcho},           {"CHORUS", studio_member::EnableChorus},
    {"MIDSWEEP", studio_member::EnableMidsweep},   {"REVERB", studio_member::EnableReverb}};
// The slider words that pass their value to one studio member.
constexpr EffectSwitch kSliders[] = {
    {"SCHVOLUME1", studio_member::PlaybackVolume},       {"SCHREGLER1", studio_member::SetOverdriveFilter},
    {"SCHREGLER2", studio_member::SetOverdriveDrive},    {"SCHREGLER4", studio_member::SetEchoFeedback},
    {"SCHREGLER5", studio_member::SetEchoVolume},        {"SCHREGLER6", studio_member::SetChorusSpeed},
    {"SCHREGLER7", studio_member::SetChorusVolume},      {"SCHREGLER8", studio_member::SetMidsweepDepth},
    {"SCHREGLER9", studio_member::SetMidsweepResonance}, {"SCHREGLER10", studio_member::SetMidsweepSpeed},
    {"SCHREGLER11", studio_member::SetReverbPredelay},   {"SCHREGLER12", studio_member::SetReverbTime},
    {"SCHREGLER13", studio_member::SetReverbVolume}};
// "AllesDeaktivieren" switches off in this order.
constexpr studio_member::Dispatch kAllOff[] = {studio_member::EnableChorus,    studio_member::EnableMidsweep,
                                               studio_member::EnableOverdrive, studio_member::EnableReverb,
                                               studio_member::EnableEqualizer, studio_member::EnableEcho};

}  // namespace

// Every call to the Hyper module goes through ToolSwitch::call. Several callers ignore the
// returned status.
kit::Status HyperHost::module(module_member::Dispatch member, std::initializer_list<com::Value> args,
                              com::Value* result) {
    return ToolSwitch::call(tools_.module(Tool::Hyper), member, args, result);
}

// Answers 0 when the module is missing, when the call fails or when the answer is not a long.
// Callers cannot tell this 0 from a real step 0, which plays at pitch -12.
int32_t HyperHost::matrixValue(int32_t position) {
    const com::Ref<com::Object>& m = tools_.module(Tool::Hyper);
    if (!m) return 0;
    com::Value arg[1] = {position};
    com::Value r;
    int32_t v = 0;
    // Invoked as a method and property get, with the step position as its single argument.
    if (m->invoke(module_member::GetMatrixWert, com::Method | com::PropertyGet, arg, &r).isFailed() ||
        !readLong(r, v))
        return 0;
    return v;
}

void HyperHost::HyperMainLoop() {
    // The play time is sent only while the player runs. The studio position is divided by 44.1 and
    // rounded, so 44100 gives 1000; a negative position sends 0.
    if (n_.hyperPlayerRunning()) {
        const int32_t position = studio().PlaybackPosition();
        module(module_member::SetPlayTime, {position < 0 ? 0 : nearest(position / 44.1)});
    }
    // Runs on every tick, after the play-time update, whether or not the player runs.
    tools_.mainLoop(Tool::Hyper);
}

void HyperHost::StarteHyperPlayer() {
    ToolState& st = tools_.state();
    // With the counter at 0, the first NeuerBlock reads positions 1 and 2, after this start has
    // used positions 0 and 1. Resetting the echo and reverb types makes the next ECHOn or REVERBn
    // word always reach the studio.
    blockCounter_ = echoType_ = reverbType_ = 0;
    module(module_member::MausUhr);

    EffectStudioPort& fx = studio();
    fx.PlaybackStop();
    fx.ClearFXBuffer();
    fx.PlaybackVolume(0);  // silent while set up: no click
    // Both players are reported as stopped during the set-up. onBlockEnd needs both running, so no
    // block step runs until they are set running again at the end of this method.
    n_.setPlayersRunning(false);
    fx.LoadPattern(n_.systemFolder() + "pattern.dat");

    // A positive listen sample replaces the chosen sample.
    if (HyperListenSample > 0) HyperSample = HyperListenSample;
    // A sample is loaded only when it differs from the one already loaded. Clearing the opened
    // file name then forces the work file below to be reopened.
    if (HyperSample != 0 && HyperSample != GeladenesSample) {
        n_.LadeEffekt(HyperSample);
        n_.RWaveStop();
        GeladenesSample = HyperSample;
        st.GeoeffneteDatei.clear();
    }
    const std::string work = n_.workFile();
    // The work file is opened only when it exists and is not the file already open.
    if (!work.empty() && n_.fileExists(work) && work != st.GeoeffneteDatei) {
        fx.OpenFile(work);
        st.GeoeffneteDatei = work;
    }

    com::Value v;
    // The SCHVOLUME2 slider sets Mastervol through HypEffekte before Mastervol is used below. If
    // the slider cannot be read, Mastervol keeps its previous value.
    if (module(module_member::GetSliderValue, {std::string("SCHVOLUME2")}, &v).isOk()) {
        std::string text;
        if (v.variant().toText(text).isOk()) HypEffekte("SCHVOLUME2", text, "");
    }

    // Step value a plays at pitch a-12, so 12 gives 0 and 0 gives -12. A first step of -1 or lower
    // silences the master instead.
    const int32_t a = matrixValue(0), b = matrixValue(1);
    if (a <= -1) {
        fx.SetMasterVolume(0);
    } else {
        fx.SetPitchTone(a - 12);
        fx.SetMasterVolume(Mastervol);
    }
    // With fractional mode set to kHyperBlockSamples, each BlockEnd marks one step.
    fx.SetFractionalMode(true, kHyperBlockSamples);
    fx.PlaybackLoop(false);

    // Any old copy is deleted first. A new take is recorded into it only while recording is on.
    const std::string copy = n_.workFileCopy();
    if (!copy.empty() && n_.fileExists(copy)) n_.deleteFile(copy);
    if (st.HyperAufnahme && !copy.empty()) fx.RecordPlay(copy);

    // A restart is armed when the next step is non-negative, -2 or -3; -1 and -4 arm nothing.
    if (b >= 0 || b == -3 || b == -2) fx.PlaybackPrepareRestart(true);
    module(module_member::SetPlayTime, {int32_t{0}});

    // The playback volume stays 0 through the set-up; the player is meant to be heard, so
    // it starts at the module's volume slider, or at full volume when that cannot be read.
    com::Value slider;
    std::string sliderText;
    if (module(module_member::GetSliderValue, {std::string("SCHVOLUME1")}, &slider).isOk() &&
        slider.variant().toText(sliderText).isOk() && !sliderText.empty())
        HypEffekte("SCHVOLUME1", sliderText, "");
    else
        fx.PlaybackVolume(1000);

    fx.PlaybackStart();
    n_.setPlayersRunning(true);
    module(module_member::MausZeiger);
}

void HyperHost::attachStudio() {
    // The subscription is kept in blockEnd_, so the handler stays attached for as long as the host
    // lives.
    blockEnd_ = studio().onBlockEnd([this](int32_t pos) { onBlockEnd(pos); });
}

void HyperHost::onBlockEnd(int32_t pos) {
    // pos is passed through unchanged, but NeuerBlock does not use it.
    if (n_.hyperPlayerRunning() && n_.effectPlayerRunning() && !n_.effectPreviewRunning()) NeuerBlock(pos);
}

void HyperHost::NeuerBlock(int32_t) {
    EffectStudioPort& fx = studio();
    ToolState& st = tools_.state();
    // A negative state stops stepping: each block only resets pitch and mutes, and the counter
    // does not advance. chooseSound sets -1 or -2, and a -4 step sets -1.
    if (st.HyperZustand < 0) {
        fx.SetPitchTone(0);
        fx.SetMasterVolume(0);
        return;
    }
    // The counter is pre-incremented, so block 1 reads positions 1 and 2. With matrix {12, 5, -3},
    // block 1 plays pitch -7, and the -3 that follows arms a restart, restores the master volume
    // and, when recording, prepares a stop.
    const int32_t c = ++blockCounter_;
    const int32_t a = matrixValue(c), b = matrixValue(c + 1);
    if (a >= 0 && a <= 24) {
        fx.SetMasterVolume(Mastervol);
        fx.SetPitchTone(a - 12);
        if (b == -3 || b == -2) {
            fx.PlaybackPrepareRestart(true);
            fx.SetMasterVolume(Mastervol);
        }
    } else {
        // -2 and -3 mute the master. -4 ends the run while the player runs. Other values outside
        // 0..24, such as -1 or 25, change nothing here.
        if (a == -3 || a == -2) fx.SetMasterVolume(0);
        if (a == -4 && n_.hyperPlayerRunning()) st.HyperZustand = -1;
    }
    if (b >= 0) fx.PlaybackPrepareRestart(true);
    if (b == -3 && st.HyperAufnahme && n_.hyperPlayerRunning()) fx.PlaybackPrepareStop();
}

void HyperHost::HypEffekte(const std::string& word, const std::string& value, const std::string& name) {
    EffectStudioPort& fx = studio();
    // Any value other than "active", including empty text, switches the effect off with 0.
    const double on = same(value, "active") ? 1 : 0;
    for (const EffectSwitch& s : kSwitches)
        if (same(word, s.word)) {
            fx.effectCall(s.member, {on});
            return;
        }
    // Both words send the value text, trimmed, to HypEQSetzen.
    if (same(word, "YX_EQUILIZER") || same(word, "eqSliderChange")) {
        HypEQSetzen(std::string(kit::trim(value)));
        return;
    }
    // Handles ECHO1..ECHO5 and REVERB1..REVERB5. The studio is called only when the type changes,
    // but the new type is always stored.
    for (int i = 1; i <= 5; ++i) {
        if (same(word, "ECHO" + std::to_string(i))) {
            if (echoType_ != i) fx.effectCall(studio_member::SetEchoType, {double(i)});
            echoType_ = i;
            return;
        }
        if (same(word, "REVERB" + std::to_string(i))) {
            if (reverbType_ != i) fx.effectCall(studio_member::SetReverbType, {double(i)});
            reverbType_ = i;
            return;
        }
    }
    if (same(word, "SCHVOLUME1")) {
        fx.PlaybackVolume(nearest(value));
        return;
    }
    if (same(word, "SCHVOLUME2")) {
        // Maps the slider range 0..1000 onto 500..1000. For example, 301 gives (301+1000)/2 =
        // 650.5, which rounds half to even to 650; 0 gives 500.
        Mastervol = nearest((nearest(value) + 1000) / 2.0);
        fx.SetMasterVolume(Mastervol);
        return;
    }
    if (same(word, "SCHREGLER3")) {
        // Passes 140 with the division; for example, a slider value of 500 sends division 4.
        fx.effectCall(studio_member::SetEchoTimeTakt, {140, double(echoDivision(nearest(value)))});
        return;
    }
    for (const EffectSwitch& s : kSliders)
        if (same(word, s.word)) {
            fx.effectCall(s.member, {double(nearest(value))});
            return;
        }
    // Values other than the two below are ignored.
    if (same(word, "HyperBefehl")) {
        if (same(value, "AllesDeaktivieren")) {
            // Sends 0 to all six enable members in kAllOff order.
            for (studio_member::Dispatch member : kAllOff) fx.effectCall(member, {0});
        } else if (same(value, "activatebutton")) {
            // Enables only the effect whose word matches `name`; an unknown name does nothing.
            for (const EffectSwitch& s : kSwitches)
                if (same(name, s.word)) fx.effectCall(s.member, {1});
        }
    }
}

void HyperHost::HypEQSetzen(const std::string& text, const std::string& separator) {
    // Returns without enabling the equaliser or counting an application.
    if (text.empty() || same(text, "passive")) return;
    EffectStudioPort& fx = studio();
    const std::vector<std::string> fields = kit::split(text, separator.empty() ? "$%$" : separator);
    fx.effectCall(studio_member::EnableEqualizer, {1});
    // x lives outside the loop, so a missing or unparsable field repeats the previous band's gain,
    // and band 0 gets 0 in that case. For example, "500$%$abc" sets every band to 0.5.
    double x = 0;
    for (int band = 0; band < 10; ++band) {
        double field = 0;
        if (static_cast<size_t>(band) < fields.size() && kit::parseNumber(fields[band], field).isOk())
            x = std::clamp(nearest(field) / 1000.0, 0.0, 1.0);
        fx.effectCall(studio_member::SetEqualizerGain, {double(band), x});
        studioEqualiser_[static_cast<size_t>(band)] = x;
    }
    ++equaliserApplied_;
    n_.sleepMs(10);
}

// Searches from libraryMax down to 0, so the highest-numbered sample with a matching name and key
// prefix wins. A libraryMax of -1 skips the search. When nothing matches, HyperZustand is left
// unchanged.
void HyperHost::PlayHyperSound(const std::string& sampletext) {
    n_.clearPreviewSample();
    // The key prefix is "DAH" for the Rilo4 edition and "H" for every other edition.
    const std::string prefix = n_.edition() == core::EditionKind::Rilo4 ? "DAH" : "H";
    for (int32_t n = n_.libraryMax(); n >= 0; --n) {
        if (!same(n_.sampleName(n), sampletext)) continue;
        if (!same(kit::left(n_.sampleKey(n), static_cast<long>(prefix.size())), prefix)) continue;
        tools_.state().HyperZustand = n;
        return;
    }
}

// HyperZustand is set to 0 before the search, so an unknown name gives HyperSample 0, which
// StarteHyperPlayer skips. The state then becomes -2 or -1, depending on whether the player ran
// before AllStop; both values keep NeuerBlock silent.
void HyperHost::chooseSound(const std::string& name) {
    ToolState& st = tools_.state();
    const bool running = n_.hyperPlayerRunning();
    n_.AllStop(core::stop_word::Normal);
    // This name is what HypSaveDialog proposes.
    HyperPresetName = name + ".hyp";
    HyperListenSample = 0;
    st.HyperZustand = 0;
    PlayHyperSound(name);
    HyperSample = st.HyperZustand;
    st.HyperZustand = running ? -2 : -1;
}

// Unlike chooseSound, the name is trimmed, and a match leaves HyperZustand at the sample number.
void HyperHost::previewSound(const std::string& name) {
    n_.AllStop(core::stop_word::Normal);
    HyperListenSample = 0;
    PlayHyperSound(std::string(kit::trim(name)));
}

void HyperHost::HypLadeDialog() {
    const std::string file = n_.openFileDialog(n_.languageText("A_LOAD_HYP_TITLE"), n_.languageText("A_FILTER_HYP"),
                                               n_.hyperPresetFolder());
    // Answers shorter than four characters, including an empty answer from a cancelled dialog, are
    // ignored. Every effect is switched off before the module loads the presets.
    if (file.size() < 4) return;
    HypEffekte("HyperBefehl", "AllesDeaktivieren", "");
    module(module_member::LoadPresets, {file});
    module(module_member::LoadPresets, {file});
}

void HyperHost::HypSaveDialog() {
    if (HyperPresetName.empty()) HyperPresetName = "Preset.hyp";
    std::string file = n_.saveFileDialog(n_.languageText("A_SAVE_HYP_TITLE"), n_.languageText("A_FILTER_HYP"),
                                         n_.hyperPresetFolder() + HyperPresetName);
    // Answers of two characters or fewer are ignored. ".hyp" is appended when the last four
    // characters do not match it, so "take" becomes "take.hyp".
    if (file.size() <= 2) return;
    if (!same(kit::right(file, 4), ".hyp")) file += ".hyp";
    module(module_member::SavePresets, {file});
}

}  // namespace yx::playback
