// Scrollers: the drag of a held head, the painting of track, head and head ends, and the
// operations the commands and tools call by name. A failing step (unknown name, missing
// picture, 32-bit overflow, division by zero) ends the operation with the steps before it
// done; the caller goes on.
#include <cstdint>

#include "modules/scenes/value_parts.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::scenes {

namespace {

Status failed(const char* why) { return Status::failed(why); }

Status add(Long a, Long b, Long& out) { return kit::addChecked(a, b, out); }
Status sub(Long a, Long b, Long& out) { return kit::subChecked(a, b, out); }
Status mul(Long a, Long b, Long& out) { return kit::mulChecked(a, b, out); }
Status rounded(double v, Long& out) { return kit::roundToLong(v, out); }

// The head geometry along the track: start, length, head length.
struct Track {
    // p0 is the track's left or top coordinate, L is its length along the axis, and s is the head
    // length along the same axis.
    bool horizontal = false;
    Long p0 = 0, L = 0, s = 0;
};
std::optional<Track> trackOf(const SkinElement& e) {
    if (kit::equalText(e.orientation, "horizontal")) return Track{true, e.left, e.width, e.pointerwidth};
    if (kit::equalText(e.orientation, "vertical")) return Track{false, e.top, e.height, e.pointerheight};
    // With any other orientation there is no track. ZieheScroller then only reports the change,
    // and ZeichneScroller only shows the element.
    return std::nullopt;
}

// pointermax is applied last, so it wins if the limits cross.
void clampHead(SkinElement& e) {
    if (e.startwert < e.pointermin) e.startwert = e.pointermin;
    if (e.startwert > e.pointermax) e.startwert = e.pointermax;
}

}  // namespace

// startwert is the head centre measured from the track start. Each drag recomputes the limits from
// half the head: width 200 with pointerwidth 20 gives 10 to 190. The vertical delta is negated.
void ValueParts::ZieheScroller(Long index) {
    SkinElement* e = element(index);
    if (!e) return;
    const float mx = scenes_.LetzteMausX, my = scenes_.LetzteMausY;
    const auto t = trackOf(*e);
    Long delta = 0;
    if (t && t->horizontal && mx != e->pressposition) {
        delta = roundedValue(static_cast<double>(mx) - e->pressposition).value_or(0);
        e->pointermin = e->pointerwidth / 2;
        e->pointermax = e->width - e->pointerwidth / 2;
    } else if (t && !t->horizontal && my != e->pressposition) {
        delta = roundedValue(-(static_cast<double>(my) - e->pressposition)).value_or(0);
        e->pointermin = e->pointerheight / 2;
        e->pointermax = e->height - e->pointerheight / 2;
    }
    if (delta != 0 && t) {
        const double m = t->horizontal ? mx : my;
        // When the pointer is at or beyond either end, only the first such move goes on. Further
        // moves there return at once and send no ScrollerChanged, until the pointer comes back
        // inside.
        const bool endZone = m <= t->p0 || m >= static_cast<double>(t->p0) + t->L;
        if (endZone) {
            if (AmAnschlag) return;
            AmAnschlag = true;
        } else {
            AmAnschlag = false;
        }
        // q is the pointer's position along the track, clamped to the grab position plus the
        // limits. moved works out to q minus the grab position. With p0 50, pointer 130, grab 0
        // and startwert 60, q is 80, d is 20 and startwert becomes 80.
        Long q = 0, lo = 0, hi = 0, d = 0, moved = 0;
        if (rounded(m - t->p0, q).isFailed() || add(e->grabposition, e->pointermin, lo).isFailed() ||
            add(e->grabposition, e->pointermax, hi).isFailed())
            return;
        if (q < lo) {
            q = lo;
        } else if (q > hi) {
            q = hi;
        }
        if (sub(q, e->startwert, d).isFailed() || sub(d, e->grabposition, d).isFailed() ||
            add(e->startwert, d, moved).isFailed())
            return;
        e->startwert = moved;
        if (d != 0) ZeichneScroller(index);
        special().ScrolleListe(index);
        // The element is looked up again after ScrolleListe, and the drag stops if it is gone.
        if (!(e = element(index))) return;
        if (!e->functionname.empty()) {
            std::string word = e->functionname;
            module::BefehlAusfuehren(ctx_, word, e->functionvalue);
        }
    }
    // Reached whenever no step above returned, including a press with no movement.
    command("ScrollerChanged", kit::cstr(index));
}

void ValueParts::ZeichneScroller(SceneWindow&, Long index) { ZeichneScroller(index); }

void ValueParts::ZeichneScroller(Long index) {
    SkinElement* e = element(index);
    if (!e) return;
    if (const auto t = trackOf(*e)) {
        // A picture index of 0 or lower means the picture was not found. Its source is loaded on
        // first use, and the tile fills the span along the track.
        auto tile = [&](const std::string& name, Long start, Long length) {
            const Long p = pictureIndex(name);
            if (p <= 0) return false;
            SkinBitmap& b = ctx_.store.Bitmaps[static_cast<std::size_t>(p)];
            if (b.loaded == 0) ctx_.store.LoadSource(b);
            if (t->horizontal) scenes_.KachelnHorizontal(p, index, start, length);
            else scenes_.KachelnVertikal(p, index, start, length);
            return true;
        };
        // The background, then the head over its span and its two ends; the corners never.
        // A picture that is not there ends the paint.
        Long start = 0;
        // The head tile is centred on startwert. With p0 50, startwert 80 and s 20, it covers 120
        // to 140. Any failure skips ZeigeElement.
        if (!tile(e->scrollerbackground, t->p0, t->L) || add(t->p0, e->startwert, start).isFailed() ||
            !tile(e->scrollerhead, start - t->s / 2, t->s) || drawHeadEnd(index, true).isFailed() ||
            drawHeadEnd(index, false).isFailed())
            return;
    }
    scenes_.ZeigeElement(index);
}

Status ValueParts::drawHeadEnd(Long index, bool rightOrBottom) {
    SkinElement* e = element(index);
    if (!e) return failed("no element");
    const std::string& name = rightOrBottom ? e->scrollerheadrb : e->scrollerheadlt;
    // An element with no end picture counts as success.
    if (name.empty()) return Status::ok();
    SkinBitmap* p = picture(name);
    if (!p) return failed("no picture");
    if (p->loaded == 0) ctx_.store.LoadSource(*p);
    const auto t = trackOf(*e);
    if (!t) return Status::ok();
    Long at = 0;
    if (add(t->p0, e->startwert, at).isFailed()) return failed("overflow");
    // The left or top end starts at the head's start. The right or bottom end's far edge lines up
    // with the head's far edge, so a picture 4 wide on a head at 120 to 140 goes at 136.
    at = rightOrBottom ? at + t->s / 2 - (t->horizontal ? p->width : p->height) : at - t->s / 2;
    SkinElement copy = *e;
    if (t->horizontal) {
        copy.left = at;
        copy.width = p->width;
    } else {
        copy.top = at;
        copy.height = p->height;
    }
    // The element copy is drawn without an update; ZeichneScroller shows the result. With no scene
    // window, nothing is drawn.
    if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm) scenes_.BlitElementOhneUpdate(*w, *p, copy, 0, 0);
    return Status::ok();
}

Status ValueParts::VerstelleScroller(const std::string& name, Long step) {
    Long i = 0;
    SkinElement* e = element(name, &i);
    if (!e) return failed("no scroller");
    // The step may take the head past its limits; clampHead then uses the limits last set by a
    // drag or by VerstelleScrollerKopf.
    if (Status st = add(e->startwert, step, e->startwert); st.isFailed()) return st;
    clampHead(*e);
    ZeichneScroller(i);
    return Status::ok();
}

// SetzeScrollerWert (scale 100, percent) and SetScrollerProzent (scale 1000, per mille): the
// head from the track's left end, or its bottom end when vertical, both products in integers.
Status ValueParts::placeHead(const std::string& name, Long amount, Long scale) {
    Long i = 0;
    SkinElement* e = element(name, &i);
    if (!e) return failed("no scroller");
    const bool vertical = kit::equalText(e->orientation, "vertical");
    Long v = 0, a = 0, b = 0, c = 0;
    if (vertical || kit::equalText(e->orientation, "horizontal")) {
        const Long length = vertical ? e->height : e->width, head = vertical ? e->pointerheight : e->pointerwidth;
        const double s = static_cast<double>(scale);
        bool ok = true;
        if (amount == 0) {
            ok = vertical ? sub(length, head, a).isOk() && rounded((head + 1.0) / 2 + a, v).isOk()
                          : rounded(head / 2.0, v).isOk();
        } else if (vertical) {
            ok = mul(amount, scale, a).isOk() && sub(scale * scale, a, a).isOk() && sub(length, head, b).isOk() &&
                 mul(a, b, a).isOk() && mul(head, scale, c).isOk() && rounded((a / s + c / 2.0) / s, v).isOk();
        } else {
            ok = sub(length, head, a).isOk() && mul(amount, scale, b).isOk() && mul(a, b, a).isOk() &&
                 mul(head, scale, c).isOk() && rounded((a / s + c / 2.0) / s, v).isOk();
        }
        if (!ok) return failed("overflow");
    }
    e->startwert = v;
    clampHead(*e);
    ZeichneScroller(i);
    return Status::ok();
}

Status ValueParts::SetzeScrollerWert(const std::string& name, Long percent) { return placeHead(name, percent, 100); }

Status ValueParts::SetScrollerProzent(const std::string& name, Long permille) { return placeHead(name, permille, 1000); }

Status ValueParts::GetScrollerProzent(const std::string& name, Long& permille) {
    const SkinElement* e = element(name);
    if (!e) return failed("no scroller");
    Long r = 0;
    if (const auto t = trackOf(*e)) {
        Long free = 0;
        if (sub(t->L, t->s, free).isFailed()) return failed("overflow");
        if (free == 0) return failed("division by zero");
        // Both orientations are read from the bottom end. With L 200, s 20 and startwert 145, free
        // is 180 and 135*1000/180 is 750, giving 250. An unknown orientation gives 0.
        if (rounded(1000 - (e->startwert - t->s / 2.0) * 1000 / free, r).isFailed()) return failed("overflow");
    }
    permille = r > 1000 ? 1000 : r < 0 ? 0 : r;
    return Status::ok();
}

// The head length changes by step and is clamped first to scrollheadminsize and then to L, so L
// wins. startwert is then pulled inside the track: with a head of 50 and startwert 10, it becomes
// 25. The limits are reset to match.
Status ValueParts::VerstelleScrollerKopf(const std::string& name, Long step) {
    Long i = 0;
    SkinElement* e = element(name, &i);
    if (!e) return failed("no scroller");
    if (const auto t = trackOf(*e)) {
        Long& head = t->horizontal ? e->pointerwidth : e->pointerheight;
        const Long L = t->L;
        if (Status st = add(head, step, head); st.isFailed()) return st;
        if (head < e->scrollheadminsize) head = e->scrollheadminsize;
        if (head > L) head = L;
        if (e->startwert - head / 2 < 0) e->startwert = head / 2;
        if (head / 2 + e->startwert > L) e->startwert = L - head / 2;
        e->pointermin = head / 2;
        e->pointermax = L - head / 2;
    }
    ZeichneScroller(i);
    return Status::ok();
}

}  // namespace yx::scenes
