/*
 * Keeps made .zul images in a folder, one file per entry, named by two FNV-1a hashes of the
 * build's source hash and every input of the entry. store appends an 8-byte little-endian checksum
 * and writes a per-process, per-thread part file that is then renamed into place. find reads a
 * file back, checks its length, checksum and header info text against the entry's key, and strips
 * the checksum. Every name find asks for goes into used_, so a later dropUnused deletes every
 * other file; found_ counts hits. One process-wide mutex guards used_ and found_ because find runs
 * on the build's pool threads.
 */
#include "content/samples/image_cache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "content/samples/demo_sources_hash.h"
#include "engine/codec/zul_codec.h"

namespace yx::demo {

namespace {

namespace fs = std::filesystem;

// FNV-1a from the given basis: each byte is xored in, then the hash is multiplied by the 64-bit
// FNV prime.
uint64_t fnv(const std::string& text, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The image's own check sum, kept after it: a torn or changed file is not used.
uint64_t sumOf(const std::vector<uint8_t>& b, size_t n) {
    // The same FNV-1a with the standard 64-bit basis over the first n bytes: store sums the whole
    // image, find sums all but the last 8.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

std::mutex& folderLock() {
    static std::mutex m;
    return m;
}

}  // namespace

// When the folder cannot be created it is cleared, so the cache turns itself off instead of
// failing at each store.
ImageCache::ImageCache(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) folder_.clear();
}

std::string ImageCache::fileOf(const Entry& e) const {
    // Everything the image depends on; the tempo and the seed cover the frame.
    std::string inputs = std::string(kDemoSourcesHash) + "|" + e.key + "|" + std::to_string(int(e.recipe)) + "|" +
                         std::to_string(e.variant) + "|" + std::to_string(int(e.family)) + "|" +
                         std::to_string(e.bars) + "|" + std::to_string(e.oneShot) + "|" + std::to_string(e.bpm) +
                         "|" + std::to_string(e.seed) + "|" + (e.phrase ? e.phrase : "");
    // 32 hex digits plus ".zul" and the terminator need 37 of the 40 bytes.
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx.zul", static_cast<unsigned long long>(fnv(inputs, 1469598103934665603ull)),
                  static_cast<unsigned long long>(fnv(inputs, 0x9E3779B97F4A7C15ull)));
    return (fs::path(folder_) / name).string();
}

std::optional<std::vector<uint8_t>> ImageCache::find(const Entry& e) {
    if (folder_.empty()) return std::nullopt;
    const std::string file = fileOf(e);
    {
        std::lock_guard<std::mutex> g(folderLock());
        // Recorded before the file is read, so a missing or rejected file's name still counts as
        // used; it is the name store will write next.
        used_.insert(fs::path(file).filename().string());
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 8) return std::nullopt;
    const size_t n = b.size() - 8;
    uint64_t kept = 0;
    // Little-endian, the byte order store writes it in.
    for (int i = 0; i < 8; ++i) kept |= uint64_t(b[n + size_t(i)]) << (8 * i);
    if (kept != sumOf(b, n)) return std::nullopt;
    b.resize(n);
    engine::ZulHeader h;
    // The info text must equal the key, so a file whose name matches but holds another entry's
    // sound is not used.
    if (!engine::zulParseHeader(b, h) || h.info != e.key) return std::nullopt;
    std::lock_guard<std::mutex> g(folderLock());
    ++found_;
    return b;
}

void ImageCache::store(const Entry& e, const std::vector<uint8_t>& image) {
    if (folder_.empty() || image.empty()) return;
    const std::string file = fileOf(e);
    std::vector<uint8_t> b = image;
    const uint64_t sum = sumOf(b, b.size());
    // Lowest byte first.
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(sum >> (8 * i)));
    // A name of this process and thread: builds may fill one cache at the same time.
    const std::string part = file + ".part" + std::to_string(::getpid()) + "_" +
                             std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        if (!out) return;
    }
    std::error_code ec;
    // A failed rename removes the part file, so nothing is kept for this entry.
    fs::rename(part, file, ec);
    if (ec) fs::remove(part, ec);
}

void ImageCache::dropUnused() {
    if (folder_.empty()) return;
    std::error_code ec;
    // Any other name in the folder is removed, stray part files included; if the folder cannot be
    // opened the loop does nothing.
    for (const fs::directory_entry& d : fs::directory_iterator(folder_, ec)) {
        const std::string name = d.path().filename().string();
        if (used_.count(name) == 0) fs::remove(d.path(), ec);
    }
}

}  // namespace yx::demo
