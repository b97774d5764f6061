// yx_panBitmaps: a windowless control that loads one pan-knob picture strip into a pixel
// buffer it owns and tells the host the buffer's address and geometry; the host hands the
// address to the knob controls it shows, which read the frames in place. The address stays
// valid until the next LoadBitmap or the control's destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/control.h"

namespace yx::ctl {

class PanBitmapsCtrl : public com::Dispatchable<PanBitmapsCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<PanBitmapsCtrl>& c);
    std::string aboutText() const override { return "yx_panBitmaps"; }

    // 1 = rows stored bottom-up (the member's name says the opposite; hosts rely on the value).
    com::Bool32 isTopDown() { return rowsBottomUp_ != 0; }
    int16_t getBytePerPixel() { return bytesPerPixel_; }
    int16_t getSizeX() { return width_; }
    int16_t getSizeY() { return frameHeight_; }
    std::intptr_t getBuffer() { return reinterpret_cast<std::intptr_t>(buffer_.get()); }
    // Reads the strip's pixel block as stored (frames x frame height rows, in the file's row
    // order). A refused file changes nothing; a file too short for its block leaves no buffer.
    com::Bool32 loadBitmap(const std::string& fileName, int16_t frames);

    int16_t frameCount() const { return frameCount_; }

  protected:
    bool windowed() const override { return false; }

  private:
    int32_t rowsBottomUp_ = 1;
    int16_t bytesPerPixel_ = 0;
    int16_t width_ = 0;
    int16_t frameHeight_ = 0;
    int16_t frameCount_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace yx::ctl
