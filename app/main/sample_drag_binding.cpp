/*
 * Binds the song-side sample drag to the running program. ProgramDragPorts answers the drag's
 * questions from the pages, the arranger, the mix editing, the player and the tool switch.
 * DragWindowAdapter hands over the drag window's data and a drop place in main-window client
 * twips, and SampleDropHandler passes the window's drop event to the binding. Inside builds the
 * ports and the window adapter before the drag that holds them. The constructor takes the drag
 * window's drop handler and the destructor gives it back, while timerStep follows the pad and
 * group button under the pointer for as long as a drag runs.
 */
#include "app/main/sample_drag_binding.h"

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/message_box.h"
#include "app/main/arranger_binding.h"
#include "app/main/mix_commands_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/rack_binding.h"
#include "app/main/windows_binding.h"
#include "app/playback/drum_ports.h"
#include "app/playback/tools/tool_switch.h"
#include "platform/gui/draw/image_io.h"
#include "app/song/mix_file.h"
#include "app/song/ui/arranger_editing_commands.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_drag.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "platform/gui/gui.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::app {

namespace {

namespace sui = song::ui;

// The drag window as the sample drag reads it: its data, and its place in the main window's
// client pixels (in twips), which is where the drop lands on the arranger.
class DragWindowAdapter : public sui::DragWindowPort {
  public:
    DragWindowAdapter(ui::StartContext& k, ui::windows::Yx_Drag& window) : k_(k), window_(window) {}
    std::vector<std::string> Data() override {
        // A drag window without data gives an empty list rather than a failure.
        if (!window_.Data()) return {};
        return *window_.Data();
    }
    void GetDragPos(double& x, double& y) override {
        // Both coordinates start at zero, so a position the window does not fill in reads as the
        // origin.
        x = y = 0;
        window_.GetDragPos(x, y);
        // The twips are cut to whole pixels by integer division for the screen-to-client
        // conversion, so the result is a pixel multiple; saturatingCast keeps an out-of-range
        // double from overflowing int32_t.
        const gui::Point screen{kit::saturatingCast<int32_t>(x) / sui::kTwipsPerPixel,
                                kit::saturatingCast<int32_t>(y) / sui::kTwipsPerPixel};
        const gui::Point client = gui::screenToClient(k_.mainWindow->handle(), screen);
        // Scaled back to twips so the drag reads the same unit it got from the window, now
        // relative to the main window's client area.
        x = static_cast<double>(client.x) * sui::kTwipsPerPixel;
        y = static_cast<double>(client.y) * sui::kTwipsPerPixel;
    }
    bool IsDragging() override { return window_.IsDragging() != 0; }
    void StartDrag(int32_t left, int32_t top) override { window_.StartDrag(left, top); }
    void StopDrag() override { window_.StopDrag(); }

  private:
    ui::StartContext& k_;
    ui::windows::Yx_Drag& window_;
};

// The drag window's drop event, handed to the sample drag.
class SampleDropHandler : public DropHandler {
  public:
    explicit SampleDropHandler(SampleDragBinding& drag) : drag_(drag) {}
    void DropEreignis(ui::windows::Yx_Drag&) override { drag_.DropEreignis(); }

  private:
    SampleDragBinding& drag_;
};

class ProgramDragPorts : public sui::SampleDragPorts {
  public:
    ProgramDragPorts(ui::StartContext& k, SampleListBinding& list, PageBinding& pages, ArrangerWiring& arranger,
                     PlaybackBinding& player, MixCommandsBinding& mixes)
        : k_(k), list_(list), pages_(pages), arranger_(arranger), player_(player), mixes_(mixes) {}

    bool pageShown(int32_t bits) override { return pages_.scene().SeiteAktiv(bits); }
    int32_t layoutX() override { return k_.config.layout.LayoutX; }
    int32_t layoutY() override { return k_.config.layout.LayoutY; }
    gdi::Rect elementRect(int32_t onr) override { return pages_.elementRect(onr); }
    sui::PictureBox* sampi() override { return view().trackView().Sampi; }
    sui::PictureBox* frame() override { return view().trackView().Rahmen; }
    void copyTileToSampi(int32_t w, int32_t h) override {
        sui::PictureBox* s = sampi();
        const gdi::HDC tile = list_.tileContext();
        // Nothing is copied while the picture box is missing, has no device context, or the list's
        // tile context is still 0 before the start made it.
        if (!s || !tile || !s->dc()) return;
        gdi::bitBlt(s->dc(), 0, 0, w, h, tile, 0, 0, gdi::SRCCOPY);
    }
    void updateWindow() override {
        gui::updateWindow(k_.mainWindow->handle());
    }
    void hourglass(bool on) override {
        k_.mainWindow->ptr(on ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void showMixName() override {
        pages_.drawing().Textanzeige("Mix", kit::ucase(arranger_.mixName()), 0);
    }
    void message(int slot, int titleSlot) override {
        k_.texts->MeldungsBox(k_.texts->textSlot(slot), static_cast<int>(core::box::Ok), k_.texts->textSlot(titleSlot));
    }
    void status(std::string_view key) override {
        pages_.drawing().Textanzeige("Status", k_.texts->text(std::string(key)), 0);
    }
    void log(std::string_view line) override { sys::debugLog(line); }
    bool infoPictureShown() override { return pages_.drawing().state().InfoBildAn; }
    void hideInfoPicture() override {
        pages_.drawing().hideInfoPicture();
        pages_.setElementNow(core::elementNumber(core::Element::InfoButton), 0);
    }
    bool paletteMode() override { return k_.config.layout.FarbKlasse < 301; }
    // The drag picture takes the palette picture "dfarben" of the picture folder again (it
    // stays hidden): on a palette screen its colours are the ones the pages are drawn in.
    void restorePalettePicture() override {
        sui::PictureBox* s = sampi();
        // The loaded picture's own width and height bound the copy, and the temporary DC made for
        // it is deleted right after.
        const gdi::SurfacePtr picture = gdi::loadPictureFile(k_.config.layout.GrafikPfad + "dfarben.");
        if (!s || !s->dc() || !picture) return;
        const gdi::HDC from = gdi::createSurfaceDC(picture);
        gdi::bitBlt(s->dc(), 0, 0, picture->width, picture->height, from, 0, 0, gdi::SRCCOPY);
        gdi::deleteDC(from);
    }

    bool& AussenAbwurf() override { return view().AussenAbwurf; }
    void resetArrangerMouse() override {
        sui::ArrangerView& v = view();
        // Putting the arranger idle with DragX at -1 ends any mouse gesture it was tracking, so a
        // drop is not taken as a drag on the rows.
        v.Modus = sui::kIdle;
        v.DragX = -1;
    }
    // Returns what the mix editing's SampleAbwerfen returns for the drop at (x, y) with the given
    // raster.
    int32_t SampleAbwerfen(int32_t x, int32_t y, int32_t sample, int32_t raster) override {
        return mixes_.editing().SampleAbwerfen(x, y, sample, raster);
    }
    void UndoSpeichern() override {
        mixes_.editing().UndoSpeichern();
    }
    void ZSpuren() override { view().ZSpuren(); }
    bool repeatRunning() override { return view().WiederholArt != 0; }
    void stopRepeat() override { view().stopRepeat(); }

    void AllStop() override {
        k_.playbackServices->AllStop(core::stop_word::Normal);
    }
    bool scratchActive() override { return k_.tools.active(playback::Tool::Scratch); }
    // The main window's client point is moved to screen coordinates and tested against the scratch
    // form's window rectangle.
    bool onScratchTool(int32_t x, int32_t y) override {
        const gui::HWND form = player_.tools().tools().form(playback::ToolForm::Scratch).hWnd();
        // A missing or hidden scratch form never counts as a hit.
        if (!form || !gui::isVisible(form)) return false;
        const gui::Point at = gui::clientToScreen(k_.mainWindow->handle(), {x, y});
        const gdi::Rect r = gui::windowRect(form);
        // The rectangle is half-open: with left 100 and right 200, x 199 is inside and x 200 is
        // not.
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    }
    bool vocoderActive() override { return k_.tools.active(playback::Tool::Vocoder); }
    void REffekt(std::string_view key, int32_t value) override {
        k_.engine->REffekt(key, value);
    }
    // The sample converted into the tool work file SpielerTemp (the effect page's loader).
    void LadeEffekt(int32_t sample) override {
        player_.playing().rack().rack().LadeEffekt(sample);
    }
    void RWaveStop() override {
        k_.engine->RWaveStop();
    }
    // The scratch server and the vocoder module of the tool switch.
    bool InitScratch(const std::string& work, const std::string& flow, const std::string& temp, int32_t start,
                     int32_t length) override {
        // The five arguments go to the scratch module in this order; only a call whose status is
        // ok returns true.
        return playback::ToolSwitch::call(scratch(), playback::scratch_member::InitScratch,
                                          {com::Value(work), com::Value(flow), com::Value(temp),
                                           com::Value(start), com::Value(length)})
            .isOk();
    }
    bool SetSample(const std::string& name) override {
        return playback::ToolSwitch::call(scratch(), playback::scratch_member::SetSample, {com::Value(name)})
            .isOk();
    }
    void vocoderCommand(std::string_view command, const std::string& value) override {
        const kit::Status st = player_.tools().tools().ModulBefehl(playback::Tool::Vocoder, command, value);
        // A failed vocoder command is only logged with its reason; the drop goes on.
        if (!st) sys::debugLog("vocoder drop: " + std::string(command) + " " + std::string(st.reason()));
    }
    std::string SpielerTemp() override { return k_.audio.SpielerTemp; }
    std::string ProgrammPfad() override { return k_.config.ProgrammPfad; }

    int16_t SampleImportieren(const std::string& pfad, const std::string& name, const std::string& name2,
                              int16_t herkunft, int16_t gruppe) override {
        // A negative result from the import is turned into 0.
        return std::max<int16_t>(
            player_.playing().sampleTakes().SampleImportieren(pfad, name, name2, herkunft, gruppe), 0);
    }
    // The player's download form.
    std::string downloadFromWeb(const std::string& url, const std::string& folder) override {
        return player_.playing().media().download().downloadFromWeb(url, folder);
    }
    std::string webFolder() override { return k_.config.InstallWurzel + "WEBWAVES\\"; }
    // A URI that cannot be turned into a native path gives an empty string.
    std::string pathOfUri(const std::string& uri) override { return sys::fromNative(uri).value_or(std::string()); }
    bool deleteFile(const std::string& path) override { return sys::deleteFile(path); }

    sui::ArrangerView& view() { return arranger_.arranger().view(); }

  private:
    // The scratch module as the tool switch holds it, the target of InitScratch and SetSample.
    const com::Ref<com::Object>& scratch() { return player_.tools().tools().module(playback::Tool::Scratch); }

    ui::StartContext& k_;
    SampleListBinding& list_;
    PageBinding& pages_;
    ArrangerWiring& arranger_;
    PlaybackBinding& player_;
    MixCommandsBinding& mixes_;
};

}  // namespace

// Member order matters: drag is declared last, so ports and window exist when it is built with
// them.
struct SampleDragBinding::Inside {
    Inside(SampleDragBinding& self, ui::StartContext& k, SampleListBinding& l, PageBinding& p, ArrangerWiring& a,
           PlaybackBinding& pl, MixCommandsBinding& mixes, WindowsBinding& w)
        : k(k),
          list(l),
          pages(p),
          player(pl),
          ports(k, l, p, a, pl, mixes),
          window(k, w.drag()),
          windows(w),
          dropHandler(self),
          drag(l.list(), ports,
               sui::SampleDragQuestions{[this] {
                                            // The tempo question is put only while a conversion is
                                            // active; otherwise pressing does nothing here.
                                            sui::SampleTakes& t = player.playing().sampleTakes();
                                            if (t.KonvertAktiv) t.KonvertFrage();
                                        },
                                        [&self] { self.closeExternalDialog(); }},
               window) {}
    ui::StartContext& k;
    SampleListBinding& list;
    PageBinding& pages;
    PlaybackBinding& player;
    ProgramDragPorts ports;
    DragWindowAdapter window;
    WindowsBinding& windows;
    SampleDropHandler dropHandler;
    sui::SampleDrag drag;
};

SampleDragBinding::SampleDragBinding(ui::StartContext& k, SampleListBinding& list, PageBinding& pages,
                                     ArrangerWiring& arranger, PlaybackBinding& player, MixCommandsBinding& mixes,
                                     WindowsBinding& windows)
    : in_(std::make_unique<Inside>(*this, k, list, pages, arranger, player, mixes, windows)) {
    // closeExternalDialog must be plugged in before the start runs, as the required plugs check.
    k.requiredPlugs.require(closeExternalDialog);
    // The drop handler points into Inside, which lives exactly as long as the binding; the
    // destructor clears it so the drag window keeps no stale pointer.
    windows.setDropHandler(&in_->dropHandler);
}

SampleDragBinding::~SampleDragBinding() { in_->windows.setDropHandler(nullptr); }

sui::SampleDrag& SampleDragBinding::drag() { return in_->drag; }

void SampleDragBinding::SampiStarten(int32_t tile) {
    // The main window keeps the mouse from the list press until the release, so the drop
    // reaches it even over the drag picture.
    in_->drag.SampiStarten(tile);
}

void SampleDragBinding::SampleDrop(int32_t button, int32_t shift, int32_t x, int32_t y) {
    in_->drag.SampleDrop(button, shift, x, y);
}

void SampleDragBinding::pressedAt(int32_t x, int32_t y) {
    // The last press point is kept for a drag that may start from it.
    in_->drag.SeitenMausX = x;
    in_->drag.SeitenMausY = y;
}

void SampleDragBinding::Sampi_MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y) {
    sui::SampleDrag& d = in_->drag;
    // The page description is read before the start has finished.
    d.pageLoading = !in_->k.startup.StartFertig;
    d.Sampi_MouseDown(button, shift, x, y);
}

void SampleDragBinding::DropEreignis() { in_->drag.DropEreignis(); }

int32_t SampleDragBinding::timerStep() {
    sui::SampleDrag& d = in_->drag;
    playback::DrumRecordingPort& rec = in_->player.playing().drumRecording();
    // Once the drag has ended, the lit pad is cleared and 0 is returned without looking at the
    // group target.
    if (!d.SampiAktiv) {
        rec.showDropPad(0, {});  // the drag ended: the pad it lit shows its own again
        return 0;
    }
    // The drag's own step runs before the pad search so the pointer position read below is
    // current.
    d.timerStep();
    sui::PictureBox* s = in_->ports.sampi();
    // A hidden drag picture or a pad page that is not shown clears the pad highlight.
    if (!(s && s->visible() && in_->ports.pageShown(sui::kPadPage))) rec.showDropPad(0, {});
    if (s && s->visible() && in_->ports.pageShown(sui::kPadPage)) {
        // The pad under the pointer, which the user aims with.
        const std::optional<sui::PagePoint> at = d.pointerOnPage();
        if (at) rec.DropPadSuchen(at->x, at->y);
        // With no pointer on the page the pad target becomes kNoTarget, which never falls in the
        // pad range below.
        d.DropPad = at ? static_cast<int16_t>(rec.dropPad()) : sui::kNoTarget;
        // Only pads 1 to 16 take the pending record; any other value clears the hover and the
        // highlight.
        if (d.DropPad >= 1 && d.DropPad <= 16) {
            d.PadHover = d.DropPad;
            song::SongContext& ctx = in_->list.list().songContext();
            // A dragged sample the library does not hold reads library entry 0.
            const auto n = static_cast<size_t>(ctx.library.valid(d.ZiehSample) ? d.ZiehSample : 0);
            std::string name = ctx.library.Name[n];
            // One trailing '-' is cut, then Name2 is appended after a space and the whole trimmed:
            // "Bass-" and "Low" give "Bass Low", while "Bass-" and an empty Name2 give "Bass".
            if (!name.empty() && name.back() == '-') name.pop_back();
            // The dragged sample's name, number and file are staged in the pending pad record; the
            // highlighted pad shows that name.
            song::Pad& pending = ctx.PadTabelle[sui::kPendingPad];
            pending.Name = std::string(kit::trim(name + " " + ctx.library.Name2[n]));
            pending.Sample = d.ZiehSample;
            pending.SampleName = ctx.library.Datei[n];
            rec.showDropPad(d.DropPad, pending.Name);
        } else {
            d.PadHover = 0;
            rec.showDropPad(0, {});
        }
    }
    // The result is the group button's element number: a DropGruppe of 2 gives SoundGroupFirst's
    // number plus 2, while kNoTarget gives 0.
    return d.DropGruppe == sui::kNoTarget
               ? 0
               : core::elementNumber(core::Element::SoundGroupFirst) + d.DropGruppe;
}

}  // namespace yx::app
