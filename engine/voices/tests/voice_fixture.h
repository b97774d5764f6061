// An engine on the fake platform with its voices on the virtual sound device: files come
// from memory, the device clock moves only when the test steps it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tests/engine_test_support.h"
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"

namespace yx::engine::testing {

class MemoryMappedFile final : public MappedFile {
public:
    explicit MemoryMappedFile(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
    const uint8_t* data() const override { return bytes_->data(); }
    size_t size() const override { return bytes_->size(); }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// Files by name; a mapped file keeps its bytes even when the name is given new ones.
class MemoryFiles {
public:
    void put(const std::string& name, std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> g(m_);
        files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    }
    std::unique_ptr<MappedFile> map(std::string_view name) {
        std::lock_guard<std::mutex> g(m_);
        auto it = files_.find(std::string(name));
        if (it == files_.end() || it->second->empty()) return nullptr;
        return std::make_unique<MemoryMappedFile>(it->second);
    }

private:
    std::mutex m_;
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files_;
};

// Bytes whose 16-bit samples never repeat within 64 K samples and are never 0.
inline std::vector<uint8_t> patternBytes(size_t n, int seed = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(((i / 2) * 7 + size_t(seed) * 13 + (i & 1) * 91) % 251 + 1);
    return b;
}

class VoiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(useVirtualSound(config()));
        voices().seams().mapFile = [this](std::string_view name) { return files.map(name); };
        ASSERT_EQ(engine.init(1, false) & kStatusNoBuffers, 0);
    }
    void TearDown() override { engine.end(); }
    virtual snd::VirtualConfig config() { return quietSound(); }

    Voices& voices() { return engine.voices(); }
    VoiceRecord& voice(int v) { return engine.voices().voice(v); }
    snd::Buffer& buffer(int v) { return *engine.voices().voice(v).buffer; }
    // Steps the device clock and runs the host's DPlayUpdate.
    void step(uint32_t frames) {
        snd::virtualBackend().advanceFrames(frames);
        voices().update();
    }
    // A copy of the voice buffer's bytes.
    std::vector<uint8_t> contents(int v) {
        snd::Result locked{};
        auto out = bufferBytes(buffer(v), locked);
        EXPECT_EQ(locked, snd::Result::Ok);
        return out;
    }

    FakePlatform platform;
    MemoryFiles files;
    Engine engine{platform};
};

}  // namespace yx::engine::testing
