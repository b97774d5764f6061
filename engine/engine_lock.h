// The engine's seven locks. Each is re-entrant for its owner thread.
//
// Lock order (a thread holding a lock may only take locks further down this list):
//   RecordSave, Transfer, Refill -> Mix, VoiceStream -> Sound, Position -> Sound.
// Concretely: RefillLock before MixLock (the scheduler's skip fast-forward mixes while it
// holds RefillLock); VoiceStreamLock and PositionLock before SoundLock; SoundLock is
// innermost. Builds with YX_DEBUG_CHECKS assert the order on every lock().
#pragma once

#include <cstdint>
#include <mutex>

namespace yx::engine {

enum class LockId : uint8_t { RecordSave = 0, Transfer, Refill, Mix, VoiceStream, Position, Sound, Count };
const char* lockName(LockId id);

// Called on an order violation in checking builds (default: prints both names and aborts).
using LockOrderHandler = void (*)(LockId held, LockId wanted);
LockOrderHandler setLockOrderHandler(LockOrderHandler handler);

class EngineLock {
public:
    explicit EngineLock(LockId id) : id_(id) {}
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    LockId id() const { return id_; }

private:
    std::recursive_mutex mutex_;
    LockId id_;
};

// Scoped holder.
using EngineLockGuard = std::lock_guard<EngineLock>;

}  // namespace yx::engine
