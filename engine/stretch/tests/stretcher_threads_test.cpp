// Overlapping Stretcher calls from several threads are taken one after another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/stretch/stretcher.h"
#include "engine/stretch/tests/signals.h"
#include "engine/stretch/tests/wav_files.h"
#include "platform/sys/paths.h"

namespace yx::stretch {
namespace {

// Four threads each stretch their own file three times over, at a different factor, so their calls
// overlap; afterwards each output must have the length its own factor gives.
TEST(StretcherThreads, OverlappingCallsEachWriteTheirOutput) {
    const std::string root = test::makeTempRoot("yx-stretch-threads");
    ASSERT_FALSE(root.empty());
    sys::configureRoot(root);
    constexpr int kThreads = 4;
    // The last thread asks for a factor of 0; the check at the end expects it to be stretched by
    // 16/15 instead.
    const float factors[kThreads] = {0.75f, 1.25f, 2.0f, 0.0f};
    for (int t = 0; t < kThreads; ++t)
        test::writeFile(root + "/in" + std::to_string(t) + ".wav",
                        test::wavBytes(test::pulseTrain(20000 + 1000 * t, 120 + 20 * t, 300)));
    // Starts at 1, so a thread that never stores a result still fails the check.
    std::vector<int> results(kThreads, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &results, &factors] {
            const std::string in = "c:\\in" + std::to_string(t) + ".wav";
            const std::string out = "c:\\out" + std::to_string(t) + ".wav";
            int r = 0;
            // Non-zero results are ORed together, so a failure in any of the three rounds shows
            // up.
            for (int round = 0; round < 3; ++round)
                r |= Stretcher(in.c_str(), out.c_str(), factors[t], "hal");
            results[t] = r;
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], 0) << t;
        const auto out = test::readFile(root + "/out" + std::to_string(t) + ".wav");
        // Example for thread 3: 46000 data bytes times 16/15 is 49066.67; adding 0.5 and
        // truncating gives 49067, and clearing the low bit gives 49066, so 49110 bytes are
        // expected.
        const double f = factors[t] > 0.1f ? factors[t] : 16.0f / 15.0f;
        const int64_t length = 2 * (20000 + 1000 * t);
        // Rounds to the nearest byte, then clears bit 0 so the data holds whole 16-bit samples.
        const int64_t m = static_cast<int64_t>(std::trunc(length * f + 0.5)) & ~int64_t{1};
        EXPECT_EQ(static_cast<int64_t>(out.size()), 44 + m) << t;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace yx::stretch
