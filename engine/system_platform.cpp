// The engine's platform bundle on the real system layer.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <random>

#include "engine/platform_bundle.h"
#include "engine/sample_reads.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/sys/sync.h"
#if __has_include("platform/sys/registry.h")
#include "platform/sys/registry.h"
#endif

namespace yx::engine {
namespace {

class SystemThread final : public PlatformThread {
public:
    bool start(std::function<void()> body) {
        return thread_.start(std::move(body), sys::ThreadPriority::AboveNormal, "zul32d5");
    }
    bool join(int64_t timeoutMs) override { return thread_.join(timeoutMs < 0 ? sys::kInfinite : timeoutMs); }

private:
    sys::Thread thread_;
};

class SystemPlatform final : public EnginePlatform {
public:
    std::optional<std::vector<uint8_t>> readFileHead(std::string_view path, size_t maxBytes,
                                                     uint64_t* fileSize) override {
        const sys::FileHandle h = openSampleFile(path);
        if (h == 0) return std::nullopt;
        const uint64_t size = sys::fileSize(h).value_or(0);
        if (fileSize) *fileSize = size;
        std::vector<uint8_t> data(size_t(std::min<uint64_t>(size, maxBytes)));
        const int64_t got = data.empty() ? 0 : sys::fileReadAt(h, 0, data.data(), data.size());
        sys::fileClose(h);
        data.resize(size_t(std::max<int64_t>(got, 0)));
        return data;
    }
    int64_t readAt(int32_t handle, uint64_t offset, void* buf, size_t n) override {
        return sys::fileReadAt(handle, offset, buf, n);
    }
    int32_t openRead(std::string_view path, uint64_t* fileSize) override {
        const sys::FileHandle h = openSampleFile(path);
        if (h != 0 && fileSize) *fileSize = sys::fileSize(h).value_or(0);
        return h;
    }
    void closeRead(int32_t handle) override { sys::fileClose(handle); }
    // A read-only mapping: while it lives, this process cannot cut the file below its length.
    FileView viewFile(std::string_view path) override {
        const sys::Mapping m = mapSampleFile(path);
        if (m.id == 0) return {};
        auto owner = std::shared_ptr<sys::Mapping>(new sys::Mapping(m), [](sys::Mapping* p) {
            sys::unmap(*p);
            delete p;
        });
        return {owner, {m.data, m.size}};
    }
    bool writeFileAt(std::string_view path, uint64_t offset, std::span<const uint8_t> data) override {
        const sys::FileHandle h = sys::fileOpen(path, sys::kWrite, sys::kShareRead, sys::Disposition::OpenExisting);
        if (h == 0) return false;
        const bool ok = sys::fileWriteAt(h, offset, data.data(), data.size()) == int64_t(data.size());
        return sys::fileClose(h) && ok;
    }
    bool writeFileAtomic(std::string_view path, std::span<const uint8_t> data) override {
        return sys::writeFileAtomic(path, data.data(), data.size());
    }
    bool writeFile(std::string_view path, std::span<const uint8_t> data) override {
        const sys::FileHandle h = sys::fileOpen(path, sys::kWrite, sys::kShareRead, sys::Disposition::CreateAlways);
        if (h == 0) return false;
        const bool ok = sys::fileWrite(h, data.data(), data.size()) == int64_t(data.size());
        return sys::fileClose(h) && ok;
    }
    std::optional<uint64_t> fileSize(std::string_view path) override { return sys::fileSizeOf(path); }
    bool deleteFile(std::string_view path) override { return sys::deleteFile(path); }
    bool createFolder(std::string_view path) override {
        return sys::folderExists(path) || sys::createFolderTree(path);
    }
    std::optional<std::string> createPrivateSubfolder(std::string_view parent, std::string_view prefix) override {
        std::random_device rd;
        for (int attempt = 0; attempt < 16; ++attempt) {
            char suffix[9];
            std::snprintf(suffix, sizeof suffix, "%08x", unsigned(rd()));
            const std::string folder = sys::withTrailingBackslash(parent) + std::string(prefix) + suffix;
            const auto native = sys::toNative(folder);
            if (!native) return std::nullopt;
            if (::mkdir(native->c_str(), 0700) == 0) return folder + "\\";  // exclusive: fails when present
            if (errno != EEXIST) return std::nullopt;
        }
        return std::nullopt;
    }
    std::string tempFolder() override { return sys::tempFolder(); }
    int32_t freeMegabytes(int drive) override {
        const auto bytes = sys::driveFreeBytes(char('a' + drive));
        if (!bytes) return 0;
        return int32_t(std::min<uint64_t>(*bytes / 1048576, 0x7FFFFFFF));
    }
    int64_t nowMs() override { return sys::nowMs(); }
    void sleepMs(int64_t ms) override { sys::sleepMs(ms); }
    // One wake ends one idle wait (or the next one, when nothing waits yet). The wait runs on
    // the process clock, so a test's virtual clock sees the engine thread as a sleeper.
    void sleepUntilWoken(int64_t ms) override { (void)wake_.wait(ms); }
    void wakeSleeper() override { wake_.wake(); }
    // The engine thread's "taken" ends the wait; it runs on the process clock like the idle wait.
    // A notice given between a look at done() and the wait is kept by the signal, so none is lost;
    // every wait of the loop ends at the same moment, however late the thread comes back to it.
    bool waitForEngine(const std::function<bool()>& done, int64_t ms, int64_t) override {
        const int64_t end = sys::nowMs() + ms;
        while (!done()) {
            if (!taken_.waitUntil(end)) return done();
        }
        return true;
    }
    void requestsTaken() override { taken_.wake(); }
    std::unique_ptr<PlatformThread> startThread(std::function<void()> body) override {
        auto t = std::make_unique<SystemThread>();
        if (!t->start(std::move(body))) return nullptr;
        return t;
    }
    uint64_t physicalMemoryBytes() override {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long page = ::sysconf(_SC_PAGE_SIZE);
        return (pages > 0 && page > 0) ? uint64_t(pages) * uint64_t(page) : 0;
    }
#if __has_include("platform/sys/registry.h")
    // The store keeps no class strings; the key itself is what callers rely on.
    bool registryCreateKey(std::string_view key, std::string_view) override {
        return sys::regCreateKey(sys::Hive::LocalMachine, key);
    }
    bool registrySetString(std::string_view key, std::string_view name, std::string_view value) override {
        return sys::regSetString(sys::Hive::LocalMachine, key, name, value);
    }
    bool registryDeleteKey(std::string_view key) override { return sys::regDeleteKey(sys::Hive::LocalMachine, key); }
#else
    // Without a registry store writes are refused, which the callers report as a failure.
    bool registryCreateKey(std::string_view, std::string_view) override { return false; }
    bool registrySetString(std::string_view, std::string_view, std::string_view) override { return false; }
    bool registryDeleteKey(std::string_view) override { return false; }
#endif
    intptr_t showStartingCursor() override { return intptr_t(gui::setCursor(gui::loadCursor(gui::IDC_APPSTARTING))); }
    void setCursor(intptr_t cursor) override { gui::setCursor(gui::HCURSOR(cursor)); }

    int32_t createMonoBitmap(int32_t width, int32_t height, const uint8_t* wordRows) override {
        return gdi::createMonoBitmap(width, height, wordRows);
    }
    int32_t createPatternBrush(int32_t bitmap) override { return gdi::createPatternBrush(bitmap); }
    bool deleteDrawingObject(int32_t handle) override { return gdi::deleteObject(handle); }

    void debugLog(std::string_view line) override { sys::debugLog(line); }

private:
    // The platform is never destroyed (it outlives the statics of every library that links the
    // engine, some of them unloaded at the end), so it holds nothing from the heap: wake signals
    // held in place instead of events.
    sys::WakeSignal wake_;
    sys::WakeSignal taken_;
};

}  // namespace

// Made once in static storage and never destroyed: engine threads may still reach it while
// the process ends. (Not on the heap: a copy of this library that a module loads and unloads
// again would leave the allocation behind.)
EnginePlatform& systemPlatform() {
    alignas(SystemPlatform) static unsigned char storage[sizeof(SystemPlatform)];
    static SystemPlatform* platform = new (storage) SystemPlatform();
    return *platform;
}

}  // namespace yx::engine
