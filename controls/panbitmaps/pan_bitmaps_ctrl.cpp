/*
 * Registers the strip control's dispatch methods and implements its one loader. loadBitmap opens
 * the file for shared reading, reads the fixed header bytes, lets checkStripHeader derive the
 * geometry and only then allocates and reads the pixel block at its offset. The geometry fields
 * and the buffer are set together on success and cleared together when the block cannot be
 * allocated or read. A header refusal returns before any member is touched, and OpenFile closes
 * the handle on each return.
 */
#include "controls/panbitmaps/pan_bitmaps_ctrl.h"

#include <array>
#include <new>

#include "controls/panbitmaps/pan_bitmaps_dispatch.h"
#include "controls/panbitmaps/strip_header.h"
#include "platform/com/component.h"
#include "platform/sys/files.h"

namespace yx::ctl {
namespace {

// Closes the file on every way out.
struct OpenFile {
    // Zero stands for a failed open, so the destructor skips the close.
    sys::FileHandle h;
    ~OpenFile() {
        if (h != 0) sys::fileClose(h);
    }
};

}  // namespace

void PanBitmapsCtrl::describe(com::ClassBuilder<PanBitmapsCtrl>& c) {
    using T = PanBitmapsCtrl;
    namespace D = ctl::panbitmaps;
    c.names("_DYx_panBitmaps", "_DYx_panBitmapsEvents");
    c.method<&T::isTopDown>(D::IsTopDown, "IsTopDown");
    c.method<&T::getBytePerPixel>(D::GetBytePerPixel, "GetBytePerPixel");
    c.method<&T::getSizeX>(D::GetSizeX, "GetSizeX");
    c.method<&T::getSizeY>(D::GetSizeY, "GetSizeY");
    c.method<&T::getBuffer>(D::GetBuffer, "GetBuffer");
    c.method<&T::loadBitmap>(D::LoadBitmap, "LoadBitmap", {"fileName", "bitmapCount"});
    com::addStockProperties(c);
}

// A count below 1 is refused before the file is opened, so a bad count never touches the disk.
com::Bool32 PanBitmapsCtrl::loadBitmap(const std::string& fileName, int16_t frames) {
    if (frames < 1) return false;
    OpenFile f{sys::fileOpen(fileName, sys::kRead, sys::kShareRead, sys::Disposition::OpenExisting)};
    if (f.h == 0) return false;
    std::array<uint8_t, kStripHeadersBytes> headers{};
    const std::optional<uint64_t> size = sys::fileSize(f.h);
    // An unknown size or a header read shorter than 54 bytes, such as a 40-byte file, refuses the
    // file before any member changes.
    if (!size || sys::fileReadAt(f.h, 0, headers.data(), headers.size()) != static_cast<int64_t>(headers.size()))
        return false;
    const std::optional<StripGeometry> g = checkStripHeader(headers, *size, frames);
    if (!g) return false;

    // Set before the block read, so a cut block still leaves the row order of the file just read.
    rowsBottomUp_ = g->bottomUp ? 1 : 0;
    // The old strip is freed before the new allocation, so the two never coexist; from here on a
    // failure leaves no buffer.
    buffer_.reset();
    // A file shorter than its block is a failed read: never allocate more than it holds.
    if (g->blockBytes <= *size - g->pixelOffset) {
        // With nothrow, a block that cannot be allocated becomes a refusal, not an exception.
        buffer_.reset(new (std::nothrow) uint8_t[g->blockBytes]);
        if (buffer_ && sys::fileReadAt(f.h, g->pixelOffset, buffer_.get(), g->blockBytes) ==
                           static_cast<int64_t>(g->blockBytes)) {
            bytesPerPixel_ = g->bytesPerPixel;
            width_ = g->width;
            frameHeight_ = g->frameHeight;
            frameCount_ = g->frameCount;
            return true;
        }
    }
    // Allocation failure and a short read both end here; a null buffer with zero sizes tells the
    // host nothing is loaded.
    buffer_.reset();
    bytesPerPixel_ = width_ = frameHeight_ = frameCount_ = 0;
    return false;
}

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::PanBitmapsCtrl, {.progId = yx::ctl::panbitmaps::kProgId,
                                       .name = "yx_panBitmaps",
                                       .description = "yx_panBitmaps Control",
                                       .typeLibName = "YX_PANBITMAPSLib"});
