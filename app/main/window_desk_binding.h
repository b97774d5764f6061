// The main window's keyboard, pointer, clock and direct drawing as the pad keys, the
// recording bar, the previews and the housekeeping step use them: keys through the windows
// layer and the keyboard's key mapper, element rectangles from the page tables, looks drawn
// by the page engine, the step highlight of the LED matrix by the widget object, and the
// recording bar painted straight into the window.
#pragma once

#include "app/playback/ports.h"
#include "app/ui/input/key_mapper.h"
#include "app/ui/start/start_context.h"

namespace yx::app {

class ArrangerBinding;
class PageBinding;

class WindowDesk : public playback::DeskPort {
  public:
    WindowDesk(ui::StartContext& k, PageBinding& pages, ArrangerBinding& arranger)
        : k_(k), pages_(pages), arranger_(arranger) {}

    bool padKeyDown(std::string_view name) override;
    int16_t keyState(int vk) override;
    bool minimised() override;
    void minimise() override;
    // The pointer in the main window's client pixels, where the page and the arranger lie.
    playback::WindowPoint mousePosition() override;
    void setMousePosition(playback::WindowPoint p) override;
    bool leftButtonDown() override;
    int64_t nowMs() override;
    // An element's rectangle in page pixels (relative to the layout), from the page tables.
    playback::ElementRect elementRect(int32_t onr) override;
    playback::ArrangerGeometry arranger() override;
    void drawLook(int32_t onr, bool active) override;
    void matrixHighlight(int32_t column, bool on) override;
    void recordingBarPiece(int32_t sourceColumn, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void invalidate(const playback::ElementRect& r) override;
    std::string numberedText(int32_t slot) override;
    void message(const std::string& prompt, int32_t buttons, const std::string& title) override;

  private:
    // The main window's handle while it exists, else 0.
    int32_t mainWindow() const;

    ui::StartContext& k_;
    PageBinding& pages_;
    ArrangerBinding& arranger_;
    ui::input::KeyMapper keys_;
};

}  // namespace yx::app
