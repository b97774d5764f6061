/*
 * Forwards the wave editor's commands to a COM control and fetches the control anew on each call.
 * When no control is there, a call does nothing, SaveMix gives false and GetScrollPosX gives an
 * empty Scroll.
 */
#include "app/wave_editor/editor_control.h"

#include <utility>
#include <vector>

#include "app/core/bound_hooks.h"
#include "app/core/editor_dispatch.h"
#include "platform/com/object.h"

namespace yx::wave_editor {

EditorControl::EditorControl(std::function<com::Object*()> control) : control_(std::move(control)) {
    core::requireAll("EditorControl", {{"control", control_}});
}

void EditorControl::command(int32_t dispid) {
    com::Object* c = control_();
    if (c == nullptr) return;
    if (dispid == core::editor::FadeIn || dispid == core::editor::FadeOut)
        (void)com::call(*c, dispid, nullptr, 1);
    else
        (void)com::call(*c, dispid, nullptr);
}
void EditorControl::LoadMix(const std::string& file) {
    if (com::Object* c = control_()) (void)com::call(*c, core::editor::LoadMix, nullptr, file);
}
bool EditorControl::SaveMix(const std::string& file) {
    com::Object* c = control_();
    if (c == nullptr) return false;
    com::Value r;
    if (!com::call(*c, core::editor::SaveMix, &r, file).isOk()) return false;
    // A save counts only when the call succeeds and its result reads as a nonzero long.
    return r.variant().longOr(0) != 0;
}
playback::EditorViewPort::Scroll EditorControl::GetScrollPosX() {
    com::Object* c = control_();
    // Three zero values go in as arguments, and the control writes the start, end and third scroll
    // value back into them.
    std::vector<com::Value> args = {com::Value(int32_t{0}), com::Value(int32_t{0}), com::Value(int32_t{0})};
    if (c == nullptr || c->invoke(core::editor::GetScrollPosX, com::Method, args, nullptr).isFailed()) return {};
    return {static_cast<int32_t>(args[0].variant().longOr(0)), static_cast<int32_t>(args[1].variant().longOr(0)),
            static_cast<int32_t>(args[2].variant().longOr(0))};
}
void EditorControl::SetScrollPosX(int32_t start, int32_t end) {
    if (com::Object* c = control_()) (void)com::call(*c, core::editor::SetScrollPosX, nullptr, start, end);
}
void EditorControl::SetZoom(int32_t zoom) {
    // The control takes the zoom as a float.
    if (com::Object* c = control_()) (void)com::call(*c, core::editor::SetZoom, nullptr, static_cast<float>(zoom));
}

}  // namespace yx::wave_editor
