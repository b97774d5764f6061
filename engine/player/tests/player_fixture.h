// An engine on the fake platform whose own files (the player file, renders, recordings)
// are real files under a private root, with its voices on the virtual sound device.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::engine::testing {

inline std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}
inline std::vector<int16_t> samplesOf(const std::vector<uint8_t>& b, size_t from = 0) {
    std::vector<int16_t> s((b.size() - from) / 2);
    std::memcpy(s.data(), b.data() + from, s.size() * 2);
    return s;
}
// A sine of the given period in samples.
inline std::vector<int16_t> sine(size_t n, double period, double amplitude = 12000) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * double(i) / period)));
    return s;
}
// A 44-byte PCM WAV image.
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
// The shortest lag in 20..200 samples whose autocorrelation over [from, to) is a local
// peak within 10% of the strongest (the fundamental period).
inline double meanPeriod(const std::vector<int16_t>& s, size_t from, size_t to) {
    std::vector<double> r(202, 0);
    double best = 0;
    for (int lag = 19; lag <= 201; ++lag) {
        double sum = 0;
        for (size_t i = from; i + size_t(lag) < to; ++i) sum += double(s[i]) * double(s[i + size_t(lag)]);
        r[size_t(lag)] = sum;
        best = std::max(best, sum);
    }
    for (int lag = 20; lag <= 200; ++lag)
        if (r[size_t(lag)] >= 0.9 * best && r[size_t(lag)] >= r[size_t(lag - 1)] && r[size_t(lag)] >= r[size_t(lag + 1)])
            return lag;
    return 0;
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("zul32d5_player_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        ASSERT_TRUE(sys::createFolderTree(platform.temp));
        snd::selectBackend(snd::BackendKind::Virtual);
        snd::VirtualConfig c;
        c.recordOutput = false;
        ASSERT_TRUE(snd::virtualBackend().reset(c));
        platform.realThreads = threaded();
        ASSERT_EQ(engine.init(1, threaded()) & kStatusNoBuffers, 0);
    }
    void TearDown() override {
        engine.end();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // True: the engine runs its own thread.
    virtual bool threaded() { return false; }

    Player& player() { return engine.player(); }
    intptr_t word(const char* w, intptr_t v = 0) { return engine.renderer().effectWord(w, v); }
    std::string playerFile() { return engine.tempName(1); }
    // Writes raw 16-bit samples as the prepared player file and loads it without playing.
    void loadRaw(const std::vector<int16_t>& s) {
        ASSERT_TRUE(sys::writeFileAtomic(playerFile(), s.data(), s.size() * 2));
        word("KonvertMode", 3);
        ASSERT_EQ(player().load("", kReloadPrepared, 0, 0, 0), 0);
        word("KonvertMode", 0);
    }
    // One feed of `bytes` at ring offset 0; returns the output ring's samples.
    std::vector<int16_t> feedOnce(int32_t bytes) {
        player().feed(bytes, 0);
        const auto* out = reinterpret_cast<const int16_t*>(engine.buffers().playerOut.get());
        return std::vector<int16_t>(out, out + bytes / 2);
    }
    std::vector<uint8_t> fileBytes(const std::string& windowsPath) {
        return sys::readWholeFile(windowsPath).value_or(std::vector<uint8_t>{});
    }
    bool logHas(const std::string& part) {
        for (const auto& l : platform.logLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path root_;
    FakePlatform platform;
    Engine engine{platform};
};

}  // namespace yx::engine::testing
