// The sample drag: a list entry dragged with the picture box `Sampi` and dropped on the
// arranger (a new placement), a pad, a sound-group button (a user sample changes group),
// the delete area below the arranger, or the scratch or vocoder tool; and files or web
// addresses dropped from outside through the drag window, imported and placed.
//
// Everything runs on the user-interface thread. The list's tiles and library rows are read
// from the SampleList and its SongContext; everything else goes through the ports.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "app/song/ui/arranger_ports.h"
#include "app/song/ui/drag_window_port.h"
#include "app/song/ui/sample_list.h"

namespace yx::song::ui {

// The sound-group buttons are objects 71..82; the drum row is element 101, the tracks above
// it element 99.
inline constexpr int16_t kNoTarget = 99;
// The pad record that holds the dragged sample while it hovers over a pad.
inline constexpr size_t kPendingPad = 17;
// The widest drag picture copied from the tile context.
inline constexpr int32_t kMaxDragPicture = 5000;
// Why an arranger drop placed nothing, as language texts.
inline constexpr std::string_view kDropNotOnTrack = "M_DROP_NOT_ON_TRACK";
inline constexpr std::string_view kDropRefused = "M_DROP_REFUSED";
// Downloads larger than this are refused (the download form stops at the same cap).
inline constexpr uint64_t kDownloadCap = 200ull * 1024 * 1024;
inline constexpr int32_t kTwipsPerPixel = 15;

// The main window, the arranger and the tools as the drag reaches them.
class SampleDragPorts {
  public:
    virtual ~SampleDragPorts() = default;

    // ---- the window ----
    virtual bool pageShown(int32_t bits) = 0;
    virtual int32_t layoutX() = 0;
    virtual int32_t layoutY() = 0;
    // An element's rectangle relative to the layout.
    virtual gdi::Rect elementRect(int32_t onr) = 0;
    // The drag picture and the frame of a multi-tile drag (nullptr while they do not exist).
    virtual PictureBox* sampi() = 0;
    virtual PictureBox* frame() = 0;
    // Copies w x h from the list's tile context into the drag picture.
    virtual void copyTileToSampi(int32_t w, int32_t h) = 0;
    // Updates the window at once.
    virtual void updateWindow() = 0;
    virtual void hourglass(bool on) = 0;
    // The display "Mix" shows the mix name upper-cased again.
    virtual void showMixName() = 0;
    // A message box of a text slot with a title slot and no icon.
    virtual void message(int slot, int titleSlot) = 0;
    // The status field shows the language text of `key` (why a drop placed nothing).
    virtual void status(std::string_view key) = 0;
    virtual void log(std::string_view line) = 0;
    // The centred info picture, shown in the picture box `Sampi` (InfoBildAn).
    virtual bool infoPictureShown() = 0;
    // Clears and hides it, refreshes the window, finishes the cross-fades and shows object 8
    // passive.
    virtual void hideInfoPicture() = 0;
    // Palette mode (FarbKlasse below 301) and the window's palette picture "dfarben" set again.
    virtual bool paletteMode() = 0;
    virtual void restorePalettePicture() = 0;

    // ---- the arranger ----
    // The arranger's delete flag, set by a release over the delete area.
    virtual bool& AussenAbwurf() = 0;
    // SpurMausModus 0 and DragX -1.
    virtual void resetArrangerMouse() = 0;
    virtual int32_t SampleAbwerfen(int32_t x, int32_t y, int32_t sample, int32_t raster) = 0;
    // The song's undo copy (UndoSpeichern), taken before a drop places a sample, so Ctrl+Z
    // takes the placement back.
    virtual void UndoSpeichern() = 0;
    virtual void ZSpuren() = 0;
    // The arranger's auto-repeat.
    virtual bool repeatRunning() = 0;
    virtual void stopRepeat() = 0;

    // ---- playback and the tools ----
    virtual void AllStop() = 0;
    virtual bool scratchActive() = 0;
    // The point (the main window's client pixels) lies on the open scratch tool's window.
    virtual bool onScratchTool(int32_t x, int32_t y) = 0;
    virtual bool vocoderActive() = 0;
    virtual void REffekt(std::string_view key, int32_t value) = 0;
    virtual void LadeEffekt(int32_t sample) = 0;
    virtual void RWaveStop() = 0;
    // Late-bound calls on the scratch object; false when it is missing or the call failed.
    virtual bool InitScratch(const std::string& work, const std::string& a, const std::string& b, int32_t from,
                             int32_t to) = 0;
    virtual bool SetSample(const std::string& name) = 0;
    // A module command to the vocoder.
    virtual void vocoderCommand(std::string_view command, const std::string& value) = 0;
    // The tool work file and the program folder.
    virtual std::string SpielerTemp() = 0;
    virtual std::string ProgrammPfad() = 0;

    // ---- imports ----
    // The sample number, 0 when nothing was imported.
    virtual int16_t SampleImportieren(const std::string& pfad, const std::string& name, const std::string& name2,
                                      int16_t herkunft, int16_t gruppe) = 0;
    // Downloads url into folder and answers the path written, "" on failure. Keeps
    // handling window messages while it waits.
    virtual std::string downloadFromWeb(const std::string& url, const std::string& folder) = 0;
    virtual std::string webFolder() = 0;
    // A text item that is a file URI, as a path of the program ("" when it is none).
    virtual std::string pathOfUri(const std::string& uri) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
};

// A point relative to the layout.
struct PagePoint {
    int32_t x = 0, y = 0;
};

// Why a downloaded file is refused: "" when it may be imported.
std::string downloadRefusal(const std::string& path, uint64_t cap);

// What a press on the drag picture asks of the program before it hides the picture.
struct SampleDragQuestions {
    // The tempo question of a dropped sample.
    std::function<void()> KonvertFrage;
    // Closes an open outside dialog.
    std::function<void()> closeExternalDialog;
};

class SampleDrag {
  public:
    // Refuses questions with an empty member (kit::UnboundHook names it).
    SampleDrag(SampleList& list, SampleDragPorts& ports, SampleDragQuestions questions, DragWindowPort& dragWindow);

    void SampiStarten(int32_t eintrag);
    void SampiBewegen(int32_t button, int32_t shift, int32_t x, int32_t y);
    int16_t SampiAus();
    void Sampi_MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y);
    void SampleDrop(int32_t button, int32_t shift, int32_t x, int32_t y);
    void DropSpurSuchen(int32_t x, int32_t y, int32_t breite);
    void DropEreignis();
    void SampleZeichnenAktiv(int32_t sample) { list_.SampleToHdc(sample, -1); }
    void SampleZeichnenNormal(int32_t sample) { list_.SampleToHdc(sample, 0); }
    // The timer's step while a list drag is shown: the group button under the picture.
    void timerStep();
    bool sampiVisible();
    // The pointer in page coordinates while a list drag is shown, from where the picture
    // follows it (the press point keeps its place on the picture); nullopt without a picture.
    std::optional<PagePoint> pointerOnPage();

    // ---- drag state ----
    bool SampiAktiv = false;
    int16_t SampiBereit = 0;
    int16_t ZiehSample = 0;
    int16_t ZiehEintragX = 0, ZiehEintragY = 0;
    // The press point in page coordinates (set by the list press).
    int32_t SeitenMausX = 0, SeitenMausY = 0;
    int16_t DropGruppe = kNoTarget;
    // Kept by the pad page's timer step: the pad under the drop and the highlighted pad.
    int16_t DropPad = kNoTarget;
    int16_t PadHover = 0;
    bool frameActive = false;
    // The page description is being loaded (a press on the picture keeps it then).
    bool pageLoading = false;

  private:
    int32_t rowHeight() const { return list_.geometry().tileHeight; }
    void dropOnTool(int32_t t, int32_t h);
    // Places the sample through SampleAbwerfen after taking the undo copy.
    int32_t placeWithUndo(int32_t x, int32_t y, int32_t sample, int32_t raster);
    int16_t importLocal(const std::string& item, int16_t& first);

    SampleList& list_;
    SampleDragPorts& p_;
    SampleDragQuestions questions_;
    DragWindowPort& dragWindow_;
    bool busy_ = false;  // a drop from outside is being handled
};

}  // namespace yx::song::ui
