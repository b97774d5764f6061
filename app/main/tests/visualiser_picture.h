// What the visualiser page shows in the running program: the pixels of the visualiser's
// form as the main window composes them.
#pragma once

#include <cstdint>
#include <vector>

#include "app/main/playback_binding.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"

namespace yx::app::testing {

// The visualiser's form as the main window shows it, row by row (COLORREF words).
struct FormPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
inline FormPicture formPicture(ui::StartContext& k) {
    auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    if (!binding) return {};
    const gui::HWND form = binding->tools().tools().form(playback::ToolForm::Animator).hWnd();
    const gui::HWND main = k.mainWindow->handle();
    if (!form || !gui::isWindow(form) || !gui::isVisible(form)) return {};
    const gdi::SurfacePtr frame = gui::composeFrame(main);
    if (!frame) return {};
    const gui::Rect outer = gui::windowRect(main), inner = gui::windowRect(form);
    FormPicture p;
    p.width = inner.right - inner.left;
    p.height = inner.bottom - inner.top;
    for (int32_t y = inner.top - outer.top; y < inner.bottom - outer.top; ++y)
        for (int32_t x = inner.left - outer.left; x < inner.right - outer.left; ++x)
            p.pixels.push_back(frame->contains(x, y) ? frame->getColor(x, y) : 0u);
    return p;
}

}  // namespace yx::app::testing
