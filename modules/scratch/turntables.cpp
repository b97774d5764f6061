// The turntables: platter angles and the turning left platter, the tone arms, the scroller
// readings and settings, the sample name, the level meter, the screen pointer and the
// live-scratch step.
#include <algorithm>
#include <cmath>

#include "modules/scratch/scratch_tool.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"

namespace yx::scratchtool {

// The tick count is cut to 32 bits. angleSince subtracts in unsigned arithmetic, so a wrap between
// start and now still gives the elapsed milliseconds.
int32_t Turntables::now() const { return static_cast<int32_t>(sys::tickCount()); }

skin::SkinElement* Turntables::element(const std::string& name) {
    const Long i = indexOf(name);
    // Index 0 stands for absent, so a missing name yields null rather than an entry.
    return i > 0 ? &s_.ctx.store.Buttons[static_cast<std::size_t>(i)] : nullptr;
}

Long Turntables::indexOf(const std::string& name) {
    const Long* i = s_.ctx.store.ButtonCollection.item(name);
    // A name that is unknown, non-positive or past the end of Buttons answers 0, which callers
    // here treat as missing.
    if (!i || *i <= 0 || static_cast<std::size_t>(*i) >= s_.ctx.store.Buttons.size()) return 0;
    return *i;
}

void Turntables::button(const std::string& name, const std::string& state) {
    s_.ctx.hooks().SetButtonState(s_.ctx, name, state);
}

// ---- platters ----

void Turntables::turn(Long& winkel, const char* befehl) {
    Long w = 0;
    // A failed remainder leaves the angle as it was and sends nothing. The remainder keeps the
    // dividend's sign: 725 gives 5, and -370 gives -10.
    if (kit::vbMod(winkel, Long{360}, w).isFailed()) return;
    w = (w / 2) * 2;  // truncating toward zero
    // Written back so the caller sees the even, reduced angle: 361 gives 0, -3 gives -2, and 359
    // gives 358.
    winkel = w;
    std::string word = befehl;
    // The command word travels with the angle's text through the dispatcher.
    module::BefehlAusfuehren(s_.ctx, word, kit::cstr(w));
}

void Turntables::setPlatter(const std::string& name, const std::string& wert) {
    skin::SkinElement* e = element(name);
    if (!e) return;
    auto v = converted(kit::val(wert));
    // A text that doesn't convert to a Long leaves the element untouched.
    if (!v) return;
    e->startwert = *v;
    const Long i = indexOf(name);
    // The pointer is placed from the new startwert, and when a scene window is showing, the
    // element is repainted at once.
    s_.scenes.values().SetzeReglerZeiger(i);
    if (std::shared_ptr<SceneWindow> form = s_.scenes.AktuelleForm) s_.scenes.PaintElementDirekt(*form, name, 0, 0);
}

void Turntables::StarteTurntableL(Long tempo) {
    if (tempo <= 0) return;
    // Both fields are set only when zero. A running clock keeps its start, and a speed set while
    // standing, such as 500 before PlayLeft(1200), wins over the one passed here.
    if (TurntableStartzeit == 0) TurntableStartzeit = now();
    if (TurntableTempoL == 0) TurntableTempoL = tempo;
    if (!s_.scenes.DrehListe.exists("TURNTABLECENTER_L")) {
        const Long i = indexOf("TURNTABLECENTER_L");
        if (i == 0) return;  // a missing element ends the step
        (void)s_.scenes.DrehListe.add(i, std::string_view("TURNTABLECENTER_L"));
    }
    // This is reached only once the element is in DrehListe. A missing element leaves the start
    // time and tempo set but the platter not running.
    TurntableLaeuft = true;
}

void Turntables::StoppeTurntableL() {
    if (s_.scenes.DrehListe.exists("TURNTABLECENTER_L")) (void)s_.scenes.DrehListe.remove("TURNTABLECENTER_L");
    // Zero start time and tempo let the next StarteTurntableL take fresh ones.
    TurntableStartzeit = 0;
    TurntableTempoL = 0;
    TurntableLaeuft = false;
}

// The angle in degrees reached since the start: the product in 64 bits, so the platter
// goes on turning past the half hour a 32-bit product allowed.
static std::optional<Long> angleSince(int32_t start, int32_t now, int32_t tempo) {
    const auto t = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start));
    const int64_t p = int64_t{t} * tempo;
    // Degrees = ms x tempo / 6000, so 150 ms at 1200 gives 30. converted rounds, turning 30.6 into
    // 31, and its empty answer ends the caller's step.
    return converted(static_cast<double>(p) / 6000.0);
}

void Turntables::AnimiereTurntableL(Long eintrag) {
    auto a = angleSince(TurntableStartzeit, now(), TurntableTempoL);
    // LetzterWinkelL holds the raw rounded angle, not the reduced one, so a send happens only when
    // that raw value changes.
    if (!a || *a == LetzterWinkelL) return;
    const auto& buttons = s_.ctx.store.Buttons;
    if (eintrag <= 0 || static_cast<std::size_t>(eintrag) >= buttons.size()) return;
    if (!kit::equalText(buttons[static_cast<std::size_t>(eintrag)].name, "TURNTABLECENTER_L")) return;
    // A copy goes to DreheTurntableL so that the reduction to an even angle below 360 doesn't
    // reach LetzterWinkelL.
    Long copy = *a;
    DreheTurntableL(copy);
    LetzterWinkelL = *a;
}

void Turntables::SetzeTurntableTempoL(Long neu) {
    if (!TurntableLaeuft) {
        // While standing, any value is just stored, zero or negative included.
        TurntableTempoL = neu;
        return;
    }
    if (neu <= 0) return;
    const int32_t t = now();
    auto a = angleSince(TurntableStartzeit, t, TurntableTempoL);
    if (!a) return;
    // The new start makes the angle at the new tempo equal the shown one, mod 360. At 750 degrees
    // and tempo 600, 30 x 6000 / 600 = 300 ms, so the start moves to now - 300.
    auto d = converted(static_cast<double>((*a % 360) * 6000) / neu);
    if (!d) return;
    TurntableStartzeit = static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(*d));
    TurntableTempoL = neu;
}

// ---- scrollers ----

std::optional<Long> Turntables::FaderWertL() {
    const skin::SkinElement* e = element("FADER_SCROLLER");
    if (!e || e->width - e->pointerwidth == 0) return std::nullopt;
    // This is (startwert - half the pointer) x 100 over the free track: with a track of 200 and a
    // pointer of 20, head 100 gives 90 x 100 / 180 = 50. A zero free track answers empty.
    return converted((e->startwert - e->pointerwidth / 2.0) * 100 / (e->width - e->pointerwidth));
}

std::optional<Long> Turntables::FaderWertR() {
    const skin::SkinElement* e = element("FADER_SCROLLER");
    if (!e || e->width - e->pointerwidth == 0) return std::nullopt;
    // This is the complement of FaderWertL: head 10 gives 100, and head 190 gives 0.
    return converted(100 - (e->startwert - e->pointerwidth / 2.0) * 100 / (e->width - e->pointerwidth));
}

static std::optional<Long> fromTop(const skin::SkinElement* e) {
    if (!e || e->height - e->pointerheight == 0) return std::nullopt;
    // Vertical scrollers read 100 at the top. With height 200 and pointer 20, head 102 gives 100 -
    // 92 x 100 / 180 = 48.9, rounded to 49.
    return converted(100 - (e->startwert - e->pointerheight / 2.0) * 100 / (e->height - e->pointerheight));
}

std::optional<Long> Turntables::SampleVolumen() {
    auto r = fromTop(element("SAMPLEVOL_SCROLLER"));
    if (!r) return std::nullopt;
    // Scaled to per mille, so a reading of 50 gives 500.
    return *r * 10;
}

std::optional<Long> Turntables::MausSpeedWert() { return fromTop(element("MOUSESPEED_SCROLLER")); }

std::optional<Long> Turntables::ScratchMausSpeed() {
    auto v = MausSpeedWert();
    if (!v) return std::nullopt;
    // There are two pieces: readings 0..49 map to 100..492 in steps of 8, and readings 50..100 map
    // to 500..1000 in steps of 10.
    return *v < 50 ? *v * 8 + 100 : *v * 10;
}

void Turntables::SetzeFaderScroller(Long wert) { s_.values.SetzeScrollerWert("FADER_SCROLLER", wert); }
void Turntables::SetzeSampleVolumenScroller(Long wert) { s_.values.SetScrollerProzent("SAMPLEVOL_SCROLLER", wert); }
void Turntables::SetzeMausSpeedScroller(Long wert) { s_.values.SetzeScrollerWert("MOUSESPEED_SCROLLER", wert); }

void Turntables::SetScratchMouseSpeed(Long& m) {
    // The window gets the value before the clamp; only m and the scroller see the clamped one.
    window_.SetMouseSpeedScratch(m);
    m = std::clamp(m, Long{100}, Long{1000});
    // This inverts ScratchMausSpeed: 492 gives 49, 499 gives 49.875 and then 50, and 2000 clamps
    // to 1000 and then gives 100.
    const Long v = m >= 500 ? std::min(converted(m / 10.0).value_or(100), Long{100}) : converted((m - 100) / 8.0).value_or(0);
    SetzeMausSpeedScroller(v);
}

// ---- name, meter, pointer ----

void Turntables::ZeigeScratchSampleName(const std::string& name) {
    skin::SkinStore& store = s_.ctx.store;
    const Long* p = store.BitmapCollection.item("scratch_name_p");
    // An unknown or out-of-range bitmap index skips everything, the text included.
    if (!p || *p <= 0 || static_cast<std::size_t>(*p) >= store.Bitmaps.size()) return;
    skin::SkinBitmap& picture = store.Bitmaps[static_cast<std::size_t>(*p)];
    // The text is stored even when the element or scene window is missing and nothing is drawn.
    picture.text = name;
    const skin::SkinElement* e = element("SCRATCH_SAMPLENAME");
    std::shared_ptr<SceneWindow> form = s_.scenes.AktuelleForm;
    if (e && form) s_.scenes.BlitElement(*form, picture, *e, 0, 0);
}

void Turntables::ZeigeScratchPegel(Long promille) {
    const Long i = indexOf("SCRATCH_PEGEL_METER");
    if (i == 0) return;
    s_.values.ZeigePegel(i, promille);
}

// 99 hides the pointer and 0 restores it, as SetzeMauszeigerSichtbar chooses.
void Turntables::MauszeigerUnsichtbar() { s_.ctx.hooks().setMousePointer(s_.ctx, 99); }

void Turntables::SetzeMauszeigerSichtbar(bool sichtbar) {
    if (sichtbar)
        s_.ctx.hooks().setMousePointer(s_.ctx, 0);
    else
        MauszeigerUnsichtbar();
}

void Turntables::SetzeMauszeigerNormal() {
    s_.scenes.LiveCursorAn = false;
    s_.ctx.hooks().setMousePointer(s_.ctx, 0);
}

void Turntables::LiveCursorEin() { s_.scenes.LiveCursorAn = true; }

// ---- the per-tick steps ----

void Turntables::LiveScratchTick() {
    // 1., 2.
    Result x = s_.lib.scratchGetAbsoluteCursorX();
    if (!x) return;  // a missing library ends the step here
    // The platter turns against the cursor, one degree per ten units. Halves round to the even
    // neighbour, so x = 5 gives 0 and x = -25 gives 2.
    auto a = converted(-static_cast<double>(*x) / 10.0);
    if (!a) return;
    // 3., 4.
    Long w = *a >= 0 ? *a % 360 : static_cast<Long>(360 - ((-static_cast<int64_t>(*a)) % 360));
    DreheTurntableR(w);
    // 5.
    x = s_.lib.scratchGetAbsoluteCursorX();
    if (!x) return;
    s_.lib.Supdate(*x);
    // 6.
    window_.PaintActualFaden(*x);
}

void Turntables::RufeScratchControl(Long index) {
    const auto& buttons = s_.ctx.store.Buttons;
    // Out-of-range indices, and any element not named YX_SCRATCH, are ignored.
    if (index <= 0 || static_cast<std::size_t>(index) >= buttons.size()) return;
    if (kit::equalText(buttons[static_cast<std::size_t>(index)].name, "YX_SCRATCH")) window_.ScratchControl();
}

}  // namespace yx::scratchtool
