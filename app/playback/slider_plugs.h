// Sliders whose moves a feature handles itself: the feature plugs a handler for its slider's
// element while it lives, and the mixer controls hand a move of that slider to it. The table
// exists from the start, so a feature made before the engine starts plugs in at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/connection.h"

namespace yx::playback {

// A slider's value runs from 0 to this.
inline constexpr int32_t kSliderMax = 32767;

class SliderPlugs {
  public:
    // The slider's value, 0..kSliderMax.
    using Moved = std::function<void(int32_t value)>;

    SliderPlugs() = default;
    SliderPlugs(const SliderPlugs&) = delete;
    SliderPlugs& operator=(const SliderPlugs&) = delete;

    // The handler of element onr until the connection goes; a later plug of the same element
    // is asked first.
    [[nodiscard]] core::Connection plug(int32_t onr, Moved moved);
    // True when a handler is plugged for onr; it was given value.
    bool take(int32_t onr, int32_t value) const;

  private:
    struct Row {
        int32_t onr;
        Moved moved;
        uint64_t number;
    };
    std::vector<Row> rows_;
    uint64_t lastPlugged_ = 0;
    // Expires with the table: a connection that outlives it has nothing to remove.
    std::shared_ptr<SliderPlugs*> self_ = std::make_shared<SliderPlugs*>(this);
};

}  // namespace yx::playback
