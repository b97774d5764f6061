/*
 * Keeps up to 200 loaded BMP pictures in a process-wide slot table guarded by one mutex; a null
 * entry is a free slot. ALoad opens the file and sniffs the SZDD magic. loadInto then reads and
 * validates the headers through PictureStream, builds a DIB section and a memory device context,
 * and reads the pixels straight into the section's memory. AClose and ACloseAll release slots
 * under the same lock. AWelle stands apart and scans a sample file for per-part minima and maxima.
 */
#include "engine/pictures/pictures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "engine/sample_reads.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/lz.h"
#include "platform/sys/files.h"

namespace {

using namespace yx;

constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kMaxPixelBytes = 9000000;
constexpr int32_t kMaxSide = 16384;

// One loaded picture. The host is handed the addresses of bits and of header + 40, so a slot must
// not move until it is freed; the heap allocation behind each unique_ptr keeps it in place.
struct Slot {
    gdi::HBITMAP bitmap = 0;
    gdi::HDC dc = 0;
    uint8_t* bits = nullptr;
    // The info header followed directly by up to 256 colour table entries.
    alignas(4) uint8_t header[kInfoHeaderSize + 256 * 4] = {};
};

std::mutex& slotLock() {
    static std::mutex m;
    return m;
}
std::array<std::unique_ptr<Slot>, kPictureSlots>& slots() {
    static std::array<std::unique_ptr<Slot>, kPictureSlots> s;
    return s;
}

// The device context is deleted first because the bitmap is selected into it; a null slot is
// skipped.
void freeSlot(std::unique_ptr<Slot>& s) {
    if (!s) return;
    gdi::deleteDC(s->dc);
    gdi::deleteObject(s->bitmap);
    s.reset();
}

// The top byte is widened to unsigned before the 24-bit shift so it cannot shift into the sign bit
// of an int.
int32_t le32(const uint8_t* p) { return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24)); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads either straight from the file or through the SZDD expander.
class PictureStream {
public:
    explicit PictureStream(sys::FileHandle f) : file_(f) {}
    // Rewinds because the 4-byte magic is already consumed and the expander must see the
    // compressed header from its start. Read failures reach the expander as 0 bytes.
    bool startLz() {
        if (!sys::fileSeek(file_, 0, sys::SeekFrom::Begin)) return false;
        lz_ = std::make_unique<gdi::SzddReader>([f = file_](uint8_t* buf, size_t n) {
            int64_t k = sys::fileRead(f, buf, n);
            return k > 0 ? static_cast<size_t>(k) : size_t(0);
        });
        return lz_->open();
    }
    // Reads up to n bytes; short at the end of the data.
    size_t read(void* out, size_t n) {
        if (lz_) return lz_->read(out, n);
        int64_t k = sys::fileRead(file_, out, n);
        return k > 0 ? static_cast<size_t>(k) : 0;
    }

private:
    sys::FileHandle file_;
    std::unique_ptr<gdi::SzddReader> lz_;
};

// Takes at most size bytes, stopping at a NUL, then drops trailing spaces and NULs, so a path
// padded with spaces comes back without them.
std::string nameOf(const char* field, size_t size) {
    std::string s(field, strnlen(field, size));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Loads into the given slot; false leaves the slot to be freed by the caller.
bool loadInto(Slot& slot, PictureStream& in, bool lz) {
    // The 14-byte file header is read only to be skipped; none of its fields is used.
    uint8_t fileHeader[14];
    // The first 4 bytes were already consumed from a plain file.
    if (lz) {
        if (in.read(fileHeader, 14) != 14) return false;
    } else if (in.read(fileHeader + 4, 10) != 10) {
        return false;
    }
    uint8_t* info = slot.header;
    if (in.read(info, kInfoHeaderSize) != kInfoHeaderSize) return false;
    int32_t headerSize = le32(info);
    int32_t width = le32(info + 4), height = le32(info + 8);
    int bitCount = le16(info + 14);
    int32_t used = le32(info + 32);
    // Validate before anything is allocated from these numbers.
    if (headerSize < static_cast<int32_t>(kInfoHeaderSize) || headerSize > 1024) return false;
    // A negative height is kept, since it marks top-down rows.
    if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    // Example: a 4-bit picture may state at most 16 used colours.
    if (used < 0 || (bitCount <= 8 && used > (1 << bitCount)) || used > 256) return false;
    // Newer, larger info headers: skip their extra fields to reach the colour table.
    for (int32_t extra = headerSize - static_cast<int32_t>(kInfoHeaderSize); extra > 0;) {
        uint8_t skip[64];
        size_t k = in.read(skip, static_cast<size_t>(std::min<int32_t>(extra, 64)));
        if (k == 0) return false;
        extra -= static_cast<int32_t>(k);
    }
    // Colour table: a stated count of 1..255; otherwise the full table of an indexed
    // picture (2, 16 or 256 entries) and none for 16, 24 and 32 bits.
    size_t entries = used >= 1 && used <= 255 ? static_cast<size_t>(used) : (bitCount <= 8 ? size_t(1) << bitCount : 0);
    uint8_t* table = info + kInfoHeaderSize;
    in.read(table, entries * 4);  // a short table leaves black entries
    std::memset(info + 16, 0, 4);  // uncompressed from here on
    info[0] = 40;                  // the table follows the kept 40 bytes directly
    std::memset(info + 1, 0, 3);

    gdi::DibInfo dib;
    dib.width = width;
    dib.height = height;
    dib.bitCount = bitCount;
    for (size_t i = 0; i < entries; ++i) dib.colors.push_back(static_cast<uint32_t>(le32(table + 4 * i)) & 0xFFFFFF);
    slot.bitmap = gdi::createDibSection(dib, &slot.bits);
    if (!slot.bitmap) return false;
    size_t rowSize = gdi::dibStride(width, bitCount);
    size_t rows = static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    size_t total = std::min(rowSize * rows, kMaxPixelBytes);
    in.read(slot.bits, total);  // a truncated file keeps the rest black
    slot.dc = gdi::createCompatibleDC(0);
    if (!slot.dc) return false;
    gdi::selectObject(slot.dc, slot.bitmap);
    return true;
}

}  // namespace

extern "C" {

YX_ENGINE_API int32_t ALoad(PictureSlotRecord* picture) {
    if (!picture) return 0;
    // The outputs are cleared first so every failure path leaves hdc and bits at 0.
    picture->hdc = 0;
    picture->bits = 0;
    picture->colors = 0;
    std::string path = nameOf(picture->fileName, sizeof picture->fileName);
    sys::FileHandle f = path.empty() ? 0 : sys::fileOpen(path, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting);
    if (!f) return 0;
    // The lock is taken after the file opens and held through the whole load, so a slot found free
    // stays reserved for this picture.
    std::lock_guard<std::mutex> g(slotLock());
    auto& table = slots();
    auto free = std::find_if(table.begin(), table.end(), [](const auto& s) { return !s; });
    if (free == table.end()) {
        sys::fileClose(f);
        return 0;
    }
    *free = std::make_unique<Slot>();
    PictureStream in(f);
    uint8_t magic[4];
    // For a plain file these 4 bytes are the start of its 14-byte file header, which is why
    // loadInto then reads only 10.
    bool ok = in.read(magic, 4) == 4;
    bool lz = ok && std::memcmp(magic, "SZDD", 4) == 0;
    Slot& slot = **free;
    if (ok && lz) ok = in.startLz();
    ok = ok && loadInto(slot, in, lz);
    sys::fileClose(f);
    if (!ok) {
        freeSlot(*free);
        return 0;
    }
    picture->hdc = slot.dc;
    // Bytes 4..11 of the header survive the rewrite in loadInto, so these are the file's own width
    // and height.
    picture->width = le32(slot.header + 4);
    picture->height = le32(slot.header + 8);
    picture->bits = reinterpret_cast<intptr_t>(slot.bits);
    picture->colors = reinterpret_cast<intptr_t>(slot.header + kInfoHeaderSize);
    return 0;
}

YX_ENGINE_API int32_t AClose(int32_t hdc) {
    if (hdc == 0) return 1;
    std::lock_guard<std::mutex> g(slotLock());
    for (auto& s : slots())
        if (s && s->dc == hdc) {
            freeSlot(s);
            break;
        }
    return 1;
}

YX_ENGINE_API int32_t ACloseAll() {
    std::lock_guard<std::mutex> g(slotLock());
    for (auto& s : slots()) freeSlot(s);
    return 1;
}

YX_ENGINE_API int32_t AWelle(const char* fileName, int32_t n, int16_t* out) {
    if (!fileName || !out || n < 1) return 1;
    sys::FileHandle f = yx::engine::openSampleFile(fileName);
    if (!f) return 1;
    uint64_t size = sys::fileSize(f).value_or(0);
    // The first 90 bytes are never scanned, and a file of 90 bytes or fewer gives empty parts.
    uint64_t body = size > 90 ? size - 90 : 0;
    // The part size is rounded down to whole 16-bit samples: 14 body bytes with n = 2 give 7, then
    // 6 bytes per part. Whatever is left after the last part is never read.
    uint64_t part = (body / static_cast<uint64_t>(n)) & ~uint64_t(1);
    sys::fileSeek(f, 90, sys::SeekFrom::Begin);
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<uint64_t>(part, 1 << 20)));
    for (int32_t i = 0; i < n; ++i) {
        int32_t lo = 32760, hi = -32760;
        bool any = false;
        for (uint64_t left = part; left > 0;) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
            int64_t got = sys::fileRead(f, buf.data(), want);
            // A failed or empty read ends only this part; the outer loop still writes every pair
            // of out.
            if (got <= 0) break;
            for (int64_t k = 0; k + 1 < got; k += 2) {
                int16_t v = static_cast<int16_t>(buf[static_cast<size_t>(k)] | (buf[static_cast<size_t>(k) + 1] << 8));
                // A part with samples reports its true extremes, even beyond +-32760.
                if (!any) lo = hi = v;
                any = true;
                lo = std::min<int32_t>(lo, v);
                hi = std::max<int32_t>(hi, v);
            }
            left -= static_cast<uint64_t>(got);
        }
        out[2 * i] = static_cast<int16_t>(lo);
        out[2 * i + 1] = static_cast<int16_t>(hi);
    }
    sys::fileClose(f);
    return 0;
}

YX_ENGINE_API int32_t AWellePos(int32_t) { return 0; }

}  // extern "C"
