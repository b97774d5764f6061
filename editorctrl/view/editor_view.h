// The wave editor's view: the render pass that draws the document into a caller's 24-bit
// bottom-up pixel buffer (striped background, one lane per channel with a three-colour
// gradient, the selection as an inverted band, the cursor as a soft-ended line), the
// mapping between frames and pixel columns, and the logarithmic zoom (0 shows the whole
// document, 399 shows 20 frames).
//
// Two waveform renderers: a min/max column renderer over the peak levels, and a 20-tap
// sinc interpolation for views holding fewer frames than the lane has columns.
//
// The view is the engine's ViewPort: edit commands force a pass with the view's own last
// values. The control calls render() with its own fields, which the pass reads and updates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "editorctrl/engine/editor_engine.h"
#include "editorctrl/engine/view_port.h"
#include "editorctrl/view/sinc_sums.h"

namespace yx::editor {

// A 24-bit bottom-up pixel buffer owned by the caller (memory row 0 is the bottom line).
struct PixelBuffer {
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t stride = 0;  // bytes per row, a multiple of 4

    bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
    // The first byte (blue) of the pixel at column x of visual line y (0 = top).
    uint8_t* pixel(int32_t x, int32_t y) const {
        return bits + stride * size_t(height - 1 - y) + size_t(x) * 3;
    }
};

struct Area {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};

// The caller's view fields, read and updated by a pass.
struct ViewFields {
    int64_t viewStart = 0;
    int64_t firstRow = 0;
    int64_t viewEnd = 0;
    int64_t rowsEnd = 0;  // last visible row plus one
    int64_t total = 0;
    int64_t rowsTotal = 0;
};

// Colours 0x00RRGGBB, written into the buffer as the bytes blue, green, red.
struct ViewColors {
    int32_t waveTop = 0xF52C04;
    int32_t waveMiddle = 0xF7A500;
    int32_t waveBottom = 0xF52C04;
    int32_t backDark = 0x060042;
    int32_t backLight = 0x060042;
    // Envelope rows are never on screen in the control: stored only.
    int32_t fxDark = 0;
    int32_t fxLight = 0;
    int32_t fxGrid = 0;
    int32_t cursor = 0xC0C000;
    int32_t volumeLine = 0;
    int32_t panLine = 0;
};

inline constexpr float kMaxZoom = 399.0f;
inline constexpr int64_t kMinViewFrames = 20;
// Beyond this many frames per lane (or 200 per column) only whole peak blocks are read.
inline constexpr int64_t kRawScanLimit = 441000;

// The visible length for a zoom value: round(20 x (total / 20)^((399 - zoom) / 399)),
// within 20..total; a document of 20 frames or less is shown whole.
int64_t lengthForZoom(float zoom, int64_t total);
inline float zoomIn(float zoom) { return zoom + 8 > 401 ? 401 : zoom + 8; }
inline float zoomOut(float zoom) { return zoom - 5 < 0 ? 0 : zoom - 5; }

class EditorView final : public ViewPort {
public:
    explicit EditorView(EditorEngine& engine);
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    ViewColors& colors() { return colors_; }
    const ViewColors& colors() const { return colors_; }

    // One render pass. Draws nothing when nothing changed since the last pass (and no
    // command forced one). The buffer must stay valid until the next pass or release().
    void render(const PixelBuffer& buffer, const Area& area, float zoom, float rowZoom, double layoutKey,
                ViewFields& fields);
    // Forgets the buffer (it is about to be freed); forced passes draw nothing until the next render().
    void release();

    // ViewPort: a pass with the view's own last values and a new layout key.
    void forceRender() override;
    ViewRange range() const override;
    void setRange(const ViewRange& range) override;

    // --- mappings over the last pass's view ---
    int32_t frameToPixel(int64_t frame) const;
    int64_t pixelToFrame(int32_t x) const;
    double pixelToBars(int32_t x) const;
    int32_t barsToPixel(double bars) const;

    // Zoom to fit: the selection with a small margin, or the whole document. The next
    // pass applies the result (the caller stores it in its fields).
    struct Fit {
        float zoom = 0;
        int64_t start = 0, end = 0, total = 0;
    };
    Fit zoomToFit();

    // --- the band and the cursor, for the mouse selection ---
    // Toggles the band over columns x0..x1 (inclusive), clipped to the area.
    void toggleColumns(int32_t x0, int32_t x1);
    // Restores the pixels under the cursor and forgets it.
    void eraseCursor();
    struct Band {
        bool drawn = false;
        int32_t x0 = 0, x1 = 0;  // inclusive columns
    };
    Band& band() { return band_; }

    const Area& area() const { return area_; }
    const PixelBuffer& buffer() const { return buffer_; }
    int64_t viewStart() const { return start_; }
    int64_t viewLength() const { return length_; }
    float zoom() const { return zoom_; }
    int gradientRows() const { return int(gradient_.size()); }

private:
    enum class Change { None, Layout, Zoom, StepLeft, StepRight, Jump, Row, RowZoom };
    enum class Parity { Any, Even, Odd };

    void pass(const PixelBuffer& buffer, const Area& area, float zoom, float rowZoom, double layoutKey,
              ViewFields& fields);
    void computeRange(Change kind, ViewFields& fields);
    // A lane of the waveform: its top line and the channel it shows.
    struct Lane {
        int32_t top = 0;
        int channel = 0;
    };
    // The background stripes over the area, except the lanes' core lines (see laneCores_).
    void drawBackground(std::span<const Lane> lanes);
    // Lanes of n lines each: the centre lines, then the waveform by either renderer.
    void drawLanes(std::span<const Lane> lanes, int32_t n);
    void buildGradient(int32_t n);
    // The column renderer's spans of every lane in one walk over the columns and clips.
    void drawColumns(std::span<const Lane> lanes, int32_t n);
    template <int N>
    void drawColumnsOf(std::span<const Lane> lanes, int32_t n);
    template <int N, class ReaderFor>
    bool drawSoleClipColumns(const ReaderFor& readerFor, const std::array<int32_t, 256>& rowByHighByte, bool raw,
                             int32_t n, int64_t amplitude);
    void drawInterpolated(int32_t top, int32_t n, int channel);
    void drawBand();
    void drawCursor();
    // Rows from top to bottom, empty when top > bottom.
    struct LaneCore {
        int32_t top = 0, bottom = -1;
    };
    // Finds, for each block of kSpanBlock columns of the lane, the rows all the block's spans
    // cover (into blockCores_); returns the rows every column's span covers.
    LaneCore findBlockCores(size_t lane, int32_t n);
    // Paints each column's span of lane rows (spanTop_..spanBottom_ of the lane-th block of
    // `width` entries) in the gradient colours.
    void paintSpans(int32_t laneTop, int32_t n, size_t lane);

    EditorEngine& engine_;
    ViewColors colors_;
    PixelBuffer buffer_;
    Area area_;
    float zoom_ = 0;
    float rowZoom_ = 0;
    double layoutKey_ = 0;
    int64_t firstRow_ = 0;
    ViewFields own_;
    bool firstPass_ = true;
    bool rangeComputed_ = false;
    bool force_ = false;
    bool engineSetZoom_ = false;
    bool drawing_ = false;
    int64_t start_ = 0;
    int64_t length_ = 0;
    int64_t total_ = 0;
    int64_t centre_ = 0;
    Parity parity_ = Parity::Any;
    // The gradient's colours per lane row: blue, green, red.
    std::vector<std::array<uint8_t, 3>> gradient_;
    std::vector<uint32_t> gradientPacked_;  // the same, as blue | green << 8 | red << 16
    std::vector<uint32_t> spanWords_;       // per lane row, what paintSpans stores for a pixel
    bool gradientBuilt_ = false;
    std::vector<int32_t> spanTop_, spanBottom_;  // per lane and column, empty when top > bottom
    // Per lane, the rows every column's span covers (always empty for the sinc renderer):
    // they are written once as whole lines in the gradient colour.
    std::array<LaneCore, 2> laneCores_;
    std::vector<LaneCore> blockCores_;  // per lane and block of kSpanBlock columns
    std::vector<int64_t> columnBounds_;  // the sole clip's columns: sample frame bounds
    std::vector<MinMax> columnPeaks_;    // and their peaks, per column every lane's
    std::vector<int16_t> columnRows_;    // and the rows of those peaks, in the same layout
    static constexpr int32_t kSpanBlock = 16;
    std::vector<uint8_t> spanRuns_;  // per lane row, its colour over kSpanBlock columns
    // The sinc renderer's taps for the last view length and width (both lanes and the
    // passes that keep them share them).
    SincTaps sincTaps_;
    std::vector<double> sincData_;  // this pass's samples x gain around the view
    std::vector<double> sincSums_;  // per column, this pass's interpolated value
    Band band_;
    int32_t cursorX_ = -1;            // column the cursor is drawn in, -1 = none
    std::vector<uint8_t> cursorSaved_;  // the pixels under it, 3 bytes per area line
};

}  // namespace yx::editor
