// The release, context and popup commands of the main window: OUpKlick ends a held element
// and turns a dragged library sample dropped on a page button (or a page area) into a page
// action; KontextKlick opens the sample list's context menu; presetstart carries out the
// chosen item of the disk or web menu. User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/commands/input_words.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/commands/rack_ports.h"

namespace yx::ui::commands {

// The sample drag, the tool hosts and the menu actions the release commands call; each a
// recorded no-op until its subsystem fills it.
class ReleasePort {
  public:
    virtual ~ReleasePort() = default;


    // The drag: the dragged library sample (0 none), whether it came from the sample list,
    // and the drag picture's rectangle in page coordinates.
    virtual int32_t ZiehSample() = 0;
    virtual void setDraggedSample(int32_t sample) = 0;
    virtual bool SampiAktiv() = 0;
    struct Rect {
        int32_t left = 0, top = 0, width = 0, height = 0;
    };
    virtual Rect sampiRect() = 0;
    // SampiAktiv, ZiehMehrfach, SampiBereit, the drag's frame flag and the arranger's
    // auto-repeat interval are cleared.
    virtual void endDrag() = 0;
    // AussenAbwurf: the drop that follows deletes the dragged list entries.
    virtual void setDroppedOutside() = 0;
    virtual std::string MixName() = 0;

    // The tools' sample and hosts.
    virtual std::string ProgrammPfad() = 0;
    virtual std::string SpielerTemp() = 0;
    virtual void setToolSample(int32_t sample) = 0;
    virtual void LadeEffekt(int32_t sample) = 0;
    virtual void InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from, int32_t to) = 0;
    virtual void SetSample(const std::string& name) = 0;
    virtual void SetVimsaSample(const std::string& name) = 0;

    // The time-stretch page's sample: its number, measured tempo and name.
    virtual void setStretchSample(int32_t sample, const std::string& name) = 0;
    virtual void Wav2Bpm(int32_t sample) = 0;
    // The effect page's sample (0 none) from the library; the new-sample flag.
    virtual void setEffectSample(int32_t sample) = 0;
    virtual void markNewEffectSample() = 0;

    // The sample list's context menu (window coordinates).
    virtual void SampleKontextMenue(int32_t x, int32_t y) = 0;

    // The menus: MenueArt (1 disk, 2 web) and the disk menu's actions.
    virtual int32_t MenueArt() = 0;
    virtual void MixOeffnen() = 0;
    virtual void MixSpeichernUnter() = 0;
    virtual void WaveImport(int32_t mode) = 0;
    virtual void WaveExportStarten() = 0;
    // The dialog control's load dialog: true with the chosen file.
    virtual bool StartLoadDialog(const std::string& title, const std::string& filter, std::string& file) = 0;
};

// words: the roll-over element, the preview sample and the tooltip delay the routing shares,
// and the effect page's sample name the release commands set.
struct ReleaseContext {
    ObjectCommands& commands;
    RackPort& rack;
    ReleasePort& release;
    InputWords& words;
};

class ReleaseCommands {
  public:
    explicit ReleaseCommands(ReleaseContext c) : c_(c) {}

    // OUpKlick: true when the release was handled as a drop or a command. onr 0: released
    // outside every element; x, y page coordinates.
    bool OUpKlick(int32_t onr, const Press& p);
    // KontextKlick: true when it opened the sample list's context menu.
    bool KontextKlick(int32_t Button, int32_t Shift, int32_t x, int32_t y);
    // presetstart: the chosen item of the menu MenueArt shows.
    void presetstart(int16_t Nummer);

    // The words shared with the routing (the preview sample a release opens, the effect
    // page's sample name).
    InputWords& words() { return c_.words; }

    // Set by the robot voice's event when its take is ready; OUpKlick(24) then uses the take.
    bool RoboterAnfrage = false;

  private:
    int32_t& wert(int32_t onr);
    bool on(int32_t onr) { return wert(onr) == 1; }
    int32_t mask() { return c_.commands.context().looks.SeitenMaske(); }
    bool isGroove(int32_t sample);
    std::string sampleName(int32_t sample);
    void refuseGroove();
    void rollOverOff() { c_.words.RollOverObjekt = 0; }
    int32_t dragged();
    void takeForStretch(int32_t sample, bool mainPageTest);
    void takeForEffect(int32_t sample);
    bool endStep();
    bool released(int32_t onr, const Press& p);
    bool droppedOnPageButton(int32_t onr, std::string_view page, bool dragPicture);
    bool outside(const Press& p);

    ReleaseContext c_;
    int32_t spare_ = 0;
};

}  // namespace yx::ui::commands
