// Test support: parts of a scene module that do nothing, for tests that look at other
// parts. QuietParts is a full set to build scenes with; a test replaces the members it shows.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/scenes/scene_module.h"
#include "modules/scenes/value_parts.h"

namespace yx::scenes::testing {

class QuietValueSteps : public ValueSteps {
  public:
    void AktualisiereTaktleiste() override {}
    void MatrixZiehen(Long) override {}
    void ZieheRegler(Long) override {}
    void ZieheScroller(Long) override {}
    void SetzeReglerZeiger(Long) override {}
    void SetzeReglerPhase(Long, SkinBitmap&) override {}
    void ZeichneScroller(SceneWindow&, Long) override {}
    void MatrixKlick(Long) override {}
    void clearMatrixRows() override {}
    void LeseMatrixView() override {}
    void LeseMatrixAktiv() override {}
};

class QuietScratchSteps : public ScratchSteps {
  public:
    void LiveScratchTick() override {}
    void AnimiereTurntableL(Long) override {}
    void RufeScratchControl(Long) override {}
    void StopLiveScratch() override {}
    void StopRecScratch() override {}
    void SetzeMauszeigerNormal() override {}
    void scratchWindowEnd() override {}
    void scratchMouseSpeedFollows() override {}
};

class QuietToolSteps : public ToolSteps {
  public:
    void vocoderStart() override {}
    void vocoderEnd() override {}
    void vocoderStopPlayback() override {}
    void vocoderReinitialise() override {}
    void speechOutputEnd() override {}
    void robotVoiceEnd() override {}
    void robotVoiceReset() override {}
    void toolTick() override {}
};

// The special windows' answers without windows: no bands and no control; the list's chosen
// entry is `entry`, and the scrollers that drove the list are kept in `scrolled`.
class FakeSpecialAnswers : public SpecialAnswers {
  public:
    std::string EQWerteZuString(Long) override { return {}; }
    void SetzeEQWerte(const std::string&) override {}
    skin::SpecialControl* specialControl(Long) override { return nullptr; }
    void ScrolleListe(Long scrollerIndex) override { scrolled.push_back(scrollerIndex); }
    std::optional<std::string> chosenEntry() override { return entry; }

    std::optional<std::string> entry;
    std::vector<Long> scrolled;
};

// The parts a test's scenes are built with: one quiet part of each kind and no special
// windows. A test shows its own part in place of a quiet one by pointing the member at it
// (once that part is built, before the scenes use it).
struct QuietParts : SceneParts {
    QuietValueSteps quietValues;
    QuietScratchSteps quietScratch;
    QuietToolSteps quietTools;
    ValueSteps* valueSteps = &quietValues;
    ScratchSteps* scratchSteps = &quietScratch;
    ToolSteps* toolSteps = &quietTools;
    std::function<std::shared_ptr<SpecialWindow>(const std::string& subtyp)> windows = [](const std::string&) {
        return std::shared_ptr<SpecialWindow>();
    };

    ValueSteps& values() override { return *valueSteps; }
    ScratchSteps& scratch() override { return *scratchSteps; }
    ToolSteps& tools() override { return *toolSteps; }
    std::shared_ptr<SpecialWindow> specialWindow(const std::string& subtyp) override { return windows(subtyp); }
};

}  // namespace yx::scenes::testing
