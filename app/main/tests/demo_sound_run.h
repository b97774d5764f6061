// The fixture of the program tests that listen: a fresh stage copy with the demo library,
// the virtual sound device reset, and a pacer that moves the device in step with the
// program's threads, already in the hooks. Skipped where the build has no stage or no demo
// library. A test program derives its own suite from it:
//   class ProgramDrums : public testing::DemoSoundRun {};
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/main/program.h"
#include "app/main/tests/program_harness.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app::testing {

// Whether the device played anything but silence from the paced time pacedMs on, in the
// stereo samples it captured since the run began.
inline bool soundsFrom(const std::vector<int16_t>& heard, int64_t pacedMs) {
    const size_t from = std::min(heard.size(), static_cast<size_t>(pacedMs * 441 / 10) * 2);
    return std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(), [](int16_t v) { return v != 0; });
}

// Whether captured stereo samples hold anything but silence.
inline bool anySound(const std::vector<int16_t>& heard) {
    return std::any_of(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
}

class DemoSoundRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const SoundStageCheck check = prepareDemoSoundRun(stage);
        if (check.skip) GTEST_SKIP() << check.why;
        ASSERT_TRUE(check.ready) << check.why;
        hooks.pacer = &pacer;
    }

    StageCopy stage;
    snd::VirtualPacer pacer;
    ProgramHooks hooks;
};

}  // namespace yx::app::testing
