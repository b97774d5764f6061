// The pan knobs' strips come from the graphics folder, which may have been copied in from
// elsewhere: a strip there that is a symbolic link to a file outside is not loaded (the knobs
// go without it), and the user's file stays as it was; a plain strip loads as ever.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/playback/knobs_real.h"
#include "content/panstrips/knob_strip.h"
#include "platform/com/classes.h"
#include "platform/com/tests/com_fixture.h"
#include "platform/gui/gui.h"
#include "platform/sys/files.h"

namespace yx::playback {
namespace {

namespace fs = std::filesystem;

class StripLinks : public com::testing::ComRoot {
  protected:
    void SetUp() override {
        ComRoot::SetUp();
        ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
        gui::CreateParams p;
        p.rect = {0, 0, 200, 150};
        p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
        window_ = gui::createWindow(p);
        ASSERT_TRUE(com::registerLibrary(place(YX_PANBITMAPS_LIBRARY, sys::programFolder(), "yx_panBitmaps")).isOk());
    }
    void TearDown() override {
        gui::shutdown();
        ComRoot::TearDown();
    }
    gui::HWND window_ = 0;
};

TEST_F(StripLinks, AStripThatIsALinkOutOfTheGraphicsFolderIsNotLoaded) {
    constexpr int kFrames = 61, kSize = 40;
    const std::string folder = sys::programFolder() + "grafikf\\", outside = sys::programFolder() + "home\\";
    fs::create_directories(native(folder));
    fs::create_directories(native(outside));
    ASSERT_TRUE(content::writeKnobStrip(native(outside) + "/yaxo31F", kFrames, kSize));
    const auto before = sys::readWholeFile(outside + "yaxo31F");
    const struct Case {
        const char* what;
        bool link;
        bool loads;
    } cases[] = {{"a plain strip", false, true}, {"a link to a file outside", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(native(folder) + "/yaxo31F");
        if (c.link)
            fs::create_symlink(native(outside) + "/yaxo31F", native(folder) + "/yaxo31F");
        else
            fs::copy_file(native(outside) + "/yaxo31F", native(folder) + "/yaxo31F");
        PanKnobArray knobs(window_, core::panctrl::kProgId, core::panbitmaps::kProgId, [](int32_t, double) {});
        EXPECT_EQ(knobs.LoadBitmap(0, folder + "yaxo31F", kFrames), c.loads);
        EXPECT_EQ(knobs.strip(0).width, c.loads ? kSize : 0);
        EXPECT_EQ(sys::readWholeFile(outside + "yaxo31F"), before);
    }
}

}  // namespace
}  // namespace yx::playback
