/*
 * Sets a Scene up for one frame size and tears it down again. release frees the three frame
 * bitmaps with their DCs and the sound, map, mask and peak storage, and setUp calls it first, so a
 * scene can be set up again at a new size. setUp resets the per-frame state, refuses bad sizes,
 * creates a zeroed 32-bit DIB per frame buffer and then allocates the maps and sound analysis; any
 * failure sets `message` and releases everything. Only then are the first motion and index maps
 * built and the scene marked ready. stepRebuild later spreads a rebuild of the maps over two
 * frames.
 */
#include "visualiser/core/scene.h"

#include <cstring>
#include <new>

#include "platform/gui/gui.h"

namespace yx::vis {

Scene::~Scene() { release(); }

void Scene::release() {
    for (FrameBuffer& f : frames) {
        if (f.dc) gdi::deleteDC(f.dc);  // deselects the bitmap with the DC
        if (f.bitmap) gdi::deleteObject(f.bitmap);
        // Resetting to an empty FrameBuffer nulls the handles and pixels, so release can run again
        // (a failed setUp, then the destructor) without deleting a handle twice, and
        // bufferA/bufferB give null afterwards.
        f = FrameBuffer{};
    }
    sound.release();
    maps.release();
    punchMask = {};
    peaks = {};
    windowDC = 0;
    ready_ = false;
}

bool Scene::setUp(const SceneGeometry& g, int motionNumber) {
    // Releasing first means a new set-up never keeps the old buffers, and a refused or failed
    // set-up leaves the scene with none.
    release();
    // The state up to the size check is reset before the check, so even a refused scene holds
    // these defaults.
    geometry = g;
    width = g.width;
    height = g.height;
    bufferWidth = g.width;
    bufferHeight = g.height;
    bitsPerPixel = 32;
    motion.zoomX = 3800;
    motion.zoomY = 4000;
    motion.centreX = motion.centreY = 2048;
    motion.request = MotionRequest::None;
    drawingColour = 0xFFFFFF;
    phase = 2048;
    peakFall = 256;
    for (int i = 0; i < 4; ++i) {
        // Each of the four lights starts at the frame's middle, e.g. a 640 x 480 frame puts them
        // at (320, 240).
        lightCentres[i][0] = width / 2;
        lightCentres[i][1] = height / 2;
        lightSizes[i] = 50;
    }
    rebuildCounter = 0;
    // Sizes outside 1..8192 would overflow the map arithmetic or divide by zero.
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide || g.x < 0 || g.y < 0) {
        message = kMessageSize;
        return false;
    }
    for (FrameBuffer& f : frames) {
        gdi::DibInfo info;
        info.width = bufferWidth;
        // A negative height asks GDI for a top-down DIB, so row 0 of `pixels` is the top of the
        // frame.
        info.height = -bufferHeight;
        info.bitCount = 32;
        uint8_t* bits = nullptr;
        f.bitmap = gdi::createDibSection(info, &bits);
        // The DC is only asked for once the bitmap exists; if either fails or no bits come back,
        // release also frees the buffers already made earlier in this loop.
        f.dc = f.bitmap ? gdi::createCompatibleDC() : 0;
        if (!f.bitmap || !f.dc || !bits) {
            message = kMessageSize;
            release();
            return false;
        }
        // With the bitmap selected, GDI drawing through f.dc and writes through f.pixels reach the
        // same memory.
        gdi::selectObject(f.dc, f.bitmap);
        f.pixels = reinterpret_cast<uint32_t*>(bits);
        // The byte count is formed in size_t; at the 8192 x 8192 limit it is 268,435,456 bytes.
        std::memset(bits, 0, size_t(bufferWidth) * size_t(bufferHeight) * 4);
    }
    currentBuffer = true;
    // `failed` names the step running when bad_alloc is thrown; it is set back to the vector map
    // message before the peaks and the sound set-up, which report that one.
    const char* failed = kMessageVectorMap;
    try {
        maps.allocate(width, height, bufferWidth);
        failed = kMessagePunchMask;
        punchMask.assign(size_t(width) * size_t(height), 0);
        failed = kMessageVectorMap;
        peaks.assign(size_t(bufferWidth), 0);
        sound.setUp(width, height);
    } catch (const std::bad_alloc&) {
        message = failed;
        release();
        return false;
    }
    // With no window (0) windowDC stays 0.
    if (g.window) windowDC = gui::screenDC(g.window);
    motion.motion = motionNumber;
    // The first maps are built here at once, while rebuildCounter stays 0, so the first frame
    // needs no rebuild.
    motion.request = MotionRequest::NewMotion;
    buildMotionMap(maps, motion, random);
    buildIndexMap(maps, 1.0);  // the set-up's pace
    drawing.setUp(bufferWidth);
    picture.width = picture.height = 0;
    ready_ = true;
    return true;
}

void Scene::keepStateOf(const Scene& previous) {
    colours = previous.colours;
    drawing.smoothing1 = previous.drawing.smoothing1;
    drawing.smoothing2 = previous.drawing.smoothing2;
    drawing.randomDiscs = previous.drawing.randomDiscs;
    // Only a set-up that left no message of its own takes the previous one, so a failure of this
    // set-up is the one kept.
    if (message.empty()) message = previous.message;
}

// Trace: a counter set to 2 builds the motion map on this call and drops to 1; the next call
// builds the index map with that frame's pace and drops to 0; later calls do nothing until the
// counter is set again.
void Scene::stepRebuild(double pace) {
    if (rebuildCounter == 2) buildMotionMap(maps, motion, random);
    if (rebuildCounter == 1) buildIndexMap(maps, pace);
    if (rebuildCounter > 0) --rebuildCounter;
}

}  // namespace yx::vis
