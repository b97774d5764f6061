// The sample list Yx_List and the List module: a list box of the widget kit over its
// element, filled from list files per sound category, kept in step with the scroller
// SCROLLER1, reporting the user's choice to the dispatcher.
#include <cmath>

#include "modules/special/special_windows.h"
#include "platform/gui/widgets.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::special {

namespace w = gui::widgets;

namespace {
// Points after the screen and skin scalings, as the text field scales them.
Long scaledSize(double size, int twipsPerPixel, Long factor) {
    // Scales the size by twips per pixel over 15, then by the skin factor, adds 18 and divides by
    // 40 after the cast, so the division truncates. Example: size 14, 15 twips per pixel, factor
    // 40: 14 × 40 + 18 = 578, and 578 / 40 = 14.
    size = size * twipsPerPixel / 15.0;
    return kit::saturatingCast<Long>(std::floor(size * factor + 18)) / 40;
}
constexpr int kListId = 1;
constexpr int32_t kBarOutside = 30;  // the list reaches this far beyond the window's right edge
}  // namespace

// close() hides and unparents the window before it is destroyed. The font is deleted last, after
// the list that used it is gone.
SampleList::~SampleList() {
    close();
    if (window_ && gui::isWindow(window_)) gui::destroyWindow(window_);
    if (font_) gdi::deleteObject(font_);
}

// Creates the window and list once, unparented and 10 pixels square. Every method that touches
// list_ calls this first, so entries can be added before init or Start. Start later gives the
// window its size and parent.
void SampleList::ensureWindow() {
    if (window_ && gui::isWindow(window_)) return;
    gui::CreateParams p;
    p.style = 0;
    p.rect = {0, 0, 10, 10};
    p.proc = [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        // Notifications from the list arrive with their code in the high word of wp, and the list
        // is matched by its handle in lp. They return 0 without default processing.
        if (m == gui::WM_COMMAND && lp == list_) {
            const int code = static_cast<int>((wp >> 16) & 0xFFFF);
            if (code == w::LBN_SELCHANGE) SampleList_Click();
            if (code == w::LBN_DBLCLK) SampleList_DblClick();
            return 0;
        }
        // Moves and key presses over the window update the owner's pointer position and last input
        // time.
        if (m == gui::WM_MOUSEMOVE) {
            const gui::Point pt = gui::pointFromParam(lp);
            mouseMoved(static_cast<float>(pt.x), static_cast<float>(pt.y));
        } else if (m == gui::WM_KEYDOWN) {
            owner_.inputNow();
        }
        return gui::defaultProc(h, m, wp, lp);
    };
    window_ = gui::createWindow(p);
    list_ = w::createListBox(window_, kListId, {0, 0, 10 + kBarOutside, 10});
    // Presses reach this hook before the list acts on them, so the selection is still the old one.
    // Left, right and middle buttons are passed on as 1, 2 and 4.
    w::setInputHook(list_, [this](uint32_t m, intptr_t, intptr_t lp) {
        const gui::Point pt = gui::pointFromParam(lp);
        if (m == gui::WM_LBUTTONDOWN || m == gui::WM_RBUTTONDOWN || m == gui::WM_MBUTTONDOWN)
            SampleList_MouseDown(m == gui::WM_LBUTTONDOWN ? 1 : m == gui::WM_RBUTTONDOWN ? 2 : 4,
                                 static_cast<float>(pt.x), static_cast<float>(pt.y));
        else if (m == gui::WM_KEYDOWN)
            owner_.inputNow();
        else if (m == gui::WM_MOUSEMOVE)
            mouseMoved(static_cast<float>(pt.x), static_cast<float>(pt.y));
    });
}

// In Vimsa mode the font is fixed at Arial 12 and the skin colours are not applied. Otherwise
// size, face and colours come from the element's skin values. fontSize_ leaves here already
// scaled, and Start divides by it.
void SampleList::init(SceneWindow&, HWND hwnd, const std::string& elementName) {
    SzenenHwnd = hwnd;
    elementName_ = elementName;
    ensureWindow();
    skin::SkinStore& s = owner_.store();
    const bool vimsa = owner_.scenes().context().mode() == module::Mode::Vimsa;
    if (vimsa) {
        fontSize_ = 12;
        fontName_ = "Arial";
    } else {
        Long size = 0;
        if (s.GetWert(elementName_, "fontsize").toLong(size).isOk()) fontSize_ = size;
        // A size of zero, read or left over, falls back to 14.
        if (fontSize_ == 0) fontSize_ = 14;
        std::string face;
        (void)s.GetWert(elementName_, "font").toText(face);
        fontName_ = face.empty() ? "Arial" : face;
    }
    fontSize_ = scaledSize(static_cast<double>(fontSize_), owner_.scenes().twipsPerPixel, s.SkinEinheit);
    // init can run again, so the previous font is released before a new one replaces it.
    if (font_) gdi::deleteObject(font_);
    font_ = gdi::createPointFont(static_cast<double>(fontSize_), gdi::FW_NORMAL, false, fontName_);
    w::setFont(list_, font_);
    if (!vimsa) {
        std::string back, fore;
        gdi::ColorRef b = 0xFFFFFF, f = 0;
        (void)s.GetWert(elementName_, "backcolor").toText(back);
        (void)s.GetWert(elementName_, "forecolor").toText(fore);
        (void)hexColour(back.empty() ? "FFFFFF" : back, b);
        (void)hexColour(fore.empty() ? "000000" : fore, f);
        w::setColors(list_, f, b);
    }
    std::string related;
    (void)s.GetWert(elementName_, "related").toText(related);
    owner_.bindNameDisplay(related);
}

// Hides and unparents the window before resizing the list, then reparents it to the scene as a
// child at the element's rectangle. The list stays kBarOutside wider than the window, as in
// ensureWindow.
void SampleList::Start() {
    ensureWindow();
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    if (!e) return;
    gui::showWindow(window_, gui::SW_HIDE);
    gui::setParent(window_, 0);
    gui::moveWindow(list_, 0, 0, e->width + kBarOutside, e->height);
    gui::setParent(window_, SzenenHwnd);
    gui::setStyle(window_, gui::WS_CHILD);
    gui::moveWindow(window_, e->left, e->top, e->width, e->height);
    // A line counts font size x 25 twips.
    const int tppy = owner_.scenes().twipsPerPixel;
    // Zeilen is the visible row count used by the scroller arithmetic. Example: height 300, scaled
    // font 14, 15 twips per pixel: a row is 14 × 25 / 15 ≈ 23.3 pixels, 300 / 23.3 ≈ 12.9 rounds
    // to 13 rows, and the item height is (300 − 2) / 13 = 22.
    Zeilen =
        fontSize_ > 0 ? kit::saturatingCast<Long>(kit::vbRound(e->height / (fontSize_ * 25.0 / tppy))) : 0;
    // The floor of 1 keeps the item height positive for very short elements.
    if (Zeilen > 0) w::setItemHeight(list_, std::max<int>((e->height - 2) / Zeilen, 1));
    gui::showWindow(window_, gui::SW_SHOW);
    if (SzenenHwnd) gui::updateWindow(SzenenHwnd);
}

void SampleList::close() {
    // The entries and remembered indexes belong to the module: the window only leaves the scene.
    if (!window_ || !gui::isWindow(window_)) return;
    gui::showWindow(window_, gui::SW_HIDE);
    gui::setParent(window_, 0);
}

void SampleList::AddEntry(const std::string& text) {
    ensureWindow();
    w::addItem(list_, text);
}

// Without a list window this gives -1, which chosenEntry reads as no choice.
Long SampleList::listIndex() const { return list_ ? w::curSel(list_) : -1; }
void SampleList::setListIndex(Long index) { select(index); }
Long SampleList::topIndex() const { return list_ ? w::topIndex(list_) : 0; }
void SampleList::setTopIndex(Long index) {
    if (list_) (void)w::setTopIndex(list_, index);
}
Long SampleList::listCount() const { return list_ ? w::itemCount(list_) : 0; }
std::string SampleList::entry(Long row) const { return list_ ? w::itemText(list_, row) : std::string(); }

// Outside Hyper mode there is one slot. In Hyper mode it is the slot of the first category button,
// in the order MELLOW, ACID, BASS, XTRA, whose state is "active". With none active the result is
// null, and callers then remember nothing.
Long* SampleList::remembered() {
    if (owner_.scenes().context().mode() != module::Mode::Hyper) return &AktuellerEintrag;
    static const char* const names[] = {"MELLOW", "ACID", "BASS", "XTRA"};
    Long* slots[] = {&EintragMellow, &EintragAcid, &EintragBass, &EintragXtra};
    for (int k = 0; k < 4; ++k) {
        const skin::SkinElement* e = elementNamed(owner_.store(), names[k]);
        if (e && kit::equalText(e->state, "active")) return slots[k];
    }
    return nullptr;
}

void SampleList::remember(Long index) {
    if (Long* r = remembered()) *r = index;
}

// An index at or past the count is ignored. A successful selection goes through SampleList_Click,
// which MeldungGesperrt can silence.
void SampleList::select(Long index) {
    ensureWindow();
    if (index >= listCount()) return;
    if (w::setCurSel(list_, index)) SampleList_Click();
}

void SampleList::sendCommand(const std::string& word, const std::string& value) {
    std::string befehl = word;
    module::BefehlAusfuehren(owner_.scenes().context(), befehl, value, 0, 0);
}

// A missing or unreadable file leaves an empty list, but the clamping, selection, scroller and
// name steps below still run.
void SampleList::Readliste(const std::string& pfad) {
    ensureWindow();
    w::clearItems(list_);
    if (auto bytes = sys::readWholeFile(pfad)) {
        kit::TextInput in(std::string(bytes->begin(), bytes->end()));
        std::size_t n = 0;
        // Reading stops at the end, at trailing blanks, or at a field that fails to read; entries
        // read so far stay.
        while (!in.atEnd() && !in.onlyBlanksLeft()) {
            kit::TextInput::Field f;
            if (!in.readField(f).isOk()) break;
            // The check comes before adding, so exactly kMaxEntries entries are kept.
            if (n == kMaxEntries) {
                sys::debugLog("Readliste: more than 100000 entries, the rest ignored: " + pfad);
                break;
            }
            if (f.text.size() > kMaxEntryBytes) {
                sys::debugLog("Readliste: an entry over 4096 bytes cut: " + pfad);
                f.text.resize(kMaxEntryBytes);
            }
            w::addItem(list_, f.text);
            ++n;
        }
    }
    // Remembered rows past the end drop to the last row. Example: 5 entries and a remembered 9
    // give 4. An empty list gives -1.
    const Long count = listCount();
    const bool hyper = owner_.scenes().context().mode() == module::Mode::Hyper;
    Long* r = remembered();
    if (hyper) {
        if (r && *r >= count) *r = count - 1;
        // A category whose entry was never known (a preset applied while the list was still
        // empty leaves -1) starts on its first sound: the Hyper always has a sound to play.
        if (r && *r < 0 && count > 0) *r = 0;
    } else if (AktuellerEintrag >= count) {
        AktuellerEintrag = count - 1;
    }
    // The rows selected here are set by code, so Listclick is held back. In Hyper mode the
    // category's row is selected last and wins.
    MeldungGesperrt = true;
    select(AktuellerEintrag);
    if (hyper && r) select(*r);
    if (r) setTopIndex(*r);
    MeldungGesperrt = false;
    // Moves the scroller pointer to match the top row just set.
    if (hyper) scrollerStep();
    // The name display and the SetzeName command get the text of the row now selected.
    if (count > 0 && owner_.Namensanzeige.present) {
        const std::string t = entry(listIndex());
        owner_.showName(t);
        sendCommand("SetzeName", t);
    }
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    // For a persistent element, the selected row is stored as text and remembered for the active
    // category.
    if (e && !e->persistent.empty()) {
        const Long i = listIndex();
        owner_.store().SetPersistenz(elementName_, kit::cstr(i));
        remember(i);
    }
}

// Places the pointer at (height − pointerheight) / range × top + pointerheight / 2. Example:
// height 200, pointer 20, 50 entries, Zeilen 10: range is 41, and top 20 gives 180 / 41 × 20 + 10
// ≈ 97.8 as startwert. A zero range is skipped to avoid dividing by zero.
void SampleList::scrollerStep() {
    skin::SkinStore& s = owner_.store();
    const Long range = listCount() - Zeilen + 1;
    if (range != 0 && elementNamed(s, "SCROLLER1")) {
        Long h = 0, p = 0;
        (void)s.GetWert("SCROLLER1", "height").toLong(h);
        (void)s.GetWert("SCROLLER1", "pointerheight").toLong(p);
        const double v = static_cast<double>(h - p) / range * topIndex() + p / 2.0;
        Long start = 0;
        if (kit::clng(v, start).isOk()) s.SetWert("SCROLLER1", "startwert", kit::Variant(start));
    }
    // The scroller is redrawn whenever it and a current form exist, even when startwert was not
    // set.
    const Long* i = s.ButtonCollection.item("SCROLLER1");
    if (i && owner_.scenes().AktuelleForm) owner_.scenes().values().ZeichneScroller(*owner_.scenes().AktuelleForm, *i);
}

// Turns the pointer position back into a top row: (startwert − pointerheight / 2) / step, with
// step = (height − pointerheight) / (count − Zeilen). Example: height 200, pointer 20, 50 entries,
// 10 rows: step is 4.5, and startwert 100 gives (100 − 10) / 4.5 = 20.
void SampleList::ScrollList(Long scrollerIndex) {
    skin::SkinStore& s = owner_.store();
    if (scrollerIndex < 1 || static_cast<std::size_t>(scrollerIndex) >= s.Buttons.size()) return;
    const skin::SkinElement& e = s.Buttons[static_cast<std::size_t>(scrollerIndex)];
    const Long count = listCount();
    // Only vertical scrollers act. A list that fits in Zeilen rows never scrolls, which also keeps
    // range positive.
    if (!kit::equalText(e.orientation, "vertical") || Zeilen >= count) return;
    const Long range = count - Zeilen;
    const double step = static_cast<double>(e.height - e.pointerheight) / range;
    // A pointer resting at its starting half-height, or a zero step, means the first row.
    if (e.startwert == e.pointerheight / 2 || step == 0) {
        setTopIndex(0);
        return;
    }
    double pos = (e.startwert - e.pointerheight / 2.0) / step;
    // Positions past range − 1 pin to range, the last top row. A negative result is ignored.
    if (pos > range - 1) pos = range;
    Long top = 0;
    if (kit::clng(pos, top).isOk() && top >= 0) setTopIndex(top);
}

// Clamps the caller's index in place: past the end becomes the last row, and an empty list gives
// -1. It then remembers, selects without Listclick and scrolls to that row.
void SampleList::SetListEntryActive(Long& index) {
    if (index >= listCount()) index = listCount() - 1;
    remember(index);
    MeldungGesperrt = true;
    select(index);
    setTopIndex(index);
    if (owner_.scenes().context().mode() == module::Mode::Hyper) scrollerStep();
    MeldungGesperrt = false;
}

// Only selections made by the user reach the dispatcher; rows set by code run with MeldungGesperrt
// set.
void SampleList::SampleList_Click() {
    if (!MeldungGesperrt) sendCommand("Listclick", entry(listIndex()));
}

void SampleList::SampleList_DblClick() { sendCommand("ListDblclick", entry(listIndex())); }

// For the left button the row under the pointer is found from the item rectangles, starting at the
// top row. The search stops at the first empty rectangle, and a miss keeps the current selection.
// Other buttons use the current selection. Name display and persistence then follow as in
// Readliste.
void SampleList::SampleList_MouseDown(int button, float x, float y) {
    Long i = listIndex();
    if (button == 1) {
        // The entry under the mouse: the press selects it right after this step.
        for (Long k = topIndex(); k < listCount(); ++k) {
            const gui::Rect r = w::itemRect(list_, k);
            if (r.empty()) break;
            if (y >= static_cast<float>(r.top) && y < static_cast<float>(r.bottom) && x >= 0) {
                i = k;
                break;
            }
        }
    }
    if (owner_.Namensanzeige.present) {
        const std::string t = entry(i);
        owner_.showName(t);
        sendCommand("SetzeName", t);
    }
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    if (!e || e->persistent.empty()) return;
    owner_.store().SetPersistenz(elementName_, kit::cstr(i));
    remember(i);
}

// x and y are relative to the list; pointerMoved adds the element's position.
void SampleList::mouseMoved(float x, float y) { owner_.pointerMoved(elementName_, x, y); }

}  // namespace yx::special
