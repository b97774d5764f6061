// An engine on the fake platform with its voices on the virtual sound device and the drum
// machine's files as real files under a private root. Pad files are mapped as heap copies
// so that a read past a pad's end is caught by the address sanitizer. The host's matrix and
// loop table are plain vectors of the host's layout.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/samplegen/signals.h"
#include "engine/drums/drums.h"
#include "engine/engine.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::engine::testing {

class HeapMappedFile final : public MappedFile {
public:
    explicit HeapMappedFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const uint8_t* data() const override { return bytes_.data(); }
    size_t size() const override { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}
inline std::vector<int16_t> samplesOf(const std::vector<uint8_t>& b, size_t from = 0) {
    std::vector<int16_t> s((b.size() - std::min(from, b.size())) / 2);
    if (!s.empty()) std::memcpy(s.data(), b.data() + from, s.size() * 2);
    return s;
}
// A pad sound: an impulse at frame 0, then silence.
inline std::vector<int16_t> impulsePad(size_t frames, int16_t value = 20000) {
    return samplegen::clicks(frames, {0}, value);
}
// A 44-byte PCM WAV image (44100 Hz).
inline std::vector<uint8_t> wavImage(const std::vector<int16_t>& s, uint16_t channels = 1) {
    std::vector<uint8_t> w(44 + s.size() * 2);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(w.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(w.data() + at, &v, 2); };
    std::memcpy(w.data(), "RIFF", 4);
    put32(4, uint32_t(w.size() - 8));
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, 44100);
    put32(28, 44100u * 2 * channels);
    put16(32, uint16_t(2 * channels));
    put16(34, 16);
    std::memcpy(w.data() + 36, "data", 4);
    put32(40, uint32_t(s.size() * 2));
    std::memcpy(w.data() + 44, s.data(), s.size() * 2);
    return w;
}

class DrumFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("zul32d5_drums_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        ASSERT_TRUE(sys::createFolderTree(platform.temp));
        snd::selectBackend(snd::BackendKind::Virtual);
        snd::VirtualConfig c;
        c.recordOutput = recordOutput();
        ASSERT_TRUE(snd::virtualBackend().reset(c));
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
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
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
    std::filesystem::path root_;
};

}  // namespace yx::engine::testing
