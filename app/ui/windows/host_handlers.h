// What the control host windows do with their controls' events: the equaliser's slider
// change by page, the wave editor's scroll and zoom to the sliders 335 and 337, the effect
// studio's block end to the Hyper host, and the browser window's sizes in twips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>


namespace yx::ui::windows {

inline constexpr int32_t kScrollSlider = 335, kZoomSlider = 337;

// The neighbours the handlers call; each is a seam until its subsystem binds it.
class HostPorts {
  public:
    virtual ~HostPorts() = default;

    virtual int32_t SeitenMaske() = 0;
    virtual void EffektEinstellen(int32_t n) = 0;
    virtual void BoostEinstellen(std::string_view what) = 0;
    virtual void pauseMs(int32_t ms) = 0;
    // The slider handle of an element (its ReglerNr - 1).
    virtual int32_t sliderHandle(int32_t onr) = 0;
    virtual void ReglerSetWert(int32_t handle, int32_t value) = 0;
    virtual void setWert(int32_t onr, int32_t value) = 0;
    // The Hyper player's three flags: running, in effect-studio mode, a preview playing.
    virtual bool hyperRunning() = 0;
    virtual bool hyperStudioMode() = 0;
    virtual bool studioPreview() = 0;
    virtual void NeuerBlock(int32_t position) = 0;
    virtual void PlayWaveSample(const std::string& file) = 0;
    virtual void mixFileSelected(const std::string& file) = 0;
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
