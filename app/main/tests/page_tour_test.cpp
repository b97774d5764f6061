// The page tour: the running program on the built stage, headless, shows every main page
// (arranger, pads, matrix, effect studio, visualiser) over the sound-group overlay, then the
// arranger with each of the mixer, time-stretch and output-stage overlays, and writes the
// presented frame of each view as a PNG. Each view shows its page bits and a frame of its
// own. The PNGs land in the folder YX_PAGE_TOUR_OUT names (the build's page_tour/ when it
// is not set); the arranger's frame is also written at half size for the README. A second
// run on a 1366 x 768 screen writes its views into that folder's 1366x768/.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// Writes a frame as a PNG, scaled down by `shrink`; false when cairo could not write it.
bool writePng(const gdi::Surface& frame, const fs::path& file, int shrink = 1) {
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
    if (cairo_surface_status(full) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(full);
    unsigned char* data = cairo_image_surface_get_data(full);
    const int stride = cairo_image_surface_get_stride(full);
    for (int32_t y = 0; y < frame.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < frame.width; ++x) {
            const gdi::ColorRef c = frame.getColor(x, y);
            row[x] = static_cast<uint32_t>((gdi::redOf(c) << 16) | (gdi::greenOf(c) << 8) | gdi::blueOf(c));
        }
    }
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

// The mean absolute difference of two frames of one size, over the three channels.
double meanDifference(const gdi::Surface& a, const gdi::Surface& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 255.0;
    double sum = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const gdi::ColorRef p = a.getColor(x, y), q = b.getColor(x, y);
            sum += std::abs(gdi::redOf(p) - gdi::redOf(q)) + std::abs(gdi::greenOf(p) - gdi::greenOf(q)) +
                   std::abs(gdi::blueOf(p) - gdi::blueOf(q));
        }
    return sum / (3.0 * a.width * a.height);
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
    std::vector<std::string> unwritten;
    int32_t layoutX = -1, layoutY = -1, layoutWidth = 0, layoutHeight = 0;
    int exitCode = -1;
    bool staged = false, copied = false;
};

// Runs the tour on a copy of the stage, writing each view's PNG into `out`; with a screen
// size, the headless screen has that size before the program starts.
TourRun runTour(const fs::path& out, std::optional<std::pair<int32_t, int32_t>> screen = std::nullopt) {
    TourRun r;
    testing::StageCopy stage;
    r.staged = stage.staged();
    r.copied = stage.copied();
    if (!r.staged || !r.copied) return r;
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::vector<testing::View>& views = testing::pageViews();
    testing::PageRun run;
    for (size_t i = 0; i < views.size(); ++i) {
        run.checks.push_back([&, i](ui::StartContext& k, PageBinding& p, const gdi::Surface& f) {
            r.masks.push_back(p.scene().state().SeitenMaske);
            r.frames.push_back(f.clone());
            r.layoutX = k.config.layout.LayoutX;
            r.layoutY = k.config.layout.LayoutY;
            r.layoutWidth = k.config.layout.LayoutBreite;
            r.layoutHeight = k.config.layout.LayoutHoehe;
            if (!writePng(f, out / (std::string(views[i].file) + ".png"))) r.unwritten.push_back(views[i].file);
            if (i == 0 && !screen && !writePng(f, out / "readme_arranger.png", 2)) r.unwritten.push_back("readme_arranger");
        });
        if (i + 1 < views.size())
            run.steps.push_back([&, i](ui::StartContext&, PageBinding& p) {
                testing::switchPages(p, views[i + 1].switches);
            });
    }
    ProgramHooks hooks = run.hooks();
    if (screen) hooks.beforeStart = [size = *screen](ui::StartContext&) { gui::headless::setScreenSize(size.first, size.second); };
    r.exitCode = stage.run(hooks);
    return r;
}

// The checks every run of the tour passes: each view written, showing its page bits, and
// looking different from the view before it (a page that failed to switch, or that drew
// nothing, shows the same frame).
void expectEveryViewShown(const TourRun& r, const fs::path& out) {
    const std::vector<testing::View>& views = testing::pageViews();
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.frames.size(), views.size());
    EXPECT_TRUE(r.unwritten.empty()) << r.unwritten.front();
    std::error_code ec;
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].file);
        EXPECT_EQ(r.masks[i] & views[i].mustShow, views[i].mustShow) << r.masks[i];
        EXPECT_TRUE(fs::file_size(out / (std::string(views[i].file) + ".png"), ec) > 0);
        if (i > 0) {
            EXPECT_GT(meanDifference(*r.frames[i], *r.frames[i - 1]), 2.0);
        }
    }
}

TEST(PageTour, EveryPageAndOverlayIsShownAndWrittenAsAPicture) {
    const fs::path out = tourFolder();
    const TourRun r = runTour(out);
    if (!r.staged) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(r.copied);
    expectEveryViewShown(r, out);
}

// On a wide screen the layout is centred: at 1366 x 768 the 1024 class sits 171 pixels from
// the left, and every view leaves the bands beside it black.
TEST(PageTour, OnA1366By768ScreenEveryViewIsCentredBetweenBlackBands) {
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
        int lit = 0;
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x) {
                const bool band = x < r.layoutX || x >= r.layoutX + r.layoutWidth;
                if (band && f.getColor(x, y) != 0) ++lit;
            }
        EXPECT_EQ(lit, 0) << "pixels beside the layout are not black";
    }
}

}  // namespace
}  // namespace yx::app
