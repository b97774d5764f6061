/*
 * Builds the tempo dialog on a DialogFrame: two labelled edit boxes filled from the caller's
 * source and target tempos, plus Ok and Cancel buttons. The frame's handlers send the buttons, Esc
 * and Enter to Abbrechen and Ok. Only Ok parses both boxes through tempoFromText and writes them
 * back through the held references before closing. show() runs load() and then the frame's modal
 * loop.
 */
#include "app/ui/windows/tempo_dialog.h"
#include "app/core/text_slots.h"

#include <algorithm>

#include "platform/gui/widgets.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"

namespace yx::ui::windows {

namespace wg = gui::widgets;

int32_t tempoFromText(std::string_view text) {
    // At most the first 6 characters are read, so "1234567" becomes 123456 and then clamps to 280;
    // "125.7" rounds to 126, and text with no leading number gives 0.
    const double v = kit::vbRound(kit::val(text.substr(0, std::min<size_t>(text.size(), 6))));
    // Clamping in double before the cast keeps the result within kTempoMin..kTempoMax, so the 0
    // from empty text is stored as 70.
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(kTempoMin), static_cast<double>(kTempoMax)));
}

// Both tempos are held by reference, so the caller's variables must outlive the dialog.
TimeStretch::TimeStretch(const WindowTexts& texts, int32_t& sourceBPM, int32_t& targetBpm)
    : texts_(texts),
      SourceBPM_(sourceBPM),
      ZielBPM_(targetBpm),
      frame_({.onCommand = DialogFrame::okCancel(
                  kOk, kAbbrechen, [this] { Ok(); }, [this] { Abbrechen(); }),
              // Only Ok stores the tempos; any other way out leaves them as they were.
              .onUnload = [] {},
              // Esc cancels, Enter acts as Ok, in either box.
              .onKey =
                  [this](int vk) {
                      if (vk == gui::VK_ESCAPE) Abbrechen();
                      else if (vk == gui::VK_RETURN) Ok();
                      else return false;
                      // Returning true marks Esc and Enter as handled; every other key returns
                      // false and is left to the controls.
                      return true;
                  },
              .onMessage = DialogFrame::noOtherMessages}) {}

gui::HWND TimeStretch::control(int id) const {
    // Gives 0 for a closed window or for an id that no child carries.
    if (!frame_.open()) return 0;
    for (gui::HWND c : gui::children(frame_.hwnd()))
        if (wg::controlId(c) == id) return c;
    return 0;
}

void TimeStretch::load() {
    const gui::HWND w = frame_.create("TimeStretch", 260, 120);
    if (!w) return;
    gui::setCaption(w, texts_.ofSlot(core::slotNumber(core::TextSlot::TempoDialogCaption)));
    const gdi::HFONT f = frame_.font("MS Sans Serif", false);
    const gui::HWND sourceLabel =
        wg::createStatic(w, kQuellText, {10, 12, 130, 30},
                         texts_.ofSlot(core::slotNumber(core::TextSlot::TempoDialogSourceLabel)));
    const gui::HWND sourceBox = wg::createEdit(w, kQuellBPM, {140, 10, 240, 32});
    const gui::HWND targetLabel =
        wg::createStatic(w, kZielText, {10, 44, 130, 62},
                         texts_.ofSlot(core::slotNumber(core::TextSlot::TempoDialogTargetLabel)));
    const gui::HWND targetBox = wg::createEdit(w, kZielBPM, {140, 42, 240, 64});
    const gui::HWND ok = wg::createButton(
        w, kOk, {40, 80, 120, 104}, texts_.ofSlot(core::slotNumber(core::TextSlot::TempoDialogOk)), true);
    const gui::HWND cancel =
        wg::createButton(w, kAbbrechen, {140, 80, 220, 104},
                         texts_.ofSlot(core::slotNumber(core::TextSlot::TempoDialogCancel)));
    for (gui::HWND c : {sourceLabel, sourceBox, targetLabel, targetBox, ok, cancel}) wg::setFont(c, f);
    wg::setText(sourceBox, std::to_string(SourceBPM_));
    wg::setText(targetBox, std::to_string(ZielBPM_));
    // The end 280 lies past any tempo text, so the whole value is selected; for "120" the
    // selection is 0..3, and typing replaces it.
    wg::setSelection(sourceBox, 0, 280);
    frame_.show(sourceBox);
}

void TimeStretch::show() {
    load();
    frame_.runModal();
}

void TimeStretch::Ok() {
    if (!frame_.open()) return;
    // Both boxes are read before close(), since control() gives 0 once the window is closed.
    ZielBPM_ = tempoFromText(wg::text(control(kZielBPM)));
    SourceBPM_ = tempoFromText(wg::text(control(kQuellBPM)));
    frame_.close();
}

}  // namespace yx::ui::windows
