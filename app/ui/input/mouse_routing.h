// The main window's mouse routing: presses, moves, releases, double clicks and drags from
// outside, in a fixed order of precedence (sliders, the sample edit view, the LED matrix,
// the page elements with their looks and commands, the sample list, the bar ruler and the
// arranger). Window coordinates come in; page coordinates are them minus the layout offset.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/commands/input_words.h"
#include "app/ui/commands/object_commands.h"

namespace yx::ui::input {

using commands::Press;

// Hands a release to the release commands (OUpKlick): non-zero when it handled the release.
using ReleaseCommand = std::function<int32_t(int32_t onr, const Press& p)>;
// Hands a press that no element took to the sample list's context menu (KontextKlick): true
// when it opened the menu.
using ContextCommand = std::function<bool(int32_t Button, int32_t Shift, int32_t x, int32_t y)>;

// The start-up flags the routing reads (owned by the start-up).
struct StartFlags {
    bool* SplashAktiv = nullptr;
    bool* ErsteAktivierung = nullptr;
    bool* StartFertig = nullptr;
    // SchlussZustand: shut-down begun (1) becomes input seen (2) at the next press.
    std::function<void()> pressDuringShutDown;
    std::function<bool()> shuttingDown;
    // SchlussZustand is 1: shut-down has begun and no input was seen since.
    std::function<bool()> shutDownBegun;
};

// Refuses flags with an empty member (kit::UnboundHook names it): the mouse and the keyboard
// check them when they are built.
void requireStartFlags(const StartFlags& flags);

// OUpKlick and KontextKlick must be given. words: the roll-over element and the preview
// sample, shared with the release commands.
struct RoutingContext {
    commands::ObjectCommands& commands;
    commands::WidgetInput& widgets;
    commands::InputWords& words;
    StartFlags flags;
    ReleaseCommand OUpKlick;
    ContextCommand KontextKlick;
};

// What a drag from another program carries.
struct DragData {
    std::vector<std::string> files;
    std::string text;
};

class MouseRouting {
  public:
    explicit MouseRouting(RoutingContext c);

    // The window events (x, y as the layer delivers them, window coordinates).
    void press(int32_t button, int32_t shift, double x, double y);
    void move(int32_t button, int32_t shift, double x, double y);
    // held: the buttons still down after this release (1 left, 2 right, 4 middle).
    void release(int32_t button, int32_t shift, double x, double y, int32_t held = 0);
    void doubleClick();
    // A drag over the window; false when the drop effect is none.
    bool dragOver(const DragData& data);
    // A drop that no drag-over preceded: the drag-over handler once, then the drop event.
    void dropWithoutDragOver(const DragData& data, int32_t x, int32_t y);

    void FMouseDown(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    void FMouseMove(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    void FMouseUp(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    bool MausDownObj(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    void MausMoveObj(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    bool MausUpObj(int32_t Button, int32_t Shift, int32_t x, int32_t y);

    // The routing state.
    int32_t GedruecktesObjekt = 0;
    int16_t GedruecktX = 0, GedruecktY = 0;
    int32_t MausDownX = 0, MausDownY = 0;
    int16_t SeitenMausX = 0, SeitenMausY = 0;
    int16_t QuickRegler = 0;  // handle + 1 of the sample edit view's quick slider

  private:
    bool hit(const pages::ElementEintrag& e, int32_t x, int32_t y) const;
    int32_t mask() const;
    bool flag(const bool* f) const { return *f; }  // requireStartFlags refused an empty one
    const core::Layout& layout() const;
    void arrangerPress(int32_t Button, int32_t Shift, int32_t x, int32_t y);

    RoutingContext c_;
    double downX_ = 0, downY_ = 0;  // the last press as the event delivered it
};

// Pixel rounding of the events: halves to even, into 16 bits.
int32_t eventPixel(double v);

}  // namespace yx::ui::input
