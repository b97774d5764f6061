// What the sample list asks of the rest of the program, one small interface per concern,
// so that each can be bound to the subsystem that owns it (or to a recording fake).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace yx::song::ui {

// The main window as far as the list draws into it.
class ListWindow {
  public:
    virtual ~ListWindow() = default;
    virtual bool soundGroupPageShown() const = 0;  // page bit 2
    virtual bool mainPageShown() const = 0;        // page bit 1
    // Copies the list area's background from the page picture into the window.
    virtual void copyListBackground() = 0;
    // Copies w x h from (0, 0) of the tile context to window position (x, y).
    virtual void copyTile(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void invalidateListArea() = 0;
    virtual void hourglass(bool on) = 0;
    virtual void erasePointer() = 0;
};

// The tile drawing library: draws one tile at (0, 0) of its context.
class TileDrawing {
  public:
    virtual ~TileDrawing() = default;
    virtual void drawTile(int32_t set, int32_t index, int32_t width, const std::string& name, const std::string& name2,
                          bool selected) = 0;
};

// Sliders of the element table.
class ListSliders {
  public:
    virtual ~ListSliders() = default;
    virtual void ReglerSetAdder(int32_t element, int32_t step) = 0;
    virtual void ReglerSetWert(int32_t element, int32_t value) = 0;
};

// Texts and the program's message box.
class ListDialogs {
  public:
    virtual ~ListDialogs() = default;
    virtual std::string textSlot(int slot) = 0;
    // True for Yes. kind is the message box's button and icon code.
    virtual bool askYesNo(const std::string& prompt, const std::string& title, uint32_t kind) = 0;
};

// One item of the sample context menu, by the menu window's item name.
struct ListMenuItem {
    std::string name;
    std::string caption;
    bool visible = true;
    bool checked = false;
};

// The menu window (its first submenu shown as a popup) and the rename window.
class ListMenus {
  public:
    virtual ~ListMenus() = default;
    // Shows the items at screen point (x, y); returns the chosen item's name, empty for none.
    virtual std::string popup(int32_t x, int32_t y, const std::vector<ListMenuItem>& items) = 0;
    // Shows the rename window modally with Text1, Text2 and Label4; OK gives the two texts.
    virtual std::optional<std::pair<std::string, std::string>> rename(const std::string& text1,
                                                                      const std::string& text2,
                                                                      const std::string& label4) = 0;
};

// Playback, erase mode, files and the arranger's side of the list.
class ListSession {
  public:
    virtual ~ListSession() = default;
    virtual void AllStop() = 0;
    virtual bool Radiermodus() const = 0;
    virtual void eraserOff() = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    virtual void SampiStarten(int32_t tile) = 0;
    // Clears the two companion values of the current sample (the arranger's).
    virtual void clearPreviewCompanions() = 0;
    // The arranger: its marks cleared, tracks redrawn, all tracks marked for redrawing.
    virtual void AuswahlAufheben() = 0;
    virtual void ZSpuren() = 0;
    virtual void AlleSpurenNeu() = 0;
    // Arms the arranger's auto-repeat (kind 3 up, 4 down) with its first interval.
    virtual void armRepeat(int16_t kind, int32_t intervalMs) = 0;
};

}  // namespace yx::song::ui
