#include "editorctrl/view/editor_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kit/saturating_cast.h"

namespace yx::editor {

namespace {

std::array<uint8_t, 3> bgrOf(int32_t c) {
    return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

// A sample value times its clip's gain, kept well inside 32 bits for the row arithmetic.
int64_t scaled(double v, double gain) {
    const double x = std::clamp(v * gain, -8388608.0, 8388607.0);
    return std::isnan(x) ? 0 : std::llround(x);
}

// The lane row of a value: the centre row minus (v >> 8) x amplitude / 128.
int64_t rowOf(int64_t v, int32_t n, int64_t amplitude) { return n / 2 - (v >> 8) * amplitude / 128; }

// One lane's spans, column by column: each column's rows are joined to the previous drawn
// column's, so steep edges draw without gaps, then clipped to the lane's n rows.
struct LaneSpans {
    int32_t* tops;
    int32_t* bottoms;
    int32_t n;
    bool havePrev = false;
    int64_t prevTop = 0, prevBottom = 0;

    void place(int32_t i, int64_t rowTop, int64_t rowBottom) {
        if (havePrev) {
            if (prevBottom < rowTop) rowTop = prevBottom + 1;
            else if (rowBottom < prevTop) rowBottom = prevTop - 1;
        }
        havePrev = true;
        prevTop = rowTop;
        prevBottom = rowBottom;
        if (rowBottom < 0 || rowTop > n - 1) return;
        tops[i] = int32_t(std::max<int64_t>(rowTop, 0));
        bottoms[i] = int32_t(std::min<int64_t>(rowBottom, n - 1));
    }
};

}  // namespace

int64_t lengthForZoom(float zoom, int64_t total) {
    if (total <= kMinViewFrames) return std::max<int64_t>(total, 0);
    const double zc = std::isnan(zoom) ? 0.0 : std::clamp(double(zoom), 0.0, double(kMaxZoom));
    const double z = double(kMaxZoom) - zc;
    const double len = std::nearbyint(20.0 * std::pow(double(total) / 20.0, z / double(kMaxZoom)));
    return std::clamp<int64_t>(int64_t(std::min(len, double(total))), kMinViewFrames, total);
}

EditorView::EditorView(EditorEngine& engine) : engine_(engine) {}

void EditorView::render(const PixelBuffer& buffer, const Area& area, float zoom, float rowZoom, double layoutKey,
                        ViewFields& fields) {
    pass(buffer, area, zoom, rowZoom, layoutKey, fields);
    engineSetZoom_ = false;
}

void EditorView::release() {
    buffer_ = PixelBuffer{};
    cursorX_ = -1;
    band_.drawn = false;
}

void EditorView::forceRender() {
    force_ = true;
    if (buffer_.empty() || drawing_) return;
    ViewFields f = own_;
    pass(buffer_, area_, zoom_, rowZoom_, layoutKey_ + 1, f);
}

ViewRange EditorView::range() const { return {start_, start_ + length_, total_, zoom_}; }

void EditorView::setRange(const ViewRange& r) {
    start_ = std::max<int64_t>(r.start, 0);
    length_ = std::max<int64_t>(r.end - start_, 0);
    total_ = r.total;
    zoom_ = r.zoom;
    centre_ = start_ + length_ / 2;
    engineSetZoom_ = true;
    own_.viewStart = start_;
    own_.viewEnd = start_ + length_;
    own_.total = total_;
}

void EditorView::pass(const PixelBuffer& buffer, const Area& area, float zoom, float rowZoom, double layoutKey,
                      ViewFields& fields) {
    if (buffer.empty()) return;
    // The area, clipped to the buffer; an empty one draws nothing.
    Area a;
    a.x = std::max(area.x, 0);
    a.y = std::max(area.y, 0);
    a.width = std::min(area.x + area.width, buffer.width) - a.x;
    a.height = std::min(area.y + area.height, buffer.height) - a.y;
    if (a.width <= 0 || a.height <= 0) return;

    Change kind = Change::None;
    const bool first = firstPass_;
    if (first) {
        firstPass_ = false;
        engine_.clearSelection();
        engine_.setCursor(0, true);
        engine_.cursor().lastDrawn = -1;
    }
    if (first || buffer.bits != buffer_.bits || buffer.width != buffer_.width || buffer.height != buffer_.height ||
        a.width != area_.width || a.height != area_.height)
        kind = Change::Layout;
    if (zoom != zoom_) {
        // A zoom the engine chose itself (zoom to fit, load) keeps the start it set.
        kind = engineSetZoom_ ? Change::Jump : Change::Zoom;
        zoom_ = zoom;
    }
    if (fields.viewStart != start_) {
        kind = Change::Jump;
        if (engine_.loaded() && 3 * int64_t(a.width) < engine_.totals().frames) {
            if (fields.viewStart == start_ - 1) kind = Change::StepLeft;
            if (fields.viewStart == start_ + 1) kind = Change::StepRight;
        }
    }
    if (fields.firstRow != firstRow_) kind = Change::Row;
    if (layoutKey != layoutKey_) kind = Change::Layout;
    if (rowZoom != rowZoom_) kind = Change::RowZoom;
    if (kind == Change::None && !force_) return;
    force_ = false;
    buffer_ = buffer;
    area_ = a;
    layoutKey_ = layoutKey;
    rowZoom_ = rowZoom;

    // One row is visible: the wave row of track 0 fills the area.
    firstRow_ = 0;
    fields.firstRow = 0;
    fields.rowsEnd = 1;
    fields.rowsTotal = 2 * int64_t(engine_.tracks().size());
    computeRange(kind, fields);

    drawing_ = true;
    band_.drawn = false;
    cursorX_ = -1;
    engine_.cursor().lastDrawn = -1;
    // The lanes: one over 90 % of the area, or two of 45 % each, the second from half the height.
    const int32_t h = a.height;
    const bool stereo = engine_.totals().stereo;
    const Lane lanes[] = {{a.y + int32_t(0.05 * h), 0}, {a.y + int32_t(0.5 * h), 1}};
    const std::span<const Lane> shown(lanes, length_ > 0 ? (stereo ? 2 : 1) : 0);
    const int32_t n = stereo ? int32_t(0.45 * h) : int32_t(0.9 * h);
    // The column renderer's spans come first: the lane lines every column covers are then
    // written once, in their gradient colour, in place of their background.
    for (auto& core : laneCores_) core = {n, n - 1};
    if (!shown.empty() && n > 0 && length_ >= a.width) {
        if (!gradientBuilt_ || int32_t(gradient_.size()) != n) buildGradient(n);
        drawColumns(shown, n);
        for (size_t l = 0; l < shown.size(); ++l) {
            const LaneCore core = findBlockCores(l, n);
            if (core.top <= core.bottom) laneCores_[l] = core;
        }
    }
    drawBackground(shown);
    if (!shown.empty()) {
        drawLanes(shown, n);
        const Selection& sel = engine_.selection();
        if (sel.hasTrackRange() && sel.firstTrack <= 0 && 0 <= sel.lastTrack) drawBand();
        drawCursor();
    }
    gradientBuilt_ = true;
    drawing_ = false;
}

void EditorView::computeRange(Change kind, ViewFields& fields) {
    const int64_t total = engine_.loaded() ? engine_.totals().frames : 0;
    total_ = total;
    if (total <= 0) {
        start_ = 0;
        length_ = 0;
    } else if (!rangeComputed_) {
        rangeComputed_ = true;
        start_ = 0;
        length_ = total;
        centre_ = total / 2;
    } else {
        int64_t len = lengthForZoom(zoom_, total);
        if (parity_ != Parity::Any && len < total && ((len % 2 == 0) != (parity_ == Parity::Even))) ++len;
        int64_t s = fields.viewStart;
        if (kind == Change::StepLeft) s = fields.viewStart - int64_t(0.1 * double(length_));
        if (kind == Change::StepRight) s = fields.viewStart + int64_t(0.1 * double(length_));
        if (kind == Change::Zoom) s = centre_ - len / 2;
        if (s < 0) s = 0;
        if (s + len > total) s = total - len;
        start_ = s;
        length_ = len;
        if (kind != Change::Zoom) centre_ = s + len / 2;
    }
    fields.viewStart = start_;
    fields.viewEnd = start_ + length_;
    fields.total = total;
    own_ = fields;
}

void EditorView::paintSpans(int32_t laneTop, int32_t n, size_t lane) {
    const int32_t w = area_.width;
    const size_t stride = buffer_.stride;
    // Lane row r lies at row0 - r x stride: the buffer is bottom-up.
    uint8_t* const row0 = buffer_.pixel(area_.x, laneTop);
    const int32_t* tops = spanTop_.data() + lane * size_t(w);
    const int32_t* bottoms = spanBottom_.data() + lane * size_t(w);
    // A pixel is one 4-byte store of its row's word: its colour, then the first (blue) byte
    // the pixel to its right holds until spans are painted, that of its line's background
    // or of the centre line. Columns are painted left to right, so that byte is either still
    // what is under it or is painted over by its own column later. The area's last column
    // has no neighbour inside the area and is written 3 bytes at a time.
    const uint8_t lightBlue = bgrOf(colors_.backLight)[0], darkBlue = bgrOf(colors_.backDark)[0];
    const uint8_t centreBlue = uint8_t(gradient_[size_t(n / 2)][0] / 2);
    spanWords_.resize(size_t(n));
    for (int32_t r = 0; r < n; ++r) {
        const int32_t line = laneTop + r - area_.y;  // background lines count from the area top
        const uint8_t under = r == n / 2 ? centreBlue : line % 3 == 0 ? lightBlue : darkBlue;
        spanWords_[size_t(r)] = gradientPacked_[size_t(r)] | uint32_t(under) << 24;
    }
    const uint32_t* const words = spanWords_.data();
    // Rows from..to of column i, straight down the column.
    const auto column = [&](int32_t i, int32_t from, int32_t to) {
        if (from > to) return;
        uint8_t* p = row0 + size_t(i) * 3 - stride * size_t(from);
        if (i + 1 < w) {
            for (int32_t r = from; r <= to; ++r, p -= stride) std::memcpy(p, &words[r], 4);
            return;
        }
        for (int32_t r = from; r <= to; ++r, p -= stride) std::memcpy(p, &words[r], 3);
    };
    // Blocks of columns: the rows every column of a block covers are one copy of the row's
    // prepared run; above and below that core each column paints the rest of its span.
    // The lane's core, the rows every column covers, is already written as whole lines.
    const LaneCore core = laneCores_[lane];
    const auto copyRows = [&](int32_t i0, int32_t k, int32_t from, int32_t to) {
        if (from > to) return;
        uint8_t* p = row0 + size_t(i0) * 3 - stride * size_t(from);
        const uint8_t* run = &spanRuns_[size_t(from) * kSpanBlock * 3];
        if (k == kSpanBlock) {  // a whole block: a copy of fixed size, inlined
            for (int32_t r = from; r <= to; ++r, p -= stride, run += kSpanBlock * 3)
                std::memcpy(p, run, kSpanBlock * 3);
        } else {
            for (int32_t r = from; r <= to; ++r, p -= stride, run += kSpanBlock * 3)
                std::memcpy(p, run, size_t(k) * 3);
        }
    };
    const LaneCore* blockCore = blockCores_.data() + lane * size_t((w + kSpanBlock - 1) / kSpanBlock);
    for (int32_t i0 = 0; i0 < w; i0 += kSpanBlock, ++blockCore) {
        const int32_t k = std::min(kSpanBlock, w - i0);
        const int32_t coreTop = blockCore->top, coreBottom = blockCore->bottom;
        if (coreTop > coreBottom) {
            for (int32_t i = i0; i < i0 + k; ++i) column(i, tops[i], bottoms[i]);
            continue;
        }
        // The block's core holds the lane's: the rows above it and below it are left.
        copyRows(i0, k, coreTop, std::min(coreBottom, core.top - 1));
        copyRows(i0, k, std::max(coreTop, core.bottom + 1), coreBottom);
        for (int32_t i = i0; i < i0 + k; ++i) {
            column(i, tops[i], coreTop - 1);
            column(i, coreBottom + 1, bottoms[i]);
        }
    }
}

namespace {

// Lines are written as copies of one fixed-size run of whole pixels (inlined stores, no
// library call), the last one ending at the line's end: a copy that overlaps the one before
// writes the same bytes again. Lines narrower than a run are written pixel by pixel.
constexpr int32_t kLineRunPixels = 16;
using LineRun = std::array<uint8_t, kLineRunPixels * 3>;

LineRun lineRunOf(const std::array<uint8_t, 3>& bgr) {
    LineRun run;
    for (size_t i = 0; i < run.size(); i += 3) std::memcpy(&run[i], bgr.data(), 3);
    return run;
}

void fillLine(uint8_t* p, int32_t w, const LineRun& run) {
    if (w < kLineRunPixels) {
        for (int32_t x = 0; x < w; ++x) std::memcpy(p + size_t(x) * 3, run.data(), 3);
        return;
    }
    for (int32_t x = 0; x < w - kLineRunPixels; x += kLineRunPixels) std::memcpy(p + size_t(x) * 3, run.data(), run.size());
    std::memcpy(p + size_t(w - kLineRunPixels) * 3, run.data(), run.size());
}

}  // namespace

namespace {

// The largest and the smallest of a block's kSpanBlock (16) values.
#if defined(__SSE2__)
__m128i max32(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}
__m128i min32(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
}
template <__m128i (*Pick)(__m128i, __m128i)>
int32_t foldBlock(const int32_t* v) {
    const auto load = [v](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)); };
    __m128i m = Pick(Pick(load(0), load(4)), Pick(load(8), load(12)));
    m = Pick(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = Pick(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}
int32_t maxOfBlock(const int32_t* v) { return foldBlock<max32>(v); }
int32_t minOfBlock(const int32_t* v) { return foldBlock<min32>(v); }
#else
int32_t maxOfBlock(const int32_t* v) { return *std::max_element(v, v + 16); }
int32_t minOfBlock(const int32_t* v) { return *std::min_element(v, v + 16); }
#endif

}  // namespace

EditorView::LaneCore EditorView::findBlockCores(size_t lane, int32_t n) {
    const int32_t w = area_.width;
    const size_t blocks = size_t((w + kSpanBlock - 1) / kSpanBlock);
    blockCores_.resize(std::max(blockCores_.size(), (lane + 1) * blocks));
    LaneCore* const out = blockCores_.data() + lane * blocks;
    LaneCore all{0, n - 1};
    for (size_t b = 0; b < blocks; ++b) {
        const size_t i0 = lane * size_t(w) + b * kSpanBlock;
        const int32_t* tops = spanTop_.data() + i0;
        const int32_t* bottoms = spanBottom_.data() + i0;
        const int32_t k = std::min(kSpanBlock, w - int32_t(b) * kSpanBlock);
        int32_t top = 0, bottom = n - 1;
        if (k == kSpanBlock) {
            static_assert(kSpanBlock == 16, "blocks are folded 16 values at a time");
            top = std::max(top, maxOfBlock(tops));
            bottom = std::min(bottom, minOfBlock(bottoms));
        } else {
            for (int32_t i = 0; i < k; ++i) {
                top = std::max(top, tops[i]);
                bottom = std::min(bottom, bottoms[i]);
            }
        }
        out[b] = {top, bottom};
        all.top = std::max(all.top, top);
        all.bottom = std::min(all.bottom, bottom);
    }
    return all;
}

void EditorView::drawBackground(std::span<const Lane> lanes) {
    // Every third line (counted from the area top) light, the others dark; a lane line every
    // column's span covers is written in its gradient colour instead.
    const LineRun dark = lineRunOf(bgrOf(colors_.backDark)), light = lineRunOf(bgrOf(colors_.backLight));
    bool anyCore = false;
    for (size_t l = 0; l < lanes.size(); ++l) anyCore |= laneCores_[l].top <= laneCores_[l].bottom;
    if (!anyCore) {
        for (int32_t k = 0; k < area_.height; ++k)
            fillLine(buffer_.pixel(area_.x, area_.y + k), area_.width, k % 3 == 0 ? light : dark);
        return;
    }
    for (int32_t k = 0; k < area_.height; ++k) {
        const int32_t y = area_.y + k;
        bool core = false;
        for (size_t l = 0; l < lanes.size(); ++l) {
            const int32_t r = y - lanes[l].top;
            if (r >= laneCores_[l].top && r <= laneCores_[l].bottom) {
                // A local copy: the stores below cannot then touch the run they copy.
                static_assert(kSpanBlock == kLineRunPixels, "a row's span run is one line run");
                LineRun run;
                std::memcpy(run.data(), &spanRuns_[size_t(r) * kSpanBlock * 3], run.size());
                fillLine(buffer_.pixel(area_.x, y), area_.width, run);
                core = true;
            }
        }
        if (!core) fillLine(buffer_.pixel(area_.x, y), area_.width, k % 3 == 0 ? light : dark);
    }
}

void EditorView::buildGradient(int32_t n) {
    gradient_.assign(size_t(n), {});
    const auto top = bgrOf(colors_.waveTop), mid = bgrOf(colors_.waveMiddle), bot = bgrOf(colors_.waveBottom);
    const double half = n / 2.0;
    for (int32_t i = 0; i < n; ++i) {
        const bool upper = i < half;
        const double d = upper ? std::pow(i / half, 5) : std::min(std::pow((n - i) / half, 5), 1.0);
        const auto& edge = upper ? top : bot;
        for (int b = 0; b < 3; ++b)
            gradient_[size_t(i)][size_t(b)] = uint8_t(std::nearbyint(edge[size_t(b)] + d * (mid[size_t(b)] - edge[size_t(b)])));
    }
    gradientPacked_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const auto& g = gradient_[size_t(i)];
        gradientPacked_[size_t(i)] = uint32_t(g[0]) | uint32_t(g[1]) << 8 | uint32_t(g[2]) << 16;
    }
    // Each row's colour repeated over a block of columns, for the span painting.
    spanRuns_.resize(size_t(n) * kSpanBlock * 3);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t c = 0; c < kSpanBlock; ++c)
            std::memcpy(&spanRuns_[(size_t(i) * kSpanBlock + size_t(c)) * 3], gradient_[size_t(i)].data(), 3);
}

void EditorView::drawLanes(std::span<const Lane> lanes, int32_t n) {
    if (n <= 0) return;
    if (!gradientBuilt_ || int32_t(gradient_.size()) != n) buildGradient(n);
    // The centre line in the middle row's colour at half intensity, unless every span covers it.
    const auto& m = gradient_[size_t(n / 2)];
    const LineRun half = lineRunOf({uint8_t(m[0] / 2), uint8_t(m[1] / 2), uint8_t(m[2] / 2)});
    for (size_t l = 0; l < lanes.size(); ++l)
        if (n / 2 < laneCores_[l].top || n / 2 > laneCores_[l].bottom)
            fillLine(buffer_.pixel(area_.x, lanes[l].top + n / 2), area_.width, half);
    if (length_ < area_.width) {
        for (const Lane& lane : lanes) drawInterpolated(lane.top, n, lane.channel);
        return;
    }
    // The columns' spans were found before the background.
    for (size_t l = 0; l < lanes.size(); ++l) paintSpans(lanes[l].top, n, l);
}

void EditorView::drawColumns(std::span<const Lane> lanes, int32_t n) {
    if (lanes.size() == 1) {
        drawColumnsOf<1>(lanes, n);
    } else if (lanes.size() == 2) {
        drawColumnsOf<2>(lanes, n);
    }
}

template <int N>
void EditorView::drawColumnsOf(std::span<const Lane> lanes, int32_t n) {
    const int32_t w = area_.width;
    const int64_t s = start_, len = length_;
    const double m = double(len) / w;
    const int64_t o = int64_t(double(s) / m);
    const int64_t amplitude = int64_t(0.45 * n);
    spanTop_.assign(size_t(N) * size_t(w), 0);
    spanBottom_.assign(size_t(N) * size_t(w), -1);
    const auto& clips = engine_.tracks().at(0).clips;
    const bool raw = len <= std::max<int64_t>(200 * int64_t(w), kRawScanLimit);
    // The row of every 16-bit value, by its high byte (all the row depends on): a column
    // whose values lie in that range looks its rows up.
    std::array<int32_t, 256> rowByHighByte;
    for (int32_t h = 0; h < 256; ++h) rowByHighByte[size_t(h)] = int32_t(rowOf(int64_t(h - 128) * 256, n, amplitude));
    const auto rowOfValue = [&](int64_t v) {
        return v >= INT16_MIN && v <= INT16_MAX ? int64_t(rowByHighByte[size_t((v >> 8) + 128)]) : rowOf(v, n, amplitude);
    };
    const auto readerFor = [&](const Clip& c) {
        const SampleRecord* sample = engine_.findOrLoadSample(c.name);
        const PeakLevels* levels = sample ? engine_.peakLevels(c.name) : nullptr;
        if (sample == nullptr || levels == nullptr || sample->frames <= 0) return PeakReader<N>();
        std::array<int, N> channels;
        for (int l = 0; l < N; ++l) channels[size_t(l)] = std::min(lanes[size_t(l)].channel, sample->channels - 1);
        return PeakReader<N>(*sample, *levels, channels);
    };
    if (drawSoleClipColumns<N>(readerFor, rowByHighByte, raw, n, amplitude)) return;

    // Every lane walks the same columns and clips: one walk fills all lanes' spans, and one
    // reader answers every lane's channel of the last clip looked up.
    size_t ci = 0;
    const Clip* cachedClip = nullptr;
    PeakReader<N> reader;
    std::array<LaneSpans, N> spans;
    for (int l = 0; l < N; ++l) spans[size_t(l)] = {&spanTop_[size_t(l) * size_t(w)], &spanBottom_[size_t(l) * size_t(w)], n};
    int64_t a = int64_t(m * double(o));
    for (int32_t i = 0; i < w; ++i) {
        const int64_t next = int64_t(m * double(o + i + 1));
        const int64_t b = std::max(std::min(next, s + len), a + 1);
        std::array<int64_t, N> lo, hi;
        lo.fill(INT64_MAX);
        hi.fill(INT64_MIN);
        while (ci < clips.size() && clips[ci].end() <= a) ++ci;
        for (size_t k = ci; k < clips.size() && clips[k].start < b; ++k) {
            const Clip& c = clips[k];
            const int64_t from = std::max(a, c.start), to = std::min(b, c.end());
            if (from >= to) continue;
            if (cachedClip != &c) {
                cachedClip = &c;
                reader = readerFor(c);
            }
            const int64_t first = std::max<int64_t>(from - c.start + c.offset, 0);
            const int64_t last = to - 1 - c.start + c.offset;  // the reader clamps it to the wave
            if (first > last) continue;
            MinMax mm[N];
            reader.minMax(first, last, raw, mm);
            // At unit gain the peaks are already whole values in range, in order.
            if (c.gain == 1.0) {
                for (int l = 0; l < N; ++l) {
                    if (mm[l].min > mm[l].max) continue;
                    lo[size_t(l)] = std::min<int64_t>(lo[size_t(l)], mm[l].min);
                    hi[size_t(l)] = std::max<int64_t>(hi[size_t(l)], mm[l].max);
                }
                continue;
            }
            for (int l = 0; l < N; ++l) {
                if (mm[l].min > mm[l].max) continue;
                const int64_t v1 = scaled(mm[l].min, c.gain), v2 = scaled(mm[l].max, c.gain);
                lo[size_t(l)] = std::min({lo[size_t(l)], v1, v2});
                hi[size_t(l)] = std::max({hi[size_t(l)], v1, v2});
            }
        }
        a = next;
        for (int l = 0; l < N; ++l) {
            const size_t L = size_t(l);
            if (lo[L] > hi[L]) continue;  // nothing under this column
            spans[L].place(i, rowOfValue(hi[L]), rowOfValue(lo[L]));
        }
    }
}

// The common case, one clip at unit gain under every column with its frames inside its
// sample: the columns' frame bounds are laid out first, the reader folds them all in one
// loop, and the rows come from the table. False, having drawn nothing, when the case does not
// hold.
template <int N, class ReaderFor>
bool EditorView::drawSoleClipColumns(const ReaderFor& readerFor, const std::array<int32_t, 256>& rowByHighByte,
                                     bool raw, int32_t n, int64_t amplitude) {
    const int32_t w = area_.width;
    const int64_t s = start_, len = length_;
    const double m = double(len) / w;
    const int64_t o = int64_t(double(s) / m);
    const int64_t a0 = int64_t(m * double(o));
    const auto& clips = engine_.tracks().at(0).clips;
    size_t k = 0;
    while (k < clips.size() && clips[k].end() <= a0) ++k;
    if (k == clips.size()) return false;
    const Clip& c = clips[k];
    if (c.start > a0 || c.gain != 1.0f) return false;
    // Column i covers clip frames [bounds[i], bounds[i + 1]), moved to the sample's frames.
    const int64_t shift = c.offset - c.start;
    columnBounds_.resize(size_t(w) + 1);
    int64_t* const bounds = columnBounds_.data();
    // Column i starts at m (o + i), its count as a double counted up (whole numbers, exact).
    int64_t a = a0;
    bounds[0] = a0 + shift;
    double column = double(o) + 1;
    bool meet = true;  // each column but the last ends where the next starts
    for (int32_t i = 0; i + 1 < w; ++i, column += 1) {
        const int64_t next = int64_t(m * column);
        meet &= (next > a) & (next <= s + len);
        bounds[i + 1] = next + shift;
        a = next;
    }
    if (!meet) return false;
    bounds[w] = std::max(std::min(int64_t(m * column), s + len), a + 1) + shift;
    const int64_t end = bounds[w] - shift;
    if (end > c.end() || (k + 1 < clips.size() && clips[k + 1].start < end)) return false;
    const SampleRecord* sample = engine_.findOrLoadSample(c.name);
    if (sample == nullptr || bounds[0] < 0 || bounds[w] > sample->frames) return false;
    const PeakReader<N> reader = readerFor(c);
    columnPeaks_.resize(size_t(w) * N);
    reader.minMaxColumns(bounds, w, raw, columnPeaks_.data());
    // The row of every value, laid out as the peaks (per column and lane its min's, then its
    // max's), before the joins, which go column by column. The values are 16-bit: the row is
    // n / 2 - (v >> 8) x amplitude / 128, rounded toward zero, as the table holds it; while
    // that product fits 16 bits, eight values at a time.
    const size_t values = size_t(w) * N * 2;
    columnRows_.resize(values);
    const int16_t* const peakValues = &columnPeaks_.data()->min;
    int16_t* const rows = columnRows_.data();
    size_t j = 0;
#if defined(__SSE2__)
    if (amplitude <= 255) {
        const __m128i amp = _mm_set1_epi16(int16_t(amplitude)), centre = _mm_set1_epi16(int16_t(n / 2));
        const __m128i towardZero = _mm_set1_epi16(127);
        for (; j + 8 <= values; j += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(peakValues + j));
            const __m128i product = _mm_mullo_epi16(_mm_srai_epi16(v, 8), amp);
            const __m128i scaledDown =
                _mm_srai_epi16(_mm_add_epi16(product, _mm_and_si128(_mm_srai_epi16(product, 15), towardZero)), 7);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + j), _mm_sub_epi16(centre, scaledDown));
        }
    }
#endif
    for (; j < values; ++j) rows[j] = int16_t(rowByHighByte[size_t((peakValues[j] >> 8) + 128)]);
    // The lanes side by side: each lane's joins are a chain from column to column, and
    // two chains run at once.
    std::array<LaneSpans, N> spans;
    for (int l = 0; l < N; ++l) spans[size_t(l)] = {&spanTop_[size_t(l) * size_t(w)], &spanBottom_[size_t(l) * size_t(w)], n};
    const MinMax* peaks = columnPeaks_.data();
    const int16_t* row = rows;
    for (int32_t i = 0; i < w; ++i, peaks += N, row += 2 * N) {
        for (int l = 0; l < N; ++l) {
            if (peaks[l].min > peaks[l].max) continue;  // no whole block under this column
            spans[size_t(l)].place(i, row[2 * l + 1], row[2 * l]);
        }
    }
    return true;
}

void EditorView::drawInterpolated(int32_t top, int32_t n, int channel) {
    const int32_t w = area_.width;
    const int64_t s = start_, len = length_;
    const int64_t half = kSincTaps / 2;
    // Sample x gain over [s - 10, s + len + 10) and the few frames the sums read past it
    // with zero weights; zero where no clip lies.
    const int64_t from = s - half, to = s + len + half + SincTaps::kReadPast;
    std::vector<double>& data = sincData_;
    data.resize(size_t(to - from));
    bool written = false, finite = true;
    for (const Clip& c : engine_.tracks().at(0).clips) {
        const int64_t a = std::max(from, c.start), b = std::min(to, c.end());
        if (a >= b) continue;
        const SampleRecord* sample = engine_.findOrLoadSample(c.name);
        if (sample == nullptr) continue;
        // The clip's frames whose sample lies inside the wave.
        const int64_t waveStart = c.start - c.offset;
        const int64_t lo = std::max(a, waveStart), hi = std::min(b, waveStart + sample->frames);
        if (lo >= hi) continue;
        // The first clip written leaves only the rest to clear; later clips write over it.
        if (!written) {
            std::fill(data.begin(), data.begin() + (lo - from), 0.0);
            std::fill(data.begin() + (hi - from), data.end(), 0.0);
            written = true;
        }
        const size_t step = size_t(sample->channels);
        const int ch = std::min(channel, sample->channels - 1);
        const int16_t* src = sample->data.data() + size_t(lo - waveStart) * step + size_t(ch);
        double* dst = data.data() + (lo - from);
        const size_t count = size_t(hi - lo);
        const double gain = c.gain;
        if (gain == 1.0) {
            for (size_t k = 0; k < count; ++k) dst[k] = double(src[k * step]);
        } else {
            for (size_t k = 0; k < count; ++k) dst[k] = double(src[k * step]) * gain;
            finite = finite && std::isfinite(gain);
        }
    }
    if (!written) std::fill(data.begin(), data.end(), 0.0);

    sincTaps_.prepare(len, w);
    sincSums_.resize(size_t(w));
    // Zero-weight products of infinite samples would not vanish: those take each column's own taps.
    sincTaps_.sums(data.data(), finite ? SincTaps::widestPath() : SincPath::Plain, sincSums_.data());
    spanTop_.resize(size_t(w));
    spanBottom_.resize(size_t(w));
    const int64_t amplitude = int64_t(0.45 * n);
    sincSpans(sincSums_.data(), w, n, amplitude, SincTaps::widestPath(), spanTop_.data(), spanBottom_.data());
    findBlockCores(0, n);  // the lane's own core stays empty: its background is drawn
    paintSpans(top, n, 0);
}

void EditorView::toggleColumns(int32_t x0, int32_t x1) {
    if (buffer_.empty()) return;
    x0 = std::max(x0, area_.x);
    x1 = std::min(x1, area_.x + area_.width - 1);
    if (x0 > x1) return;
    for (int32_t y = area_.y; y < area_.y + area_.height; ++y) {
        uint8_t* p = buffer_.pixel(x0, y);
        for (int32_t x = x0; x <= x1; ++x, p += 3) *p = uint8_t(*p - 128);
    }
}

void EditorView::drawBand() {
    const Selection& sel = engine_.selection();
    const int32_t x0 = frameToPixel(barsToFrames(sel.selStart));
    const int32_t x1 = frameToPixel(barsToFrames(sel.selEnd));
    const int32_t last = x0 + std::max(x1 - x0, 1) - 1;
    toggleColumns(x0, last);
    band_ = {true, std::max(x0, area_.x), std::min(last, area_.x + area_.width - 1)};
}

void EditorView::drawCursor() {
    const Cursor& c = engine_.cursor();
    if (!c.visible || c.position < 0) return;
    const int32_t x = barsToPixel(c.position);
    if (x < area_.x || x >= area_.x + area_.width) return;
    const int32_t h = area_.height;
    cursorSaved_.resize(size_t(h) * 3);
    const auto col = bgrOf(colors_.cursor);
    // Soft ends: the first and last 16 lines blend from the old pixels, at most half the area each.
    const int32_t blend = std::min(16, h / 2);
    for (int32_t k = 0; k < h; ++k) {
        uint8_t* p = buffer_.pixel(x, area_.y + k);
        std::memcpy(&cursorSaved_[size_t(k) * 3], p, 3);
        for (int b = 0; b < 3; ++b) {
            const int old = p[b], cc = col[size_t(b)];
            if (k < blend) {
                p[b] = uint8_t(((16 - k) * old + k * cc) / 16);
            } else if (k >= h - blend) {
                const int kk = k - (h - 16);
                p[b] = uint8_t((kk * old + (16 - kk) * cc) / 16);
            } else {
                p[b] = uint8_t(cc);
            }
        }
    }
    cursorX_ = x;
    engine_.cursor().lastDrawn = c.position;
}

void EditorView::eraseCursor() {
    if (cursorX_ >= 0 && !buffer_.empty() && cursorSaved_.size() >= size_t(area_.height) * 3)
        for (int32_t k = 0; k < area_.height; ++k) std::memcpy(buffer_.pixel(cursorX_, area_.y + k), &cursorSaved_[size_t(k) * 3], 3);
    cursorX_ = -1;
    engine_.cursor().lastDrawn = -1;
}

// --- mappings ---

int32_t EditorView::frameToPixel(int64_t frame) const {
    const int32_t w = area_.width;
    const int64_t len = length_, s = start_;
    if (w <= 0 || len <= 0) return area_.x - 1000;
    if (len < w) {
        const double x = area_.x + std::nearbyint(double(frame - s) * w / double(len));
        return int32_t(std::clamp(x, -32768.0, 32767.0));
    }
    const double r = double(len) / w;
    const int64_t o = int64_t(double(s) / r);
    const auto columnStart = [&](int64_t k) { return int64_t(r * double(o + k)); };
    if (frame < columnStart(0)) return area_.x - 1000;
    if (frame >= columnStart(w)) return area_.x + w + 1000;
    int64_t k = std::clamp<int64_t>(int64_t(std::floor(double(frame) / r)) - o, 0, w - 1);
    while (k > 0 && columnStart(k) > frame) --k;
    while (k < w - 1 && columnStart(k + 1) <= frame) ++k;
    return area_.x + int32_t(k);
}

int64_t EditorView::pixelToFrame(int32_t x) const {
    const int32_t w = area_.width;
    const int64_t len = length_, s = start_;
    if (w <= 0 || len <= 0) return s;
    if (len < w) return int64_t(std::floor(double(x - area_.x) / w * double(len) + double(s) + 0.5));
    const double r = double(len) / w;
    return int64_t(double(x - area_.x + int64_t(double(s) / r)) * r);
}

double EditorView::pixelToBars(int32_t x) const {
    if (area_.width <= 0) return framesToBars(start_);
    return framesToBars(start_) + double(x - area_.x) * framesToBars(length_) / area_.width;
}

int32_t EditorView::barsToPixel(double bars) const {
    const double span = framesToBars(length_);
    if (area_.width <= 0 || span <= 0) return area_.x - 1000;
    const double x = std::nearbyint((bars - framesToBars(start_)) / span * area_.width + area_.x);
    return kit::saturatingCast<int32_t>(std::clamp(x, -1e9, 1e9));
}

// --- zoom ---

EditorView::Fit EditorView::zoomToFit() {
    Fit f;
    const int64_t total = engine_.loaded() ? engine_.totals().frames : 0;
    f.total = total;
    f.end = total;
    const Selection& sel = engine_.selection();
    // A document of 20 frames or less, or a range covering it, is shown whole at zoom 0
    // (the logarithms below would be 0/0 or negative).
    if (total > kMinViewFrames && sel.hasTrackRange()) {
        int64_t a = barsToFrames(sel.selStart), b = barsToFrames(sel.selEnd);
        if (b < a) std::swap(a, b);
        const int64_t d = b - a;
        int64_t c = std::max<int64_t>(int64_t(double(d) * 0.015), 1);
        if (d + 2 * c < d % 2 + 20) c = int64_t(double(20 + d % 2 - d) * 0.5);
        const int64_t lo = std::max<int64_t>(a - c, 0), hi = std::min(b + c, total);
        if (hi > lo && hi - lo < total) {
            const double z = 399.0 - 399.0 * std::log(double(hi - lo) / 20.0) / std::log(double(total) / 20.0);
            f.zoom = float(std::clamp(z, 0.0, double(kMaxZoom)));
            f.start = lo;
            f.end = hi;
            parity_ = d % 2 == 0 ? Parity::Even : Parity::Odd;
        }
    }
    zoom_ = f.zoom;
    start_ = f.start;
    length_ = f.end - f.start;
    total_ = total;
    centre_ = start_ + length_ / 2;
    engineSetZoom_ = true;
    force_ = true;
    return f;
}

}  // namespace yx::editor
