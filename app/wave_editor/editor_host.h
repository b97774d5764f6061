// The wave editor's buttons on the effect page (EditorBefehl). Every edit is saved into the
// tool work file at once and the file before it is kept as a backup, so one step can be
// undone by swapping files. The three names come from the engine's player file ("zul32",
// its new copy "zul33" and its backup "zul34").
//
// A failed save loses nothing: the new copy is written first and the files rotate only when
// the editor reports it written and it exists; each rotation step is one replace-rename.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/playback/wave_editor_ports.h"

namespace yx::wave_editor {

class EditorHost final : public playback::WaveEditorCommands {
  public:
    EditorHost(playback::RackNeighbours& n, playback::EditorPort& editor, playback::EffectSampleState& sample)
        : n_(n), editor_(editor), sample_(sample) {}

    void EditorBefehl(int32_t onr) override;
    // The whole clip selected (the control's SelectAll).
    void SelectAll() override { editor_.command(kSelectAllDispid); }
    static constexpr int32_t kSelectAllDispid = 11;

  private:
    // The three names are distinct and none is empty.
    bool namesUsable(const std::string& work, const std::string& fresh, const std::string& backup);
    void undo(const std::string& work, const std::string& backup);
    // Saves the edit into the new copy and rotates; false (logged) when nothing rotated.
    bool saveAndRotate(const std::string& work, const std::string& fresh, const std::string& backup);

    playback::RackNeighbours& n_;
    playback::EditorPort& editor_;
    playback::EffectSampleState& sample_;
};

}  // namespace yx::wave_editor
