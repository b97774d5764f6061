/*
 * Checks WaveEditorFeature through the parts it is given: a real registry, command table and
 * slider plugs, plus lambdas. These hand back a recording editor and store the maker and the page
 * view. Each plug lambda returns a Connection that clears what it stored, so a test can see that
 * destroying the feature unplugs everything. The tests press buttons through the table, move
 * sliders, type keys and fire the view's callbacks.
 */
#include "app/wave_editor/wave_editor_feature.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"

namespace yx::wave_editor {
namespace {

using E = core::Element;
using core::elementNumber;

// The editor the rack made: what its buttons did and where its view stands.
class ViewedEditor final : public playback::WaveEditor {
  public:
    // Records each forwarded button so the whole sequence can be compared with the pressed one.
    void EditorBefehl(int32_t onr) override { buttons.push_back(onr); }
    void SelectAll() override { ++selectedAll; }
    Scroll GetScrollPosX() override { return view; }
    // Keeps total, because the feature's scroll computes the start from total minus the shown
    // width.
    void SetScrollPosX(int32_t start, int32_t end) override { view = {start, end, view.total}; }
    void SetZoom(int32_t z) override { zoom = z; }
    void OnScrollPosChanged(double) override {}
    void OnZoomChanged(double) override {}

    std::vector<int32_t> buttons;
    int32_t selectedAll = 0, zoom = -1;
    // Shows 100 of 1000 frames. Zoom -1 marks that SetZoom was never called.
    Scroll view{0, 100, 1000};
};

struct WaveEditorFeatureTest : ::testing::Test {
    std::unique_ptr<WaveEditorFeature> make() {
        return std::make_unique<WaveEditorFeature>(WaveEditorParts{
            features, table,
            [this](playback::MakeWaveEditor make) {
                maker = std::move(make);
                // Clearing the maker on disconnect lets a later check prove the feature dropped
                // its factory plug.
                return core::Connection([this] { maker = nullptr; });
            },
            [this]() -> playback::WaveEditor& { return editor; },
            [this](int32_t onr, playback::SliderPlugs::Moved moved) { return sliders.plug(onr, std::move(moved)); },
            [this] { return effectPageShown; },
            [this](ui::scene::ViewOnPage v) {
                view = std::move(v);
                return core::Connection([this] { view = {}; });
            },
            [this](std::string_view word) { toolWords.emplace_back(word); }});
    }
    void press(int32_t onr) {
        const ui::commands::Command* c = table.find(onr);
        // A failed ASSERT leaves only press, so the calling test goes on with its own checks.
        ASSERT_NE(c, nullptr) << onr;
        (*c)(onr, {});
    }

    core::FeatureRegistry features;
    ui::commands::CommandTable table;
    playback::SliderPlugs sliders;
    playback::MakeWaveEditor maker;
    ViewedEditor editor;
    bool effectPageShown = false;
    ui::scene::ViewOnPage view;
    std::vector<std::string> toolWords;
};

TEST_F(WaveEditorFeatureTest, ItsButtonsReachTheEditorTheRackMade) {
    const auto feature = make();
    // Making the feature plugs its factory into the rack's binding, which this lambda captured.
    ASSERT_TRUE(maker) << "the rack's binding has no way to make the editor";
    const std::vector<int32_t> buttons = {
        elementNumber(E::EditorCut),       elementNumber(E::EditorCopy),     elementNumber(E::EditorPaste),
        elementNumber(E::EditorSilence),   elementNumber(E::EditorTrim),     elementNumber(E::EditorNormalize),
        elementNumber(E::EditorFadeIn),    elementNumber(E::EditorFadeOut),  elementNumber(E::EditorUndo)};
    // One plug covers EditorCut through EditorUndo, and each press must reach the editor with its
    // own element number.
    for (int32_t onr : buttons) press(onr);
    EXPECT_EQ(editor.buttons, buttons);
}

TEST_F(WaveEditorFeatureTest, ItsSlidersScrollAndZoomTheView) {
    const auto feature = make();
    struct Case {
        E slider;
        int32_t value;
        playback::EditorViewPort::Scroll view;
        int32_t zoom;
    };
    // The view shows 100 of 1000 frames: the scroll slider places its start over the other 900.
    for (const Case& c : {Case{E::EditorScroll, playback::kSliderMax, {900, 1000, 1000}, -1},
                          Case{E::EditorScroll, 0, {0, 100, 1000}, -1},
                          Case{E::EditorScroll, playback::kSliderMax / 2, {450, 550, 1000}, -1},
                          Case{E::EditorZoom, playback::kSliderMax, {0, 100, 1000}, 100},
                          Case{E::EditorZoom, 16384, {0, 100, 1000}, 50}}) {
        SCOPED_TRACE(std::to_string(elementNumber(c.slider)) + " at " + std::to_string(c.value));
        // Each case starts from the same view and an untouched zoom.
        editor.view = {0, 100, 1000};
        editor.zoom = -1;
        EXPECT_TRUE(sliders.take(elementNumber(c.slider), c.value));
        EXPECT_EQ(editor.view.start, c.view.start);
        EXPECT_EQ(editor.view.end, c.view.end);
        EXPECT_EQ(editor.zoom, c.zoom);
    }
}

TEST_F(WaveEditorFeatureTest, CtrlAOnTheEffectPageSelectsTheWholeClip) {
    constexpr int32_t kCtrlA = 1, kCtrlB = 2;
    const auto feature = make();
    struct Case {
        bool effectPage;
        int32_t character;
        bool taken;
    };
    for (const Case& c : {Case{false, kCtrlA, false}, Case{true, kCtrlB, false}, Case{true, kCtrlA, true}}) {
        SCOPED_TRACE(std::to_string(c.effectPage) + " " + std::to_string(c.character));
        effectPageShown = c.effectPage;
        editor.selectedAll = 0;
        // Only Ctrl+A while the effect page shows is taken, and only then is SelectAll called
        // once.
        EXPECT_EQ(features.typedKeyTaken(c.character), c.taken);
        EXPECT_EQ(editor.selectedAll, c.taken ? 1 : 0);
    }
}

// The editor's form comes up with the effect page and goes with it; a sample made ready for
// the page is loaded while the page shows.
TEST_F(WaveEditorFeatureTest, ItsFormFollowsTheEffectPageAndItsSample) {
    const auto feature = make();
    // The view is registered for the effect page's bit in the page switch.
    EXPECT_EQ(view.bit, core::pageBitNumber(core::PageBit::Effect));
    struct Case {
        const char* what;
        std::function<void()> happens;
        bool effectPage;
        std::vector<std::string> words;
    };
    // Showing and leaving the page send the tool words directly. The sample-ready broadcast sends
    // "Editor on" only while the page shows; otherwise it is taken but sends nothing.
    const Case cases[] = {
        {"the page shown", [this] { view.shown(); }, true, {"Editor on"}},
        {"the page left out", [this] { view.leftOut(); }, false, {"Editor off"}},
        {"a sample on the page", [this] { features.broadcast(core::kEffectSampleReadyCommand); }, true, {"Editor on"}},
        {"a sample elsewhere", [this] { features.broadcast(core::kEffectSampleReadyCommand); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effectPageShown = c.effectPage;
        toolWords.clear();
        c.happens();
        EXPECT_EQ(toolWords, c.words);
    }
}

TEST_F(WaveEditorFeatureTest, WhenItGoesItsButtonsSlidersKeyAndMakerGoWithIt) {
    // Destroying the feature at once removes it from the registry. Its Connections drop the
    // buttons, sliders, maker and view, as the checks below show.
    make().reset();
    effectPageShown = true;
    EXPECT_EQ(table.find(elementNumber(E::EditorCut)), nullptr);
    EXPECT_FALSE(sliders.take(elementNumber(E::EditorZoom), 0));
    EXPECT_FALSE(features.typedKeyTaken(1));
    EXPECT_FALSE(maker);
    EXPECT_FALSE(view.shown) << "its view left the page switch";
    EXPECT_EQ(features.find("Wave editor"), nullptr);
}

}  // namespace
}  // namespace yx::wave_editor
