// The page tour: the running program on the built stage, headless, shows every main page
// (arranger, pads, matrix, effect studio, visualiser) over the sound-group overlay, then the
// arranger with each of the mixer, time-stretch and output-stage overlays, and writes the
// presented frame of each view as a PNG. Each view shows its page bits and a frame of its
// own. The PNGs land in the folder YX_PAGE_TOUR_OUT names (the build's page_tour/ when it
// is not set); the arranger's frame is also written at half size for the README.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/main/tests/page_stage.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"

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

TEST(PageTour, EveryPageAndOverlayIsShownAndWrittenAsAPicture) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    const fs::path out = tourFolder();
    std::error_code ec;
    fs::create_directories(out, ec);
    ASSERT_TRUE(fs::is_directory(out)) << out;

    const std::vector<testing::View>& views = testing::pageViews();
    std::vector<int32_t> masks;
    std::vector<gdi::SurfacePtr> frames;
    std::vector<std::string> unwritten;
    testing::PageRun run;
    for (size_t i = 0; i < views.size(); ++i) {
        run.checks.push_back([&, i](ui::StartContext&, PageBinding& p, const gdi::Surface& f) {
            masks.push_back(p.scene().state().SeitenMaske);
            frames.push_back(f.clone());
            if (!writePng(f, out / (std::string(views[i].file) + ".png"))) unwritten.push_back(views[i].file);
            if (i == 0 && !writePng(f, out / "readme_arranger.png", 2)) unwritten.push_back("readme_arranger");
        });
        if (i + 1 < views.size())
            run.steps.push_back([&, i](ui::StartContext&, PageBinding& p) {
                testing::switchPages(p, views[i + 1].switches);
            });
    }
    EXPECT_EQ(stage.run(run.hooks()), 0);
    ASSERT_EQ(frames.size(), views.size());
    EXPECT_TRUE(unwritten.empty()) << unwritten.front();
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].file);
        EXPECT_EQ(masks[i] & views[i].mustShow, views[i].mustShow) << masks[i];
        EXPECT_TRUE(fs::file_size(out / (std::string(views[i].file) + ".png"), ec) > 0);
        // Every view looks different from the one before it (a page that failed to switch,
        // or that drew nothing, shows the same frame).
        if (i > 0) {
            EXPECT_GT(meanDifference(*frames[i], *frames[i - 1]), 2.0);
        }
    }
}

}  // namespace
}  // namespace yx::app
