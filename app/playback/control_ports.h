// What the play cursor, the meters, the sliders and the pan knobs ask of the main window
// beyond the player's ports: the arranger view's geometry, the window's screen and
// persistent picture, the slider widgets and display fields, the knob array Yxpc with its
// two picture-strip controls, and the routines other features own that a slider reaches.
// Each port has a recording fake (fakes.h); the program binds the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace yx::playback {

// Where the arranger's rows lie in the main window, in pixels.
struct CursorGeometry {
    int32_t originX = 0, originY = 0;  // the track area's left and top
    int32_t rowPitch = 0, rowHeight = 0;
    int32_t barWidth = 0;
    int32_t drumRowY = 0;  // top of the drum row (object 101)
};

// The arranger view the cursor follows, beyond the song port's left bar and visible bars.
class CursorViewPort {
  public:
    virtual ~CursorViewPort() = default;
    virtual CursorGeometry geometry() = 0;
    virtual int32_t totalBars() = 0;
    // The remembered cursor column (1-based; -1 none).
    virtual int32_t cursorColumn() = 0;
    virtual void setCursorColumn(int32_t column) = 0;
    virtual void HPositionBegrenzen() = 0;
    virtual void ZSpuren() = 0;
    virtual void TaktNummerZeichnen(int32_t column, bool normal) = 0;
    virtual void TaktNeu() = 0;
    // RecZeichne(x, AufnahmeSpur): the recording strip follows the cursor.
    virtual void RecZeichne(int32_t x, int32_t row) = 0;
};

// The main window's screen: the cursor column is drawn straight on it and restored from
// the persistent picture; the meter bars go into its device context.
class CursorScreenPort {
  public:
    virtual ~CursorScreenPort() = default;
    // A one-pixel white column at (x, top), height pixels long.
    virtual void drawColumn(int32_t x, int32_t top, int32_t height) = 0;
    // The column copied back from the persistent picture.
    virtual void restoreColumn(int32_t x, int32_t top, int32_t height) = 0;
    // Whether element onr exists on the shown layout (the meter bars, the input meter).
    virtual bool elementExists(int32_t onr) = 0;
    virtual void invalidateElement(int32_t onr) = 0;
    // GFX_VolBarDraw of the meter bar laid over element onr (1049 the pad page's, 1104 the
    // effect page's) into the main window's device context; level 1..32767.
    virtual void volBarDraw(int32_t onr, int32_t level) = 0;
};

// The main window's slider widgets and display fields.
class SliderWidgetPort {
  public:
    virtual ~SliderWidgetPort() = default;
    // The element number of slider handle h, 0 when the handle names none.
    virtual int32_t sliderObject(int32_t handle) = 0;
    // Grafik_FX.ReglerGetWert.
    virtual int32_t ReglerGetWert(int32_t handle) = 0;
    // Moves slider onr (ReglerSetWert) and stores the value as its element's state.
    virtual void setSlider(int32_t onr, int32_t value) = 0;
    // Stores a value as element onr's state without moving anything.
    virtual void setElementState(int32_t onr, int32_t value) = 0;
    // Textanzeige into one slot of a numbered field ("SpurNum", "PadPitch", ...).
    virtual void showText(std::string_view field, int32_t slot, std::string_view text) = 0;
    // A numbered language text.
    virtual std::string textSlot(int32_t slot) = 0;
    // The rectangle of element onr in window pixels (the window offset included).
    struct Rect {
        int32_t left = 0, top = 0, width = 0, height = 0;
    };
    virtual Rect elementRect(int32_t onr) = 0;
    // The path of a picture strip: picture folder + name + the screen-size letter + ".".
    virtual std::string stripPath(std::string_view name) = 0;
};

// The knob array Yxpc of the knob control and the two hidden strip controls YxpB and YxpB2.
class PanKnobPort {
  public:
    virtual ~PanKnobPort() = default;
    // Creates knob index at run time (a member of the control array); false when it fails.
    virtual bool create(int32_t index) = 0;
    virtual bool exists(int32_t index) = 0;
    virtual void setValue(int32_t index, double value) = 0;  // dispid 1
    virtual void setFormat(int32_t index, int32_t rowsBottomUp, int32_t bytesPerPixel) = 0;  // dispid 3
    virtual void setStrip(int32_t index, int32_t width, int32_t height, int32_t count, intptr_t pixels) = 0;  // 5
    virtual void place(int32_t index, int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void setVisible(int32_t index, bool visible) = 0;
    virtual bool visible(int32_t index) = 0;

    // The strip controls: 0 YxpB, 1 YxpB2.
    struct Strip {
        int32_t width = 0, height = 0, rowsBottomUp = 1, bytesPerPixel = 0;
        intptr_t pixels = 0;
    };
    virtual bool LoadBitmap(int which, const std::string& fileName, int32_t frames) = 0;
    virtual Strip strip(int which) = 0;
};

// The graphics folder's files for a reader that takes a path (the pan knobs' strip controls):
// the folder may have come from elsewhere, so a file of it is opened beneath it.
class GraphicsFilesPort {
  public:
    virtual ~GraphicsFilesPort() = default;
    // Calls `read` with a path naming the very file `path` names, opened beneath the graphics
    // folder and held open meanwhile, and gives its answer; false without calling it when a
    // symbolic link lies on the way (kept for the user's next message).
    virtual bool readBeneath(const std::string& path, const std::function<bool(const std::string& opened)>& read) = 0;
};

// The routines of other features a slider reaches.
class SliderRoutinesPort {
  public:
    virtual ~SliderRoutinesPort() = default;
    // Object 6: the sample list's lines and its scroll target.
    virtual int32_t sampleListLines() = 0;
    virtual void listScrollTarget(int32_t position) = 0;
    // Object 104: the arranger's scroll target; object 106: the track scroll offset.
    virtual int32_t totalBars() = 0;
    virtual void arrangerScrollTarget(int32_t bar) = 0;
    virtual void setTrackOffset(int32_t offset) = 0;
    // The quick slider of the sample edit view: true when handle is it and it took v.
    virtual bool quickSliderTakes(int32_t handle, int32_t value) = 0;
    virtual void EffektEinstellen(int32_t onr) = 0;
    virtual void BoostEinstellen(std::string_view onr) = 0;
    virtual void DrumNeuberechnung2() = 0;
    // A slider a feature handles itself (slider_plugs.h): true when its handler took value.
    virtual bool pluggedSliderTakes(int32_t onr, int32_t value) = 0;
    // The time-stretch preview.
    virtual bool stretchPlaying() = 0;
    virtual void StretchPlay(std::string_view mode) = 0;
    // The scratch tool's object.
    virtual void SetPitchSpeed(int32_t permille) = 0;
    // TriggerMaus(ms): while playing, the window's time mark moves to now + ms.
    virtual void TriggerMaus(int32_t ms) = 0;
    // A sample edit waits to be applied (the effect page's meter rests then).
    virtual bool sampleEditPending() = 0;
    // GetMixParameter("FX_" + index) of the song's parameter store.
    virtual std::string mixParameter(std::string_view key) = 0;
};

}  // namespace yx::playback
