/*
 * Builds and runs three small dialogs on DialogFrame. The help prompt finds a help document under
 * the install root and opens it through the environment's hooks. The rename dialog hands its two
 * edited texts to msgok on Ok. The progress window scales and centres its layout on each Starten,
 * draws a filled bar inside a frame, and can run modally with a timer tick. Controls are found
 * again by id among the frame's children, so every lookup yields 0 while the window is closed.
 */
#include "app/ui/windows/small_windows.h"
#include "app/core/text_slots.h"

#include <algorithm>
#include <string>

#include "platform/gui/widgets.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sys/paths.h"

namespace yx::ui::windows {

namespace wg = gui::widgets;

namespace {

// Design sizes in twips are divided by this to get pixels.
constexpr int32_t kTwips = gui::kTwipsPerPixel;
// The progress window's timer while showModal serves it.
constexpr uintptr_t kTickTimer = 1;

// Returns the first child whose control id matches, or 0 when the window is not open or no child
// has that id.
gui::HWND childById(const DialogFrame& f, int id) {
    if (!f.open()) return 0;
    for (gui::HWND c : gui::children(f.hwnd()))
        if (wg::controlId(c) == id) return c;
    return 0;
}

// Divides by per (1 when the value is already in pixels), rounds with vbRound and saturates into
// int32; an unset value counts as 0. For example, 1500 with per 15 gives 100.
int32_t px(std::optional<double> twipsOrPixels, double per = 1) {
    return kit::saturatingCast<int32_t>(kit::vbRound(twipsOrPixels.value_or(0) / per));
}

// The progress window's colours, those of the program's own windows.
constexpr gdi::ColorRef kProgressFace = gdi::rgb(30, 33, 38);
constexpr gdi::ColorRef kProgressText = gdi::rgb(255, 255, 0);
constexpr gdi::ColorRef kProgressWell = gdi::rgb(16, 18, 21);
constexpr gdi::ColorRef kProgressEdge = gdi::rgb(96, 104, 114);

// The progress window's percentage: whole percents, 100 % only when the job is done.
std::string percentOf(double fraction) {
    // The cast truncates, so 0.996 becomes 99 and gives "99 %"; clamping keeps negative values at
    // 0 % and overshoot at 100 %.
    const int whole = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    return std::to_string(whole) + " %";
}

}  // namespace

// ---- help ----

std::string htmlTwin(const std::string& path) {
    // A dot that comes before the last separator belongs to a directory. A path like that, or one
    // with no dot, gets ".html" appended: "C:\a.b\help" gives "C:\a.b\help.html", while
    // "x\Pelmo.hlp" gives "x\Pelmo.html".
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".html";
    return path.substr(0, dot) + ".html";
}

std::string helpDocument(const HelpEnvironment& env) {
    kit::requireHook(env.exists, "HelpEnvironment", "exists");
    // The names are joined to InstallWurzel by plain concatenation, so they rely on its trailing
    // separator.
    std::vector<std::string> names;
    if (!env.HilfeDatei.empty()) names.push_back(env.HilfeDatei);
    names.push_back("Pelmo.hlp");
    names.push_back("Yaxo.hlp");
    for (const std::string& n : names) {
        const std::string path = env.InstallWurzel + n;
        // The .html twin is preferred over the file itself, and the first name found in either
        // form ends the search.
        if (const std::string twin = htmlTwin(path); env.exists(twin)) return twin;
        if (env.exists(path)) return path;
    }
    return {};
}

yxhelp::yxhelp(const WindowTexts& texts, HelpEnvironment env)
    : texts_(texts),
      env_(std::move(env)),
      frame_({.onCommand =
                  [this](int id, int notification) {
                      // Only button clicks act here. Ok and Cancel just close the window, and the
                      // quick-help box writes its state on every click.
                      if (notification != wg::BN_CLICKED) return;
                      if (id == kWinhelp) winhelpClick();
                      else if (id == kOk || id == gui::IDCANCEL) frame_.close();
                      else if (id == kQuick) applyQuick();
                  },
              // However the window goes, the quick-help switch keeps what the box shows.
              .onUnload = [this] { applyQuick(); },
              // Esc closes the window.
              .onKey =
                  [this](int vk) {
                      if (vk != gui::VK_ESCAPE) return false;
                      frame_.close();
                      return true;
                  },
              .onMessage = DialogFrame::noOtherMessages}) {
    // exists is checked again inside helpDocument, because that function can also be called on its
    // own.
    kit::requireHook(env_.exists, "HelpEnvironment", "exists");
    kit::requireHook(env_.open, "HelpEnvironment", "open");
    kit::requireHook(env_.log, "HelpEnvironment", "log");
    kit::requireHook(env_.tell, "HelpEnvironment", "tell");
}

gui::HWND yxhelp::control(int id) const { return childById(frame_, id); }

void yxhelp::load() {
    const int32_t width = 4150 / kTwips;
    const gui::HWND w = frame_.create("yxhelp", width, 110);
    if (!w) return;
    if (!env_.ProgrammPfad.empty()) gui::setWindowIcon(w, env_.ProgrammPfad + "yx_ico.bmp");
    const gdi::HFONT f = frame_.font("MS Sans Serif", false);
    // Button width, height and row top are design twips converted to pixels; the extra 30 pixels
    // are added after the conversion.
    const int32_t bw = 1656 / kTwips, bh = 372 / kTwips, top = 420 / kTwips + 30;
    const gui::HWND question =
        wg::createStatic(w, kFragetext, {8, 6, width - 8, 30},
                         texts_.ofSlot(core::slotNumber(core::TextSlot::HelpPromptQuestion)));
    const gui::HWND ok =
        wg::createButton(w, kOk, {2160 / kTwips, top, 2160 / kTwips + bw, top + bh},
                         texts_.ofSlot(core::slotNumber(core::TextSlot::HelpPromptOk)), true);
    const gui::HWND help = wg::createButton(w, kWinhelp, {240 / kTwips, top, 240 / kTwips + bw, top + bh},
                                            texts_.ofSlot(core::slotNumber(core::TextSlot::HelpPromptHelp)));
    const gui::HWND quick =
        wg::createCheckBox(w, kQuick, {8, 34, width - 8, 54},
                           texts_.ofSlot(core::slotNumber(core::TextSlot::HelpPromptQuickStart)));
    for (gui::HWND c : {question, ok, help, quick}) wg::setFont(c, f);
    gui::setCaption(w, texts_.ofSlot(core::slotNumber(core::TextSlot::HelpPromptCaption)));
    wg::setChecked(quick, env_.SchnellHilfe && *env_.SchnellHilfe);
    frame_.show(ok);
}

void yxhelp::show() {
    load();
    frame_.runModal();
}

// Copies the box into *SchnellHilfe only when the two differ, and only then marks the library as
// changed. Closing without a change therefore marks nothing. Does nothing when the box is gone or
// no flag is bound.
void yxhelp::applyQuick() {
    const gui::HWND quick = control(kQuick);
    if (!quick || !env_.SchnellHilfe) return;
    const bool on = wg::isChecked(quick);
    if (on == *env_.SchnellHilfe) return;
    *env_.SchnellHilfe = on;
    if (env_.BibliothekGeaendert) *env_.BibliothekGeaendert = true;
}

void yxhelp::winhelpClick() {
    // The document is looked up before the window closes, and any message is told only after the
    // prompt has been closed.
    const std::string doc = helpDocument(env_);
    frame_.close();
    // A help that does not open says why, with the place to open it by hand: the page's path
    // as the desktop's file manager and browser name it.
    auto onDisk = [](const std::string& path) { return sys::toNative(path).value_or(path); };
    if (doc.empty()) {
        env_.log("help: no help document in " + env_.InstallWurzel);
        env_.tell(texts_.ofSlot(core::slotNumber(core::TextSlot::HelpMissing)) + "\r\n" + onDisk(env_.InstallWurzel));
    } else if (!env_.open(doc)) {
        env_.log("help: " + doc + " could not be opened");
        env_.tell(texts_.ofSlot(core::slotNumber(core::TextSlot::HelpNotOpened)) + "\r\n" + onDisk(doc));
    }
}

// ---- rename ----

Msg::Msg(const WindowTexts& texts, Ok msgok)
    : texts_(texts),
      msgok_(std::move(msgok)),
      frame_({.onCommand = DialogFrame::okCancel(
                  kOk, kAbb, [this] { okClick(); }, [this] { abbClick(); }),
              // Closing without Ok renames nothing: there is nothing to undo.
              .onUnload = [] {},
              .onKey = DialogFrame::keysGoToControls,
              .onMessage = DialogFrame::noOtherMessages}) {
    // An empty msgok is refused here, so okClick calls it unchecked.
    kit::requireHook(msgok_, "Msg", "msgok");
}

gui::HWND Msg::control(int id) const { return childById(frame_, id); }

void Msg::load(const std::string& text1, const std::string& text2, const std::string& label4) {
    const gui::HWND w = frame_.create("Msg", 320, 170);
    if (!w) return;
    const gdi::HFONT bold = frame_.font("Arial", true), plain = frame_.font("Arial", false);
    // Labels 1, 3 and 2 start empty and get their texts below, depending on FlowModus.
    const gui::HWND l1 = wg::createStatic(w, kLabel1, {10, 8, 310, 26}, "");
    const gui::HWND l3 = wg::createStatic(w, kLabel3, {10, 32, 100, 50}, "");
    const gui::HWND t1 = wg::createEdit(w, kText1, {100, 30, 310, 52});
    const gui::HWND l2 = wg::createStatic(w, kLabel2, {10, 62, 100, 80}, "");
    const gui::HWND t2 = wg::createEdit(w, kText2, {100, 60, 310, 82});
    const gui::HWND l4 = wg::createStatic(w, kLabel4, {10, 90, 310, 108}, label4);
    const gui::HWND abb = wg::createButton(w, kAbb, {60, 130, 150, 156},
                                           texts_.ofSlot(core::slotNumber(core::TextSlot::RenameCancel)));
    const gui::HWND ok = wg::createButton(w, kOk, {170, 130, 260, 156},
                                          texts_.ofSlot(core::slotNumber(core::TextSlot::RenameOk)), true);
    for (gui::HWND c : {l1, t1, t2, abb, ok}) wg::setFont(c, bold);
    for (gui::HWND c : {l3, l2, l4}) wg::setFont(c, plain);
    // In flow mode label 2 keeps its empty text, so the second field has no caption.
    if (FlowModus) {
        wg::setText(l1, texts_.ofKey("M_RENAME_FLOW"));
        wg::setText(l3, texts_.ofKey("M_FLOW_NAME"));
    } else {
        wg::setText(l1, texts_.ofSlot(core::slotNumber(core::TextSlot::RenameHeading)));
        wg::setText(l3, texts_.ofSlot(core::slotNumber(core::TextSlot::RenameNameLabel)));
        wg::setText(l2, texts_.ofSlot(core::slotNumber(core::TextSlot::RenameSecondLabel)));
    }
    wg::setText(t1, text1);
    wg::setText(t2, text2);
    frame_.show(t1);
}

void Msg::show(const std::string& text1, const std::string& text2, const std::string& label4) {
    load(text1, text2, label4);
    frame_.runModal();
}

void Msg::okClick() {
    // Ok on a closed window does nothing, so msgok is never fed the texts of missing controls.
    if (!frame_.open()) return;
    msgok_(wg::text(control(kText1)), wg::text(control(kText2)));
    frame_.close();
}

// ---- progress ----

VBVerlauf::VBVerlauf(const WindowTexts& texts)
    : texts_(texts),
      frame_({.onCommand =
                  [this](int id, int notification) {
                      // Only clicks on Cancel or IDCANCEL count. CancelClick then stays set until
                      // the next Starten.
                      if (notification != wg::BN_CLICKED || (id != kCancel && id != gui::IDCANCEL)) return;
                      CancelClick = true;
                      frame_.close();
                  },
              // The job reads CancelClick itself; the window keeps nothing to store.
              .onUnload = [] {},
              .onKey = DialogFrame::keysGoToControls,
              // The tick timer runs only while showModal serves the window.
              .onMessage =
                  [this](uint32_t msg, intptr_t wp, intptr_t) {
                      if (msg != gui::WM_TIMER || static_cast<uintptr_t>(wp) != kTickTimer) return false;
                      modalTick_();
                      return true;
                  }}) {}

void VBVerlauf::Starten(const std::string& text) {
    // Every Starten resets the value and the cancel flag, so a new job starts at 0 even if the
    // window is still open.
    awert = 0;
    CancelClick = false;
    const song::Screen screen{static_cast<double>(gui::screenSize().cx), static_cast<double>(gui::screenSize().cy),
                              kTwips, kTwips};
    // FontEinmal limits the form's screen scaling to the first Starten; later calls reuse the
    // scaled form_ and only recentre it.
    if (!FontEinmal) {
        // The design size at 12 twips per pixel, scaled once to the screen's.
        form_ = song::Control{0.0, 0.0, 4800.0, 1500.0, 8.0, {}};
        std::vector<song::Control> all{form_};
        song::FormSkalieren(all, screen);
        form_ = all[0];
        ++scalings_;
    }
    song::FormZentrieren(form_, screen);
    // On each call the title, fill, frame and percent shapes are sized from the form's current
    // size with the factors 0.7 and 0.15.
    song::GroesseRelativ(titel_, *form_.Width, *form_.Height, screen, 0.7, 0.15);
    song::GroesseRelativ(farbe_, *form_.Width, *form_.Height, screen, 0.7, 0.15);
    song::GroesseRelativ(rahmen_, *form_.Width, *form_.Height, screen, 0.7, 0.15);
    song::GroesseRelativ(prozent_, *form_.Width, *form_.Height, screen, 0.7, 0.15);
    // fw and fh are the form's size in pixels. The shapes are placed inside it at relative points,
    // and the cancel button gets a fixed 80 by 24.
    const double fw = px(form_.Width, kTwips), fh = px(form_.Height, kTwips);
    cancel_.Width = 80.0;
    cancel_.Height = 24.0;
    song::PositionRelativ(cancel_, fw, fh, 0.5, 0.8);
    song::PositionRelativ(titel_, fw, fh, 0.5, 0.1);
    song::PositionRelativ(farbe_, fw, fh, 0.5, 0.4);
    song::PositionRelativ(rahmen_, fw, fh, 0.5, 0.4);
    song::PositionRelativ(prozent_, fw, fh, 0.5, 0.6);
    FontEinmal = true;
    // The fill starts one pixel inside the frame's top-left corner and is one pixel shorter;
    // BalkenSetzen then sets it for 0.
    farbe_.Left = rahmen_.Left.value_or(0) + 1;
    farbe_.Top = rahmen_.Top.value_or(0) + 1;
    farbe_.Height = rahmen_.Height.value_or(0) - 1;
    song::BalkenSetzen(farbe_, rahmen_, 0);
    // The bar stays hidden until a SetProzent with a new value.
    fillVisible_ = false;

    // Controls are made only when the window is not open; a Starten on an open window only moves
    // and retitles the existing ones.
    if (!frame_.open()) {
        const gui::HWND w = frame_.create("VBVerlauf", static_cast<int32_t>(fw), static_cast<int32_t>(fh));
        if (!w) return;
        // The program's look: its dark face with the message box's yellow texts.
        gui::setBackColor(w, kProgressFace);
        wg::setColors(wg::createStatic(w, kTitel, {}, "", gdi::DT_CENTER), kProgressText, kProgressFace);
        wg::setColors(wg::createStatic(w, kProzent, {}, "", gdi::DT_CENTER), kProgressText, kProgressFace);
        // The button says the language's Cancel.
        const std::string cancel = texts_.ofKey("M_CANCEL");
        wg::createButton(w, kCancel, {}, cancel.empty() ? "Cancel" : cancel);
        wg::setFont(childById(frame_, kTitel), frame_.font("MS Sans Serif", true));
    }
    const gui::HWND w = frame_.hwnd();
    // form_ is in twips and is converted with kTwips; the child shapes are already in pixels, so
    // place uses a divisor of 1.
    gui::moveWindow(w, px(form_.Left, kTwips), px(form_.Top, kTwips), static_cast<int32_t>(fw),
                    static_cast<int32_t>(fh));
    const auto place = [&](int id, const song::Control& c) {
        gui::moveWindow(childById(frame_, id), px(c.Left), px(c.Top), px(c.Width), px(c.Height));
    };
    place(kTitel, titel_);
    place(kCancel, cancel_);
    place(kProzent, prozent_);
    wg::setText(childById(frame_, kTitel), text);
    gui::setCaption(w, text);
    wg::setText(childById(frame_, kProzent), percentOf(0));
    frame_.show();
    paint();
}

void VBVerlauf::showModal(int32_t intervalMs, std::function<void()> tick) {
    kit::requireHook(tick, "VBVerlauf::showModal", "tick");
    // Without a window from Starten there is nothing to serve, and the tick is dropped.
    if (!frame_.open()) return;
    modalTick_ = std::move(tick);
    // Intervals below 1 ms are raised to 1.
    gui::setTimer(frame_.hwnd(), kTickTimer, static_cast<uint32_t>(std::max(1, intervalMs)));
    // The window is gone when runModal returns, and its timer with it.
    frame_.runModal();
    // Cleared so that no tick of this run can be called after showModal returns.
    modalTick_ = nullptr;
}

void VBVerlauf::SetProzent(double p) {
    // An unchanged value returns early without drawing. SetProzent(0) right after Starten
    // therefore leaves the bar hidden.
    p = std::clamp(p, 0.0, 1.0);
    if (p == awert) return;
    song::BalkenSetzen(farbe_, rahmen_, p);
    fillVisible_ = true;
    awert = p;
    // The fill shape follows the value even while closed; only the label needs the window.
    if (frame_.open()) wg::setText(childById(frame_, kProzent), percentOf(p));
    paint();
}

std::string VBVerlauf::title() const {
    return frame_.open() ? wg::text(childById(frame_, kTitel)) : std::string();
}

std::string VBVerlauf::percentText() const {
    return frame_.open() ? wg::text(childById(frame_, kProzent)) : std::string();
}

// Draws into the window's backing DC in this order: the frame's well, then the fill when it is
// visible and wider than 0 pixels, then the edge. It then invalidates only the frame's rectangle.
void VBVerlauf::paint() {
    if (!frame_.open()) return;
    ++draws_;
    const gdi::HDC dc = gui::backingDC(frame_.hwnd());
    const gui::Rect frame{px(rahmen_.Left), px(rahmen_.Top), px(rahmen_.Left) + px(rahmen_.Width),
                          px(rahmen_.Top) + px(rahmen_.Height)};
    gdi::fillSolid(dc, frame, kProgressWell);
    if (fillVisible_ && px(farbe_.Width) > 0)
        gdi::fillSolid(dc, {px(farbe_.Left), px(farbe_.Top), px(farbe_.Left) + px(farbe_.Width),
                            px(farbe_.Top) + px(farbe_.Height)},
                       0x00C00000);
    gdi::frameRect(dc, frame, kProgressEdge);
    gui::invalidateRect(frame_.hwnd(), &frame);
}

}  // namespace yx::ui::windows
