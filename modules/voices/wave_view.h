// The wave views of the vocoder scene: the window of a "Yx_WaveShow" element, laid over the
// element's rectangle in the scene window, showing the waveform of one WAV file drawn by the
// scratch library into a memory picture of the view's own.
//
// Every view keeps its own picture and selects it in the library before each draw or
// delete, so one view's redraw or delete never touches another view's picture (the library
// has one current picture, and scratchDeleteBitmap frees whichever is current).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "modules/scenes/scene_module.h"

namespace yx::voices {

using kit::Long;

// The scratch library's drawing calls a view makes. The default is the linked library.
class WaveDrawing {
  public:
    virtual ~WaveDrawing() = default;
    virtual int32_t RGB(int32_t r, int32_t g, int32_t b);
    virtual int32_t CreateBitmap(int32_t width, int32_t height);
    virtual int32_t DeleteBitmap();
    virtual int32_t SelectBitmap(int32_t hdc);
    virtual int32_t LoadWave(const std::string& path);
    virtual int32_t DrawWave();
    virtual int32_t DeleteWave();
};
WaveDrawing& linkedWaveDrawing();

// yx_WaveShow.
class WaveView : public scenes::SpecialWindow {
  public:
    WaveView(scenes::SceneModule& scenes, WaveDrawing& drawing) : scenes_(scenes), drawing_(drawing) {}
    ~WaveView() override;
    WaveView(const WaveView&) = delete;
    WaveView& operator=(const WaveView&) = delete;

    void init(scenes::SceneWindow& window, scenes::HWND szenenHwnd, const std::string& elementName) override;
    void Start() override;
    void close() override;
    scenes::HWND hwnd() const override { return hwnd_; }

    void SetWavFile(const std::string& path) { WavFile = path; }
    void CloseScratchRestart();
    void LadeSample();
    void Ende();

    // The window's handlers.
    void Form_Activate();
    void Form_MouseMove(int button, int shift, float x, float y);  // x, y: pixels of the view
    void Form_KeyDown(Long keyCode, Long shift);

    const std::string& elementName() const { return ElementName; }
    int32_t pictureDC() const { return BildDC; }

  private:
    void SetzeZeichenfarbe();
    void copyAndRefresh();
    intptr_t handle(uint32_t msg, intptr_t wp, intptr_t lp);

    scenes::SceneModule& scenes_;
    WaveDrawing& drawing_;
    scenes::HWND hwnd_ = 0;
    std::string WavFile;
    Long Breite = 0, Hoehe = 0;
    int32_t BildDC = 0;
    scenes::HWND SzenenHwnd = 0;
    std::string ElementName;
};

// The wave view of an element (by its special slot); null when the element has none.
WaveView* waveViewOf(scenes::SceneModule& scenes, const std::string& elementName);

}  // namespace yx::voices
