/*
 * Draws one frame through fixed steps 1 to 12 on the scene's two pixel buffers, then optionally
 * shows it (step 13) and lays the still picture over it (step 14). Each filter or feedback pass
 * reads buffer A, writes buffer B and swaps, so every later step draws into the new A. Steps 5 to
 * 12 draw into that A: key toggles, discs, stereoscope, colour cycling, the style, blend or
 * border, and lights. afterDisplay repeats the style-1 lines after showing, so the next feedback
 * starts from them.
 */
#include "visualiser/core/frame.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/saturating_cast.h"

namespace yx::vis {

FrameView viewOf(Scene& scene, uint32_t* pixels) { return {pixels, scene.width, scene.height, scene.bufferWidth}; }

namespace {

void smoothInto(Scene& scene, void (*filter)(const FrameView&, const FrameView&)) {
    // The filter reads A and writes B; the swap makes the smoothed picture A, which the next
    // filter or the feedback at step 6 reads.
    filter(viewOf(scene, scene.bufferA()), viewOf(scene, scene.bufferB()));
    scene.swapBuffers();
}

// Steps 1 to 12; false when the scene cannot draw.
bool drawFrame(Scene& scene, const FrameInputs& in) {
    if (!scene.ready()) return false;
    DrawingState& d = scene.drawing;
    const auto step = [&](int n) { in.stepSeen.notify(n); };
    step(1);
    ++scene.frameCounter;
    scene.sound.measureFrameRate(in.nowMs);
    step(2);
    if (d.smoothing1) smoothInto(scene, smoothing1);
    if (d.smoothing2) smoothInto(scene, smoothing2);
    step(3);
    scene.sound.readSlice(in.ringData, in.ringBytes);
    scene.sound.analyse();
    step(4);
    if (scene.picture.countdown > 0) --scene.picture.countdown;
    // In auto mode, with fade above 3000, about one frame in a thousand sets the countdown to 1.
    // This comes after the decrement, so finishFrame lays the picture on this same frame.
    if (in.autoMode && randomIn(scene.random, 0.0, 1.0) < 0.001 && in.fade > 3000) scene.picture.countdown = 1;
    step(5);
    // F1 to F4 act only while F5 is held. F3 blacks out buffer A's visible rows before the
    // feedback reads it.
    if (in.f5) {
        if (in.f3) {
            const FrameView a = viewOf(scene, scene.bufferA());
            for (int y = 0; y < a.height; ++y) std::fill_n(&a.at(0, y), a.width, 0u);
        }
        if (in.f1) d.smoothing2 = !d.smoothing2;
        if (in.f2) d.smoothing1 = !d.smoothing1;
        if (in.f4) d.randomDiscs = !d.randomDiscs;
    }
    step(6);
    // Feedback resamples A into B through the motion maps and fades it. The swap then leaves the
    // new frame in A and the previous one in B.
    feedbackStep(scene.maps, scene.bufferA(), scene.bufferB(), in.fade);
    scene.swapBuffers();
    const FrameView a = viewOf(scene, scene.bufferA());
    step(7);
    if (d.randomDiscs && in.nowMs % 7 == 0) drawRandomDiscs(a, scene.random);
    step(8);
    if (d.stereoscope) drawStereoscope(a, scene.sound, scene.colours.oscilloscope);
    step(9);
    const int count = scene.colours.oscilloscope.count;
    // The colour index advances one entry per frame and wraps. For example, with 4 entries, index
    // 3 goes to 0. An empty table pins it at 0 and avoids a modulo by zero.
    d.colourIndex = count > 0 ? (d.colourIndex + 1) % count : 0;
    d.drawingColour = scene.colours.oscilloscope.entry(d.colourIndex);
    step(10);
    drawStyle(a, d, scene.colours, {&scene.sound, in.nowMs}, scene.random);
    step(11);
    // Blending needs a non-empty mask. B here holds the pre-feedback frame because of the swap at
    // step 6.
    if (in.blendOn && !scene.blendMask.empty()) {
        blendFrame(a, viewOf(scene, scene.bufferB()), scene.blendMask, in.background, in.backgroundRowBytes);
    } else {
        shadeBorder(a);
    }
    step(12);
    if (d.lightMask != 0) applyLights(a, d, scene.colours, scene.random);
    return true;
}

// Step 14, after the frame is shown or not.
void finishFrame(Scene& scene, const FrameInputs& in) {
    in.stepSeen.notify(14);
    if (scene.picture.countdown >= 1)
        layPictureOver(viewOf(scene, scene.bufferA()), viewOf(scene, scene.frames[2].pixels), scene.picture);
}

}  // namespace

void renderSceneFrame(Scene& scene, const FrameInputs& in) {
    if (!drawFrame(scene, in)) return;
    in.stepSeen.notify(13);
    finishFrame(scene, in);
}

void renderAndShowSceneFrame(Scene& scene, const FrameInputs& in, const std::function<void(Scene&)>& show) {
    if (!drawFrame(scene, in)) return;
    in.stepSeen.notify(13);
    show(scene);
    finishFrame(scene, in);
}

void afterDisplay(Scene& scene) {
    // Only style 1 draws a second pass, and nothing is drawn for a scene that cannot draw.
    if (!scene.ready() || scene.drawing.style != 1) return;
    const DrawingState& d = scene.drawing;
    const double b = std::max(0.0, d.brightness);
    // Each channel is scaled by the brightness, with a negative brightness taken as 0, and capped
    // at 255. For example, 200 × 1.5 gives 300, which becomes 255.
    const auto ch = [&](int v) { return std::min(255, kit::saturatingCast<int>(v * b)); };
    const uint32_t colour =
        pixelOf(ch(redOfPixel(d.drawingColour)), ch(greenOfPixel(d.drawingColour)), ch(blueOfPixel(d.drawingColour)));
    drawOscilloscopeLines(viewOf(scene, scene.bufferA()), scene.sound, colour);
}

}  // namespace yx::vis
