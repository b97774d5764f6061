// Sliders, turn knobs and level meters: the pointer position, phase and filmstrip frame from
// a value, the drag of a held slider with its end-zone latch, the level meter and the
// repaint after a persistence string was applied. Formulas with a division run in double
// from the 32-bit fields, left to right; a step that fails is skipped.
#include <cstdint>

#include "modules/scenes/value_parts.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::scenes {

namespace {


// a - b as a double when the 32-bit difference exists; a failed step otherwise.
std::optional<double> diff(Long a, Long b) {
    // The difference is taken in 64 bits, so two 32-bit fields can't overflow while subtracting. A
    // result outside the 32-bit range gives nothing. For example, a = INT32_MAX and b = -1 give
    // 2^31, which is rejected.
    const int64_t d = static_cast<int64_t>(a) - b;
    if (d < INT32_MIN || d > INT32_MAX) return std::nullopt;
    return static_cast<double>(d);
}
// Gives the checked product, or nothing when kit::mulChecked reports a failure; callers then skip
// the step.
std::optional<Long> product(Long a, Long b) {
    Long out = 0;
    if (kit::mulChecked(a, b, out).isFailed()) return std::nullopt;
    return out;
}

// The filmstrip frame of a phase, stacked downwards (horizontal sliders, knobs) or side by
// side (vertical sliders), clamped to the strip when asked.
void placeFrame(SkinBitmap& p, const SkinElement& e, Long phase, bool vertical, bool clamp) {
    // Frames stacked downwards step by the element height, and frames side by side step by its
    // width. For example, phase 3 with a height of 20 puts the strip's top at 60.
    const Long size = vertical ? e.width : e.height;
    std::optional<Long> at = product(phase, size);
    // Clamping turns a negative offset into 0, and an offset at or past phases * size into the
    // last frame. For example, 10 phases of 20 and phase 12 give 240 >= 200, so the offset becomes
    // 180. If the end product fails, there is no upper clamp.
    if (at && clamp) {
        if (*at < 0) {
            at = 0;
        } else if (std::optional<Long> end = product(e.phases, size); end && *at >= *end) {
            at = product(e.phases - 1, size);
        }
    }
    // A failed product leaves the picture's offset where it was.
    if (at) (vertical ? p.left : p.top) = *at;
}

}  // namespace

// Every formula in both files turns its double into a Long through this. A failure gives nothing,
// and the caller keeps its previous value.
std::optional<Long> roundedValue(double v) {
    Long out = 0;
    if (kit::roundToLong(v, out).isFailed()) return std::nullopt;
    return out;
}

// Derives pointerposition and defaultphase from startwert, then sets the passive picture to one
// frame of the strip. Other subtyp values are left untouched.
void ValueParts::SetzeReglerZeiger(Long index) {
    const skin::ProcedureTrace trace("SetzeReglerZeiger");
    SkinElement* e = element(index);
    if (!e) return;
    if (kit::equalText(e->subtyp, "slider") || kit::equalText(e->subtyp, "volumeslider")) {
        // Worked example with min 0, max 100, startwert 25, pointermin 10, pointermax 210 and 40
        // phases. The position is 25/100*200+10 = 60 and the phase is 25/100*40 = 10.
        const auto span = diff(e->max, e->min), value = diff(e->startwert, e->min);
        // Equal ends would divide by zero. The pointer sits at its minimum and defaultphase keeps
        // its old value.
        if (e->max == e->min) {
            e->pointerposition = e->pointermin;
        } else if (span && value) {
            // If the pointer range fails, only the position is skipped; the phase is still
            // computed.
            if (auto range = diff(e->pointermax, e->pointermin))
                if (auto p = roundedValue(*value / *span * *range + e->pointermin)) e->pointerposition = *p;
            if (auto phase = roundedValue(*value / *span * e->phases)) e->defaultphase = *phase;
        }
        // Position and phase are already stored when a missing picture ends the call.
        SkinBitmap* p = picture(e->passive);
        if (!p) return;
        const bool horizontal = kit::equalText(e->orientation, "horizontal"), vertical = kit::equalText(e->orientation, "vertical");
        // Any other orientation places no frame and leaves the picture's size unchanged.
        if (!horizontal && !vertical) return;
        (horizontal ? p->left : p->top) = 0;
        placeFrame(*p, *e, e->defaultphase, vertical, false);
        // The picture is cut to one frame, the size of the element.
        p->height = e->height;
        p->width = e->width;
    } else if (kit::equalText(e->subtyp, "turn")) {
        // Each negative angle is shifted by 360 once, so -45 becomes 315.
        for (Long* angle : {&e->pointermax, &e->pointermed, &e->pointermin})
            if (*angle < 0) *angle += 360;
        // SetzeReglerPhase places no frame for this orientation, so a knob's frame is set only
        // here.
        e->orientation = "right";
        const auto span = diff(e->max, e->min), value = diff(e->startwert, e->min);
        if (e->max == e->min) {
            e->pointerposition = e->pointermin;
        } else if (e->pointermax < e->pointermin) {
            const double sweep = 360.0 - e->pointermin + e->pointermax;
            if (span && value)
                if (auto p = roundedValue(sweep / *span * *value)) {
                    e->pointerposition = *p;
                    if (auto phase = roundedValue(e->phases / sweep * *p)) e->defaultphase = *phase;
                }
        } else if (e->pointermax > e->pointermin) {
            // Worked example with angles 45..135: the sweep is 90. A value of 50 over a span of
            // 100 gives pointer 45. With 18 phases the step is 5, so the phase is 9.
            const auto sweep = diff(e->pointermax, e->pointermin);
            if (sweep && span && value)
                if (auto p = roundedValue(*sweep / *span * *value)) {
                    e->pointerposition = *p;
                    const double step = *sweep / e->phases;
                    if (auto phase = roundedValue(*p / step)) e->defaultphase = *phase;
                }
        } else {
            // The name is copied before the hook runs. The element is fetched again afterwards, in
            // case the table changed while the message box was up.
            const std::string name = e->name;
            ctx_.hooks().messageBox(ctx_, name + " Anfangs und Endwert des Drehreglers d\xFC" "rfen nicht \xFC" "bereinstimmen");
            e = element(index);
            if (!e) return;
        }
        SkinBitmap* p = picture(e->passive);
        if (!p) return;
        // Knob strips always stack downwards: left is 0 and top selects the frame, without
        // clamping.
        p->left = 0;
        placeFrame(*p, *e, e->defaultphase, false, false);
        p->height = e->height;
        p->width = e->width;
    }
}

// Handles one tick of a held slider. The mouse offset from pressposition moves the pointer, the
// pointer sets the value and phase, and the result is stored, persisted and blitted.
void ValueParts::ZieheRegler(Long index) {
    SkinElement* e = element(index);
    if (!e) return;
    const float mx = scenes_.LetzteMausX, my = scenes_.LetzteMausY;
    const bool horizontal = kit::equalText(e->orientation, "horizontal"), vertical = kit::equalText(e->orientation, "vertical");
    // Any other orientation leaves delta at 0, so only SliderChanged is sent.
    Long delta = 0;
    if (horizontal && mx != e->pressposition) {
        delta = roundedValue(static_cast<double>(mx) - e->pressposition).value_or(0);
    } else if (vertical && my != e->pressposition) {
        // Vertical movement is negated, so moving up raises the value. For example, pressposition
        // 100 with the mouse at 90 gives delta 10.
        delta = roundedValue(-(static_cast<double>(my) - e->pressposition)).value_or(0);
    }
    const Long lo = e->pointermin, hi = e->pointermax;
    if (delta != 0) {
        // The end zone: the pointer coordinate at or beyond half a pointer from either end.
        const double m = horizontal ? mx : my;
        const double start = horizontal ? e->left : e->top, length = horizontal ? e->width : e->height;
        const double half = (horizontal ? e->pointerwidth : e->pointerheight) / 2.0;
        const auto a = roundedValue(start + half), b = roundedValue(start + length - half);
        const bool endZone = (a && m <= *a) || (b && m >= *b);
        if (endZone) {
            // A latched tick returns before SliderChanged is sent.
            if (AmAnschlag) return;
            AmAnschlag = true;
        } else {
            AmAnschlag = false;
        }
        Long pos = e->pointerposition;
        Long moved = 0;
        // If the sum fails, the old position is kept and is still clamped below.
        if (kit::addChecked(pos, delta, moved).isOk()) pos = moved;
        if (pos < lo) {
            pos = lo;
        } else if (pos > hi) {
            pos = hi;
        }
        // A slider without a pointer range stays at its minimum.
        Long value = e->min;
        // Worked example with min 0, max 100, pointer range 10..210 and position 110. The value is
        // 100/200*100+0 = 50.
        if (hi != lo)
            if (auto span = diff(e->max, e->min), range = diff(hi, lo), off = diff(pos, lo); span && range && off)
                value = roundedValue(*span / *range * *off + e->min).value_or(value);
        Long phase = 0;
        // A value of 50 over a span of 100 with 20 phases gives phase 10. An empty span leaves the
        // phase at 0.
        if (auto span = diff(e->max, e->min), off = diff(value, e->min); span && off && *span != 0)
            phase = roundedValue(*off / *span * e->phases).value_or(0);
        SkinBitmap* p = picture(e->passive);
        // Here the frame is clamped to the strip.
        if (p && (horizontal || vertical)) placeFrame(*p, *e, phase, vertical, true);
        e->startwert = value;
        if (!e->persistent.empty()) {
            const std::string name = e->name;
            // The name is copied before the store call, and the element is fetched again after it.
            ctx_.store.SetPersistenz(name, kit::cstr(value));
            e = element(index);
            if (!e) return;
        }
        e->pointerposition = pos;
        e->defaultphase = phase;
        // pressposition follows the mouse, so the next tick measures from here. Vertical subtracts
        // because delta was negated: pressing at 100 with the mouse at 90 moves it to 90.
        if (horizontal) {
            e->pressposition += static_cast<float>(delta);
        } else {
            e->pressposition -= static_cast<float>(delta);
        }
        // The picture is looked up again because the persistence call came after the first lookup.
        p = picture(e->passive);
        if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm; w && p) scenes_.BlitElement(*w, *p, *e, 0, 0);
    }
    // Sent on every tick that gets this far, including ticks with no movement.
    command("SliderChanged", kit::cstr(index));
}

// Places the clamped frame of defaultphase on the given bitmap. Knobs have orientation "right"
// after SetzeReglerZeiger, so nothing happens for them here.
void ValueParts::SetzeReglerPhase(Long index, SkinBitmap& p) {
    const SkinElement* e = element(index);
    if (!e) return;
    if (kit::equalText(e->orientation, "horizontal")) placeFrame(p, *e, e->defaultphase, false, true);
    else if (kit::equalText(e->orientation, "vertical")) placeFrame(p, *e, e->defaultphase, true, true);
}

// startwert becomes span * level / 1010, with min not added. For example, min 0, max 100 and level
// 505 give 50500/1010 = 50. The pointer is then recomputed and the element blitted.
void ValueParts::ZeigePegel(Long index, Long level) {
    SkinElement* e = element(index);
    if (!e) return;
    if (auto span = diff(e->max, e->min))
        if (auto scaled = product(static_cast<Long>(*span), level))
            if (auto v = roundedValue(*scaled / 1010.0)) e->startwert = *v;
    SetzeReglerZeiger(index);
    // Fetched again because SetzeReglerZeiger can run the message box hook for a knob.
    e = element(index);
    SkinBitmap* p = e ? picture(e->passive) : nullptr;
    if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm; w && p) scenes_.BlitElement(*w, *p, *e, 0, 0);
}

// Applies a persistence string to the elements whose persistent category matches. A non-negative
// index handles that element alone; otherwise every element from slot 1 is handled.
void ValueParts::AktualisiereRegler(const std::string& category, const std::string& persistString, Long index) {
    const skin::ProcedureTrace trace("AktualisiereRegler");
    auto one = [&](Long i) {
        SkinElement* e = element(i);
        if (!e || !kit::equalText(e->persistent, category)) return;
        // The string is applied first, so the pointer is recomputed from the element's updated
        // values.
        ctx_.store.UebertragePersistenz(category, persistString, i);
        SetzeReglerZeiger(i);
        if (!(e = element(i))) return;
        std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm;
        // Sliders and knobs are blitted from their passive picture. Every other subtyp,
        // volumeslider included, is repainted by name.
        if (kit::equalText(e->subtyp, "slider") || kit::equalText(e->subtyp, "turn")) {
            SkinBitmap* p = picture(e->passive);
            if (!p) return;
            SetzeReglerPhase(i, *p);
            if (w) scenes_.BlitElement(*w, *p, *e, 0, 0);
        } else if (w) {
            const std::string name = e->name;
            scenes_.PaintElement(*w, name, 0, 0);
        }
    };
    if (index >= 0) {
        one(index);
        return;
    }
    // Slot 0 of Buttons is skipped here and in gridOf, where an index must be at least 1.
    for (std::size_t i = 1; i < ctx_.store.Buttons.size(); ++i) one(static_cast<Long>(i));
}

}  // namespace yx::scenes
