/*
 * Keeps the fake platform's files as shared byte vectors under a normalised path, and its handles
 * as a path plus a position, all behind the one mutex m_, so the engine thread and the test may
 * call at once. A view shares the file's vector, and writeFileAt copies that vector first while
 * anyone else holds it, so a view keeps the bytes it was given. sleepMs moves a counted clock
 * instead of waiting. startThread returns a thread only when realThreads is set. The public
 * settings switch on failing writes, allocations, registry writes and brushes.
 */
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/tests/fake_platform.h"

namespace yx::engine::testing {
namespace {

// Runs the body on a std::thread and sets done_ with release after it returns, so join's acquire
// load sees every write the body made; join polls rather than joining outright so that it can give
// up.
class FakeThread final : public PlatformThread {
public:
    explicit FakeThread(std::function<void()> body)
        : thread_([this, body = std::move(body)] {
              body();
              done_.store(true, std::memory_order_release);
          }) {}
    // Blocks until the body ends even if join timed out earlier; destroying a joinable std::thread
    // would call std::terminate.
    ~FakeThread() override {
        if (thread_.joinable()) thread_.join();
    }
    // A negative timeout waits up to 3600000 ms. On false the thread keeps running; join(50)
    // checks done_ about every millisecond until 50 ms have passed.
    bool join(int64_t timeoutMs) override {
        // Waits in real time: the body's own sleeps are real short sleeps too.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 3600000 : timeoutMs);
        while (!done_.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // done_ is the body's last store, so this join waits only for the lambda to return.
        if (thread_.joinable()) thread_.join();
        return true;
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

// Every file lookup goes through here: "C:/S/A.WAV" and "c:\s\a.wav" give the same key. Only ASCII
// capitals change. The registry members store keys as given.
std::string FakePlatform::key(std::string_view path) {
    std::string k(path);
    for (char& c : k) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        if (c == '/') c = '\\';
    }
    return k;
}

void FakePlatform::putFile(const std::string& path, std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> g(m_);
    // Replaces the vector rather than writing into it, so views handed out earlier keep the old
    // bytes.
    files_[key(path)] = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

bool FakePlatform::hasFile(const std::string& path) const {
    std::lock_guard<std::mutex> g(m_);
    return files_.count(key(path)) > 0;
}

std::vector<uint8_t> FakePlatform::file(const std::string& path) const {
    std::lock_guard<std::mutex> g(m_);
    auto it = files_.find(key(path));
    // A missing file gives an empty vector, the same as an empty file.
    return it == files_.end() ? std::vector<uint8_t>{} : *it->second;
}

// Does not check that the file exists. Handles come from the same counter as openRead's and are
// never reused. readAt never moves the stored position, so it stays as given unless the handle is
// closed.
int32_t FakePlatform::openHandle(const std::string& path, uint64_t position) {
    std::lock_guard<std::mutex> g(m_);
    const int32_t h = nextHandle_++;
    handles_[h] = {key(path), position};
    return h;
}

uint64_t FakePlatform::handlePosition(int32_t h) const {
    std::lock_guard<std::mutex> g(m_);
    auto it = handles_.find(h);
    return it == handles_.end() ? 0 : it->second.second;
}

// *size is the whole file even when fewer bytes return: a 1000-byte file with maxBytes 270 yields
// 270 bytes and size 1000.
std::optional<std::vector<uint8_t>> FakePlatform::readFileHead(std::string_view path, size_t maxBytes,
                                                               uint64_t* size) {
    std::lock_guard<std::mutex> g(m_);
    auto it = files_.find(key(path));
    if (it == files_.end()) return std::nullopt;
    const std::vector<uint8_t>& bytes = *it->second;
    if (size) *size = bytes.size();
    const size_t n = std::min(maxBytes, bytes.size());
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n));
}

int32_t FakePlatform::openRead(std::string_view path, uint64_t* size) {
    std::lock_guard<std::mutex> g(m_);
    auto f = files_.find(key(path));
    // 0 means failure; nextHandle_ starts at 1, so no real handle is 0.
    if (f == files_.end()) return 0;
    if (size) *size = f->second->size();
    const int32_t h = nextHandle_++;
    handles_[h] = {f->first, 0};
    return h;
}

void FakePlatform::closeRead(int32_t handle) {
    std::lock_guard<std::mutex> g(m_);
    handles_.erase(handle);
}

EnginePlatform::FileView FakePlatform::viewFile(std::string_view path) {
    std::lock_guard<std::mutex> g(m_);
    auto f = files_.find(key(path));
    // An empty view when views are switched off, the file is missing or it has no bytes; otherwise
    // the shared_ptr keeps the data pointer valid after later writes.
    if (!offerViews || f == files_.end() || f->second->empty()) return {};
    return {f->second, {f->second->data(), f->second->size()}};
}

bool FakePlatform::handleOpen(int32_t h) const {
    std::lock_guard<std::mutex> g(m_);
    return handles_.count(h) != 0;
}

int FakePlatform::openHandles() const {
    std::lock_guard<std::mutex> g(m_);
    return int(handles_.size());
}

bool FakePlatform::writeFileAt(std::string_view path, uint64_t offset, std::span<const uint8_t> data) {
    std::lock_guard<std::mutex> g(m_);
    if (failWrites) return false;
    auto f = files_.find(key(path));
    if (f == files_.end()) return false;
    // use_count above 1 means a view still shares these bytes, so the file gets its own copy
    // before the write.
    if (f->second.use_count() > 1) f->second = std::make_shared<std::vector<uint8_t>>(*f->second);
    std::vector<uint8_t>& bytes = *f->second;
    // Grows with zeros as needed: a 10-byte file written with 4 bytes at offset 8 becomes 12
    // bytes.
    if (bytes.size() < offset + data.size()) bytes.resize(size_t(offset + data.size()));
    std::memcpy(bytes.data() + offset, data.data(), data.size());
    return true;
}

int64_t FakePlatform::readAt(int32_t handle, uint64_t offset, void* buf, size_t n) {
    // Counted before the lock, even for calls that fail.
    reads.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> g(m_);
    auto h = handles_.find(handle);
    if (h == handles_.end()) return -1;
    auto f = files_.find(h->second.first);
    // -1 also when the file was deleted after the handle was opened.
    if (f == files_.end()) return -1;
    const std::vector<uint8_t>& bytes = *f->second;
    if (offset >= bytes.size()) return 0;
    // Short reads at the end: 100 bytes, offset 90, n 20 gives 10.
    const size_t got = std::min<size_t>(n, bytes.size() - size_t(offset));
    std::memcpy(buf, bytes.data() + offset, got);
    return int64_t(got);
}

bool FakePlatform::writeFileAtomic(std::string_view path, std::span<const uint8_t> data) {
    return writeFile(path, data);
}

bool FakePlatform::writeFile(std::string_view path, std::span<const uint8_t> data) {
    // Checked outside the lock, unlike writeFileAt.
    if (failWrites) return false;
    std::lock_guard<std::mutex> g(m_);
    files_[key(path)] = std::make_shared<std::vector<uint8_t>>(data.begin(), data.end());
    return true;
}

std::optional<uint64_t> FakePlatform::fileSize(std::string_view path) {
    std::lock_guard<std::mutex> g(m_);
    auto it = files_.find(key(path));
    if (it == files_.end()) return std::nullopt;
    return it->second->size();
}

bool FakePlatform::deleteFile(std::string_view path) {
    std::lock_guard<std::mutex> g(m_);
    return files_.erase(key(path)) > 0;
}

bool FakePlatform::createFolder(std::string_view path) {
    std::lock_guard<std::mutex> g(m_);
    folders.insert(key(path));
    return true;
}

std::optional<std::string> FakePlatform::createPrivateSubfolder(std::string_view parent, std::string_view prefix) {
    std::lock_guard<std::mutex> g(m_);
    // No check for an existing folder; parent "c:\tmp\" and prefix "p" give "c:\tmp\p1\" first.
    std::string folder = std::string(parent) + std::string(prefix) + std::to_string(++subfolders_) + "\\";
    folders.insert(key(folder));
    return folder;
}

int32_t FakePlatform::freeMegabytes(int drive) {
    std::lock_guard<std::mutex> g(m_);
    auto it = freeMb.find(drive);
    // A drive not set in freeMb reports 0.
    return it == freeMb.end() ? 0 : it->second;
}

void FakePlatform::sleepMs(int64_t ms) {
    sleeps.fetch_add(1);
    // Time passes by exactly the requested amount, so engine waits end at once; the short real
    // sleep with real threads lets other threads run.
    clockMs.fetch_add(ms);
    if (realThreads) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

std::unique_ptr<PlatformThread> FakePlatform::startThread(std::function<void()> body) {
    if (!realThreads) return nullptr;
    threadsStarted.fetch_add(1);
    return std::make_unique<FakeThread>(std::move(body));
}

std::unique_ptr<uint8_t[]> FakePlatform::allocate(size_t bytes) {
    // fetch_add returns the count before this call, so the number is 0-based and only that one
    // allocation fails; -1 never matches.
    if (allocations.fetch_add(1) == failAllocationNumber) return nullptr;
    return EnginePlatform::allocate(bytes);
}

bool FakePlatform::registryCreateKey(std::string_view k, std::string_view className) {
    // registryWritable blocks creating and setting, but registryDeleteKey ignores it.
    if (!registryWritable) return false;
    std::lock_guard<std::mutex> g(m_);
    registryClass[std::string(k)] = std::string(className);
    // Creates an empty value map, so the key counts as present.
    registry[std::string(k)];
    return true;
}

bool FakePlatform::registrySetString(std::string_view k, std::string_view name, std::string_view value) {
    if (!registryWritable) return false;
    std::lock_guard<std::mutex> g(m_);
    registry[std::string(k)][std::string(name)] = std::string(value);
    return true;
}

bool FakePlatform::registryDeleteKey(std::string_view k) {
    std::lock_guard<std::mutex> g(m_);
    registryClass.erase(std::string(k));
    return registry.erase(std::string(k)) > 0;
}

intptr_t FakePlatform::showStartingCursor() {
    startingCursorShown.fetch_add(1);
    // Returns the cursor before the change, for a later setCursor.
    return cursor.exchange(kStartingCursor);
}

void FakePlatform::setCursor(intptr_t c) { cursor.store(c); }

int32_t FakePlatform::createMonoBitmap(int32_t width, int32_t height, const uint8_t* wordRows) {
    if (width <= 0 || height <= 0 || !wordRows) return 0;
    std::lock_guard<std::mutex> g(m_);
    // Rows are padded to whole 16-bit words: width 17 gives 4 bytes per row, and height 3 copies
    // 12 bytes.
    const size_t rowBytes = size_t((width + 15) / 16) * 2;
    const int32_t h = nextDrawingObject_++;
    bitmaps_[h].assign(wordRows, wordRows + rowBytes * size_t(height));
    return h;
}

int32_t FakePlatform::createPatternBrush(int32_t bitmap) {
    std::lock_guard<std::mutex> g(m_);
    // The brush needs a live bitmap, but deleting the bitmap later leaves the brush in place.
    if (failBrushes || !bitmaps_.count(bitmap)) return 0;
    const int32_t h = nextDrawingObject_++;
    brushes_.insert(h);
    return h;
}

bool FakePlatform::deleteDrawingObject(int32_t handle) {
    std::lock_guard<std::mutex> g(m_);
    // Bitmaps and brushes share one counter, so a handle sits in at most one set.
    return bitmaps_.erase(handle) + brushes_.erase(handle) > 0;
}

std::map<int32_t, std::vector<uint8_t>> FakePlatform::liveBitmaps() const {
    std::lock_guard<std::mutex> g(m_);
    // A copy taken under the lock, to inspect without racing the engine.
    return bitmaps_;
}

std::set<int32_t> FakePlatform::liveBrushes() const {
    std::lock_guard<std::mutex> g(m_);
    return brushes_;
}

void FakePlatform::debugLog(std::string_view line) {
    std::lock_guard<std::mutex> g(m_);
    log_.emplace_back(line);
}

std::vector<std::string> FakePlatform::logLines() const {
    std::lock_guard<std::mutex> g(m_);
    return log_;
}

}  // namespace yx::engine::testing
