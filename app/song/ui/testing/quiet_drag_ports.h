// Ports for a sample drag that a test's composition needs but does not drive: nothing is shown,
// no tool is open, no page is shown, no import or download finds anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/song/ui/sample_drag.h"

namespace yx::song::ui::testing {

// Each override answers with a fixed neutral value and keeps no record of the call; sampi() and
// frame() give nullptr, and every name, path or list it is asked for comes back empty.
class QuietDragPorts : public SampleDragPorts {
  public:
    bool pageShown(int32_t) override { return false; }
    int32_t layoutX() override { return 0; }
    int32_t layoutY() override { return 0; }
    gdi::Rect elementRect(int32_t) override { return {}; }
    PictureBox* sampi() override { return nullptr; }
    PictureBox* frame() override { return nullptr; }
    void copyTileToSampi(int32_t, int32_t) override {}
    void updateWindow() override {}
    void hourglass(bool) override {}
    void showMixName() override {}
    void message(int, int) override {}
    void status(std::string_view) override {}
    void log(std::string_view) override {}
    bool infoPictureShown() override { return false; }
    void hideInfoPicture() override {}
    bool paletteMode() override { return false; }
    void restorePalettePicture() override {}
    // A reference to a member rather than a value, so a flag the drag sets stays set and reads
    // back on later calls; each instance starts with its own flag false.
    bool& AussenAbwurf() override { return outsideDrop_; }
    void resetArrangerMouse() override {}
    // The drop answers 0 for any position and sample, the same as the import below.
    int32_t SampleAbwerfen(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void UndoSpeichern() override {}
    void ZSpuren() override {}
    bool repeatRunning() override { return false; }
    void stopRepeat() override {}
    void AllStop() override {}
    bool scratchActive() override { return false; }
    bool onScratchTool(int32_t, int32_t) override { return false; }
    bool vocoderActive() override { return false; }
    void REffekt(std::string_view, int32_t) override {}
    void LadeEffekt(int32_t) override {}
    void RWaveStop() override {}
    bool InitScratch(const std::string&, const std::string&, const std::string&, int32_t, int32_t) override {
        return false;
    }
    bool SetSample(const std::string&) override { return false; }
    void vocoderCommand(std::string_view, const std::string&) override {}
    std::string SpielerTemp() override { return {}; }
    std::string ProgrammPfad() override { return {}; }
    int16_t SampleImportieren(const std::string&, const std::string&, const std::string&, int16_t, int16_t) override {
        return 0;
    }
    std::string downloadFromWeb(const std::string&, const std::string&) override { return {}; }
    std::string webFolder() override { return {}; }
    std::string pathOfUri(const std::string&) override { return {}; }
    // No file is ever deleted and the answer is always false, so a caller that checks the result
    // sees a failed delete.
    bool deleteFile(const std::string&) override { return false; }

  private:
    // Backing store for AussenAbwurf; nothing else in the class reads or writes it.
    bool outsideDrop_ = false;
};

// A drag window nothing is dropped on.
class QuietDragWindow : public DragWindowPort {
  public:
    std::vector<std::string> Data() override { return {}; }
    // Both coordinates are written even though no drag runs, so a caller never reads them unset.
    void GetDragPos(double& x, double& y) override { x = y = 0; }
    // Never dragging, and Data() is empty, so a drop has nothing to carry.
    bool IsDragging() override { return false; }
    void StartDrag(int32_t, int32_t) override {}
    void StopDrag() override {}
};

}  // namespace yx::song::ui::testing
