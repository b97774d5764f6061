// What the element drawing asks of its neighbours: the clock, the numbered text slots, the
// pointer, the settings store, the end of a sample drag and the tool library's picture
// slots. The composition root implements every one.
#pragma once

#include <cstdint>
#include <string>


namespace yx::ui::draw {

class DrawServices {
  public:
    virtual ~DrawServices() = default;

    // Milliseconds of the program clock.
    virtual int64_t now() = 0;
    virtual std::string textSlot(int slot) = 0;
    virtual void pointer(bool hourglass) = 0;
    virtual std::string GetEinstellung(const std::string& key) = 0;
    // Ends a running sample drag.
    virtual void SampiAus() = 0;
    // The tool library's two picture slots and their stretch.
    virtual int32_t ATempPic(int32_t width, int32_t height, int32_t slot) = 0;
    virtual void AStretch() = 0;
};

}  // namespace yx::ui::draw
