// A host for the output stage's tests: it owns a ring of parts of a known ramp and
// answers each PlaybackBufferFinished from the worker thread with the next part, or, while
// it is told to hold back, with nothing (the stage then asks again).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "controls/endstufe/output_stage.h"
#include "outside/dspkern/dspkern.h"

namespace yx::ctl::testing {

inline constexpr int32_t kPartFrames = 58800;
inline constexpr int32_t kPartBytes = kPartFrames * 4;

// Waits for an outcome of the worker; gives up (and fails) only after a very long time.
inline bool waitUntil(const std::function<bool()>& done) {
    for (long i = 0; i < 20000000; ++i) {
        if (done()) return true;
        std::this_thread::yield();
    }
    ADD_FAILURE() << "the outcome never came";
    return false;
}

inline void effectsOff() {
    const int32_t off = 0;
    StereoEqualizer_Enable(&off);
    StereoCompressor_Enable(&off);
    StereoWide_Enable(&off);
    StereoPitch_Enable(&off);
    StereoMaster_SetVolume(500);
    StereoPitch_SetPitch(500);
    FX_ClearStereo();
}

struct FiredEvent {
    int64_t consumed;  // double-buffer bytes consumed when it fired
    int64_t rendered;  // stage bytes rendered when it fired
    std::thread::id thread;
};

class FakeHost {
  public:
    explicit FakeHost(OutputStage& stage, int parts = 4) : stage_(stage), parts_(parts) {
        for (int p = 0; p < parts; ++p) {
            std::vector<int16_t> part(kPartFrames * 2);
            for (int32_t f = 0; f < kPartFrames; ++f) {
                const int64_t k = int64_t{p} * kPartFrames + f;
                part[2 * f] = static_cast<int16_t>(k * 3);
                part[2 * f + 1] = static_cast<int16_t>(-k * 7 + 11);
            }
            ring_.push_back(std::move(part));
        }
        finished_ = stage.onBufferFinished([this] { onFinished(); });
    }
    ~FakeHost() {
        stage_.playbackStop();  // the worker reads this host's parts
    }

    // Hands on only the first n parts; asks beyond go unanswered until the limit grows.
    void answerOnly(int n) { answerLimit_.store(n); }
    int answered() const { return answered_.load(); }
    // The handler of event number n (1-based) runs `during` before answering.
    void during(int n, std::function<void()> fn) {
        std::lock_guard<std::mutex> l(mutex_);
        duringAt_ = n;
        during_ = std::move(fn);
    }

    const std::vector<int16_t>& part(int i) const { return ring_[i % parts_]; }
    // The sound the stage received, in order, for `parts` answers.
    std::vector<int16_t> expected(int parts) const {
        std::vector<int16_t> v;
        for (int i = 0; i < parts; ++i) v.insert(v.end(), part(i).begin(), part(i).end());
        return v;
    }
    std::vector<FiredEvent> events() {
        std::lock_guard<std::mutex> l(mutex_);
        return events_;
    }
    int count() const { return count_.load(); }

  private:
    void onFinished() {
        const int n = count_.load() + 1;
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> l(mutex_);
            events_.push_back({stage_.doubleBufferConsumed(), stage_.bytesRendered(), std::this_thread::get_id()});
            if (n == duringAt_) fn = during_;
        }
        if (fn) fn();
        const int next = answered_.load();
        if (next < answerLimit_.load()) {
            EXPECT_EQ(stage_.addPlaybackBuffer(reinterpret_cast<std::intptr_t>(part(next).data())), 1);
            answered_.store(next + 1);
        }
        count_.store(n);
    }

    OutputStage& stage_;
    int parts_;
    std::vector<std::vector<int16_t>> ring_;
    std::mutex mutex_;
    std::vector<FiredEvent> events_;
    int duringAt_ = 0;
    std::function<void()> during_;
    std::atomic<int> count_{0};
    std::atomic<int> answered_{0};
    std::atomic<int> answerLimit_{1 << 30};
    kit::Subscription finished_;  // last: it ends before the host's parts go
};

}  // namespace yx::ctl::testing
