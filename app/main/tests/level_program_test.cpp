// The sound's level over the demo mixes. The running program exports each demo mix whole
// through Ctrl+E with its output stage neutral; then each export goes through the effect
// library as the output stage and the effect studio run it: every equaliser preset of the
// booster page with every combination of its three switches (equaliser, compressor, width)
// at their start values, and every effect of the effect studio switched on at its start
// values, alone and all together, over the mix mixed down to mono. No path may clip by its
// own gain: no sample reaches full scale that was not there in the mix (the peak stays under
// full scale where the mix's does), no two samples in a row sit at it; and every effect
// switched on changes the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "outside/dspkern/dspkern.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/testing/sox_sound.h"
#include "platform/wav/wav_header.h"

namespace yx::app {
namespace {

constexpr auto kLevelPatience = std::chrono::minutes(10);
const char* const kDemoMixes[] = {"Start", "NightDrive", "SundayGroove", "VimsaStart"};
const int32_t kOn = 1, kOff = 0;
// The sliders' start value (16384 of 32767) as the stage's per mille.
constexpr int32_t kStartPermille = 500;

// Band i of an equaliser preset text ("050 070 ..."): characters 4i + 1 to 4i + 3 over 100.
float presetBand(const std::string& text, int band) {
    const size_t at = size_t(band) * 4;
    if (at + 3 > text.size()) return 0.0f;
    return static_cast<float>(std::atoi(text.substr(at, 3).c_str())) / 100.0f;
}

struct Level {
    int peak = 0;
    int longestFullRun = 0;  // samples in a row at full scale, in one channel
    double sumOfSquares = 0;
    size_t samples = 0;
};

// "peak -3.2 dBFS, RMS -14.7 dBFS", for the test's record of each path's level.
std::string dbfs(const Level& l) {
    auto db = [](double v) { return v > 0 ? 20.0 * std::log10(v / 32768.0) : -120.0; };
    const double rms = l.samples ? std::sqrt(l.sumOfSquares / double(l.samples)) : 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "peak %.2f dBFS, RMS %.1f dBFS", db(l.peak), db(rms));
    return text;
}

// The level loops walk whole exports many times over: they read through plain pointers and
// locals, so that a build without optimisation spends its time in the chains, not in them.

// Samples at full scale in `out` where `in` was not: clipping the path made itself.
size_t newFullScale(const std::vector<int16_t>& out, const std::vector<int16_t>& in) {
    const size_t count = std::min(out.size(), in.size());
    const int16_t* o = out.data();
    const int16_t* i = in.data();
    size_t n = 0;
    for (size_t at = 0; at < count; ++at) n += std::abs(int(o[at])) >= 32767 && std::abs(int(i[at])) < 32767;
    return n;
}

Level levelOf(const std::vector<int16_t>& pcm, int channels) {
    constexpr int kMostChannels = 2;
    Level l;
    int run[kMostChannels] = {};
    int peak = 0, longest = 0;
    double sum = 0;
    const int16_t* p = pcm.data();
    const size_t n = pcm.size(), c = size_t(std::clamp(channels, 1, kMostChannels));
    for (size_t i = 0; i < n; ++i) {
        const int v = std::abs(int(p[i]));
        if (v > peak) peak = v;
        sum += double(v) * double(v);
        int& r = run[i % c];
        r = v >= 32767 ? r + 1 : 0;
        if (r > longest) longest = r;
    }
    l.peak = peak;
    l.longestFullRun = longest;
    l.sumOfSquares = sum;
    l.samples = n;
    return l;
}

// Renders interleaved stereo through the output stage's chain as its worker does, a ring
// part's worth at a time, into `out` (the size of `in`, kept from one path to the next);
// emptied when the chain renders less than it was given.
void throughStage(const std::vector<int16_t>& in, std::vector<int16_t>& out) {
    out.resize(in.size());
    constexpr size_t kPiece = 226800 / 2;
    for (size_t at = 0; at < in.size(); at += kPiece) {
        const int32_t n = static_cast<int32_t>(std::min(kPiece, in.size() - at));
        if (FX_RenderStereoInto(in.data() + at, n, out.data() + at, n) != n) return out.clear();
    }
}

std::vector<int16_t> throughStage(const std::vector<int16_t>& in) {
    std::vector<int16_t> out;
    throughStage(in, out);
    return out;
}

// The same through the effect studio's mono chain, in its blocks.
void throughStudio(const std::vector<int16_t>& in, std::vector<int16_t>& out) {
    out.resize(in.size());
    constexpr size_t kPiece = 4096;
    for (size_t at = 0; at < in.size(); at += kPiece) {
        const int32_t n = static_cast<int32_t>(std::min(kPiece, in.size() - at));
        if (FX_RenderInto(in.data() + at, n, out.data() + at, n) != n) return out.clear();
    }
}

std::vector<int16_t> throughStudio(const std::vector<int16_t>& in) {
    std::vector<int16_t> out;
    throughStudio(in, out);
    return out;
}

void stageNeutral() {
    StereoEqualizer_Enable(&kOff);
    StereoCompressor_Enable(&kOff);
    StereoWide_Enable(&kOff);
    StereoPitch_Enable(&kOff);
    for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, 0.5f);
    StereoMaster_SetVolume(500);
    FX_ClearStereo();
}

void studioNeutral() {
    for (auto f : {Equalizer_Enable, Exciter_Enable, MultiTap_Enable, MasterVerb_Enable, Sweep_Enable, Chorus_Enable})
        f(&kOff);
    for (int b = 0; b < 10; ++b) Equalizer_SetGain(b, 0.5f);
    Master_SetVolume(500);
    FX_Clear();
}

std::vector<int16_t> readWavData(const std::string& native) {
    std::ifstream in(native, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    std::vector<uint8_t> bytes(size_t(std::max<std::streamoff>(size, 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return {};
    const wav::HeaderInfo h = wav::readHeader(std::span<const uint8_t>(bytes));
    if (h.status != wav::HeaderStatus::Ok || h.format != wav::pcmFormat(44100, 2, 16)) return {};
    const size_t end = std::min<size_t>(bytes.size(), h.dataOffset + h.dataSize);
    std::vector<int16_t> pcm((end - h.dataOffset) / 2);
    std::memcpy(pcm.data(), bytes.data() + h.dataOffset, pcm.size() * 2);
    return pcm;
}

// The demo mixes of an edition, each exported whole through Ctrl+E into "c:\out\".
struct Exports {
    std::vector<std::string> names;
    std::map<std::string, std::string> presets;  // S_EQ1..3
    std::string failure;
};

class LevelProgram : public testing::DemoSoundRun {
  protected:
    Exports exportMixes(const std::vector<std::string>& args, const std::vector<std::string>& mixes) {
        Exports r;
        r.failure = "the program never started";
        auto script = std::make_shared<filedialog::ScriptedFileDialog>();
        InputBinding* input = nullptr;
        hooks.input.subscribe([&](InputBinding& b) { input = &b; });
        std::unique_ptr<testing::BoxAnswers> boxes;
        size_t next = 0;
        bool exporting = false, done = false;
        const auto giveUp = std::chrono::steady_clock::now() + kLevelPatience;
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (done) return;
            auto end = [&](std::string why) {
                r.failure = std::move(why);
                done = true;
                boxes.reset();
                k.playbackServices->AllStop(core::stop_word::Normal);
                ui::Schluss(k);
            };
            auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
            if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables || !input) return;
            if (std::chrono::steady_clock::now() > giveUp) return end("gave up exporting mix " + std::to_string(next));
            if (!boxes) {
                sys::createFolderTree("c:\\out\\");
                boxes = std::make_unique<testing::BoxAnswers>();
                for (const char* key : {"S_EQ1", "S_EQ2", "S_EQ3"}) r.presets[key] = k.texts->text(key);
            }
            if (exporting) {
                if (boxes->pending() || k.playbackState.playing()) return;
                r.names.push_back(mixes[next - 1]);
                exporting = false;
            }
            if (next == mixes.size()) {
                r.failure.clear();
                done = true;
                boxes.reset();
                return ui::Schluss(k);
            }
            const std::string& name = mixes[next++];
            song::SongContext& s = tables->context();
            if (!song::MixDateiLesen(s, "c:\\mix\\" + name + ".mix", k.config.DatenOrdner).reachedEnd)
                return end("the demo mix " + name + " does not load");
            // Ctrl+E, the mix's name typed into the export dialog, OK to the report.
            script->expect({filedialog::Step::changeFolder("c:\\out\\"), filedialog::Step::type(name),
                            filedialog::Step::ok()});
            filedialog::setBackend(script);
            boxes->answerNext(gui::VK_RETURN);
            int32_t code = 5;
            input->keyPreview(code, 0, true);
            filedialog::setBackend(nullptr);
            exporting = true;
        });
        EXPECT_EQ(stage.run(hooks, args), 0);
        hooks.everyPass.clear();
        hooks.input.clear();
        return r;
    }
};

TEST_F(LevelProgram, NoPresetSwitchOrEffectClipsTheDemoMixesAndEveryEffectIsHeard) {
    for (const char* m : kDemoMixes)
        if (!std::filesystem::exists(std::filesystem::path(stage.root()) / "mix" / (std::string(m) + ".mix")))
            GTEST_SKIP() << "the demo mixes are not generated";
    // The Rilo3 edition's mixes, then the Vimsa edition's start mix in its own edition.
    const Exports rilo = exportMixes({}, {"Start", "NightDrive", "SundayGroove"});
    ASSERT_TRUE(rilo.failure.empty()) << rilo.failure;
    const Exports vimsa = exportMixes({"--title", "Vimsa Yaxo"}, {"VimsaStart"});
    ASSERT_TRUE(vimsa.failure.empty()) << vimsa.failure;
    std::vector<std::string> exported = rilo.names;
    exported.insert(exported.end(), vimsa.names.begin(), vimsa.names.end());
    ASSERT_EQ(exported.size(), std::size(kDemoMixes));
    std::map<std::string, std::string> presets = rilo.presets;
    for (const char* p : {"S_EQ1", "S_EQ2", "S_EQ3"}) ASSERT_GE(presets[p].size(), 39u) << p;

    ASSERT_EQ(FX_LoadPattern("c:\\windows\\system\\pattern.dat"), 1) << "no reverb constants on the stage";
    for (const std::string& mix : exported) {
        SCOPED_TRACE(mix);
        const std::vector<int16_t> song = readWavData(stage.root() + "/out/" + mix + ".wav");
        ASSERT_GT(song.size(), 44100u * 2) << "the export is empty";
        // Every path's output, in one buffer the paths take in turn.
        std::vector<int16_t> out;
        // The mix as the engine sums it: its own full-scale samples (the demo content's gain,
        // not a path's) are reported, and a run of them would be clipping.
        const Level raw = levelOf(song, 2);
        size_t atFull = 0;
        for (int16_t v : song) atFull += std::abs(int(v)) >= 32767;
        RecordProperty(mix + "_peak", raw.peak);
        RecordProperty(mix + " mix", dbfs(raw));
        RecordProperty(mix + "_samples_at_full_scale", int(atFull));
        EXPECT_LT(raw.longestFullRun, 2) << "the mix clips before any effect";

        // The output stage: no equaliser or one of the three presets, each with the
        // compressor and the width off and on, at their start values.
        struct Eq {
            const char* name;
            const std::string* text;  // nullptr: equaliser off
        };
        const std::vector<Eq> eqs = {{"off", nullptr}, {"S_EQ1", &presets["S_EQ1"]},
                                     {"S_EQ2", &presets["S_EQ2"]}, {"S_EQ3", &presets["S_EQ3"]}};
        for (const Eq& eq : eqs) {
            // The song's RMS (dBFS) through the stage with the compressor off and on, per width.
            std::map<std::pair<bool, bool>, double> rmsOf;
            for (int switches = 0; switches < 4; ++switches) {
                const bool comp = switches & 1, wide = switches & 2;
                SCOPED_TRACE(::testing::Message() << "equaliser " << eq.name << ", compressor " << comp << ", width " << wide);
                stageNeutral();
                if (eq.text) {
                    for (int b = 0; b < 10; ++b) StereoEqualizer_SetGain(b, presetBand(*eq.text, b));
                    StereoEqualizer_Enable(&kOn);
                }
                StereoCompressor_SetDrive(kStartPermille);
                StereoCompressor_SetSpeed(kStartPermille);
                StereoCompressor_SetGain(kStartPermille);
                StereoWide_SetSpread(kStartPermille);
                StereoCompressor_Enable(comp ? &kOn : &kOff);
                StereoWide_Enable(wide ? &kOn : &kOff);
                throughStage(song, out);
                ASSERT_EQ(out.size(), song.size());
                const Level l = levelOf(out, 2);
                RecordProperty(mix + " equaliser " + eq.name + (comp ? " compressor" : "") + (wide ? " width" : ""), dbfs(l));
                rmsOf[{comp, wide}] = 10.0 * std::log10(l.sumOfSquares / double(std::max<size_t>(l.samples, 1)) / (32768.0 * 32768.0) + 1e-30);
                EXPECT_EQ(newFullScale(out, song), 0u) << "the stage clips by its own gain";
                if (raw.peak < 32767) {
                    EXPECT_LT(l.peak, 32767);
                }
                EXPECT_LT(l.longestFullRun, 2);
                // Each switch on alone is heard (the flat preset S_EQ1 is, by its values, not).
                const bool alone = (eq.text && switches == 0 && eq.text != &presets["S_EQ1"]) ||
                                   (!eq.text && (switches == 1 || switches == 2));
                if (alone) {
                    EXPECT_NE(out, song) << "switched on and not heard";
                }
            }
            // The compressor's make-up gain keeps the song as loud as it was.
            for (const bool wide : {false, true})
                EXPECT_NEAR(rmsOf[std::make_pair(true, wide)], rmsOf[std::make_pair(false, wide)], 1.0)
                    << "equaliser " << eq.name << ", width " << wide << ": the compressor changes the loudness";
        }
        stageNeutral();

        // The effect studio, on the mix in mono: each effect at its start values (those the
        // effect page sends when it is shown: the defaults it writes), then all at once.
        std::vector<int16_t> mono(song.size() / 2);
        for (size_t f = 0; f < mono.size(); ++f) mono[f] = static_cast<int16_t>((song[2 * f] + song[2 * f + 1]) / 2);
        const Level monoLevel = levelOf(mono, 1);
        RecordProperty(mix + " studio none", dbfs(monoLevel));
        struct Effect {
            const char* name;
            std::function<void()> on;
        };
        const std::vector<Effect> effects = {
            {"equaliser (preset 2)", [&] {
                 for (int b = 0; b < 10; ++b) Equalizer_SetGain(b, presetBand(presets["S_EQ2"], b));
                 Equalizer_Enable(&kOn);
             }},
            {"overdrive", [] {
                 Exciter_SetFilter(500);
                 Exciter_SetDrive(241);
                 Exciter_Enable(&kOn);
             }},
            {"echo", [] {
                 MultiTap_SetPattern(1);
                 MultiTap_SetDelayTime(10584000 / 140 / 16);
                 MultiTap_SetFeedback(504);
                 MultiTap_SetFXVolume(526);
                 MultiTap_Enable(&kOn);
             }},
            {"reverb", [] {
                 ASSERT_EQ(MasterVerb_SetColor(1), 1);
                 MasterVerb_SetPredelay(882);
                 MasterVerb_SetTime(400);
                 MasterVerb_SetFXVolume(400);
                 MasterVerb_Enable(&kOn);
             }},
            {"chorus", [] {
                 Chorus_SetSpeed(343);
                 Chorus_SetVolume(788);
                 Chorus_Enable(&kOn);
             }},
            {"midsweep", [] {
                 Sweep_SetDepth(500);
                 Sweep_SetResonance(400);
                 Sweep_SetSpeed(100);
                 Sweep_Enable(&kOn);
             }},
        };
        for (size_t e = 0; e <= effects.size(); ++e) {
            SCOPED_TRACE(e < effects.size() ? effects[e].name : "every effect");
            studioNeutral();
            for (size_t i = 0; i < effects.size(); ++i)
                if (i == e || e == effects.size()) effects[i].on();
            throughStudio(mono, out);
            ASSERT_EQ(out.size(), mono.size());
            const Level l = levelOf(out, 1);
            RecordProperty(mix + " studio " + (e < effects.size() ? effects[e].name : "every effect"), dbfs(l));
            EXPECT_EQ(newFullScale(out, mono), 0u) << "the effect clips by its own gain";
            if (monoLevel.peak < 32767) {
                EXPECT_LT(l.peak, 32767);
            }
            EXPECT_LT(l.longestFullRun, 2);
            EXPECT_NE(out, mono) << "switched on and not heard";
        }
        studioNeutral();
    }
}

// Levels measured on sounds made by sox, through the chains as the output stage and the effect
// studio run them with the stage's reverb constants.
class StudioLevels : public testing::DemoSoundRun {
  protected:
    void SetUp() override {
        DemoSoundRun::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!wav::testing::soxInstalled()) GTEST_SKIP() << "sox is not installed";
        ASSERT_TRUE(sys::configureRoot(stage.root()));
        ASSERT_EQ(FX_LoadPattern("c:\\windows\\system\\pattern.dat"), 1) << "no reverb constants on the stage";
        stageNeutral();
        studioNeutral();
    }
    void TearDown() override {
        stageNeutral();
        studioNeutral();
    }
    // RMS in dBFS of samples [from, to) of one channel of interleaved sound.
    static double rmsDb(const std::vector<int16_t>& v, int channels, size_t from, size_t to) {
        double sum = 0;
        size_t n = 0;
        for (size_t f = from; f < to && f * size_t(channels) < v.size(); ++f, ++n) sum += double(v[f * size_t(channels)]) * v[f * size_t(channels)];
        return n ? 10.0 * std::log10(sum / double(n) / (32768.0 * 32768.0) + 1e-30) : -300.0;
    }
};

// The effect studio's reverb at full volume is clearly heard after a kick: its tail over the
// half second after the kick stays within 12 dB of the kick, with every room; at the page's
// start volume it is still well heard (within 20 dB).
TEST_F(StudioLevels, TheReverbIsClearlyHeardAfterAKick) {
    // A 150 ms kick (a falling sine, faded out), then 1.5 s of silence.
    const std::optional<wav::testing::SoxSound> kick =
        wav::testing::soxMade(44100, 1, "synth 0.15 sine 150-45 fade 0 0.15 0.12 gain -3 pad 0 1.5");
    ASSERT_TRUE(kick);
    const size_t kickEnd = 44100 * 15 / 100, tailEnd = kickEnd + 44100 / 2;
    const double kickDb = rmsDb(kick->samples, 1, 0, kickEnd);
    const struct {
        int32_t volume;
        double mostUnderKick;
    } volumes[] = {{1000, 12.0}, {400, 20.0}};
    for (const auto& v : volumes)
        for (int32_t colour = 1; colour <= 5; ++colour) {
            SCOPED_TRACE(::testing::Message() << "room " << colour << ", volume " << v.volume);
            studioNeutral();
            ASSERT_EQ(MasterVerb_SetColor(colour), 1);
            MasterVerb_SetPredelay(882);
            MasterVerb_SetTime(400);
            MasterVerb_SetFXVolume(v.volume);
            MasterVerb_Enable(&kOn);
            const std::vector<int16_t> out = throughStudio(kick->samples);
            ASSERT_EQ(out.size(), kick->samples.size());
            const double tailDb = rmsDb(out, 1, kickEnd, tailEnd);
            RecordProperty("room " + std::to_string(colour) + " volume " + std::to_string(v.volume) + " tail under the kick, dB",
                           std::to_string(kickDb - tailDb));
            EXPECT_GT(tailDb, kickDb - v.mostUnderKick) << "the tail is " << kickDb - tailDb << " dB under the kick";
            EXPECT_EQ(levelOf(out, 1).longestFullRun, 0) << "the reverb clips";
        }
}

// The output stage's compressor keeps a song's loudness: a sox-made song of plucked notes
// swelling and fading is as loud (within 1 dB) with the compressor at its start values as
// without it.
TEST_F(StudioLevels, TheCompressorKeepsTheLoudnessOfASong) {
    const std::optional<wav::testing::SoxSound> song =
        wav::testing::soxMade(44100, 2, "synth 12 pluck 55 pluck 82.5 tremolo 1.5 90 gain -4");
    ASSERT_TRUE(song);
    const std::vector<int16_t> plain = throughStage(song->samples);
    StereoCompressor_SetDrive(kStartPermille);
    StereoCompressor_SetSpeed(kStartPermille);
    StereoCompressor_SetGain(kStartPermille);
    StereoCompressor_Enable(&kOn);
    const std::vector<int16_t> compressed = throughStage(song->samples);
    ASSERT_EQ(compressed.size(), plain.size());
    const size_t from = 44100 * 2, to = plain.size() / 2;  // after the make-up gain's first second
    for (int c = 0; c < 2; ++c) {
        const double before = rmsDb({plain.begin() + c, plain.end()}, 2, from, to);
        const double after = rmsDb({compressed.begin() + c, compressed.end()}, 2, from, to);
        RecordProperty("channel " + std::to_string(c) + " RMS without and with the compressor",
                       std::to_string(before) + " " + std::to_string(after));
        EXPECT_NEAR(after, before, 1.0) << "channel " << c;
    }
    EXPECT_EQ(newFullScale(compressed, song->samples), 0u);
}

}  // namespace
}  // namespace yx::app
