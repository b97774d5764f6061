// The menu window Menu: the preset items of the disk and web menus that DiskMenueZeigen shows,
// each handed to presetstart when chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::ui::windows {

// Every hook serves the disk and web menus the program shows: the window refuses to be built
// without one of them.
struct MenuEnvironment {
    bool special = false, rilo4 = false;  // the edition
    // Shows a popup menu at a screen point: the chosen index and submenu item, or -1.
    std::function<int(const std::vector<gui::MenuItem>& items, gui::Point at, int* child)> popup;
    std::function<std::string(std::string_view key)> text;
    std::function<void(int16_t Nummer)> presetstart;
    std::function<void()> normalPointer;
};

class MenuWindow {
  public:
    // Refuses an environment without popup, text, presetstart or normalPointer (kit::UnboundHook).
    explicit MenuWindow(MenuEnvironment env);
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    // hypreset: the preset items; the chosen one goes to presetstart.
    void presetClick(int index);

    // The disk menu (art 1) or the web menu (art 2) at a screen point (pixels).
    void DiskMenueZeigen(int32_t art, int32_t x, int32_t y);
    int16_t MenueArt = 0;
    int32_t chosenItem = 0;
    // The preset item captions; item 0 is always present.
    std::vector<std::string> preset{""};

  private:
    MenuEnvironment env_;
    uint32_t shown_ = 0;  // the number of the disk or web menu last shown (gui::lastMenuShown)
};

}  // namespace yx::ui::windows
