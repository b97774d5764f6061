// A scripted looping buffer for the stream player's tests: the test sets the cursors and
// reads back what was locked and written.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/stream/stream_player.h"

namespace yx::snd::testing {

// Shared through a shared_ptr by the test and every FakeOutput its factory makes, so cursors and
// availability set by the test reach the player, and what the player locked and wrote can be read
// back. FakeOutput takes mutex for each access.
struct FakeState {
    std::mutex mutex;
    bool deviceAvailable = true;
    bool bufferAvailable = true;
    int deviceAttempts = 0;
    std::vector<uint8_t> memory;
    // Byte cursors into memory, which the test sets through setCursor. They are not wrapped at the
    // buffer size.
    uint32_t play = 0, write = 0;
    bool playing = false;
    uint32_t frequency = 0;
    int32_t volume = 0, pan = 0;
    // One record per lock call: the requested offset and length, and whether the region came back
    // in one piece or in two around the buffer's end.
    struct Lock {
        uint32_t offset, bytes;
        int pieces;
    };
    std::vector<Lock> locks;

    // The write cursor is always put 4 bytes after the play cursor. For example, setCursor(100)
    // gives play 100 and write 104.
    void setCursor(uint32_t p) {
        std::lock_guard<std::mutex> l(mutex);
        play = p;
        write = p + 4;
    }
    size_t lockCount() {
        std::lock_guard<std::mutex> l(mutex);
        return locks.size();
    }
};

class FakeOutput final : public StreamOutput {
  public:
    explicit FakeOutput(std::shared_ptr<FakeState> s) : s_(std::move(s)) {}
    bool openDevice() override {
        std::lock_guard<std::mutex> l(s_->mutex);
        ++s_->deviceAttempts;
        return s_->deviceAvailable;
    }
    bool createBuffer(uint32_t bytes, const snd::WaveFormat&) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        if (!s_->bufferAvailable) return false;
        // The buffer starts as zeros, so any part of it that was never written reads back as zero.
        // The format argument is not used.
        s_->memory.assign(bytes, 0);
        return true;
    }
    bool lock(uint32_t offset, uint32_t bytes, snd::LockRegions& out) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        const uint32_t size = static_cast<uint32_t>(s_->memory.size());
        // The first piece runs at most to the buffer's end, and the rest wraps to offset 0. For
        // example, size 1000, offset 900 and 250 bytes give 100 bytes at 900 and 150 at 0. The
        // offset is expected to lie inside the buffer.
        const uint32_t first = std::min(bytes, size - offset);
        out = snd::LockRegions{s_->memory.data() + offset, first, nullptr, 0};
        if (bytes > first) out.ptr2 = s_->memory.data(), out.bytes2 = bytes - first;
        s_->locks.push_back({offset, bytes, out.bytes2 ? 2 : 1});
        return true;
    }
    // Locked regions point straight into memory, so there is nothing to publish.
    void unlock(const snd::LockRegions&) override {}
    bool playLooping() override {
        std::lock_guard<std::mutex> l(s_->mutex);
        return s_->playing = true;
    }
    void stop() override {
        std::lock_guard<std::mutex> l(s_->mutex);
        s_->playing = false;
    }
    // Puts the play cursor back to 0, which leaves the write cursor at 4.
    void rewind() override { s_->setCursor(0); }
    bool cursors(uint32_t& play, uint32_t& write) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        play = s_->play;
        write = s_->write;
        return true;
    }
    void setFrequency(uint32_t hz) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        s_->frequency = hz;
    }
    void setVolume(int32_t v) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        s_->volume = v;
    }
    void setPan(int32_t p) override {
        std::lock_guard<std::mutex> l(s_->mutex);
        s_->pan = p;
    }

  private:
    std::shared_ptr<FakeState> s_;
};

// Each factory call builds a new FakeOutput over the same state, so a close and a reopen keep
// talking to the state the test holds.
inline StreamOutputFactory fakeFactory(std::shared_ptr<FakeState> s) {
    return [s] { return std::unique_ptr<StreamOutput>(new FakeOutput(s)); };
}

}  // namespace yx::snd::testing
