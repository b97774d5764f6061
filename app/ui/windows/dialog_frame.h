// A small fixed dialog window of the main program on the layer's widget kit: a captioned,
// centred popup outside the task bar that previews its keys, hands its buttons' clicks to
// one callback and runs modally until it closes. Fonts made for it live as long as it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/gui.h"
#include "platform/kit/required.h"

namespace yx::ui::windows {

// The language texts the windows show: numbered slots and keyed texts.
// Both are given when the texts are made; an empty one is refused by name.
struct WindowTexts {
    WindowTexts(std::function<std::string(int32_t slot)> slotText, std::function<std::string(std::string_view key)> keyText)
        : slot(std::move(slotText)), key(std::move(keyText)) {
        kit::requireAll("WindowTexts", {{"slot", slot}, {"key", key}});
    }
    std::function<std::string(int32_t slot)> slot;
    std::function<std::string(std::string_view key)> key;
    std::string ofSlot(int32_t n) const { return slot(n); }
    std::string ofKey(std::string_view k) const { return key(k); }
};

class DialogFrame {
  public:
    // WM_COMMAND from a child: the control id and the notification.
    using Command = std::function<void(int id, int notification)>;
    // Runs before the window goes (unload, close box or close()).
    using Unload = std::function<void()>;
    // A key down on any control: true swallows it.
    using KeyPreview = std::function<bool(int vk)>;
    // Any message to the window, before the frame's own handling: true when handled.
    using Messages = std::function<bool(uint32_t msg, intptr_t wp, intptr_t lp)>;

    // What a dialog does with its buttons, its unload, its keys and its other messages.
    struct Handling {
        Command onCommand;
        Unload onUnload;
        KeyPreview onKey;
        Messages onMessage;
    };

    // A dialog without keys of its own: every key goes on to the control it was typed in.
    static bool keysGoToControls(int) { return false; }
    // A dialog that serves no messages beyond its commands and its close box.
    static bool noOtherMessages(uint32_t, intptr_t, intptr_t) { return false; }
    // The buttons of a dialog with Ok and Cancel: a click on Ok runs ok, a click on Cancel or
    // the close box runs cancel, and other controls' commands are left alone.
    static Command okCancel(int okId, int cancelId, std::function<void()> ok, std::function<void()> cancel);

    // Every dialog names all four when it is built; one without buttons or without an unload
    // step passes a no-op that says so, one without keys or other messages the named values
    // above. An empty one is refused (kit::UnboundHook names it).
    explicit DialogFrame(Handling handling);
    ~DialogFrame();
    DialogFrame(const DialogFrame&) = delete;
    DialogFrame& operator=(const DialogFrame&) = delete;

    // Creates the hidden window (client size in pixels) centred on the screen.
    gui::HWND create(std::string_view className, int32_t width, int32_t height);
    gui::HWND hwnd() const { return w_; }
    bool open() const;
    // Shows the window and gives the focus to `focus` (or the window).
    void show(gui::HWND focus = 0);
    // Serves messages until the window closes.
    void runModal();
    // Destroys the window (an unload).
    void close();
    // A font the window keeps until it closes.
    gdi::HFONT font(std::string_view face, bool bold, double points = 8);

  private:
    intptr_t proc(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
    // Destroys the window; the unload step runs unless the owner is going away.
    void destroy(bool runUnload);

    const Handling handling_;

    gui::HWND w_ = 0;
    bool unloading_ = false;
    std::vector<gdi::HFONT> fonts_;
};

}  // namespace yx::ui::windows
