// Everything the engine needs from the system, in one replaceable bundle: files, the
// clock and sleeps, threads, free space, the registry store, memory, the cursor, the
// drawing layer and the debug log. The exports run on systemPlatform(); tests hand an
// Engine a fake.
//
// Paths are Windows paths (resolved by the system's path service). Host file handles are
// the small integers of the platform's file table. The reads below take names from mixes and
// sample indexes, so the real platform opens each file beneath the folder its drive maps to
// (sample_reads.h): a file reached through a link leading out of it reads as missing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yx::engine {

// A running worker thread; the body watches its own stop flag.
class PlatformThread {
public:
    virtual ~PlatformThread() = default;
    // True once the body has returned (the thread is then joined); false on time-out.
    virtual bool join(int64_t timeoutMs) = 0;
};

class EnginePlatform {
public:
    virtual ~EnginePlatform() = default;

    // --- files ---
    // Opens for shared reading and reads up to maxBytes from the start; also reports the
    // file's whole size. nullopt when the file does not open.
    virtual std::optional<std::vector<uint8_t>> readFileHead(std::string_view path, size_t maxBytes,
                                                             uint64_t* fileSize) = 0;
    // Positional read on a host file handle (does not move the handle's position);
    // bytes read, -1 for a bad handle.
    virtual int64_t readAt(int32_t handle, uint64_t offset, void* buf, size_t n) = 0;
    // Opens a file of the engine's own for shared sequential reading (read with readAt);
    // its handle and size, 0 when it does not open. closeRead closes such a handle.
    virtual int32_t openRead(std::string_view path, uint64_t* fileSize) = 0;
    virtual void closeRead(int32_t handle) = 0;
    // A read-only view of a whole file's bytes, valid while `owner` lives (closing handles
    // does not end it); empty when the file cannot be viewed. The stream refill serves sample
    // data from it in place of copying the bytes into a track's window.
    struct FileView {
        std::shared_ptr<const void> owner;
        std::span<const uint8_t> bytes;
    };
    virtual FileView viewFile(std::string_view path) = 0;
    // Writes data at offset into an existing file (extending it); false when it fails.
    virtual bool writeFileAt(std::string_view path, uint64_t offset, std::span<const uint8_t> data) = 0;
    // Saves a whole file so that a failure leaves the old one untouched.
    virtual bool writeFileAtomic(std::string_view path, std::span<const uint8_t> data) = 0;
    // Creates or truncates a file, writes data, closes it.
    virtual bool writeFile(std::string_view path, std::span<const uint8_t> data) = 0;
    virtual std::optional<uint64_t> fileSize(std::string_view path) = 0;
    virtual bool deleteFile(std::string_view path) = 0;
    virtual bool createFolder(std::string_view path) = 0;
    // Creates a new folder with a fresh name under parent, exclusively and private to the
    // user; returns its path ending in "\".
    virtual std::optional<std::string> createPrivateSubfolder(std::string_view parent, std::string_view prefix) = 0;
    // The user's private temp folder, ending in "\"; empty when there is none.
    virtual std::string tempFolder() = 0;
    // Free megabytes of a drive (0 = a), 0 when the drive is unknown or unreadable.
    virtual int32_t freeMegabytes(int drive) = 0;

    // --- clock ---
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int64_t ms) = 0;
    // The engine thread's idle wait: up to ms like sleepMs, but over at once when
    // wakeSleeper was called (from any thread) since the last such wait ended. This default
    // only looks at the call before sleeping; a platform with events ends the sleep itself.
    virtual void sleepUntilWoken(int64_t ms) {
        if (!woken_.exchange(false, std::memory_order_acq_rel)) sleepMs(ms);
    }
    virtual void wakeSleeper() { woken_.store(true, std::memory_order_release); }
    // A caller's wait for the engine thread to take its start or stop: over as soon as done()
    // holds, false when ms passed first. The engine thread calls requestsTaken() after it
    // took one (and when it ends). This default looks every stepMs like a poll; a platform
    // with events ends the wait on requestsTaken() itself.
    virtual bool waitForEngine(const std::function<bool()>& done, int64_t ms, int64_t stepMs);
    virtual void requestsTaken() = 0;

    // --- threads ---
    // Starts body with raised priority (best effort); nullptr when no thread could start.
    virtual std::unique_ptr<PlatformThread> startThread(std::function<void()> body) = 0;

    // --- memory ---
    // Allocation of a zero-filled work buffer; an empty result is an allocation failure.
    virtual std::unique_ptr<uint8_t[]> allocate(size_t bytes);
    // The machine's memory; 0 when it cannot be read.
    virtual uint64_t physicalMemoryBytes() = 0;

    // --- registry store ---
    // Creates or opens key (under the local-machine root) with a class string; false when
    // the key cannot be created.
    virtual bool registryCreateKey(std::string_view key, std::string_view className) = 0;
    virtual bool registrySetString(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual bool registryDeleteKey(std::string_view key) = 0;

    // --- cursor ---
    // Shows the application-starting cursor of the process's window layer; returns the
    // cursor it replaced, for setCursor to give back.
    virtual intptr_t showStartingCursor() = 0;
    virtual void setCursor(intptr_t cursor) = 0;

    // --- drawing (the dither brush) ---
    // Handles of the process's drawing layer, the same the host draws with; 0 on failure.
    // A monochrome bitmap from rows of 16-bit words.
    virtual int32_t createMonoBitmap(int32_t width, int32_t height, const uint8_t* wordRows) = 0;
    virtual int32_t createPatternBrush(int32_t bitmap) = 0;
    virtual bool deleteDrawingObject(int32_t handle) = 0;

    // --- log ---
    virtual void debugLog(std::string_view line) = 0;

private:
    std::atomic<bool> woken_{false};
};

// The process's real platform (files, clock, threads and registry of the system layer).
EnginePlatform& systemPlatform();

}  // namespace yx::engine
