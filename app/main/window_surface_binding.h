// The main window as the player, the drums and the previews see it: the page engine's
// elements, page mask and text fields, the level bars of the widget object, message boxes,
// the pointer, sleeps and the program log.
#pragma once

#include "app/playback/ports.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

class WindowSurface : public playback::SurfacePort {
  public:
    explicit WindowSurface(ui::StartContext& k) : k_(k) {}

    int16_t elementState(int32_t onr) override;
    void setElementNow(int32_t onr, int16_t zustand) override;
    bool pageActive(core::PageBit page) override;
    void Textanzeige(std::string_view fieldText, std::string_view text) override;
    void ZeigeVU(core::VuPicture picture, double wert) override;
    core::Answer MeldungsBox(core::TextSlot prompt, uint32_t kind, core::TextSlot title) override;
    void hourglass(bool an) override;
    void pauses(int32_t ms) override;
    void log(std::string_view rowIndex) override;

  private:
    ui::StartContext& k_;
};

}  // namespace yx::app
