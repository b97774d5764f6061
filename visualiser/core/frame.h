// One rendered frame of a scene, in its fixed order of fourteen steps, and the second
// oscilloscope pass after the frame is shown.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/kit/observers.h"
#include "visualiser/core/scene.h"

namespace yx::vis {

struct FrameInputs {
    const uint8_t* ringData = nullptr;  // null: no ring this frame
    int64_t ringBytes = 0;
    int64_t nowMs = 0;
    bool autoMode = false;
    int32_t fade = 4000;
    // Function keys held this frame: F1..F5.
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    bool blendOn = false;
    const uint8_t* background = nullptr;  // the host's 24-bit rows at the frame's top-left
    int32_t backgroundRowBytes = 0;
    // Observers of each step's number (1..14) as it begins (tests'; the program has none).
    kit::Observers<int> stepSeen;
};

// A frame rendered while nothing is shown (the off-screen export, a hidden page): step 13
// shows nothing.
void renderSceneFrame(Scene& scene, const FrameInputs& in);
// A frame rendered to the screen: show puts the finished picture up at step 13.
void renderAndShowSceneFrame(Scene& scene, const FrameInputs& in, const std::function<void(Scene&)>& show);
// After the frame is shown: style 1 draws its lines again into buffer A, at the drawing colour
// x brightness over what the border, lights and picture left, so the next feedback starts from
// them. It does not replace the style's own pass: anti-aliased pairs blend over the pixel, so
// both passes leave their mark (the frame checksums with the second pass hold both).
void afterDisplay(Scene& scene);

FrameView viewOf(Scene& scene, uint32_t* pixels);

}  // namespace yx::vis
