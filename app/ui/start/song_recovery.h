// The song kept for the next start while the program runs. A few seconds after the song last
// changed, its bytes (taken on the user-interface thread) are written by a thread of the
// keeper's own to the kept song's file, the file a session end writes ("recovery.mix" in the
// data folder), with a record beside it of the mix file the song belongs to. A program that is
// killed, or a machine that loses its power, loses at most those seconds. A song without
// unsaved changes has no kept file: a save, a load, a new song and a normal exit remove it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/core/feature.h"

namespace yx::ui {

// What the keeper reads of the program, on the user-interface thread only.
class RecoverySource {
  public:
    virtual ~RecoverySource() = default;
    // The start is done and has answered its offer of a song kept by an earlier run: until
    // then the kept file is that run's, and the keeper leaves it alone.
    virtual bool ready() = 0;
    virtual int64_t nowMs() = 0;
    // The kept song's file ("" while the data folder is not known).
    virtual std::string keptPath() = 0;
    virtual bool songChanged() = 0;
    // The song as a mix without its user samples (empty when it cannot be written).
    virtual std::vector<uint8_t> songBytes() = 0;
    // The mix file the song belongs to ("" for a song without one).
    virtual std::string songFile() = 0;
    // Writes the song to path at once, through the mix writer; true when written.
    virtual bool writeSongNow(const std::string& path) = 0;
};

class SongRecovery final : public core::Feature, public core::OnTick, public core::OnShutDown {
  public:
    // The song is looked at this often while it has unsaved changes. It is written once it has
    // stayed the same for kQuietMs, and at the latest kLatestMs after the first change not
    // written yet, so a song changed without a pause is kept too.
    static constexpr int64_t kLookEveryMs = 500;
    static constexpr int64_t kQuietMs = 2000;
    static constexpr int64_t kLatestMs = 5000;

    // Registers itself (active) with the registry, which must outlive it.
    SongRecovery(core::FeatureRegistry& registry, RecoverySource& source);
    ~SongRecovery() override;
    SongRecovery(const SongRecovery&) = delete;
    SongRecovery& operator=(const SongRecovery&) = delete;

    std::string_view name() const override { return "Song recovery"; }
    // Ticks on its own clock (see its registration).
    void tick() override;
    // The shut-down after a normal exit: the user saved the song or gave it up, so nothing is
    // kept. After keepNow (a session end) the kept song stays.
    void shutDown() override;

    // The session ends with unsaved changes: the song as it is now is written at once and
    // stays for the next start. True when written.
    bool keepNow();
    // Waits until the writes handed to the thread are done.
    void finish();

  private:
    // A write of the song and its record, or (no bytes) their removal.
    struct Job {
        std::string keptPath;
        std::vector<uint8_t> song;
        std::string songFile;
    };
    void hand(Job job);
    void run();
    void stopThread();
    static void perform(const Job& job);

    core::FeatureRegistry& registry_;
    RecoverySource& source_;

    // User-interface thread only.
    bool armed_ = false;              // ready() was seen: the kept file is this run's
    bool keptForNextStart_ = false;   // a session end kept the song
    bool written_ = false;            // a kept file of this run is on disk (or on its way)
    std::vector<uint8_t> writtenBytes_, seenBytes_;
    int64_t nextLook_ = 0, lastChange_ = 0;
    std::optional<int64_t> firstUnwritten_;

    // Shared with the writing thread, under m_ (a leaf lock: nothing else is taken while it
    // is held, and no file is touched under it).
    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::optional<Job> pending_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

// The record beside a kept song: the mix file the song belongs to, as one line.
std::string keptSongRecordOf(const std::string& keptPath);
// The mix file the kept song at keptPath belongs to ("" when its record is missing or names none).
std::string keptSongMix(const std::string& keptPath);

}  // namespace yx::ui
