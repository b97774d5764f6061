// Motion maps and feedback. Every frame is made from the previous one: each pixel fetches a
// slightly displaced, bilinearly weighted source and is faded. The displacement field (one
// vector per pixel, 1/256 pixel) comes from one of eleven motions around a motion centre;
// the pace scales it into the index and weight maps the feedback step reads.
//
// Terms divided by a length that is 0 (the distance r at the centre, motion 8's a, motion 6's
// width / 2 at width 1) count 0, and every real value is checked before it becomes an
// integer, so no frame size makes a conversion undefined.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace yx::vis {

inline constexpr int kMotionCount = 11;
inline constexpr int kFadeUnity = 4096;
inline constexpr double kMaxPace = 8.0;  // internal pace of host value 1000

enum class MotionRequest : int32_t { None = 0, NewMotion = 1, MouseCentre = 2, ReplayedLeft = 3, ReplayedRight = 4 };

struct MotionState {
    int motion = 1;
    MotionRequest request = MotionRequest::None;
    int32_t centreX = 2048, centreY = 2048;  // 1/4096 of width and height
    int32_t zoomX = 3800, zoomY = 4000;      // 1/4096
    int32_t clickX = 0, clickY = 0;          // recorded click position, 1/4096
};

struct MotionMaps {
    int width = 0, height = 0, bufferWidth = 0;
    std::vector<int32_t> xMotion, yMotion;  // 1/256 pixel, before the pace
    std::vector<int32_t> index;             // source pixel in buffer A, or -1
    std::vector<uint32_t> weights;          // top left | top right << 8 | bottom left << 16 | bottom right << 24

    void allocate(int frameWidth, int frameHeight, int rowPixels);
    void release();
    bool ready() const { return width > 0 && !index.empty(); }
    size_t pixels() const { return size_t(width) * size_t(height); }
};

// Builds the motion map for the state's motion and request (requests 3 and 4 use the
// recorded click position; 3 only adds the click swirl). Resets the request it consumed.
void buildMotionMap(MotionMaps& maps, MotionState& state, std::mt19937& random);
// The click swirl around the current centre, added to the current maps; direction +1 or -1.
void addClickSwirl(MotionMaps& maps, const MotionState& state, int direction);
// The index and weight maps from the motion map and the pace (internal units, -8..8).
void buildIndexMap(MotionMaps& maps, double pace);
// Buffer B from buffer A (rows of maps.bufferWidth pixels): moved, weighted and faded.
void feedbackStep(const MotionMaps& maps, const uint32_t* a, uint32_t* b, int32_t fade);
// The step on a chosen path (the best one the processor has is feedbackStep's); the vector
// paths are held to the pixel loop. An unavailable path runs the pixel loop.
enum class FeedbackPath { Pixel, Avx2, Avx512 };
bool feedbackPathAvailable(FeedbackPath path);
void feedbackStepOn(FeedbackPath path, const MotionMaps& maps, const uint32_t* a, uint32_t* b, int32_t fade);

// A left click at frame pixel (x, y): centre there, swirl in a random direction.
void leftClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random);
// A right click: the current motion rebuilt around (x, y) until the next motion change.
void rightClick(MotionMaps& maps, MotionState& state, int x, int y, std::mt19937& random);

}  // namespace yx::vis
