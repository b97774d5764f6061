// The main window's keyboard: the key-down handler (navigation, Space for play and stop, F1,
// Esc and Alt+F4, Delete and Backspace) and the key-press handler (the Ctrl shortcuts).
// Virtual keys and the shift mask (1 Shift, 2 Ctrl, 4 Alt) are the windows layer's.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/feature.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/input/mouse_routing.h"

namespace yx::ui::input {

// What the keyboard calls beyond the dispatcher's ports; each a recorded no-op until its
// subsystem fills it.
class KeyPort {
  public:
    virtual ~KeyPort() = default;


    // The debug log ("taste start", "taste stop"), written only while logging is on.
    virtual bool logOn() = 0;
    virtual void logLine(const std::string& line) = 0;
    // The arranger's frame shape (rubber band) is visible.
    virtual bool rubberBandVisible() = 0;
    // The song has fed this many ring parts to the output since it started.
    virtual int32_t RingTeilZaehler() = 0;
    // Previews and machines that count as playing: the time-stretch preview, the effect
    // preview, the drum pads or groove matrix.
    virtual bool previewPlays() = 0;
    virtual void resetAutoScroll() = 0;
    virtual void refresh() = 0;
    virtual void WaveImport(int32_t mode) = 0;
    // The bar the song plays.
    virtual int32_t playBar() = 0;
    // The arranger's view start in ticks.
    virtual void setViewStart(int32_t tick) = 0;

    // The file and edit commands of the Ctrl shortcuts.
    virtual void MixSpeichernUnter() = 0;
    virtual void MixOeffnen() = 0;
    virtual void WaveExportStarten() = 0;
    virtual void AuswahlAusschneiden() = 0;
    virtual void AuswahlKopieren() = 0;
    virtual void AuswahlEinfuegen(int32_t track, int32_t tick) = 0;
    virtual int32_t ErsteKopierteSpur() = 0;
    virtual void UndoLaden() = 0;
    virtual void AllesMarkieren() = 0;
    virtual void AuswahlAufheben() = 0;
};

// The virtual keys the handlers use.
enum : int32_t {
    kKeyBack = 8, kKeyClear = 12, kKeyEscape = 27, kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34,
    kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46,
    kKeyI = 73, kKeyF1 = 112, kKeyF4 = 115, kKeyF12 = 123,
};

// The features (tools, hosts, pages) see each key first, in their input order, while they
// are active; the quit keys ask them to close their windows (core::kCloseWindowCommand)
// before the program asks whether to quit.
// words: the tooltip delay's last activity, shared with the release commands. escGuard: set
// when the visualiser goes full screen, Esc then only clears it; the program gives the page
// engine's flag, which every page switch clears too.
struct KeyContext {
    commands::ObjectCommands& commands;
    KeyPort& keys;
    StartFlags flags;
    core::FeatureRegistry& features;
    commands::InputWords& words;
    bool& escGuard;
};

class KeyRouting {
  public:
    // Refuses flags with an empty member (kit::UnboundHook names it).
    explicit KeyRouting(KeyContext c) : c_(std::move(c)) { requireStartFlags(c_.flags); }

    // The key-down handler; sets keyCode to 0 where it swallows the key.
    void keyDown(int32_t& keyCode, int32_t shift);
    // The key-press handler (character codes; Ctrl+letter as 1..26).
    void keyPress(int32_t keyAscii);
    // While a text box has the keys, what is typed there (characters, Ctrl letters, Space,
    // arrows, Delete) stays in the box; Esc and the function keys still reach the handlers.
    static bool passesTextField(int32_t code, bool character);

  private:
    bool flag(const bool* f) const { return *f; }  // requireStartFlags refused an empty one
    // keyOwner: the name of the feature that took the key when it arrived (empty: none).
    bool quit(int32_t keyCode, int32_t shift, const std::string& keyOwner);
    bool space(int32_t& keyCode);
    void button(int32_t onr, bool resetScroll);
    void pageDown();
    void pageUp();
    void deleteKey();

    KeyContext c_;
};

}  // namespace yx::ui::input
