// The tool library's inner parts, one testable piece each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/draw/gdi.h"

namespace yx::tool {

// ---- picture slots ----

inline constexpr uint8_t kFillGrey = 0xEE;
inline constexpr int32_t kMarginRows = 2;  // every slot bitmap has two rows more than its height

struct Slot {
    gdi::HDC dc = 0;
    gdi::HBITMAP bitmap = 0;
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0;  // without the margin rows
    size_t stride = 0;
    uint8_t header[44] = {};  // the bitmap header the slot was made from
    bool empty() const { return bits == nullptr; }
};

class PictureSlots {
public:
    ~PictureSlots();
    // Frees the slot; with a positive size makes a new bitmap and returns its DC (else 0).
    int32_t tempPic(int32_t width, int32_t height, int32_t slot);
    // Scales slot 0 into slot 1; slot 1's height, or 0 when a slot is empty.
    int32_t stretch();
    const Slot& slot(int32_t i) const { return slots_[i & 1]; }

private:
    void release(Slot& s);
    Slot slots_[2];
};

// 24-bit rows are padded to 4 bytes.
constexpr size_t stride24(int32_t width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

// The bilinear kernel with 11-bit weights. Reads memory rows 0..h0 (+ one pixel past each
// row end) of src, writes memory rows 1..h1 of dst. The caller guarantees the margins.
void stretchPixels(const uint8_t* src, size_t srcStride, int32_t w0, int32_t h0, uint8_t* dst, size_t dstStride,
                   int32_t w1, int32_t h1);

// ---- versions, disk space, uninstall entry ----

int32_t versionNumber(std::string_view fileName);

// Free bytes behind a root path ("C:\"); nullopt when the query fails. The exports pass
// sys::driveFreeBytes, the tests a fake.
using FreeSpaceQuery = std::function<std::optional<uint64_t>(std::string_view root)>;
int32_t freeMegabytes(std::string_view root, const FreeSpaceQuery& query);
// The drive root "A:\".."Z:\" for index 0..25.
std::optional<std::string> driveRoot(int32_t index);
// freeMegabytes of driveRoot(index); 0 for an index outside 0..25.
int32_t driveFreeMegabytes(int32_t index, const FreeSpaceQuery& query);

inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// One plain key name: 1..200 characters, no "\", "/", ".." or control characters.
bool validKeyName(std::string_view name);
int32_t writeUninstallEntry(const char* command, const char* displayName, const char* keyName);
int32_t deleteUninstallEntry(const char* keyName);

}  // namespace yx::tool
