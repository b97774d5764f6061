// The scene window of a tool module (robot voice, vocoder, Hyper, scratch) as the program
// tests reach it: the module's window and the screen point of one of its elements.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "app/playback/tools/tool_switch.h"
#include "platform/com/classes.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"

namespace yx::app::testing {

// The Hyper scene is 800 units of the 1280 class wide.
inline constexpr double kHyperSceneUnits = 800;

// The module's scene window (its GetHwnd); 0 without one.
inline gui::HWND sceneWindowOf(const com::Ref<com::Object>& module) {
    com::Value h;
    if (playback::ToolSwitch::call(module, playback::module_member::GetHwnd, {}, &h).isFailed()) return 0;
    kit::Long hwnd = 0;
    (void)h.variant().toLong(hwnd);
    return static_cast<gui::HWND>(hwnd);
}

// The screen point at the centre of a scene element's rectangle, given in the 1280 class's
// units of a scene `units` wide.
inline gui::Point toolElementCentre(gui::HWND scene, double units, int32_t left, int32_t top, int32_t width,
                                    int32_t height) {
    const double scale = gui::clientRect(scene).width() / units;
    return gui::clientToScreen(scene, {static_cast<int32_t>(std::lround((left + width / 2.0) * scale)),
                                       static_cast<int32_t>(std::lround((top + height / 2.0) * scale))});
}

// The first window of a class among w's children, depth first; 0 without one.
inline gui::HWND findChildOfClass(gui::HWND w, std::string_view cls) {
    for (gui::HWND c : gui::children(w)) {
        if (kit::equalText(gui::className(c), cls)) return c;
        if (gui::HWND inner = findChildOfClass(c, cls)) return inner;
    }
    return 0;
}

}  // namespace yx::app::testing
