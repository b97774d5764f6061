/*
 * Forwards the surface port's calls to the start context's page engine, text service, main window,
 * clock and log service, turning page bits and VU pictures into the plain integers those take.
 */
#include "app/main/window_surface_binding.h"

#include <string>

#include "app/ui/widgets_api/grafik_fx.h"

namespace yx::app {

// The element value is narrowed to int16_t.
int16_t WindowSurface::elementState(int32_t onr) { return static_cast<int16_t>(k_.pages->elementValue(onr)); }

void WindowSurface::setElementNow(int32_t onr, int16_t zustand) { k_.pages->setElementNow(onr, zustand); }

bool WindowSurface::pageActive(core::PageBit page) { return k_.pages->SeiteAktiv(static_cast<int>(page)); }

void WindowSurface::Textanzeige(std::string_view fieldText, std::string_view text) {
    k_.pages->Textanzeige(std::string(fieldText), std::string(text), 0);
}

void WindowSurface::ZeigeVU(core::VuPicture picture, double wert) {
    k_.pages->widgetObject().ZeigeVU(static_cast<int32_t>(picture), wert);
}

core::Answer WindowSurface::MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) {
    return k_.texts->ask(prompt, kind, title);
}

// Off means the normal pointer here.
void WindowSurface::hourglass(bool an) { k_.mainWindow->ptr(an ? ui::Pointer::Hourglass : ui::Pointer::Normal); }

void WindowSurface::pauses(int32_t ms) { k_.clockSvc->pauses(ms); }

void WindowSurface::log(std::string_view rowIndex) {
    // Lines are written only while startup logging is on.
    if (k_.startup.loggingOn) k_.svc->LogSchreiben(rowIndex);
}

}  // namespace yx::app
