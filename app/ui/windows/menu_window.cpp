#include "app/ui/windows/menu_window.h"

#include "platform/gui/input_state.h"
#include "platform/kit/numbers.h"

namespace yx::ui::windows {

MenuWindow::~MenuWindow() {
    if (w_ && gui::isWindow(w_)) gui::destroyWindow(w_);
}

gui::HWND MenuWindow::hwnd() {
    if (w_ && gui::isWindow(w_)) return w_;
    gui::CreateParams p;
    p.className = "Menu";
    p.rect = {0, 0, 1, 1};
    p.style = gui::WS_POPUP;
    p.exStyle = gui::WS_EX_TOOLWINDOW;
    w_ = gui::createWindow(p);
    return w_;
}

void MenuWindow::load() {
    const gui::HWND w = hwnd();
    if (env_.DialogModus && *env_.DialogModus > 0) {
        // Placed where a 600 x 530 dialog is centred, itself 10 x 10 twips.
        const gdi::Size screen = gui::screenSize();
        const int32_t side = static_cast<int32_t>(kit::vbRound(10.0 / gui::kTwipsPerPixel));
        if (w) gui::moveWindow(w, (screen.cx - 600) / 2, (screen.cy - 530) / 2, side, side, false);
        const int16_t request = *env_.DialogModus;
        if (request == kMixSaveDialog || request == kWaveExportDialog || request == kWaveImportDialog) {
            if (env_.openDialog) env_.openDialog(request, w);
            *env_.DialogModus = kNoDialog;
        }
        if (env_.ExternerDialogOffen) *env_.ExternerDialogOffen = false;
        if (env_.ClearTasten) env_.ClearTasten();
        if (env_.ZeigeWindow) env_.ZeigeWindow();
    }
    if (env_.RWaveParam) env_.RWaveParam(50, 0);
}

void MenuWindow::sortClick(int item) {
    if (item < 0 || item >= static_cast<int>(kSortModes.size())) return;
    sortChecked_.fill(false);
    sortChecked_[static_cast<size_t>(item)] = true;
    if (env_.SortierModus) *env_.SortierModus = kSortModes[static_cast<size_t>(item)];
    if (env_.sorting) env_.sorting(-1);
}

void MenuWindow::samplenameClick() {
    if (env_.msgname) env_.msgname();
}

void MenuWindow::deleteSampleClick() {
    if (env_.imloe) env_.imloe();
    if (env_.normalPointer) env_.normalPointer();
}

std::pair<int, int> MenuWindow::hypmenu(gui::Point at, const std::array<std::string, 9>& captions,
                                        const std::array<std::vector<std::string>, 8>& items) {
    std::vector<gui::MenuItem> menu;
    for (size_t i = 0; i < captions.size(); ++i) {
        gui::MenuItem sub{captions[i]};
        if (i < items.size())
            for (const std::string& c : items[i]) sub.children.push_back(gui::MenuItem{c});
        menu.push_back(std::move(sub));
    }
    int child = -1;
    const int chosen = env_.popup ? env_.popup(menu, at, &child) : -1;
    if (chosen < 0 || child < 0) return {-1, -1};
    return {chosen, child};
}

void MenuWindow::presetClick(int index) {
    if (index < 0 || index >= static_cast<int>(preset.size())) return;
    if (env_.presetstart) env_.presetstart(static_cast<int16_t>(index));
}

void MenuWindow::DiskMenueZeigen(int32_t art, int32_t x, int32_t y) {
    // The press that closed this menu, handed on to its own button, only closed it.
    if (art == MenueArt && shown_ != 0 && gui::routingHandedBackFrom() == shown_) return;
    MenueArt = static_cast<int16_t>(art);
    chosenItem = 0;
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
        preset.push_back(env_.text ? env_.text(k) : k);
        items.push_back(gui::MenuItem{preset.back()});
    }
    if (env_.normalPointer) env_.normalPointer();
    const int chosen = env_.popup ? env_.popup(items, {x, y}, nullptr) : -1;
    shown_ = gui::lastMenuShown();
    if (chosen >= 0) presetClick(chosen);
}

}  // namespace yx::ui::windows
