// Yx_editorctrl ("YXCTRL.editor.1"): the windowed wave editor control. A thin layer over
// the editor's engine, view and mouse selection, which are module level (one document per
// library, shared by every instance): each method checks the control's own state, forwards
// to them, then repaints and raises OnScrollPosChanged / OnZoomChanged. Everything shown is
// drawn into the control's own 24-bit bottom-up bitmap and presented through its site.
//
// Results are 1/0 (BOOL). LoadMix, SaveMix, SavePart and Undo report whether they did
// their work; every other edit, zoom, scroll and save method does nothing before the first
// successful LoadMix. LoadMix works before the control was first sized: the first size
// draws the loaded document.
#pragma once

#include <cstdint>
#include <string>

#include "editorctrl/view/editor_view.h"
#include "editorctrl/view/mouse_selection.h"
#include "platform/com/control.h"

namespace yx::ctl {

// The library's one document: engine, view and mouse selection.
struct EditorDocument {
    EditorDocument() { engine.attachView(&view); }
    editor::EditorEngine engine;
    editor::EditorView view{engine};
    editor::MouseSelection mouse{engine, view};

    static EditorDocument& shared();
    // A fresh document (tests; no control may be using the old one).
    static void resetShared();
};

class EditorCtrl : public com::Dispatchable<EditorCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<EditorCtrl>& c);
    EditorCtrl() = default;
    ~EditorCtrl() override;

    std::string aboutText() const override { return "Yx_editor Control"; }

    com::Bool32 loadMix(const std::string& fileName);
    void zoom();
    void zoomIn();
    void zoomOut();
    void cut();
    void copy();
    void paste();
    void normalize();
    void insertSilence();
    com::Bool32 undo();
    void selectAll();
    com::Bool32 saveMix(const std::string& fileName);
    com::Bool32 savePart(const std::string& fileName);
    void playSound(com::Bool32 looped);
    void stopSound();
    void fadeIn(int32_t fadeTyp);
    void fadeOut(int32_t fadeTyp);
    void setSilencePerFX();
    void setTimerElapse(int32_t msec);
    void enableMouseWheel(com::Bool32 flag) { wheelEnabled_ = flag; }
    void setColorWelle(int32_t oben, int32_t mitte, int32_t unten);
    void setColorBack(int32_t waveDunkel, int32_t waveHell, int32_t fxDunkel, int32_t fxHell, int32_t fxKoSystem);
    void setColorMisc(int32_t abspielfaden, int32_t volumenlinie, int32_t panlinie);
    void setScrollPosX(int32_t xstart, int32_t xend);
    void getScrollPosX(int32_t& xstart, int32_t& xend, int32_t& xtotal);
    void setScrollSpeed(int16_t speed) {}  // stored by nothing
    void setZoom(float zoom);
    float getZoom() { return zoom_ * 0.25f; }
    void enableMouseActions(com::Bool32 flag) { mouseEnabled_ = flag; }
    com::Bool32 isChanged();
    void trim();

    // The bitmap (null before the first non-empty size).
    const gdi::Surface* bitmap() const { return bitmap_.get(); }

  protected:
    void onSize(int32_t width, int32_t height) override;
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override;
    void onMouseUp(int button, int shift, int32_t x, int32_t y) override;
    void onMouseMove(int buttons, int shift, int32_t x, int32_t y) override;
    void onKeyDown(int16_t keyCode, int shift) override;
    void onDoubleClick() override { selectAll(); }
    void onTimer(uintptr_t id) override;
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
    void onDetach() override;

  private:
    static EditorDocument& doc() { return EditorDocument::shared(); }
    void render();
    void blit();
    void repaint() {
        render();
        blit();
    }
    void scrollEvent();
    void zoomEvent();
    void startTimer();

    bool loaded_ = false;
    gdi::SurfacePtr bitmap_;
    int32_t width_ = 0, height_ = 0;
    int32_t pressX_ = 0, pressY_ = 0;
    bool capturing_ = false;
    float zoom_ = 0;
    float rowZoom_ = 0;  // nothing changes it: one row is shown
    editor::ViewFields fields_;
    uintptr_t timerId_ = 0;
    int32_t timerInterval_ = 50;
    bool wheelEnabled_ = true;
    bool mouseEnabled_ = true;
    bool playing_ = false;
    bool viewChanged_ = false;
    bool ctrlAtPress_ = false;
};

}  // namespace yx::ctl
