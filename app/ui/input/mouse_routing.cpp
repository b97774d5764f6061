/*
 * Turns the windows layer's mouse events into program actions. press, move and release round the
 * coordinates with eventPixel and hand them to FMouseDown, FMouseMove and FMouseUp. These offer
 * each event in a fixed order to the sliders, the sample edit view, the LED matrix, the page
 * elements (in page coordinates, less the layout offset) and finally the arranger. The pressed
 * element with its press point, and the rollover element in words, carry state between the phases:
 * a press records the element and release uses and clears it. doubleClick and the drag handlers
 * work on the song view alone.
 */
#include "app/ui/input/mouse_routing.h"
#include "app/core/command_words.h"

#include "app/core/element_ids.h"

#include <cmath>
#include <cstdlib>

#include "platform/kit/required.h"

namespace yx::ui::input {

using E = core::Element;
using core::elementNumber;

namespace {

using pages::ElementEintrag;
using pages::ElementType;

using core::PageBit;
using core::pageBitNumber;
// QuitButton2 gets no pressed picture when pressed; see the rollover branch in MausDownObj.
constexpr int32_t kRuler = elementNumber(E::BarRuler), kKeepsLook = elementNumber(E::QuitButton2);
constexpr int32_t kLeftButton = 1;

// Compares the stored int16 type with each listed type in turn.
bool typeIs(const ElementEintrag& e, std::initializer_list<ElementType> types) {
    for (ElementType t : types)
        if (e.Typ == static_cast<int16_t>(t)) return true;
    return false;
}

}  // namespace

// 12.5 gives 12, 13.5 gives 14, 40000 gives 32767, and NaN or infinity gives 0.
int32_t eventPixel(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = std::nearbyint(v);  // the default rounding mode: halves to even
    if (r < -32768) return -32768;
    if (r > 32767) return 32767;
    return static_cast<int32_t>(r);
}

// Checked once at construction, so the handlers read and call the flags without testing them.
void requireStartFlags(const StartFlags& f) {
    kit::requireHook(f.SplashAktiv, "StartFlags", "SplashAktiv");
    kit::requireHook(f.ErsteAktivierung, "StartFlags", "ErsteAktivierung");
    kit::requireHook(f.StartFertig, "StartFlags", "StartFertig");
    kit::requireHook(f.pressDuringShutDown, "StartFlags", "pressDuringShutDown");
    kit::requireHook(f.shuttingDown, "StartFlags", "shuttingDown");
    kit::requireHook(f.shutDownBegun, "StartFlags", "shutDownBegun");
}

MouseRouting::MouseRouting(RoutingContext c) : c_(std::move(c)) {
    requireStartFlags(c_.flags);
    kit::requireHook(c_.OUpKlick, "RoutingContext", "OUpKlick");
    kit::requireHook(c_.KontextKlick, "RoutingContext", "KontextKlick");
}

const core::Layout& MouseRouting::layout() const { return c_.commands.context().layout; }

// Read afresh on every call, because a click command may switch pages during one event.
int32_t MouseRouting::mask() const { return c_.commands.context().looks.SeitenMaske(); }

bool MouseRouting::hit(const ElementEintrag& e, int32_t x, int32_t y) const {
    // Right edge exclusive, bottom edge inclusive.
    return x >= e.ZielX() && y >= e.ZielY() && x < e.ZielX() + e.Breite() && y <= e.ZielY() + e.Hoehe();
}

// ---- press ----

void MouseRouting::press(int32_t button, int32_t shift, double x, double y) {
    // A new press first forgets any earlier pressed element.
    GedruecktesObjekt = 0;
    c_.flags.pressDuringShutDown();
    commands::CommandContext& k = c_.commands.context();
    // A pending tempo-conversion question is asked now; while it stays pending the press
    // goes no further.
    if (k.sound.conversionPending() && k.sound.KonvertFrage()) return;
    // The raw coordinates are kept for the click-distance test in release.
    downX_ = x;
    downY_ = y;
    FMouseDown(button, shift, eventPixel(x), eventPixel(y));
}

void MouseRouting::FMouseDown(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    commands::CommandState& st = c_.commands.state;
    if (k.looks.tooltipShown()) k.looks.HilfeTextVerstecken();
    // A passing note goes at the next press wherever it lands.
    if (st.ExplorerGruppe) k.play.WerkzeugBefehl(core::tool_word::ExplorerNoteOff);
    if (flag(c_.flags.SplashAktiv)) {
        *c_.flags.SplashAktiv = false;
        return;
    }
    if (st.ExternerDialogOffen) {
        st.ExternerDialogOffen = false;
        k.window.DLG_CloseExternal();
    }
    k.view.SampiAus();
    st.GehaltenesObjekt = 0;
    k.view.clearClickedBarCell();
    // The page-relative point is stored before the early exits, so it follows even a press ignored
    // below.
    SeitenMausX = static_cast<int16_t>(x - layout().LayoutX);
    SeitenMausY = static_cast<int16_t>(y - layout().LayoutY);
    // During the first activation, or at exactly (0, 0), the press ends here.
    if (flag(c_.flags.ErsteAktivierung) || (x == 0 && y == 0)) return;

    // With the request cleared, the release can play a preview only if something during this press
    // sets it again.
    c_.words.VorhoerSample = 0;
    c_.words.VorhoerAnfrage = false;
    k.view.clearPressTrims();
    MausDownX = x;
    MausDownY = y;

    // Sliders first.
    const int16_t h = c_.widgets.MouseDown(Button, Shift, x, y);
    // h is a slider handle. When SetRegler takes it, LoeschenAus runs and nothing else sees the
    // press.
    if (k.sound.SetRegler(h)) {
        c_.commands.LoeschenAus();
        return;
    }
    // The sample edit view's markers and volume handle.
    if ((mask() & pageBitNumber(PageBit::Main)) && c_.widgets.SEMouseDown(Button, Shift, x, y) != 0) return;
    // Runs only for presses that neither a slider nor the sample edit view took.
    k.play.SofortAus(core::stop_word::QuickSliderOnly);
    // The LED matrix.
    if (mask() & pageBitNumber(PageBit::Matrix)) {
        // A matrix hit refreshes the cursor bar's LEDs and plays the matrix.
        if (c_.widgets.MatrixMouseDown(Button, Shift, x, y) >= 0) {
            k.sound.GetTaktLeds(k.view.CursorTakt(), 0);
            k.sound.PlayMatrix();
            return;
        }
    }
    // The page elements.
    if (MausDownObj(Button, Shift, x - layout().LayoutX, y - layout().LayoutY)) return;
    arrangerPress(Button, Shift, x, y);
    // Any press but Shift alone (exactly 1) clears a sample selection; Shift+Ctrl clears it too.
    if (Shift != 1 && k.view.samplesSelected()) {
        k.view.SampleAuswahlLeeren();
        k.view.SButtCurrent();
    }
}

void MouseRouting::arrangerPress(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    bool drumOnly = false;
    // The arranger takes the whole main page, the matrix page below a third of the layout height
    // and the sound-groups page below half. A layout height of 768 gives window y above 256 and
    // above 384.
    if (mask() & pageBitNumber(PageBit::Main)) {
        drumOnly = false;
    } else if (((mask() & pageBitNumber(PageBit::Matrix)) && y > layout().LayoutHoehe / 3) ||
               ((mask() & pageBitNumber(PageBit::SoundGroups)) && y > layout().LayoutHoehe / 2)) {
        drumOnly = true;
    } else {
        return;
    }
    // The top bar (its fields, meters and the gaps between its buttons) lies above the bar
    // ruler and is no part of the arranger: a press there moves no play cursor, starts no band.
    if (const ElementEintrag* ruler = k.elements.at(kRuler); ruler && y - layout().LayoutY < ruler->ZielY())
        return;
    // When no ruler entry exists the top-bar test is skipped. Erase mode sends the press to the
    // eraser instead of the track view.
    if (c_.commands.state.Radiermodus)
        k.view.RadiererMausDown(Button, Shift, x, y);
    else
        k.view.SpurenMausDown(Button, Shift, x, y, drumOnly);
}

bool MouseRouting::MausDownObj(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    // takeListRefreshRequest is called first, so the request is consumed on every page; the list
    // refresh runs only on the sound-groups page.
    if (k.view.takeListRefreshRequest() && (mask() & pageBitNumber(PageBit::SoundGroups)))
        k.view.SButtCurrent();
    const Press p{Button, Shift, x, y};
    bool result = false;
    bool buttonHit = false;
    int32_t pages = mask();
    const int32_t highest = k.elements.HoechsteObjektNummer();
    // Elements are tried in number order. Special elements all get the click and the loop goes on;
    // the first button hit ends it.
    for (int32_t onr = 1; onr <= highest; ++onr) {
        ElementEintrag* e = k.elements.at(onr);
        if (!e || (e->Seiten & pages) == 0) continue;
        if (!typeIs(*e, {ElementType::Special, ElementType::RollOverButton, ElementType::OnOffRollOverButton,
                         ElementType::OnOffButton, ElementType::RadioButton, ElementType::Button}))
            continue;
        if (!hit(*e, x, y)) continue;
        // A hit on the bar ruler never marks the press as taken, so the arranger still gets it.
        if (onr != kRuler) result = true;
        if (e->Typ == static_cast<int16_t>(ElementType::Special)) {
            c_.commands.OKlick(onr, p);
            pages = mask();  // the command may have switched pages
            continue;
        }
        buttonHit = true;
        // A button acts on the left button only, as a user of any desktop program expects: a
        // right or middle press on it is taken and changes nothing.
        if (Button != kLeftButton) break;
        // An on/off rollover button that is on switches off at the press. Any other rollover
        // button is drawn pressed, set to 1 and recorded with its point for the release.
        if (typeIs(*e, {ElementType::RollOverButton, ElementType::OnOffRollOverButton})) {
            if (e->Typ == static_cast<int16_t>(ElementType::OnOffRollOverButton) && e->Wert == 1) {
                k.looks.Plotpassiv(onr);
                e->Wert = 0;
            } else {
                if (onr != kKeepsLook) k.looks.Plotaktiv2(onr);
                e->Wert = 1;
                GedruecktesObjekt = onr;
                GedruecktX = static_cast<int16_t>(x);
                GedruecktY = static_cast<int16_t>(y);
            }
        } else if (e->Typ == static_cast<int16_t>(ElementType::OnOffButton) && e->Wert != 0) {
            k.looks.Plotpassiv(onr);
            e->Wert = 0;
        } else {
            k.looks.Plotaktiv(onr);
            e->Wert = 1;
            GedruecktesObjekt = onr;
            GedruecktX = static_cast<int16_t>(x);
            GedruecktY = static_cast<int16_t>(y);
        }
        // The element stops being the rollover one, so the next move does not count it as
        // highlighted.
        if (c_.words.RollOverObjekt == onr) c_.words.RollOverObjekt = 0;
        c_.commands.OKlick(onr, p);
        break;
    }
    // Only when no button was hit are the four areas tested, by bounds alone; each one containing
    // the point is clicked.
    if (!buttonHit) {
        // Four click areas tested on every page, whatever their page bits and type.
        for (int32_t onr : {elementNumber(E::BarForwardButton2), elementNumber(E::BarBackButton2),
                            elementNumber(E::ListUpButton), elementNumber(E::ListDownButton)}) {
            const ElementEintrag* e = k.elements.at(onr);
            if (!e) continue;
            // Unlike hit, this test includes the right edge.
            if (x >= e->ZielX() && y >= e->ZielY() && x <= e->ZielX() + e->Breite() && y <= e->ZielY() + e->Hoehe()) {
                c_.commands.OKlick(onr, p);
                result = true;
                buttonHit = true;
            }
        }
    }
    // Otherwise the sample list, the context-click callback, the bar cells and the drum texts get
    // the press in turn. TaktKlick runs whenever the first two did not take the press.
    if (buttonHit) return result;
    if (k.view.SampleKlick(Button, Shift, x, y) == -1) return true;
    if (c_.KontextKlick(Button, Shift, x, y)) return true;
    k.view.TaktKlick(Button, Shift, x, y);
    // A zero from DrumTextKlick leaves result as the special elements set it; any other value
    // takes the press.
    if (k.sound.DrumTextKlick(Button, Shift, x, y) == 0) return result;
    return true;
}

// ---- move ----

void MouseRouting::move(int32_t button, int32_t shift, double x, double y) {
    commands::CommandContext& k = c_.commands.context();
    commands::CommandState& st = c_.commands.state;
    // A move with no button held ends a press whose release never arrived.
    if (GedruecktesObjekt != 0 && button == 0) GedruecktesObjekt = 0;
    const int64_t now = k.window.nowMs();
    // Before WarteCursorBis, each move calls ASetCur(1) then ASetCur(0). The first move after it
    // calls ASetCur(1) once and clears the deadline; 0 means no deadline.
    if (now < st.WarteCursorBis) {
        k.engine.ASetCur(1);
        k.engine.ASetCur(0);
    } else if (st.WarteCursorBis > 0) {
        k.engine.ASetCur(1);
        st.WarteCursorBis = 0;
    }
    FMouseMove(button, shift, eventPixel(x), eventPixel(y));
}

void MouseRouting::FMouseMove(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    const bool erase = c_.commands.state.Radiermodus;
    if (Button == 0 && k.view.sampiVisible()) k.view.SampiAus();
    auto arrangerMove = [&] {
        if (erase)
            k.view.LoescheUnterMaus(Button, Shift, x, y);
        else
            k.view.SpurenMausMove(Button, Shift, x, y);
    };
    // On the main page the sample edit view's drag comes first. Its left, right and volume values
    // are only marked here and are committed at release.
    if (mask() & pageBitNumber(PageBit::Main)) {
        if (c_.widgets.SEMouseMove(Button, Shift, x, y) != 0) {
            k.view.markEditedPlacement(c_.widgets.SEGetLinks(), c_.widgets.SEGetRechts(), c_.widgets.SEGetVolume());
            return;
        }
        arrangerMove();
    } else if (((mask() & pageBitNumber(PageBit::Matrix)) && y > layout().LayoutHoehe / 3) ||
               ((mask() & pageBitNumber(PageBit::SoundGroups)) && y > layout().LayoutHoehe / 2)) {
        arrangerMove();
    }
    // Matrix, slider and rollover handling wait for the end of start-up; the arranger moves above
    // do not.
    if (flag(c_.flags.ErsteAktivierung) || !flag(c_.flags.StartFertig)) return;
    // The matrix gets no moves while the drag picture shows.
    if ((mask() & pageBitNumber(PageBit::Matrix)) && !k.view.sampiVisible()) {
        if (c_.widgets.MatrixMouseMove(Button, Shift, x, y) >= 0) {
            k.sound.GetTaktLeds(k.view.CursorTakt(), 0);
            return;
        }
    }
    // Sliders follow only with the left button held.
    if (Button == 1) {
        const int16_t h = c_.widgets.MouseMove(Button, Shift, x, y);
        if (k.sound.SetRegler(h)) return;
    }
    // Elements get page coordinates; SampiBewegen gets window coordinates.
    MausMoveObj(Button, Shift, x - layout().LayoutX, y - layout().LayoutY);
    k.view.SampiBewegen(Button, Shift, x, y);
}

void MouseRouting::MausMoveObj(int32_t, int32_t, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    // At most one rollover button is highlighted, held in RollOverObjekt (0 means none); the first
    // hit button in number order decides.
    bool counted = false;
    const int32_t pages = mask();
    const int32_t highest = k.elements.HoechsteObjektNummer();
    for (int32_t onr = 1; onr <= highest; ++onr) {
        ElementEintrag* e = k.elements.at(onr);
        if (!e || (e->Seiten & pages) == 0 ||
            !typeIs(*e, {ElementType::RollOverButton, ElementType::OnOffRollOverButton}))
            continue;
        if (!hit(*e, x, y)) continue;
        counted = true;
        // Still over the highlighted button: nothing to redraw.
        if (onr == c_.words.RollOverObjekt) break;
        if (c_.words.RollOverObjekt > 0) k.looks.WiederherstelleFeld(c_.words.RollOverObjekt);
        c_.words.RollOverObjekt = 0;
        // A button that is on is not highlighted, so its on picture stays.
        if (e->Wert != 0) break;
        c_.words.RollOverObjekt = static_cast<int16_t>(onr);
        k.looks.Plotaktiv(onr);
        break;
    }
    // Over no rollover button, the old field is restored.
    if (!counted && c_.words.RollOverObjekt > 0) {
        k.looks.WiederherstelleFeld(c_.words.RollOverObjekt);
        c_.words.RollOverObjekt = 0;
    }
}

// ---- release ----

void MouseRouting::release(int32_t button, int32_t shift, double x, double y, int32_t held) {
    commands::CommandContext& k = c_.commands.context();
    // The bar and list steps repeat only while their button stays down. A move with no
    // button held stops them too, but after a click over a page whose view lies in a child
    // window (the visualiser's) no move may reach this window, and the view would run on.
    if (held == 0) k.view.stopAutoRepeat();
    // With a conversion pending nothing else happens, and the pressed element stays recorded.
    if (k.sound.conversionPending()) return;
    FMouseUp(button, shift, eventPixel(x), eventPixel(y));
    // Cleared only after FMouseUp, which used it to move the release to the press point.
    GedruecktesObjekt = 0;
    // A preview needs a request from the press, no erase mode, and a pointer moved less than 2
    // pixels each way in raw coordinates. A press at (100, 100) with a release at (101.5, 100)
    // plays; a release at (102, 100) does not.
    if (c_.words.VorhoerSample > 0 && c_.words.VorhoerAnfrage && !c_.commands.state.Radiermodus && std::abs(x - downX_) < 2 &&
        std::abs(y - downY_) < 2) {
        k.sound.SampleVorhoeren();
        c_.words.VorhoerSample = 0;
    }
}

void MouseRouting::FMouseUp(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    const bool erase = c_.commands.state.Radiermodus;
    // During the first activation or while the splash shows, the release is ignored.
    if (flag(c_.flags.ErsteAktivierung) || flag(c_.flags.SplashAktiv)) return;
    // h >= 0 is a slider handle, and the release then goes no further.
    const int16_t h = c_.widgets.MouseUp(Button, Shift, x, y);
    if (h >= 0) {
        // QuickRegler holds the handle plus 1, so 0 means no quick slider. A matching slider is
        // closed and the sample edit view redrawn.
        if (QuickRegler == h + 1) {
            k.looks.BlendFertig();
            c_.widgets.ReglerClose(h);
            QuickRegler = 0;
            c_.widgets.SEDraw(2);
        }
        return;
    }
    // Elements get page coordinates; the sample edit view and the track view get window
    // coordinates.
    if (MausUpObj(Button, Shift, x - layout().LayoutX, y - layout().LayoutY)) return;
    if (mask() & pageBitNumber(PageBit::Main)) {
        // A sample edit drag is committed here, after its values were only marked during moves.
        if (c_.widgets.SEMouseUp(Button, Shift, x, y) != 0) {
            k.view.commitEditedPlacement(c_.widgets.SEGetLinks(), c_.widgets.SEGetRechts(), c_.widgets.SEGetVolume());
            k.view.ZSpuren();
            return;
        }
        if (erase)
            k.view.SpurModusZuruecksetzen();
        else
            k.view.SpurenMausUp(Button, Shift, x, y, false);
    } else if (((mask() & pageBitNumber(PageBit::Matrix)) && y > layout().LayoutHoehe / 3) ||
               ((mask() & pageBitNumber(PageBit::SoundGroups)) && y > layout().LayoutHoehe / 2)) {
        if (erase)
            k.view.SpurModusZuruecksetzen();
        else
            k.view.SpurenMausUp(Button, Shift, x, y, true);
    }
    // Once start-up is done, the drop and the frame-shape hiding run after every release that got
    // this far.
    if (flag(c_.flags.StartFertig)) {
        k.view.SampleDrop(Button, Shift, x, y);
        k.view.hideFrameShape();
    }
}

bool MouseRouting::MausUpObj(int32_t Button, int32_t Shift, int32_t x, int32_t y) {
    commands::CommandContext& k = c_.commands.context();
    // A release after a recorded press is tested at the press point, so the pressed button gets
    // its release even when the pointer moved away.
    if (GedruecktesObjekt != 0) {
        x = GedruecktX;
        y = GedruecktY;
    }
    const Press p{Button, Shift, x, y};
    bool result = false;
    bool released = false;
    const bool dragPicture = k.view.sampiVisible();
    const int32_t pages = mask();
    const int32_t highest = k.elements.HoechsteObjektNummer();
    // Every hit button gets OUpKlick, not only the first; result is true when any of them returns
    // nonzero. Radio buttons and special elements are not tried.
    for (int32_t onr = 1; onr <= highest; ++onr) {
        ElementEintrag* e = k.elements.at(onr);
        if (!e || (e->Seiten & pages) == 0) continue;
        if (!typeIs(*e, {ElementType::RollOverButton, ElementType::OnOffRollOverButton, ElementType::OnOffButton,
                         ElementType::Button}))
            continue;
        // The release of a right or middle press is none of a button's (its press was not either).
        if (!hit(*e, x, y) || Button != kLeftButton) continue;
        // Only plain and rollover buttons are drawn released here, and only until one element
        // counts as released; on/off kinds keep the state set at press.
        if (typeIs(*e, {ElementType::RollOverButton, ElementType::Button}) && e->Wert != 0 && !released) {
            k.looks.Plotpassiv(onr);
            e->Wert = 0;
            if (c_.words.RollOverObjekt == onr) c_.words.RollOverObjekt = 0;
        }
        if (c_.OUpKlick(onr, p) != 0) result = true;
        // In a special edition while the drag picture shows, a hit does not count as released.
        // Later hits are still drawn released, and the empty-area release below still follows.
        if (!(k.edition.Special() && dragPicture)) released = true;
    }
    const bool kolboEffectDrag = k.edition.Kind == core::EditionKind::Kolbo && dragPicture &&
                                 (mask() & pageBitNumber(PageBit::Effect));
    // NoElement gets the release when no element counted as released. In the Kolbo edition it also
    // gets a drag picture released on the effect page.
    if (!released || kolboEffectDrag) c_.OUpKlick(elementNumber(E::NoElement), p);
    return result;
}

// ---- double click and drags from outside ----

void MouseRouting::doubleClick() {
    commands::CommandContext& k = c_.commands.context();
    if (c_.flags.shuttingDown()) return;
    // Outside erase mode, a pending sample preview takes the double click instead of the bar
    // cells.
    if (c_.words.VorhoerSample > 0 && !c_.commands.state.Radiermodus) {
        k.sound.SampleVorhoeren();
        k.window.normalPointer();
        return;
    }
    const int32_t b = k.view.GeklickteTaktZelle();
    // b is the clicked bar cell, counted from 1; 0 or less means none.
    if (b <= 0) return;
    const int32_t first = k.view.ErsterTakt();
    int32_t now = first;
    // Cell 1 pages back a view plus one bar, clamped at 0, and puts the cursor there: first bar 50
    // with 20 visible gives 29.
    if (b == 1) {
        now = std::max(0, first - (k.view.SichtbareTakte() + 1));
        k.view.setFirstBar(now);
        k.view.setCursorBar(now);
    } else {
        // Any other cell moves the view b - 1 bars forward, clamped so the view still fills, and
        // puts the cursor b - 1 bars past the new first bar. First bar 10, b 5, 100 bars and 20
        // visible give first 14 and cursor 18.
        now = std::min(first + b - 1, std::max(0, k.view.MaxTakte() - k.view.SichtbareTakte()));
        k.view.setFirstBar(now);
        k.view.setCursorBar(now + b - 1);
    }
    k.view.HPositionBegrenzen();
    // Tracks are redrawn only when the view moved.
    if (now != first) k.view.ZSpuren();
}

bool MouseRouting::dragOver(const DragData& data) {
    commands::CommandContext& k = c_.commands.context();
    // No new drag starts while one is running.
    if (k.view.IsDragging()) return false;
    std::string name;
    bool taken = false;
    // Files win over text; the first file name longer than 3 characters is taken and the others
    // ignored.
    if (!data.files.empty()) {
        for (const std::string& f : data.files)
            if (f.size() > 3) {
                name = f;
                taken = true;
                break;
            }
    } else if (!data.text.empty()) {
        name = data.text;
        taken = true;
    }
    if (!taken) return false;
    // Only the main page takes drags.
    if (!(mask() & pageBitNumber(PageBit::Main))) return false;
    // The name is only shown and handed over as text.
    k.view.StarteSampleDrag(name);
    return true;
}

void MouseRouting::dropWithoutDragOver(const DragData& data, int32_t x, int32_t y) {
    // A drop with no preceding drag-over starts the drag itself, then drops at the given point.
    // Nothing happens when dragOver refuses.
    if (!dragOver(data)) return;
    c_.commands.context().view.DropEreignis(x, y);
}

}  // namespace yx::ui::input
