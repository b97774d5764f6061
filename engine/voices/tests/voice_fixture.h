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
#include "engine/tests/fake_platform.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"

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

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b(samples.size() * 2);
    std::memcpy(b.data(), samples.data(), b.size());
    return b;
}

// Bytes whose 16-bit samples never repeat within 64 K samples and are never 0.
inline std::vector<uint8_t> patternBytes(size_t n, int seed = 1) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(((i / 2) * 7 + size_t(seed) * 13 + (i & 1) * 91) % 251 + 1);
    return b;
}

class VoiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset(config()));
        voices().seams().mapFile = [this](std::string_view name) { return files.map(name); };
        ASSERT_EQ(engine.init(1, false) & kStatusNoBuffers, 0);
    }
    void TearDown() override {
        engine.end();
        engine.hooks() = EngineHooks{};
    }
    virtual snd::VirtualConfig config() {
        snd::VirtualConfig c;
        c.recordOutput = false;
        return c;
    }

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
        snd::LockRegions r;
        snd::Buffer& b = buffer(v);
        std::vector<uint8_t> out(b.size());
        EXPECT_EQ(b.lock(0, b.size(), r), snd::Result::Ok);
        std::memcpy(out.data(), r.ptr1, r.bytes1);
        snd::LockRegions none;
        none.ptr1 = r.ptr1;
        b.unlock(none);
        return out;
    }

    FakePlatform platform;
    MemoryFiles files;
    Engine engine{platform};
};

}  // namespace yx::engine::testing
