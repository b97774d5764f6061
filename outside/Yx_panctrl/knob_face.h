// The picture of a pan knob: one frame of a picture strip chosen by the knob's value,
// drawn centred into the knob's window picture and clipped to it. The strip is read in
// place at the address the host hands over (the strip control owns it); its rows are
// padded to 4 bytes and stored bottom-up or top-down as the strip control reports.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::ctl {

struct KnobStrip {
    int32_t width = 0, height = 0, count = 0;  // one frame's size, the number of frames
    intptr_t pixels = 0;
    bool rowsBottomUp = true;
    int32_t bytesPerPixel = 3;  // 3 or 4
    bool usable() const;
};

class KnobFace {
  public:
    // Clamped to 0..1; NaN reads as 0.
    void setValue(float v);
    float value() const { return value_; }
    // The format: row order (1 = rows bottom-up, 0 = top-down) and bytes per pixel.
    void setFormat(int32_t rowsBottomUp, int32_t bytesPerPixel);
    // A new strip replaces the old one; the format set before stays.
    void setStrip(int32_t width, int32_t height, int32_t count, intptr_t pixels);
    const KnobStrip& strip() const { return strip_; }
    // round(value x (count - 1)), halves to even.
    int32_t frame() const;
    // Draws the frame centred into a 32-bit picture; false when there is nothing to draw.
    // The frame is converted from the strip when it changed since the last draw; a new
    // strip or format always converts again.
    bool draw(gdi::Surface& target) const;

  private:
    void convert(int32_t frame) const;

    float value_ = 0;
    KnobStrip strip_;
    // The last drawn frame as 0x00RRGGBB rows (-1: none).
    mutable std::vector<uint32_t> converted_;
    mutable int32_t convertedFrame_ = -1;
};

}  // namespace yx::ctl
