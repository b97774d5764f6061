/*
 * Draws the page elements into the main window's backing picture: looks through a fade queue and a
 * blend buffer, texts in the page description's fonts, the tooltip box, the info picture and the
 * arranger's user background. A look call queues a timed fade, Blender takes one queued step per
 * display frame and BlendFertig draws every pending fade at its end; the quick calls bypass the
 * queue. Every element is drawn at its page coordinates shifted by the layout origin. attachWindow
 * must come first: until a window is attached, most drawing calls return without drawing.
 */
#include "app/ui/draw/element_drawing.h"

#include "app/core/element_ids.h"
#include "app/core/text_slots.h"

#include <algorithm>
#include <vector>

#include "platform/gui/draw/image_io.h"
#include "platform/gui/refresh.h"
#include "platform/kit/text.h"

namespace yx::ui::draw {
namespace {

// The tooltip is parked at this x to hide it; tooltipShown treats any left edge at or below
// kShownAbove as hidden.
constexpr int32_t kHiddenLeft = -3300;
constexpr int32_t kShownAbove = -3000;
constexpr int kInfoPictureFont = 10;
// The background spans this many bars: with a bar width of 40 it is 22 * 40 = 880 wide.
constexpr int32_t kBackgroundBars = 22;

// Splits on line feeds and drops carriage returns; an empty text gives one empty line, and a
// trailing line feed gives an empty last line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// A missing font entry or a size of 0 or less falls back to 8 points; a missing name falls back to
// Arial.
gdi::HFONT makeFont(const pages::FontEntry* f) {
    const double size = f && f->SchriftGroesse > 0 ? f->SchriftGroesse : 8;
    return gdi::createPointFont(size, f && f->SchriftFett ? gdi::FW_BOLD : gdi::FW_NORMAL, false,
                                f && !f->SchriftName.empty() ? std::string_view(f->SchriftName) : "Arial");
}

}  // namespace

ElementDrawing::ElementDrawing(const DrawSetup& s)
    : pages_(s.pages),
      layout_(s.layout),
      edition_(s.edition),
      blend_(s.blend),
      pictures_(s.pictures),
      widgets_(s.widgets),
      services_(s.services),
      stretch_(s.stretch),
      queue_(pages::kObjectCount) {}

// The font is deselected from the window's picture before it is deleted, as long as that window
// still exists.
ElementDrawing::~ElementDrawing() {
    if (font_) {
        if (window_ && gui::isWindow(window_)) gdi::selectObject(gui::backingDC(window_), 0);
        gdi::deleteObject(font_);
    }
    if (sampi_ && gui::isWindow(sampi_)) gui::destroyWindow(sampi_);
}

// Creates the Sampi child box only once; later calls just replace the two window handles.
void ElementDrawing::attachWindow(gui::HWND mainWindow, gui::HWND tooltipBox) {
    window_ = mainWindow;
    tooltip_ = tooltipBox;
    if (window_ && !sampi_) {
        gui::CreateParams p;
        p.parent = window_;
        p.rect = {0, 0, 1, 1};
        p.style = gui::WS_CHILD;  // hidden until the info picture or a drag shows it
        p.className = "Sampi";
        sampi_ = gui::createWindow(p);
        // The box's own presses (it lies over the main window, which never sees them).
        gui::setProc(sampi_, [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
            // Left, right and middle presses become buttons 1, 2 and 4; every other message goes
            // to the default handler.
            const int32_t button = msg == gui::WM_LBUTTONDOWN   ? 1
                                   : msg == gui::WM_RBUTTONDOWN ? 2
                                   : msg == gui::WM_MBUTTONDOWN ? 4
                                                                : 0;
            if (button == 0) return gui::defaultProc(w, msg, wp, lp);
            const gui::Point at = gui::pointFromParam(lp);
            sampiPressed(button, gui::shiftMask(), at.x, at.y);
            return 0;
        });
    }
}

// The blend phase enlarges this buffer when an element asks for more than 400 by 400.
void ElementDrawing::makeBlendBuffer() {
    blend_.GFX_AnimationSwapInit(400, 400);
}

gdi::HDC ElementDrawing::target() const {
    return window_ ? gui::backingDC(window_) : 0;
}

void ElementDrawing::invalidateWindowRect(int32_t x, int32_t y, int32_t b, int32_t h) {
    if (!window_) return;
    const gdi::Rect r{x, y, x + b, y + h};
    gui::invalidateRect(window_, &r);
}

// A zero source picture or an empty size draws nothing; the invalidation is also shifted by the
// layout origin, so it covers the same rectangle as the copy.
void ElementDrawing::Male(int32_t x, int32_t y, int32_t b, int32_t h, int32_t hdc, int32_t xs, int32_t ys) {
    if (!window_ || hdc == 0 || b <= 0 || h <= 0) return;
    gdi::bitBlt(target(), x + layout_.LayoutX, y + layout_.LayoutY, b, h, hdc, xs, ys, gdi::SRCCOPY);
    InvalMale(x, y, b, h);
}

// Bounds past the 16-bit range wrap: x = 70000 becomes 4464, and the width is taken from the
// wrapped edges.
void ElementDrawing::Invalidate(int32_t x, int32_t y, int32_t b, int32_t h) {
    // The coordinates are taken as 16-bit numbers.
    const int16_t l = static_cast<int16_t>(x), t = static_cast<int16_t>(y);
    const int16_t r = static_cast<int16_t>(x + b), u = static_cast<int16_t>(y + h);
    invalidateWindowRect(l, t, r - l, u - t);
}

void ElementDrawing::InvalMale(int32_t x, int32_t y, int32_t b, int32_t h) {
    Invalidate(x + layout_.LayoutX, y + layout_.LayoutY, b, h);
}

void ElementDrawing::fillBlack(int32_t x, int32_t y, int32_t b, int32_t h) {
    if (!window_ || b <= 0 || h <= 0) return;
    gdi::fillSolid(target(), {x, y, x + b, y + h}, gdi::rgb(0, 0, 0));
    invalidateWindowRect(x, y, b, h);
}

void ElementDrawing::updateWindow() {
    if (window_) gui::updateWindow(window_);
}

// ---- looks ----

void ElementDrawing::Plotaktiv(int32_t item) {
    queue_.BlendAktivVormerken(item, services_.now(), kActiveFadeMs, kLookActive);
}
void ElementDrawing::Plotaktiv2(int32_t item) {
    queue_.BlendAktivVormerken(item, services_.now(), kActiveFadeMs, kLookActive2);
}
void ElementDrawing::Plotaktiv2superschnell(int32_t item) {
    // Starts the fade kVeryFastLeadMs in the past, so its first step is already partway through.
    queue_.BlendAktivVormerken(item, services_.now() - kVeryFastLeadMs, kActiveFadeMs, kLookActive2);
}
void ElementDrawing::Plotpassiv(int32_t item) {
    queue_.BlendPassivVormerken(item, services_.now(), kPassiveFadeMs, kLookPassive);
}
void ElementDrawing::PlotaktivSchnell(int32_t item) {
    // Drawn at once, without the queue.
    BlendZeichne(item, 0, kLookActive);  // 0 %: the first look, the active one
}
void ElementDrawing::Plotaktiv2Schnell(int32_t item) {
    BlendZeichne(item, 0, kLookActive2);
}
void ElementDrawing::PlotpassivSchnell(int32_t item) {
    BlendZeichne(item, 100, kLookActive);  // 100 %: the second look, the passive one
}
void ElementDrawing::WiederherstelleFeld(int32_t fnum) {
    // Field numbers of 0 or less are ignored.
    if (fnum > 0) Plotpassiv(fnum);
}

// Value 2 shows the second active look, 0 the passive look, and any other value the active look.
void ElementDrawing::drawLookNow(int32_t item, int32_t wert) {
    if (wert == 2) {
        Plotaktiv2Schnell(item);
    } else if (wert == 0) {
        PlotpassivSchnell(item);
    } else {
        PlotaktivSchnell(item);
    }
}

// A percent of -1 from the queue means no change and draws nothing; elements with picture set 1
// use the second loaded picture, all others the first.
void ElementDrawing::BlendZeichne(int32_t onr, int32_t prozent, int32_t typ) {
    if (onr <= 0 || prozent < 0) return;
    const pages::ElementEintrag* e = pages_.element(onr);
    if (!e || !window_) return;
    const PictureSet& set = state_.BildSaetze[e->BildSatz == 1 ? 1 : 0];
    if (set.hdc == 0) return;  // an empty picture record draws nothing
    const bool second = typ == kLookActive2;
    blend_.GFX_AnimationPhase(set, second ? e->AusschnittAktiv2X() : e->AusschnittAktivX(),
                              second ? e->AusschnittAktiv2Y() : e->AusschnittAktivY(), e->AusschnittPassivX(),
                              e->AusschnittPassivY(), e->Breite(), e->Hoehe(), prozent);
    blitFromBuffer(e->ZielX() + layout_.LayoutX, e->ZielY() + layout_.LayoutY, e->Breite(), e->Hoehe());
}

// Copies from the buffer's origin, where the phase composes every element.
void ElementDrawing::blitFromBuffer(int32_t x, int32_t y, int32_t b, int32_t h) {
    const int32_t buffer = blend_.bufferDC();
    if (!buffer || b <= 0 || h <= 0) return;
    gdi::bitBlt(target(), x, y, b, h, buffer, 0, 0, gdi::SRCCOPY);
    Invalidate(x, y, b, h);
}

int64_t ElementDrawing::fadeStepMs() const {
    return gui::refreshPeriodMs() > 0 ? kPacedFadeStepMs : kUnpacedFadeStepMs;
}

// Without a window the frame check is skipped and only the pacing limits steps.
void ElementDrawing::Blender() {
    // The display shows at most one frame per refresh: a step is taken on the tick whose
    // frame reaches the display, never drawn to be covered by the next one unseen. On a
    // display with a refresh, steps come at most every kPacedFadeStepMs: each one wakes the
    // program and sends its picture to the display.
    if (queue_.BlendWarteschlange().empty() || (window_ && !gui::frameDueNow(window_))) return;
    const int64_t now = services_.now();
    if (gui::refreshPeriodMs() > 0 && now - lastBlendStepMs_ < kPacedFadeStepMs) return;
    lastBlendStepMs_ = now;
    const BlendStep s = queue_.NaechsterBlendSchritt(lastBlendStepMs_);
    BlendZeichne(s.onr, s.prozent, s.look);
}

// Returns -1 when nothing is fading; otherwise the later of the next frame and the end of the
// current step interval.
int64_t ElementDrawing::blendStepDueInMs() const {
    if (queue_.BlendWarteschlange().empty()) return -1;
    // The display's next frame, once the step's interval has passed.
    return std::max(frameDueInMs(), lastBlendStepMs_ + fadeStepMs() - services_.now());
}

int64_t ElementDrawing::frameDueInMs() const {
    return window_ ? gui::frameDueInMs(window_) : 0;
}

// Draws each queued object at its end look until the queue is empty; the window is brought up to
// date only when no text drawing is in progress.
void ElementDrawing::BlendFertig() {
    for (;;) {
        const BlendStep s = queue_.NaechsterBlendAuftrag();
        if (s.onr <= 0) break;
        BlendZeichne(s.onr, s.prozent, s.look);
    }
    if (state_.ZeichenTiefe == 0) updateWindow();
}

// ---- texts ----

void ElementDrawing::Textanzeige(std::string_view ziel, std::string_view text, int32_t num) {
    FieldInputs in{.edition = edition_};
    in.NamenRot = state_.NamenRot;
    in.sourceTempo = stretch_.SourceBPM;
    in.targetTempo = stretch_.ZielBPM;
    in.stretchSample = state_.stretchSample;
    if (kit::equalText(ziel, "TimeStretchOrginal")) {
        in.slot191 = services_.textSlot(core::slotNumber(core::TextSlot::StretchSourceTempoText));
        in.stretchHint = services_.textSlot(core::slotNumber(core::TextSlot::StretchChooseHint));
    }
    if (kit::equalText(ziel, "TimeStretchZiel"))
        in.slot192 = services_.textSlot(core::slotNumber(core::TextSlot::StretchTargetTempoText));
    const std::optional<FieldDraw> f = fieldFor(ziel, text, num, in);
    if (!f) return;
    const pages::ElementEintrag* e = pages_.element(f->element);
    if (!e) return;
    TextZeichnen(0, f->element, e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe(), f->farbe, f->schrift, f->text);
}

void ElementDrawing::useFont(int16_t schrift) {
    // fontMemory_ stores the font number plus one, so font 0 is kept as 1 and a value of 0 means
    // no font is selected yet; the old font is deleted only after its replacement is selected.
    if (fontMemory_ == schrift + 1 || !window_) return;
    const gdi::HFONT font = makeFont(pages_.font(schrift, layout_.SchriftIndex));
    gdi::selectObject(target(), font);
    if (font_) gdi::deleteObject(font_);
    font_ = font;
    fontMemory_ = static_cast<int16_t>(schrift + 1);
    ++fontChanges_;
}

// Fills the box's background from the element's passive look, then draws the text, fitted to the
// box's width, centred on one line over it.
void ElementDrawing::TextZeichnen(int32_t versatz, int32_t element, int32_t x, int32_t y, int32_t breite,
                                  int32_t hoehe, std::string_view farbe, int16_t schrift, std::string_view text) {
    if (!window_) return;
    useFont(schrift);
    const gdi::HDC dc = target();
    gdi::setTextColor(dc, colourOfWord(farbe, edition_.Vimsa()));
    const pages::FontEntry* f = pages_.font(schrift, layout_.SchriftIndex);
    // A lookup: a font the page description's table lacks draws without an offset.
    const int32_t sx = f ? f->SchriftX : 0, sy = f ? f->SchriftY : 0;
    const int32_t left = x + sx + layout_.LayoutX, top = y + sy + layout_.LayoutY;
    // The font's offset moves the box into the element: it ends at the element's edges.
    const int32_t w = std::max(0, breite - sx), h = std::max(0, hoehe - sy);

    // The box's background from the element's passive look.
    ++state_.ZeichenTiefe;
    if (const pages::ElementEintrag* e = pages_.element(element)) {
        const PictureSet& set = state_.BildSaetze[e->BildSatz == 1 ? 1 : 0];
        if (set.hdc != 0) {
            const int32_t px = e->AusschnittPassivX() + versatz + sx, py = e->AusschnittPassivY() + sy;
            // The same area given as both looks at 100 % copies the passive look straight; versatz
            // moves the source only horizontally.
            blend_.GFX_AnimationPhase(set, px, py, px, py, w, h, 100);
            blitFromBuffer(left, top, w, h);
        }
    }
    --state_.ZeichenTiefe;

    lastText_ = fitText(std::string(text), w, [dc](std::string_view s) { return gdi::textExtent(dc, s).cx; });
    // Keeps the fitted text that was drawn for each element.
    shown_[element] = lastText_;
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::Rect box{left, top, left + w, top + h};
    gdi::drawText(dc, lastText_, box, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
    invalidateWindowRect(left, top, w, h);
}

// ---- tooltip ----

bool ElementDrawing::tooltipShown() const {
    // The window layer hides it under a box that opens over the page.
    return tooltip_ && gui::isWindow(tooltip_) && gui::isVisible(tooltip_) && gui::windowRect(tooltip_).left > kShownAbove;
}

// Always hides the box first; in the Rilo4 edition a point inside the module window leaves it
// hidden.
void ElementDrawing::HilfeTextZeigen(int32_t x, int32_t y, std::string_view text) {
    if (!tooltip_ || !gui::isWindow(tooltip_)) return;
    const gdi::Rect was = gui::windowRect(tooltip_);
    gui::setWindowPos(tooltip_, gui::HWND_TOP, kHiddenLeft, was.top, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    const WindowBox& m = state_.ModulFensterRechteck;
    if (edition_.Rilo4() && x >= m.x && y >= m.y && x <= m.x + m.breite && y <= m.y + m.hoehe) return;

    // Measured like the auto-sizing label: the widest line, the lines' height.
    const gdi::HFONT font = gdi::createPointFont(state_.tooltipSize > 0 ? state_.tooltipSize : 8, gdi::FW_NORMAL,
                                                 false, state_.tooltipFace);
    const gdi::HDC dc = gui::backingDC(tooltip_);
    const gdi::HGDIOBJ old = gdi::selectObject(dc, font);
    const std::vector<std::string> lines = linesOf(text);
    int32_t labelWidth = 0;
    const int32_t lineHeight = gdi::textExtent(dc, "Ag").cy;
    for (const std::string& l : lines) labelWidth = std::max(labelWidth, gdi::textExtent(dc, l).cx);
    // Two lines of height 15 give a box 32 high; the width is the widest line plus 8.
    const int32_t breite = labelWidth + 8, hoehe = lineHeight * static_cast<int32_t>(lines.size()) + 2;

    // Placed within the layout's size, then shifted by the layout origin.
    const TooltipPlace at = tooltipPlace(x, y, breite, hoehe, layout_.LayoutBreite, layout_.LayoutHoehe);
    gui::setWindowPos(tooltip_, gui::HWND_TOPMOST, layout_.LayoutX + at.left, layout_.LayoutY + at.top, breite, hoehe,
                      gui::SWP_SHOWWINDOW | gui::SWP_NOACTIVATE);
    const gdi::HDC box = gui::backingDC(tooltip_);
    if (box != dc) gdi::selectObject(box, font);
    gdi::fillSolid(box, {0, 0, breite, hoehe}, state_.tooltipBack);
    gdi::setTextColor(box, state_.tooltipText);
    gdi::setBkMode(box, gdi::TRANSPARENT);
    for (size_t i = 0; i < lines.size(); ++i) {
        gdi::Rect r{0, 1 + lineHeight * static_cast<int32_t>(i), breite,
                    1 + lineHeight * static_cast<int32_t>(i + 1)};
        gdi::drawText(box, lines[i], r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_NOPREFIX);
    }
    gdi::selectObject(gui::backingDC(tooltip_), old);
    gdi::deleteObject(font);
    tooltipText_ = std::string(text);
    gui::invalidateRect(tooltip_);
    gui::updateWindow(tooltip_);
    updateWindow();
}

void ElementDrawing::HilfeTextVerstecken() {
    // Does nothing when the box is already hidden or parked.
    if (!tooltipShown()) return;
    const gdi::Rect was = gui::windowRect(tooltip_);
    gui::setWindowPos(tooltip_, gui::HWND_TOP, kHiddenLeft, was.top, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    updateWindow();
    widgets_.SEDraw(0);
}

// ---- info picture ----

void ElementDrawing::InfoBildZeigen() {
    // Shows the busy pointer and ends any sample drag before the picture loads.
    services_.pointer(true);
    services_.SampiAus();
    const PictureSet pic = pictures_.ALoad(layout_.GrafikPfad + "yaxo50" + layout_.LayoutBuchstabe);
    if (sampi_ && pic.hdc != 0 && pic.width > 0 && pic.height > 0) {
        const gdi::Size screen = gui::screenSize();
        // Centred on the screen: a 600-wide picture on a 1920-wide screen starts at x 660.
        gui::moveWindow(sampi_, (screen.cx - pic.width) / 2, (screen.cy - pic.height) / 2, pic.width, pic.height);
        const gdi::HDC dc = gui::backingDC(sampi_);
        gdi::bitBlt(dc, 0, 0, pic.width, pic.height, pic.hdc, 0, 0, gdi::SRCCOPY);
        const gdi::HFONT font = makeFont(pages_.font(kInfoPictureFont, layout_.SchriftIndex));
        const gdi::HGDIOBJ old = gdi::selectObject(dc, font);
        gdi::setTextColor(dc, gdi::rgb(255, 255, 255));
        gdi::setBkMode(dc, gdi::TRANSPARENT);
        if (const pages::ElementEintrag* e =
                pages_.element(core::elementNumber(core::Element::InfoPictureText))) {
            gdi::Rect r{e->ZielX(), e->ZielY(), e->ZielX() + e->Breite(), e->ZielY() + e->Hoehe()};
            // The about text, then the edition with its own version and the program's.
            const std::string about = services_.textSlot(core::slotNumber(core::TextSlot::InfoPictureText)) +
                                      "\r\n\r\n" + core::aboutVersion(edition_);
            gdi::drawText(dc, about, r, gdi::DT_LEFT | gdi::DT_WORDBREAK);
        }
        gdi::selectObject(dc, old);
        gdi::deleteObject(font);
        gui::showWindow(sampi_, gui::SW_SHOW);
        gui::setWindowPos(sampi_, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
        gui::refresh(sampi_);
        updateWindow();
    }
    // The loaded picture is closed whether or not it was shown, and the info picture counts as on
    // even when loading failed.
    if (pic.hdc != 0) pictures_.AClose(pic.hdc);
    state_.InfoBildAn = true;
    services_.pointer(false);
}

// Blanks and hides the box, redraws the window, then finishes any pending fades.
void ElementDrawing::hideInfoPicture() {
    if (sampi_) {
        const gdi::Rect box = gui::clientRect(sampi_);
        gdi::fillSolid(gui::backingDC(sampi_), box, gdi::rgb(0, 0, 0));
        gui::showWindow(sampi_, gui::SW_HIDE);
    }
    state_.InfoBildAn = false;
    if (window_) gui::refresh(window_);
    BlendFertig();
}

// ---- the arranger's user background ----

void ElementDrawing::SetzeHintergrund() {
    // Releases both tool slots first; for editions other than Rilo4, an empty setting or a picture
    // that fails to load, the background stays unset.
    state_.HintergrundGesetzt = false;
    if (!edition_.Rilo4()) return;
    services_.ATempPic(0, 0, 0);
    services_.ATempPic(0, 0, 1);
    const std::string file = services_.GetEinstellung("Hintergrundbild");
    if (file.empty()) return;
    // The layer's loader refuses missing files, unknown formats and oversized pictures.
    const gdi::SurfacePtr picture = gdi::loadPictureFile(file);
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const int32_t slot0 = services_.ATempPic(picture->width, picture->height, 0);
    if (slot0) {
        const gdi::HDC src = gdi::createSurfaceDC(picture);
        // Copied one row down into slot 0.
        gdi::bitBlt(slot0, 0, 1, picture->width, picture->height, src, 0, 0, gdi::SRCCOPY);
        gdi::deleteDC(src);
    }
    const pages::ArrangerLayout& a = pages_.arranger();
    const pages::ElementEintrag* drum = pages_.element(core::elementNumber(core::Element::DrumRow));
    // A lookup: a page description without the drum row keeps the arranger layout's row.
    const int32_t drumY = drum ? drum->ZielY() : a.element3.y;
    state_.HintergrundBreite = kBackgroundBars * a.TaktBreite;
    // Drum row at 300, row height 20 and third element at 100 give a height of 300 + 20 - 100 =
    // 220.
    state_.HintergrundHoehe = drumY + a.ZeilenHoehe - a.element3.y;
    state_.HintergrundDC = services_.ATempPic(state_.HintergrundBreite, state_.HintergrundHoehe, 1);
    services_.AStretch();
    state_.HintergrundGesetzt = true;
    // Slot 0 is released again once the stretch is done.
    services_.ATempPic(0, 0, 0);
}

}  // namespace yx::ui::draw
