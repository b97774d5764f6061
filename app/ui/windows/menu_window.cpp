/*
 * Builds the disk and web popup menus from text keys chosen by menu kind and edition flags, shows
 * them at a screen point and hands the chosen index to presetstart; the captions stay in preset.
 */
#include "app/ui/windows/menu_window.h"

#include "app/core/bound_hooks.h"
#include "platform/gui/input_state.h"

namespace yx::ui::windows {

MenuWindow::MenuWindow(MenuEnvironment env) : env_(std::move(env)) {
    // The constructor fails unless all four hooks are set, so later calls use them unchecked.
    core::requireAll("MenuEnvironment", {{"popup", env_.popup},
                                         {"text", env_.text},
                                         {"presetstart", env_.presetstart},
                                         {"normalPointer", env_.normalPointer}});
}

void MenuWindow::presetClick(int index) {
    if (index < 0 || index >= static_cast<int>(preset.size())) return;
    env_.presetstart(static_cast<int16_t>(index));
}

void MenuWindow::DiskMenueZeigen(int32_t art, int32_t x, int32_t y) {
    // The press that closed this menu, handed on to its own button, only closed it.
    if (art == MenueArt && shown_ != 0 && gui::routingHandedBackFrom() == shown_) return;
    MenueArt = static_cast<int16_t>(art);
    chosenItem = 0;
    // For an unknown art the early return below leaves exactly one old caption as item 0.
    preset.resize(1);
    std::vector<std::string> keys;
    if (art == 1) {
        keys = {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT"};
        if (!env_.special) keys.push_back("DISK_AVI");
        if (env_.rilo4) {
            keys.push_back("A_BACKGROUND_LOAD");
            keys.push_back("A_NEWMIX");
        }
    } else if (art == 2) {
        keys = {"M_WWWARCHIV", "M_WWWYAXO"};
    } else {
        return;
    }
    preset.clear();
    std::vector<gui::MenuItem> items;
    for (const std::string& k : keys) {
        preset.push_back(env_.text(k));
        items.push_back(gui::MenuItem{preset.back()});
    }
    env_.normalPointer();
    const int chosen = env_.popup(items, {x, y}, nullptr);
    // Remembered so that a later press which closes this menu and is handed back to its button
    // does not reopen it.
    shown_ = gui::lastMenuShown();
    if (chosen >= 0) presetClick(chosen);
}

}  // namespace yx::ui::windows
