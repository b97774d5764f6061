/*
 * Runs the drag of a sample-list tile and the drops that reach the program from outside.
 * SampiStarten fixes the dragged sample and the tile's position and draws its picture.
 * SampiBewegen moves the picture (and the frame of a multi-tile drag) by the pointer's offset from
 * the press point, and timerStep keeps DropGruppe on the group button under the picture.
 * SampleDrop sends the release to a pad, a group button, the delete area, a tool or the arranger,
 * and its branches hide the drag through SampiAus. DropEreignis imports dropped files or http(s)
 * addresses and places the first sample imported, then rebuilds the list with SampleListeAufbauen,
 * sorting and SButt in that order.
 */
#include "app/song/ui/sample_drag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/core/command_words.h"
#include "app/core/text_slots.h"
#include "app/song/mix_file.h"
#include "app/song/ui/arranger_view.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song::ui {

namespace {

// Rounds with kit::vbRound and saturates into int32_t, so values out of range clamp to the int32_t
// limits instead of overflowing.
int32_t vbInt(double v) {
    return kit::saturatingCast<int32_t>(kit::vbRound(v));
}

bool isUserSample(int32_t s) { return s >= kUserFrom && s <= kUserTo; }

bool startsWithText(std::string_view s, std::string_view prefix) {
    // A string shorter than the prefix is never a match; the comparison itself is kit::equalText.
    return s.size() >= prefix.size() && kit::equalText(s.substr(0, prefix.size()), prefix);
}

// Clears the arranger's delete flag when a drop ends, however it ends.
class ClearOnExit {
  public:
    explicit ClearOnExit(bool& flag) : flag_(flag) {}
    // Runs on every return path of SampleDrop, including the early ones, so a delete flag read at
    // the start of one drop never reaches the next.
    ~ClearOnExit() { flag_ = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

  private:
    bool& flag_;
};

}  // namespace

// The checks run in order: not a regular file or size unknown, then over the cap, then not
// openable, then the header. Only the first 12 bytes are read.
std::string downloadRefusal(const std::string& path, uint64_t cap) {
    const std::optional<uint64_t> size = sys::fileSizeOf(path);
    if (!isRegularFile(path) || !size) return "not a regular file";
    if (*size > cap) return "larger than the cap of " + std::to_string(cap) + " bytes";
    uint8_t head[12] = {};
    const sys::FileHandle h = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (h == 0) return "not readable";
    const int64_t n = sys::fileRead(h, head, sizeof head);
    sys::fileClose(h);
    // True only when enough bytes were read to hold the tag at `at`; for "WAVE" at 8 the file
    // needs at least 12 bytes, so a short file can't match on the zeroed rest of the buffer.
    auto is = [&](size_t at, std::string_view tag) {
        return n >= static_cast<int64_t>(at + tag.size()) && std::equal(tag.begin(), tag.end(), head + at);
    };
    if (is(0, "RIFF") && is(8, "WAVE")) return {};
    if (is(0, "ID3")) return {};
    // A first byte of all ones and the top three bits of the second byte set is the MPEG audio
    // frame sync, which accepts an MP3 without an ID3 tag.
    if (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return {};
    return "neither a WAV nor an MP3 file";
}

SampleDrag::SampleDrag(SampleList& list, SampleDragPorts& ports, SampleDragQuestions questions,
                       DragWindowPort& dragWindow)
    : list_(list), p_(ports), questions_(std::move(questions)), dragWindow_(dragWindow) {
    // requireHook refuses construction when either question is empty, so the later calls to them
    // need no checks.
    kit::requireHook(questions_.KonvertFrage, "SampleDragQuestions", "KonvertFrage");
    kit::requireHook(questions_.closeExternalDialog, "SampleDragQuestions", "closeExternalDialog");
}

bool SampleDrag::sampiVisible() {
    PictureBox* s = p_.sampi();
    // The ports answer null while the arranger has not made its windows, which counts as not
    // visible.
    return s && s->visible();
}

std::optional<PagePoint> SampleDrag::pointerOnPage() {
    if (!SampiAktiv || !sampiVisible()) return std::nullopt;
    const gdi::Rect r = p_.sampi()->rect();
    // The picture's layout-relative position minus the tile's start position is the drag offset;
    // adding the press point gives the pointer. For example, a tile at 100, a picture now at 130
    // and a press at 110 give a pointer at 140.
    return PagePoint{r.left - p_.layoutX() - ZiehEintragX + SeitenMausX,
                      r.top - p_.layoutY() - ZiehEintragY + SeitenMausY};
}

void SampleDrag::SampiStarten(int32_t eintrag) {
    // A delete flag left by an earlier release must not turn this drag into a delete.
    p_.AussenAbwurf() = false;
    // An index outside the drawn tiles leaves the drag inactive, but the delete flag has already
    // been cleared.
    if (eintrag < 0 || eintrag >= list_.KachelAnzahl) return;
    const auto k = static_cast<size_t>(eintrag);
    ZiehSample = list_.KachelSample[k];
    SampiAktiv = true;
    // -1 marks a drag that has not moved yet; SampiBewegen shows the picture only on the first
    // real movement, so a plain click never shows it.
    SampiBereit = -1;
    DropGruppe = DropPad = kNoTarget;
    PadHover = 0;
    const Bibliothek& b = list_.songContext().library;
    // The picture takes the sample's full Breite (0 for an invalid number); the image copied into
    // it is limited to kMaxDragPicture pixels wide.
    const int32_t w = b.valid(ZiehSample) ? std::max(b.Breite[static_cast<size_t>(ZiehSample)], 0) : 0;
    const int32_t h = rowHeight();
    ZiehEintragX = list_.KachelX[k];
    ZiehEintragY = list_.KachelY[k];
    PictureBox* s = p_.sampi();
    if (!s) return;
    s->place(gdi::rectAt(ZiehEintragX + p_.layoutX(), ZiehEintragY + p_.layoutY(), w, h));
    // The tile is drawn into the list's tile context before it is copied into the picture, as
    // selected (-1) when several tiles are dragged.
    list_.SampleToHdc(ZiehSample, list_.ZiehMehrfach ? -1 : 0);
    p_.copyTileToSampi(std::min(w, kMaxDragPicture), h);
}

void SampleDrag::SampiBewegen(int32_t button, int32_t, int32_t x, int32_t y) {
    // A move with no button stops the arranger's auto-repeat, even when no drag is active.
    if (button == 0 && p_.repeatRunning()) p_.stopRepeat();
    if (!SampiAktiv) return;
    PictureBox* s = p_.sampi();
    if (!s) return;
    PictureBox* frame = p_.frame();
    const int32_t lx = p_.layoutX(), ly = p_.layoutY();
    // The pointer's offset from the press point, both in layout coordinates; the picture and the
    // frame are placed at their start positions plus this offset.
    const int32_t dx = x - lx - SeitenMausX, dy = y - ly - SeitenMausY;
    if (SampiBereit == -1) {
        // No offset yet, so the picture stays hidden.
        if (dx == 0 && dy == 0) return;
        SampiBereit = 0;
        s->show(true);
        if (list_.ZiehMehrfach && frame) {
            frame->place(gdi::rectAt(list_.RahmenX + lx, list_.RahmenY + ly, list_.RahmenBreite, list_.RahmenHoehe));
            frame->show(true);
            frameActive = true;
        }
    }
    if (!s->visible()) return;
    const gdi::Rect r = s->rect();
    // Only the position follows the pointer; the picture keeps the size SampiStarten gave it.
    s->place(gdi::rectAt(ZiehEintragX + dx + lx, ZiehEintragY + dy + ly, r.width(), r.height()));
    if (list_.ZiehMehrfach && frame)
        frame->place(gdi::rectAt(list_.RahmenX + dx + lx, list_.RahmenY + dy + ly, list_.RahmenBreite, list_.RahmenHoehe));
}

// Returns -1 when it hid the drag picture or the info picture and 0 when neither was shown; the
// state reset below runs in either case.
int16_t SampleDrag::SampiAus() {
    int16_t r = 0;
    if (sampiVisible()) {
        p_.sampi()->show(false);
        if (PictureBox* f = p_.frame()) f->show(false);
        p_.updateWindow();
        r = -1;
    }
    if (p_.infoPictureShown()) {
        p_.hideInfoPicture();
        // The info picture realised its own palette; the window's comes back.
        if (p_.paletteMode()) p_.restorePalettePicture();
        r = -1;
    }
    p_.resetArrangerMouse();
    // With SampiAktiv false, later moves and timer steps do nothing until the next SampiStarten.
    SampiBereit = 0;
    SampiAktiv = false;
    list_.ZiehMehrfach = false;
    frameActive = false;
    return r;
}

void SampleDrag::Sampi_MouseDown(int32_t, int32_t, int32_t, int32_t) {
    // Both questions run before the picture is hidden; while the page description loads, the
    // picture is left as it is.
    questions_.closeExternalDialog();
    questions_.KonvertFrage();
    if (!pageLoading) SampiAus();
}

// The targets are tried in a fixed order: a pad, then a group button (after which the drop goes
// on), then the delete area, then the tools and the arranger.
void SampleDrag::SampleDrop(int32_t, int32_t shift, int32_t, int32_t y) {
    bool& outsideDrop = p_.AussenAbwurf();
    const ClearOnExit clear(outsideDrop);
    SongContext& ctx = list_.songContext();
    Bibliothek& b = ctx.library;

    // 1. A pad.
    if (DropPad >= 1 && DropPad <= 16 && PadHover != 0) {
        // Taken only when DropPad is 1..16 and a pad is highlighted.
        SampiAus();
        const Pad& pending = ctx.PadTabelle[kPendingPad];
        // A sample of group 2 in the pending pad record is refused with a message and stops
        // playback; any other sample gets its names and number copied to the target pad, with
        // Gerendert reset to 0.
        const bool drumLoop = b.valid(pending.Sample) && b.Gruppe[static_cast<size_t>(pending.Sample)] == 2;
        if (drumLoop) {
            p_.AllStop();
            p_.message(core::slotNumber(core::TextSlot::GrooveOnPadRefused),
                       core::slotNumber(core::TextSlot::DrumWarningTitle));
        } else {
            Pad& pad = ctx.PadTabelle[static_cast<size_t>(DropPad)];
            pad.Name = pending.Name;
            pad.Sample = pending.Sample;
            pad.SampleName = pending.SampleName;
            pad.Gerendert = 0;
        }
        DropPad = kNoTarget;
        PadHover = 0;
        return;
    }

    // 2. A sound-group button takes a user sample; the drop goes on.
    const int32_t pressed = list_.ListeGedruecktSample;
    if (isUserSample(pressed) && b.valid(pressed) && sampiVisible() && DropGruppe >= 0 && DropGruppe <= 17) {
        p_.hourglass(true);
        SampiAus();
        ctx.BibliothekGeaendert = true;
        b.Gruppe[static_cast<size_t>(pressed)] = static_cast<int16_t>(DropGruppe + 1);
        b.Herkunft[static_cast<size_t>(pressed)] = 0;
        // Bumping rowWrites makes the list's cached row layout and its cached tile image stale, so
        // both are rebuilt.
        ++b.rowWrites;
        // The raw order is rebuilt first, then sorted into the shown order, then the page is
        // drawn, because each step reads what the one before it wrote.
        list_.SampleListeAufbauen(0);
        list_.sorting(-1);
        list_.SButt(list_.currentPage);
        p_.ZSpuren();
        p_.hourglass(false);
    }
    // Reset on every drop, so the next drop needs a fresh hit from DropSpurSuchen.
    DropGruppe = kNoTarget;

    // True only for a drag that moved and whose picture is still shown; once the group branch has
    // hidden the picture, this is false and the drop ends below.
    const bool shown = SampiAktiv && SampiBereit == 0 && sampiVisible();
    // 3. The delete area.
    if (shown && outsideDrop) {
        // The release was over the delete area; imloe asks before it removes anything.
        ctx.MixGeaendert = true;
        SampiAus();
        list_.imloe();
        return;
    }
    // 4. The arranger and the tools.
    if (!p_.pageShown(kMainPage | kMatrixPage) && !p_.scratchActive()) {
        if (shown) SampiAus();
        return;
    }
    // With no shown drag, the info picture is left up if it is shown; otherwise SampiAus resets
    // the drag state.
    if (!shown) {
        if (!p_.infoPictureShown()) SampiAus();
        return;
    }
    ctx.MixGeaendert = true;
    // The rectangle is read before SampiAus hides the picture, and it supplies every drop position
    // below.
    const gdi::Rect r = p_.sampi()->rect();
    SampiAus();
    const int32_t t = r.top, h = r.height();
    const gdi::Rect drum = p_.elementRect(core::elementNumber(core::Element::DrumRow));
    // A sample dropped on the open scratch tool goes to its turntable in every edition (not
    // onto the arranger hidden under the tool, where the user would not see it land).
    const bool onScratch = p_.scratchActive() && p_.onScratchTool(r.left + r.width() / 2, t + h / 2);
    // The picture's top minus half its height must lie at or above the drum row's top in window
    // coordinates. For example, t=200 and h=40 give 180, which passes when drum.top plus layoutY
    // is 180 or more.
    if (onScratch || t - h / 2.0 <= drum.top + p_.layoutY()) {
        // The scratch tool is used when the picture is over it, or in the Kolbo edition whenever
        // it is open; otherwise the vocoder is used in the Rilo4 edition while it is open; the
        // arranger takes everything else.
        if (onScratch || (ctx.ed().Kolbo() && p_.scratchActive())) {
            dropOnTool(t, h);
        } else if (ctx.ed().Rilo4() && p_.vocoderActive()) {
            const int32_t lx = p_.layoutX(), ly = p_.layoutY();
            // The vocoder receives the layout-relative centre, the sample's two names and the work
            // file from SpielerTemp, between its MausUhr and MausZeiger commands.
            p_.vocoderCommand("YPos", std::to_string(t + h / 2 - ly));
            p_.vocoderCommand("XPos", std::to_string(r.left + r.width() / 2 - lx));
            const auto n = static_cast<size_t>(b.valid(ZiehSample) ? ZiehSample : 0);
            p_.vocoderCommand("DropName", b.Name[n] + " " + b.Name2[n]);
            p_.vocoderCommand("MausUhr", "");
            // KonvertMode is set to 4 only around LadeEffekt and put back to 0 right after it.
            p_.REffekt(core::engine_effect::KonvertMode, 4);
            p_.LadeEffekt(ZiehSample);
            p_.REffekt(core::engine_effect::KonvertMode, 0);
            p_.RWaveStop();
            p_.vocoderCommand("Drop", p_.SpielerTemp());
            p_.vocoderCommand("MausZeiger", "");
        } else {
            // The row is the one under the pointer (the picture's middle only when the tile
            // was taken by its middle); the bar is the picture's left edge.
            const int32_t raster = (shift & kCtrlKey) != 0 ? -1 : 0;
            // Holding Ctrl passes raster -1, otherwise 0. A negative result means nothing was
            // placed, and the undo copy has been taken anyway; the status then tells a release
            // over the track rows apart from one beside them.
            if (placeWithUndo(r.left, y, ZiehSample, raster) < 0) {
                // Nothing placed: the pointer was beside the tracks, or the track refused it.
                const gdi::Rect tracks = p_.elementRect(core::elementNumber(core::Element::TrackArea));
                const int32_t ly = p_.layoutY();
                const bool overRows = y >= tracks.top + ly && y <= drum.bottom + ly;
                p_.status(overRows ? kDropRefused : kDropNotOnTrack);
            }
        }
    } else {
        // Let go below the tracks (the drum row's lower half, the list): nothing to place.
        p_.status(kDropNotOnTrack);
    }
    // Tracks and mix name are redrawn on every tool or arranger path, whether or not anything was
    // placed.
    p_.ZSpuren();
    p_.showMixName();
    p_.hourglass(false);
}

int32_t SampleDrag::placeWithUndo(int32_t x, int32_t y, int32_t sample, int32_t raster) {
    // The undo copy is taken before SampleAbwerfen runs, so undoing restores the song as it was
    // before the drop.
    p_.UndoSpeichern();
    return p_.SampleAbwerfen(x, y, sample, raster);
}

// Stops playback and loads the dragged sample with KonvertMode 4 around LadeEffekt, as the vocoder
// path does, then hands the work file and the sample's names to the scratch object; failures are
// only logged. An invalid sample number uses row 0's names.
void SampleDrag::dropOnTool(int32_t, int32_t) {
    const Bibliothek& b = list_.songContext().library;
    const auto n = static_cast<size_t>(b.valid(ZiehSample) ? ZiehSample : 0);
    p_.AllStop();
    p_.REffekt(core::engine_effect::KonvertMode, 4);
    p_.LadeEffekt(ZiehSample);
    p_.REffekt(core::engine_effect::KonvertMode, 0);
    p_.RWaveStop();
    const std::string pp = p_.ProgrammPfad();
    if (!p_.InitScratch(p_.SpielerTemp(), pp + "test.flo", pp + "temp.flo", 0, 500))
        p_.log("scratch tool: InitScratch failed");
    if (!p_.SetSample(b.Name[n] + " " + b.Name2[n])) p_.log("scratch tool: SetSample failed");
}

// Picks the group button by row first, then by column: f holds the best vertical distance so far
// and g the best horizontal one, both starting at 9999, so the first button to qualify always
// enters through the new-row branch.
void SampleDrag::DropSpurSuchen(int32_t x, int32_t y, int32_t breite) {
    DropGruppe = kNoTarget;
    if (!isUserSample(list_.VorhoerSample)) return;
    const bool vimsa = list_.songContext().ed().Vimsa();
    int32_t f = 9999, g = 9999;
    // Twelve buttons are checked; index 10 is skipped unless the Vimsa edition is active.
    for (int32_t i = 0; i < 12; ++i) {
        if (i == 10 && !vimsa) continue;
        const gdi::Rect r = p_.elementRect(core::elementNumber(core::Element::SoundGroupFirst) + i);
        const int32_t w = r.width();
        const int32_t cx = r.left + w / 2, cy = r.top + r.height() / 2;
        const int32_t dy = std::abs(y - cy), dx = std::abs(x - cx);
        // A button more than 4 pixels further away vertically than the best row is ignored.
        if (dy > f + 4) continue;
        // A button within 4 pixels of the best row competes on horizontal distance alone. For
        // example, with f=10 a button at dy=12 wins if its centre is nearer than g and within half
        // the picture's width or half its own width.
        if (std::abs(dy - f) <= 4) {
            if (dx < g && (dx < breite / 2 || dx < w / 2)) {
                DropGruppe = static_cast<int16_t>(i);
                g = dx;
            }
        } else if (dy < rowHeight() && dx < breite / 2 + w / 2 && x - breite / 2 < r.right) {
            DropGruppe = static_cast<int16_t>(i);
            f = dy;
            g = dx;
        }
    }
}

void SampleDrag::timerStep() {
    if (!SampiAktiv) return;
    PictureBox* s = p_.sampi();
    if (!s || !s->visible()) return;
    const gdi::Rect r = s->rect();
    // Passes the picture's centre in layout coordinates and its width as the span used for the
    // overlap tests.
    DropSpurSuchen(r.left + r.width() / 2 - p_.layoutX(), r.top + r.height() / 2 - p_.layoutY(), r.width());
}

// A file: URI is turned into a path first; an empty or non-regular path imports nothing. The first
// positive sample number is kept in `first`.
int16_t SampleDrag::importLocal(const std::string& item, int16_t& first) {
    std::string path = item;
    if (startsWithText(item, "file:")) path = p_.pathOfUri(item);
    if (path.empty() || !isRegularFile(path)) return 0;
    const int16_t n = p_.SampleImportieren(path, sys::fileNameOf(path), "", 0, 12);
    if (n > 0 && first == 0) first = n;
    return n;
}

void SampleDrag::DropEreignis() {
    // downloadFromWeb keeps handling window messages while it waits, so a second drop can arrive
    // in the middle of this one; busy_ refuses it.
    if (busy_) {
        p_.log("drop ignored: the previous drop is still being handled");
        return;
    }
    const std::vector<std::string> items = dragWindow_.Data();
    if (items.empty()) return;
    busy_ = true;
    p_.hourglass(true);
    int16_t first = 0;
    const std::string& head = items.front();
    if (startsWithText(head, "http")) {
        if (!startsWithText(head, "http://") && !startsWithText(head, "https://")) {
            p_.log("drop ignored: not an http or https address: " + head);
        } else {
            const std::string folder = p_.webFolder();
            const std::string file = p_.downloadFromWeb(head, folder);
            if (file.empty()) {
                p_.log("download failed, nothing imported: " + head);
            } else if (const std::string why = downloadRefusal(file, kDownloadCap); !why.empty()) {
                // A file that is not a WAV or MP3, or is over kDownloadCap, is deleted instead of
                // imported.
                p_.deleteFile(file);
                p_.log("download refused (" + why + "), deleted: " + file);
            } else {
                first = p_.SampleImportieren(file, sys::fileNameOf(file), folder, 0, 12);
            }
        }
    } else {
        // Local items are imported one by one; only the first success is placed.
        for (const std::string& item : items) importLocal(item, first);
    }
    if (first > 0) {
        double tx = 0, ty = 0;
        dragWindow_.GetDragPos(tx, ty);
        const PictureBox* s = p_.sampi();
        // The drag picture exists once the arranger made its windows (runtime state).
        const int32_t h = s ? s->rect().height() : 0;
        // GetDragPos answers in twips, 15 per pixel: 1500,3000 becomes 100,200, and the sample
        // goes a third of the picture's height lower (no shift when there is no picture).
        const int32_t x = vbInt(tx / kTwipsPerPixel), y = vbInt(ty / kTwipsPerPixel);
        placeWithUndo(x, y + h / 3, first, 0);
        p_.ZSpuren();
    }
    // The list is rebuilt and redrawn even when nothing was imported.
    list_.SampleListeAufbauen(0);
    list_.sorting(-1);
    list_.SButt(list_.currentPage);
    p_.hourglass(false);
    // Each path after busy_ was set reaches this line, so a finished drop always accepts the next
    // one.
    busy_ = false;
}

}  // namespace yx::song::ui
