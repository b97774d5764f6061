// The hidden menu window Menu: it serves a pending dialog request when it loads, holds the
// sample list's context menu (its sort, rename and delete items), the Hyper menus and the
// preset items of the disk and web menus that DiskMenueZeigen shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::ui::windows {

// DialogModus: the pending dialog request.
enum : int16_t { kNoDialog = 0, kMixSaveDialog = 2, kWaveExportDialog = 3, kWaveImportDialog = 4 };
// The sort modes of the sort items, in item order.
inline constexpr std::array<int16_t, 4> kSortModes{1, 2, 4, 8};

struct MenuEnvironment {
    bool special = false, rilo4 = false;  // the edition
    // Shows a popup menu at a screen point: the chosen index and submenu item, or -1.
    std::function<int(const std::vector<gui::MenuItem>& items, gui::Point at, int* child)> popup;
    std::function<std::string(std::string_view key)> text;
    std::function<void(int16_t Nummer)> presetstart;
    std::function<void()> normalPointer;
    // The dialog library's modal dialogs by request (2 save mix, 3 WAV export, 4 import).
    std::function<void(int16_t request, gui::HWND owner)> openDialog;
    int16_t* DialogModus = nullptr;
    bool* ExternerDialogOffen = nullptr;
    std::function<void()> ClearTasten;
    std::function<void()> ZeigeWindow;
    std::function<void(int32_t nr, int32_t wert)> RWaveParam;
    // The sample list: sort mode, sorting, rename and delete of the selected entry.
    int16_t* SortierModus = nullptr;
    std::function<void(int16_t modus)> sorting;
    std::function<void()> msgname;
    std::function<void()> imloe;
};

class MenuWindow {
  public:
    explicit MenuWindow(MenuEnvironment env) : env_(std::move(env)) {}
    ~MenuWindow();
    MenuWindow(const MenuWindow&) = delete;
    MenuWindow& operator=(const MenuWindow&) = delete;

    // Loading the window: serves DialogModus, then always ends the engine's preview.
    void load();
    gui::HWND hwnd();

    // dm1: the sort items (0 import order, 1 alphabetical, 2 harmonic, 3 language).
    void sortClick(int item);
    const std::array<bool, 4>& sortChecked() const { return sortChecked_; }
    void samplenameClick();
    void deleteSampleClick();

    // hypmenu: nine submenus, the first eight holding one item array each; the chosen
    // (submenu, item) or (-1, -1).
    std::pair<int, int> hypmenu(gui::Point at, const std::array<std::string, 9>& captions,
                                const std::array<std::vector<std::string>, 8>& items);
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
    gui::HWND w_ = 0;
    uint32_t shown_ = 0;  // the number of the disk or web menu last shown (gui::lastMenuShown)
    std::array<bool, 4> sortChecked_{true, false, false, false};
};

}  // namespace yx::ui::windows
