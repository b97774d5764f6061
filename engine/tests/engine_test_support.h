// Set-up shared by the engine's test fixtures: the virtual sound device, a private file root
// that "c:\" maps to, heap-backed mapped files, and sample and WAV byte helpers.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_lock.h"
#include "engine/voices/voices.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::engine::testing {

// A mapped file that owns a heap copy of its bytes, so a read past its end is caught by the
// address sanitizer.
class HeapMappedFile final : public MappedFile {
public:
    explicit HeapMappedFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const uint8_t* data() const override { return bytes_.data(); }
    size_t size() const override { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
};

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}
// The 16-bit samples of b from byte `from` on.
inline std::vector<int16_t> samplesOf(const std::vector<uint8_t>& b, size_t from = 0) {
    std::vector<int16_t> s((b.size() - std::min(from, b.size())) / 2);
    if (!s.empty()) std::memcpy(s.data(), b.data() + from, s.size() * 2);
    return s;
}
// A 44-byte PCM WAV image (44100 Hz, 16 bits).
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

// The output-silent configuration: nothing the device plays is recorded.
inline snd::VirtualConfig quietSound() {
    snd::VirtualConfig c;
    c.recordOutput = false;
    return c;
}
// Selects the virtual sound device, reset to `config`.
[[nodiscard]] inline bool useVirtualSound(const snd::VirtualConfig& config = quietSound()) {
    snd::selectBackend(snd::BackendKind::Virtual);
    return snd::virtualBackend().reset(config);
}

// A copy of a sound buffer's bytes; `locked` receives the result of locking it (the copy
// is all zero when the lock fails).
inline std::vector<uint8_t> bufferBytes(snd::Buffer& b, snd::Result& locked) {
    snd::LockRegions r;
    std::vector<uint8_t> out(b.size());
    locked = b.lock(0, b.size(), r);
    if (r.ptr1 != nullptr) std::memcpy(out.data(), r.ptr1, r.bytes1);
    snd::LockRegions none;
    none.ptr1 = r.ptr1;
    b.unlock(none);
    return out;
}

// Sets every direct voice playing, as the host and the engine's areas do: the ring (907200
// bytes at `ring`) on the ring voice without a play limit, the drum and player voices on their
// own areas, and the file fileFor(k) on each other voice. Returns the voices whose file did
// not start.
inline std::vector<int> startEveryVoice(Engine& engine, const uint8_t* ring,
                                        const std::function<std::string(int)>& fileFor) {
    Voices& v = engine.voices();
    v.playBufferOnVoice(ring, 907200, kRingWindow, 1, kRingVoice);
    v.setRingPlayLimit(1 << 30);
    for (int k : {kDrumVoice, kPlayerVoice}) {
        EngineLockGuard g(engine.lock(LockId::VoiceStream));  // the engine thread may run
        v.stopVoice(k);
        v.start(k);
        VoiceRecord& r = v.voice(k);
        const std::span<uint8_t> src = k == kDrumVoice ? v.seams().drumBuffer() : v.seams().playerRing();
        r.srcBase = src.data();
        r.srcLength = int32_t(src.size());
        r.kind = k == kDrumVoice ? kKindDrum : kKindPlayer;
        v.prepareVoice(src.data(), 18900, 1, k);
        v.startVoice(k);
    }
    std::vector<int> notStarted;
    for (int k = 2; k <= kLastVoice; ++k) {
        if (k != kDrumVoice && k != kPlayerVoice && v.playFile(fileFor(k), 1, k) != 1) notStarted.push_back(k);
    }
    return notStarted;
}

// A fresh native folder <system temp>/<name>_<pid> that "c:\" maps to, holding the
// engine's temp folder.
class EngineFileRoot {
public:
    [[nodiscard]] bool create(const std::string& name, const std::string& tempFolder) {
        path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_, ec);
        return sys::configureRoot(path_.string()) && sys::createFolderTree(tempFolder);
    }
    void remove() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace yx::engine::testing
