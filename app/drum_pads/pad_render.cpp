// Pad rendering: the engine converts a pad's sample into the pad's play file with the pad
// voice's pitch, reverse and speaker; with the pad's effect switch on, the whole freshly
// converted file runs through the pad effect chain with the settings of the song's store
// and is written back in one piece.
#include <cstring>
#include <set>
#include <vector>

#include "app/core/command_words.h"
#include "app/drum_pads/drums.h"
#include "app/playback/song_player.h"
#include "app/song/archives.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/sys/files.h"

namespace yx::drum_pads {

using namespace playback;

namespace {

constexpr size_t kTempNameBuffer = 220;

// The chain's settings after the equaliser bands: key, setter and how the value maps.
enum class Mapping { Slider1000, Slider8000, Value, ValueMinusOne, Switch };
struct PadSetting {
    const char* key;
    PadEffect setter;
    Mapping mapping;
};
constexpr std::array<PadSetting, kPadEffectSetters> kPadSettings{{
    {"DrumK_SFX_OVERFILTER", PadEffect::OverdriveFilter, Mapping::Slider1000},
    {"DrumK_SFX_OVERDRIVE", PadEffect::OverdriveDrive, Mapping::Slider1000},
    {"DrumK_SFX_ECHOTIME", PadEffect::EchoDelayTimeFader, Mapping::Slider1000},
    {"DrumK_SFX_ECHOFEEDBACK", PadEffect::EchoFeedback, Mapping::Slider1000},
    {"DrumK_SFX_ECHOVOLUME", PadEffect::EchoFXVolume, Mapping::Slider1000},
    {"DrumEchoType", PadEffect::EchoPattern, Mapping::Value},
    {"DrumK_SFX_REVERBTIME", PadEffect::ReverbTime, Mapping::Slider1000},
    {"DrumK_SFX_REVERBPRE", PadEffect::ReverbPreDelay, Mapping::Slider8000},
    {"DrumK_SFX_REVERBVOLUME", PadEffect::ReverbFXVolume, Mapping::Slider1000},
    {"DrumRevNum", PadEffect::ReverbColour, Mapping::ValueMinusOne},
    {"DrumChorus", PadEffect::UseChorus, Mapping::Switch},
    {"DrumK_CHORUSVOLUME", PadEffect::ChorusVolume, Mapping::Slider1000},
    {"DrumK_CHORUSCOLOR", PadEffect::ChorusSpeed, Mapping::Slider1000},
    {"DrumMidsweep", PadEffect::UseSweep, Mapping::Switch},
    {"DrumK_MIDSWEEPRANGE", PadEffect::SweepDepth, Mapping::Slider1000},
    {"DrumK_MIDSWEEPGAIN", PadEffect::SweepResonance, Mapping::Slider1000},
    {"DrumK_MIDSWEEPSPEED", PadEffect::SweepSpeed, Mapping::Slider1000},
    {"DrumEQ", PadEffect::UseEqualizer, Mapping::Switch},
    {"DrumOver", PadEffect::UseOverdrive, Mapping::Switch},
    {"DrumHall", PadEffect::UseReverb, Mapping::Switch},
    {"DrumEcho", PadEffect::UseEcho, Mapping::Switch},
}};

int32_t roundedLong(double x) {
    kit::Long v = 0;
    return kit::roundToLong(x, v).isOk() ? v : 0;
}

}  // namespace

std::string engineTempName(EnginePort& engine, int32_t which) {
    std::array<char, kTempNameBuffer> buffer{};
    engine.AGetString(buffer.data(), which);
    buffer.back() = 0;
    return std::string(buffer.data());
}

EngineTempNames readEngineTempNames(EnginePort& engine, const std::function<void(std::string_view)>& log) {
    EngineTempNames t;
    std::set<std::string> taken;
    for (int32_t own : EngineTempNames::kEngineOwn) {
        const std::string n = engineTempName(engine, own);
        if (!n.empty()) taken.insert(n);
    }
    auto claim = [&](std::string name, int32_t which, bool mayDisable) {
        if (name.empty()) return name;
        if (!taken.insert(name).second) {
            log("temp name " + std::to_string(which) + " clashes: " + name +
                (mayDisable ? " (disabled)" : ""));
            if (mayDisable) return std::string();
        }
        return name;
    };
    t.metronome = claim(engineTempName(engine, EngineTempNames::kMetronome), EngineTempNames::kMetronome, false);
    for (int pad = 1; pad <= 16; ++pad)
        t.pads[size_t(pad)] = claim(engineTempName(engine, EngineTempNames::padIndex(pad)), EngineTempNames::padIndex(pad), false);
    t.clickPreview = claim(engineTempName(engine, EngineTempNames::kClickPreview), EngineTempNames::kClickPreview, true);
    t.spokenPreview = claim(engineTempName(engine, EngineTempNames::kSpokenPreview), EngineTempNames::kSpokenPreview, true);
    return t;
}

void Drums::readTempNames() {
    names_ = readEngineTempNames(n_.engine, [this](std::string_view l) { log(l); });
}

bool Drums::effectsOn(int pad) const { return stores_.GetMixParameter("FX_" + std::to_string(pad - 1)) == "1"; }

// The chain's settings from the song's store, in order: ten bands, then the other 21. An
// unreadable band repeats the band before it (band 0: 0); any other unreadable value
// repeats the value read just before it.
void Drums::passSettings() {
    auto& fx = n_.padEffects;
    int32_t previous = 0;
    for (int band = 0; band < 10; ++band) {
        double v = 0;
        if (kit::parseNumber(stores_.GetMixParameter("DrumEQ" + std::to_string(band)), v).isOk())
            previous = roundedLong(v * 10);
        fx.DPFX_EQ_SetBand(band, previous);
    }
    for (const PadSetting& s : kPadSettings) {
        const std::string text = stores_.GetMixParameter(s.key);
        double v = 0;
        if (s.mapping == Mapping::Switch) {
            previous = text == "1" ? 1 : 0;
        } else if (kit::parseNumber(text, v).isOk()) {
            switch (s.mapping) {
                case Mapping::Slider1000: previous = roundedLong(v * 1000 / 32767); break;
                case Mapping::Slider8000: previous = roundedLong(v * 8000 / 32767); break;
                case Mapping::Value: previous = roundedLong(v); break;
                case Mapping::ValueMinusOne: previous = roundedLong(v) - 1; break;
                case Mapping::Switch: break;
            }
        }
        fx.set(s.setter, previous);
    }
}

void Drums::CalcDrum(int item) {
    if (item < 1 || item > 16 || song_.ed().Vimsa()) return;
    DrumStop();
    if (n_.ui.pageActive(core::PageBit::Effect)) return;
    song::Pad& pad = song_.PadTabelle[size_t(item)];
    // Only a file this call has converted goes through the chain: an old render file would
    // otherwise collect the effects once more at every rendering.
    bool converted = false;
    std::string file;
    if (pad.Sample != 0) {
        if (state_.playing()) n_.songPage.StopUndExport(core::stop_word::PadRender);
        file = names_.pads[size_t(item)];
        pad.RenderPath = file;
        pad.Second = file;
        if (!file.empty() && pad.Sample >= 1) {
            // The 10 ms let the closed voice's file go; a voice that played no file (the engine
            // answers 1) lets nothing go, and the first play of a mix (or its export) renders
            // every pad right after all pad voices were closed.
            if (n_.engine.DPlayFileClose(item + 9) == 0) n_.ui.pauses(10);
            auto& e = n_.engine;
            e.RDrum(core::engine_drum::LautSprecher, pad.Pan == 3 ? 0 : pad.Pan, item - 1);
            e.RDrum(core::engine_drum::DrumPitch, pad.Pitch, item - 1);
            e.RDrum(core::engine_drum::Reverse, pad.Reverse, item - 1);
            e.RDrum(core::engine_drum::DrumVolume, pad.Volume, item - 1);
            const auto where = song::ArchiveForRow(song_, pad.Sample, song::ArchivePurpose::Measure);
            if (where) {
                const std::string source = where->handle == 0 ? std::string(where->path) : std::string();
                converted = e.RWavToTemp(source, file, item, where->handle, where->offset, where->byteSize, 1) == 0;
                if (!converted) log("CalcDrum: pad " + std::to_string(item) + " could not be converted");
            } else {
                log("CalcDrum: pad " + std::to_string(item) + " has no sample to convert");
            }
        }
    }
    if (converted && effectsOn(item) && !fxDisabled_) {
        auto bytes = sys::readWholeFile(file);
        if (bytes && bytes->size() > 9) {
            auto& fx = n_.padEffects;
            if (!fxInitDone_) {
                fxInitDone_ = true;
                if (fx.DPFX_init(SystemOrdner + "pattern.dat") == -1) {
                    fxDisabled_ = true;
                    log("pad effects off: the chain's constants could not be read");
                }
            }
            if (!fxDisabled_) {
                passSettings();
                // Whole samples only: an odd last byte stays as the conversion wrote it.
                const auto count = static_cast<int32_t>(bytes->size() / 2);
                std::vector<int16_t> samples(static_cast<size_t>(count));
                std::memcpy(samples.data(), bytes->data(), size_t(count) * 2);
                if (fx.DPFX_render(samples.data(), count) != -1) {
                    std::memcpy(bytes->data(), samples.data(), size_t(count) * 2);
                    // A rendering that repeats the file's bytes leaves the file as it is. The
                    // pad file is a work file, made again from the mix whenever it is needed
                    // (the conversion above writes it unflushed too): nothing is flushed.
                    if (!sys::writeWorkFileAtomicIfChanged(file, bytes->data(), bytes->size()))
                        log("CalcDrum: pad " + std::to_string(item) + " could not be written back");
                }
            }
        }
    }
    pad.Gerendert = -1;
    pad.Geaendert = 0;
}

void Drums::AllDrumSet() {
    if (n_.ui.pageActive(core::PageBit::Effect)) return;
    for (int pad = 1; pad <= 16; ++pad)
        if (song_.PadTabelle[size_t(pad)].Gerendert != -1) CalcDrum(pad);
}

void Drums::DrumNeuberechnung() {
    for (int pad = 1; pad <= 16; ++pad) {
        if (pad == AktuellesPad) song_.PadTabelle[size_t(pad)].Gerendert = 0;
        else song_.PadTabelle[size_t(pad)].Geaendert = -1;
    }
}

void Drums::DrumNeuberechnung2() {
    for (int pad = 1; pad <= 16; ++pad) {
        if (pad != AktuellesPad) {
            song_.PadTabelle[size_t(pad)].Geaendert = -1;
        } else {
            double v = 0;
            if (kit::parseNumber(stores_.GetMixParameter("FX_" + std::to_string(pad - 1)), v).isOk() && v == 1)
                song_.PadTabelle[size_t(pad)].Gerendert = 0;
        }
    }
}

void Drums::LadeMetro() {
    if (metroDone_) return;
    n_.engine.RWavToTemp(programFolder_ + "metro.zul", names_.metronome, 0, 0, 0, 0, 0);
    metroDone_ = true;
}

}  // namespace yx::drum_pads
