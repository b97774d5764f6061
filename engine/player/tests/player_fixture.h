// An engine on the fake platform whose own files (the player file, renders, recordings)
// are real files under a private root, with its voices on the virtual sound device.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/params/params.h"
#include "engine/player/player.h"
#include "engine/render/render.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sys/files.h"

namespace yx::engine::testing {

// A sine of the given period in samples.
inline std::vector<int16_t> sine(size_t n, double period, double amplitude = 12000) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * double(i) / period)));
    return s;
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
        ASSERT_TRUE(root_.create("zul32d5_player", platform.temp));
        ASSERT_TRUE(useVirtualSound());
        platform.realThreads = threaded();
        ASSERT_EQ(engine.init(1, threaded()) & kStatusNoBuffers, 0);
    }
    void TearDown() override {
        engine.end();
        root_.remove();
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

    EngineFileRoot root_;
    FakePlatform platform;
    Engine engine{platform};
};

}  // namespace yx::engine::testing
