// The module's special windows: the factory for the scene paint, the store hooks, the name
// display, the command rows, and the Equilizer module with its view Yx_EQ.
#include "modules/special/special_windows.h"

#include <cmath>
#include <cstdio>

#include "modules/automation/yaxo_main.h"
#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/host/gui_site.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"

namespace yx::special {

namespace {

// The form SetzeEQWerte expects: ten band values, then the element name, joined by "$%$". Each 500
// reaches the control as 500 / 1000 = 0.5.
constexpr const char* kDefaultEq =
    "500$%$500$%$500$%$500$%$500$%$500$%$500$%$500$%$500$%$500$%$YX_EQUILIZER";

// The control hosted on the view's window by ProgID.
class HostedEqualiser : public EqualiserCalls {
  public:
    // site_ is declared before host_, so it already exists when host_ is built with it; the
    // members' order must stay so.
    explicit HostedEqualiser(HWND window) : host_(site_, window) {}
    // Handlers are registered before the control is made and ignore the event's arguments. false
    // means the control could not be created, and the factory then yields null.
    bool create(EqualiserEvents events) {
        host_.on(equalizer::GotFocus, [f = events.gotFocus](std::span<com::Value>) { f(); });
        host_.on(equalizer::SliderChanged, [f = events.sliderChanged](std::span<com::Value>) { f(); });
        return host_.create(equalizer::kProgId, {0, 0, 1, 1}).isOk();
    }
    void setBand(int16_t band, float value) override { (void)host_.call(equalizer::SetBand, nullptr, band, value); }
    // A failed call or a result that is not a number reads as 0.
    float band(int16_t band) override {
        com::Value r;
        if (!host_.call(equalizer::Band, &r, band).isOk()) return 0;
        return static_cast<float>(r.variant().doubleOr(0));
    }
    void setColors(int32_t back, int32_t fore, int32_t line1, int32_t line2) override {
        (void)host_.call(equalizer::SetColors, nullptr, std::ref(back), std::ref(fore), std::ref(line1), std::ref(line2));
    }
    void prepareColors() override { (void)host_.call(equalizer::PrepareColors, nullptr); }
    // Does nothing while no control exists.
    void place(const com::Bounds& b, bool visible) override {
        if (com::Control* c = host_.control()) {
            c->setBounds(b);
            c->show(visible);
        }
    }

  private:
    com::GuiControlSite site_;
    com::ControlHost host_;
};

bool isSubtype(const std::string& s, const char* t) { return kit::equalText(s, t); }

}  // namespace

std::string bandText(float value) {
    const double n = kit::vbRound(static_cast<double>(value) * 1000.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03.0f", n);
    return buf;
}

// Buttons index 0 is never returned: index 0, a negative index or one past the end means no
// element.
skin::SkinElement* elementNamed(skin::SkinStore& store, const std::string& name) {
    const Long* i = store.ButtonCollection.item(name);
    if (!i || *i < 1 || static_cast<std::size_t>(*i) >= store.Buttons.size()) return nullptr;
    return &store.Buttons[static_cast<std::size_t>(*i)];
}

// Yields null when the control cannot be created; EqualiserView::Start then leaves its window
// empty.
EqualiserFactory hostedEqualiser() {
    return [](HWND window, EqualiserEvents events) -> std::unique_ptr<EqualiserCalls> {
        auto c = std::make_unique<HostedEqualiser>(window);
        if (!c->create(std::move(events))) return nullptr;
        return c;
    };
}

// ---- SpecialWindows ----

SpecialWindows::SpecialWindows(SceneModule& scenes, EqualiserFactory equaliser)
    : scenes_(scenes),
      equaliserFactory_(std::move(equaliser)),
      eq_(std::make_shared<EqualiserView>(*this)),
      list_(std::make_shared<SampleList>(*this)) {}

// The equaliser's close destroys its window; the list's close only hides and unparents its window.
SpecialWindows::~SpecialWindows() {
    eq_->close();
    list_->close();
}

// Every Yx_Equilizer element shares the one eq_ view and every Yx_Samplelist the one list_, while
// each Yx_TextFeld gets a new field. Unknown subtypes get null.
std::shared_ptr<scenes::SpecialWindow> SpecialWindows::specialWindow(const std::string& subtyp) {
    if (isSubtype(subtyp, "Yx_Equilizer")) return eq_;
    if (isSubtype(subtyp, "Yx_Samplelist")) return list_;
    if (isSubtype(subtyp, "Yx_TextFeld")) return std::make_shared<TextField>(*this);
    return nullptr;
}

void SpecialWindows::install() {
    module::CommandRegistry& r = scenes_.context().registry;
    r.registerCommand("SetEQPreset", [this](module::ModuleContext& c, const std::string& wert, Long, Long) {
        // Ignored while a preset is loading, unless it is an equaliser preset being loaded.
        if (!wert.empty() && (!c.PresetWirdGeladen || c.EQWirdGeladen)) SetzeEQWerte(wert);
    });
    r.registerCommand("eqsliderchange", [this](module::ModuleContext&, const std::string& wert, Long, Long) {
        if (!wert.empty()) SetzeEQWerte(wert);
    });
    // "u1" and "u2" pick the stored slot; other words do nothing. An empty slot is first filled
    // with the default and kept.
    r.registerCommand("GetEQPersistenz", [this](module::ModuleContext&, const std::string& wert, Long, Long) {
        std::string* slot = kit::equalText(wert, "u1")   ? &store().PersistenzEQ1
                            : kit::equalText(wert, "u2") ? &store().PersistenzEQ2
                                                         : nullptr;
        if (!slot) return;
        if (slot->empty()) *slot = kDefaultEq;
        SetzeEQWerte(std::string(*slot));
    });
    r.registerCommand("FillList", [this](module::ModuleContext&, const std::string& wert, Long, Long) { FillList(wert); });
    // The first argument, read as text, goes to the name display; no argument shows an empty name.
    r.registerMember("SetVimsaSample", [this](module::ModuleContext&, std::span<kit::Variant> a) {
        std::string name;
        if (!a.empty()) (void)a[0].toText(name);
        showName(name);
        return kit::Variant();
    });
}

// The whole string is raised as a YX_EQUILIZER event before the values are stored. The name is
// field 10 rejoined with later fields, so a name containing "$%$" survives. Example:
// "500$%$…$%$EQ1" with 11 fields sets value0 to value9 of EQ1 to 500. A field that clng rejects
// leaves its value unchanged.
void SpecialWindows::SetzeEQWerte(const std::string& values) {
    std::vector<std::string> fields = module::splitFields(values, "$%$");
    // Ten band values and the element's name; a shorter string changes nothing.
    if (fields.size() < 11) return;
    std::string befehl = "YX_EQUILIZER", v1 = values, v2;
    module::raiseEvent(scenes_.context(), befehl, v1, v2);
    std::string name = fields[10];
    for (std::size_t k = 11; k < fields.size(); ++k) name += "$%$" + fields[k];
    for (int i = 0; i < 10; ++i) {
        Long v = 0;
        if (!kit::clng(kit::val(fields[static_cast<std::size_t>(i)]), v).isOk()) continue;
        store().SetWert(name, "value" + std::to_string(i), kit::Variant(v));
    }
    ZeigeEQWerte(name);
}

// Joins value0 to value9 of the element at `index` with "$%$", without the name; unreadable values
// become 0. An index outside Buttons gives an empty string.
std::string SpecialWindows::EQWerteZuString(Long index) {
    if (index < 1 || static_cast<std::size_t>(index) >= store().Buttons.size()) return {};
    const std::string name = store().Buttons[static_cast<std::size_t>(index)].name;
    std::string s;
    for (int i = 0; i < 10; ++i) {
        Long v = 0;
        (void)store().GetWert(name, "value" + std::to_string(i)).toLong(v);
        s += (i ? "$%$" : "") + kit::cstr(v);
    }
    return s;
}

// Writes to the single view's control, and only when the name names an element. Stored values are
// divided by 1000, so 500 becomes 0.5.
void SpecialWindows::ZeigeEQWerte(const std::string& name) {
    EqualiserCalls* c = eq_->control();
    if (!c || !elementNamed(store(), name)) return;
    for (int16_t i = 0; i < 10; ++i) {
        double v = 0;
        (void)store().GetWert(name, "value" + std::to_string(i)).toDouble(v);
        c->setBand(i, static_cast<float>(v / 1000.0));
    }
}

// Keeps the preset in the slot of whichever of EQ4 or EQ5 is active, with EQ4 checked first; with
// neither active nothing changes.
void SpecialWindows::MerkeEQPreset(const std::string& values) {
    auto active = [this](const char* n) {
        const skin::SkinElement* e = elementNamed(store(), n);
        return e && kit::equalText(e->state, "active");
    };
    if (active("EQ4"))
        store().PersistenzEQ1 = values;
    else if (active("EQ5"))
        store().PersistenzEQ2 = values;
}

// Index 0 and out-of-range indexes give null, as does an entry that is no SpecialControl.
skin::SpecialControl* SpecialWindows::specialControl(Long specialindex) {
    if (specialindex < 1 || static_cast<std::size_t>(specialindex) >= scenes_.SpezialFenster.size()) return nullptr;
    if (auto* c = dynamic_cast<skin::SpecialControl*>(scenes_.SpezialFenster[static_cast<std::size_t>(specialindex)].get()))
        return c;
    return nullptr;
}

// The scroller's "related" value names the list element. Its specialindex leads to the scene's
// special window, and only a SampleList there is scrolled.
void SpecialWindows::ScrolleListe(Long scrollerIndex) {
    if (scrollerIndex < 1 || static_cast<std::size_t>(scrollerIndex) >= store().Buttons.size()) return;
    std::string related;
    (void)store().GetWert(store().Buttons[static_cast<std::size_t>(scrollerIndex)].name, "related").toText(related);
    if (related.empty()) return;
    const skin::SkinElement* e = elementNamed(store(), related);
    if (!e || e->specialindex < 1 || static_cast<std::size_t>(e->specialindex) >= scenes_.SpezialFenster.size()) return;
    if (auto* l = dynamic_cast<SampleList*>(scenes_.SpezialFenster[static_cast<std::size_t>(e->specialindex)].get()))
        l->ScrollList(scrollerIndex);
}

// nullopt when nothing is selected or the index lies beyond the count.
std::optional<std::string> SpecialWindows::chosenEntry() {
    const Long i = list_->listIndex();
    if (i < 0 || i >= list_->listCount()) return std::nullopt;
    return list_->entry(i);
}

// Each category word maps to a list file under AppPfad; an unknown word does nothing.
void SpecialWindows::FillList(const std::string& wert) {
    static const std::pair<const char*, const char*> files[] = {
        {"mellow", "\\tliste1.txt"}, {"bass", "\\tliste2.txt"}, {"acid", "\\tliste3.txt"}, {"xtra", "\\tliste4.txt"}};
    for (const auto& [word, file] : files)
        if (kit::equalText(wert, word)) return list_->Readliste(store().AppPfad + file);
}

void SpecialWindows::bindNameDisplay(const std::string& related) {
    if (related.empty()) return;
    // A name that names no element still binds; its other fields stay as they were, and
    // the element index 0 means there is nothing to paint.
    Namensanzeige.present = true;
    Namensanzeige.name = related;
    const Long* i = store().ButtonCollection.item(related);
    if (!i) {
        Namensanzeige.element = 0;
        return;
    }
    Namensanzeige.element = *i;
    // The picture is the bitmap named by the element's passive picture. Index 0, when no bitmap
    // has that name, makes showName draw nothing.
    Namensanzeige.pictureName = store().Buttons[static_cast<std::size_t>(*i)].passive;
    const Long* b = store().BitmapCollection.item(Namensanzeige.pictureName);
    Namensanzeige.picture = b ? *b : 0;
}

// Puts the text on the bound bitmap and paints it into the current form. It returns early when
// nothing is bound or either index is outside its table.
void SpecialWindows::showName(const std::string& text) {
    const NameDisplay& d = Namensanzeige;
    skin::SkinStore& s = store();
    if (!d.present || d.element < 1 || static_cast<std::size_t>(d.element) >= s.Buttons.size() || d.picture < 1 ||
        static_cast<std::size_t>(d.picture) >= s.Bitmaps.size())
        return;
    skin::SkinBitmap& p = s.Bitmaps[static_cast<std::size_t>(d.picture)];
    p.text = text;
    if (scenes_.AktuelleForm) scenes_.BlitElement(*scenes_.AktuelleForm, p, s.Buttons[static_cast<std::size_t>(d.element)], 0, 0);
}

void SpecialWindows::inputNow() { scenes_.LetzteEingabeZeit = static_cast<Long>(sys::tickCount()); }

// x and y are relative to the element and become scene coordinates. Only a changed position counts
// as input. elementNamed has already found the name, so the collection lookup gives an index for
// QuicktipElement.
void SpecialWindows::pointerMoved(const std::string& elementName, float x, float y) {
    const skin::SkinElement* e = elementNamed(store(), elementName);
    if (!e) return;
    const float sx = static_cast<float>(e->left) + x, sy = static_cast<float>(e->top) + y;
    if (sx != scenes_.LetzteMausX || sy != scenes_.LetzteMausY) inputNow();
    scenes_.QuicktipElement = *store().ButtonCollection.item(elementName);
    scenes_.LetzteMausX = sx;
    scenes_.LetzteMausY = sy;
}

// ---- the equaliser view Yx_EQ ----

void EqualiserView::init(SceneWindow&, HWND hwnd, const std::string& elementName) {
    // Only records the scene window and the element; the window is built in Start.
    SzenenHwnd = hwnd;
    elementName_ = elementName;
}

// Closes any earlier window and control first, so a repeated Start rebuilds both. It needs the
// element and a scene window. In Vimsa mode, colours that hexColour rejects are passed as 0.
void EqualiserView::Start() {
    close();
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    if (!e || !SzenenHwnd) return;
    gui::CreateParams p;
    p.parent = SzenenHwnd;
    p.style = gui::WS_CHILD;
    p.rect = {e->left, e->top, e->left + e->width, e->top + e->height};
    p.proc = [this](HWND w, uint32_t m, intptr_t wp, intptr_t lp) -> intptr_t {
        if (m == gui::WM_MOUSEMOVE) {
            const gui::Point pt = gui::pointFromParam(lp);
            mouseMoved(static_cast<float>(pt.x), static_cast<float>(pt.y));
        } else if (m == gui::WM_KEYDOWN) {
            owner_.inputNow();
        }
        return gui::defaultProc(w, m, wp, lp);
    };
    window_ = gui::createWindow(p);
    if (!window_) return;
    // The callbacks capture this; control_ belongs to the view and is released in close.
    control_ = owner_.equaliserFactory()(window_, {[this] { yxq_GotFocus(); }, [this] { yxq_SliderChanged(); }});
    // A control the factory could not make leaves the window empty.
    if (control_) control_->place({0, 0, e->width, e->height}, true);
    gui::showWindow(window_, gui::SW_SHOW);
    if (control_ && owner_.scenes().context().mode() == module::Mode::Vimsa) {
        auto colour = [&](const char* key) {
            std::string digits;
            gdi::ColorRef c = 0;
            (void)owner_.store().GetWert(elementName_, key).toText(digits);
            return hexColour(digits, c) ? static_cast<int32_t>(c) : 0;
        };
        control_->prepareColors();
        control_->setColors(colour("BACKCOLOR"), colour("FORECOLOR"), colour("LINECOLOR1"), colour("LINECOLOR2"));
    }
    gui::updateWindow(SzenenHwnd);
    // The scene set-up shows the element's stored bands right after the start.
    owner_.ZeigeEQWerte(elementName_);
}

// The control goes before the window it is hosted on.
void EqualiserView::close() {
    control_.reset();
    if (window_ && gui::isWindow(window_)) gui::destroyWindow(window_);
    window_ = 0;
}

// Focus on the control activates the "Equalizer" button through the command splitter.
void EqualiserView::yxq_GotFocus() { module::SplitBefehle(owner_.scenes().context(), "activatebutton", "Equalizer", 0, 0); }

// Reads the ten bands as bandText values. A persistent element stores them without the name. The
// name is then appended, the string is kept as the EQ4 or EQ5 preset, and eqSliderChange is sent.
void EqualiserView::yxq_SliderChanged() {
    if (!control_) return;
    std::string s;
    for (int16_t i = 0; i < 10; ++i) s += (i ? "$%$" : "") + bandText(control_->band(i));
    const skin::SkinElement* e = elementNamed(owner_.store(), elementName_);
    if (e && !e->persistent.empty()) owner_.store().SetPersistenz(elementName_, s);
    s += "$%$" + elementName_;
    owner_.MerkeEQPreset(s);
    module::SplitBefehle(owner_.scenes().context(), "eqSliderChange", s, 0, 0);
}

// x and y are relative to the view's window; pointerMoved adds the element's position.
void EqualiserView::mouseMoved(float x, float y) { owner_.pointerMoved(elementName_, x, y); }

}  // namespace yx::special
