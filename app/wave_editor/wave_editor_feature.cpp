#include "app/wave_editor/wave_editor_feature.h"

#include "app/wave_editor/editor_control.h"
#include "app/wave_editor/editor_host.h"

namespace yx::wave_editor {
namespace {

class MadeWaveEditor final : public playback::WaveEditor {
  public:
    explicit MadeWaveEditor(const playback::WaveEditorNeeds& n) : control_(n.control), host_(n.rack, control_, n.sample) {}

    void EditorBefehl(int32_t onr) override { host_.EditorBefehl(onr); }
    void SelectAll() override { host_.SelectAll(); }
    Scroll GetScrollPosX() override { return control_.GetScrollPosX(); }
    void SetScrollPosX(int32_t start, int32_t end) override { control_.SetScrollPosX(start, end); }
    void SetZoom(int32_t zoom) override { control_.SetZoom(zoom); }

  private:
    EditorControl control_;
    EditorHost host_;
};

}  // namespace

std::unique_ptr<playback::WaveEditor> makeWaveEditor(const playback::WaveEditorNeeds& needs) {
    return std::make_unique<MadeWaveEditor>(needs);
}

WaveEditorFeature::WaveEditorFeature(const WaveEditorParts& p) : waveEditorPlug_(p.plugWaveEditor(&makeWaveEditor)) {}

}  // namespace yx::wave_editor
