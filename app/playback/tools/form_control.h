// A control a feature puts on one of the switch's view forms itself, in place of one the
// switch would create by ProgID: the feature already holds it, and the form only shows it
// while the view is on. The feature plugs it in when made and takes its window back home
// when it goes (before the forms do).
#pragma once

#include "platform/com/object.h"
#include "platform/gui/gui.h"

namespace yx::playback {

class FormControl {
  public:
    virtual ~FormControl() = default;
    // The control moved onto the form's window (0: no window yet), as the switch calls it;
    // empty when the control is missing.
    virtual com::Ref<com::Object> takeOnto(gui::HWND form) = 0;
};

}  // namespace yx::playback
