// Reading the editor's files and writing the mixdown.
#include <gtest/gtest.h>

#include <filesystem>

#include "editorctrl/engine/clip_file.h"
#include "editorctrl/engine/tests/editor_test_support.h"

namespace yx::editor::testing {
namespace {

// A canonical 44-byte header (44100 Hz, 16-bit) whose form tag at bytes 8..11 is overwritten, so
// tests can build a RIFF that isn't WAVE.
std::string header(uint16_t channels, uint32_t dataSize, const char* wave = "WAVE") {
    auto h = wav::canonicalHeader(wav::pcmFormat(44100, channels, 16), dataSize);
    std::memcpy(h.data() + 8, wave, 4);
    return std::string(h.begin(), h.end());
}

using EditorFiles = EditorFixture;

// Files under 44 bytes are refused, and bytes without a header load as raw mono with an odd last
// byte dropped. A header announcing less data than present is taken at its word (100 bytes give 50
// frames). One announcing more is refused, as are 0 or 3 channels. A partial last frame is
// dropped: 398 stereo bytes give 99 frames.
TEST_F(EditorFiles, LoadTakesHeaderedAndRawFilesAndRefusesBrokenOnes) {
    const auto r100 = ramp(100);
    const auto st100 = ramp(100, 2);
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        int channels;
        int64_t frames;
        std::vector<int16_t> first;  // the leading samples expected
    };
    const Case cases[] = {
        {"43 bytes", std::string(43, 'x'), false, 0, 0, {}},
        {"44 raw bytes", bytesOf(ramp(22)), true, 1, 22, ramp(22)},
        {"an odd raw size", bytesOf(r100) + "z", true, 1, 100, r100},
        {"RIFF without WAVE", header(1, 200, "WAVX") + bytesOf(r100), false, 0, 0, {}},
        {"stereo, 400 data bytes", header(2, 400) + bytesOf(st100), true, 2, 100, st100},
        {"stereo, a partial frame", header(2, 398) + bytesOf(st100).substr(0, 398), true, 2, 99, {}},
        {"mono, a partial frame", header(1, 201) + bytesOf(r100) + "z", true, 1, 100, r100},
        {"less announced than present", header(1, 100) + bytesOf(r100), true, 1, 50, {}},
        {"no channels", header(0, 200) + bytesOf(r100), false, 0, 0, {}},
        {"three channels", header(3, 198) + bytesOf(r100).substr(0, 198), false, 0, 0, {}},
        {"more announced than present", header(1, 0x7FFFFFFF) + std::string(6, '\0'), false, 0, 0, {}},
        {"one byte short", header(1, 200) + bytesOf(r100).substr(0, 199), false, 0, 0, {}},
        {"no data", header(2, 0), true, 2, 0, {}},
    };
    for (const Case& c : cases) {
        freshEngine();
        root_.writeNative("docs/in.wav", c.bytes);
        // A fresh view, so renders and range reflect only this load.
        view = RecordingView();
        EXPECT_EQ(engine.load(path("in.wav")), c.ok) << c.what;
        EXPECT_EQ(engine.loaded(), c.ok) << c.what;
        if (!c.ok) continue;
        const SampleRecord* s = engine.findSample(path("in.wav"));
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->channels, c.channels) << c.what;
        EXPECT_EQ(s->frames, c.frames) << c.what;
        // data holds the interleaved samples, frames × channels of them.
        EXPECT_EQ(s->data.size(), size_t(c.frames * c.channels)) << c.what;
        if (!c.first.empty()) {
            EXPECT_EQ(s->data, c.first) << c.what;
        }
        EXPECT_EQ(engine.totals().frames, c.frames) << c.what;
        // Stereo is reported only when there are frames, so an empty stereo file counts as mono.
        EXPECT_EQ(engine.totals().stereo, c.frames > 0 && c.channels == 2) << c.what;
        EXPECT_EQ(engine.tracks()[0].clips.size(), c.frames > 0 ? 1u : 0u) << c.what;
        // A load shows the whole document in the view and renders once.
        EXPECT_EQ(view.current, (ViewRange{0, c.frames, c.frames, 0})) << c.what;
        EXPECT_EQ(view.renders, 1) << c.what;
    }
}

// The announced 0x7FFFFFFF bytes exceed the given total size, so the reader answers DataMissing
// after one read, the header, and holds no data.
TEST_F(EditorFiles, TheReaderRefusesAnOversizedAnnouncementBeforeReadingData) {
    const std::string bytes = header(1, 0x7FFFFFFF) + std::string(6, '\0');
    int reads = 0;
    // The callback reads up to n bytes at offset and returns the count, 0 past the end; the second
    // argument is the total size.
    const auto r = readClip(
        [&](uint64_t offset, void* buffer, size_t n) -> int64_t {
            ++reads;
            if (offset >= bytes.size()) return 0;
            n = std::min(n, bytes.size() - size_t(offset));
            std::memcpy(buffer, bytes.data() + offset, n);
            return int64_t(n);
        },
        bytes.size());
    EXPECT_EQ(r.error, ClipReadError::DataMissing);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(r.sample.data.empty());
}

// The document is one clip named by its path, at frame 0, gain 1, its length in seconds taken at
// 44100 Hz. There is no selection, and the cursor is visible at 0.
TEST_F(EditorFiles, ALoadedDocumentIsOneClipWithTheCursorAtTheStart) {
    loadMono(ramp(1000));
    ASSERT_EQ(engine.tracks().size(), 1u);
    const Clip& c = engine.tracks()[0].clips.at(0);
    EXPECT_EQ(c.name, path("doc.raw"));
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.length, 1000);
    EXPECT_EQ(c.offset + c.rest, 0);
    EXPECT_EQ(c.gain, 1.0f);
    EXPECT_DOUBLE_EQ(c.lengthSeconds, 1000 / 44100.0);
    EXPECT_FALSE(engine.selection().exists());
    EXPECT_EQ(engine.cursor().position, 0);
    EXPECT_TRUE(engine.cursor().visible);

    // A failed load keeps the document: it still saves as before.
    select(100, 200);
    ASSERT_EQ(engine.cut(), Refusal::None);
    const auto before = saved();
    root_.writeNative("docs/bad.wav", header(3, 4) + "abcd");
    EXPECT_FALSE(engine.load(path("bad.wav")));
    EXPECT_EQ(saved(), before);
    // The 100-frame cut survives the failed load: 1000 - 100 = 900 samples.
    EXPECT_EQ(samplesOf(before).size(), 900u);
}

// Mono saves headerless (2000 bytes for 1000 frames); stereo saves with a header identical to the
// input image and reloads as stereo.
TEST_F(EditorFiles, SavesMonoRawAndStereoWithAHeaderThatReloadsAsStereo) {
    const auto mono = ramp(1000);
    loadMono(mono);
    const std::string m = saved();
    EXPECT_EQ(m.size(), 2000u);
    EXPECT_EQ(samplesOf(m), mono);  // an unedited clip saves bit-exact

    const auto st = ramp(500, 2);
    loadBytes(wavOf(st, 2), "st.wav");
    const std::string s = saved();
    EXPECT_EQ(s, wavOf(st, 2));
    root_.writeNative("docs/again.wav", s);
    ASSERT_TRUE(engine.load(path("again.wav")));
    EXPECT_TRUE(engine.totals().stereo);
    EXPECT_EQ(engine.totals().frames, 500);
    EXPECT_EQ(saved(), wavOf(st, 2));
}

TEST_F(EditorFiles, PanVolumeAndGainScaleWithHalvesAwayFromZero) {
    const std::vector<int16_t> st{1000, -2000, 3, -3, 32767, -32768};
    struct Case {
        const char* what;
        float pan, volume, gain;
        std::vector<int16_t> want;
    };
    const Case cases[] = {
        {"defaults are unity", kDefaultPan, kDefaultVolume, 1.0f, st},
        {"pan 0 keeps only the right", 0.0f, kDefaultVolume, 1.0f, {0, -2000, 0, -3, 0, -32768}},
        {"pan 1 keeps only the left", 1.0f, kDefaultVolume, 1.0f, {1000, 0, 3, 0, 32767, 0}},
        {"pan 0.25 halves the left", 0.25f, kDefaultVolume, 1.0f, {500, -2000, 2, -3, 16384, -32768}},
        {"half the volume", kDefaultPan, 0.33f, 1.0f, {500, -1000, 2, -2, 16384, -16384}},
        {"gain 2 clamps", kDefaultPan, kDefaultVolume, 2.0f, {2000, -4000, 6, -6, 32767, -32768}},
    };
    for (const Case& c : cases) {
        loadBytes(wavOf(st, 2), "st.wav");
        engine.tracks()[0].envelopes[kPan] = Envelope::withDefault(c.pan);
        engine.tracks()[0].envelopes[kVolume] = Envelope::withDefault(c.volume);
        engine.tracks()[0].clips[0].gain = c.gain;
        // Skips the 44-byte header.
        EXPECT_EQ(samplesOf(saved(), 44), c.want) << c.what;
    }
    // A mono document folds left and right back into one sample.
    std::vector<int16_t> mono{1000, -2000, 3, -3};
    // Padding to 30 frames makes 60 bytes; four frames would be 8 bytes, below the 44 the loader
    // needs.
    mono.resize(30, 0);
    loadMono(mono);
    // Pan 0 keeps only the right side, and the fold halves it: 1000 gives 500, 3 gives 1 and -3
    // gives -2.
    engine.tracks()[0].envelopes[kPan] = Envelope::withDefault(0.0f);
    const auto folded = samplesOf(saved());
    ASSERT_EQ(folded.size(), 30u);
    EXPECT_EQ(std::vector<int16_t>(folded.begin(), folded.begin() + 4), (std::vector<int16_t>{500, -1000, 1, -2}));
}

// A linear fade in on a constant 10000 over [1000, 2000) starts at 0, is near 5000 midway, is full
// again at 2000 and never falls frame to frame. Frame 990 lies outside the anchor, so it is
// untouched.
TEST_F(EditorFiles, AFadeRampsTheLevelFrameByFrame) {
    loadMono(std::vector<int16_t>(3000, 10000));
    select(1000, 2000);
    engine.fadeIn(0);
    const auto s = samplesOf(saved());
    ASSERT_EQ(s.size(), 3000u);
    EXPECT_EQ(s[990], 10000);
    EXPECT_EQ(s[1000], 0);
    EXPECT_NEAR(s[1500], 5000, 2);
    EXPECT_EQ(s[2000], 10000);
    EXPECT_EQ(s[2999], 10000);
    for (size_t i = 1001; i < 2000; ++i) ASSERT_GE(s[i], s[i - 1]) << i;
}

// A save fails with nothing loaded, with no selection for a selection save, or into a missing
// folder, which it doesn't create. A writer failing at any byte of the 60000 (30000 frames × 2)
// leaves the old file and no stray file.
TEST_F(EditorFiles, SaveReportsFailureAndLeavesTheTargetAlone) {
    EXPECT_FALSE(engine.save(path("out.raw"), true));  // nothing loaded
    EXPECT_FALSE(root_.existsNative("docs/out.raw"));
    loadMono(ramp(30000));
    EXPECT_FALSE(engine.save(path("out.raw"), false));  // no selected range
    EXPECT_FALSE(root_.existsNative("docs/out.raw"));
    EXPECT_FALSE(engine.save("c:\\nowhere\\out.raw", true));
    EXPECT_FALSE(std::filesystem::exists(root_.native("nowhere")));

    root_.writeNative("docs/out.raw", "the old file");
    for (size_t failAt : {size_t(0), size_t(1), size_t(20000), size_t(59999)}) {
        size_t written = 0;
        engine.setBlockWriter([&](sys::FileHandle h, const void* data, size_t n) {
            // k is how much of this block may still be written before failAt; the writer reports
            // success only for a complete block.
            const size_t k = std::min(n, failAt - std::min(failAt, written));
            if (k > 0 && sys::fileWrite(h, data, k) != int64_t(k)) return false;
            written += k;
            return k == n;
        });
        EXPECT_FALSE(engine.save(path("out.raw"), true)) << failAt;
        EXPECT_EQ(root_.readNative("docs/out.raw"), "the old file") << failAt;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root_.native("docs"))) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"doc.raw", "out.raw"})) << failAt;
    }
    // A writer that writes whole blocks, so the last save succeeds.
    engine.setBlockWriter([](sys::FileHandle h, const void* data, size_t n) { return sys::fileWrite(h, data, n) == int64_t(n); });
    EXPECT_EQ(samplesOf(saved()), ramp(30000));
}

}  // namespace
}  // namespace yx::editor::testing
