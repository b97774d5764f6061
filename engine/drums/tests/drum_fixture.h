// An engine on the fake platform with its voices on the virtual sound device and the drum
// machine's files as real files under a private root. Pad files are mapped as heap copies
// so that a read past a pad's end is caught by the address sanitizer. The host's matrix and
// loop table are plain vectors of the host's layout.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/samplegen/signals.h"
#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sys/files.h"

namespace yx::engine::testing {

// A pad sound: an impulse at frame 0, then silence.
inline std::vector<int16_t> impulsePad(size_t frames, int16_t value = 20000) {
    return samplegen::clicks(frames, {0}, value);
}

class DrumFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.create("zul32d5_drums", platform.temp));
        snd::VirtualConfig c;
        c.recordOutput = recordOutput();
        ASSERT_TRUE(useVirtualSound(c));
        engine.typ(typeCode());
        engine.typ(0);  // mix mode 0: the note lengths follow the tempo mode
        engine.voices().seams().mapFile = [](std::string_view path) -> std::unique_ptr<MappedFile> {
            auto bytes = sys::readWholeFile(path);
            if (!bytes || bytes->empty()) return nullptr;
            return std::make_unique<HeapMappedFile>(std::move(*bytes));
        };
        ASSERT_EQ(engine.init(1, false) & kStatusNoBuffers, 0);
        matrix.assign(size_t(kMatrixRows) * kMatrixColumns, 0);
    }
    void TearDown() override {
        word("DrumPlayStop");
        engine.end();
        root_.remove();
    }
    virtual int32_t typeCode() { return 0; }
    virtual bool recordOutput() { return false; }

    DrumMachine& drums() { return engine.drums(); }
    intptr_t word(const char* w, intptr_t v = 0, int32_t index = 0) { return drums().word(w, v, index); }
    intptr_t pointerWord(const char* w, const void* p) { return drums().word(w, reinterpret_cast<intptr_t>(p), 0); }
    std::string padFile(int pad) { return engine.tempName(kDrumFirstTempName + pad); }
    void putPad(int pad, const std::vector<int16_t>& s) {
        ASSERT_TRUE(sys::writeFileAtomic(padFile(pad), s.data(), s.size() * 2));
    }
    void hit(int row, int pad, int step) { matrix[size_t(row) * kMatrixColumns + size_t(pad)] |= uint16_t(1u << step); }
    void useMatrix() { pointerWord("ADrum", matrix.data()); }
    int32_t barBytes() const { return engine.sizes().noteLengths[kBarStereoBytes]; }
    int32_t sixteenthBytes() const { return engine.sizes().sixteenthStereoBytes(); }
    // Renders n bytes for position P into a fresh buffer; returns the interleaved samples.
    std::vector<int16_t> renderAt(int32_t position, int32_t n) {
        std::vector<int16_t> out(size_t(n / 2), 0);
        drums().render(reinterpret_cast<uint8_t*>(out.data()), n, 0, n, position);
        return out;
    }
    // Frames whose left or right sample is not 0.
    static std::vector<size_t> soundingFrames(const std::vector<int16_t>& stereo, int channel = -1) {
        std::vector<size_t> at;
        for (size_t f = 0; f * 2 + 1 < stereo.size(); ++f) {
            const bool l = stereo[2 * f] != 0, r = stereo[2 * f + 1] != 0;
            if ((channel < 0 && (l || r)) || (channel == 0 && l) || (channel == 1 && r)) at.push_back(f);
        }
        return at;
    }

    FakePlatform platform;
    Engine engine{platform};
    std::vector<uint16_t> matrix;
    EngineFileRoot root_;
};

}  // namespace yx::engine::testing
