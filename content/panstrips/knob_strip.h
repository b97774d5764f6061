// Pan-knob picture strips of our own: a knob drawn once per position, its pointer turning
// from far left (frame 0) to far right (the last frame), the frames stacked top to bottom in
// one 24-bit bottom-up BMP, as the pan-knob strip control reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::content {

// Accepted sizes: 1..1000 frames of 8..256 pixels a side, at most 32767 rows in all.
bool knobStripSizeValid(int frames, int frameSize);

// Frame `frame` (0..frames-1) as a frameSize x frameSize 32-bit top-down surface; null when
// the arguments are out of range.
gdi::SurfacePtr knobFrame(int frame, int frames, int frameSize);

// The whole strip as BMP file bytes; empty when the sizes are out of range.
std::vector<uint8_t> knobStripFile(int frames, int frameSize);

// Writes the strip to a native path (folders must exist), replacing the file through a
// sibling renamed over it. False when the sizes are out of range or the file cannot be written.
bool writeKnobStrip(const std::string& nativePath, int frames, int frameSize);

}  // namespace yx::content
