// A headless main window with the widget object and a fake of its neighbours: element boxes,
// flat-colour pictures served as device contexts, the arranger's calls recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/edition.h"
#include "app/core/layout.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/tests/testroot_support.h"
#include "app/ui/widgets/testing/recording_widget_object.h"

namespace yx::ui::widgets::testing {

// Every pixel is set to c. The bit count defaults to 24.
inline gdi::SurfacePtr flatSurface(int32_t w, int32_t h, gdi::ColorRef c, int bitCount = 24) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, bitCount);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setColor(x, y, c);
    return s;
}

// Serves element boxes, pictures and the track area from public tables the tests fill. It records
// picture loads and volume-handle requests.
class FakeWidgetServices : public RecordingWidgetServices {
  public:
    // This releases the contexts made by ALoad. Contexts from the fixture's pictureDC are released
    // in TearDown instead.
    ~FakeWidgetServices() override {
        for (gdi::HDC dc : open_) gdi::deleteDC(dc);
    }
    // An unknown element number gives nullopt.
    std::optional<ElementBox> elementBox(int32_t onr) override {
        auto it = boxes.find(onr);
        return it == boxes.end() ? std::nullopt : std::optional<ElementBox>(it->second);
    }
    // Every path is recorded, found or not. Lookup uses the lower-cased path, as addPicture stores
    // it, so a path's letter case doesn't affect lookup. A miss returns a default LoadedPicture. A
    // hit makes a new context over the stored surface, kept until destruction.
    pages::LoadedPicture ALoad(const std::string& path) override {
        loads.push_back(path);
        auto it = pictures.find(kit::lcase(path));
        if (it == pictures.end()) return {};
        const gdi::HDC dc = gdi::createSurfaceDC(it->second);
        open_.push_back(dc);
        return {dc, it->second->width, it->second->height, 0, 0};
    }
    void LautstaerkeReglerAnlegen(int32_t x, int32_t y, int32_t b, int32_t h) override {
        // The request is stored as a rectangle of left, top, right and bottom.
        volumeHandles.push_back({x, y, x + b, y + h});
    }
    // nullopt by default, which the services interface treats as no arranger being bound.
    std::optional<gdi::Rect> trackArea() override { return track; }
    void addPicture(const std::string& path, gdi::SurfacePtr s) { pictures[kit::lcase(path)] = std::move(s); }

    std::map<int32_t, ElementBox> boxes;
    std::map<std::string, gdi::SurfacePtr> pictures;
    std::vector<std::string> loads;
    std::vector<gdi::Rect> volumeHandles;
    std::optional<gdi::Rect> track;

  private:
    std::vector<gdi::HDC> open_;
};

class WidgetFixture : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        // Every window is created after the headless backend is selected.
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::headless::setScreenSize(640, 480);
        layout.GrafikPfad = "C:\\g\\";
        layout.LayoutBuchstabe = "J";
        gui::CreateParams p;
        p.rect = {0, 0, 400, 400};
        p.style = gui::WS_POPUP | gui::WS_VISIBLE;
        // A visible 400 x 400 main window.
        win = gui::createWindow(p);
        gui::CreateParams s;
        s.parent = win;
        s.rect = {0, 0, 1, 1};
        s.style = gui::WS_CHILD;
        // sampi is a hidden 1 x 1 child. It is the pop-up box that quick sliders move, resize and
        // show.
        sampi = gui::createWindow(s);
        // The widget object holds references to services, layout and edition, which are declared
        // before it and so outlive it.
        widgets = std::make_unique<WidgetObject>(services, layout, edition);
        widgets->setMainWindow(win);
        widgets->setsampi(sampi);
        // The page colour is filled into the backing image. The refresh copies it to the screen
        // image, so both start equal.
        gdi::fillSolid(gui::backingDC(win), {0, 0, 400, 400}, kPage);
        gui::refresh(win);  // the screen image shows the page
    }
    void TearDown() override {
        // The widget object goes first, before the contexts it may draw into are deleted and the
        // GUI is shut down.
        widgets.reset();
        for (gdi::HDC dc : dcs_) gdi::deleteDC(dc);
        gui::shutdown();
    }
    // A device context over a flat picture, released at the end of the test.
    gdi::HDC pictureDC(int32_t w, int32_t h, gdi::ColorRef c) {
        const gdi::HDC dc = gdi::createSurfaceDC(flatSurface(w, h, c));
        dcs_.push_back(dc);
        return dc;
    }
    // Adopts a context made elsewhere, so it is deleted at TearDown.
    gdi::HDC keepDC(gdi::HDC dc) {
        dcs_.push_back(dc);
        return dc;
    }
    gdi::ColorRef backing(int32_t x, int32_t y) const { return gdi::getPixel(gui::backingDC(win), x, y); }
    gdi::ColorRef screen(int32_t x, int32_t y) const { return gdi::getPixel(gui::screenDC(win), x, y); }

    // A mid grey that neither black, white nor the test colours use.
    static constexpr gdi::ColorRef kPage = gdi::rgb(90, 90, 90);
    core::Layout layout;
    core::Edition edition = core::BuildEdition(core::EditionKind::Rilo3);
    FakeWidgetServices services;
    gui::HWND win = 0, sampi = 0;
    std::unique_ptr<WidgetObject> widgets;

  private:
    std::vector<gdi::HDC> dcs_;
};

}  // namespace yx::ui::widgets::testing
