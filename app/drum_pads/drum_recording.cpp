#include "app/drum_pads/drum_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/core/element_ids.h"
#include "app/drum_pads/drums.h"
#include "app/playback/song_player.h"
#include "platform/kit/numbers.h"

namespace yx::drum_pads {

using namespace playback;

namespace {

using drum_elements::kFirstPadButton;
constexpr int32_t kStripBars = 22;  // the recording strip spans the visible bars

}  // namespace

DrumRecording::DrumRecording(Drums& drums, std::function<playback::SongPlayer&()> player, RecordingNeighbours n)
    : drums_(drums), player_(std::move(player)), n_(n), rows_(kRecordedBars, StepRow{}) {}

void DrumRecording::DrumRec(int32_t info) {
    const TransportState& st = player_().state();
    if (!st.AufnahmeAktiv) return;
    if (info == 0) {
        std::fill(rows_.begin(), rows_.end(), StepRow{});
        return;
    }
    if (info == 17) return merge();
    if (info < 1 || info > 16) return;

    // The engine's milliseconds in steps of 5 ms, as output bytes; under 3 ms is no time yet.
    const int64_t p = int64_t(kit::vbRound(n_.engine.AGetTime(0) / 5.0)) * 882;
    if (p < 31) return;
    const int64_t bar = st.TaktBytes;
    if (bar < 16) return;
    // The song byte through the cursor's own mapping: a loop range wraps by its length, the
    // whole-song loop counts from the pass the time lies in.
    const int16_t pass = player_().passAt(p);
    const int64_t d = player_().songByteAt(p, pass);
    const int64_t sixteenth = bar / 16;
    int64_t e = (d + bar / 32) / sixteenth;
    if (d + bar / 32 < 0) e = -1;
    if (player_().loopMode()) {
        // Rounding past the loop's last sixteenth lands on the bar heard next: the loop's first.
        if (e >= int64_t(st.LoopRechts) * 16) e = int64_t(st.LoopLinks - 1) * 16;
    } else if (st.LoopSchalter) {
        const int64_t len = player_().passLength(pass);
        if (len > 0 && e * sixteenth >= len) e = 0;
    }
    const int64_t b = e >= 0 ? e / 16 : -1;
    if (b < 0 || b >= kSongBars) {
        log("DrumRec: pad " + std::to_string(info) + " hit outside the song's bars (bar " + std::to_string(b) +
            ") dropped");
        return;
    }
    const int s = int(e & 15);
    int16_t& mask = rows_[size_t(b)][size_t(info - 1)];
    if (s < 15)
        mask = int16_t(mask | (1 << s));
    else if (mask >= 0)
        mask = int16_t(int32_t(mask) - 32768);
}

void DrumRecording::merge() {
    DrumMatrix& m = drums_.matrix();
    const bool before = drums_.mergeRunning;
    drums_.mergeRunning = true;  // no track redraw per bar
    drums_.holdListRebuild(true);  // the sample list is rebuilt once, after the last groove
    bool any = false;
    for (int bar = 0; bar < kSongBars; ++bar) {
        const StepRow& rec = rows_[size_t(bar)];
        bool touched = false;
        for (int pad = 0; pad < 16; ++pad) {
            if (rec[size_t(pad)] == 0) continue;
            m.setCell(bar, pad, int16_t(m.cell(bar, pad) | rec[size_t(pad)]));
            touched = true;
        }
        if (!touched) continue;
        drums_.GetTaktLeds(bar, 1);
        any = true;
    }
    drums_.mergeRunning = before;
    drums_.holdListRebuild(false);
    if (any) n_.songPage.arrangerNew();
}

void DrumRecording::RecZeichne(int32_t position, int32_t track) {
    const ArrangerGeometry g = n_.desk.arranger();
    int32_t x0 = g.originX, y0 = g.trackTop + track * g.rowPitch;
    if (track == kPadTrack) {
        const ElementRect r = n_.desk.elementRect(core::elementNumber(core::Element::DrumRow));
        x0 = r.left;
        y0 = r.top;
    }
    if (position < 1 || position < drawnX_) {
        if (drawnX_ > 0) {
            drawnX_ = 0;
            n_.desk.invalidate({x0, y0, kStripBars * g.barWidth, g.rowHeight});
            n_.songPage.arrangerNew();
        }
        drawnX_ = position == INT32_MIN ? INT32_MAX : std::abs(position);
        return;
    }
    int32_t w = 0;
    do {
        w = std::min<int32_t>(12, position - drawnX_);
        if (w <= 0) break;
        n_.desk.recordingBarPiece((drawnX_ & 1) ? 1 : 2, x0 + drawnX_, y0, w, g.rowHeight);
        drawnX_ += w;
    } while (w == 12);
}

void DrumRecording::DropPadSuchen(int32_t x, int32_t y) {
    dropPad_ = 99;
    const int32_t limit = n_.desk.elementRect(core::elementNumber(core::Element::SoundGroupFirst)).top -
                          n_.desk.arranger().rowHeight;
    if (y >= limit) return;
    // The pads stand in rows, so the pad is the one whose button holds the point, not only
    // its column.
    for (int pad = 1; pad <= 16; ++pad) {
        const ElementRect r = n_.desk.elementRect(kFirstPadButton + pad);
        if (x >= r.left && x <= r.left + r.width && y >= r.top && y <= r.top + r.height) {
            dropPad_ = pad;
            return;
        }
    }
}

void DrumRecording::showDropPad(int32_t pad, std::string_view draggedName) {
    if (pad < 1 || pad > 16) pad = 0;
    if (pad == litDropPad_) return;
    const bool shown = n_.ui.pageActive(core::PageBit::Pads);
    if (litDropPad_ != 0 && shown) {
        n_.desk.drawLook(kFirstPadButton + litDropPad_, false);
        n_.widgets.showText("PadNamen", litDropPad_ - 1, n_.song.PadTabelle[size_t(litDropPad_)].Name);
    }
    litDropPad_ = shown ? pad : 0;
    if (litDropPad_ == 0) return;
    n_.desk.drawLook(kFirstPadButton + pad, true);
    n_.widgets.showText("PadNamen", pad - 1, draggedName);
}

}  // namespace yx::drum_pads
