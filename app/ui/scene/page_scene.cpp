/*
 * Switches the screen between pages and draws the result. SzeneAktivieren is the entry point. It
 * matches a command word first against a static table of built-in pages, then against feature
 * pages registered with addPage, and lets the match set or clear page bits. It then works out
 * which main page and which overlay have newly become visible, loads and draws their pictures, and
 * runs a fixed numbered sequence of steps, calling the table's per-page steps, the added pages and
 * the added views at their numbers. The steps share element values (wert, setWert), page bits
 * (SPlus, SMinus, SeiteAktiv) and slider handles (ReglerNr); ReglerAktivieren must run before any
 * step that uses a handle.
 */
#include "app/ui/scene/page_scene.h"

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/core/stretch_tempos.h"
#include "app/core/text_slots.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::ui::scene {
namespace {

using core::PageBit;
using core::pageBitNumber;
using E = core::Element;
using core::elementNumber;

// The drum groups are groups 12..17 on the buttons 417..422.
constexpr int32_t kDrumGroupButtonBase = core::elementNumber(core::Element::DrumGroupFirst) - 12;
// Element types that ReglerAktivieren turns into slider widgets; type 10 is the quick slider with
// its own background picture, type 2 the plain one cut from a picture set.
constexpr int16_t kSliderTypes[] = {2, 10};

bool isSlider(int16_t typ) {
    return typ == kSliderTypes[0] || typ == kSliderTypes[1];
}

}  // namespace

// Takes the base tempo first and passes the tempo first, so callers can keep the edition's base
// tempo as the leading argument.
int32_t tempoSliderValue(int32_t b, int32_t t) { return core::stretchSliderValue(t, b); }

PageScene::PageScene(const SceneSetup& s)
    : pages_(s.pages),
      drawing_(s.drawing),
      widgets_(s.widgets),
      pictures_(s.pictures),
      services_(s.services),
      layout_(s.layout),
      edition_(s.edition),
      screenWidth_(s.BildschirmBreite),
      screenHeight_(s.BildschirmHoehe) {}

// Every choose step reads button state through this, so a button missing from the page description
// counts as off rather than failing.
int32_t PageScene::wert(int32_t onr) const {
    const pages::ElementEintrag* e = pages_.element(onr);
    return e ? e->Wert : 0;  // a lookup: an element the page description lacks has no value
}

// A write to an element number that has no entry is dropped without notice, so callers may clear
// button ranges that have gaps.
void PageScene::setWert(int32_t onr, int32_t w) {
    if (pages::ElementEintrag* e = pages_.elements().at(onr)) e->Wert = w;
}

// The old set-0 picture is closed before the new one is loaded, so its handle is released rather
// than overwritten.
void PageScene::G_AInit(const std::string& pfad) {
    draw::PictureSet& set0 = drawing_.state().BildSaetze[0];
    if (set0.hdc != 0) pictures_.AClose(set0.hdc);
    set0 = pictures_.ALoad(pfad);
}

// Picture set 1 is only reset, not closed, because overlayChange fills it with the same handle as
// ZusatzBild, which is closed just above. Clearing extraPictureFile and the handle forces the next
// overlayChange to load its picture again.
void PageScene::releasePictures() {
    draw::PictureSet& set0 = drawing_.state().BildSaetze[0];
    if (set0.hdc != 0) pictures_.AClose(set0.hdc);
    set0 = {};
    if (state_.ZusatzBild.hdc != 0) pictures_.AClose(state_.ZusatzBild.hdc);
    state_.ZusatzBild = {};
    state_.extraPictureFile.clear();
    drawing_.state().BildSaetze[1] = {};
}

// ---- SzeneAktivieren ----

// A page's own steps of the switch: its word, its bit in the mask, its page button lit when
// it is switched in as the main page, its choice (the mask and the buttons) and its steps as
// the main page switched in, each with its number in the switch (the overlays have none:
// overlayChange draws their pictures), and its line in the page file as a main page (0 for
// an overlay).
struct PageScene::PageSwitch {
    // An empty slot (number 0, run null) is never matched, because runPageSteps only starts at 8
    // and also checks run.
    struct Step {
        int32_t number = 0;
        void (PageScene::*run)() = nullptr;
    };
    std::string_view name;
    int32_t bit;
    // The button drawn lit when this page is the main page; 0 for the main page itself and for the
    // overlays, which light no page button here.
    int32_t mainButton;
    // The row in the page file whose column 0 names the page picture and column 1 the look
    // picture; 0 marks an overlay and keeps the entry out of mainPageBits and the main-page
    // search.
    int32_t pageLine;
    // Called with NeuerZustand; the overlays treat 2 as a forced close, while the main pages
    // ignore it.
    void (PageScene::*choose)(int32_t NeuerZustand);
    std::array<Step, 3> switchedIn;
};

// Table order is the order in which SzeneAktivieren tries to match names and runPageSteps runs
// steps that share a number. Padbild and Effektbild both have a step at 8, so Pads runs before
// Effect there.
std::span<const PageScene::PageSwitch> PageScene::pageSwitches() {
    using S = PageScene;
    static constexpr PageSwitch kPages[] = {
        {"Hauptbild", pageBitNumber(PageBit::Main), 0, 1, &S::chooseMainPage,
         {{{15, &S::mainPageRows}, {17, &S::mainPageDrawn}, {31, &S::mainPageLast}}}},
        {"Matrixbild", pageBitNumber(PageBit::Matrix), elementNumber(E::MatrixButton), 6, &S::chooseMatrix,
         {{{16, &S::matrixRows}, {22, &S::matrixShown}}}},
        {"Padbild", pageBitNumber(PageBit::Pads), elementNumber(E::PadsButton), 3, &S::choosePads,
         {{{8, &S::padsEntering}, {21, &S::padsShown}}}},
        {"Effektbild", pageBitNumber(PageBit::Effect), elementNumber(E::EffectButton), 7, &S::chooseEffect,
         {{{8, &S::effectEntering}, {20, &S::effectShown}}}},
        {"Mixerbild", pageBitNumber(PageBit::Mixer), 0, 0, &S::chooseMixer, {}},
        {"Boostbild", pageBitNumber(PageBit::OutputStage), 0, 0, &S::chooseOutputStage, {}},
        {"TimeStretchbild", pageBitNumber(PageBit::TimeStretch), 0, 0, &S::chooseStretch, {}},
    };
    // The table is a function-local static, so the span stays valid for the whole program.
    return kPages;
}

// Only a pointer is kept and a page is added at most once; the page must stay alive until it is
// passed to removePage.
void PageScene::addPage(PageSteps& page) {
    if (std::find(addedPages_.begin(), addedPages_.end(), &page) == addedPages_.end()) addedPages_.push_back(&page);
}

void PageScene::removePage(PageSteps& page) { std::erase(addedPages_, &page); }

// For each number in ascending order, table steps run before added pages, and only for pages whose
// bit is set. Added pages are called for every number and pick their own. For example,
// runPageSteps(15, 17) with the main page shown runs mainPageRows at 15 and mainPageDrawn at 17;
// with the matrix shown, only matrixRows at 16.
void PageScene::runPageSteps(int32_t first, int32_t last) {
    for (int32_t number = first; number <= last; ++number) {
        for (const PageSwitch& p : pageSwitches())
            for (const PageSwitch::Step& step : p.switchedIn)
                if (step.number == number && step.run && SeiteAktiv(p.bit)) (this->*step.run)();
        for (PageSteps* page : addedPages_)
            if (SeiteAktiv(page->bit())) page->switchedIn(*this, number);
    }
}

// Ids only increase, so a stale connection's callback erases nothing but its own view; the
// callback captures this, so it must not run after the scene is gone.
core::Connection PageScene::addView(ViewOnPage view) {
    const uint64_t id = nextViewId_++;
    addedViews_.emplace_back(id, std::move(view));
    return core::Connection([this, id] { std::erase_if(addedViews_, [id](const auto& v) { return v.first == id; }); });
}

// Each runs on a copy of the list, so a step may add or remove views.
void PageScene::viewsShown(int32_t number) {
    std::vector<std::function<void()>> due;
    for (const auto& [id, view] : addedViews_)
        if (view.shownAt == number && SeiteAktiv(view.bit)) due.push_back(view.shown);
    for (const std::function<void()>& run : due) run();
}

// Runs on every switch, so a view's leftOut is called again each time while its page stays hidden.
void PageScene::viewsLeftOut() {
    std::vector<std::function<void()>> due;
    for (const auto& [id, view] : addedViews_)
        if (!SeiteAktiv(view.bit)) due.push_back(view.leftOut);
    for (const std::function<void()>& run : due) run();
}

// True as soon as any registered feature page has its bit set.
bool PageScene::featurePageShown() const {
    return std::any_of(addedPages_.begin(), addedPages_.end(),
                       [this](const PageSteps* page) { return SeiteAktiv(page->bit()); });
}

// Main pages are the table entries with a page line plus every added page; overlays are excluded,
// which lets mainPageStep keep exactly one main page while overlays stay open.
std::vector<int32_t> PageScene::mainPageBits() const {
    std::vector<int32_t> bits;
    for (const PageSwitch& p : pageSwitches())
        if (p.pageLine != 0) bits.push_back(p.bit);
    for (const PageSteps* page : addedPages_) bits.push_back(page->bit());
    return bits;
}

// Matrix, Pads and Effect contribute their buttons, the main page contributes none, and each added
// page contributes its own.
std::vector<int32_t> PageScene::mainPageButtons() const {
    std::vector<int32_t> buttons;
    for (const PageSwitch& p : pageSwitches())
        if (p.mainButton != 0) buttons.push_back(p.mainButton);
    for (const PageSteps* page : addedPages_) buttons.push_back(page->button());
    return buttons;
}

// ---- the pages chosen ----

void PageScene::chooseMatrix(int32_t) {
    mainPageStep(elementNumber(E::MatrixButton), elementNumber(E::MatrixButtonRilo4), pageBitNumber(PageBit::Matrix),
                 core::effect_stop_word::Effect);
}

void PageScene::choosePads(int32_t) {
    mainPageStep(elementNumber(E::PadsButton), 0, pageBitNumber(PageBit::Pads), core::effect_stop_word::Always);
}

void PageScene::chooseEffect(int32_t) {
    mainPageStep(elementNumber(E::EffectButton), 0, pageBitNumber(PageBit::Effect), core::effect_stop_word::Always);
}

// The same exclusive switch, for a page given by its own button, bit and optional effect-stop
// word.
void PageScene::chooseMainPage(int32_t button, int32_t bit, std::optional<std::string_view> stopWord) {
    mainPageStep(button, 0, bit, stopWord);
}

// Unlike mainPageStep, this always stops and never reads a button. It raises the main bit, drops
// every other main page bit and clears all main page buttons, so pressing the main page again
// leaves it shown.
void PageScene::chooseMainPage(int32_t) {
    services_.SofortAus(core::stop_word::None);
    if (services_.RecModus()) {
        services_.AllStop(core::stop_word::Normal);
    } else {
        services_.Effektstop(core::effect_stop_word::Effect);
    }
    SPlus(pageBitNumber(PageBit::Main));
    for (int32_t bit : mainPageBits())
        if (bit != pageBitNumber(PageBit::Main)) SMinus(bit);
    for (int32_t b : mainPageButtons()) setWert(b, 0);
}

// Mixer excludes the time-stretch page and the output stage. Once it is open (not forced closed
// with 2), the sound-group overlay is dropped too, so only one overlay bit remains for
// overlayChange.
void PageScene::chooseMixer(int32_t NeuerZustand) {
    overlayStep(elementNumber(E::MixerButton), pageBitNumber(PageBit::Mixer), NeuerZustand,
                elementNumber(E::TimeStretchButton), pageBitNumber(PageBit::TimeStretch),
                elementNumber(E::OutputStageButton), pageBitNumber(PageBit::OutputStage));
    if (wert(elementNumber(E::MixerButton)) != 0 && NeuerZustand != 2)
        for (int32_t bit : {pageBitNumber(PageBit::SoundGroups), pageBitNumber(PageBit::OutputStage),
                            pageBitNumber(PageBit::TimeStretch)})
            SMinus(bit);
}

// Output stage excludes time-stretch and mixer, and once open also drops the sound-group overlay.
void PageScene::chooseOutputStage(int32_t NeuerZustand) {
    overlayStep(elementNumber(E::OutputStageButton), pageBitNumber(PageBit::OutputStage), NeuerZustand,
                elementNumber(E::TimeStretchButton), pageBitNumber(PageBit::TimeStretch),
                elementNumber(E::MixerButton), pageBitNumber(PageBit::Mixer));
    if (wert(elementNumber(E::OutputStageButton)) != 0 && NeuerZustand != 2)
        for (int32_t bit : {pageBitNumber(PageBit::Mixer), pageBitNumber(PageBit::SoundGroups)}) SMinus(bit);
}

// Sound is cut first, then the time-stretch overlay is opened or closed with mixer and output
// stage as its exclusive partners.
void PageScene::chooseStretch(int32_t NeuerZustand) {
    services_.SofortAus(core::stop_word::None);
    overlayStep(elementNumber(E::TimeStretchButton), pageBitNumber(PageBit::TimeStretch), NeuerZustand,
                elementNumber(E::MixerButton), pageBitNumber(PageBit::Mixer),
                elementNumber(E::OutputStageButton), pageBitNumber(PageBit::OutputStage));
    if (wert(elementNumber(E::TimeStretchButton)) != 0 && NeuerZustand != 2)
        for (int32_t bit : {pageBitNumber(PageBit::SoundGroups), pageBitNumber(PageBit::OutputStage)})
            SMinus(bit);
}

// Stops sound, and when a stop word is given, either stops everything in record mode or stops
// effects otherwise. A lit button makes the page the only main page and clears every other main
// page button; an unlit one falls back to the main page. For example, pads lit: the Main, Matrix
// and Effect bits are cleared, Pads is set, and the Matrix and Effect buttons go to 0.
void PageScene::mainPageStep(int32_t button, int32_t otherButton, int32_t bit,
                             std::optional<std::string_view> effektstop) {
    services_.SofortAus(core::stop_word::None);
    if (effektstop) {
        if (services_.RecModus()) {
            services_.AllStop(core::stop_word::Normal);
        } else {
            services_.Effektstop(*effektstop);
        }
    }
    const bool on = wert(button) != 0 || (otherButton != 0 && wert(otherButton) != 0);
    if (on) {
        for (int32_t other : mainPageBits())
            if (other != bit) SMinus(other);
        SPlus(bit);
        for (int32_t b : mainPageButtons())
            if (b != button) setWert(b, 0);
    } else {
        SMinus(bit);
        SPlus(pageBitNumber(PageBit::Main));
    }
}

// ---- the main pages switched in ----

void PageScene::mainPageRows() {
    // 15. The arranger's rows.
    services_.SpurenAnsichtInit(arrangerView());
    // While playing, the view starts eight bars before the play position, clamped at bar 0: bar 5
    // shows from 0 with the cursor at 5, bar 20 shows from 12.
    if (services_.Spielt()) {
        const int32_t bar = services_.playBar();
        services_.setFirstBar(std::max(bar - 8, 0));
        services_.setCursorBar(bar);
        services_.HPositionBegrenzen();
        services_.AlleSpurenNeu();
        services_.ZSpuren();
    }
    services_.RDrum(core::engine_drum::DrumPan, services_.drumPan(), 0);
    services_.SpurNummernZeigen();
}

// Does nothing until startup has finished, so the first switch does not draw the rows twice.
void PageScene::mainPageDrawn() {
    // 17.
    if (!services_.StartFertig()) return;
    services_.AlleSpurenNeu();
    services_.ZSpuren();
    setStatusText();
}

// Runs at 31, after ReglerAktivieren (24) has given the arranger slider its handle in ReglerNr.
void PageScene::mainPageLast() {
    // 31.
    if (const pages::ElementEintrag* e = pages_.element(elementNumber(E::ArrangerSlider)))
        widgets_.ReglerSetAdder(e->ReglerNr - 1, 667);
}

// The Vimsa edition sets up no arranger rows for the matrix.
void PageScene::matrixRows() {
    // 16.
    if (!edition_.Vimsa()) services_.SpurenAnsichtInit(arrangerView());
}

// The Vimsa edition skips the matrix setup entirely.
void PageScene::matrixShown() {
    // 22.
    if (edition_.Vimsa()) return;
    services_.SetDrumRegler();
    services_.RDrum(core::engine_drum::DrumPan, 0, 0);
    // Pad names 1 to 16 go into text slots 0 to 15 of MatrixNamen.
    for (int32_t pad = 1; pad <= 16; ++pad)
        drawing_.Textanzeige("MatrixNamen", services_.padName(pad), pad - 1);
    setStatusText();
    if (const pages::ElementEintrag* m = pages_.element(elementNumber(E::MatrixArea))) {
        widgets::MatrixArea a;
        // The matrix area is placed with the layout offset, while its cutouts are taken from the
        // picture unshifted.
        a.ZielX = static_cast<int16_t>(m->ZielX() + layout_.LayoutX);
        a.ZielY = static_cast<int16_t>(m->ZielY() + layout_.LayoutY);
        a.AusschnittPassivX = m->AusschnittPassivX();
        a.AusschnittPassivY = m->AusschnittPassivY();
        a.AusschnittAktivX = m->AusschnittAktivX();
        a.AusschnittAktivY = m->AusschnittAktivY();
        a.AusschnittAktiv2X = m->AusschnittAktiv2X();
        a.AusschnittAktiv2Y = m->AusschnittAktiv2Y();
        a.Umrechnungsfaktor = static_cast<int16_t>(layout_.Umrechnungsfaktor);
        // Elements marked with picture set 1 use the overlay picture; any other value uses the
        // page picture.
        a.AusschnittHDC = drawing_.state().BildSaetze[m->BildSatz == 1 ? 1 : 0].hdc;
        // Both targets get the window's backing DC, or 0 when there is no window yet.
        a.Ziel1HDC = a.Ziel2HDC = drawing_.window() ? gui::backingDC(drawing_.window()) : 0;
        a.ZielHWND = drawing_.window();
        a.Breite = m->Breite();
        a.Hoehe = m->Hoehe();
        // LED size stays at its default when the page has no LED element.
        if (const pages::ElementEintrag* led = pages_.element(elementNumber(E::MatrixLed))) {
            a.LedBreite = led->Breite();
            a.LedHoehe = led->Hoehe();
        }
        widgets_.MatrixInit(a);
    }
    // -1 sets no shown bar before TaktNeu and CalcDrum rebuild the matrix.
    services_.setMatrixBarShown(-1);
    services_.TaktNeu();
    services_.CalcDrum();
    // Only the lit loop button plays the grooves here: a visit alone starts nothing, since a
    // drum loop the transport does not show would play on unseen.
    if (!services_.Spielt() && wert(elementNumber(E::MatrixLoopPlay)) != 0) services_.DrumPlay("normal");
    services_.AlleSpurenNeu();
    services_.ZSpuren();
}

void PageScene::padsEntering() {
    // Runs at step 8, before the pad page is drawn, so every pad button starts unlit.
    for (int32_t pad = elementNumber(E::PadFirst); pad <= elementNumber(E::PadLast); ++pad) setWert(pad, 0);
}

// The quick-slider inset is set before ZeigeDrums, and the status line is set after it.
void PageScene::padsShown() {
    // 21.
    widgets_.setQuickSliderInset(static_cast<int16_t>(pages_.QAbstand()));
    services_.ZeigeDrums();
    // Groups 12 and above are the drum groups; while a sound group is current, the stored drum
    // group button is activated so the pad page always shows a drum group.
    if (services_.currentGroup() < 12) AktiviereGruppe(state_.DrumGruppenKnopf, 0, "");
    setStatusText();
    services_.DrumEffekteAnzeigen();
}

void PageScene::effectEntering() {
    // Set at step 8, before effectShown at 20.
    state_.EffektLoop = true;
}

void PageScene::effectShown() {
    // 20.
    const std::string name = services_.EffektSampleName();
    // With no sample loaded, the drop hint from the text slots is shown instead of an empty name.
    drawing_.Textanzeige(
        "EffektSample",
        name.empty() ? services_.textSlot(core::slotNumber(core::TextSlot::DropSampleHint)) : name, 0);
    setStatusText();
    services_.EffektStudioInit();
}

void PageScene::overlayStep(int32_t button, int32_t bit, int32_t NeuerZustand, int32_t closeA, int32_t bitA,
                            int32_t closeB, int32_t bitB) {
    // The overlay opens only when its button is lit and NeuerZustand is not 2. Any partner that is
    // lit or shown is then drawn passive, zeroed and hidden. For example, pressing the mixer while
    // time-stretch is open clears the TimeStretch button and bit, leaving the output stage alone
    // if it is off.
    if (wert(button) != 0 && NeuerZustand != 2) {
        SPlus(bit);
        for (auto [b, pageBit] : {std::pair{closeA, bitA}, std::pair{closeB, bitB}}) {
            if (wert(b) != 0 || SeiteAktiv(pageBit)) {
                drawing_.Plotpassiv(b);
                setWert(b, 0);
                SMinus(pageBit);
            }
        }
    } else {
        SMinus(bit);
        // A forced close (2) also unlights the overlay's own button, because the button was not
        // pressed to close it.
        if (NeuerZustand == 2) {
            drawing_.Plotpassiv(button);
            setWert(button, 0);
        }
    }
}

// Column 0 of page line c names the picture, combined with the graphics path and layout letter.
// PlayUpdate(2) around each load and draw keeps playback fed. The picture is closed again after
// drawing, so only the screen keeps it.
bool PageScene::showMainPicture(int32_t c) {
    const std::string line = pages_.pageLine(c, 0);
    const std::string file = pages::QuellPfad(layout_.GrafikPfad + line + layout_.LayoutBuchstabe);
    services_.PlayUpdate(2);
    const draw::PictureSet pic = line.empty() ? draw::PictureSet{} : pictures_.ALoad(file);
    services_.PlayUpdate(2);
    // An empty page line draws nothing once startup has finished.
    if (services_.StartFertig()) {
        if (!line.empty()) drawing_.Male(0, 0, pic.width, pic.height, pic.hdc, 0, 0);
    } else {
        // Centred with black bands, drawn twice around a refresh.
        for (int pass = 0; pass < 2; ++pass) {
            drawing_.Male(0, 0, pic.width, pic.height, pic.hdc, 0, 0);
            const int32_t lx = layout_.LayoutX, ly = layout_.LayoutY;
            // Top and bottom bands are LayoutY high; for example, on a 1080-pixel screen with
            // LayoutY 60, rows 0–60 and 1020–1080 are filled.
            if (ly > 0) {
                drawing_.fillBlack(0, 0, screenWidth_, ly);
                drawing_.fillBlack(0, screenHeight_ - ly, screenWidth_, ly);
            }
            if (lx > 0) {
                drawing_.fillBlack(screenWidth_ - lx, 0, lx, screenHeight_);
                drawing_.fillBlack(0, 0, lx, screenHeight_);
            }
            // The window is refreshed between the two passes, and the second pass draws over the
            // refreshed image.
            if (pass == 0) drawing_.updateWindow();
        }
    }
    services_.PlayUpdate(2);
    if (pic.hdc != 0) pictures_.AClose(pic.hdc);
    return true;
}

// Finds an overlay whose bit is set but which is not yet the drawn one (ZusatzSeite). When several
// match, the last in table order wins, since each match overwrites b and area.
void PageScene::overlayChange(bool mainChanged, bool& listToRedraw) {
    int32_t b = 0, area = 0;
    struct Overlay {
        int32_t bit, button, index, area;
    };
    static constexpr Overlay kOverlays[] = {
        {pageBitNumber(PageBit::Mixer), core::elementNumber(core::Element::MixerButton), 4,
         elementNumber(E::MixerArea)},
        {pageBitNumber(PageBit::OutputStage), core::elementNumber(core::Element::OutputStageButton), 10,
         elementNumber(E::OutputStageArea)},
        {pageBitNumber(PageBit::TimeStretch), core::elementNumber(core::Element::TimeStretchButton), 5,
         elementNumber(E::StretchArea)},
        {pageBitNumber(PageBit::SoundGroups), 0, 2, elementNumber(E::SoundGroupArea)}};
    for (const Overlay& o : kOverlays) {
        if (SeiteAktiv(o.bit) && o.bit != state_.ZusatzSeite) {
            state_.ZusatzSeite = static_cast<int16_t>(o.bit);
            // The overlay's button is lit at the moment it becomes the drawn overlay.
            if (o.button) drawing_.Plotaktiv2(o.button);
            b = o.index;
            area = o.area;
        }
    }
    // With no overlay newly shown, nothing is drawn and the list needs a redraw only if the main
    // page changed.
    if (b == 0) {
        listToRedraw = mainChanged;
        return;
    }
    const std::string line = pages_.pageLine(b, 0);
    const std::string file = pages::QuellPfad(layout_.GrafikPfad + line + layout_.LayoutBuchstabe);
    // The picture is reloaded only when its file name differs from the last one (per
    // kit::equalText) or no handle is held; switching back to the same overlay reuses the loaded
    // picture.
    if (!kit::equalText(file, state_.extraPictureFile) || state_.ZusatzBild.hdc == 0) {
        if (state_.ZusatzBild.hdc != 0) pictures_.AClose(state_.ZusatzBild.hdc);
        state_.ZusatzBild = line.empty() ? draw::PictureSet{} : pictures_.ALoad(file);
        state_.extraPictureFile = file;
    }
    // Picture set 1 shares ZusatzBild's handle, so elements marked with set 1 draw from the
    // overlay picture.
    drawing_.state().BildSaetze[1] = state_.ZusatzBild;
    services_.PlayUpdate(2);
    // The overlay's area element is cut at its passive position from the overlay picture.
    if (const pages::ElementEintrag* e = pages_.element(area))
        drawing_.Male(e->ZielX(), e->ZielY(), e->Breite(), e->Hoehe(), state_.ZusatzBild.hdc, e->AusschnittPassivX(),
                      e->AusschnittPassivY());
    services_.PlayUpdate(2);
    AktiviereElemente(state_.ZusatzSeite);
    // True when the main page changed or the sound-group overlay (index 2) was just drawn.
    listToRedraw = mainChanged || b == 2;
}

void PageScene::setStatusText() {
    // For example, tempo 120 shows "120" followed by the unit text, and tempo 0 shows the unit
    // alone.
    const int32_t tempo = services_.songTempo();
    // Formatted "###": no digits for 0.
    drawing_.Textanzeige("Status",
                         (tempo != 0 ? std::to_string(tempo) : std::string()) +
                             services_.textSlot(core::slotNumber(core::TextSlot::TempoUnit)),
                         0);
}

SpurenAnsicht PageScene::arrangerView() const {
    const pages::ArrangerLayout& a = pages_.arranger();
    SpurenAnsicht v;
    v.sampi = drawing_.Sampi();
    // The rows start at the track area (element 99); element 3 is the tile template, whose
    // ZielY is the gap between rows.
    v.firstRowX = a.element99.x + layout_.LayoutX;
    v.firstRowY = a.element99.y + layout_.LayoutY;
    v.windowDC = drawing_.window() ? gui::backingDC(drawing_.window()) : 0;
    v.backgroundDC = drawing_.state().BildSaetze[0].hdc;
    v.pictureX = a.element99.x;
    v.pictureY = a.element99.y;
    v.zeilenAbstand = a.element3.y;
    v.zeilenHoehe = a.ZeilenHoehe;
    v.taktBreite = a.TaktBreite;
    // Without a drum row element, the drum fields keep the defaults of SpurenAnsicht.
    if (const pages::ElementEintrag* d = pages_.element(core::elementNumber(core::Element::DrumRow))) {
        v.drumX = d->ZielX() + layout_.LayoutX;
        v.drumY = d->ZielY() + layout_.LayoutY;
        v.drumPassiveX = d->AusschnittPassivX();
        v.drumPassiveY = d->AusschnittPassivY();
    }
    return v;
}

// With stretchCall, the slider values are first derived from the current source and target tempos;
// in both cases every stretch slider that has a handle gets its value and step.
void PageScene::tempoSliders(bool stretchCall) {
    const core::StretchTempos& d = drawing_.stretchTempos();
    const int32_t b = edition_.BasisTempo;
    if (stretchCall) {
        setWert(core::elementNumber(core::Element::StretchSourceSlider), tempoSliderValue(b, d.SourceBPM));
        setWert(core::elementNumber(core::Element::StretchTargetSlider), tempoSliderValue(b, d.ZielBPM));
    }
    for (int32_t onr : {core::elementNumber(core::Element::StretchSourceSlider),
                        core::elementNumber(core::Element::StretchTargetSlider)}) {
        const pages::ElementEintrag* e = pages_.element(onr);
        if (!e || e->ReglerNr <= 0) continue;
        // The widget gets the value inverted against 32767, so Wert 0 appears as 32767.
        widgets_.ReglerSetWert(e->ReglerNr - 1, 32767 - e->Wert);
        widgets_.ReglerSetAdder(e->ReglerNr - 1, core::stretchSliderStep(b));
    }
    // Only the first call of a switch (step 23) sends the stretch factor; step 25 only pushes the
    // values into the sliders rebuilt by ReglerAktivieren at 24.
    if (!stretchCall) return;
    if (d.ZielBPM <= 0) {
        // A target tempo of 0 would divide by zero: no stretch factor is sent.
        if (!zeroTempoLogged_) sys::debugLog("pages: time-stretch target tempo " + std::to_string(d.ZielBPM) + " ignored");
        // The flag is never cleared here, so the message is logged once for the scene's lifetime.
        zeroTempoLogged_ = true;
        return;
    }
    // The factor is source over target scaled by 16384, rounded and saturated: source 100 and
    // target 125 give 13107.2, sent as 13107.
    services_.REffekt(
        core::engine_effect::StretchRegler,
        kit::saturatingCast<intptr_t>(kit::vbRound(static_cast<double>(d.SourceBPM) * 16384.0 / d.ZielBPM)));
}

// ZeichenTiefe is raised for the whole switch and lowered at the end; AktiviereGruppe nests its
// own raise and may call this again, which closes overlays with NeuerZustand 2.
void PageScene::SzeneAktivieren(std::string_view befehl, int32_t NeuerZustand) {
    draw::DrawState& d = drawing_.state();
    // 1.
    state_.escGuard = false;
    services_.pointer(true);
    ++d.ZeichenTiefe;
    drawing_.BlendFertig();
    // 2-5. The page named is chosen: a main page, or an overlay (mixer, output stage,
    // time-stretch page).
    bool chosen = false;
    // Table pages are tried before added pages. An unknown word chooses nothing, but the switch
    // still runs, which redraws the current pages.
    for (const PageSwitch& p : pageSwitches()) {
        if (!kit::equalText(befehl, p.name)) continue;
        (this->*p.choose)(NeuerZustand);
        chosen = true;
        break;
    }
    for (PageSteps* page : addedPages_) {
        // Once a table page has matched, no added page is chosen, even one with the same word.
        if (chosen || !kit::equalText(befehl, page->word())) continue;
        page->choose(*this, NeuerZustand);
        break;
    }
    // 6.
    if (!SeiteAktiv(pageBitNumber(PageBit::Mixer)) && !SeiteAktiv(pageBitNumber(PageBit::TimeStretch)) &&
        !SeiteAktiv(pageBitNumber(PageBit::OutputStage)) && !SeiteAktiv(pageBitNumber(PageBit::SoundGroups)))
        SPlus(pageBitNumber(PageBit::SoundGroups));
    // 7.
    int32_t c = 0;
    std::vector<std::pair<int32_t, int32_t>> mainPages;
    for (const PageSwitch& p : pageSwitches())
        if (p.pageLine != 0) mainPages.emplace_back(p.bit, p.pageLine);
    // Built-in main pages are searched in page-line order (main 1, pads 3, matrix 6, effect 7),
    // with added pages after them. The last active bit that differs from HauptSeite wins, and c
    // takes its page line; c stays 0 when the main page did not change.
    std::sort(mainPages.begin(), mainPages.end(),
              [](const auto& x, const auto& y) { return x.second < y.second; });
    for (const PageSteps* page : addedPages_) mainPages.emplace_back(page->bit(), page->pageLine());
    for (auto [bit, index] : mainPages) {
        if (SeiteAktiv(bit) && bit != state_.HauptSeite) {
            state_.HauptSeite = static_cast<int16_t>(bit);
            c = index;
        }
    }
    // 8.
    const bool mainChanged = c != 0;
    if (mainChanged) {
        showMainPicture(c);
        const std::string looks = pages_.pageLine(c, 1);
        if (!looks.empty()) {
            G_AInit(layout_.GrafikPfad + looks + layout_.LayoutBuchstabe);
            // Fed once more: the look picture is the largest load of the switch.
            services_.PlayUpdate(2);
        }
        // Resetting the drawn overlay makes overlayChange draw the overlay again over the new main
        // picture.
        state_.ZusatzSeite = 0;
        // Entering steps run after the pictures are loaded and before the elements are drawn lit.
        runPageSteps(8, 8);
        AktiviereElemente(state_.HauptSeite);
        services_.PlayUpdate(2);
        for (const PageSwitch& p : pageSwitches())
            if (p.mainButton != 0 && SeiteAktiv(p.bit)) drawing_.Plotaktiv2(p.mainButton);
        for (PageSteps* page : addedPages_)
            if (SeiteAktiv(page->bit())) drawing_.Plotaktiv2(page->button());
    }
    // 9.
    bool listToRedraw = false;
    overlayChange(mainChanged, listToRedraw);
    // 10.
    if (!SeiteAktiv(pageBitNumber(PageBit::Effect))) services_.Effektstop(core::effect_stop_word::Effect);
    if (!SeiteAktiv(pageBitNumber(PageBit::TimeStretch)) && services_.stretchPreview()) {
        services_.Effektstop(core::effect_stop_word::Always);
        services_.REffekt(core::engine_effect::StretchMode, 0);
        services_.endStretchPreview();
    }
    // A drum loop started on the matrix stops when the matrix is left, unless the transport plays.
    if (!SeiteAktiv(pageBitNumber(PageBit::Matrix)) && !services_.Spielt()) services_.DrumStop();
    // 11. The special edition's style buttons.
    if (edition_.Special()) {
        // The style button is cleared first so that RadioGruppeSetzen redraws it and unlights the
        // rest of the range; it ends at value 1, drawn with Plotaktiv.
        const int32_t styleButton = core::styleButtonOf(services_.StilNummer());
        setWert(styleButton, 0);
        drawing_.Plotpassiv(styleButton);
        RadioGruppeSetzen(styleButton, elementNumber(E::StyleFirst), elementNumber(E::StyleLast));
        setWert(styleButton, 1);
        drawing_.Plotaktiv(styleButton);
        drawing_.BlendFertig();
    }
    // 12.
    if (SeiteAktiv(pageBitNumber(PageBit::SoundGroups)) && listToRedraw && services_.StartFertig()) {
        state_.BlinkGruppe = 0;
        services_.SButt(services_.currentGroup());
    }
    // 13. Tool windows.
    viewsLeftOut();
    // The equaliser stays open only on the pad, effect and output stage pages.
    if (!SeiteAktiv(pageBitNumber(PageBit::Pads)) && !SeiteAktiv(pageBitNumber(PageBit::Effect)) &&
        !SeiteAktiv(pageBitNumber(PageBit::OutputStage)))
        services_.WerkzeugBefehl(core::tool_word::EqualiserOff);
    for (PageSteps* page : addedPages_)
        if (!SeiteAktiv(page->bit())) page->leftOut(*this);
    // 14. Pan controls.
    services_.PanReglerAufbauen(SeiteAktiv(pageBitNumber(PageBit::Main)) ? "main ja" : "main nein");
    services_.PanReglerAufbauen(SeiteAktiv(pageBitNumber(PageBit::Mixer)) ? "mixer ja" : "mixer nein");
    services_.PanReglerAufbauen(SeiteAktiv(pageBitNumber(PageBit::Pads)) ? "drum ja" : "drum nein");
    // 15-17. The arranger's rows of the main page and the matrix.
    if (mainChanged) runPageSteps(15, 17);
    // 18.
    if (mainChanged) {
        services_.setMatrixBarShown(services_.cursorBar());
        services_.HPositionBegrenzen();
        drawing_.Textanzeige("Mix", kit::ucase(services_.MixName()), 0);
    }
    // 19.
    if (services_.Spielt() && !SeiteAktiv(pageBitNumber(PageBit::Pads))) {
        drawing_.PlotaktivSchnell(core::elementNumber(core::Element::PlayButton));
        if (services_.LoopSpielen())
            drawing_.Plotaktiv2Schnell(core::elementNumber(core::Element::LoopButton));
    }
    // 20-22. The effect page, the pad page or the matrix switched in.
    if (mainChanged) runPageSteps(20, 22);
    // 23.
    if (SeiteAktiv(pageBitNumber(PageBit::TimeStretch))) tempoSliders(true);
    // 24.
    services_.PlayUpdate(2);
    ReglerAktivieren();
    // 25.
    if (SeiteAktiv(pageBitNumber(PageBit::TimeStretch))) {
        drawing_.Textanzeige("TimeStretchOrginal", "", 0);
        drawing_.Textanzeige("TimeStretchZiel", "", 0);
        tempoSliders(false);
    }
    // 26.
    services_.SpurNummernZeigen();
    // 27.
    if (mainChanged &&
        (SeiteAktiv(pageBitNumber(PageBit::Pads)) || SeiteAktiv(pageBitNumber(PageBit::Effect))))
        services_.WerkzeugBefehl(core::tool_word::EqualiserOn);
    // 28.
    services_.WerkzeugBefehl(
        SeiteAktiv(pageBitNumber(PageBit::SoundGroups)) && services_.ExplorerGruppe() ? core::tool_word::ExplorerOn
                                                                                 : core::tool_word::ExplorerOff);
    // 29.
    if (SeiteAktiv(pageBitNumber(PageBit::Effect))) drawing_.updateWindow();
    services_.WerkzeugBefehl(core::tool_word::EffectsOff);
    viewsShown(29);
    // 30-31. A feature's page or the main page switched in.
    if (mainChanged) runPageSteps(30, 31);
    if (SeiteAktiv(pageBitNumber(PageBit::OutputStage)))
        services_.WerkzeugBefehl(core::tool_word::EqualiserOn);
    --d.ZeichenTiefe;
    services_.pointer(false);
    // Only while playing.
    if (services_.Spielt()) services_.RWaveParam(50, 0);
}

// ---- elements and groups ----

void PageScene::AktiviereElemente(int32_t szene) {
    const pages::ElementTabelle& t = pages_.elements();
    for (int32_t onr = 1; onr <= t.HoechsteObjektNummer(); ++onr) {
        const pages::ElementEintrag* e = t.at(onr);
        if ((e->Seiten & szene) <= 0) continue;
        switch (e->Typ) {
            case 4:
            case 5:
                if (e->Wert != 0) drawing_.Plotaktiv2(onr);
                break;
            case 6:
            case 7:
            case 9:
                if (e->Wert == 1) drawing_.PlotaktivSchnell(onr);
                if (e->Wert == 2) drawing_.Plotaktiv2(onr);
                break;
            default:
                break;
        }
    }
}

// Sets onr to 2 and every other nonzero button in von..bis to 0, drawing only what changed. For
// example, with 10..12, onr 11, and 10 lit, 10 goes passive and 11 lights, while 12 is untouched.
void PageScene::RadioGruppeSetzen(int32_t onr, int32_t von, int32_t bis) {
    for (int32_t i = von; i <= bis; ++i) {
        if (i == onr) {
            if (wert(i) != 2) {
                setWert(i, 2);
                drawing_.Plotaktiv2Schnell(i);
            }
        } else if (wert(i) != 0) {
            setWert(i, 0);
            drawing_.Plotpassiv(i);
        }
    }
}

// Records the group to blink and when the blink started, then lights onr (except in the Rilo3
// edition). Drum group buttons form one range and sound group buttons another.
void PageScene::AktiviereGruppe(int32_t onr, int16_t umschalt, std::string_view modus) {
    draw::DrawState& d = drawing_.state();
    state_.BlinkGruppe = static_cast<int16_t>(onr);
    ++d.ZeichenTiefe;
    state_.BlinkStart = services_.now();
    if (!edition_.Rilo3()) drawing_.Plotaktiv2(onr);
    const bool drum = onr >= elementNumber(E::DrumGroupFirst) && onr <= elementNumber(E::DrumGroupLast);
    const int32_t von = drum ? elementNumber(E::DrumGroupFirst) : elementNumber(E::SoundGroupFirst),
                  bis = drum ? elementNumber(E::DrumGroupLast) : elementNumber(E::SoundGroupLast);
    // Buttons of a group range are drawn passive only while that range is on screen: drum groups
    // on the pad page, sound groups on the sound-group or time-stretch overlay.
    const bool shown = drum ? SeiteAktiv(pageBitNumber(PageBit::Pads))
                            : (SeiteAktiv(pageBitNumber(PageBit::SoundGroups)) ||
                               SeiteAktiv(pageBitNumber(PageBit::TimeStretch)));
    for (int32_t i = von; i <= bis; ++i) {
        // Every button of the range is zeroed, and onr is set to 1 afterwards.
        if (wert(i) == 1 && i != onr && shown) drawing_.Plotpassiv(i);
        setWert(i, 0);
    }
    setWert(onr, 1);
    // A nonzero umschalt closes each open overlay through a nested switch with NeuerZustand 2.
    if (umschalt != 0) {
        if (SeiteAktiv(pageBitNumber(PageBit::TimeStretch))) SzeneAktivieren("TimeStretchbild", 2);
        if (SeiteAktiv(pageBitNumber(PageBit::Mixer))) SzeneAktivieren("Mixerbild", 2);
        if (SeiteAktiv(pageBitNumber(PageBit::OutputStage))) SzeneAktivieren("Boostbild", 2);
    }
    // Drum buttons map to groups 12 to 17 through kDrumGroupButtonBase, and sound buttons count
    // from 0 at SoundGroupFirst.
    const int32_t gruppe = drum ? onr - kDrumGroupButtonBase : onr - elementNumber(E::SoundGroupFirst);
    // In "save" mode the sample selection is kept only when the group does not change.
    const bool keep = kit::equalText(modus, "save") && gruppe == services_.currentGroup();
    if (!keep) services_.SampleAuswahlLeeren();
    services_.SButt(gruppe);
    --d.ZeichenTiefe;
}

// On the pad page, a current group of 12 to 17 selects its drum button, and anything else selects
// the stored DrumGruppenKnopf. Elsewhere, groups 0 to 12 map to SoundGroupFirst + group (group 3
// gives SoundGroupFirst + 3), and anything else selects GruppenKnopf.
void PageScene::reactivateGroup() {
    const int32_t gruppe = services_.currentGroup();
    int32_t onr = 0;
    if (SeiteAktiv(pageBitNumber(PageBit::Pads)))
        onr = gruppe >= 12 && gruppe <= 17 ? kDrumGroupButtonBase + gruppe : state_.DrumGruppenKnopf;
    else
        onr = gruppe >= 0 && gruppe <= 12 ? elementNumber(E::SoundGroupFirst) + gruppe : state_.GruppenKnopf;
    AktiviereGruppe(onr, 0, "");
}

bool PageScene::InGruppe(int32_t num, int32_t gruppe) const {
    // SampleBereiche: library, user samples, drum grooves, sound kits, extended library.
    static constexpr std::pair<int32_t, int32_t> kSampleBereiche[] = {
        {1, 1999}, {10200, 12999}, {7200, 10199}, {2000, 7199}, {13000, INT32_MAX}};
    // Ranges are inclusive and indexed by gruppe: num 8000 lies in group 2 (7200..10199), and a
    // gruppe outside 0..4 is never matched.
    if (gruppe < 0 || gruppe > 4) return false;
    return num >= kSampleBereiche[gruppe].first && num <= kSampleBereiche[gruppe].second;
}

// ---- page sliders ----

void PageScene::ReglerAktivieren() {
    // Sliders are rebuilt from scratch on each call; the old handles are closed first so no two
    // widgets serve one element.
    if (state_.ReglerAktiv) ReglerCloseAll();
    state_.ReglerAktiv = true;
    widgets_.setsampi(drawing_.Sampi());
    const gui::HWND window = drawing_.window();
    const int32_t windowDC = window ? gui::backingDC(window) : 0;
    pages::ElementTabelle& t = pages_.elements();
    for (int32_t onr = 1; onr <= t.HoechsteObjektNummer(); ++onr) {
        pages::ElementEintrag* e = t.at(onr);
        // Only slider elements on a page currently in SeitenMaske get a widget.
        if ((e->Seiten & state_.SeitenMaske) == 0 || !isSlider(e->Typ)) continue;
        const bool quick = e->Typ == 10;
        widgets::ReglerStruct r;
        r.AusgabeHDC = r.ZielHDC = windowDC;
        // Quick sliders get FixFlag 0 and the shared quick background; plain sliders get -1 and a
        // cutout of their element from the picture set they name.
        r.FixFlag = quick ? 0 : -1;
        if (quick) {
            r.RHintergrundHDC = state_.QReglerBild.hdc;
            r.RHintergrundBreite = state_.QReglerBild.width;
            r.RHintergrundHoehe = state_.QReglerBild.height;
        } else {
            r.RHintergrundHDC = drawing_.state().BildSaetze[e->BildSatz == 1 ? 1 : 0].hdc;
            r.RHintergrundBreite = e->Breite();
            r.RHintergrundHoehe = e->Hoehe();
            r.RHintergrundXPos = e->AusschnittPassivX();
            r.RHintergrundYPos = e->AusschnittPassivY();
        }
        r.ZielBreite = r.ClickPosBreite = e->Breite();
        r.ZielHoehe = r.ClickPosHoehe = e->Hoehe();
        r.ZielXPos = r.XClickPos = e->ZielX() + layout_.LayoutX;
        r.ZielYPos = r.YClickPos = e->ZielY() + layout_.LayoutY;
        // The knob picture comes from the element's Bild entry; without one, the knob size stays
        // at its default.
        if (const pages::PictureEntry* knob = pages_.pictures().at(e->Bild)) {
            r.RKopfHDC = knob->picture.hdc;
            r.RKopfBreite = knob->picture.width;
            r.RKopfHoehe = knob->picture.height;
        }
        // The background is widened to the knob's size so the knob never reaches beyond it.
        r.RHintergrundBreite = std::max(r.RHintergrundBreite, r.RKopfBreite);
        r.RHintergrundHoehe = std::max(r.RHintergrundHoehe, r.RKopfHoehe);
        r.RAktWert = e->Wert;
        if (quick) {
            r.ReglerDX = state_.QReglerBild.width;
            // A quick slider travels the height of its picture minus the inset at both ends.
            r.ReglerDY = state_.QReglerBild.height - 2 * pages_.QAbstand();
        } else {
            r.ReglerDX = e->Breite();
            r.ReglerDY = e->Hoehe();
        }
        r.RAddWert = 5000;
        r.MainHWND = window;
        const int16_t handle = widgets_.ReglerInit(r);
        // ReglerNr holds the handle plus 1, so 0 means no widget: handle 0 gives 1, and a negative
        // handle gives 0.
        e->ReglerNr = handle + 1 > 0 ? handle + 1 : 0;
        // The reverse map from handle to element number is filled only for handles that fit
        // ReglerObjekt.
        if (handle >= 0 && handle < static_cast<int16_t>(state_.ReglerObjekt.size()))
            state_.ReglerObjekt[static_cast<size_t>(handle)] = static_cast<int16_t>(onr);
    }
}

// Every slider with a handle is closed and its ReglerNr reset to 0, so later calls through
// ReglerNr skip it.
void PageScene::ReglerCloseAll() {
    pages::ElementTabelle& t = pages_.elements();
    for (int32_t onr = 1; onr <= t.HoechsteObjektNummer(); ++onr) {
        pages::ElementEintrag* e = t.at(onr);
        if (!isSlider(e->Typ) || e->ReglerNr <= 0) continue;
        widgets_.ReglerClose(e->ReglerNr - 1);
        e->ReglerNr = 0;
    }
}

}  // namespace yx::ui::scene
