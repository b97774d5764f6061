/*
 * Implements the tool library's pieces: two picture slots, each a 24-bit DIB section selected into
 * its own memory DC, and a fixed-point bilinear scaler from slot 0 into slot 1. It also packs a
 * file's version into one number, reports free megabytes behind a drive root, and writes or
 * deletes an uninstall key in the local-machine hive. tempPic must have filled both slots before
 * stretch does anything, and each tempPic call first frees what its slot held. The registry
 * functions refuse any key name that validKeyName rejects before touching the registry.
 */
#include "utils/tool/tool_core.h"

#include <climits>
#include <cstring>

#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/version.h"

namespace yx::tool {

namespace {

// Little-endian: byte i gets bits 8i..8i+7, the order the bitmap header fields are read in.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// ---- picture slots ----

PictureSlots::~PictureSlots() {
    release(slots_[0]);
    release(slots_[1]);
}

void PictureSlots::release(Slot& s) {
    // The DC goes first: a bitmap cannot be deleted while it is selected.
    if (s.dc) gdi::deleteDC(s.dc);
    if (s.bitmap) gdi::deleteObject(s.bitmap);
    // Resetting the whole slot also nulls bits, so empty() turns true and stretch refuses the
    // slot.
    s = Slot{};
}

int32_t PictureSlots::tempPic(int32_t width, int32_t height, int32_t slot) {
    // Any other slot index returns 0 before anything is freed.
    if (slot != 0 && slot != 1) return 0;
    Slot& s = slots_[slot];
    release(s);
    // The old picture is already gone here, so a non-positive size leaves the slot empty. The
    // INT32_MAX test keeps height + kMarginRows from overflowing.
    if (width <= 0 || height <= 0 || height > INT32_MAX - kMarginRows) return 0;

    // Fills the 40-byte header: size at 0, width at 4, height with margin at 8, planes at 12, bit
    // count at 14. Compression and image size stay zero, and 2834 pixels per metre go at 24 and
    // 28.
    uint8_t* h = s.header;
    put32(h, 40);
    put32(h + 4, static_cast<uint32_t>(width));
    put32(h + 8, static_cast<uint32_t>(height + kMarginRows));  // positive: bottom-up rows
    h[12] = 1;   // planes
    h[14] = 24;  // bits per pixel
    put32(h + 24, 2834);
    put32(h + 28, 2834);

    gdi::DibInfo info;
    info.width = width;
    info.height = height + kMarginRows;
    info.bitCount = 24;
    uint8_t* bits = nullptr;
    const gdi::HBITMAP bmp = gdi::createDibSection(info, &bits);
    if (!bmp || !bits) return 0;
    // Sets width * height * 3 bytes from the first memory row to kFillGrey.
    std::memset(bits, kFillGrey, static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const gdi::HDC dc = gdi::createCompatibleDC(0);
    // The new bitmap is deleted here because the slot does not hold it yet; the slot stays empty.
    if (!dc) {
        gdi::deleteObject(bmp);
        return 0;
    }
    gdi::selectObject(dc, bmp);
    // The slot is filled only once every handle exists, so each early return above leaves it
    // empty.
    s.dc = dc;
    s.bitmap = bmp;
    s.bits = bits;
    s.width = width;
    s.height = height;
    // Padded row length, e.g. width 5 gives 15 bytes rounded up to 16.
    s.stride = stride24(width);
    // The DC handle itself is the result, narrowed to int32_t.
    return dc;
}

int32_t PictureSlots::stretch() {
    const Slot& a = slots_[0];
    const Slot& b = slots_[1];
    if (a.empty() || b.empty()) return 0;
    stretchPixels(a.bits, a.stride, a.width, a.height, b.bits, b.stride, b.width, b.height);
    return b.height;
}

void stretchPixels(const uint8_t* src, size_t srcStride, int32_t w0, int32_t h0, uint8_t* dst, size_t dstStride,
                   int32_t w1, int32_t h1) {
    if (w0 <= 0 || h0 <= 0 || w1 <= 0 || h1 <= 0) return;
    // Stepping (w0 - 0.2) / w1 keeps the last sample just short of the last source pixel. E.g. w0
    // = 100, w1 = 50 gives 1.996.
    const double xstep = (w0 - 0.2) / w1;
    const double ystep = (h0 - 0.2) / h1;
    // One source pixel is 2048 units in the position counter, so 1.996 becomes dx = 4085.
    const int32_t dx = static_cast<int32_t>(xstep * 2047);
    double y = 0;
    for (int32_t r = 0; r < h1; ++r) {
        int32_t yi = static_cast<int32_t>(y);
        if (yi > h0 - 1) yi = h0 - 1;  // rounding must never walk past the margin row
        const double fy = y - yi;
        // Row weights sum to at most 2047; e.g. fy = 0.25 gives wTop 1535, wBottom 511.
        const int32_t wTop = static_cast<int32_t>((1 - fy) * 2047);
        const int32_t wBottom = static_cast<int32_t>(fy * 2047);
        const uint8_t* p = src + static_cast<size_t>(yi) * srcStride;
        // q reads row yi + 1, up to row h0, which in a slot is the first margin row.
        const uint8_t* q = p + srcStride;
        // Output row 0 is skipped; rows 1..h1 are written.
        uint8_t* out = dst + static_cast<size_t>(r + 1) * dstStride;
        int32_t fx = 0;
        for (int32_t x = 0; x < w1; ++x) {
            const int32_t gx = 2047 - fx;
            for (int k = 0; k < 3; ++k) {
                const int32_t bottom = (q[k] * gx + q[k + 3] * fx) * wBottom;
                const int32_t top = (p[k] * gx + p[k + 3] * fx) * wTop;
                // Both weight pairs multiply to at most 2047 * 2047 = 4190209, just under 2^22, so
                // the shift brings the blend back to 0..255. The largest sum stays under 2^31.
                out[k] = static_cast<uint8_t>((bottom + top) >> 22);
            }
            out += 3;
            const int32_t t = fx + dx;
            // Advances by the whole pixels in t. E.g. dx 4085 from fx 0: t >> 11 = 1 pixel, fx =
            // 2037; next t = 6122: 2 pixels, fx = 2026.
            p += 3 * (t >> 11);
            q += 3 * (t >> 11);
            fx = t & 2047;
        }
        y += ystep;
    }
}

// ---- versions ----

int32_t versionNumber(std::string_view fileName) {
    if (fileName.empty()) return 0;
    const auto v = sys::fileVersion(fileName);
    if (!v) return 0;
    // Computed in 64 bits; e.g. 1.2.3 gives 1002003.
    const int64_t n = int64_t{v->major} * 1000000 + int64_t{v->minor} * 1000 + v->revision;
    // A number past INT32_MAX counts as no version.
    return n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

// ---- disk space ----

int32_t freeMegabytes(std::string_view root, const FreeSpaceQuery& query) {
    if (!query) return 0;
    const auto bytes = query(root);
    if (!bytes) return 0;
    // Bytes to whole mebibytes, e.g. 5368709120 bytes gives 5120.
    const uint64_t mb = *bytes >> 20;
    // Very large drives report INT32_MAX instead of wrapping.
    return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

std::optional<std::string> driveRoot(int32_t index) {
    if (index < 0 || index > 25) return std::nullopt;
    // Index 2 gives "C:\".
    return std::string{static_cast<char>('A' + index), ':', '\\'};
}

int32_t driveFreeMegabytes(int32_t index, const FreeSpaceQuery& query) {
    const auto root = driveRoot(index);
    return root ? freeMegabytes(*root, query) : 0;
}

// ---- uninstall entry ----

bool validKeyName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    // Rejecting "..", "\" and "/" keeps the name one level below kUninstallKey.
    if (name.find("..") != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c == '\\' || c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

int32_t writeUninstallEntry(const char* command, const char* displayName, const char* keyName) {
    // Any null argument or bad name returns 1 before the registry is touched.
    if (!command || !displayName || !keyName || !validKeyName(keyName)) return 1;
    const std::string key = std::string(kUninstallKey) + keyName;
    // The change set is made before the key is created so that the create and both values belong
    // to it.
    sys::RegChangeSet changes(sys::Hive::LocalMachine);  // the entry in one write
    if (!sys::regCreateKey(sys::Hive::LocalMachine, key)) return 1;
    const bool ok = sys::regSetString(sys::Hive::LocalMachine, key, "DisplayName", displayName) &&
                    sys::regSetString(sys::Hive::LocalMachine, key, "UninstallString", command);
    // 0 only when both values were set and the change set committed.
    return ok && changes.commit() ? 0 : 1;
}

int32_t deleteUninstallEntry(const char* keyName) {
    if (!keyName || !validKeyName(keyName)) return 1;
    // Deletes only the named key under kUninstallKey; 1 when the name is refused or the delete
    // fails.
    return sys::regDeleteKey(sys::Hive::LocalMachine, std::string(kUninstallKey) + keyName) ? 0 : 1;
}

}  // namespace yx::tool
