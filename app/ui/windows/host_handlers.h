// What the control host windows do with their controls' events: the equaliser's slider
// change by page, the wave editor's scroll and zoom to the sliders 335 and 337, the effect
// studio's block end to the Hyper host, and the browser window's sizes in twips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/seam.h"

namespace yx::ui::windows {

inline constexpr int32_t kScrollSlider = 335, kZoomSlider = 337;

// The neighbours the handlers call; each is a seam until its subsystem binds it.
class HostPorts : public core::Seam {
  public:
    HostPorts() : Seam("hosts") {}
    virtual int32_t SeitenMaske() { return 0; }
    virtual void EffektEinstellen(int32_t n) { invocation("EffektEinstellen", std::to_string(n)); }
    virtual void BoostEinstellen(std::string_view what) { invocation("BoostEinstellen", what); }
    virtual void pauseMs(int32_t ms) { invocation("Pause", std::to_string(ms)); }
    // The slider handle of an element (its ReglerNr - 1).
    virtual int32_t sliderHandle(int32_t onr) { return onr; }
    virtual void ReglerSetWert(int32_t handle, int32_t value) {
        invocation("ReglerSetWert", std::to_string(handle) + "," + std::to_string(value));
    }
    virtual void setWert(int32_t onr, int32_t value) {
        invocation("Wert", std::to_string(onr) + "=" + std::to_string(value));
    }
    // The Hyper player's three flags: running, in effect-studio mode, a preview playing.
    virtual bool hyperRunning() { return false; }
    virtual bool hyperStudioMode() { return false; }
    virtual bool studioPreview() { return false; }
    virtual void NeuerBlock(int32_t position) { invocation("NeuerBlock", std::to_string(position)); }
    virtual void PlayWaveSample(const std::string& file) { invocation("PlayWaveSample", file); }
    virtual void mixFileSelected(const std::string& file) { invocation("MixDateiGewaehlt", file); }
};

// Yx_EQ SliderChanged.
void SliderChanged(HostPorts& p);
// yx_WEditor OnScrollPosChanged and OnZoomChanged.
void OnScrollPosChanged(HostPorts& p, double fNewScrollPos);
void OnZoomChanged(HostPorts& p, double fNewZoom);
// Yx_FX BlockEnd.
void BlockEnd(HostPorts& p, int32_t lPosition);
// Yx_Ex ItemDblClick and Yx_OS MixFileIsSelected.
inline void ItemDblClick(HostPorts& p, const std::string& file) { p.PlayWaveSample(file); }
inline void MixFileIsSelected(HostPorts& p, const std::string& file) { p.mixFileSelected(file); }

// Yx_Archiv: a size in pixels as the window's twips.
inline int32_t archiveTwips(int32_t pixels) { return pixels * 15; }

}  // namespace yx::ui::windows
