// What the visualiser draws on top of the feedback: anti-aliased pair lines, the eight
// styles, the stereoscope, random discs, border shading, the four lights and the two
// smoothing filters, with the colour tables they take their colours from.
//
// Pixels are 32-bit words 0x00RRGGBB (bytes B, G, R, X in memory). A colour-table entry
// holds the file's bytes (R, G, B) and is drawn with its channels in place.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "visualiser/core/motion.h"

namespace yx::vis {

struct SoundAnalysis;

inline constexpr int kSpectrumEntries = 256;
inline constexpr int kTableEntries = 4096;

constexpr uint32_t pixelOf(int r, int g, int b) { return uint32_t(b & 255) | uint32_t(g & 255) << 8 | uint32_t(r & 255) << 16; }
constexpr int redOfPixel(uint32_t p) { return int(p >> 16) & 255; }
constexpr int greenOfPixel(uint32_t p) { return int(p >> 8) & 255; }
constexpr int blueOfPixel(uint32_t p) { return int(p) & 255; }

// A colour table with its count; entry(i) is the stored colour, entry 0 standing in for an
// empty table and an index taken modulo the count (0 when the count is 0).
struct ColourTable {
    std::vector<uint32_t> entries;
    int count = 0;
    uint32_t entry(int64_t index) const;
};

struct ColourTables {
    ColourTable spectrum, oscilloscope, lights[4];
    ColourTables() { setDefaults(); }
    void setDefaults();
};

// One frame's pixels: rows of `stride` pixels.
struct FrameView {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    uint32_t& at(int x, int y) const { return pixels[size_t(y) * size_t(stride) + size_t(x)]; }
};

// Lines over pixel pairs with 16-bit fractions; pairs reaching outside the frame are skipped.
void drawPairLine(const FrameView& f, double x0, double y0, double x1, double y1, uint32_t colour);
// The gradient variant: the colour of each step is table entry (first + distance from the
// start x (last - first) / length), or entry = distance when last < 0.
void drawGradientLine(const FrameView& f, double x0, double y0, double x1, double y1, const ColourTable& table,
                      int first = 0, int last = -1);

// The drawing state of a scene (everything the styles carry from frame to frame).
struct DrawingState {
    int style = 1;
    bool stereoscope = false, smoothing1 = false, smoothing2 = false, randomDiscs = false;
    int lightMask = 0;
    int32_t dimmer = 500;
    double brightness = 1.0;
    int colourIndex = 0;
    uint32_t drawingColour = 0xFFFFFF;
    double rotation = 0.0;
    float angle = 0.0f;
    int32_t phase = 2048;
    double lightClock = 0.0;
    int lightIndex[4] = {};
    std::vector<int16_t> peaks;  // peak hold (styles 2, 3) and the fan's points (style 7)
    void setUp(int width);
};

// The inputs of one frame's drawing that do not live in the scene.
struct DrawingInputs {
    const SoundAnalysis* sound = nullptr;
    int64_t nowMs = 0;
};

void drawStyle(const FrameView& a, DrawingState& st, const ColourTables& tables, const DrawingInputs& in,
               std::mt19937& random);
void drawOscilloscopeLines(const FrameView& a, const SoundAnalysis& sound, uint32_t colour);
void drawStereoscope(const FrameView& a, const SoundAnalysis& sound, const ColourTable& table);
void drawRandomDiscs(const FrameView& a, std::mt19937& random);
// Rows (then columns) darkened towards the edges; the number of rows it shades.
int shadeBorder(const FrameView& a);
void applyLights(const FrameView& a, DrawingState& st, const ColourTables& tables, std::mt19937& random);
// The lights on a chosen path of the feedback's kinds (applyLights takes the best the
// processor has); the vector paths are held to the pixel loop.
void applyLightsOn(FeedbackPath path, const FrameView& a, DrawingState& st, const ColourTables& tables, std::mt19937& random);
// Smoothing from a into b (same geometry); the caller swaps the roles.
void smoothing1(const FrameView& a, const FrameView& b);
void smoothing2(const FrameView& a, const FrameView& b);

// A random value in [lo, hi] from the scene's generator.
double randomIn(std::mt19937& random, double lo, double hi);

}  // namespace yx::vis
