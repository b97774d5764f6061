/*
 * Handlers sit in a vector in plug order, each with a rising number. The connection removes its
 * row by number through a weak pointer to self_, so it does nothing once the table is gone. take
 * asks the newest row for an element first.
 */
#include "app/playback/slider_plugs.h"

#include <algorithm>
#include <utility>

namespace yx::playback {

core::Connection SliderPlugs::plug(int32_t onr, Moved moved) {
    const uint64_t number = ++lastPlugged_;
    rows_.push_back({onr, std::move(moved), number});
    return core::Connection([weak = std::weak_ptr<SliderPlugs*>(self_), number] {
        if (auto table = weak.lock()) std::erase_if((*table)->rows_, [number](const Row& r) { return r.number == number; });
    });
}

bool SliderPlugs::take(int32_t onr, int32_t value) const {
    const auto row = std::find_if(rows_.rbegin(), rows_.rend(), [onr](const Row& r) { return r.onr == onr; });
    if (row == rows_.rend()) return false;
    // A copy: the handler may unplug itself.
    const Moved moved = row->moved;
    moved(value);
    return true;
}

}  // namespace yx::playback
