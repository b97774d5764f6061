#include "app/wave_editor/wave_editor_feature.h"

#include <algorithm>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/wave_editor/editor_control.h"
#include "app/wave_editor/editor_host.h"
#include "platform/kit/numbers.h"

namespace yx::wave_editor {
namespace {

using Element = core::Element;
using ui::commands::Press;

// The character Ctrl+A types.
constexpr int32_t kSelectAllKey = 1;
// The zoom slider's full travel is this zoom.
constexpr double kFullZoom = 100.0;
// The page switch's step that brings the editor up on the effect page, once the effect
// studio's player is off.
constexpr int32_t kEditorShownStep = 29;

class MadeWaveEditor final : public playback::WaveEditor {
  public:
    explicit MadeWaveEditor(const playback::WaveEditorNeeds& n)
        : rack_(n.rack), control_(n.control), host_(n.rack, control_, n.sample) {}

    void EditorBefehl(int32_t onr) override { host_.EditorBefehl(onr); }
    void SelectAll() override { host_.SelectAll(); }
    Scroll GetScrollPosX() override { return control_.GetScrollPosX(); }
    void SetScrollPosX(int32_t start, int32_t end) override { control_.SetScrollPosX(start, end); }
    void SetZoom(int32_t zoom) override { control_.SetZoom(zoom); }
    // The sliders follow the control. Putting a value on a slider only draws it and keeps it as
    // its element's state: it does not count as the user's move, so the view is not moved back.
    void OnScrollPosChanged(double fNewScrollPos) override {
        rack_.setSlider(core::elementNumber(Element::EditorScroll), scrollSliderValue(fNewScrollPos));
    }
    void OnZoomChanged(double fNewZoom) override {
        rack_.setSlider(core::elementNumber(Element::EditorZoom), zoomSliderValue(fNewZoom));
    }

  private:
    playback::RackNeighbours& rack_;
    EditorControl control_;
    EditorHost host_;
};

}  // namespace

int32_t scrollSliderValue(double fNewScrollPos) {
    return kit::roundedOrZero(playback::kSliderMax * std::clamp(fNewScrollPos, 0.0, 1.0));
}

int32_t zoomSliderValue(double fNewZoom) {
    return std::clamp(kit::roundedOrZero(fNewZoom * playback::kSliderMax / kFullZoom), 0, playback::kSliderMax);
}

std::unique_ptr<playback::WaveEditor> makeWaveEditor(const playback::WaveEditorNeeds& needs) {
    return std::make_unique<MadeWaveEditor>(needs);
}

WaveEditorFeature::WaveEditorFeature(const WaveEditorParts& p)
    : features_(p.features),
      made_(p.made),
      effectPageShown_(p.effectPageShown),
      toolCommand_(p.toolCommand),
      waveEditorPlug_(p.plugWaveEditor(&makeWaveEditor)),
      view_(p.addView(ui::scene::ViewOnPage{core::pageBitNumber(core::PageBit::Effect), kEditorShownStep,
                                            [tool = p.toolCommand] { tool(core::tool_word::EditorOn); },
                                            [tool = p.toolCommand] { tool(core::tool_word::EditorOff); }})) {
    plugs_.push_back(p.commands.plug(Element::EditorCut, Element::EditorUndo, 1,
                                     [this](int32_t onr, const Press&) { made_().EditorBefehl(onr); }));
    plugs_.push_back(p.plugSlider(core::elementNumber(Element::EditorScroll), [this](int32_t v) { scroll(v); }));
    plugs_.push_back(p.plugSlider(core::elementNumber(Element::EditorZoom), [this](int32_t v) { zoom(v); }));
    features_.add(*this);
}

WaveEditorFeature::~WaveEditorFeature() { features_.remove(*this); }

bool WaveEditorFeature::typed(int32_t character) {
    if (character != kSelectAllKey || !effectPageShown_()) return false;
    made_().SelectAll();
    return true;
}

bool WaveEditorFeature::command(std::string_view word) {
    if (word != core::kEffectSampleReadyCommand) return false;
    if (effectPageShown_()) toolCommand_(core::tool_word::EditorOn);
    return true;
}

// The scroll slider places the view's start over the part of the clip the view does not show.
void WaveEditorFeature::scroll(int32_t value) {
    playback::WaveEditor& editor = made_();
    const playback::EditorViewPort::Scroll s = editor.GetScrollPosX();
    const int32_t shown = s.end - s.start;
    const int32_t start = kit::roundedOrZero(value / static_cast<double>(playback::kSliderMax) * (s.total - shown));
    editor.SetScrollPosX(start, start + shown);
}

void WaveEditorFeature::zoom(int32_t value) {
    made_().SetZoom(kit::roundedOrZero(value * kFullZoom / playback::kSliderMax));
}

}  // namespace yx::wave_editor
