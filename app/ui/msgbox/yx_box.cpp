/*
 * Builds a skinned modal message box from skinning controls reached by dispatch id, and styles
 * popup menus from the same skin. load creates the form, the label and four buttons, opens a
 * centred topmost popup window that hosts the form, loads the skin file from the program folder,
 * and wires each button's click to press and the form's key-down to onKey. MsgBox2 turns a buttons
 * code into captions through SetButtons. ZeigeMeldung then measures texts with a temporary device
 * context, sizes the window, lays out label, buttons and title, and runs a modal loop until unload
 * clears the open flag. MessageBoxes builds a fresh YxBox per call and falls back to the system
 * box or an unstyled menu when load fails.
 */
#include "app/ui/msgbox/yx_box.h"

#include <algorithm>
#include <cmath>

#include "app/ui/msgbox/box_layout.h"
#include "outside/activeskin/activeskin_ids.h"
#include "platform/com/classes.h"
#include "platform/com/control.h"
#include "platform/com/events.h"
#include "platform/com/host/gui_site.h"
#include "platform/gui/headless.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/sys/log.h"

namespace yx::ui::msgbox {
namespace {

// Members of the skinning controls, by dispatch id.
namespace form {
constexpr com::DispId SkinPath = 1, Loaded = 2, Skin = 7, MenuSkin = 13;
}
namespace parts {
constexpr com::DispId GetSkinObject = 1;
}
namespace part {
constexpr com::DispId Text = 1, Left = 2, Top = 3, Width = 4, Height = 5, Redraw = 7;
}
namespace control {
constexpr com::DispId ApplySkin = 3, Text = -517, Left = 10, Top = 11, Width = 12, Height = 13, FontName = 14,
                      FontSize = 15;
}
namespace menu {
constexpr com::DispId Fill = 1, TextColour = 2, Highlight = 3, HighlightText = 4, Border = 5, FontName = 6,
                      FontSize = 7, FontBold = 8;
}

// Skin object names of the button faces; index k belongs to buttons[k] and to button number k+1.
constexpr std::array<const char*, 4> kFaces = {"button.eins", "button.zwei", "button.drei", "button.vier"};
constexpr int kTwips = gui::kTwipsPerPixel;
constexpr int16_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;

// invoke's status is dropped, so a failed read leaves r default-constructed and the typed readers
// below fall back to 0 or "".
com::Value get(com::Object* o, com::DispId id) {
    com::Value r;
    // A part the skin form did not hand out (runtime state) reads as empty; the box then refuses.
    if (o) (void)o->invoke(id, com::PropertyGet, {}, &r);
    return r;
}

// A missing object makes every write a no-op, so layout steps on parts the skin lacks do nothing.
void put(com::Object* o, com::DispId id, com::Value v) {
    if (!o) return;
    com::Value args[1] = {std::move(v)};
    (void)o->invoke(id, com::PropertyPut, args, nullptr);
}

// Arguments are forwarded unchanged to com::call; the result stays empty when o is null.
template <class... A>
com::Value call(com::Object* o, com::DispId id, A&&... a) {
    com::Value r;
    if (o) (void)com::call(*o, id, &r, std::forward<A>(a)...);
    return r;
}

int32_t getLong(com::Object* o, com::DispId id) {
    return get(o, id).variant().longOr(0);
}

std::string getText(com::Object* o, com::DispId id) {
    return get(o, id).variant().textOr("");
}

// The hidden measuring label: the box's face at its size, no word wrap unless a width is given.
struct Measure {
    // Members initialise in declaration order: dc, then font, then old. This order is required
    // because old is the object that selecting font into dc displaced.
    gdi::HDC dc = gdi::createCompatibleDC();
    gdi::HFONT font;
    gdi::HGDIOBJ old;
    Measure(const std::string& face, double points)
        : font(gdi::createPointFont(points, gdi::FW_NORMAL, false, face)), old(gdi::selectObject(dc, font)) {}
    // The displaced object goes back in before the font is deleted, so the font is no longer
    // selected into the device context when it is freed.
    ~Measure() {
        gdi::selectObject(dc, old);
        gdi::deleteObject(font);
        gdi::deleteDC(dc);
    }
    // DT_CALCRECT only computes the rectangle. With wrapWidth 0 the text keeps its own line breaks
    // and the width is the widest line. A positive wrapWidth adds word breaking at that width, so
    // the height grows instead. DT_NOPREFIX keeps '&' literal.
    gdi::Size of(const std::string& text, int32_t wrapWidth = 0) {
        gdi::Rect r{0, 0, wrapWidth, 0};
        gdi::drawText(dc, text, r,
                      gdi::DT_CALCRECT | gdi::DT_NOPREFIX | (wrapWidth > 0 ? gdi::DT_WORDBREAK : 0u));
        return {r.width(), r.height()};
    }
};

}  // namespace

struct YxBox::Inside {
    // The host is constructed over *site, so the site must outlive it; the destructor resets the
    // host first and the site last.
    std::unique_ptr<com::GuiControlSite> site;
    gui::HWND window = 0;
    std::unique_ptr<com::ControlHost> host;
    com::Ref<com::Object> form, skin, label;
    std::array<com::Ref<com::Object>, 4> buttons;
    std::array<com::Ref<com::EventSink>, 4> sinks;
    // Advise cookies per button; 0 means not advised, and the destructor skips those.
    std::array<uint32_t, 4> cookies{};
    // Window size in pixels; width changes with resize, height stays as load set it.
    int32_t width = 0, height = 0;
    int32_t labelColour = 0;
    bool open = false;  // shown and not yet unloaded

    // A null Ref comes back when the skin is missing or the name is unknown, and the get/put
    // helpers then do nothing.
    com::Ref<com::Object> skinObject(std::string_view name) const {
        com::Value v = call(skin.get(), parts::GetSkinObject, std::string(name));
        return v.object();
    }
};

namespace {
// Only create, systemBox and pointer are checked; texts and mainWindow may stay unset, and the
// methods test them before use.
void requireBoxHooks(const BoxEnvironment& env) {
    kit::requireHook(env.create, "BoxEnvironment", "create");
    kit::requireHook(env.systemBox, "BoxEnvironment", "systemBox");
    kit::requireHook(env.pointer, "BoxEnvironment", "pointer");
}
}  // namespace

// env_ is a stored reference, so the environment must outlive the box; MessageBoxes passes its own
// member.
YxBox::YxBox(const BoxEnvironment& env) : env_(env), i_(std::make_unique<Inside>()) { requireBoxHooks(env_); }

// Sinks are unadvised while the buttons still exist, before any control is released. The window is
// destroyed after the hosted form is gone.
YxBox::~YxBox() {
    // Only buttons with a nonzero cookie are unadvised, so a box whose load stopped part-way is
    // torn down too.
    for (size_t k = 0; k < 4; ++k)
        if (i_->buttons[k] && i_->cookies[k] && i_->buttons[k]->connectionPoint())
            i_->buttons[k]->connectionPoint()->unadvise(i_->cookies[k]);
    i_->buttons = {};
    i_->label.reset();
    i_->skin.reset();
    i_->host.reset();
    i_->form.reset();
    if (i_->window && gui::isWindow(i_->window)) gui::destroyWindow(i_->window);
    i_->site.reset();
}

// This becomes true once load has the skin object. It can also report true when load later
// returned false at the button wiring step.
bool YxBox::loaded() const {
    return i_->window != 0 && i_->skin;
}

bool YxBox::load() {
    // Succeeds only when the hook reports success and also hands back a non-null object.
    auto create = [&](std::string_view progId, com::Ref<com::Object>& out) { return env_.create(progId, out) && out; };
    // The form must also expose a control, because it is hosted in the window and resized through
    // it.
    if (!create(activeskin::kSkinFormProgId, i_->form) || !i_->form->asControl() ||
        !create(activeskin::kSkinLabelProgId, i_->label)) {
        if (sys::debugLogEnabled()) sys::debugLog("Yx_Box: the skinning controls cannot be created");
        return false;
    }
    // If one button fails, the ones already created stay in i_ and are released by the destructor.
    for (auto& b : i_->buttons)
        if (!create(activeskin::kSkinButtonProgId, b)) return false;

    // Twips become pixels by integer division, dropping any remainder.
    i_->width = static_cast<int32_t>(kBoxWidthTwips / kTwips);
    i_->height = static_cast<int32_t>(kBoxHeightTwips / kTwips);
    const gdi::Size screen = gui::screenSize();
    gui::CreateParams p;
    // Centres the box, e.g. a 1920-pixel-wide screen and a width of 400 give left 760 and right
    // 1160.
    p.rect = {(screen.cx - i_->width) / 2, (screen.cy - i_->height) / 2, 0, 0};
    p.rect.right = p.rect.left + i_->width;
    p.rect.bottom = p.rect.top + i_->height;
    p.style = gui::WS_POPUP;
    p.exStyle = gui::WS_EX_TOPMOST;
    p.caption = "Yx Box";
    p.className = "Yx_Box";
    // WM_CLOSE only hides the window through unload instead of destroying it, which also ends the
    // modal loop in ZeigeMeldung.
    p.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == gui::WM_CLOSE) {
            unload();  // closed without a button: Ergebnis stays 0
            return 0;
        }
        return gui::defaultProc(w, msg, wp, lp);
    };
    i_->window = gui::createWindow(p);
    if (!i_->window) return false;
    gui::setBackColor(i_->window, 0);
    i_->site = std::make_unique<com::GuiControlSite>();
    // The form is hosted over the whole client area at load time; resize later changes only its
    // width.
    i_->host = std::make_unique<com::ControlHost>(*i_->site, i_->window);
    if (i_->host->host(i_->form, {0, 0, i_->width, i_->height}).isFailed()) return false;
    // The first event argument is the key code, narrowed to int16; an event without arguments is
    // ignored.
    i_->host->on(com::kDispIdKeyDown, [this](std::span<com::Value> args) {
        if (!args.empty()) onKey(static_cast<int16_t>(args[0].variant().longOr(0)));
    });

    // The path is written first and Loaded read back afterwards; 0 means the skin file did not
    // load.
    put(i_->form.get(), form::SkinPath, env_.programFolder + "yxskn.skn");
    if (get(i_->form.get(), form::Loaded).variant().longOr(0) == 0) {
        if (sys::debugLogEnabled()) sys::debugLog("Yx_Box: the skin cannot be loaded: " + env_.programFolder + "yxskn.skn");
        return false;
    }
    i_->skin = get(i_->form.get(), form::Skin).object();
    if (!i_->skin) return false;
    // The button row's top comes from the layout helper for the current twips-per-pixel factor.
    Knopfzeile = msgbox::Knopfzeile(kTwips);
    for (size_t k = 0; k < 4; ++k) {
        // ApplySkin with the form and a face name ties button k to its skin face kFaces[k].
        call(i_->buttons[k].get(), control::ApplySkin, i_->form, std::string(kFaces[k]));
        com::ConnectionPoint* cp = i_->buttons[k]->connectionPoint();
        if (!cp) return false;
        i_->sinks[k] = com::makeRef<com::EventSink>(cp->events());
        // The captured number 1..4 becomes Ergebnis when that button is clicked.
        const int number = static_cast<int>(k) + 1;
        i_->sinks[k]->on(com::kDispIdClick, [this, number](std::span<com::Value>) { press(number); });
        i_->cookies[k] = cp->advise(i_->sinks[k]);
    }
    call(i_->label.get(), control::ApplySkin, i_->form);
    return true;
}

// M_NO is offered only together with M_YES, so a table that has M_YES but lacks M_NO gets no
// default for it.
void addCaptionDefaults(text::TextTabelle& texts) {
    if (texts.Text("M_YES").empty()) {
        texts.offer("M_YES", "Yes");
        texts.offer("M_NO", "No");
    }
    if (texts.Text("M_CANCEL").empty()) texts.offer("M_CANCEL", "Cancel");
}

int YxBox::MsgBox2(const std::string& prompt, int buttons, const std::string& titel) {
    // Returns 0 without showing anything when the box is not loaded or no text table was given.
    if (!loaded() || !env_.texts) return 0;
    text::TextTabelle& t = *env_.texts;
    addCaptionDefaults(t);
    const std::array<std::string, 4> c =
        captionsFor(buttons, {t.Text("M_OK"), t.Text("M_CANCEL"), t.Text("M_YES"), t.Text("M_NO")});
    // Only the low three bits choose the button set, e.g. 36 & 7 = 4, so 36 shows code 4. Codes 2
    // and 5..7 return 0 without showing.
    const int code = buttons & 7;
    if (code == 2 || code > 4) return 0;  // codes that show nothing
    SetButtons(c[0], c[1], c[2], c[3]);
    // An empty title is replaced by the table's M_PROGEND_TITLE text.
    const std::string title = titel.empty() ? t.Text("M_PROGEND_TITLE") : titel;
    // resultFor turns the pressed button number into the returned code; 0 stays the result when
    // the box was closed without a button.
    return resultFor(buttons, ZeigeMeldung(prompt, title));
}

void YxBox::SetButtons(const std::string& t1, const std::string& t2, const std::string& t3, const std::string& t4) {
    KnopfText = {t1, t2, t3, t4};
    KnopfAnzahl = msgbox::KnopfAnzahl(KnopfText);
}

// ZeigeMeldung treats the result as a 1-based button number.
int YxBox::FindLaengster() const {
    return msgbox::FindLaengster(KnopfText, KnopfAnzahl);
}

// Keeps the height and recentres the window at the new width. It resizes the form but not the
// label or buttons, so callers lay those out afterwards.
void YxBox::resize(int32_t width) {
    i_->width = width;
    const gdi::Size screen = gui::screenSize();
    gui::moveWindow(i_->window, (screen.cx - width) / 2, (screen.cy - i_->height) / 2, width, i_->height);
    if (com::Control* c = i_->form->asControl()) c->setBounds({0, 0, width, i_->height});
}

// The order matters: the button width is measured before the box width is set, and TextLayout may
// widen the box further. Machbuttons then centres the row on the final width.
int YxBox::ZeigeMeldung(const std::string& text, const std::string& titel) {
    if (!loaded()) return 0;
    gui::setCaption(i_->window, titel);
    {
        // The scope releases this measuring context before TextLayout and TitelLayout create their
        // own.
        Measure m(env_.fontFace, env_.fontPoints);
        KnopfBreite = m.of(KnopfText[static_cast<size_t>(FindLaengster() - 1)]).cx;
    }
    resize(boxWidthFor(KnopfAnzahl, KnopfBreite, kTwips));
    TextLayout(text);
    Machbuttons();
    TitelLayout(titel);
    Ergebnis = 0;
    // Ends the busy pointer that MeldungsBox switched on.
    env_.pointer(false);
    // A call made while the box is already open only relays it out and returns the Ergebnis just
    // reset to 0.
    if (!i_->open) {
        i_->open = true;
        gui::showWindow(i_->window, gui::SW_SHOW);
        // Focus goes to the hosted form so its key-down reaches onKey; the earlier focus is
        // restored only if that window still exists.
        gui::HWND previous = gui::setFocus(i_->form->asControl()->window());
        // The loop runs until unload clears open.
        gui::runModalWindow(i_->window, [this] { return !i_->open; });
        if (gui::isWindow(previous)) gui::setFocus(previous);
    }
    return Ergebnis;
}

// Measures the text unwrapped first. If it is wider than the box minus a 20-pixel margin on each
// side, it wraps at that width. If the wrapped height exceeds 156, the box widens to the label
// width plus 40.
void YxBox::TextLayout(const std::string& text) {
    Measure m(env_.fontFace, env_.fontPoints);
    gdi::Size label = m.of(text);
    i_->labelColour = env_.kolbo ? 0xFFFFFF : 0x00FFFF;
    const int32_t clientHeight = gui::clientRect(i_->window).height();
    double top = 0;
    // For example, with a width of 400 and a text 600 wide, the text wraps at 360; a wrapped
    // height of 170 then widens the box to the wrapped width plus 40.
    if (label.cx > i_->width - 40) {
        label = m.of(text, i_->width - 40);
        if (label.cy > 156) resize(label.cx + 40);
        // For example, a client height of 200 and a wrapped height of 48 give top 99 - 24 - 20 =
        // 55. Unwrapped, a height of 16 gives 84 - 8 - 10 = 66.
        top = (clientHeight - 2) / 2.0 - label.cy / 2.0 - 20;
    } else {
        top = (clientHeight - 32) / 2.0 - label.cy / 2.0 - 10;
    }
    const int32_t height = label.cy + 16;
    com::Object* l = i_->label.get();
    put(l, com::kDispIdForeColor, i_->labelColour);
    put(l, control::FontName, env_.fontFace);
    put(l, control::FontSize, env_.fontPoints);
    put(l, control::Width, label.cx);
    put(l, control::Top, kit::roundedOrZero(top));
    put(l, control::Left, kit::roundedOrZero(i_->width / 2.0 - label.cx / 2.0));
    // The label ends up 24 pixels taller than the measured text.
    put(l, control::Height, height + 8);
    put(l, control::Text, text);
}

// Each button gets the longest caption's width plus 50, and buttonLefts spreads the row around the
// box centre.
void YxBox::Machbuttons() {
    const int32_t w = KnopfBreite + 50;
    const std::array<int32_t, 4> lefts = buttonLefts(KnopfAnzahl, i_->width / 2.0, w);
    std::array<com::Ref<com::Object>, 4> faces;
    for (size_t k = 0; k < 4; ++k) {
        faces[k] = i_->skinObject(kFaces[k]);
        com::Object* f = faces[k].get();
        put(f, part::Height, kButtonHeight);
        put(f, part::Top, Knopfzeile);
        // Faces beyond KnopfAnzahl still get height, top and left but keep whatever text and width
        // they had.
        if (static_cast<int>(k) < KnopfAnzahl) {
            put(f, part::Text, KnopfText[k]);
            put(i_->buttons[k].get(), control::Text, KnopfText[k]);
            put(f, part::Width, w);
        }
        put(f, part::Left, lefts[k]);
    }
    // Redraw runs only after every face is placed, so each face repaints once with its final
    // values.
    for (auto& f : faces) call(f.get(), part::Redraw);
}

// Sets the title text and reads back the widths of the top edge and both top corners. It then
// gives part1 and part2 the same width from titlePieceWidth; parts the skin lacks read as 0.
void YxBox::TitelLayout(const std::string& titel) {
    int32_t titleWidth = 0;
    {
        Measure m(env_.fontFace, env_.fontPoints);
        titleWidth = m.of(titel).cx;
    }
    com::Ref<com::Object> title = i_->skinObject("title");
    put(title.get(), part::Text, titel);
    const int32_t edge = getLong(i_->skinObject("top-edge").get(), part::Width);
    const int32_t left = getLong(i_->skinObject("top-left").get(), part::Width);
    const int32_t right = getLong(i_->skinObject("top-right").get(), part::Width);
    const int32_t piece = titlePieceWidth(edge, left, right, titleWidth);
    put(i_->skinObject("part1").get(), part::Width, piece);
    put(i_->skinObject("part2").get(), part::Width, piece);
    call(title.get(), part::Redraw);
}

// Clicks arriving after unload are ignored, so they cannot change Ergebnis.
void YxBox::press(int button) {
    if (!i_->open) return;
    Ergebnis = button;
    unload();
}

// Return and Space choose the first button captioned like M_OK or M_YES, and Escape the first
// captioned like M_NO or M_CANCEL. Only buttons 1..3 within KnopfAnzahl are checked. For example,
// with captions Yes, No and Cancel, Escape presses button 2. Other keys do nothing.
void YxBox::onKey(int16_t key) {
    if (!i_->open || !env_.texts) return;
    const text::TextTabelle& t = *env_.texts;
    std::string first, second;
    if (key == kVkReturn || key == kVkSpace) {
        first = t.Text("M_OK");
        second = t.Text("M_YES");
    } else if (key == kVkEscape) {
        first = t.Text("M_NO");
        second = t.Text("M_CANCEL");
    } else {
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string& c = KnopfText[static_cast<size_t>(k - 1)];
        if (k <= KnopfAnzahl && (c == first || c == second)) {
            press(k);
            return;
        }
    }
}

// Clearing open first is what ends the modal loop. The window is only hidden, and the main window
// is repainted where the box stood.
void YxBox::unload() {
    i_->open = false;
    if (i_->window && gui::isWindow(i_->window)) gui::showWindow(i_->window, gui::SW_HIDE);
    if (env_.mainWindow && gui::isWindow(env_.mainWindow)) gui::invalidateRect(env_.mainWindow);
}

// When the box is loaded, the menu colours come from the skin's menu object, and an unreadable
// colour becomes 0. The font face and size replace the MenuStyle defaults only when they are
// non-empty or positive. The box is hidden before the popup runs.
int YxBox::MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
    gui::MenuStyle style;
    com::Ref<com::Object> m = loaded() ? get(i_->form.get(), form::MenuSkin).object() : nullptr;
    if (m) {
        style.fill = static_cast<gdi::ColorRef>(getLong(m.get(), menu::Fill));
        style.text = static_cast<gdi::ColorRef>(getLong(m.get(), menu::TextColour));
        style.highlight = static_cast<gdi::ColorRef>(getLong(m.get(), menu::Highlight));
        style.highlightText = static_cast<gdi::ColorRef>(getLong(m.get(), menu::HighlightText));
        style.border = static_cast<gdi::ColorRef>(getLong(m.get(), menu::Border));
        if (std::string face = getText(m.get(), menu::FontName); !face.empty()) style.fontFace = face;
        if (const double points = get(m.get(), menu::FontSize).variant().doubleOr(0); points > 0) style.fontPoints = points;
        style.bold = get(m.get(), menu::FontBold).variant().longOr(0) != 0;
    }
    unload();
    return gui::popupMenu(owner, items, at, style, child);
}

gui::HWND YxBox::window() const {
    return i_->window;
}
int32_t YxBox::boxWidth() const {
    return i_->width;
}
int32_t YxBox::boxHeight() const {
    return i_->height;
}
int32_t YxBox::labelColour() const {
    return i_->labelColour;
}

// Reads back a skin part's placement and text; an unknown name gives zeros and an empty text.
YxBox::Placed YxBox::part(std::string_view name) const {
    com::Ref<com::Object> p = i_->skinObject(name);
    return {getLong(p.get(), part::Left), getLong(p.get(), part::Top), getLong(p.get(), part::Width),
            getLong(p.get(), part::Height), getText(p.get(), part::Text)};
}

YxBox::Placed YxBox::label() const {
    com::Object* l = i_->label.get();
    return {getLong(l, control::Left), getLong(l, control::Top), getLong(l, control::Width),
            getLong(l, control::Height), getText(l, control::Text)};
}

// Null until load has created the window.
gdi::SurfacePtr YxBox::frame() const {
    return i_->window ? gui::composeFrame(i_->window) : nullptr;
}

// ---------------------------------------------------------------- MessageBoxes

MessageBoxes::MessageBoxes(BoxEnvironment env) : env_(std::move(env)) { requireBoxHooks(env_); }

// The busy pointer goes on before the box is built. If load fails, the system box gets the same
// prompt, title and buttons code.
int MessageBoxes::MeldungsBox(const std::string& prompt, int buttons, const std::string& titel, const std::string&,
                              int) {
    env_.pointer(true);
    YxBox box(env_);
    if (!box.load()) return env_.systemBox(prompt, titel, static_cast<uint32_t>(buttons));
    return box.MsgBox2(prompt, buttons, titel);
}

// If the skin cannot be loaded, the menu still shows, with a default style.
int MessageBoxes::MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child) {
    YxBox box(env_);
    if (!box.load()) return gui::popupMenu(owner, items, at, {}, child);
    return box.MakeMenue(owner, items, at, child);
}

}  // namespace yx::ui::msgbox
