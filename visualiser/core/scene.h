// The scene: the frame buffers of one frame size, the analysed sound, the motion maps and
// the per-frame state around them. A scene is set up on the host thread while no render
// thread runs; a running render thread co-owns the scene it renders, so a stop that gives
// up waiting frees nothing under it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/gui/draw/gdi.h"
#include "visualiser/core/analysis.h"
#include "visualiser/core/drawing.h"
#include "visualiser/core/motion.h"
#include "visualiser/core/pictures.h"

namespace yx::vis {

inline constexpr int kMaxFrameSide = 8192;

// One device-independent bitmap of 32-bit top-down pixels with its memory DC.
struct FrameBuffer {
    gdi::HBITMAP bitmap = 0;
    gdi::HDC dc = 0;
    uint32_t* pixels = nullptr;
};

// Messages of the set-up (Windows-1252), kept in the scene; nothing reports them.
inline constexpr const char* kMessageSize = "Effektausschnitt zu gro\xDF f\xFCr die gew\xFCnschte Bitmap!!";
inline constexpr const char* kMessageVectorMap = "Zuwenig Speicher f\xFCr Vektormap!!";
inline constexpr const char* kMessageIndexMap = "Zuwenig Speicher f\xFCr Indexmap!!";
inline constexpr const char* kMessageWeightMap = "Zuwenig Speicher f\xFCr Wichtungsmap!!";
inline constexpr const char* kMessagePunchMask = "Zuwenig Speicher f\xFCr Stanzmaske!!";

struct SceneGeometry {
    int32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class Scene {
  public:
    explicit Scene(uint32_t seed = 1) : random(seed) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Set-up for a frame of geometry.width x geometry.height (buffers of the same size).
    // False with `message` set when the size is refused or memory runs out; the scene then
    // holds no buffers. `motion` is the motion number whose maps are built at once.
    bool setUp(const SceneGeometry& geometry, int motion);
    void release();
    bool ready() const { return ready_; }
    // Takes over what outlives a set-up from the scene this one replaces: the colour tables
    // of the chosen colour set, the smoothing and random-disc toggles and the set-up message.
    // The caller makes sure no thread renders `previous`.
    void keepStateOf(const Scene& previous);

    // Buffer A holds the latest frame, B the other (displayed) one.
    uint32_t* bufferA() { return frames[currentBuffer ? 0 : 1].pixels; }
    uint32_t* bufferB() { return frames[currentBuffer ? 1 : 0].pixels; }
    const FrameBuffer& displayed() const { return frames[currentBuffer ? 1 : 0]; }
    void swapBuffers() { currentBuffer = !currentBuffer; }

    // The rebuild counter of the maps: 2 builds the motion map, 1 the index map, then it
    // counts down by one per frame.
    void stepRebuild(double pace);

    SceneGeometry geometry;
    int width = 0, height = 0;
    int bufferWidth = 0, bufferHeight = 0;
    int bitsPerPixel = 32;
    FrameBuffer frames[3];  // A/B by currentBuffer, then C (picture layer)
    bool currentBuffer = true;
    gdi::HDC windowDC = 0;

    SoundAnalysis sound;
    MotionMaps maps;
    MotionState motion;
    int rebuildCounter = 0;
    std::vector<uint8_t> punchMask;
    std::vector<int16_t> peaks;
    int peakFall = 256;
    int32_t phase = 2048;
    uint32_t drawingColour = 0xFFFFFF;
    int32_t lightCentres[4][2] = {};
    int32_t lightSizes[4] = {50, 50, 50, 50};
    std::mt19937 random;
    std::string message;

    // What the frame draws with (the tables and the toggles survive a new set-up, see
    // keepStateOf).
    DrawingState drawing;
    ColourTables colours;
    PictureLayer picture;
    std::vector<uint8_t> blendMask;
    int64_t frameCounter = 0;

  private:
    bool ready_ = false;
};

}  // namespace yx::vis
