/*
 * Turns the control host windows' events into HostPorts calls: the equaliser's slider change by
 * page mask, the wave editor's scroll and zoom as slider values, and the effect studio's block
 * end.
 */
#include "app/ui/windows/host_handlers.h"

#include <algorithm>

#include "platform/kit/numbers.h"

namespace yx::ui::windows {

namespace {
constexpr int32_t kEffectPage = 64, kBoosterPage = 512, kPadPage = 4;

// A horizontal slider takes 32767 minus the value.
void setSlider(HostPorts& p, int32_t onr, double a) {
    p.ReglerSetWert(p.sliderHandle(onr), kit::roundedOrZero(32767 - a));
    p.setWert(onr, kit::roundedOrZero(a));
}
}  // namespace

void SliderChanged(HostPorts& p) {
    const int32_t mask = p.SeitenMaske();
    // The bits are tested in this order, so a mask holding both 64 and 512 runs only
    // EffektEinstellen.
    if (mask & kEffectPage) p.EffektEinstellen(-1);
    else if (mask & kBoosterPage) p.BoostEinstellen("EQ");
    else if (mask & kPadPage) p.EffektEinstellen(-1);
    p.pauseMs(10);
}

void OnScrollPosChanged(HostPorts& p, double fNewScrollPos) {
    setSlider(p, kScrollSlider, 32767 * std::clamp(fNewScrollPos, 0.0, 1.0));
}

void OnZoomChanged(HostPorts& p, double fNewZoom) { setSlider(p, kZoomSlider, 327.67 * fNewZoom); }

void BlockEnd(HostPorts& p, int32_t lPosition) {
    if (p.hyperRunning() && p.hyperStudioMode() && !p.studioPreview()) p.NeuerBlock(lPosition);
}

}  // namespace yx::ui::windows
