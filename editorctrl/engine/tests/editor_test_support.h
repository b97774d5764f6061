// Shared pieces of the editor engine's tests: a recording view, ramp and impulse fixtures,
// raw and WAV images, and a fixture with a fresh "c:\" root and a fresh engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editorctrl/engine/editor_engine.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::editor::testing {

// Counts forced render passes and keeps the range the engine sets.
class RecordingView final : public ViewPort {
public:
    void forceRender() override { ++renders; }
    ViewRange range() const override { return current; }
    void setRange(const ViewRange& r) override {
        current = r;
        ++rangeSets;
    }
    int renders = 0;
    int rangeSets = 0;
    ViewRange current;
};

// Distinct values, so any misplaced frame shows: sample i (of channel c) = base + i + c x 7.
inline std::vector<int16_t> ramp(size_t frames, int channels = 1, int base = -15000) {
    std::vector<int16_t> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[i * size_t(channels) + size_t(c)] = int16_t(base + int(i % 30000) + c * 7);
    return s;
}

inline std::string bytesOf(const std::vector<int16_t>& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}
inline std::string wavOf(const std::vector<int16_t>& s, uint16_t channels) {
    const auto h = wav::canonicalHeader(wav::pcmFormat(44100, channels, 16), uint32_t(s.size() * 2));
    return std::string(h.begin(), h.end()) + bytesOf(s);
}
inline std::vector<int16_t> samplesOf(const std::string& bytes, size_t from = 0) {
    std::vector<int16_t> s((bytes.size() - std::min(from, bytes.size())) / 2);
    if (!s.empty()) std::memcpy(s.data(), bytes.data() + from, s.size() * 2);
    return s;
}

class EditorFixture : public sys::testing::TestRootFixture {
protected:
    void SetUp() override { engine.attachView(&view); }
    void freshEngine() {
        engine = EditorEngine();
        engine.attachView(&view);
    }
    // Writes c:\docs\<name> with the bytes and loads it.
    void loadBytes(const std::string& bytes, const std::string& name = "doc.raw") {
        root_.writeNative("docs/" + name, bytes);
        ASSERT_TRUE(engine.load(path(name))) << name;
    }
    void loadMono(const std::vector<int16_t>& s) { loadBytes(bytesOf(s)); }
    static std::string path(const std::string& name) { return "c:\\docs\\" + name; }
    // Selects frames [a, b) on track 0, as a drag does.
    void select(int64_t a, int64_t b) {
        Selection& s = engine.selection();
        s.selStart = framesToBars(a);
        s.selEnd = framesToBars(b);
        s.firstTrack = s.lastTrack = 0;
        s.rowFirst = -1;
    }
    // Saves the document (or the selection) and returns the file's bytes.
    std::string saved(bool whole = true) {
        EXPECT_TRUE(engine.save(path("out.raw"), whole));
        return root_.readNative("docs/out.raw");
    }

    RecordingView view;
    EditorEngine engine;
};

}  // namespace yx::editor::testing
