// The sample tiles' texture strips and palettes, generated for the program folder.
//
// Files (24-bit BMP strips, textures stacked top to bottom, 64 x 64 pixels each):
//   texture.bmp / texture2.bmp   12 textures, groups 1 to 12, normal and selected look
//   texturea.bmp                 6 textures, groups 13 and up (no selected look)
//   textureb.bmp / texturb2.bmp  1 texture, the drum range, normal and selected look
// Palettes (text, one line per texture, "#" lines are comments): three colours as six hex
// digits RRGGBB separated by blanks: the second name's colour, the frame colour and the
// selected frame colour.
//   rilo3.pal (12 lines), rilo3a.pal (6), rilo3b.pal (1)
// The pattern repeats every 64 pixels across, which divides eight bars of the default
// 48-pixel bar, so a long tile shifted by eight bars shows no seam.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/draw/surface.h"

namespace yx::content {

inline constexpr int kTextureSide = 64;

struct TextureFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The base colour of texture i of a set (0: groups 1..12, 1: groups 13 and up, 2: drums).
gdi::ColorRef textureBaseColour(int set, int index);
// Every file above, ready to write into the program folder.
std::vector<TextureFile> tileTextureFiles();

}  // namespace yx::content
