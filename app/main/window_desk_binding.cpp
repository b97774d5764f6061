/*
 * Answers the desk port's questions from the main window and the page, arranger and widget
 * objects. Each window call first takes the handle through mainWindow, which gives 0 when there is
 * no live window; the methods then return a neutral answer or leave the point in screen
 * coordinates. Element rectangles and arranger geometry come back empty when their source has
 * nothing to give, and looks are drawn through the page engine's plot routines chosen by element
 * kind and edition.
 */
#include "app/main/window_desk_binding.h"

#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/page_binding.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"

namespace yx::app {
namespace {

// The recording bar's two stripes: the piece starting at an odd x takes the first.
constexpr gdi::ColorRef kRecordingStripe[] = {gdi::rgb(214, 40, 40), gdi::rgb(168, 24, 24)};

}  // namespace

bool WindowDesk::padKeyDown(std::string_view name) {
    // Asked either way, so a letter typed into a text box is not played once the box lets go.
    const bool down = keys_.TasteGedrueckt(name);
    return down && !gui::textFieldHasKeys();
}

int16_t WindowDesk::keyState(int vk) { return gui::getAsyncKeyState(vk); }

bool WindowDesk::minimised() {
    const int32_t w = mainWindow();
    // False without a live window.
    return w && gui::isMinimized(w);
}

void WindowDesk::minimise() {
    if (const int32_t w = mainWindow()) gui::showWindow(w, gui::SW_MINIMIZE);
}

playback::WindowPoint WindowDesk::mousePosition() {
    gui::Point p = gui::cursorPos();
    // Without a main window the screen position is returned unconverted.
    if (const int32_t w = mainWindow()) p = gui::screenToClient(w, p);
    return {p.x, p.y};
}

void WindowDesk::setMousePosition(playback::WindowPoint p) {
    gui::Point s{p.x, p.y};
    // Without a main window the point is taken as a screen position.
    if (const int32_t w = mainWindow()) s = gui::clientToScreen(w, s);
    gui::setCursorPos(s.x, s.y);
}

bool WindowDesk::leftButtonDown() { return gui::isKeyDown(gui::VK_LBUTTON); }

int64_t WindowDesk::nowMs() { return k_.clockSvc->now(); }

playback::ElementRect WindowDesk::elementRect(int32_t onr) {
    const ui::PageServices::ElementBox b = pages_.elementBox(onr);
    // An element missing from the page tables gives an empty rectangle.
    if (!b.found) return {};
    return {b.x, b.y, b.breite, b.hoehe};
}

playback::ArrangerGeometry WindowDesk::arranger() {
    const song::ui::SpurenAnsicht& a = arranger_.view().trackView();
    // A row height of 0 or less means the track view has no geometry yet, so an empty geometry is
    // returned; otherwise the row pitch is height plus spacing, e.g. 20 + 2 = 22 pixels.
    if (a.ZeilenHoehe <= 0) return {};
    return {a.UrsprungX, a.UrsprungY, a.ZeilenHoehe + a.ZeilenAbstand, a.ZeilenHoehe, a.TaktBreite};
}

void WindowDesk::drawLook(int32_t onr, bool active) {
    // The matrix page's step LEDs move every sixteenth: drawn at once, never faded.
    if (!core::isGroupButton(onr)) {
        if (active)
            pages_.drawing().PlotaktivSchnell(onr);
        else
            pages_.drawing().PlotpassivSchnell(onr);
        return;
    }
    if (!active) {
        // An unlit group button goes back to its normal passive look.
        pages_.Plotpassiv(onr);
        return;
    }
    // A lit group button takes its second active look, at the fastest redraw in the editions
    // that have it.
    const core::Edition& ed = k_.config.ed;
    // These four editions use the fastest second active look; all others the plain one.
    if (ed.Vimsa() || ed.Kolbo() || ed.Special() || ed.Rilo4())
        pages_.drawing().Plotaktiv2superschnell(onr);
    else
        pages_.drawing().Plotaktiv2(onr);
}

void WindowDesk::matrixHighlight(int32_t column, bool on) {
    ui::widgets::Grafik_FX& w = pages_.widgetObject();
    if (on)
        w.MatrixDrawGrünToRot(column);
    else
        w.MatrixDrawRotToGrün(column);
}

void WindowDesk::recordingBarPiece(int32_t sourceColumn, int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t w = mainWindow();
    // Nothing is painted for empty pieces or without a window.
    if (w == 0 || width <= 0 || height <= 0) return;
    // Source column 1 takes the first stripe, every other column the second.
    const gdi::ColorRef c = kRecordingStripe[sourceColumn == 1 ? 0 : 1];
    gdi::fillSolid(gui::getDC(w), {x, y, x + width, y + height}, c);
    invalidate({x, y, width, height});
}

void WindowDesk::invalidate(const playback::ElementRect& r) {
    if (const int32_t w = mainWindow()) {
        // Width and height become right and bottom: x 10, width 5 gives right 15.
        const gui::Rect rect{r.left, r.top, r.left + r.width, r.top + r.height};
        gui::invalidateRect(w, &rect);
    }
}

std::string WindowDesk::numberedText(int32_t slot) { return k_.texts->textSlot(slot); }

void WindowDesk::message(const std::string& prompt, int32_t buttons, const std::string& title) {
    k_.texts->MeldungsBox(prompt, buttons, title);
}

int32_t WindowDesk::mainWindow() const {
    const int32_t w = k_.mainWindow->handle();
    // A stored handle that no longer names a window also gives 0.
    return w && gui::isWindow(w) ? w : 0;
}

}  // namespace yx::app
