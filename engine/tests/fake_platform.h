// An in-memory platform for engine tests: files and host handles in a map, a counted
// clock, free space per drive, a registry store, allocation failures on request, and
// either no engine thread (tests call runPass) or real threads.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform_bundle.h"

namespace yx::engine::testing {

class FakePlatform : public EnginePlatform {
public:
    // files
    void putFile(const std::string& path, std::vector<uint8_t> bytes);
    bool hasFile(const std::string& path) const;
    std::vector<uint8_t> file(const std::string& path) const;
    // Opens a host handle on a file; its position is tracked apart from positional reads.
    int32_t openHandle(const std::string& path, uint64_t position = 0);
    uint64_t handlePosition(int32_t h) const;

    std::optional<std::vector<uint8_t>> readFileHead(std::string_view path, size_t maxBytes,
                                                     uint64_t* fileSize) override;
    int64_t readAt(int32_t handle, uint64_t offset, void* buf, size_t n) override;
    int32_t openRead(std::string_view path, uint64_t* fileSize) override;
    void closeRead(int32_t handle) override;
    // The file's bytes as they are now; a later write or replacement leaves the view as it is.
    FileView viewFile(std::string_view path) override;
    bool writeFileAt(std::string_view path, uint64_t offset, std::span<const uint8_t> data) override;
    bool handleOpen(int32_t h) const;
    int openHandles() const;
    bool writeFileAtomic(std::string_view path, std::span<const uint8_t> data) override;
    bool writeFile(std::string_view path, std::span<const uint8_t> data) override;
    std::optional<uint64_t> fileSize(std::string_view path) override;
    bool deleteFile(std::string_view path) override;
    bool createFolder(std::string_view path) override;
    std::optional<std::string> createPrivateSubfolder(std::string_view parent, std::string_view prefix) override;
    std::string tempFolder() override { return temp; }
    int32_t freeMegabytes(int drive) override;

    int64_t nowMs() override { return clockMs.load(); }
    void sleepMs(int64_t ms) override;

    std::unique_ptr<PlatformThread> startThread(std::function<void()> body) override;
    // The waits poll (the base's waitForEngine): a notice has nothing to end.
    void requestsTaken() override {}
    std::unique_ptr<uint8_t[]> allocate(size_t bytes) override;
    uint64_t physicalMemoryBytes() override { return physicalMemory; }

    bool registryCreateKey(std::string_view key, std::string_view className) override;
    bool registrySetString(std::string_view key, std::string_view name, std::string_view value) override;
    bool registryDeleteKey(std::string_view key) override;


    // The cursor is a number: the starting cursor is kStartingCursor.
    static constexpr intptr_t kStartingCursor = 32650;
    intptr_t showStartingCursor() override;
    void setCursor(intptr_t c) override;

    // Drawing objects are numbered records: a bitmap keeps its rows, a brush its bitmap.
    int32_t createMonoBitmap(int32_t width, int32_t height, const uint8_t* wordRows) override;
    int32_t createPatternBrush(int32_t bitmap) override;
    bool deleteDrawingObject(int32_t handle) override;
    std::map<int32_t, std::vector<uint8_t>> liveBitmaps() const;
    std::set<int32_t> liveBrushes() const;

    void debugLog(std::string_view line) override;
    std::vector<std::string> logLines() const;

    // settings
    std::string temp = "c:\\tmp\\private\\";
    std::map<int, int32_t> freeMb;
    uint64_t physicalMemory = 0;
    bool realThreads = false;
    bool failWrites = false;
    bool offerViews = true;  // false: viewFile offers none, every stream byte is read
    int failAllocationNumber = -1;  // 0-based index of the allocation that fails
    bool registryWritable = true;
    bool failBrushes = false;

    // observations
    std::atomic<int64_t> clockMs{0};
    std::atomic<int> sleeps{0};
    std::atomic<int> allocations{0};
    std::atomic<int> threadsStarted{0};
    std::atomic<int64_t> reads{0};  // positional reads on handles
    std::atomic<intptr_t> cursor{0};
    std::atomic<int> startingCursorShown{0};
    std::map<std::string, std::string> registryClass;
    std::map<std::string, std::map<std::string, std::string>> registry;
    std::set<std::string> folders;

private:
    static std::string key(std::string_view path);
    mutable std::mutex m_;
    // Shared with the views handed out; a write to a viewed file copies it first.
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files_;
    std::map<int32_t, std::pair<std::string, uint64_t>> handles_;
    int32_t nextHandle_ = 1;
    int subfolders_ = 0;
    std::map<int32_t, std::vector<uint8_t>> bitmaps_;  // 1 bpp word rows
    std::set<int32_t> brushes_;
    int32_t nextDrawingObject_ = 1;
    std::vector<std::string> log_;
};

}  // namespace yx::engine::testing
