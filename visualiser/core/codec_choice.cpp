#include "visualiser/core/codec_choice.h"

#include <atomic>

namespace yx::vis {

namespace {
std::atomic<int> lastChoice{0};  // index into the menu
}

std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner) {
    if (!gui::initialized()) return std::nullopt;
    const int last = lastChoice.load();
    std::vector<gui::MenuItem> items = {{kCodecUncompressed, last == 0, true}, {kCodecMotionJpeg, last == 1, true}};
    gui::Point at{0, 0};
    if (owner && gui::isWindow(owner)) {
        const gdi::Rect r = gui::windowRect(owner);
        at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    const int chosen = gui::popupMenu(owner, items, at);
    if (chosen < 0 || chosen > 1) return std::nullopt;
    lastChoice.store(chosen);
    return chosen == 0 ? avi::VideoCodec::Uncompressed : avi::VideoCodec::MotionJpeg;
}

}  // namespace yx::vis
