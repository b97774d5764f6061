#include "app/ui/start/song_recovery.h"

#include <utility>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::ui {

namespace {

// The keeper ticks after every other feature and leaves last: a tool that ends at the
// shut-down may still change the song. Its tick only looks at the clock.
constexpr core::FeatureOrder kRecoveryOrder{
    .tick = 1000, .input = 1000, .shutDown = 1000, .release = 1000, .ticksOnItsOwnClock = true};
constexpr std::string_view kRecordExtension = ".source";

}  // namespace

std::string keptSongRecordOf(const std::string& keptPath) {
    const size_t dot = keptPath.rfind('.');
    const size_t slash = keptPath.rfind('\\');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? keptPath.substr(0, dot) : keptPath) + std::string(kRecordExtension);
}

std::string keptSongMix(const std::string& keptPath) {
    const std::optional<std::vector<uint8_t>> bytes = sys::readWholeFile(keptSongRecordOf(keptPath));
    if (!bytes) return {};
    std::string line(bytes->begin(), bytes->end());
    if (const size_t end = line.find_first_of("\r\n"); end != std::string::npos) line.resize(end);
    return std::string(kit::trim(line));
}

SongRecovery::SongRecovery(core::FeatureRegistry& registry, RecoverySource& source)
    : registry_(registry), source_(source) {
    registry_.add(*this, kRecoveryOrder);
    registry_.activate(*this);
}

SongRecovery::~SongRecovery() {
    stopThread();
    registry_.remove(*this);
}

void SongRecovery::tick() {
    if (!source_.ready()) return;
    armed_ = true;
    if (!source_.songChanged()) {
        // Saved, loaded, new or taken back to its file: nothing is left to keep.
        if (written_) {
            const std::string path = source_.keptPath();
            if (!path.empty()) hand(Job{path, {}, {}});
            written_ = false;
        }
        writtenBytes_.clear();
        seenBytes_.clear();
        firstUnwritten_.reset();
        return;
    }
    const int64_t now = source_.nowMs();
    if (now < nextLook_) return;
    nextLook_ = now + kLookEveryMs;
    std::vector<uint8_t> bytes = source_.songBytes();
    if (bytes.empty()) return;
    if (written_ && bytes == writtenBytes_) {
        seenBytes_.clear();
        firstUnwritten_.reset();
        return;
    }
    if (bytes != seenBytes_) {
        seenBytes_ = std::move(bytes);
        lastChange_ = now;
        if (!firstUnwritten_) firstUnwritten_ = now;
    }
    if (now - lastChange_ < kQuietMs && now - *firstUnwritten_ < kLatestMs) return;
    const std::string path = source_.keptPath();
    if (path.empty()) return;
    writtenBytes_ = seenBytes_;
    hand(Job{path, writtenBytes_, source_.songFile()});
    written_ = true;
    firstUnwritten_.reset();
}

void SongRecovery::shutDown() {
    stopThread();
    if (keptForNextStart_ || !armed_) return;
    const std::string path = source_.keptPath();
    if (!path.empty()) perform(Job{path, {}, {}});
}

bool SongRecovery::keepNow() {
    // A write handed over earlier must not land after this one.
    stopThread();
    keptForNextStart_ = true;
    const std::string path = source_.keptPath();
    if (path.empty()) return false;
    const std::string file = source_.songFile();
    const bool record = sys::writeFileAtomic(keptSongRecordOf(path), file.data(), file.size());
    return source_.writeSongNow(path) && record;
}

void SongRecovery::finish() {
    std::unique_lock<std::mutex> lock(m_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void SongRecovery::hand(Job job) {
    std::lock_guard<std::mutex> lock(m_);
    if (stop_) return;
    // A job the thread has not begun gives way to the newer one.
    pending_ = std::move(job);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void SongRecovery::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
        if (!pending_) return;
        const Job job = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        perform(job);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

void SongRecovery::stopThread() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
        wake_.notify_one();
    }
    // The thread writes what it was handed before it ends.
    if (thread_.joinable()) thread_.join();
}

void SongRecovery::perform(const Job& job) {
    const std::string record = keptSongRecordOf(job.keptPath);
    if (job.song.empty()) {
        for (const std::string& path : {job.keptPath, record})
            if (!sys::deleteFile(path) && sys::fileExists(path)) sys::debugLog("song recovery: " + path + " stays");
        return;
    }
    // The record first: a kept song on disk always has the record of its own mix file.
    if (!sys::writeFileAtomic(record, job.songFile.data(), job.songFile.size()) ||
        !sys::writeFileAtomic(job.keptPath, job.song.data(), job.song.size()))
        sys::debugLog("song recovery: the song could not be kept in " + job.keptPath);
}

}  // namespace yx::ui
