// The chooser's window ("Sprachauswahl"): borderless, centred on the screen, with the
// background, the optional picture and one flag per language drawn into its persistent
// image. A release on a flag chooses its language, a release beside every flag ends without
// a choice; Esc and F4 ask whether to quit. The custom pointer shows over a flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "language/langinfo.h"
#include "platform/gui/draw/surface.h"
#include "platform/gui/gui.h"

namespace yx::language {

inline constexpr std::string_view kQuitText = "Do you really want to quit the program?";
inline constexpr std::string_view kQuitCaption = "Exit program";
inline constexpr uint32_t kIconExclamation = 0x30;
inline constexpr uint32_t kQuitStyle = gui::MB_YESNO | kIconExclamation;  // 52
inline constexpr std::string_view kPointerFile = "lang_hand.cur";
inline constexpr int kKeyF4 = gui::VK_F1 + 3;  // 115

// Upper bound for a picture file the chooser reads (the readers check the pixels).
inline constexpr uint64_t kMaxPictureFileBytes = 64ull * 1024 * 1024;

inline constexpr uint64_t kMaxPointerFileBytes = 1024 * 1024;

// A BMP, or a JPEG by its extension, named relative to folder and read beneath it; null when
// the name leaves the folder, is a link, or the file cannot be read or decoded.
gdi::SurfacePtr loadChooserPicture(std::string_view folder, std::string_view name);
// The pointer shown over a flag, read the same way from folder; 0 when there is none.
gui::HCURSOR loadChooserPointer(std::string_view folder);

// Where a window of the given size sits centred on the screen.
gui::Point centredOrigin(gdi::Size screen, int32_t width, int32_t height);

class LanguageWindow {
  public:
    enum class State { Open, Chosen, NoChoice, Quit };

    // folder: the chooser's folder (Windows path ending in "\"), where the pictures lie.
    LanguageWindow(const LangInfo& info, std::string folder);
    ~LanguageWindow();
    LanguageWindow(const LanguageWindow&) = delete;
    LanguageWindow& operator=(const LanguageWindow&) = delete;

    // Creates, draws and shows the window; false when no window could be made.
    bool open();
    // Ends the window without a choice after ms milliseconds (smoke runs); 0: never.
    void closeAfter(int64_t ms);

    gui::HWND hwnd() const { return hwnd_; }
    State state() const { return state_; }
    const std::string& chosen() const { return chosen_; }
    gui::HCURSOR pointer() const { return pointer_; }
    gui::HCURSOR arrow() const { return arrow_; }

  private:
    intptr_t handle(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
    void draw();
    void release(gui::Point at);

    const LangInfo& info_;
    std::string folder_;
    gui::HWND hwnd_ = 0;
    gui::HCURSOR pointer_ = 0, arrow_ = 0;
    State state_ = State::Open;
    std::string chosen_;
};

}  // namespace yx::language
