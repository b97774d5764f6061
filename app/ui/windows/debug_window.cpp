/*
 * Builds R3Form on a DialogFrame: load makes the window with four empty text lines, two check
 * boxes and two buttons, starts a one-second timer and sets the shared DebugAktiv flag, which the
 * unload step clears again. The Ende button calls Schluss; the close box reports the quit button's
 * element number through EndeMeldung and then lets the frame close the window. Controls are looked
 * up by id among the window's children on each use, so no handles are kept between calls.
 */
#include "app/ui/windows/debug_window.h"

#include "app/core/element_ids.h"

#include "platform/gui/widgets.h"
#include "platform/kit/required.h"

namespace yx::ui::windows {

using E = core::Element;
using core::elementNumber;

namespace wg = gui::widgets;

namespace {
constexpr uintptr_t kClipboardTimer = 1;
}

R3Form::R3Form(Environment env)
    : env_(std::move(env)),
      frame_({.onCommand =
                  [this](int id, int notification) {
                      if (notification == wg::BN_CLICKED && id == kEnde) env_.Schluss();
                  },
              .onUnload = [this] { *env_.DebugAktiv = false; },
              .onKey = DialogFrame::keysGoToControls,
              // The clipboard timer's step, and the close box asks the program to end.
              .onMessage =
                  [this](uint32_t msg, intptr_t wp, intptr_t) {
                      if (msg == gui::WM_TIMER && static_cast<uintptr_t>(wp) == kClipboardTimer) {
                          timerTick();
                          return true;
                      }
                      if (msg == gui::WM_CLOSE) {
                          env_.EndeMeldung(elementNumber(E::QuitButton));
                          // Returning false hands WM_CLOSE on to the frame, which closes the
                          // window and so runs onUnload, clearing DebugAktiv.
                          return false;  // and the window goes
                      }
                      return false;
                  }}) {
    // Checked here so a missing hook fails when the form is built, not later at a click, a close
    // or a timer tick.
    kit::requireHook(env_.Schluss, "R3Form::Environment", "Schluss");
    kit::requireHook(env_.EndeMeldung, "R3Form::Environment", "EndeMeldung");
    kit::requireHook(env_.DebugAktiv, "R3Form::Environment", "DebugAktiv");
}

gui::HWND R3Form::control(int id) const {
    if (!frame_.open()) return 0;
    for (gui::HWND c : gui::children(frame_.hwnd()))
        if (wg::controlId(c) == id) return c;
    return 0;
}

void R3Form::load() {
    if (frame_.open()) return;
    const gui::HWND w = frame_.create("R3Form", 360, 200);
    if (!w) return;
    gui::setCaption(w, "Debug");
    gui::setWindowPos(w, gui::HWND_TOPMOST, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
    // Lines are stacked 20 pixels apart: id 1 spans y 8..26, id 4 spans y 68..86, just above the
    // first check box at 92.
    for (int id = kDebu; id <= kDebu4; ++id) wg::createStatic(w, id, {8, 8 + (id - 1) * 20, 352, 26 + (id - 1) * 20}, "");
    wg::createCheckBox(w, kCheck1, {8, 92, 352, 110}, "Immer wieder in den Vordergrund");
    wg::createCheckBox(w, kCheck2, {8, 114, 352, 132}, "ClipBord autoreincopy");
    wg::createButton(w, kCommand1, {8, 160, 108, 186}, "nop", true);
    wg::createButton(w, kEnde, {120, 160, 220, 186}, "Ende");
    wg::setChecked(control(kCheck1), true);
    gui::setTimer(w, kClipboardTimer, 1000);
    *env_.DebugAktiv = true;
    gui::showWindow(w, gui::SW_SHOW);
}

void R3Form::setLine(int id, const std::string& text) {
    if (id >= kDebu && id <= kDebu4) wg::setText(control(id), text);
}

void R3Form::timerTick() {
    const gui::HWND line = control(kDebu3);
    // Nothing happens once the window is closed (control answers 0) or the copy box is unticked,
    // and an empty line leaves the clipboard as it is.
    if (!line || !wg::isChecked(control(kCheck2))) return;
    const std::string text = wg::text(line);
    if (!text.empty()) gui::setClipboardText(text);
}

}  // namespace yx::ui::windows
