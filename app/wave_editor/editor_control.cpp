#include "app/wave_editor/editor_control.h"

#include <utility>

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
    return r.variant().longOr(0) != 0;
}

}  // namespace yx::wave_editor
