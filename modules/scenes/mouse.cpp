// The mouse on scenes: the hit test, the press with the toggle, radio, push, slider,
// scroller and matrix steps and the element's command list, the move with the rollover
// pictures and the window move, and the release that ends every drag.
#include "modules/scenes/scene_module.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::scenes {

namespace {
// True when word occurs anywhere in s, ignoring case; inStr gives a position from 1 on, or 0 when
// the word is absent.
bool has(const std::string& s, const char* word) { return kit::inStr(s, word, kit::Compare::Text) > 0; }
// The scratch tool's right platter, whose record the live scratch moves.
constexpr const char* kHeldPlatter = "TURNTABLECENTER_R";
Long roundedLong(double v) {
    // The rounding result is ignored; out starts at 0.
    Long out = 0;
    (void)kit::roundToLong(v, out);
    return out;
}
}  // namespace

// Index 0 is never tested, and the edges do not count as inside. A hit marked "last" returns at
// once. Otherwise the highest-indexed "second" hit beats every "first" hit, and an element with
// any other order is never found. The method returns 0 when nothing matches.
Long SceneModule::FindeElement(float x, float y) const {
    Long firstHit = 0, secondHit = 0;
    const auto& t = ctx_.store.Buttons;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const SkinElement& e = t[i];
        if (!(e.left < x && x < static_cast<double>(e.left) + e.width && e.top < y &&
              y < static_cast<double>(e.top) + e.height))
            continue;
        if (kit::equalText(e.order, "last")) return static_cast<Long>(i);
        if (kit::equalText(e.order, "second"))
            secondHit = static_cast<Long>(i);
        else if (kit::equalText(e.order, "first"))
            firstHit = static_cast<Long>(i);
    }
    return secondHit != 0 ? secondHit : firstHit;
}

void SceneModule::ElementMouseDown(SceneWindow& window, int, int, float x, float y) {
    LetzteEingabeZeit = now();
    MausGedrueckt = true;
    // With the current form's pointer at 11, the press records only the time and the pressed flag.
    if (AktuelleForm && AktuelleForm->mousePointer == 11) return;
    LetzteMausX = x;
    LetzteMausY = y;
    LetztesMausEreignis = "MouseDown";
    // keep holds the window alive while the commands below run, and it becomes the current form.
    std::shared_ptr<SceneWindow> keep = window.shared_from_this();
    // With the live cursor on, a press ends a live or a recording scratch, or else resets the
    // pointer, then lifts the arm and handles no element.
    if (LiveCursorAn) {
        if (ctx_.LiveScratchLaeuft)
            scratch().StopLiveScratch();
        else if (ctx_.RecScratchLaeuft)
            scratch().StopRecScratch();
        else
            scratch().SetzeMauszeigerNormal();
        SetButtonState(window, "table_arm_R", "passive");
        return;
    }
    ElementGedrueckt = true;
    AktuelleForm = keep;
    const Long i = FindeElement(x, y);
    SkinElement* e = element(i);
    // A press on the scratch tool's right platter takes hold of the record, as a DJ's hand
    // does: live scratching runs (arm down, Live lit) while the button is held.
    if (e && kit::equalText(e->name, kHeldPlatter)) {
        module::SplitBefehle(ctx_, "livescratchkey", "", roundedLong(x), roundedLong(y));
        // The record counts as held only if the command really started live scratching; the
        // release then sends the same command again.
        recordHeld = ctx_.LiveScratchLaeuft;
        return;
    }
    if (e) {
        // Any subtyp that contains both words, such as "onoff", counts as a toggle.
        if (has(e->subtyp, "on") && has(e->subtyp, "off")) {
            pressToggle(window, i);
        } else if (kit::equalText(e->subtyp, "slider")) {
            pressSlider(i, x, y);
        } else if (kit::equalText(e->subtyp, "matrix")) {
            (void)MatrixListe.add(i, e->name);
            values().MatrixKlick(i);
        } else if (kit::equalText(e->subtyp, "scroller")) {
            pressScroller(i, x, y);
        }
    }
    // The command list sees the new state; copies, as the commands may change the table.
    if ((e = element(i)) != nullptr) {
        const std::string fn = e->functionname, fv = e->functionvalue;
        module::SplitBefehle(ctx_, fn, fv, roundedLong(x), roundedLong(y));
    }
    // A push button its commands made active springs back 100 ms later, in the tick.
    if ((e = element(i)) != nullptr && has(e->subtyp, "push") && has(e->state, "active"))
        springBacks.push_back({i, now(), keep});
}

void SceneModule::pressToggle(SceneWindow& window, Long i) {
    SkinElement* e = element(i);
    if (!e) return;
    const std::string name = e->name;
    // A state that is neither passive nor empty is being switched off. Only a non-radio state
    // containing "active" goes passive; a radio button that is already active stays as it is.
    if (!has(e->state, "passive") && !e->state.empty()) {
        if (has(e->state, "active") && e->radiogroup.empty()) {
            e->state = "passive";
            if (const SkinBitmap* p = sourcePicture(e->passive)) BlitElement(window, *p, *e, 0, 0);
            // The passive state is always stored here, while the active state below is stored only
            // when the element has a persistent value.
            store().SetPersistenz(name, "passive");
        }
        return;
    }
    if (e->radiogroup.empty()) {
        // The picture is drawn before the state is set, and e is fetched again afterwards.
        if (const SkinBitmap* p = sourcePicture(e->active)) BlitElement(window, *p, *e, 0, 0);
        if ((e = element(i)) == nullptr) return;
        e->state = "active";
        const bool persistent = !e->persistent.empty();
        std::string b = "ButtonAktiv", v1 = name, v2 = "active";
        module::raiseEvent(ctx_, b, v1, v2);
        if (persistent) store().SetPersistenz(name, "active");
        return;
    }
    const std::string group = e->radiogroup;
    {
        // For a radio button, the event carries the state from before the press.
        std::string b = "ButtonAktiv", v1 = name, v2 = e->state;
        module::raiseEvent(ctx_, b, v1, v2);
    }
    // By index with the bound read again: a repaint may reach code that changes the table.
    for (std::size_t j = 1; j < store().Buttons.size(); ++j) {
        if (!kit::equalText(store().Buttons[j].radiogroup, group)) continue;
        const std::string other = store().Buttons[j].name;
        if (static_cast<Long>(j) == i) {
            SetButtonState(window, name, "active");
            store().SetPersistenz(name, store().GetWert(name, "state").textOr(""));
        } else if (has(store().Buttons[j].state, "active")) {
            SetButtonState(window, other, "passive");
            store().SetPersistenz(other, store().GetWert(other, "state").textOr(""));
        }
    }
}

void SceneModule::pressSlider(Long i, float x, float y) {
    SkinElement* e = element(i);
    // A "jump" slider never starts a drag here.
    if (!e || kit::equalText(e->behave, "jump")) return;
    double lo = 0, hi = 0;
    if (kit::equalText(e->orientation, "horizontal")) {
        e->pressposition = x;
        // The drag starts only on the pointer. For example, left 100, pointerposition 40 and
        // pointerwidth 10 give 95 and 105 around 140, so a press at x 140 adds the slider.
        lo = e->left + static_cast<double>(e->pointerposition) - e->pointerwidth / 2.0;
        hi = e->left + static_cast<double>(e->pointerposition) + e->pointerwidth / 2.0;
    } else if (kit::equalText(e->orientation, "vertical")) {
        e->pressposition = y;
        // The vertical position is counted up from the bottom edge.
        const double base = static_cast<double>(e->top) + e->height - e->pointerposition;
        lo = base - e->pointerheight / 2.0;
        hi = base + e->pointerheight / 2.0;
    }
    // Both bounds are rounded, and the test is strict, so a press exactly on a bound misses. An
    // orientation other than horizontal or vertical leaves both bounds at 0, so it never adds.
    lo = kit::vbRound(lo);
    hi = kit::vbRound(hi);
    if (lo < e->pressposition && e->pressposition < hi) (void)SliderListe.add(i, e->name);
}

void SceneModule::pressScroller(Long i, float x, float y) {
    SkinElement* e = element(i);
    if (!e) return;
    const bool horizontal = kit::equalText(e->orientation, "horizontal");
    const float p = horizontal ? x : y;
    // For example, left 20 and startwert 50 give a head of 70; a pointerwidth of 11 gives a half
    // of 5 by integer division, so 65 < x < 75 grabs, and grabposition keeps the offset from the
    // head.
    const double head = static_cast<double>(horizontal ? e->left : e->top) + e->startwert;
    const Long half = (horizontal ? e->pointerwidth : e->pointerheight) / 2;
    e->pressposition = p;
    e->grabposition = roundedLong(p - head);
    if (head - half < p && p < head + half) (void)ScrollerListe.add(i, e->name);
}

void SceneModule::ElementMouseMove(SceneWindow& window, int, int, float x, float y) {
    // The input time moves only when the pointer has really moved.
    if (x != LetzteMausX || y != LetzteMausY) LetzteEingabeZeit = now();
    LetzteMausX = x;
    LetzteMausY = y;
    LetztesMausEreignis = "MouseMove";
    std::shared_ptr<SceneWindow> keep = window.shared_from_this();
    AktuelleForm = keep;
    const Long i = FindeElement(x, y);
    QuicktipElement = i;
    // Rollover pictures change only when the element under the pointer changes, including the
    // change to no element (0).
    if (i != LetztesRolloverElement) {
        SkinElement* e = element(i);
        if (!ElementGedrueckt && e) {
            const std::string before = e->state;
            const bool fading = FadeListe.exists(e->name);
            // A passive or empty element, or one whose fade is still running in passiverollover,
            // enters the rollover; resetting fadestart starts its fade again.
            if ((kit::equalText(before, "passive") || before.empty() || (fading && kit::equalText(before, "passiverollover"))) &&
                has(e->subtyp, "offrollover") && !LiveCursorAn) {
                e->state = "passiverollover";
                if (const SkinBitmap* p = sourcePicture(e->passiverollover)) BlitElement(window, *p, *e, 0, 0);
                if ((e = element(i)) != nullptr) {
                    if (!FadeListe.exists(e->name)) (void)FadeListe.add(i, e->name);
                    e->fadestart = now();
                }
            }
            // The test uses the state from before, so an element just switched above is not
            // handled twice; active becomes activerollover without any fade entry.
            if ((e = element(i)) != nullptr && kit::equalText(before, "active") && has(e->subtyp, "onrollover")) {
                e->state = "activerollover";
                if (const SkinBitmap* p = sourcePicture(e->activerollover)) BlitElement(window, *p, *e, 0, 0);
            }
        }
        LetztesRolloverElement = i;
    }
    // Every move is also passed on to the window move.
    if (window.loaded()) FensterZiehen(window.hwnd(), x, y);
}

void SceneModule::ElementMouseUp(SceneWindow& window, int, int, float x, float y) {
    LetzteMausX = x;
    LetzteMausY = y;
    LetztesMausEreignis = "MouseUp";
    MausGedrueckt = false;
    LetzteEingabeZeit = now();
    ElementGedrueckt = false;
    AktuelleForm = window.shared_from_this();
    (void)FindeElement(x, y);
    // Clearing the three lists ends every slider, matrix and scroller drag.
    SliderListe.clear();
    MatrixListe.clear();
    ScrollerListe.clear();
    // The record held on the platter is let go.
    if (recordHeld) {
        recordHeld = false;
        // The command is sent again only if live scratching is still running at the release.
        if (ctx_.LiveScratchLaeuft) module::SplitBefehle(ctx_, "livescratchkey", "", roundedLong(x), roundedLong(y));
    }
    // A window move ends with the release.
    if (window.loaded())
        if (auto it = moves_.find(window.hwnd()); it != moves_.end()) it->second = MoveState{};
    // The release runs no command list: the press already ran it.
}

}  // namespace yx::scenes
