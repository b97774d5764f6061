// Byte sources and sinks, the mix string form, and the small file services.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/core/mix_format_ids.h"
#include "app/song/mix_file.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace mix_format = core::mix_format;

// Copies only what remains after offset, and an offset at or past the end returns 0.
size_t StoreSource::readFrom(uint64_t offset, void* buf, size_t n) {
    if (offset >= data_.size()) return 0;
    size_t k = std::min<uint64_t>(n, data_.size() - offset);
    std::memcpy(buf, data_.data() + offset, k);
    return k;
}

FileSource::FileSource(std::string_view path) {
    // Folders, devices and missing paths leave h_ at 0, so every read returns 0. A failed size
    // query leaves size_ 0, with the same effect.
    if (!isRegularFile(path)) return;
    h_ = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h_ != 0) size_ = sys::fileSize(h_).value_or(0);
}

FileSource::~FileSource() {
    if (h_ != 0) sys::fileClose(h_);
}

size_t FileSource::readFrom(uint64_t offset, void* buf, size_t n) {
    constexpr size_t kWindow = 65536;
    if (h_ == 0 || offset >= size_) return 0;
    n = std::min<uint64_t>(n, size_ - offset);
    // Requests of 64 KiB or more skip the window and read straight from the file, and a failed
    // read counts as 0 bytes.
    if (n >= kWindow) {
        int64_t k = sys::fileReadAt(h_, offset, buf, n);
        return k < 0 ? 0 : static_cast<size_t>(k);
    }
    // The window is refilled at offset whenever the request is not wholly inside it. Example: with
    // 65536 bytes held from 0, 4 bytes at 65534 refill from 65534, taking up to 64 KiB or what is
    // left of the file.
    if (offset < windowFrom_ || offset + n > windowFrom_ + window_.size()) {
        window_.resize(std::min<uint64_t>(kWindow, size_ - offset));
        int64_t k = sys::fileReadAt(h_, offset, window_.data(), window_.size());
        window_.resize(k < 0 ? 0 : static_cast<size_t>(k));
        windowFrom_ = offset;
    }
    // After a short refill, only what the window holds is copied, so the caller sees a short
    // count.
    size_t available = offset + n <= windowFrom_ + window_.size() ? n : windowFrom_ + window_.size() - offset;
    std::memcpy(buf, window_.data() + (offset - windowFrom_), available);
    return available;
}

bool StoreSink::writeOut(const void* p, size_t n) {
    auto b = static_cast<const uint8_t*>(p);
    dataBytes.insert(dataBytes.end(), b, b + n);
    return true;
}

bool FileSink::writeOut(const void* p, size_t n) {
    return sys::fileWrite(h_, p, n) == static_cast<int64_t>(n);
}

std::unique_ptr<ByteSink> fileSinkOn(int32_t handle) { return std::make_unique<FileSink>(handle); }

// --- sequential reader -----------------------------------------------------------------

bool MixReader::bytes(void* p, size_t n) {
    // Once broken, every later read zero-fills and fails without touching the source, so a caller
    // can read a whole record and check broken() once.
    if (broken_) {
        std::memset(p, 0, n);
        return false;
    }
    size_t k = n == 0 ? 0 : q_.readFrom(pos_, p, n);
    // A short read zero-fills the tail, sets broken_ and leaves pos_ where it was.
    if (k < n) {
        std::memset(static_cast<uint8_t*>(p) + k, 0, n - k);
        broken_ = true;
        return false;
    }
    pos_ += n;
    return true;
}

uint8_t MixReader::u8() {
    uint8_t v;
    bytes(&v, 1);
    return v;
}
uint16_t MixReader::u16() {
    uint8_t b[2];
    bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
int16_t MixReader::i16() { return static_cast<int16_t>(u16()); }
uint32_t MixReader::u32() {
    uint8_t b[4];
    bytes(b, 4);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
int32_t MixReader::i32() { return static_cast<int32_t>(u32()); }

std::string MixReader::text(size_t n) {
    // Never allocate more than the source still holds.
    if (n > rest()) {
        broken_ = true;
        return {};
    }
    std::string s(n, '\0');
    bytes(s.data(), n);
    return s;
}

// --- mix strings -----------------------------------------------------------------------

namespace {
// Reads single bytes until (and including) a 0x01, at most 141, to find the end of a
// string whose length field was short.
void resync(MixReader& r, std::string& s) {
    // Reads at most 141 bytes, stopping at the source's end or after a 0x01.
    for (int i = 0; i < 141 && r.rest() > 0; ++i) {
        char c = static_cast<char>(r.u8());
        s += c;
        if (c == '\x01') break;
    }
}

std::string readMixForm(MixReader& r, uint16_t len) {
    std::string s = r.text(len);
    if (r.broken()) return {};
    // If the length field fell short, the string does not end in the 0x01 terminator, so reading
    // continues byte by byte until it is found.
    if (s.empty() || s.back() != '\x01') resync(r, s);
    // Strips the 0x01 and then the 0 byte that MixTextSchreiben puts after every text.
    if (!s.empty() && s.back() == '\x01') s.pop_back();
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}
}  // namespace

std::string MixTextLesen(MixReader& r) {
    uint16_t len = r.u16();
    if (r.broken() || len >= kMixTextLimit) return {};
    return readMixForm(r, len);
}

bool MixTextSchreiben(std::vector<uint8_t>& out, std::string_view text) {
    // The length field counts the text plus the two trailer bytes: "ab" is written as 04 00 'a'
    // 'b' 00 01. A text of 16538 bytes or more is refused, since it would read back as empty.
    size_t len = text.size() + 2;
    if (len >= kMixTextLimit) return false;
    out.push_back(static_cast<uint8_t>(len & 0xFF));
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0x00);
    out.push_back(0x01);
    return true;
}

std::string nex(MixReader& r, bool mixForm) {
    uint16_t len = r.u16();
    if (r.broken()) return {};
    // Without the mix form, the string is the raw length bytes. A length of 400 or more reads as
    // empty, and its bytes are not consumed.
    if (mixForm) return len < kMixTextLimit ? readMixForm(r, len) : std::string();
    if (len >= 400) return {};
    std::string s = r.text(len);
    return r.broken() ? std::string() : s;
}

std::string firstGenerationTitle(ByteSource& q) {
    MixReader r(q);
    // Skips the first identifier, then up to two passes of 351 records of 16 bytes (11232 bytes),
    // stopping early once fewer than 16 bytes remain.
    r.u16();
    for (int runOnce = 0; runOnce < 2; ++runOnce)
        for (int i = 0; i < 351 && r.rest() >= 16; ++i) r.setPos(r.pos() + 16);
    uint16_t id2 = r.u16();
    uint16_t n = r.u16();
    // A zero count, or a file too short to reach these fields, gives no title.
    if (r.broken() || n == 0) return {};
    return nex(r, id2 == mix_format::KolboYaxo1);
}

// --- file services ---------------------------------------------------------------------

bool isRegularFile(std::string_view path) {
    auto native = sys::toNative(path);
    if (!native) return false;
    std::error_code ec;
    // The error_code overload turns file-system errors into false instead of exceptions.
    return std::filesystem::is_regular_file(*native, ec);
}

int32_t DateiLaenge(std::string_view path) {
    FileSource q(path);
    if (!q.isOpen()) return -1;
    // Gives -1 when the file cannot be opened, and sizes above INT32_MAX are clamped to it.
    return static_cast<int32_t>(std::min<uint64_t>(q.byteSize(), INT32_MAX));
}

int32_t FreierPlatz(const SongContext& ctx, std::string_view path) {
    const std::optional<uint64_t> freeSpace = ctx.svc.freeBytes(std::string(path));
    if (!freeSpace) return -1;
    // Keeps a 16 MiB reserve: 20 MiB free reports 4194304 bytes, and under 16 MiB reports 0. Gives
    // -1 when the free space is unknown.
    uint64_t usable = *freeSpace > 16777216u ? *freeSpace - 16777216u : 0;
    return static_cast<int32_t>(std::min<uint64_t>(usable, INT32_MAX));
}

std::string OhneEndung(std::string_view path) {
    size_t p = path.rfind('.');
    // Searches the whole path, so a dot in a folder name counts. With no dot the result is empty,
    // whereas Endung then returns the whole path.
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

std::string Endung(std::string_view path) {
    size_t p = path.rfind('.');
    return p == std::string_view::npos ? std::string(path) : std::string(path.substr(p + 1));
}

}  // namespace yx::song
