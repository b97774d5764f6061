/*
 * Each EngineLock wraps a recursive mutex. In builds with YX_DEBUG_CHECKS, lock and try_lock first
 * check a per-thread count of held locks to make sure no lock at or after the wanted one in LockId
 * order is held, and unlock lowers that count. A violation goes to a swappable handler, which by
 * default prints both names and aborts.
 */
#include "engine/engine_lock.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace yx::engine {
namespace {

void abortOnViolation(LockId held, LockId wanted) {
    std::fprintf(stderr, "engine lock order violated: %s taken while holding %s\n", lockName(wanted), lockName(held));
    std::abort();
}

std::atomic<LockOrderHandler> g_handler{&abortOnViolation};

#if defined(YX_DEBUG_CHECKS)
// How often this thread holds each lock (re-entry counts).
thread_local std::array<uint32_t, size_t(LockId::Count)> t_held{};

void checkOrder(LockId wanted) {
    if (t_held[size_t(wanted)] > 0) return;  // re-entry is always allowed
    // Re-entry has already returned, so any held lock at or after wanted is a violation. For
    // example, holding Sound and wanting Mix scans 3..6 and reports (Sound, Mix). Only the first
    // one found is reported.
    for (size_t i = size_t(wanted); i < t_held.size(); ++i) {
        if (t_held[i] > 0) {
            g_handler.load(std::memory_order_acquire)(LockId(i), wanted);
            return;
        }
    }
}
#endif

}  // namespace

const char* lockName(LockId id) {
    static constexpr const char* kNames[] = {"RecordSaveLock", "TransferLock", "RefillLock", "MixLock",
                                             "VoiceStreamLock", "PositionLock", "SoundLock"};
    return id < LockId::Count ? kNames[size_t(id)] : "?";
}

LockOrderHandler setLockOrderHandler(LockOrderHandler handler) {
    // A null handler puts the default back; the previous handler is returned.
    return g_handler.exchange(handler ? handler : &abortOnViolation, std::memory_order_acq_rel);
}

void EngineLock::lock() {
#if defined(YX_DEBUG_CHECKS)
    checkOrder(id_);
#endif
    mutex_.lock();
#if defined(YX_DEBUG_CHECKS)
    ++t_held[size_t(id_)];
#endif
}

bool EngineLock::try_lock() {
#if defined(YX_DEBUG_CHECKS)
    checkOrder(id_);
#endif
    if (!mutex_.try_lock()) return false;
#if defined(YX_DEBUG_CHECKS)
    ++t_held[size_t(id_)];
#endif
    return true;
}

void EngineLock::unlock() {
#if defined(YX_DEBUG_CHECKS)
    if (t_held[size_t(id_)] > 0) --t_held[size_t(id_)];
#endif
    mutex_.unlock();
}

}  // namespace yx::engine
