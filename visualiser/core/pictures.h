// Colour sets, pictures and blend masks: the files the host registers under keys, read
// whole and checked, and what the frame does with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "visualiser/core/drawing.h"

namespace yx::vis {

// Messages stored in the scene (Windows-1252).
inline constexpr const char* kMessageColourOpen = "Kann Farbtabelle nicht \xF6" "ffnen!";
inline constexpr const char* kMessageColourRead = "Fehler beim Einlesen der Farbtabelle";
inline constexpr const char* kMessageMaskDepth = "Maske nicht 24Bit";
inline constexpr const char* kMessageMaskSize = "Aufl\xF6sung der Stanzmaske pa\xDFt nicht";
// Our own text for a picture the reader refuses (the file is not a picture it can read).
inline constexpr const char* kMessagePicture = "picture file could not be read";

inline constexpr int kSpectrumFileBytes = 768;
inline constexpr int kTableFileBytes = 12288;
// Picture and mask files longer than this are not read (a 4096 x 4096 picture at 24 bits is
// 48 MiB).
inline constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;

// Loads the set under baseName (paths are base name + "_spec.act", "_oszi.act", "_l0.act"
// .. "_l3.act"): every table starts at its default; `withLights` false loads only the
// spectrum and oscilloscope tables. Messages go to `message`.
void loadColourSet(const std::string& baseName, bool withLights, ColourTables& tables, std::string& message);

// The fitted size of a pw x ph picture in a w x h frame and the source step (1/4096).
struct PictureFit {
    int width = 0, height = 0;
    int64_t step = 0;
    bool fits() const { return width > 0 && height > 0 && step > 0; }
};
PictureFit fitPicture(int w, int h, int pw, int ph);

// The picture layer: buffer C holds the fitted picture at its top-left corner.
struct PictureLayer {
    int width = 0, height = 0;
    int countdown = 0;
    std::string pending;  // the picture name the next key step loads
    // The folder a picture named by a record lies in, which it is read beneath (never through a
    // link there); empty for a picture the host named itself.
    std::string pendingFolder;
    // The picture of the last load that was refused because a symbolic link lies on its way
    // beneath its folder (empty otherwise): it reads as missing, but the user is told.
    std::string refusedAsLink;
};

// Reads the picture (at most kMaxPictureFileBytes) through the window layer's reader and
// resamples it into c (rows of `stride` pixels, w x h). False, with nothing changed, when it
// cannot be read or fitted.
// With `folder` given the file is read beneath it; a link on its way is refused (noted in
// layer.refusedAsLink).
bool loadPicture(const std::string& path, const FrameView& c, PictureLayer& layer, std::string& message,
                 const std::string& folder = {});
// Each channel of a becomes the larger of its own and the centred picture's.
void layPictureOver(const FrameView& a, const FrameView& c, const PictureLayer& layer);

// Loads a blend mask for a w x h frame: the blue channel, rows flipped, 0 where the mask does
// not reach. False (blend off) when it cannot be opened or is not 24-bit.
bool loadBlendMask(const std::string& path, int w, int h, std::vector<uint8_t>& mask, std::string& message);
// The displayed buffer b from the frame a, the mask and the host's 24-bit background rows
// (null = black).
void blendFrame(const FrameView& a, const FrameView& b, const std::vector<uint8_t>& mask, const uint8_t* background,
                int32_t backgroundRowBytes);

}  // namespace yx::vis
