// The file stretch job through its export.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/stretch/stretch_job.h"
#include "engine/stretch/stretcher.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/spectrum.h"
#include "engine/stretch/tests/wav_files.h"
#include "platform/sys/paths.h"
#include "platform/wav/testing/sox_sound.h"

namespace yx::stretch {
namespace {

namespace fs = std::filesystem;
using test::Samples;
using test::WavSpec;

class StretcherJob : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = test::makeTempRoot("yx-stretch");
        ASSERT_FALSE(root_.empty());
        sys::configureRoot(root_);
        fs::create_directories(root_ + "/x");
    }
    void TearDown() override {
        fs::remove_all(root_);
        fs::remove_all(root_ + ".outside");  // what links of a test lead out to
    }

    std::string native(const std::string& name) const { return root_ + "/" + name; }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        test::writeFile(native(name), bytes);
    }
    std::vector<uint8_t> get(const std::string& name) const { return test::readFile(native(name)); }
    bool exists(const std::string& name) const { return fs::exists(native(name)); }

    // Every file under the root (the private temp folder included), with its contents.
    std::map<std::string, std::vector<uint8_t>> tree() const {
        std::map<std::string, std::vector<uint8_t>> t;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file()) t[e.path().string()] = test::readFile(e.path().string());
        return t;
    }

    // Checks the output's sizes and returns its samples.
    Samples checkedOutput(const std::string& name, int64_t dataOffset, int64_t m) const {
        const auto out = get(name);
        EXPECT_EQ(static_cast<int64_t>(out.size()), dataOffset + m);
        if (static_cast<int64_t>(out.size()) < dataOffset) return {};
        EXPECT_EQ(test::get32(out, 4), dataOffset + m - 8);
        EXPECT_EQ(test::get32(out, static_cast<size_t>(dataOffset - 4)), m);
        return test::samplesOf(out, static_cast<size_t>(dataOffset));
    }

    std::string root_;
};

int64_t expectedM(int64_t length, float f) {
    return static_cast<int64_t>(std::trunc(static_cast<double>(length) * f + 0.5)) & ~int64_t{1};
}

TEST_F(StretcherJob, UnsuitableInputsFailWithoutOutput) {
    const Samples tone = test::harmonicTone(20000, 441);
    WavSpec stereo;
    stereo.channels = 2;
    WavSpec eightBit;
    eightBit.bits = 8;
    WavSpec floatFormat;
    floatFormat.format = 3;
    auto notRiff = test::wavBytes(tone);
    notRiff[1] = 'X';
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"stereo", test::wavBytes(tone, stereo)},
        {"8-bit", test::wavBytes(tone, eightBit)},
        {"not PCM", test::wavBytes(tone, floatFormat)},
        {"no RI", notRiff},
        {"43 bytes",
         [&] {
             auto b = test::wavBytes(tone);
             b.resize(43);
             return b;
         }()},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("in.wav", c.bytes);
        EXPECT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 1.5f, ""), -1);
        EXPECT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.0f, "c:\\hal"), -1);
        EXPECT_FALSE(exists("out.wav"));
    }
    EXPECT_EQ(Stretcher("c:\\missing.wav", "c:\\out.wav", 1.5f, ""), -1);
    EXPECT_EQ(Stretcher("", "c:\\out.wav", 1.5f, ""), -1);
    EXPECT_EQ(Stretcher(nullptr, "c:\\out.wav", 1.5f, nullptr), -1);
    EXPECT_FALSE(exists("out.wav"));
    // An output that cannot be made: no stray file, -1.
    put("in.wav", test::wavBytes(tone));
    EXPECT_EQ(Stretcher("c:\\in.wav", "c:\\nofolder\\out.wav", 1.5f, ""), -1);
    // The input as its own output is refused and stays as it was.
    const auto before = get("in.wav");
    EXPECT_EQ(Stretcher("c:\\in.wav", "c:\\IN.WAV", 1.5f, ""), -1);
    EXPECT_EQ(get("in.wav"), before);
}

TEST_F(StretcherJob, HeaderParse) {
    const Samples s = test::harmonicTone(3000, 441);
    WavSpec wide;
    wide.fmtSize = 18;
    WavSpec odd;
    odd.fmtSize = 17;
    WavSpec noData;
    noData.dataChunk = false;
    WavSpec longRiff;
    longRiff.dataChunk = false;
    longRiff.riffSizeDelta = 100000;
    WavSpec slow;
    slow.rate = 22050;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t offset, length;
        bool found;
        int32_t rate;
    } cases[] = {
        {"plain", test::wavBytes(s), 44, 6000, true, 44100},
        {"format data of 18", test::wavBytes(s, wide), 46, 6000, true, 44100},
        {"odd format size", test::wavBytes(s, odd), 45, 6000, true, 44100},
        {"no data chunk", test::wavBytes(s, noData), 44, 6000, false, 44100},
        {"RIFF size past the file", test::wavBytes(s, longRiff), 44, 6000, false, 44100},
        {"22050", test::wavBytes(s, slow), 44, 6000, true, 22050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto in = parseWavInput(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(in.has_value());
        EXPECT_EQ(in->dataOffset, c.offset);
        EXPECT_EQ(in->length, c.length);
        EXPECT_EQ(in->dataChunkFound, c.found);
        EXPECT_EQ(in->rate, c.rate);
    }
    // A "data" chunk beyond the first 200 bytes is not seen: the samples are taken from
    // c + 28 to the end of the file.
    auto late = test::wavBytes(s);
    std::vector<uint8_t> pad = {'p', 'a', 'd', ' ', 200, 0, 0, 0};
    pad.resize(208, 0);
    late.insert(late.begin() + 36, pad.begin(), pad.end());
    const auto in = parseWavInput(late.data(), late.size());
    ASSERT_TRUE(in.has_value());
    EXPECT_FALSE(in->dataChunkFound);
    EXPECT_EQ(in->dataOffset, 44);
    EXPECT_EQ(in->length, test::get32(late, 4) & ~1u);
}

TEST_F(StretcherJob, OutputSizesFollowTheFactor) {
    const Samples s = test::pulseTrain(30001, 150, 400);
    WavSpec wide;
    wide.fmtSize = 18;
    WavSpec odd;
    odd.fmtSize = 17;
    const struct {
        const char* name;
        WavSpec spec;
        int64_t offset;
    } inputs[] = {{"plain", {}, 44}, {"fmt 18", wide, 46}, {"odd offset", odd, 45}};
    for (const auto& in : inputs) {
        put("in.wav", test::wavBytes(s, in.spec));
        for (float f : {0.1f, 0.5f, 1.0f, 1.25f, 2.0f, 3.3f}) {
            SCOPED_TRACE(std::string(in.name) + " " + std::to_string(f));
            ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\x\\out.wav", f, "ignored"), 0);
            const Samples out = checkedOutput("x/out.wav", in.offset, expectedM(60002, f));
            EXPECT_TRUE(lastJobReport().analysed);
            if (f == 1.0f) {
                ASSERT_EQ(out.size(), s.size());
                // Away from the seams the samples come back unchanged.
                std::vector<bool> nearSeam(s.size(), false);
                int64_t pos = 0;
                for (int16_t v : lastJobReport().table) {
                    pos += std::abs(v);
                    for (int64_t i = std::max<int64_t>(0, pos - 80);
                         i < std::min<int64_t>(pos + 80, s.size()); ++i)
                        nearSeam[static_cast<size_t>(i)] = true;
                }
                EXPECT_EQ(pos, static_cast<int64_t>(s.size()));
                for (size_t i = 0; i < s.size(); ++i) {
                    if (!nearSeam[i]) {
                        ASSERT_EQ(out[i], s[i]) << i;
                    }
                }
            }
        }
    }
}

// The file is written a chunk at a time: a long sample's output is the synthesis over the
// job's table made whole in one buffer, across every chunk boundary, cut to the wanted length
// (or completed with silence), at either data offset.
TEST_F(StretcherJob, ALongOutputIsTheWholeSynthesis) {
    Samples s = test::drumLoop(150001, 9000);
    const Samples tone = test::pulseTrain(60000, 150, 400);
    s.insert(s.end(), tone.begin(), tone.end());
    WavSpec odd;
    odd.fmtSize = 17;
    const struct {
        const char* name;
        WavSpec spec;
        int64_t offset;
    } inputs[] = {{"plain", {}, 44}, {"odd offset", odd, 45}};
    for (const auto& in : inputs) {
        put("in.wav", test::wavBytes(s, in.spec));
        for (float f : {0.75f, 1.25f, 2.0f}) {
            SCOPED_TRACE(std::string(in.name) + " " + std::to_string(f));
            ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\x\\out.wav", f, ""), 0);
            const int64_t m = expectedM(2 * static_cast<int64_t>(s.size()), f);
            const Samples out = checkedOutput("x/out.wav", in.offset, m);
            Samples whole = test::synthesiseAll(s, lastJobReport().table, f, lastJobReport().attacks);
            whole.resize(static_cast<size_t>(m / 2), 0);
            ASSERT_EQ(out.size(), whole.size());
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], whole[i]) << i;
        }
    }
}

TEST_F(StretcherJob, FactorModeSelection) {
    put("in.wav", test::wavBytes(test::harmonicTone(20000, 441)));
    // A single-precision 0.1 lies just above the double 0.1: factor mode.
    ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.1f, "hal"), 0);
    EXPECT_FALSE(lastJobReport().resampled);
    EXPECT_TRUE(lastJobReport().analysed);
    checkedOutput("out.wav", 44, expectedM(40000, 0.1f));
    for (float f : {0.0f, -2.0f, 0.0999f}) {
        ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", f, "hal"), 0) << f;
        EXPECT_TRUE(lastJobReport().resampled);
        checkedOutput("out.wav", 44, expectedM(40000, 16.0f / 15.0f));
    }
}

TEST_F(StretcherJob, PlainResamplingForHalAndHadNames) {
    const Samples s = test::pulseTrain(10000, 100, 300);
    put("in.wav", test::wavBytes(s));
    const int64_t m = expectedM(20000, 16.0f / 15.0f);
    for (const char* name : {"hal", "c:\\x\\HAD", "/some/hxL", "HAL.tab"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.0f, name), 0);
        EXPECT_TRUE(lastJobReport().resampled);
        const Samples out = checkedOutput("out.wav", 44, m);
        ASSERT_EQ(static_cast<int64_t>(out.size()), m / 2);
        int64_t j = 0;
        float u = 0.0f;
        for (size_t i = 0; i < out.size(); ++i) {
            const int16_t want = j < 9999 ? static_cast<int16_t>((1.0f - u) * s[j] + u * s[j + 1]) : s[9999];
            ASSERT_EQ(out[i], want) << i;
            u += 15.0f / 16.0f;
            while (u >= 1.0f) {
                u -= 1.0f;
                ++j;
            }
        }
    }
}

TEST_F(StretcherJob, TableModeReadsTheTableFile) {
    const Samples s = test::harmonicTone(20000, 400);
    put("in.wav", test::wavBytes(s));
    auto table = test::tableBytes(std::vector<int16_t>(50, 400));
    put("x/song.tab", table);
    table.push_back(7);  // an odd last byte is ignored
    put("x/odd.tab", table);
    put("x/empty.tab", {});
    const struct {
        const char* file;
        size_t entries;
    } cases[] = {{"c:\\x\\song.tab", 50},
                 {"c:\\x\\odd.tab", 50},
                 {"c:\\x\\empty.tab", 20},
                 {"c:\\x\\missing", 20},
                 {"", 20},
                 {"ha", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.0f, c.file), 0);
        EXPECT_FALSE(lastJobReport().resampled);
        EXPECT_FALSE(lastJobReport().analysed);
        EXPECT_EQ(lastJobReport().tableEntries, c.entries);
        const Samples out = checkedOutput("out.wav", 44, expectedM(40000, 16.0f / 15.0f));
        if (c.entries == 50) {
            // With the true periods the pitch is kept.
            EXPECT_NEAR(test::measuredPeriod(out.data() + 10000, 800, 300, 600), 400.0, 4.0);
        }
    }
}

// A table file or an output that is a link leading out of its folder is neither read nor
// written through: the table reads as missing, the output is refused, and the files outside
// stay as they were. A link to another file inside the folder is read as that file.
TEST_F(StretcherJob, LinksLeadingOutAreNeitherReadNorWrittenThrough) {
    const std::string outside = root_ + ".outside";
    fs::create_directories(outside);
    const Samples s = test::harmonicTone(20000, 400);
    put("in.wav", test::wavBytes(s));
    const auto theirTable = test::tableBytes(std::vector<int16_t>(50, 400));
    test::writeFile(outside + "/their.tab", theirTable);
    const std::vector<uint8_t> theirs = {'k', 'e', 'e', 'p'};
    test::writeFile(outside + "/theirs.wav", theirs);
    put("x/song.tab", theirTable);
    fs::create_symlink(outside + "/their.tab", native("x/absolute.tab"));
    fs::create_symlink("../../" + fs::path(outside).filename().string() + "/their.tab", native("x/climbing.tab"));
    fs::create_symlink("song.tab", native("x/inner.tab"));
    fs::create_symlink(outside + "/theirs.wav", native("x/linked.wav"));
    fs::create_symlink(outside + "/new.wav", native("x/dangling.wav"));

    const struct {
        const char* table;
        size_t entries;  // 20: the sample's own blocks, as for a missing table
    } tables[] = {{"c:\\x\\absolute.tab", 20}, {"c:\\x\\climbing.tab", 20}, {"c:\\x\\inner.tab", 50}};
    for (const auto& c : tables) {
        SCOPED_TRACE(c.table);
        ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.0f, c.table), 0);
        EXPECT_EQ(lastJobReport().tableEntries, c.entries);
    }

    for (const char* output : {"c:\\x\\linked.wav", "c:\\x\\dangling.wav"}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(Stretcher("c:\\in.wav", output, 1.5f, ""), -1);
    }
    EXPECT_EQ(test::readFile(outside + "/theirs.wav"), theirs);
    EXPECT_FALSE(fs::exists(outside + "/new.wav"));
    EXPECT_TRUE(fs::is_symlink(native("x/linked.wav")));
    EXPECT_TRUE(fs::is_symlink(native("x/dangling.wav")));
    EXPECT_EQ(test::readFile(outside + "/their.tab"), theirTable);
}

TEST_F(StretcherJob, StoredTableSkipsTheAnalysis) {
    const Samples s = test::harmonicTone(20000, 400);
    WavSpec spec;
    spec.storedTable = std::vector<int16_t>(50, 400);
    put("song.wav", test::wavBytes(s, spec));
    // The user's own files named like scratch files stay untouched.
    for (const char* name : {"song.flt", "song.env1", "song.env2"}) put(name, {'k', 'e', 'e', 'p'});
    const auto before = tree();
    ASSERT_EQ(Stretcher("c:\\song.wav", "c:\\x\\out.wav", 1.5f, ""), 0);
    EXPECT_FALSE(lastJobReport().analysed);
    EXPECT_EQ(lastJobReport().tableEntries, 50u);
    // Only the output is new; nothing else changed.
    auto after = tree();
    EXPECT_EQ(after.erase(native("x/out.wav")), 1u);
    EXPECT_EQ(after, before);
    const Samples out = checkedOutput("x/out.wav", 44, 60000);
    EXPECT_NEAR(test::measuredPeriod(out.data() + 10000, 800, 300, 600), 400.0, 4.0);
}

TEST_F(StretcherJob, NothingIsLeftBehind) {
    put("song.wav", test::wavBytes(test::drumLoop(50000)));
    for (const char* name : {"song.flt", "song.env1", "song.env2"}) put(name, {'k', 'e', 'e', 'p'});
    const auto before = tree();
    ASSERT_EQ(Stretcher("c:\\song.wav", "c:\\out.wav", 1.5f, ""), 0);
    EXPECT_TRUE(lastJobReport().analysed);
    auto after = tree();
    EXPECT_EQ(after.erase(native("out.wav")), 1u);
    EXPECT_EQ(after, before);
    // And after a failure (the output cannot be made).
    fs::remove(native("out.wav"));
    EXPECT_EQ(Stretcher("c:\\song.wav", "c:\\gone\\out.wav", 1.5f, ""), -1);
    EXPECT_EQ(tree(), before);
}

TEST_F(StretcherJob, BadTablesGiveAValidOutput) {
    const Samples s = test::harmonicTone(20000, 441);
    const struct {
        const char* name;
        std::vector<int16_t> entries;
        std::optional<uint32_t> textSize;
        bool taken;
    } cases[] = {
        {"text size beyond the file", std::vector<int16_t>(10, 441), 1u << 30, false},
        {"text size too small", std::vector<int16_t>(10, 441), 20u, false},
        {"entries of 30000", std::vector<int16_t>(8, 30000), std::nullopt, true},
        {"entries of -30000", std::vector<int16_t>(8, -30000), std::nullopt, true},
        {"entries past the end", std::vector<int16_t>(200, 441), std::nullopt, true},
        {"entries of 0 and 1", {0, 1, 0, 1, 0, 1, 441, 0, -1}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WavSpec spec;
        spec.storedTable = c.entries;
        spec.storedTextSize = c.textSize;
        put("in.wav", test::wavBytes(s, spec));
        for (float f : {0.5f, 2.0f}) {
            ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", f, ""), 0);
            EXPECT_EQ(lastJobReport().analysed, !c.taken);
            checkedOutput("out.wav", 44, expectedM(40000, f));
        }
        // The same entries as a table file.
        put("bad.tab", test::tableBytes(c.entries));
        ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 0.0f, "c:\\bad.tab"), 0);
        checkedOutput("out.wav", 44, expectedM(40000, 16.0f / 15.0f));
    }
}

TEST_F(StretcherJob, NoDataChunkGetsAPlainHeader) {
    const Samples s = test::harmonicTone(20000, 441);
    WavSpec spec;
    spec.dataChunk = false;
    spec.fmtSize = 18;  // data then starts at 46 and "junk" stands where "data" would
    spec.rate = 22050;
    put("in.wav", test::wavBytes(s, spec));
    ASSERT_EQ(Stretcher("c:\\in.wav", "c:\\out.wav", 2.0f, ""), 0);
    const auto out = get("out.wav");
    ASSERT_GE(out.size(), 44u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "data");
    EXPECT_EQ(test::get32(out, 24), 22050u);
    EXPECT_EQ(out[22] | out[23] << 8, 1);
    EXPECT_EQ(out[34] | out[35] << 8, 16);
    checkedOutput("out.wav", 44, expectedM(40000, 2.0f));
}

// Burst starts in a signal: where |x| first exceeds a level after a quiet stretch.
std::vector<int64_t> burstStarts(const Samples& x, int level, int64_t quiet) {
    std::vector<int64_t> starts;
    int64_t last = -quiet - 1;
    for (int64_t i = 0; i < static_cast<int64_t>(x.size()); ++i) {
        if (std::abs(x[i]) < level) continue;
        if (i - last > quiet) starts.push_back(i);
        last = i;
    }
    return starts;
}

TEST_F(StretcherJob, BurstsKeepTheirPlaceAndAreNotRepeated) {
    std::vector<int32_t> starts;
    const Samples s = test::toneWithBursts(441000, 1000, 20000, 200, &starts);
    ASSERT_EQ(starts.size(), 22u);
    put("bursts.wav", test::wavBytes(s));
    ASSERT_EQ(Stretcher("c:\\bursts.wav", "c:\\out.wav", 1.25f, ""), 0);
    EXPECT_EQ(lastJobReport().markShare, 0);
    const Samples out = checkedOutput("out.wav", 44, expectedM(882000, 1.25f));
    const auto found = burstStarts(out, 2000, 2000);
    ASSERT_EQ(found.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(found[i]), 1.25 * starts[i], kMaxLag) << i;
        // Present once: after the burst, no second copy of it. (A seam blend into a repeated
        // period right after the burst may fade in up to 79 of its last samples at half weight
        // or less; a repeated burst would bring back all 200.)
        int64_t loudAfter = 0;
        for (int64_t j = found[i] + 280; j < found[i] + 5000 && j < static_cast<int64_t>(out.size()); ++j)
            loudAfter += std::abs(out[j]) >= 2000;
        EXPECT_LT(loudAfter, 80) << i;
    }
}

// ---- what a listener hears: the drums on the beat, the notes at their pitch ----------------

constexpr double kRate = 44100.0;

// A mono 44.1 kHz sound made by sox from nothing (`effects`: "synth 0.2 sine 130:45 ..."), the
// same at every run (sox seeds its noise the same way in repeatable mode).
Samples soxSound(const std::string& effects) {
    ::setenv("SOX_OPTS", "-R", 1);
    const auto made = wav::testing::soxMade(44100, 1, effects);
    return made ? made->samples : Samples{};
}

// Adds `sound` into `mix` from `at` on (what does not fit is left out).
void mixIn(std::vector<double>& mix, const Samples& sound, size_t at, double gain) {
    for (size_t i = 0; i < sound.size() && at + i < mix.size(); ++i) mix[at + i] += gain * sound[i];
}

struct Onset {
    double seconds;
    double strength;
};

// Onsets by spectral flux, as a listener's ear finds drum hits: frames of 1024 samples every
// 256, the rise of the log energy of 16 bands (60 Hz .. 16 kHz) from the frame before, summed;
// an onset is a peak of that rise above `floor` (a fifth of the largest when 0), the strongest
// within `apart` seconds.
std::vector<Onset> onsetsOf(const Samples& x, double floor = 0.0, double apart = 0.08) {
    constexpr size_t kSize = 1024, kHop = 256;
    constexpr int kBands = 16;
    const size_t frames = x.size() > kSize ? (x.size() - kSize) / kHop : 0;
    std::vector<double> rise(frames, 0.0), last(kBands, 0.0);
    std::vector<std::complex<double>> f(kSize);
    for (size_t r = 0; r < frames; ++r) {
        for (size_t i = 0; i < kSize; ++i)
            f[i] = x[r * kHop + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize)));
        test::fft(f);
        std::vector<double> band(kBands, 0.0);
        for (size_t k = 1; k < kSize / 2; ++k) {
            const double hz = double(k) * kRate / double(kSize);
            if (hz < 60.0 || hz >= 16000.0) continue;
            band[size_t(std::min(kBands - 1, int(kBands * std::log(hz / 60.0) / std::log(16000.0 / 60.0))))] +=
                std::norm(f[k]);
        }
        for (int b = 0; b < kBands; ++b) {
            const double level = std::log10(1.0 + band[size_t(b)] * 1e-6);
            if (r > 0) rise[r] += std::max(0.0, level - last[size_t(b)]);
            last[size_t(b)] = level;
        }
    }
    const double top = frames ? *std::max_element(rise.begin(), rise.end()) : 0.0;
    const long near = std::max(1L, long(apart * kRate / double(kHop)));
    std::vector<Onset> onsets;
    for (size_t r = 1; r < frames; ++r) {
        if (rise[r] < (floor > 0.0 ? floor : 0.2 * top)) continue;
        bool peak = true;
        for (long d = -near; d <= near && peak; ++d) {
            const long j = long(r) + d;
            if (d != 0 && j >= 0 && size_t(j) < frames && (rise[size_t(j)] > rise[r] || (rise[size_t(j)] == rise[r] && d < 0)))
                peak = false;
        }
        if (peak) onsets.push_back({double(r * kHop + kSize / 2) / kRate, rise[r]});
    }
    return onsets;
}

// Four bars of drums at 125 BPM made by sox (a kick, a snare, a hat on every eighth) over a
// bass line and a sustained chord: the hits sit inside periodic sound, where a
// period stretcher repeats and moves things. Returns the hits' starts in seconds.
Samples drumLoopOverChords(std::vector<double>* hits) {
    const Samples kick = soxSound("synth 0.22 sine 140:45 fade q 0.002 0.22 0.2");
    const Samples snare = soxSound("synth 0.16 noise lowpass 7000 fade q 0.001 0.16 0.15");
    const Samples hat = soxSound("synth 0.05 noise highpass 7000 fade q 0.001 0.05 0.045");
    const Samples chord = soxSound("synth 7.78 sine 220 synth 7.78 sine mix 261.63 synth 7.78 sine mix 329.63");
    const double bassHz[] = {55.0, 65.41, 73.42, 49.0};
    if (kick.empty() || snare.empty() || hat.empty() || chord.empty()) return {};
    constexpr double kEighth = 60.0 / 125.0 / 2.0, kLeadIn = 0.1;  // the bed alone before the first hit
    std::vector<double> mix(size_t((kLeadIn + 7.68) * kRate), 0.0);
    mixIn(mix, chord, 0, 0.12);
    for (int bar = 0; bar < 4; ++bar) {
        const Samples bass = soxSound("synth 1.92 sine " + std::to_string(bassHz[bar]) + " fade q 0.01 1.92 0.05");
        if (bass.empty()) return {};
        mixIn(mix, bass, size_t(bar * 8 * kEighth * kRate), 0.3);
        for (int e = 0; e < 8; ++e) {
            const double at = kLeadIn + (bar * 8 + e) * kEighth;
            const Samples& hit = e % 4 == 0 ? kick : e % 4 == 2 ? snare : hat;
            mixIn(mix, hit, size_t(at * kRate), e % 4 == 0 ? 0.9 : e % 4 == 2 ? 0.45 : 0.3);
            hits->push_back(at);
        }
    }
    Samples out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = test::clip16(mix[i]);
    return out;
}

// Onsets this close apart are told apart (a few hops of the spectral flux).
constexpr double kCloseApart = 0.008;

// The seconds from `hit` to a second onset 15-60 ms after it at least `share` as strong, 0 when
// there is none.
double secondOnsetAfter(const std::vector<Onset>& onsets, const Onset& hit, double share) {
    for (const Onset& o : onsets)
        if (o.seconds >= hit.seconds + 0.015 && o.seconds <= hit.seconds + 0.060 && o.strength >= share * hit.strength)
            return o.seconds - hit.seconds;
    return 0.0;
}

TEST_F(StretcherJob, DrumHitsStayOnTheBeatAndKeepTheirAttack) {
    if (!wav::testing::soxInstalled()) GTEST_SKIP() << "sox is not installed";
    std::vector<double> hits;
    const Samples loop = drumLoopOverChords(&hits);
    ASSERT_FALSE(loop.empty());
    // The yardstick finds every hit of the loop itself, each where it was placed.
    const auto before = onsetsOf(loop);
    ASSERT_EQ(before.size(), hits.size());
    double weakest = 1e9;
    for (size_t i = 0; i < hits.size(); ++i) {
        ASSERT_NEAR(before[i].seconds, hits[i], 0.015) << i;
        weakest = std::min(weakest, before[i].strength);
    }
    put("loop.wav", test::wavBytes(loop));
    for (const float f : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(Stretcher("c:\\loop.wav", "c:\\out.wav", f, ""), 0);
        const Samples out = checkedOutput("out.wav", 44, expectedM(2 * int64_t(loop.size()), f));
        // Every hit heard within 40 ms of its stretched place, at least half as sharp as in the
        // loop (not smeared by a repeated or blended attack).
        const auto after = onsetsOf(out, 0.5 * weakest);
        for (size_t i = 0; i < before.size(); ++i) {
            const double at = f * before[i].seconds;
            double sharpest = 0.0;
            for (const Onset& o : after)
                if (std::abs(o.seconds - at) <= 0.040) sharpest = std::max(sharpest, o.strength);
            EXPECT_GE(sharpest, 0.5 * before[i].strength) << "hit " << i << " at " << at << " s";
        }
        // Heard once where most periods repeat: no second onset 15-60 ms after a hat or a snare
        // at least 0.6 as strong as the hit itself (a repeated period or chord unit holding the
        // attack plays it again that much later), where the loop has none. The kicks' falling
        // pitch gives such a rise when stretched by any factor, 0.75 too, where nothing repeats.
        if (f < 2.0f) continue;
        const auto closeBefore = onsetsOf(loop, 0.5 * weakest, kCloseApart);
        const auto closeAfter = onsetsOf(out, 0.5 * weakest, kCloseApart);
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(secondOnsetAfter(closeBefore, before[i], 0.6), 0.0) << "hit " << i;
            if (i % 4 == 0) continue;  // a kick
            const Onset* heard = nullptr;
            for (const Onset& o : closeAfter)
                if (std::abs(o.seconds - f * before[i].seconds) <= 0.040 && (!heard || o.strength > heard->strength))
                    heard = &o;
            if (!heard) continue;  // a hit not heard is reported above
            EXPECT_EQ(secondOnsetAfter(closeAfter, *heard, 0.6), 0.0)
                << "hit " << i << " at " << heard->seconds << " s heard twice";
        }
    }
}

// A chord made by sox keeps every note at its pitch when stretched: within a few cents, heard as
// in tune (a note of a chord repeated over a period that does not fit it drifts by tens).
TEST_F(StretcherJob, AStretchedChordKeepsItsPitch) {
    if (!wav::testing::soxInstalled()) GTEST_SKIP() << "sox is not installed";
    const double notes[] = {196.0, 246.94, 293.66};
    const Samples chord = soxSound("synth 3 sine 196 synth 3 sine mix 246.94 synth 3 sine mix 293.66");
    ASSERT_FALSE(chord.empty());
    put("chord.wav", test::wavBytes(chord));
    for (const float f : {0.75f, 1.25f, 2.0f}) {
        SCOPED_TRACE(f);
        ASSERT_EQ(Stretcher("c:\\chord.wav", "c:\\out.wav", f, ""), 0);
        const Samples out = checkedOutput("out.wav", 44, expectedM(2 * int64_t(chord.size()), f));
        const test::Spectrum spectrum(out, out.size() / 2 - 16384, 32768);
        for (const double hz : notes) EXPECT_NEAR(test::cents(spectrum.peakNear(hz).first, hz), 0.0, 8.0) << hz;
    }
}

}  // namespace
}  // namespace yx::stretch
