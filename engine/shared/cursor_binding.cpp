// The shared library shows its busy cursor through the process's window layer; the engine
// core itself stays free of it (its tests run without one).
#include "engine/zul32d5.h"
#include "platform/gui/gui.h"

namespace {

intptr_t showStartingCursor() {
    namespace gui = yx::gui;
    return intptr_t(gui::setCursor(gui::loadCursor(gui::IDC_APPSTARTING)));
}

void setCursor(intptr_t cursor) { yx::gui::setCursor(yx::gui::HCURSOR(cursor)); }

__attribute__((constructor)) void bindCursor() { yx::engine::bindProcessCursor(showStartingCursor, setCursor); }

}  // namespace
