// The song keeper on a test root with a clock of the test's own: when a changed song reaches
// its kept file, and what a save, a normal exit and a session end leave of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/feature.h"
#include "app/ui/start/song_recovery.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui {
namespace {

constexpr const char* kKept = "c:\\data\\recovery.mix";
constexpr const char* kSongFile = "c:\\mix\\Night.mix";

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The program as the keeper sees it: a song that a test changes, on a clock the test moves.
class ScriptedSong final : public RecoverySource {
  public:
    bool started = true;
    int64_t now = 0;
    bool changed = false;
    std::string song = "start";
    std::string file = kSongFile;
    int writesNow = 0;

    bool ready() override { return started; }
    int64_t nowMs() override { return now; }
    std::string keptPath() override { return kKept; }
    bool songChanged() override { return changed; }
    std::vector<uint8_t> songBytes() override { return bytesOf(song); }
    std::string songFile() override { return file; }
    bool writeSongNow(const std::string& path) override {
        ++writesNow;
        return sys::writeFileAtomic(path, song.data(), song.size());
    }
};

// What lies on disk: the kept song and the record of its mix file (nullopt: no such file).
struct OnDisk {
    std::optional<std::string> song, record;
};
std::optional<std::string> contentsOf(const std::string& path) {
    const auto bytes = sys::readWholeFile(path);
    return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
}
OnDisk onDisk() { return {contentsOf(kKept), contentsOf(keptSongRecordOf(kKept))}; }

class SongRecoveryTest : public ::testing::Test {
  protected:
    SongRecoveryTest() { sys::createFolderTree("c:\\data\\"); }
    // One main-loop pass at the given time; the keeper's writes done before it returns.
    void passAt(int64_t ms) {
        source.now = ms;
        keeper.tick();
        keeper.finish();
    }

    sys::testing::ScopedTestRoot root_;
    core::FeatureRegistry registry;
    ScriptedSong source;
    SongRecovery keeper{registry, source};
};

// A song changed once is kept when it has rested; a song changed without a pause, at the
// latest bound after its first change, with what it holds at that moment.
TEST_F(SongRecoveryTest, AChangedSongIsKeptOnceItRestsOrAtTheLatestBound) {
    struct Case {
        const char* what;
        int64_t changeEveryMs;  // 0: one change at 0 ms
        int64_t keptFrom, keptBy;
    };
    const Case cases[] = {
        {"one change", 0, SongRecovery::kQuietMs, SongRecovery::kQuietMs + SongRecovery::kLookEveryMs},
        {"a change every 300 ms", 300, SongRecovery::kLatestMs, SongRecovery::kLatestMs + SongRecovery::kLookEveryMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSong song;
        SongRecovery own{registry, song};
        std::optional<int64_t> keptAt;
        std::string heldThen;
        for (int64_t t = 0; t <= 8000 && !keptAt; t += 100) {
            if (t == 0 || (c.changeEveryMs > 0 && t % c.changeEveryMs == 0)) {
                song.changed = true;
                song.song = "song at " + std::to_string(t);
            }
            song.now = t;
            own.tick();
            own.finish();
            if (sys::fileExists(kKept)) {
                keptAt = t;
                heldThen = song.song;
            }
        }
        ASSERT_TRUE(keptAt.has_value()) << "never kept";
        EXPECT_GE(*keptAt, c.keptFrom);
        EXPECT_LE(*keptAt, c.keptBy);
        const OnDisk d = onDisk();
        EXPECT_EQ(d.song, std::optional<std::string>(heldThen)) << "the kept file holds an older song";
        EXPECT_EQ(d.record, std::optional<std::string>(kSongFile));
        own.shutDown();
        EXPECT_FALSE(sys::fileExists(kKept));
    }
}

// After the song was kept: a save (the song unchanged again) and a normal exit remove the
// kept file and its record; a session end writes the song as it is at that moment, which
// stays for the next start.
TEST_F(SongRecoveryTest, ASaveOrANormalExitRemovesTheKeptSongASessionEndKeepsIt) {
    enum class Ending { Save, NormalExit, SessionEnd };
    struct Case {
        const char* what;
        Ending ending;
        OnDisk after;
    };
    const Case cases[] = {
        {"save", Ending::Save, {}},
        {"normal exit", Ending::NormalExit, {}},
        {"session end", Ending::SessionEnd, {"changed again", kSongFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSong song;
        SongRecovery own{registry, song};
        song.changed = true;
        song.song = "changed";
        for (int64_t t = 0; t <= SongRecovery::kQuietMs + SongRecovery::kLookEveryMs; t += 100) {
            song.now = t;
            own.tick();
        }
        own.finish();
        ASSERT_EQ(contentsOf(kKept), std::optional<std::string>("changed"));
        // A change the quiet time has not passed over yet.
        song.song = "changed again";
        song.now += SongRecovery::kLookEveryMs;
        own.tick();
        switch (c.ending) {
            case Ending::Save:
                song.changed = false;
                song.now += SongRecovery::kLookEveryMs;
                own.tick();
                own.finish();
                break;
            case Ending::NormalExit: own.shutDown(); break;
            case Ending::SessionEnd:
                EXPECT_TRUE(own.keepNow());
                own.shutDown();
                break;
        }
        const OnDisk d = onDisk();
        EXPECT_EQ(d.song, c.after.song);
        EXPECT_EQ(d.record, c.after.record);
    }
}

// Until the start has answered its offer, the song an earlier run kept is that run's: the
// keeper neither overwrites nor removes it, even when the program ends before the answer.
TEST_F(SongRecoveryTest, AnEarlierRunsKeptSongStaysUntilTheStartHasAnsweredItsOffer) {
    ASSERT_TRUE(sys::writeFileAtomic(kKept, "earlier", 7));
    source.started = false;
    source.changed = true;
    source.song = "this run";
    for (int64_t t = 0; t <= 2 * SongRecovery::kLatestMs; t += 100) passAt(t);
    EXPECT_EQ(contentsOf(kKept), std::optional<std::string>("earlier"));
    keeper.shutDown();
    EXPECT_EQ(contentsOf(kKept), std::optional<std::string>("earlier"));
    EXPECT_EQ(source.writesNow, 0);
}

// A song without a file of its own (a new song) is kept with a record that names none; the
// start then finds no mix to open in its place.
TEST_F(SongRecoveryTest, ANewSongsRecordNamesNoMix) {
    source.file.clear();
    source.changed = true;
    for (int64_t t = 0; t <= SongRecovery::kQuietMs + SongRecovery::kLookEveryMs; t += 100) passAt(t);
    EXPECT_EQ(contentsOf(kKept), std::optional<std::string>("start"));
    EXPECT_EQ(keptSongMix(kKept), "");
    source.file = kSongFile;
    source.song = "named";
    const int64_t from = source.now;
    for (int64_t t = from; t <= from + SongRecovery::kQuietMs + SongRecovery::kLookEveryMs; t += 100) passAt(t);
    EXPECT_EQ(contentsOf(kKept), std::optional<std::string>("named"));
    EXPECT_EQ(keptSongMix(kKept), kSongFile);
}

}  // namespace
}  // namespace yx::ui
