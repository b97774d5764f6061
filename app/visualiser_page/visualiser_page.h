// The visualiser page as a feature of the program: its page in the switch (the picture names,
// the take light and the visualiser's view switched on), and its view switched off when the
// page goes or the program shuts down. It joins the page switch and the feature registry when
// made and leaves both when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/core/feature.h"
#include "app/ui/scene/page_scene.h"

namespace yx::visualiser_page {

// What the page asks of the song and the visualiser front for its take light.
class SongRecordPort {
  public:
    virtual ~SongRecordPort() = default;
    // The song's record of the user's visual actions (the mix commands' AnimatorDatei).
    virtual std::string AnimatorDatei() = 0;
    // The visualiser front's answer: 1 when the record holds song information.
    virtual int32_t CheckForSongInfo(const std::string& datei) = 0;
};

// The page's word in the page switch.
inline constexpr std::string_view kPageWord = "Animatorbild";

class VisualiserPage : public core::Feature,
                       public core::OnCloseView,
                       public core::OnKeyClaim,
                       public ui::scene::PageSteps {
  public:
    // The registry, the scene and the port outlive the page; takeRuns tells whether a take of
    // the user's visual actions runs.
    VisualiserPage(core::FeatureRegistry& features, ui::scene::PageScene& scene, SongRecordPort& songRecord,
                   std::function<bool()> takeRuns);
    ~VisualiserPage() override;
    VisualiserPage(const VisualiserPage&) = delete;
    VisualiserPage& operator=(const VisualiserPage&) = delete;

    // ---- the feature: active while the page shows the view ----
    std::string_view name() const override { return "Animator"; }
    void closeView() override;
    // The editions whose visualiser plays by keys keep F1 from the help while the page shows
    // or a take runs.
    bool claims(const core::KeyEvent& e) override;
    // The page is on screen (the key poll's pass is the page's then).
    bool shown() const { return scene_.SeiteAktiv(bit()); }

    // ---- the page ----
    std::string_view word() const override { return kPageWord; }
    int32_t bit() const override;
    int32_t button() const override;
    int32_t pageLine() const override { return kPageLine; }
    void choose(ui::scene::PageScene& scene, int32_t NeuerZustand) override;
    void switchedIn(ui::scene::PageScene& scene, int32_t number) override;
    void leftOut(ui::scene::PageScene& scene) override;

  private:
    // The page's line in the page file and its step in the switch.
    static constexpr int32_t kPageLine = 11;
    static constexpr int32_t kShownStep = 30;
    static constexpr int32_t kHelpKey = 112;  // F1

    void shown(ui::scene::PageScene& scene);

    core::FeatureRegistry& features_;
    ui::scene::PageScene& scene_;
    SongRecordPort& songRecord_;
    std::function<bool()> takeRuns_;
};

}  // namespace yx::visualiser_page
