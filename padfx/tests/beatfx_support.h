// Shared helpers of the pad effect tests: a private root folder with a constants file in
// the system folder, and fresh threads (the random generator starts at seed 1 in each).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "padfx/reverb/pattern/pattern.h"

namespace yx::padfx::test {

// Runs fn in a new thread and waits for it.
void inFreshThread(const std::function<void()>& fn);

// Our generated constants file.
std::string defaultConstantsText();

// Initialises the chain from `path` in a fresh thread, runs `setup` and renders `in`.
std::vector<int16_t> renderFresh(const std::string& path, std::vector<int16_t> in, const std::function<void()>& setup);
// The same set-up in a fresh thread, then `stages` run by hand over the whole buffer as
// floats, written back and faded as the chain does.
std::vector<int16_t> floatReferenceFresh(const std::string& path, const std::vector<int16_t>& in,
                                         const std::function<void()>& setup,
                                         const std::function<void(std::vector<float>&)>& stages);

// Our generated constants, read and validated.
pattern::Constants ourConstants();
// The wet part of an impulse response of the reverb stage alone (preset, host decay value
// 0..1000, pre-delay in samples), computed in a fresh thread.
std::vector<float> wetResponse(int preset, int32_t time, int32_t preDelay, size_t length, float amplitude = 10000.0f);

// Deterministic test signals.
std::vector<int16_t> noise(size_t n, uint32_t seed = 12345, int amplitude = 32767);
std::vector<int16_t> constant(size_t n, int16_t value);
std::vector<int16_t> impulse(size_t n, int16_t value, size_t at = 0);
// A decaying sine "drum hit": 1 s at 44100 Hz.
std::vector<int16_t> drumHit(size_t n = 44100);

// SHA-256 of a byte buffer, as lower-case hex.
std::string sha256Hex(const void* data, size_t size);

// The buffer after the tail fade alone.
std::vector<int16_t> faded(std::vector<int16_t> s);

class BeatfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the constants file in the system folder.
    void writeConstants(const std::string& text);
    // system folder + "pattern.dat", as the host passes it.
    std::string constantsPath() const;
    std::filesystem::path root_;
};

}  // namespace yx::padfx::test
