// The main window's keyboard: the key-down handler (navigation, Space for play and stop, F1,
// Esc and Alt+F4, Delete and Backspace) and the key-press handler (the Ctrl shortcuts).
// Virtual keys and the shift mask (1 Shift, 2 Ctrl, 4 Alt) are the windows layer's.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/seam.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/input/mouse_routing.h"

namespace yx::ui::input {

// What the keyboard calls beyond the dispatcher's ports; each a recorded no-op until its
// subsystem fills it.
class KeyPort : public core::Seam {
  public:
    KeyPort() : Seam("keys") {}

    // The debug log ("taste start", "taste stop"), written only while logging is on.
    virtual bool logOn() { return false; }
    virtual void logLine(const std::string& line) { invocation("Log", line); }
    // The scratch host's late-bound "keyevent".
    virtual void keyevent(int32_t keyCode) { invocation("keyevent", std::to_string(keyCode)); }
    virtual bool hyperOn() { return false; }
    // The arranger's frame shape (rubber band) is visible.
    virtual bool rubberBandVisible() { return false; }
    // The song has fed this many ring parts to the output since it started.
    virtual int32_t RingTeilZaehler() { return 0; }
    // Previews and machines that count as playing: the time-stretch preview, the effect
    // preview, the drum pads or groove matrix.
    virtual bool previewPlays() { return false; }
    virtual bool visualiserRecording() { return false; }
    virtual void resetAutoScroll() { invocation("AutoScrollAus"); }
    virtual void refresh() { invocation("Refresh"); }
    virtual void WaveImport(int32_t mode) { invocation("WaveImport", std::to_string(mode)); }
    // The bar the song plays.
    virtual int32_t playBar() { return 0; }
    // The arranger's view start in ticks.
    virtual void setViewStart(int32_t tick) { invocation("Ansicht", std::to_string(tick)); }

    // The file and edit commands of the Ctrl shortcuts.
    virtual void MixSpeichernUnter() { invocation("MixSpeichernUnter"); }
    virtual void MixOeffnen() { invocation("MixOeffnen"); }
    virtual void WaveExportStarten() { invocation("WaveExportStarten"); }
    virtual void AuswahlAusschneiden() { invocation("AuswahlAusschneiden"); }
    virtual void AuswahlKopieren() { invocation("AuswahlKopieren"); }
    virtual void AuswahlEinfuegen(int32_t track, int32_t tick) {
        invocation("AuswahlEinfuegen", std::to_string(track) + "," + std::to_string(tick));
    }
    virtual int32_t ErsteKopierteSpur() { return 0; }
    virtual void UndoLaden() { invocation("UndoLaden"); }
    virtual void AllesMarkieren() { invocation("AllesMarkieren"); }
    virtual void AuswahlAufheben() { invocation("AuswahlAufheben"); }
    // The wave editor's method 11.
    virtual void SelectAll() { invocation("SelectAll"); }
};

// The virtual keys the handlers use.
enum : int32_t {
    kKeyBack = 8, kKeyClear = 12, kKeyEscape = 27, kKeySpace = 32, kKeyPageUp = 33, kKeyPageDown = 34,
    kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46,
    kKeyI = 73, kKeyF1 = 112, kKeyF4 = 115,
};

struct KeyContext {
    commands::ObjectCommands& commands;
    KeyPort& keys;
    StartFlags flags;
};

class KeyRouting {
  public:
    explicit KeyRouting(KeyContext c) : c_(std::move(c)) {}

    // The key-down handler; sets keyCode to 0 where it swallows the key.
    void keyDown(int32_t& keyCode, int32_t shift);
    // The key-press handler (character codes; Ctrl+letter as 1..26).
    void keyPress(int32_t keyAscii);

    // LetzteTasteZeit: program milliseconds of the last activity for the tooltip delay.
    int64_t LetzteTasteZeit = 0;
    // The Esc guard: set while the visualiser shows full screen; Esc then only clears it.
    bool EscSperre = false;

  private:
    bool flag(bool* f) const { return f && *f; }
    // scratch: the scratch tool was on when the key arrived.
    bool quit(int32_t keyCode, int32_t shift, bool scratch);
    bool space(int32_t& keyCode);
    void button(int32_t onr, bool resetScroll);
    void pageDown();
    void pageUp();
    void deleteKey();

    KeyContext c_;
};

}  // namespace yx::ui::input
