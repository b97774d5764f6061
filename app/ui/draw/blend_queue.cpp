/*
 * Keeps one fade request per object number and an ordered list of the objects whose fade is
 * running. Queuing an object fills in its request and appends it to the list if it is not already
 * there; queuing again restarts its timing in place. NaechsterBlendSchritt visits one listed
 * object per call, taking them in turn through the 1-based BlendIndex_, turns elapsed time into a
 * percent and drops the object once it reaches 100. NaechsterBlendAuftrag removes objects one per
 * call and returns each at its end look, so repeated calls empty the list.
 */
#include "app/ui/draw/blend_queue.h"

#include <cmath>

#include "platform/kit/numbers.h"

namespace yx::ui::draw {

// A negative object count gives an empty table, and then every request is ignored.
BlendQueue::BlendQueue(int32_t objects) : requests_(static_cast<size_t>(objects > 0 ? objects : 0)) {}

const BlendAuftrag* BlendQueue::request(int32_t onr) const {
    return onr >= 0 && static_cast<size_t>(onr) < requests_.size() ? &requests_[static_cast<size_t>(onr)]
                                                                   : nullptr;
}

void BlendQueue::BlendAktivVormerken(int32_t item, int64_t start, int32_t dauer, int16_t look) {
    enqueue(item, start, dauer, look, kIntoActive);
}

void BlendQueue::BlendPassivVormerken(int32_t item, int64_t start, int32_t dauer, int16_t look) {
    enqueue(item, start, dauer, look, kIntoPassive);
}

void BlendQueue::enqueue(int32_t item, int64_t start, int32_t dauer, int16_t look, int16_t direction) {
    if (item < 0 || static_cast<size_t>(item) >= requests_.size()) return;
    BlendAuftrag& a = requests_[static_cast<size_t>(item)];
    // lastPercent is reset so that the first step of a restarted fade is drawn even if it repeats
    // the last percent.
    if (!a.queued) list_.push_back(item);  // a queued item keeps its place
    a.queued = true;
    a.lastPercent = -1;
    a.start = start;
    a.dauer = dauer;
    a.look = look;
    a.direction = direction;
}

// Returns the cursor's 0-based slot; after the list has shrunk below it, or before the first step,
// the cursor starts over at the first entry.
size_t BlendQueue::wrapIndex() {
    if (BlendIndex_ > static_cast<int32_t>(list_.size()) || BlendIndex_ <= 0) BlendIndex_ = 1;
    return static_cast<size_t>(BlendIndex_ - 1);
}

BlendStep BlendQueue::NaechsterBlendSchritt(int64_t jetzt) {
    if (list_.empty()) return {};
    const size_t i = wrapIndex();
    const int32_t onr = list_[i];
    BlendAuftrag& a = requests_[static_cast<size_t>(onr)];
    // A zero duration counts as over.
    const double share = a.dauer > 0 ? static_cast<double>(jetzt - a.start) / a.dauer * 100.0 : 100.0;
    double p = kit::vbRound(share);
    if (p >= 100) {
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
        a.queued = false;
        p = 100;
    }
    if (p < 0) p = 0;  // a start in the future shows the first look
    // A fade into the active look runs backwards, so the 75 above becomes 25, and a finished fade
    // ends at 0, the active look.
    if (a.direction == kIntoActive) p = 100 - p;
    int32_t prozent = static_cast<int32_t>(p);
    // A percent equal to the last one drawn comes back as -1, so the caller skips the redraw.
    if (prozent == a.lastPercent) {
        prozent = -1;
    } else {
        a.lastPercent = static_cast<int16_t>(prozent);
    }
    ++BlendIndex_;
    return {onr, prozent, a.look};
}

// Removes the object under the cursor and returns its end: 0 for a fade into the active look, 100
// for one into the passive look.
BlendStep BlendQueue::NaechsterBlendAuftrag() {
    if (list_.empty()) return {};
    const size_t i = wrapIndex();
    const int32_t onr = list_[i];
    BlendAuftrag& a = requests_[static_cast<size_t>(onr)];
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
    a.queued = false;
    ++BlendIndex_;
    return {onr, a.direction == kIntoActive ? 0 : 100, a.look};
}

}  // namespace yx::ui::draw
