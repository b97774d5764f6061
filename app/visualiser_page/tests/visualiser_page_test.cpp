// The visualiser page in the page switch: its take light, its view switched on while it is
// shown and off when another page comes or the program shuts down.
#include <gtest/gtest.h>

#include "app/visualiser_page/visualiser_page.h"

#include "app/core/feature.h"
#include "app/ui/scene/testing/page_scene_fixture.h"

namespace yx::visualiser_page {
namespace {

using ui::scene::testing::PageSceneFixture;
using core::Element;
using core::elementNumber;

// The song's record as the visualiser front answers for it.
class SongRecord : public SongRecordPort {
  public:
    // Answers a fixed record name and logs each CheckForSongInfo, answering with songInfo, which
    // the test sets per row.
    explicit SongRecord(core::CallLog& log) : log_(log) {}
    std::string AnimatorDatei() override { return "C:\\Yaxo\\ANIMATOR\\demo"; }
    int32_t CheckForSongInfo(const std::string& datei) override {
        log_.enter("CheckForSongInfo(" + datei + ")");
        return songInfo;
    }
    int32_t songInfo = 0;

  private:
    core::CallLog& log_;
};

// SetUp builds the page on the fixture's scene with a take getter that reads takeRuns. TearDown
// drops the page before the fixture's own teardown, so the page never outlives the scene.
class VisualiserPageTest : public PageSceneFixture {
  protected:
    void SetUp() override {
        PageSceneFixture::SetUp();
        page = std::make_unique<VisualiserPage>(features, *scene, songRecord, [this] { return takeRuns; });
    }
    void TearDown() override {
        page.reset();
        PageSceneFixture::TearDown();
    }
    // Sets the page button to 1 before activating "Animatorbild", as a press of the page button
    // would.
    void showPage() {
        wert(elementNumber(Element::VisualiserButton)) = 1;
        scene->SzeneAktivieren("Animatorbild", 0);
    }
    core::FeatureRegistry features;
    SongRecord songRecord{log};
    bool takeRuns = false;
    std::unique_ptr<VisualiserPage> page;
};

// A song info of 1 lights the take light with 2, and 0 leaves it at 0. Each row first activates
// the scene with the button at 0, so showPage shows the page anew and switches the view on before
// the record is checked.
TEST_F(VisualiserPageTest, TheTakeLightShowsWhetherTheSongCarriesARecord) {
    struct Row {
        int32_t songInfo;
        int32_t light;
    };
    for (const Row& r : {Row{1, 2}, Row{0, 0}}) {
        SCOPED_TRACE(r.songInfo);
        wert(elementNumber(Element::VisualiserButton)) = 0;
        scene->SzeneAktivieren("Animatorbild", 0);
        songRecord.songInfo = r.songInfo;
        log.clearAll();
        showPage();
        EXPECT_EQ(scene->state().SeitenMaske & core::pageBitNumber(core::PageBit::Visualiser),
                  core::pageBitNumber(core::PageBit::Visualiser));
        EXPECT_EQ(wert(elementNumber(Element::VisualiserRecordExists)), r.light);
        EXPECT_TRUE(inOrder({"WerkzeugBefehl(Animator on)", "CheckForSongInfo(C:\\Yaxo\\ANIMATOR\\demo)"}));
    }
}

TEST_F(VisualiserPageTest, TheViewGoesWithThePageOrAtTheShutDown) {
    EXPECT_FALSE(page->shown());
    showPage();
    EXPECT_TRUE(page->shown());
    EXPECT_TRUE(features.active(*page));
    // Another main page: the view is switched off and the shut-down leaves it alone.
    log.clearAll();
    // Another page's button and scene, which should switch the visualiser's view off.
    wert(elementNumber(Element::PadsButton)) = 1;
    scene->SzeneAktivieren("Padbild", 0);
    EXPECT_TRUE(logged("WerkzeugBefehl(Animator off)"));
    EXPECT_FALSE(features.active(*page));
    EXPECT_FALSE(page->shown());
    // Shown again, the shut-down's first step switches the view off.
    showPage();
    log.clearAll();
    features.closeViews();
    EXPECT_EQ(log.lineList(), std::vector<std::string>{"WerkzeugBefehl(Animator off)"});
}

// 112 and 113 are the virtual key codes of F1 and F2. F1 is claimed for Vimsa while the page shows
// and for Kolbo while a take runs, but not for Kolbo with neither, nor for Rilo3 even with both.
TEST_F(VisualiserPageTest, TheEditionsPlayedByKeysKeepF1FromTheHelpWhileThePageShowsOrATakeRuns) {
    constexpr int32_t kF1 = 112, kF2 = 113;
    struct Case {
        core::EditionKind edition;
        bool shown, take;
        bool claimed;
    };
    for (const Case& c : {Case{core::EditionKind::Vimsa, true, false, true}, Case{core::EditionKind::Kolbo, false, true, true},
                          Case{core::EditionKind::Kolbo, false, false, false}, Case{core::EditionKind::Rilo3, true, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.edition));
        ed.Kind = c.edition;
        if (c.shown) {
            showPage();
        } else {
            wert(elementNumber(Element::PadsButton)) = 1;
            scene->SzeneAktivieren("Padbild", 0);
        }
        takeRuns = c.take;
        EXPECT_EQ(features.keyClaimed({.vk = kF1}), c.claimed);
        EXPECT_FALSE(features.keyClaimed({.vk = kF2})) << "only F1";
    }
}

}  // namespace
}  // namespace yx::visualiser_page
