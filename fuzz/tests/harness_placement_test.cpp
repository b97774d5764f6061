// The harnesses that place their inputs as files stop loudly when they cannot. Run with a
// temp folder in which nothing can be made, each replay program fails instead of replaying
// its corpus against readers that find no file; with a usable one it passes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/harness_files.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/testroot_support.h"

namespace {

struct Replay {
    std::string program, corpus;
};

// YX_PLACING_REPLAYS: "program|corpus" entries, separated by commas.
std::vector<Replay> replays() {
    std::vector<Replay> out;
    const std::string all = YX_PLACING_REPLAYS;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(at, end - at);
        const size_t bar = entry.find('|');
        out.push_back({entry.substr(0, bar), bar == std::string::npos ? std::string() : entry.substr(bar + 1)});
        at = end + 1;
    }
    return out;
}

// Runs a replay program with TMPDIR set as given (unset: the system's); its exit code.
int runWithTemp(const Replay& r, const std::optional<std::string>& tmpdir) {
    const char* before = std::getenv("TMPDIR");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    if (tmpdir)
        ::setenv("TMPDIR", tmpdir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    const yx::sys::SpawnResult s = yx::sys::spawnProgram(r.program, {r.corpus}, yx::sys::SpawnMode::Wait);
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(s.started) << s.error;
    return s.exitCode;
}

TEST(FuzzHarnesses, AReplayFailsWhenItsHarnessCannotPlaceItsInput) {
    const std::vector<Replay> all = replays();
    ASSERT_GE(all.size(), 5u);
    for (const Replay& r : all) {
        SCOPED_TRACE(r.program);
        // Nothing can be made in /proc, not even by root.
        EXPECT_EQ(runWithTemp(r, "/proc"), 128 + SIGABRT);
        EXPECT_EQ(runWithTemp(r, std::nullopt), 0) << "with a usable temp folder the corpus replays";
    }
}

TEST(FuzzHarnesses, AnInputThatCannotBeWrittenStopsTheHarnessSayingWhy) {
    yx::sys::testing::ScopedTestRoot root;
    EXPECT_DEATH(yx::fuzzing::placeInput("c:\\missing\\input.xml", "x"), "could not place its input: c:.missing.input.xml");
    yx::fuzzing::placeInput("c:\\input.xml", "bytes");
    EXPECT_EQ(root.readNative("input.xml"), "bytes");
}

}  // namespace
