/*
 * Keeps the effect studio, the rack's on-screen elements and the two parameter stores in step for
 * the effect page and the pad page. EffektEinstellen takes the number of the element just changed
 * (or -1 for an equaliser edit), matches it against the column of element numbers that column()
 * picks, stores the raw value under its key, sends the scaled value to the studio and switches the
 * matching effect on through switchOn when needed. EffektStudioInit gives store A its defaults and
 * pushes every stored value to both the elements and the studio; DrumEffekteAnzeigen redraws the
 * pad settings from store B but sends only the equaliser and three switches. LadeEffekt,
 * EffektPlay and Effektstop bring the chosen library sample into the work file and start or stop
 * its preview, using EffectSampleState to skip reloading a sample already converted.
 */
#include "app/playback/effect_rack.h"

#include <algorithm>
#include <array>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "controls/dspkern/dspkern_dispatch.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"

namespace yx::playback {

using Fx = EffectStudioPort::Effect;

// An empty path counts as missing without asking the file system.
bool RackNeighbours::fileExists(const std::string& path) { return !path.empty() && sys::fileExists(path); }
bool RackNeighbours::deleteFile(const std::string& path) { return sys::deleteFile(path); }
bool RackNeighbours::renameFile(const std::string& from, const std::string& to) {
    // The true flag is passed through to sys::renameFile unchanged for every rename.
    return sys::renameFile(from, to, true);
}

int32_t nearest(double x) { return kit::roundedOrZero(x); }

// The product is taken in double, so no int overflow; permille(16384) = 16384000 / 32767 =
// 500.015, rounded to 500, and permille(32767) = 1000.
int32_t permille(int32_t v) { return nearest(v * 1000.0 / 32767.0); }

// True only when parseNumber reports success; callers fall back to their own default otherwise.
bool readNumber(std::string_view text, double& out) { return kit::parseNumber(text, out).isOk(); }

namespace {

constexpr std::string_view kTransposeField = "TonH\xF6he";

// The semitones the studio plays for transpose value v: the field shows what is heard.
int32_t transposeShown(int32_t v) {
    // The clamp keeps the cast to int16_t in range for any int32_t input, even though a slider
    // value in 0..32767 gives only 0..1000.
    return ctl::dspkern::pitchSemitones(static_cast<int16_t>(std::clamp(permille(v), -32768, 32767)));
}

// Maps the echo-time slider to a divisor of the beat by its permille band. Example: v = 5740 gives
// 5740000 / 32767 = 175.2, rounded to 175, which is above 83 and at most 249, so the divisor is
// 16. Larger sliders give smaller divisors, down to 1 above 874.
int32_t echoDivisor(int32_t v) {
    const int32_t p = permille(v);
    if (p <= 83) return 32;
    if (p <= 249) return 16;
    if (p <= 624) return 4;
    if (p <= 874) return 2;
    return 1;
}

}  // namespace

// One column of rack elements: the effect page's, or the pad page's in Rilo4 and Kolbo.
struct EffectRack::Column {
    std::array<int32_t, 3> presets;
    std::array<int32_t, 2> userPresets;
    int32_t eqSwitch, overFilter, overDrive, overSwitch, echoType, echoTime, echoFeedback, echoVolume, echoSwitch,
        reverbType, reverbPre, reverbTime, reverbVolume, reverbSwitch, chorusColour, chorusVolume, chorusSwitch,
        transpose, sweepRange, sweepGain, sweepSpeed, sweepSwitch, volume;
};

namespace {
// In the pad column transpose and volume hold kNone, so those branches of EffektEinstellen never
// fire for the -1 equaliser call or for any element number other than kNone.
constexpr int32_t kNone = -1000;
}

const EffectRack::Column& EffectRack::column(bool pad) const {
    using E = core::Element;
    constexpr auto n = [](E e) { return core::elementNumber(e); };
    // The presets: three of the program's own, then the user's two; the effect page numbers
    // them one after another, the pad page every second number.
    constexpr int32_t fx = n(E::EffectPresetFirst), rack = n(E::RackPresetFirst);
    // Function-local statics: each column is built once, on the first call, and the returned
    // references stay valid for the program's life.
    static const Column effect{{fx, fx + 1, fx + 2},
                               {fx + 3, n(E::EffectPresetLast)},
                               n(E::EqSwitch),
                               n(E::EffectOverFilter),
                               n(E::EffectOverDrive),
                               n(E::DriveSwitch),
                               n(E::EchoTypeFirst),
                               n(E::EffectEchoTime),
                               n(E::EffectEchoFeedback),
                               n(E::EffectEchoVolume),
                               n(E::EchoSwitch),
                               n(E::ReverbTypeFirst),
                               n(E::EffectReverbPre),
                               n(E::EffectReverbTime),
                               n(E::EffectReverbVolume),
                               n(E::ReverbSwitch),
                               n(E::EffectChorusColour),
                               n(E::EffectChorusVolume),
                               n(E::ChorusSwitch),
                               n(E::EffectTranspose),
                               n(E::EffectSweepRange),
                               n(E::EffectSweepGain),
                               n(E::EffectSweepSpeed),
                               n(E::SweepSwitch),
                               n(E::EffectVolume)};
    // The pad page has no transpose and no volume of its rack.
    static const Column pads{{rack, rack + 2, rack + 4},
                             {rack + 6, n(E::RackPresetLast)},
                             n(E::RackEqSwitch),
                             n(E::RackOverFilter),
                             n(E::RackOverDrive),
                             n(E::RackDriveSwitch),
                             n(E::RackEchoTypeFirst),
                             n(E::RackEchoTime),
                             n(E::RackEchoFeedback),
                             n(E::RackEchoVolume),
                             n(E::RackEchoSwitch),
                             n(E::RackReverbTypeFirst),
                             n(E::RackReverbPre),
                             n(E::RackReverbTime),
                             n(E::RackReverbVolume),
                             n(E::RackReverbSwitch),
                             n(E::RackChorusColour),
                             n(E::RackChorusVolume),
                             n(E::RackChorusSwitch),
                             kNone,
                             n(E::RackSweepRange),
                             n(E::RackSweepGain),
                             n(E::RackSweepSpeed),
                             n(E::RackSweepSwitch),
                             kNone};
    // pad must be padNumbers(), not merely "pad page shown": in other editions the pad page reuses
    // the effect page's element numbers.
    return pad ? pads : effect;
}

bool EffectRack::padNumbers() {
    // Both conditions are needed; the pad page shown in any other edition still uses the effect
    // column.
    const core::EditionKind e = n_.edition();
    return n_.pageShown(core::pageBitNumber(core::PageBit::Pads)) &&
           (e == core::EditionKind::Rilo4 || e == core::EditionKind::Kolbo);
}

std::string EffectRack::get(bool drum, std::string_view key) const {
    // Store B keys carry the "Drum" prefix, so "EQ" becomes "DrumEQ"; store A keys are used as
    // given.
    return drum ? stores_.GetMixParameter("Drum" + std::string(key)) : stores_.GetEinstellung(key);
}

void EffectRack::set(bool drum, std::string_view key, std::string_view value) {
    SetEffektParameter(drum, key, value);
}

void EffectRack::SetEffektParameter(bool isDrum, std::string_view key, std::string_view value) {
    if (isDrum)
        stores_.SetMixParameter("Drum" + std::string(key), value);
    else
        stores_.SetEinstellung(key, value);
}

int32_t EffectRack::ReglerAusEinstellung(std::string_view key, int32_t onr) {
    // The store converts its text to a slider number; the same value is drawn on the element and
    // returned to the caller for sending.
    const int32_t v = stores_.sliderNumberOfSetting(key);
    n_.setSlider(onr, v);
    return v;
}

int32_t EffectRack::ReglerAusMixParameter(std::string_view key, int32_t onr) {
    const int32_t v = stores_.sliderNumberOfMixParameter(key);
    n_.setSlider(onr, v);
    return v;
}

int32_t EffectRack::sliderFromStore(bool drum, std::string_view key, int32_t onr) {
    // Only the store B path adds "Drum"; the slider element onr is the same either way.
    return drum ? ReglerAusMixParameter("Drum" + std::string(key), onr) : ReglerAusEinstellung(key, onr);
}

void EffectRack::switchOn(int32_t switchOnr, bool drum) {
    // An element already at 1 or 2 is left alone, which also stops the nested EffektEinstellen
    // call from repeating when switchOn is reached again.
    if (n_.elementState(switchOnr) != 0) return;
    n_.setElement(switchOnr, 1);
    // The object dispatcher's way for a rack switch: this procedure, then the pads.
    EffektEinstellen(switchOnr);
    if (drum) n_.DrumNeuberechnung2();
}

// The studio gets the tempo and a beat divisor rather than a scaled slider value, unlike the other
// sliders.
void EffectRack::sendEchoTime(int32_t v) { studio_.SetEchoTimeTakt(n_.baseTempo(), echoDivisor(v)); }

void EffectRack::EffektEinstellen(int32_t onr) {
    // R picks the element numbers and T picks the store: with the pad page shown in an edition
    // other than Rilo4 or Kolbo, the effect page's numbers are matched but everything is stored in
    // store B.
    const bool R = padNumbers();
    const bool T = n_.pageShown(core::pageBitNumber(core::PageBit::Pads));
    const Column& c = column(R);
    const std::string_view userKey = T ? "DrumU" : "FXU";  // the user-preset keys in their store
    auto storeUser = [&](std::string_view k, std::string_view v) {
        if (T)
            stores_.SetMixParameter(k, v);
        else
            stores_.SetEinstellung(k, v);
    };
    auto getUser = [&](std::string_view k) {
        return T ? stores_.GetMixParameter(k) : stores_.GetEinstellung(k);
    };

    // 1. EQ preset.
    for (int p = 0; p < 3; ++p) {
        // Runs for one of the three built-in presets only; the user presets are handled in step 3.
        if (onr != c.presets[p]) continue;
        const std::string t = n_.languageText("S_EQ" + std::to_string(p + 1));
        for (int32_t i = 0; i < 10; ++i) {
            // Each of the ten band gains is read from the preset's language text
            // ("S_EQ1".."S_EQ3") by ListenWert, sent, drawn and stored as a percentage, so a gain
            // of 0.5 is stored as "50".
            const double g = ListenWert(t, i);
            studio_.SetEqualizerGain(i, g);
            n_.setEqBand(i, g);
            set(T, "EQ" + std::to_string(i), std::to_string(nearest(g * 100)));
        }
    }
    // 2. Any preset.
    const bool preset = onr == c.presets[0] || onr == c.presets[1] || onr == c.presets[2];
    // user is 1 or 2 for the two user presets and 0 for every other element.
    const int user = onr == c.userPresets[0] ? 1 : onr == c.userPresets[1] ? 2 : 0;
    if (preset || user != 0) {
        studio_.effect(Fx::EnableEqualizer, 1);
        // The switch element is only lit, not routed through switchOn, because the enable was just
        // sent directly.
        if (n_.elementState(c.eqSwitch) == 0) n_.setElement(c.eqSwitch, 1);
        set(T, "EQ", "1");
    }
    // 3. User preset.
    if (user != 0) {
        // Records which user slot is current, e.g. "FXU" = "2"; step 5 reads this back to know
        // where equaliser edits go.
        storeUser(userKey, std::to_string(user));
        int32_t n = 0;
        for (int32_t i = 0; i < 10; ++i) {
            double v = 0;
            // Bands live under keys such as "FXU2_0".."FXU2_9" in percent. A band whose text does
            // not read keeps the previous band's number, and 0 for the first band.
            if (readNumber(getUser(std::string(userKey) + std::to_string(user) + "_" + std::to_string(i)), v)) n = nearest(v);
            const double g = n / 100.0;
            studio_.SetEqualizerGain(i, g);
            n_.setEqBand(i, g);
        }
    }
    // 4. EQ switch.
    if (onr == c.eqSwitch) {
        // State 2 counts as off here: only exactly 1 resends the current bands and enables the
        // equaliser.
        const int16_t state = n_.elementState(onr);
        set(T, "EQ", std::to_string(state));
        if (state == 1) {
            for (int32_t i = 0; i < 10; ++i) studio_.SetEqualizerGain(i, n_.eqBand(i));
            studio_.effect(Fx::EnableEqualizer, 1);
        } else {
            studio_.effect(Fx::EnableEqualizer, 0);
        }
    }
    // 5. Equaliser change.
    if (onr == -1) {
        double u = 0;
        // No readable slot number means slot 1; any readable number other than 1 means slot 2.
        // Example: "DrumU" = "2" gives "DrumU2".
        const bool one = readNumber(getUser(userKey), u) ? u == 1 : true;
        const std::string U = std::string(userKey) + (one ? "1" : "2");
        // With the equaliser on, each band goes to the studio and is written both to the current
        // user slot and to the plain "EQ0".."EQ9" keys.
        if (n_.elementState(c.eqSwitch) != 0) {
            for (int32_t i = 0; i < 10; ++i) {
                const double g = n_.eqBand(i);
                studio_.SetEqualizerGain(i, g);
                storeUser(U + "_" + std::to_string(i), std::to_string(nearest(g * 100)));
                set(T, "EQ" + std::to_string(i), std::to_string(nearest(g * 100)));
                if (T) n_.DrumNeuberechnung2();
            }
        } else {
            // With the equaliser off, the edit switches it on instead; that path sends the bands
            // from the control but writes nothing to the user slot.
            switchOn(c.eqSwitch, T);
        }
    }
    // 6. Switches.
    struct Switch {
        int32_t onr;
        const char* key;
        Fx enable;
    };
    // The four switches that only store their state and send their enable; the reverb switch is
    // handled below because it also resends its sliders.
    for (const Switch& s : {Switch{c.echoSwitch, "Echo", Fx::EnableEcho},
                            Switch{c.sweepSwitch, "Midsweep", Fx::EnableMidsweep},
                            Switch{c.chorusSwitch, "Chorus", Fx::EnableChorus},
                            Switch{c.overSwitch, "Over", Fx::EnableOverdrive}}) {
        if (onr != s.onr) continue;
        const int16_t state = n_.elementState(onr);
        set(T, s.key, std::to_string(state));
        // As with the EQ switch, only state 1 enables; state 2 sends 0.
        studio_.effect(s.enable, state == 1 ? 1 : 0);
    }
    if (onr == c.reverbSwitch) {
        const int16_t state = n_.elementState(onr);
        set(T, "Hall", std::to_string(state));
        if (state == 1) {
            studio_.effect(Fx::EnableReverb, 1);
            // Turning the reverb on resends its three stored values, drawing them on the sliders
            // too. Time is scaled to 0..800: 16384 × 800 / 32767 = 400.01, sent as 400.
            studio_.effect(Fx::SetReverbTime, nearest(sliderFromStore(T, "K_SFX_REVERBTIME", c.reverbTime) * 800.0 / 32767));
            studio_.effect(Fx::SetReverbVolume, permille(sliderFromStore(T, "K_SFX_REVERBVOLUME", c.reverbVolume)));
            studio_.effect(Fx::SetReverbPredelay,
                           nearest(sliderFromStore(T, "K_SFX_REVERBPRE", c.reverbPre) * 8000.0 / 32767));
        } else {
            studio_.effect(Fx::EnableReverb, 0);
        }
    }
    // 7. Reverb type; 8. echo type.
    if (onr >= c.reverbType && onr < c.reverbType + 5) {
        // The five type buttons are consecutive element numbers; the third button, reverbType + 2,
        // gives k = 3.
        const int32_t k = onr - c.reverbType + 1;
        studio_.effect(Fx::SetReverbType, k);
        n_.sleepMs(50);
        set(T, "RevNum", std::to_string(k));
    }
    if (onr >= c.echoType && onr < c.echoType + 5) {
        const int32_t k = onr - c.echoType + 1;
        studio_.effect(Fx::SetEchoType, k);
        set(T, "EchoType", std::to_string(k));
    }
    // 9..15. Sliders: store v, send it, switch the effect on.
    const int32_t v = onr > 0 ? slider(onr) : 0;
    // The raw slider value 0..32767 is stored, not the scaled one.
    auto store = [&](const char* key) { set(T, key, std::to_string(v)); };
    if (onr == c.volume) {
        store("K_EFFECTVOLUME");
        studio_.effect(Fx::SetMasterVolume, permille(v));
    }
    if (onr == c.echoTime || onr == c.echoFeedback || onr == c.echoVolume) {
        if (onr == c.echoTime) {
            store("K_SFX_ECHOTIME");
            sendEchoTime(v);
        } else if (onr == c.echoFeedback) {
            store("K_SFX_ECHOFEEDBACK");
            studio_.effect(Fx::SetEchoFeedback, permille(v));
        } else {
            store("K_SFX_ECHOVOLUME");
            studio_.effect(Fx::SetEchoVolume, permille(v));
        }
        // Any change to one of the echo sliders also switches the echo on if it was off; the other
        // effect groups below do the same, except volume and transpose.
        switchOn(c.echoSwitch, T);
    }
    if (onr == c.reverbPre || onr == c.reverbTime || onr == c.reverbVolume) {
        if (onr == c.reverbPre) {
            store("K_SFX_REVERBPRE");
            // Pre-delay uses its own 0..8000 scale: v = 32767 gives 8000.
            studio_.effect(Fx::SetReverbPredelay, nearest(v * 8000.0 / 32767));
        } else if (onr == c.reverbTime) {
            store("K_SFX_REVERBTIME");
            studio_.effect(Fx::SetReverbTime, nearest(v * 800.0 / 32767));
        } else {
            store("K_SFX_REVERBVOLUME");
            studio_.effect(Fx::SetReverbVolume, permille(v));
        }
        switchOn(c.reverbSwitch, T);
    }
    if (onr == c.overFilter || onr == c.overDrive) {
        store(onr == c.overFilter ? "K_SFX_OVERFILTER" : "K_SFX_OVERDRIVE");
        studio_.effect(onr == c.overFilter ? Fx::SetOverdriveFilter : Fx::SetOverdriveDrive, permille(v));
        switchOn(c.overSwitch, T);
    }
    if (onr == c.sweepRange || onr == c.sweepGain || onr == c.sweepSpeed) {
        if (onr == c.sweepRange) {
            store("K_MIDSWEEPRANGE");
            studio_.effect(Fx::SetMidsweepDepth, permille(v));
        } else if (onr == c.sweepGain) {
            store("K_MIDSWEEPGAIN");
            studio_.effect(Fx::SetMidsweepResonance, permille(v));
        } else {
            store("K_MIDSWEEPSPEED");
            studio_.effect(Fx::SetMidsweepSpeed, permille(v));
        }
        switchOn(c.sweepSwitch, T);
    }
    if (onr == c.transpose) {
        store("K_EFFECTTRANSPOSE");
        // The text field shows the semitones derived from v, while the studio receives the plain
        // permille value.
        n_.Textanzeige(kTransposeField, std::to_string(transposeShown(v)));
        studio_.effect(Fx::SetPitch, permille(v));
    }
    if (onr == c.chorusColour || onr == c.chorusVolume) {
        store(onr == c.chorusColour ? "K_CHORUSCOLOR" : "K_CHORUSVOLUME");
        studio_.effect(onr == c.chorusColour ? Fx::SetChorusSpeed : Fx::SetChorusVolume, permille(v));
        switchOn(c.chorusSwitch, T);
    }
}

// ---------------------------------------------------------------- the effect sample

void EffectRack::LadeEffekt(int32_t sampleNo) {
    // Zustand picks the source: 99 loads the own file by path, 2..5 and 9 the open archive of that
    // state, 1 and 6 their own archive or, when closed, the state-2 archive; any other state
    // returns without loading or cleaning up.
    const LibrarySample s = n_.librarySample(sampleNo);
    int32_t handle = 0;
    switch (s.Zustand) {
        case 99:
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 9:
            handle = n_.archiveHandle(s.Zustand);
            break;
        case 6:
        case 1:
            handle = n_.archiveHandle(s.Zustand);
            // The fallback applies only to states 1 and 6; for the others a closed archive passes
            // handle 0 to RWaveLaden.
            if (handle == 0) handle = n_.archiveHandle(2);
            break;
        default:
            return;
    }
    // An own file is loaded by name with no handle, offset or length; an archive entry by handle,
    // offset and size with no name.
    if (s.Zustand == 99)
        n_.RWaveLaden(s.Pfad, 0, 0, 0, 0);
    else
        n_.RWaveLaden("", 0, handle, s.Offset, s.Groesse);
    // The work file holds another sample now: the editor's backup and a stale new copy belong
    // to the one before, and an undo must not bring it back.
    for (const std::string& f : {n_.workFileBackup(), n_.workFileNew()})
        if (!f.empty() && !kit::equalText(f, n_.workFile()) && n_.fileExists(f)) n_.deleteFile(f);
}

void EffectRack::EffektPlay(std::string_view) {
    // Reloads only when a sample is chosen, the work file holds no editor edit that would be lost,
    // and a different sample is in it now.
    if (sample_.EffektSampleNr != 0 && !sample_.WorkFileBearbeitet &&
        sample_.GeladenesSample != sample_.EffektSampleNr) {
        LadeEffekt(sample_.EffektSampleNr);
        // Recording the loaded number makes the next play skip conversion; clearing the opened
        // file makes the studio open the new one.
        sample_.GeladenesSample = sample_.EffektSampleNr;
        n_.clearOpenedFile();
    }
    n_.RWaveStop();
    n_.effectSampleReady();
    // The first play after opening a new sample sends EffectsOff instead of EffectsPlay and turns
    // the loop element off; later plays send EffectsPlay.
    if (sample_.freshOpen) {
        n_.WerkzeugBefehl(core::tool_word::EffectsOff);
        sample_.freshOpen = false;
        n_.setElement(core::elementNumber(core::Element::EffectLoop), 0);
    } else {
        n_.WerkzeugBefehl(core::tool_word::EffectsPlay);
    }
    n_.setEffectPreview(true);
}

void EffectRack::Effektstop(std::string_view) {
    n_.WerkzeugBefehl(core::tool_word::EffectsOff);
    // The time-stretch preview is stopped here as well: metronome and wave player stop and its
    // flag is cleared.
    if (n_.stretchPreviewPlays()) {
        n_.REffekt(core::engine_effect::MetroStop, 0);
        n_.RWaveStop();
        // The stretch loop element is only reset while its page is shown.
        if (n_.pageShown(core::pageBitNumber(core::PageBit::TimeStretch)))
            n_.setElement(core::elementNumber(core::Element::StretchLoop), 0);
        n_.clearStretchPreview();
    }
    n_.setEffectPreview(false);
}

// ---------------------------------------------------------------- set-up and display

void EffectRack::setSwitchElement(int32_t onr, bool on) { n_.setElement(onr, on ? 1 : 0); }

void EffectRack::typeButtons(int32_t first, int32_t k) {
    // Lights button k of the five as state 2 and makes the rest passive; a k outside 1..5 leaves
    // all five passive. Unchanged elements are not written, so nothing is redrawn needlessly.
    for (int32_t b = first; b < first + 5; ++b) {
        const int16_t want = b == first + k - 1 ? 2 : 0;
        if (n_.elementState(b) != want) n_.setElement(b, want);
    }
}

void EffectRack::EffektStudioInit() {
    // Does nothing unless the effect page is shown; it always uses the effect column and store A,
    // whatever the pad page shows.
    if (!n_.pageShown(core::pageBitNumber(core::PageBit::Effect))) return;
    const Column& c = column(false);
    // 1. The equaliser switch.
    stores_.NeueEinstellung("EQ", "0");
    const bool eq = stores_.GetEinstellung("EQ") == "1";
    setSwitchElement(c.eqSwitch, eq);
    studio_.effect(Fx::EnableEqualizer, eq ? 1 : 0);
    // 2. The bands.
    for (int32_t i = 0; i < 10; ++i) {
        stores_.NeueEinstellung("EQ" + std::to_string(i), "50");
        // Stored percentages become gains 0..1: "50" gives 0.5.
        const double g = kit::val(stores_.GetEinstellung("EQ" + std::to_string(i))) / 100;
        studio_.SetEqualizerGain(i, g);
        n_.setEqBand(i, g);
    }
    // 3. Slider defaults.
    static constexpr std::pair<const char*, const char*> kSliderDefaults[] = {
        {"K_SFX_ECHOTIME", "5740"},   {"K_SFX_ECHOFEEDBACK", "16504"}, {"K_SFX_ECHOVOLUME", "17221"},
        {"K_SFX_OVERFILTER", "16384"}, {"K_SFX_OVERDRIVE", "7893"},     {"K_CHORUSCOLOR", "11240"},
        {"K_CHORUSVOLUME", "25830"}};
    for (const auto& [k, v] : kSliderDefaults) stores_.NeueEinstellung(k, v);
    // The reverb's sliders start where it is heard: 20 ms pre-delay, time 400, volume 400.
    // Left at 0 a switched-on reverb added nothing at all.
    static constexpr std::pair<const char*, const char*> kReverbDefaults[] = {
        {"K_SFX_REVERBPRE", "3613"}, {"K_SFX_REVERBTIME", "16384"}, {"K_SFX_REVERBVOLUME", "13107"}};
    for (const auto& [k, v] : kReverbDefaults) stores_.NeueEinstellung(k, v);
    // The midsweep's start where it sweeps: range 500 (1.5 octaves either side of 1 kHz),
    // resonance 400, speed 100 (about one sweep a bar at 140 BPM). Left at 0 it was a fixed
    // low-pass at 1 kHz that all but silenced a drum loop.
    static constexpr std::pair<const char*, const char*> kSweepDefaults[] = {
        {"K_MIDSWEEPRANGE", "16384"}, {"K_MIDSWEEPGAIN", "13107"}, {"K_MIDSWEEPSPEED", "3277"}};
    for (const auto& [k, v] : kSweepDefaults) stores_.NeueEinstellung(k, v);
    // 4. Switches.
    struct Switch {
        const char* key;
        int32_t onr;
        Fx enable;
    };
    for (const Switch& s : {Switch{"Echo", c.echoSwitch, Fx::EnableEcho}, Switch{"Over", c.overSwitch, Fx::EnableOverdrive},
                            Switch{"Chorus", c.chorusSwitch, Fx::EnableChorus},
                            Switch{"Midsweep", c.sweepSwitch, Fx::EnableMidsweep},
                            Switch{"Hall", c.reverbSwitch, Fx::EnableReverb}}) {
        stores_.NeueEinstellung(s.key, "0");
        // Any stored text other than exactly "1" counts as off.
        const bool on = stores_.GetEinstellung(s.key) == "1";
        setSwitchElement(s.onr, on);
        studio_.effect(s.enable, on ? 1 : 0);
    }
    // 5. Echo type (a stored 0 is sent, but lights the first button).
    stores_.NeueEinstellung("EchoType", "1");
    double d = 0;
    int32_t k = readNumber(stores_.GetEinstellung("EchoType"), d) ? nearest(d) : 0;
    studio_.effect(Fx::SetEchoType, k);
    if (k == 0) k = 1;
    typeButtons(c.echoType, k);
    // 6. Reverb type.
    stores_.NeueEinstellung("RevNum", "1");
    // An unreadable RevNum takes the echo type's number, after a 0 there was turned into 1.
    int32_t r = readNumber(stores_.GetEinstellung("RevNum"), d) ? nearest(d) : k;
    studio_.effect(Fx::SetReverbType, r);
    n_.sleepMs(50);
    // As with the echo, the number is sent as read and only the lit button is corrected from 0 to
    // 1.
    if (r == 0) r = 1;
    typeButtons(c.reverbType, r);
    // 7. The sliders from store A, each sent.
    studio_.effect(Fx::SetMidsweepDepth, permille(sliderFromStore(false, "K_MIDSWEEPRANGE", c.sweepRange)));
    studio_.effect(Fx::SetMidsweepResonance, permille(sliderFromStore(false, "K_MIDSWEEPGAIN", c.sweepGain)));
    studio_.effect(Fx::SetMidsweepSpeed, permille(sliderFromStore(false, "K_MIDSWEEPSPEED", c.sweepSpeed)));
    stores_.NeueEinstellung("K_EFFECTTRANSPOSE", "16384");
    const int32_t t = sliderFromStore(false, "K_EFFECTTRANSPOSE", c.transpose);
    // In the Special edition the transpose text is not written, but the pitch is still sent.
    if (n_.edition() != core::EditionKind::Special) {
        n_.Textanzeige(kTransposeField, std::to_string(transposeShown(t)));
    }
    studio_.effect(Fx::SetPitch, permille(t));
    studio_.effect(Fx::SetChorusSpeed, permille(sliderFromStore(false, "K_CHORUSCOLOR", c.chorusColour)));
    studio_.effect(Fx::SetChorusVolume, permille(sliderFromStore(false, "K_CHORUSVOLUME", c.chorusVolume)));
    stores_.NeueEinstellung("K_EFFECTVOLUME", "16384");
    studio_.effect(Fx::SetMasterVolume, permille(sliderFromStore(false, "K_EFFECTVOLUME", c.volume)));
    stores_.NeueEinstellung("K_SFX_OVERFILTER", "16384");
    studio_.effect(Fx::SetOverdriveFilter, permille(sliderFromStore(false, "K_SFX_OVERFILTER", c.overFilter)));
    studio_.effect(Fx::SetOverdriveDrive, permille(sliderFromStore(false, "K_SFX_OVERDRIVE", c.overDrive)));
    sendEchoTime(sliderFromStore(false, "K_SFX_ECHOTIME", c.echoTime));
    studio_.effect(Fx::SetEchoFeedback, permille(sliderFromStore(false, "K_SFX_ECHOFEEDBACK", c.echoFeedback)));
    studio_.effect(Fx::SetEchoVolume, permille(sliderFromStore(false, "K_SFX_ECHOVOLUME", c.echoVolume)));
    studio_.effect(Fx::SetReverbTime,
                   nearest(sliderFromStore(false, "K_SFX_REVERBTIME", c.reverbTime) * 800.0 / 32767));
    studio_.effect(Fx::SetReverbVolume, permille(sliderFromStore(false, "K_SFX_REVERBVOLUME", c.reverbVolume)));
    studio_.effect(Fx::SetReverbPredelay,
                   nearest(sliderFromStore(false, "K_SFX_REVERBPRE", c.reverbPre) * 8000.0 / 32767));
}

void EffectRack::DrumEffekteAnzeigen() {
    const bool R = padNumbers();
    const Column& c = column(R);
    // 1. The equaliser switch; 2. the bands (0.5 when unreadable).
    const bool eq = stores_.GetMixParameter("DrumEQ") == "1";
    setSwitchElement(c.eqSwitch, eq);
    studio_.effect(Fx::EnableEqualizer, eq ? 1 : 0);
    for (int32_t i = 0; i < 10; ++i) {
        double n = 0;
        // An unreadable band falls back to 0.5, the same as the stored default "50".
        const double g = readNumber(stores_.GetMixParameter("DrumEQ" + std::to_string(i)), n) ? n / 100 : 0.5;
        studio_.SetEqualizerGain(i, g);
        n_.setEqBand(i, g);
    }
    // 3. Echo, overdrive and reverb switches.
    struct Switch {
        const char* key;
        int32_t onr;
        Fx enable;
    };
    // Chorus and midsweep have no switch restored here; only these three enables are sent.
    for (const Switch& s : {Switch{"DrumEcho", c.echoSwitch, Fx::EnableEcho},
                            Switch{"DrumOver", c.overSwitch, Fx::EnableOverdrive},
                            Switch{"DrumHall", c.reverbSwitch, Fx::EnableReverb}}) {
        const bool on = stores_.GetMixParameter(s.key) == "1";
        setSwitchElement(s.onr, on);
        studio_.effect(s.enable, on ? 1 : 0);
    }
    // 4. and 5. The type buttons, nothing sent.
    double d = 0;
    int32_t k = readNumber(stores_.GetMixParameter("DrumEchoType"), d) ? nearest(d) : 0;
    typeButtons(c.echoType, k == 0 ? 1 : k);
    // The reverb number is read with kit::val, not readNumber; a 0 result still lights the first
    // button.
    int32_t r = nearest(kit::val(stores_.GetMixParameter("DrumRevNum")));
    typeButtons(c.reverbType, r == 0 ? 1 : r);
    // 6. and 7. Sliders set, not sent.
    for (const auto& [key, onr] : {std::pair{"K_SFX_OVERFILTER", c.overFilter}, std::pair{"K_SFX_OVERDRIVE", c.overDrive},
                                   std::pair{"K_SFX_ECHOTIME", c.echoTime}, std::pair{"K_SFX_ECHOFEEDBACK", c.echoFeedback},
                                   std::pair{"K_SFX_ECHOVOLUME", c.echoVolume}, std::pair{"K_SFX_REVERBTIME", c.reverbTime},
                                   std::pair{"K_SFX_REVERBVOLUME", c.reverbVolume},
                                   std::pair{"K_SFX_REVERBPRE", c.reverbPre}})
        sliderFromStore(true, key, onr);
    const core::EditionKind e = n_.edition();
    if (e == core::EditionKind::Rilo4 || e == core::EditionKind::Kolbo) {
        // Chorus and midsweep sliders exist on the pad column only in these two editions, so the
        // pad column is used here even when the pad page is not shown.
        const Column& p = column(true);
        for (const auto& [key, onr] :
             {std::pair{"K_CHORUSCOLOR", p.chorusColour}, std::pair{"K_CHORUSVOLUME", p.chorusVolume},
              std::pair{"K_MIDSWEEPRANGE", p.sweepRange}, std::pair{"K_MIDSWEEPGAIN", p.sweepGain},
              std::pair{"K_MIDSWEEPSPEED", p.sweepSpeed}})
            sliderFromStore(true, key, onr);
    }
}

}  // namespace yx::playback
