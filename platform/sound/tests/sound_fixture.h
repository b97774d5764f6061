// Shared by the sound tests: a fresh virtual device per test and small buffer helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"

namespace yx::snd::testing {

// Each test gets the virtual backend reset to a chosen config; the device is opened on first use,
// and buffers made through makeBuffer stay alive until TearDown.
class VirtualSound : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith(VirtualConfig{}); }
    // A test may call this again with another config, but only before it has opened a device:
    // reset reports false when a device or buffer is still alive.
    void SetUpWith(const VirtualConfig& cfg) {
        selectBackend(BackendKind::Virtual);
        ASSERT_TRUE(virtualBackend().reset(cfg)) << "a device or buffer outlived the previous test";
    }
    void TearDown() override {
        // Buffers are dropped before the device they came from, so neither is alive when the next
        // SetUp resets the backend.
        buffers_.clear();
        device_.reset();
    }

    Device& device() {
        // Opened once and kept for the rest of the test; a failed open is reported without
        // stopping the test.
        if (!device_) {
            EXPECT_EQ(createDevice(device_), Result::Ok);
        }
        return *device_;
    }

    // A 16-bit buffer at 44100 Hz holding the given samples (interleaved when stereo).
    std::shared_ptr<Buffer> makeBuffer(const std::vector<int16_t>& samples, uint16_t channels = 1) {
        BufferDesc d;
        d.format = pcmFormat(44100, channels, 16);
        // Two bytes per 16-bit sample, counting both channels when stereo: 4410 samples give 8820
        // bytes.
        d.bytes = static_cast<uint32_t>(samples.size() * 2);
        std::shared_ptr<Buffer> b;
        EXPECT_EQ(device().createBuffer(d, b), Result::Ok);
        // On failure the null buffer is returned and not kept.
        if (!b) return b;
        write(*b, 0, samples);
        buffers_.push_back(b);
        return b;
    }

    static void write(Buffer& b, uint32_t offset, const std::vector<int16_t>& samples) {
        LockRegions r;
        ASSERT_EQ(b.lock(offset, static_cast<uint32_t>(samples.size() * 2), r), Result::Ok);
        // The lock may hand back the range in two pieces when it wraps past the buffer's end; the
        // first piece takes the leading bytes1 of the samples and the second takes the rest.
        std::memcpy(r.ptr1, samples.data(), r.bytes1);
        if (r.bytes2) std::memcpy(r.ptr2, reinterpret_cast<const uint8_t*>(samples.data()) + r.bytes1, r.bytes2);
        ASSERT_EQ(b.unlock(r), Result::Ok);
    }

    // Mixes n frames and returns them (interleaved stereo).
    static std::vector<int16_t> mix(uint32_t n) {
        // Drops whatever was recorded before, so only the n frames mixed here come back, 2n
        // values.
        virtualBackend().takeRecorded();
        virtualBackend().advanceFrames(n);
        return virtualBackend().takeRecorded();
    }

    static uint32_t playCursor(const Buffer& b) {
        uint32_t play = 0, write = 0;
        EXPECT_EQ(b.getCurrentPosition(&play, &write), Result::Ok);
        return play;
    }

    std::unique_ptr<Device> device_;
    std::vector<std::shared_ptr<Buffer>> buffers_;
};

// Every second value starting at ch, 0 for left and 1 for right: {1,2,3,4} with ch 1 gives {2,4}.
inline std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int ch) {
    std::vector<int16_t> r;
    for (size_t i = static_cast<size_t>(ch); i < stereo.size(); i += 2) r.push_back(stereo[i]);
    return r;
}

}  // namespace yx::snd::testing
