// The page tour: the running program on the built stage, headless, shows every main page
// (arranger, pads, matrix, effect studio, visualiser) over the sound-group overlay, then the
// arranger with each of the mixer, time-stretch and output-stage overlays, and writes the
// presented frame of each view as a PNG. Each view shows its page bits and a frame of its
// own. The PNGs land in the folder YX_PAGE_TOUR_OUT names (the build's page_tour/ when it
// is not set); the arranger's frame is also written at half size for the README. Runs on a
// 640 x 480, a 1024 x 768 and a 1366 x 768 screen write theirs into that folder's 640x480/,
// 1024x768/ and 1366x768/; the other editions' runs theirs into <edition>_1280x1024/.
// The lit pass follows each view of the first run and of the 640 x 480 run: every typed
// element of the shown pages, and on the matrix page every LED, in its active look, then in
// its second active look (<view>_lit1.png, <view>_lit2.png). With
// YX_PAGE_TOUR_DISPLAY=1 the window layer runs on the display (under Xvfb: xvfb-run -s
// "-screen 0 1280x1024x24") and the frames are read back from the window.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/draw/blend_queue.h"
#include "app/ui/pages/element_table.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// A surface's colours as 0x00RRGGBB, read straight from its rows where they hold such quads
// (32 bits a pixel), through the surface's own conversion otherwise. The checks below walk
// whole frames pixel by pixel for every view, in a test built without optimisation.
class Colours {
  public:
    explicit Colours(const gdi::Surface& s) : surface_(s), quads_(s.bitCount == 32) {}
    bool contains(int32_t x, int32_t y) const { return surface_.contains(x, y); }
    // The colour at (x, y) as 0x00RRGGBB; (x, y) lies inside.
    uint32_t quad(int32_t x, int32_t y) const {
        if (quads_) return reinterpret_cast<const uint32_t*>(surface_.row(y))[x] & 0xFFFFFFu;
        const gdi::ColorRef c = surface_.getColor(x, y);
        return static_cast<uint32_t>((gdi::redOf(c) << 16) | (gdi::greenOf(c) << 8) | gdi::blueOf(c));
    }
    // Row y's colours from x on, `count` of them, as 0x00RRGGBB into `out`.
    void quads(int32_t x, int32_t y, int32_t count, uint32_t* out) const {
        if (quads_) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(surface_.row(y)) + x;
            for (int32_t i = 0; i < count; ++i) out[i] = row[i] & 0xFFFFFFu;
            return;
        }
        for (int32_t i = 0; i < count; ++i) out[i] = quad(x + i, y);
    }

  private:
    const gdi::Surface& surface_;
    bool quads_;
};

// The difference of one channel of two colours (0x00RRGGBB), `shift` bits up.
inline int channelApart(uint32_t a, uint32_t b, int shift) {
    const int d = static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
    return d < 0 ? -d : d;
}

// The largest difference of two colours' channels (0x00RRGGBB).
inline int channelDistance(uint32_t a, uint32_t b) {
    const int red = channelApart(a, b, 16), green = channelApart(a, b, 8), blue = channelApart(a, b, 0);
    return red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
}

// The sum of two colours' channel differences (0x00RRGGBB).
inline int channelSum(uint32_t a, uint32_t b) {
    return channelApart(a, b, 16) + channelApart(a, b, 8) + channelApart(a, b, 0);
}

// Writes a frame as a PNG, scaled down by `shrink`; false when cairo could not write it.
bool writePng(const gdi::Surface& frame, const fs::path& file, int shrink = 1) {
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    if (cairo_surface_status(full) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(full);
    unsigned char* data = cairo_image_surface_get_data(full);
    const int stride = cairo_image_surface_get_stride(full);
    const Colours colours(frame);
    for (int32_t y = 0; y < frame.height; ++y)
        colours.quads(0, y, frame.width,
                      reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride));
    cairo_surface_mark_dirty(full);
    cairo_surface_t* out = full;
    if (shrink > 1) {
        out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width / shrink, frame.height / shrink);
        cairo_t* cr = cairo_create(out);
        cairo_scale(cr, 1.0 / shrink, 1.0 / shrink);
        cairo_set_source_surface(cr, full, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    const bool written = cairo_surface_write_to_png(out, file.string().c_str()) == CAIRO_STATUS_SUCCESS;
    if (out != full) cairo_surface_destroy(out);
    cairo_surface_destroy(full);
    return written;
}

// The mean absolute difference of two frames of one size, over the three channels, within
// the frames' part that `area` covers (all of them when it is left out).
double meanDifference(const gdi::Surface& a, const gdi::Surface& b, std::optional<gdi::Rect> area = std::nullopt) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 255.0;
    const gdi::Rect r = area.value_or(gdi::Rect{0, 0, a.width, a.height});
    const int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
    const int32_t right = std::min(r.right, a.width), bottom = std::min(r.bottom, a.height);
    if (right <= left || bottom <= top) return 255.0;
    const Colours ofA(a), ofB(b);
    std::vector<uint32_t> p(static_cast<size_t>(right - left)), q(p.size());
    double sum = 0;
    for (int32_t y = top; y < bottom; ++y) {
        ofA.quads(left, y, right - left, p.data());
        ofB.quads(left, y, right - left, q.data());
        int64_t rowSum = 0;
        const uint32_t* const first = p.data();
        const uint32_t* const second = q.data();
        for (size_t i = 0; i < p.size(); ++i)
            if (first[i] != second[i]) rowSum += channelSum(first[i], second[i]);
        sum += static_cast<double>(rowSum);
    }
    return sum / (3.0 * (right - left) * (bottom - top));
}

// The elements the lit pass lights on a view: every typed element of a shown page with a
// size, whose picture set is loaded (not the help elements: they are the quick help's areas
// over other elements and have no look of their own).
std::vector<int32_t> litElements(PageBinding& p) {
    std::vector<int32_t> lit;
    const int32_t mask = p.scene().state().SeitenMaske;
    for (int32_t onr = 1; onr <= ui::pages::kHighestObject; ++onr) {
        const ui::pages::ElementEintrag* e = p.pages().elements().at(onr);
        if (!e || e->Typ == 0 || e->Typ == static_cast<int16_t>(ui::pages::ElementType::Help) || e->Breite() <= 0 ||
            e->Hoehe() <= 0)
            continue;
        if (!p.pages().onShownPage(onr, mask)) continue;
        if (p.drawing().state().BildSaetze[e->BildSatz == 1 ? 1 : 0].hdc == 0) continue;
        lit.push_back(onr);
    }
    return lit;
}

// How many pixels of the width x height rectangle at (frameX, frameY) in the frame differ
// from the one at (sheetX, sheetY) in the sheet; a pixel outside either counts as differing.
int pixelsOff(const Colours& frame, int32_t frameX, int32_t frameY, const Colours& sheet, int32_t sheetX,
              int32_t sheetY, int32_t width, int32_t height) {
    int differing = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t fx = frameX + x, fy = frameY + y, sx = sheetX + x, sy = sheetY + y;
            if (!frame.contains(fx, fy) || !sheet.contains(sx, sy) ||
                frame.quad(fx, fy) != sheet.quad(sx, sy))
                ++differing;
        }
    return differing;
}

// How many pixels of the element's rectangle in the frame differ from its look `look` (0
// passive, 1 active, 2 second active) in the sheet.
int pixelsOffLook(const ui::pages::ElementEintrag& e, int32_t look, const gdi::Surface& sheet,
                  const gdi::Surface& frame, int32_t layoutX, int32_t layoutY) {
    const int32_t lookX = look == 2   ? e.AusschnittAktiv2X()
                          : look == 0 ? e.AusschnittPassivX()
                                      : e.AusschnittAktivX();
    const int32_t lookY = look == 2   ? e.AusschnittAktiv2Y()
                          : look == 0 ? e.AusschnittPassivY()
                                      : e.AusschnittAktivY();
    return pixelsOff(Colours(frame), e.ZielX() + layoutX, e.ZielY() + layoutY, Colours(sheet), lookX, lookY,
                     e.Breite(), e.Hoehe());
}

// Whether the element is a sound or drum group button or lies at one's place: the group
// timer draws the chosen button blinking between its second active and its passive look,
// and the others passive, whatever the lit pass set.
bool atGroupButton(PageBinding& p, const ui::pages::ElementEintrag& e) {
    for (int32_t onr = core::elementNumber(core::Element::SoundGroupFirst); onr <= core::elementNumber(core::Element::DrumGroupLast);
         onr = onr == core::elementNumber(core::Element::SoundGroupLast) ? core::elementNumber(core::Element::DrumGroupFirst) : onr + 1) {
        const ui::pages::ElementEintrag& g = *p.pages().elements().at(onr);
        if (&g == &e || (g.ZielX() == e.ZielX() && g.ZielY() == e.ZielY() && g.Breite() == e.Breite() &&
                         g.Hoehe() == e.Hoehe()))
            return true;
    }
    return false;
}

// The elements of `lit` whose frame rectangle does not show the look their Wert selects,
// each as "number (type, look): differing pixels, and which look the frame shows". The
// elements were drawn in the order of `lit`, so one overlapped by an element drawn after it
// is not judged; at a group button's place the blink's two looks count too.
std::vector<std::string> elementsNotShowingTheirLook(PageBinding& p, const std::vector<int32_t>& lit,
                                                     const gdi::Surface& frame, int32_t layoutX,
                                                     int32_t layoutY) {
    std::vector<std::string> wrong;
    for (size_t i = 0; i < lit.size(); ++i) {
        const ui::pages::ElementEintrag& e = *p.pages().elements().at(lit[i]);
        bool covered = false;
        for (size_t j = i + 1; j < lit.size() && !covered; ++j) {
            const ui::pages::ElementEintrag& o = *p.pages().elements().at(lit[j]);
            covered = o.ZielX() < e.ZielX() + e.Breite() && e.ZielX() < o.ZielX() + o.Breite() &&
                      o.ZielY() < e.ZielY() + e.Hoehe() && e.ZielY() < o.ZielY() + o.Hoehe();
        }
        if (covered) continue;
        const gdi::SurfacePtr sheet =
            gdi::dcSurface(p.drawing().state().BildSaetze[e.BildSatz == 1 ? 1 : 0].hdc);
        if (!sheet) {
            wrong.push_back(std::to_string(lit[i]) + ": no sheet");
            continue;
        }
        const int differing = pixelsOffLook(e, e.Wert, *sheet, frame, layoutX, layoutY);
        if (differing == 0) continue;
        if (atGroupButton(p, e) &&
            (pixelsOffLook(e, ui::draw::kLookPassive, *sheet, frame, layoutX, layoutY) == 0 ||
             pixelsOffLook(e, ui::draw::kLookActive2, *sheet, frame, layoutX, layoutY) == 0))
            continue;
        std::string shown = "none";
        for (int32_t look : {0, 1, 2})
            if (pixelsOffLook(e, look, *sheet, frame, layoutX, layoutY) == 0) shown = std::to_string(look);
        wrong.push_back(std::to_string(lit[i]) + " (type " + std::to_string(e.Typ) + ", look " +
                        std::to_string(e.Wert) + ", blink " + std::to_string(p.scene().state().BlinkGruppe) +
                        "): " + std::to_string(differing) + " pixels, shows look " + shown);
    }
    return wrong;
}

// Two colours count as alike when no channel differs by more than this: a loader widens a
// 16-bit picture's channels (at most 7 apart).
constexpr int kWidenedApart = 8;

// The background picture of the shown main page, as the edition's page lines name it (an
// edition with other controls on a page has its own background there).
gdi::SurfacePtr mainBackground(PageBinding& p, const core::Layout& layout) {
    // The main pages by their headers; the arranger's lies under every overlay.
    const int32_t mask = p.scene().state().SeitenMaske;
    std::optional<ui::pages::PageHeader> shown = ui::pages::pageOfHeader(":Hauptbild");
    for (const char* header : {":Beatfxs", ":Matrix", ":Effect", ":Animator"})
        if (const std::optional<ui::pages::PageHeader> page = ui::pages::pageOfHeader(header); page && (mask & page->bit) != 0)
            shown = page;
    if (!shown) return nullptr;
    const std::string line = p.pages().pageLine(shown->index, 0);
    if (line.empty()) return nullptr;
    // Every run shows the same few backgrounds: each is read once for the test program (the
    // copies of the stage hold the same pictures, by the same program path).
    static std::map<std::string, gdi::SurfacePtr> read;
    const std::string path = ui::pages::QuellPfad(layout.GrafikPfad + line + layout.LayoutBuchstabe);
    auto it = read.find(path);
    if (it == read.end()) it = read.emplace(path, gdi::loadPictureFile(path)).first;
    return it->second;
}

// Where the frame differs from the main page's own background outside every element of the
// shown pages: the number of such pixels and their bounds, empty when there are none.
// Whatever the program draws on a page lies in an element of a shown page (the arranger's
// rows and ruler, the matrix, the text fields, the overlay's area), so a stray pixel is
// drawing for which the page's pictures keep no place.
std::string drawingOutsideElements(PageBinding& p, const gdi::Surface& frame, const core::Layout& layout) {
    const int32_t layoutX = layout.LayoutX, layoutY = layout.LayoutY;
    const gdi::SurfacePtr sheet = mainBackground(p, layout);
    if (!sheet) return "no background";
    const int32_t w = sheet->width, h = sheet->height;
    // One byte a pixel, read and written through a plain pointer: the frame is walked whole
    // for every view.
    std::vector<uint8_t> coveredPixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    uint8_t* const covered = coveredPixels.data();
    const int32_t mask = p.scene().state().SeitenMaske;
    for (int32_t onr = 1; onr <= ui::pages::kHighestObject; ++onr) {
        const ui::pages::ElementEintrag* e = p.pages().elements().at(onr);
        // An element on no page here (another edition's) keeps its look on the looks sheet, which
        // serves every edition, but not on this edition's background.
        if (!e || e->Breite() <= 0 || e->Hoehe() <= 0 || (!p.pages().onShownPage(onr, mask) && e->Seiten != 0)) continue;
        const int32_t fromX = std::max<int32_t>(e->ZielX(), 0),
                      toX = std::min<int32_t>(e->ZielX() + e->Breite(), w);
        const int32_t fromY = std::max<int32_t>(e->ZielY(), 0),
                      toY = std::min<int32_t>(e->ZielY() + e->Hoehe(), h);
        for (int32_t y = fromY; y < toY; ++y)
            if (toX > fromX)
                std::fill_n(
                    covered + static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(fromX),
                    toX - fromX, uint8_t{1});
    }
    const Colours shown(frame), drawn(*sheet);
    // The sheet's columns whose place lies inside the frame.
    const int32_t insideFrom = std::max(0, -layoutX), insideTo = std::min(w, frame.width - layoutX);
    std::vector<uint32_t> sheetRow(static_cast<size_t>(w)), frameRow(static_cast<size_t>(w));
    int stray = 0;
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* coveredRow = covered + static_cast<size_t>(y) * static_cast<size_t>(w);
        const bool rowInside = y + layoutY >= 0 && y + layoutY < frame.height && insideTo > insideFrom;
        drawn.quads(0, y, w, sheetRow.data());
        if (rowInside)
            shown.quads(insideFrom + layoutX, y + layoutY, insideTo - insideFrom,
                        frameRow.data() + insideFrom);
        const uint32_t* const sheetColours = sheetRow.data();
        const uint32_t* const frameColours = frameRow.data();
        for (int32_t x = 0; x < w; ++x) {
            if (coveredRow[x]) continue;
            if (rowInside && x >= insideFrom && x < insideTo &&
                (frameColours[x] == sheetColours[x] ||
                 channelDistance(frameColours[x], sheetColours[x]) <= kWidenedApart))
                continue;
            ++stray;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    }
    if (stray == 0) return {};
    return std::to_string(stray) + " pixels between (" + std::to_string(left) + ", " + std::to_string(top) +
           ") and (" + std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

// The groove matrix's LEDs are drawn by its widget, not as elements: the lit pass lights them
// through the widget's own updates (every cell on, then every column highlighted as the
// running step highlights it) and restores the cells afterwards.
ui::widgets::WidgetObject* ledMatrixShown(PageBinding& p) {
    if ((p.scene().state().SeitenMaske & core::pageBitNumber(core::PageBit::Matrix)) == 0) return nullptr;
    return static_cast<ui::widgets::WidgetObject*>(&p.widgetObject());
}

void lightLeds(PageBinding& p, int32_t look, ui::widgets::MatrixRows& before) {
    ui::widgets::WidgetObject* m = ledMatrixShown(p);
    if (!m) return;
    if (look == ui::draw::kLookActive) {
        m->MatrixGetLeds(before);
        ui::widgets::MatrixRows all;
        all.fill(-1);
        m->MatrixSetLeds(all);
    } else if (look == ui::draw::kLookActive2) {
        for (int32_t column = 1; column <= 16; ++column) m->MatrixDrawGrünToRot(column);
    } else {
        for (int32_t column = 1; column <= 16; ++column) m->MatrixDrawRotToGrün(column);
        m->MatrixSetLeds(before);
    }
}

// The LEDs of the shown matrix whose place in the frame does not show the look `look` cut
// from the matrix's sheet at the cell's offset, each as "cell n: differing pixels".
std::vector<std::string> ledsNotShowingLook(PageBinding& p, int32_t look, const gdi::Surface& frame) {
    std::vector<std::string> wrong;
    ui::widgets::WidgetObject* m = ledMatrixShown(p);
    if (!m) return wrong;
    for (int32_t n = 0; n < 256; ++n) {
        const ui::widgets::MatrixStruct& c = m->cell(n);
        const gdi::SurfacePtr sheet = gdi::dcSurface(c.CutHDC);
        if (!sheet) {
            wrong.push_back("cell " + std::to_string(n) + ": no sheet");
            continue;
        }
        const int32_t sx = (look == 2 ? c.XAusschnitt2 : look == 1 ? c.XAusschnitt : c.SourceX) + c.DeltaX;
        const int32_t sy = (look == 2 ? c.YAusschnitt2 : look == 1 ? c.YAusschnitt : c.SourceY) + c.DeltaY;
        const int differing = pixelsOff(Colours(frame), c.DrawX, c.DrawY, Colours(*sheet), sx, sy,
                                        c.ZeichnenBreite, c.ZeichnenHoehe);
        if (differing != 0 || c.ZeichnenBreite <= 0 || c.ZeichnenHoehe <= 0)
            wrong.push_back("cell " + std::to_string(n) + ": " + std::to_string(differing) + " pixels");
    }
    return wrong;
}

// The tour runs on the display, not the headless screen.
bool onDisplay() {
    const char* d = std::getenv("YX_PAGE_TOUR_DISPLAY");
    return d && std::string(d) == "1";
}

fs::path tourFolder() {
    if (const char* out = std::getenv("YX_PAGE_TOUR_OUT"); out && *out) return out;
    return YX_PAGE_TOUR_DEFAULT_OUT;
}

// What one run of the tour saw: each view's page bits and frame, the layout's offset, and
// the views whose PNG could not be written.
struct TourRun {
    std::vector<int32_t> masks;
    std::vector<gdi::SurfacePtr> frames;
    // Per view: what the frame shows outside the shown pages' elements (empty: nothing).
    std::vector<std::string> strayDrawing;
    std::vector<std::string> unwritten;
    // The lit pass: per lit view its name, how many elements it lit and those not showing
    // their look.
    struct LitView {
        std::string file;
        size_t lit = 0;
        std::vector<std::string> wrong;
        // The matrix's LEDs not showing the pass's look (a view without the matrix has none).
        std::vector<std::string> wrongLeds;
        bool ledsShown = false;
        gdi::SurfacePtr frame;
    };
    std::vector<LitView> litViews;
    int32_t layoutX = -1, layoutY = -1, layoutWidth = 0, layoutHeight = 0;
    int exitCode = -1;
    bool onDisplay = false;
    bool staged = false, copied = false;
};

// Lights every element of `lit` in the look `look` at once (0: back to the Werte before).
void lightElements(PageBinding& p, const std::vector<int32_t>& lit, std::vector<int32_t>& before,
                   int32_t look) {
    if (before.empty())
        for (int32_t onr : lit) before.push_back(p.elementValue(onr));
    for (size_t i = 0; i < lit.size(); ++i) p.setElementNow(lit[i], look ? look : before[i]);
}

// Runs the tour on a copy of the stage, writing each view's PNG into `out`; with a screen
// size, the headless screen has that size before the program starts. With `litPass`, each
// view is followed by its elements lit in their active, then their second active looks.
TourRun runTour(const fs::path& out, std::optional<std::pair<int32_t, int32_t>> screen = std::nullopt,
                bool litPass = false, const std::vector<std::string>& options = {}) {
    TourRun r;
    testing::StageCopy stage;
    r.staged = stage.staged();
    r.copied = stage.copied();
    if (!r.staged || !r.copied) return r;
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::vector<testing::View>& views = testing::pageViews();
    testing::PageRun run;
    std::vector<int32_t> lit, before;
    ui::widgets::MatrixRows ledsBefore{};
    for (size_t i = 0; i < views.size(); ++i) {
        run.checks.push_back([&, i](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
            r.masks.push_back(p.scene().state().SeitenMaske);
            r.onDisplay = !gui::isHeadless();
            r.frames.push_back(f.clone());
            r.strayDrawing.push_back(drawingOutsideElements(p, f, k.config.layout));
            r.layoutX = k.config.layout.LayoutX;
            r.layoutY = k.config.layout.LayoutY;
            r.layoutWidth = k.config.layout.LayoutBreite;
            r.layoutHeight = k.config.layout.LayoutHoehe;
            if (!writePng(f, out / (std::string(views[i].file) + ".png")))
                r.unwritten.push_back(views[i].file);
            if (i == 0 && !screen && !writePng(f, out / "readme_arranger.png", 2))
                r.unwritten.push_back("readme_arranger");
        });
        const auto next = [&, i](ui::StartContext&, PageBinding& p) {
            if (litPass) {
                lightElements(p, lit, before, 0);
                lightLeds(p, ui::draw::kLookPassive, ledsBefore);
            }
            if (i + 1 < views.size()) testing::switchPages(p, views[i + 1].switches);
        };
        if (!litPass) {
            if (i + 1 < views.size()) run.steps.push_back(next);
            continue;
        }
        run.steps.push_back([&](ui::StartContext& k, PageBinding& p) {
            // A running drum loop's step lights would redraw the step numbers under the lit
            // looks: the lit pass shows the page standing still.
            k.playbackServices->AllStop(core::stop_word::Normal);
            lit = litElements(p);
            before.clear();
            lightElements(p, lit, before, ui::draw::kLookActive);
            lightLeds(p, ui::draw::kLookActive, ledsBefore);
        });
        for (int32_t look : {ui::draw::kLookActive, ui::draw::kLookActive2}) {
            const std::string file = std::string(views[i].file) + "_lit" + std::to_string(look);
            run.checks.push_back([&, file, look](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
                r.litViews.push_back(
                    {file, lit.size(),
                     elementsNotShowingTheirLook(p, lit, f, k.config.layout.LayoutX, k.config.layout.LayoutY),
                     ledsNotShowingLook(p, look, f), ledMatrixShown(p) != nullptr, f.clone()});
                if (!writePng(f, out / (file + ".png"))) r.unwritten.push_back(file);
            });
        }
        run.steps.push_back([&](ui::StartContext&, PageBinding& p) {
            lightElements(p, lit, before, ui::draw::kLookActive2);
            lightLeds(p, ui::draw::kLookActive2, ledsBefore);
        });
        run.steps.push_back(next);
    }
    // The program keeps a window layer already started (it starts the headless one only
    // when there is none).
    if (onDisplay()) gui::initialize(gui::BackendKind::Sdl);
    ProgramHooks hooks = run.hooks();
    if (screen)
        hooks.beforeStart.subscribe([size = *screen](ui::StartContext&) {
            gui::headless::setScreenSize(size.first, size.second);
        });
    r.exitCode = stage.run(hooks, options);
    return r;
}

// The checks every run of the tour passes: each view written, showing its page bits, drawing
// nothing outside the shown pages' elements (a text running past its field shows there), and
// looking different from the view before it (a page that failed to switch, or that drew
// nothing, shows the same frame).
void expectEveryViewShown(const TourRun& r, const fs::path& out) {
    const std::vector<testing::View>& views = testing::pageViews();
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.frames.size(), views.size());
    ASSERT_EQ(r.strayDrawing.size(), views.size());
    EXPECT_TRUE(r.unwritten.empty()) << r.unwritten.front();
    std::error_code ec;
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].file);
        EXPECT_EQ(r.masks[i] & views[i].mustShow, views[i].mustShow) << r.masks[i];
        EXPECT_TRUE(fs::file_size(out / (std::string(views[i].file) + ".png"), ec) > 0);
        EXPECT_EQ(r.strayDrawing[i], "") << "drawn outside the shown pages' elements";
        // Measured within the layout: the black bands beside it on a wider screen would thin
        // out the change. (The chosen sound group's button blinks, so the frames also differ
        // there by a little, whether the page switched or not.)
        if (i > 0) {
            const gdi::Rect layout{r.layoutX, r.layoutY, r.layoutX + r.layoutWidth, r.layoutY + r.layoutHeight};
            EXPECT_GT(meanDifference(*r.frames[i], *r.frames[i - 1], layout), 2.0);
        }
    }
}

// The lit pass of every view: each typed element of the shown pages in its active look, then
// in its second active look, each frame showing at every element's rectangle the look its
// Wert selects, cut from the loaded sheet, and each pass changing the frame; on the matrix
// page every LED likewise.
void expectEveryViewLit(const TourRun& r) {
    const std::vector<testing::View>& views = testing::pageViews();
    ASSERT_EQ(r.litViews.size(), 2 * views.size());
    for (size_t i = 0; i < r.litViews.size(); ++i) {
        const TourRun::LitView& v = r.litViews[i];
        SCOPED_TRACE(v.file);
        EXPECT_GT(v.lit, 10u);
        for (const std::string& w : v.wrong) ADD_FAILURE() << w;
        for (const std::string& w : v.wrongLeds) ADD_FAILURE() << w;
        EXPECT_EQ(v.ledsShown, v.file.rfind("matrix_", 0) == 0);
        const gdi::Surface& before = i % 2 == 0 ? *r.frames[i / 2] : *r.litViews[i - 1].frame;
        EXPECT_GT(meanDifference(*v.frame, before), 1.0);
    }
}

TEST(PageTour, EveryPageAndOverlayIsShownAndLitAndWrittenAsPictures) {
    const fs::path out = tourFolder();
    const TourRun r = runTour(out, std::nullopt, true);
    if (!r.staged) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(r.copied);
    EXPECT_EQ(r.onDisplay, onDisplay());
    expectEveryViewShown(r, out);
    expectEveryViewLit(r);
}

// The smallest class: on a 640 x 480 screen the 640 layout fills it, and the lit pass holds
// there too (every look rectangle is scaled on its own rounding).
TEST(PageTour, OnA640By480ScreenEveryViewIsShownAndLit) {
    if (onDisplay()) GTEST_SKIP() << "the display's screen has its own size";
    const fs::path out = tourFolder() / "640x480";
    const TourRun r = runTour(out, std::pair{640, 480}, true);
    if (!r.staged) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(r.copied);
    expectEveryViewShown(r, out);
    EXPECT_EQ(r.layoutWidth, 640);
    expectEveryViewLit(r);
}

// The screens the pages are looked at on: at 1024 x 768 the 1024 class fills the screen.
TEST(PageTour, OnA1024By768ScreenEveryViewIsShown) {
    if (onDisplay()) GTEST_SKIP() << "the display's screen has its own size";
    const fs::path out = tourFolder() / "1024x768";
    const TourRun r = runTour(out, std::pair{1024, 768});
    if (!r.staged) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(r.copied);
    expectEveryViewShown(r, out);
    EXPECT_EQ(r.layoutX, 0);
    EXPECT_EQ(r.layoutWidth, 1024);
}

// Each other edition shows every page and overlay with its own pictures at 1280 x 1024.
TEST(PageTour, EveryOtherEditionShowsEveryView) {
    if (onDisplay()) GTEST_SKIP() << "the display's screen has its own size";
    for (const auto& [folder, title] : {std::pair{"rilo4", "Rilo Yaxo4"}, {"vimsa", "Vimsa Yaxo"}, {"kolbo", "Kolbo Yaxo"},
                                        {"special", "Yaxo Special Edition2"}}) {
        SCOPED_TRACE(title);
        const fs::path out = tourFolder() / (std::string(folder) + "_1280x1024");
        const TourRun r = runTour(out, std::pair{1280, 1024}, false, {"--title", title});
        if (!r.staged) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(r.copied);
        expectEveryViewShown(r, out);
        EXPECT_EQ(r.layoutWidth, 1280);
    }
}

// On a wide screen the layout is centred: at 1366 x 768 the 1024 class sits 171 pixels from
// the left, and every view leaves the bands beside it black.
TEST(PageTour, OnA1366By768ScreenEveryViewIsCentredBetweenBlackBands) {
    if (onDisplay()) GTEST_SKIP() << "the display's screen has its own size";
    const fs::path out = tourFolder() / "1366x768";
    const TourRun r = runTour(out, std::pair{1366, 768});
    if (!r.staged) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(r.copied);
    expectEveryViewShown(r, out);
    EXPECT_EQ(r.layoutX, 171);
    EXPECT_EQ(r.layoutY, 0);
    EXPECT_EQ(r.layoutWidth, 1024);
    for (size_t i = 0; i < r.frames.size(); ++i) {
        const gdi::Surface& f = *r.frames[i];
        SCOPED_TRACE(testing::pageViews()[i].file);
        ASSERT_EQ(f.width, 1366);
        ASSERT_EQ(f.height, 768);
        const Colours colours(f);
        int lit = 0;
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x) {
                const bool band = x < r.layoutX || x >= r.layoutX + r.layoutWidth;
                if (band && colours.quad(x, y) != 0) ++lit;
            }
        EXPECT_EQ(lit, 0) << "pixels beside the layout are not black";
    }
}

}  // namespace
}  // namespace yx::app
