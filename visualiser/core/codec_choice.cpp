#include "visualiser/core/codec_choice.h"

#include <atomic>

#include "platform/gui/widgets.h"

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
    // The menu wears the dialogs' look, under its question.
    const gui::widgets::Look look = gui::widgets::look();
    gui::MenuStyle style;
    style.fill = look.face;
    style.text = look.text;
    style.highlight = look.selection;
    style.highlightText = look.selectionText;
    style.border = look.shadow;
    style.fontFace = look.fontFace;
    style.fontPoints = look.fontPoints;
    style.title = kCodecQuestion;
    style.startOnChecked = true;
    const int chosen = gui::popupMenu(owner, items, at, style);
    if (chosen < 0 || chosen > 1) return std::nullopt;
    lastChoice.store(chosen);
    return chosen == 0 ? avi::VideoCodec::Uncompressed : avi::VideoCodec::MotionJpeg;
}

}  // namespace yx::vis
