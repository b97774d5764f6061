// What the visualiser page plugs into the rest of the program over the one visualiser front
// the player feeds: the control of the tool switch's Animator form and the AVI export's
// video step.
#pragma once

#include <functional>

#include "app/playback/ports_real.h"
#include "app/playback/tools/form_control.h"
#include "app/song/ui/song_export.h"
#include "app/ui/scene/page_scene.h"

namespace yx::visualiser_page {

// The player's front, made when the engine starts (before any view shows or export runs).
using FrontOfPlayer = std::function<playback::VisualiserFrontControl&()>;

// The front on the Animator form: its window moved onto the form while the view shows it and
// home again when the feature goes. The switch calls it by name, except that the animation
// starts and stops through the player's adapter, whose active() follows it.
class FrontOnForm : public playback::FormControl {
  public:
    explicit FrontOnForm(FrontOfPlayer front);
    ~FrontOnForm() override;
    FrontOnForm(const FrontOnForm&) = delete;
    FrontOnForm& operator=(const FrontOnForm&) = delete;

    com::Ref<com::Object> takeOnto(gui::HWND form) override;

  private:
    FrontOfPlayer front_;
    gui::HWND window_ = 0, home_ = 0;
};

// The AVI export's video step: the front builds the video from the exported sound's animator
// ring while the export polls its status. The scene and the folder outlive it.
class VideoExport : public song::ui::VideoExportPort {
  public:
    VideoExport(FrontOfPlayer front, const ui::scene::PageScene& scene, std::function<std::string()> animatorFolder);

    void SetSongInfo(const std::string& info) override;
    void SetSoundPointer(intptr_t address, int32_t length) override;
    void StartWavExport(const std::string& avi, int32_t w, int32_t h, int32_t fps, bool sound,
                        const std::string& wav) override;
    int32_t GetExportStatus() override;
    int32_t GetExportResult() override;
    void CancelExport() override;
    std::string AnimatorOrdner() override { return animatorFolder_(); }
    bool drawingPageShown() override;

  private:
    FrontOfPlayer front_;
    const ui::scene::PageScene& scene_;
    std::function<std::string()> animatorFolder_;
};

}  // namespace yx::visualiser_page
