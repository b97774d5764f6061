// The pan knobs' strips come from the graphics folder, which may have been copied in from
// elsewhere: a strip there that is a symbolic link to a file outside is not loaded (the knobs
// go without it), the user's file stays as it was, and the user is told once a run in the
// program's message box; a plain strip loads as ever, also from a graphics folder that is a
// link the user made.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/message_box.h"
#include "app/core/panbitmaps_dispatch.h"
#include "app/core/panctrl_dispatch.h"
#include "app/main/graphics_files.h"
#include "app/playback/knobs_real.h"
#include "app/ui/pages/tests/page_fakes.h"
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

TEST_F(StripLinks, AStripThatIsALinkOutOfTheGraphicsFolderIsNotLoadedAndTheUserIsToldOnce) {
    constexpr int kFrames = 61, kSize = 40;
    const std::string program = sys::programFolder(), outside = program + "home\\";
    fs::create_directories(native(outside));
    ASSERT_TRUE(content::writeKnobStrip(native(outside) + "/yaxo31F", kFrames, kSize));
    const auto before = sys::readWholeFile(outside + "yaxo31F");
    enum class Strip { Plain, Link, FolderALink };
    const struct Case {
        const char* what;
        Strip strip;
        bool loads;
        const char* told;  // the message box's text; nullptr: no box
    } cases[] = {
        {"a plain strip", Strip::Plain, true, nullptr},
        {"a link to a file outside", Strip::Link, false,
         "A picture of the program's pages was not loaded because it is a symbolic link, which may lead outside the "
         "graphics folder. The page is shown without it:\r\nc:\\Yaxo\\Yaxo\\grafikf\\yaxo31F"},
        {"the same link again", Strip::Link, false, nullptr},
        {"the graphics folder a link the user made", Strip::FolderALink, true, nullptr},
    };
    // One run of the program: the graphics files tell each refused strip once.
    ui::pages::NoPictureLoader loader;
    core::Layout layout;
    layout.GrafikPfad = program + "grafikf\\";
    ui::pages::testing::RecordingMessageBox box;
    ui::pages::GraphicsFolderPictures graphicsPictures(loader, layout, box);
    app::GraphicsFiles graphicsFiles(graphicsPictures);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(native(layout.GrafikPfad));
        switch (c.strip) {
            case Strip::Plain:
                fs::create_directories(native(layout.GrafikPfad));
                fs::copy_file(native(outside) + "/yaxo31F", native(layout.GrafikPfad) + "/yaxo31F");
                break;
            case Strip::Link:
                fs::create_directories(native(layout.GrafikPfad));
                fs::create_symlink(native(outside) + "/yaxo31F", native(layout.GrafikPfad) + "/yaxo31F");
                break;
            case Strip::FolderALink: fs::create_directory_symlink(native(outside), native(layout.GrafikPfad)); break;
        }
        box.shown.clear();
        PanKnobArray knobs(window_, core::panctrl::kProgId, core::panbitmaps::kProgId, [](int32_t, double) {},
                           graphicsFiles);
        EXPECT_EQ(knobs.LoadBitmap(0, layout.GrafikPfad + "yaxo31F", kFrames), c.loads);
        EXPECT_EQ(knobs.strip(0).width, c.loads ? kSize : 0);
        // The pages tell what was refused once a page is up, as after every page switch.
        graphicsPictures.tellRefused();
        EXPECT_EQ(sys::readWholeFile(outside + "yaxo31F"), before);
        if (!c.told) {
            EXPECT_TRUE(box.shown.empty());
            continue;
        }
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].prompt, c.told);
        EXPECT_EQ(box.shown[0].buttons, static_cast<int>(core::kExclamationOk));
        EXPECT_EQ(box.shown[0].titel, "Program") << "the notice bears the program's title";
    }
}

}  // namespace
}  // namespace yx::playback
