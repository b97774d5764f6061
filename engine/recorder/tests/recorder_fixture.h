// An engine on the fake platform whose recorder writes real files under a private root,
// with the wave input of the virtual sound device delivering scripted capture data.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/recorder/recorder.h"
#include "engine/render/render.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sys/files.h"

namespace yx::engine::testing {

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    if (b.size() >= at + 4) std::memcpy(&v, b.data() + at, 4);
    return v;
}

class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.create("zul32d5_recorder", platform.temp));
        ASSERT_TRUE(sys::createFolderTree("c:\\takes\\"));
        ASSERT_TRUE(useVirtualSound(config()));
        engine.typ(typeCode());
        ASSERT_EQ(engine.init(1, false) & kStatusNoBuffers, 0);
    }
    void TearDown() override {
        engine.end();
        root_.remove();
    }
    virtual snd::VirtualConfig config() { return quietSound(); }
    virtual int32_t typeCode() { return 0; }

    Recorder& rec() { return engine.recorder(); }
    std::string tempFile() { return engine.tempFiles().name(EngineTempFiles::kRecord); }
    std::vector<uint8_t> fileBytes(const std::string& path) {
        return sys::readWholeFile(path).value_or(std::vector<uint8_t>{});
    }
    // Scripts the bytes and lets the device record them into the queued buffers.
    void capture(const std::vector<uint8_t>& bytes) {
        snd::virtualBackend().scriptCapture(bytes);
        snd::virtualBackend().captureBytes(uint32_t(bytes.size()));
    }
    // Test, init and start a recording into finalName.
    void startRecording(const std::string& finalName) {
        ASSERT_GE(rec().test(finalName.c_str()), 1);
        rec().init();
        ASSERT_TRUE(rec().inputOpen());
        rec().start();
    }

    FakePlatform platform;
    Engine engine{platform};
    EngineFileRoot root_;
    const std::string final_ = "c:\\takes\\take001.wav";
};

}  // namespace yx::engine::testing
