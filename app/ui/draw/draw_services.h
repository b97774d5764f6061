// What the element drawing asks of its neighbours: the clock, the numbered text slots, the
// pointer, the settings store, the end of a sample drag and the tool library's picture
// slots. The composition root binds them; until a neighbour lands its call is a logged no-op.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/seam.h"

namespace yx::ui::draw {

class DrawServices : public core::Seam {
  public:
    DrawServices() : Seam("drawing") {}
    // Milliseconds of the program clock.
    virtual int64_t now() { return 0; }
    virtual std::string textSlot(int slot) { return {}; }
    virtual void pointer(bool hourglass) { invocation(hourglass ? "MausSanduhr" : "MausNormal"); }
    virtual std::string GetEinstellung(const std::string& key) {
        invocation("GetEinstellung", key);
        return {};
    }
    // Ends a running sample drag.
    virtual void SampiAus() { invocation("SampiAus"); }
    // The tool library's two picture slots and their stretch.
    virtual int32_t ATempPic(int32_t width, int32_t height, int32_t slot) {
        invocation("ATempPic", std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(slot));
        return 0;
    }
    virtual void AStretch() { invocation("AStretch"); }
};

}  // namespace yx::ui::draw
