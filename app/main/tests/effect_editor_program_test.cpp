// The wave editor on the effect page in the running program, headless on the demo stage: a
// library sample chosen for the page is converted into the work file, "Editor on" loads it
// into the editor control, which draws it; a scripted drag selects, a cut through the page's
// button shortens the work file and keeps the one before as the backup, and undo restores it;
// Ctrl+A then selects the whole clip, so a fade-in reaches its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/controls_binding.h"
#include "app/main/input_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/slider_plugs.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets_api/grafik_fx.h"
#include "platform/com/object.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace yx::app {
namespace {

// The character Ctrl+A types.
constexpr int32_t kCtrlA = 1;
// The bytes before a work file's samples.
constexpr size_t kWaveHeaderBytes = wav::kCanonicalHeaderBytes;

std::string fileBytes(const std::string& windowsPath) {
    const std::optional<std::string> native = sys::toNative(windowsPath);
    if (!native) return {};
    std::ifstream in(*native, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames the editor holds, through its dispatch (GetScrollPosX's total).
int32_t editorFrames(com::Object& editor) {
    com::Value out[3] = {com::Value(int32_t{-1}), com::Value(int32_t{-1}), com::Value(int32_t{-1})};
    if (editor.invoke(core::editor::GetScrollPosX, com::Method, out, nullptr).isFailed()) return -1;
    return static_cast<int32_t>(out[2].variant().longOr(-1));
}

// The editor's view through its dispatch: the first and last frame shown, the frames in all,
// and its zoom (0..100).
struct EditorView {
    int32_t start = -1, end = -1, total = -1;
    double zoom = -1;
};
EditorView editorView(com::Object& editor) {
    EditorView v;
    com::Value out[3] = {com::Value(int32_t{-1}), com::Value(int32_t{-1}), com::Value(int32_t{-1})};
    if (editor.invoke(core::editor::GetScrollPosX, com::Method, out, nullptr).isFailed()) return v;
    v.start = static_cast<int32_t>(out[0].variant().longOr(-1));
    v.end = static_cast<int32_t>(out[1].variant().longOr(-1));
    v.total = static_cast<int32_t>(out[2].variant().longOr(-1));
    com::Value zoom;
    if (com::call(editor, core::editor::GetZoom, &zoom).isOk()) v.zoom = zoom.variant().doubleOr(-1);
    return v;
}

// Where slider onr stands as the user reads it: its element's value and its knob's value
// (a horizontal slider's knob counts from the right end).
struct SliderReading {
    int32_t value = -1, knob = -1;
};
SliderReading sliderReading(PageBinding& pages, int32_t onr) {
    const ui::pages::ElementEintrag* e = pages.pages().element(onr);
    if (e == nullptr || e->ReglerNr <= 0) return {};
    return {e->Wert, pages.widgetObject().ReglerGetWert(e->ReglerNr - 1)};
}

// Moves slider onr to value as a drag leaves it, and hands the move on as the controls do.
bool dragSlider(ui::StartContext& k, PageBinding& pages, int32_t onr, int32_t value) {
    const ui::pages::ElementEintrag* e = pages.pages().element(onr);
    if (e == nullptr || e->ReglerNr <= 0) return false;
    setSliderValue(pages.widgetObject(), e->ReglerNr - 1, value);
    return mixerControlsOf(k).SetRegler(e->ReglerNr - 1);
}

// The first sample of the main archive chosen for the effect page as the sample list's
// release does, with the page shown; an empty answer when it went, else why not.
std::string openEffectSample(ui::StartContext& k, ArrangerBinding& arranger) {
    const song::Bibliothek& bib = arranger.song().library;
    int32_t sample = 0;
    for (int32_t n = 1; n <= bib.max() && sample == 0; ++n)
        if (bib.zustand(n) == 2) sample = n;
    if (sample == 0) return "no sample in the main archive";
    // The effect page's button pressed, as a click releases it.
    k.pages->setElementNow(core::elementNumber(core::Element::EffectButton), 1);
    k.pages->SzeneAktivieren("Effektbild", 0);
    if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect))) return "the effect page is not shown";
    rackOf(k).chooseEffectSample(sample);
    rackOf(k).sample().freshOpen = true;
    rackOf(k).rack().EffektPlay("neu");
    return {};
}

TEST(EffectEditorProgram, AChosenSampleOpensInTheEditorAndACutAndUndoRewriteTheWorkFile) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    enum class Step { Open, Shown, Dragged, SelectedAll, Done } step = Step::Open;
    std::string failure, before, work, backup;
    int32_t framesLoaded = 0, framesCut = 0, framesUndone = 0;
    size_t coloursShown = 0;
    std::string afterCut, backupAfterCut, afterUndo, afterFade;
    InputBinding* input = nullptr;
    int32_t passes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up");
        if (!k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!arranger) return end("no arranger");
        playback::ToolSwitch& sw = player->tools().tools();
        switch (step) {
            case Step::Open: {
                if (std::string why = openEffectSample(k, *arranger); !why.empty()) return end(why);
                work = k.audio.SpielerTemp;
                backup = k.audio.WerkdateiAlt;
                before = fileBytes(work);
                if (before.empty()) return end("no work file: " + work);
                step = Step::Shown;
                return;
            }
            case Step::Shown: {
                if (++passes < 3) return;  // the control's size and paint are handled
                passes = 0;
                const com::Ref<com::Object>& editor = sw.hostedControl(playback::ToolForm::Editor);
                if (!editor) return end("no editor control");
                framesLoaded = editorFrames(*editor);
                // What the form shows: the editor's picture of the wave.
                playback::HostForm& form = sw.form(playback::ToolForm::Editor);
                const gui::HWND h = form.hWnd();
                const gdi::SurfacePtr frame = gui::composeFrame(h);
                if (!frame) return end("the editor's form shows nothing");
                std::set<uint32_t> colours;
                for (int32_t x = 0; x < frame->width; x += 4)
                    for (int32_t y = 0; y < frame->height; y += 2) colours.insert(uint32_t(frame->getColor(x, y)));
                coloursShown = colours.size();
                // A drag over the middle half of the view.
                const gui::Point a = gui::clientToScreen(h, {frame->width / 4, frame->height / 2});
                const gui::Point b = gui::clientToScreen(h, {frame->width * 3 / 4, frame->height / 2});
                gui::headless::mouseButton(1, true, a.x, a.y);
                gui::headless::mouseMove((a.x + b.x) / 2, a.y);
                gui::headless::mouseMove(b.x, b.y);
                gui::headless::mouseButton(1, false, b.x, b.y);
                step = Step::Dragged;
                return;
            }
            case Step::Dragged: {
                if (++passes < 3) return;  // the drag's messages are handled
                const com::Ref<com::Object>& editor = sw.hostedControl(playback::ToolForm::Editor);
                if (!editor) return end("the editor control went away");
                k.commandSvc->OKlick(core::elementNumber(core::Element::EditorCut));
                framesCut = editorFrames(*editor);
                afterCut = fileBytes(work);
                backupAfterCut = fileBytes(backup);
                k.commandSvc->OKlick(core::elementNumber(core::Element::EditorUndo));
                framesUndone = editorFrames(*editor);
                afterUndo = fileBytes(work);
                // Ctrl+A as the main window's keyboard types it.
                if (!input) return end("no input");
                int32_t typed = kCtrlA;
                input->keyPreview(typed, 0, true);
                passes = 0;
                step = Step::SelectedAll;
                return;
            }
            case Step::SelectedAll: {
                if (++passes < 3) return;  // the selection's paint is handled
                k.commandSvc->OKlick(core::elementNumber(core::Element::EditorFadeIn));
                afterFade = fileBytes(work);
                step = Step::Done;
                ui::Schluss(k);
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(step, Step::Done);
    // "Editor on" loaded the work file before the control's first paint, and it drew it.
    EXPECT_GT(framesLoaded, 1000);
    EXPECT_GT(coloursShown, 2u) << "the editor drew no wave";
    // The cut: the work file is shorter, the backup holds the file before it.
    EXPECT_GT(framesCut, 0);
    EXPECT_LT(framesCut, framesLoaded);
    EXPECT_LT(afterCut.size(), before.size());
    EXPECT_TRUE(backupAfterCut == before) << "the backup is not the work file before the cut";
    // The undo: the work file before the cut is back, and so is the editor's document.
    EXPECT_TRUE(afterUndo == before) << "undo did not restore the work file";
    EXPECT_EQ(framesUndone, framesLoaded);
    // The fade over the whole clip: as long as before, its first quarter (which the drag left
    // out) faded in.
    ASSERT_EQ(afterFade.size(), before.size());
    const size_t quarter = before.size() / 4;
    EXPECT_NE(afterFade.substr(kWaveHeaderBytes, quarter - kWaveHeaderBytes),
              before.substr(kWaveHeaderBytes, quarter - kWaveHeaderBytes))
        << "Ctrl+A did not select the clip's start";
}


// The scroll and zoom sliders follow the editor: the wheel over it zooms in, and the two
// sliders show the view it left; a drag of the zoom slider zooms the editor, and the slider
// stays where the user put it while the scroll slider follows the view.
TEST(EffectEditorProgram, TheScrollAndZoomSlidersFollowTheEditorsView) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();

    // A notch of the wheel away from the user.
    constexpr int kWheelNotch = 120;
    // Where the user drags the zoom slider: a quarter of its travel.
    constexpr int32_t kDraggedZoom = playback::kSliderMax / 4;
    enum class Step { Open, Loaded, Wheeled, Done } step = Step::Open;
    std::string failure;
    EditorView loaded, wheeled, dragged;
    SliderReading scrollWheeled, zoomWheeled, scrollDragged, zoomDragged;
    int32_t passes = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(int(step)));
        if (!k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        if (!arranger || !pages) return end("no arranger or pages");
        playback::ToolSwitch& sw = player->tools().tools();
        const com::Ref<com::Object>& editor = sw.hostedControl(playback::ToolForm::Editor);
        switch (step) {
            case Step::Open:
                if (std::string why = openEffectSample(k, *arranger); !why.empty()) return end(why);
                step = Step::Loaded;
                return;
            case Step::Loaded: {
                if (!editor) return;
                loaded = editorView(*editor);
                if (loaded.total <= 0) return;
                if (++passes < 3) return;  // the control's size and paint are handled
                passes = 0;
                const gui::HWND h = sw.form(playback::ToolForm::Editor).hWnd();
                const gdi::SurfacePtr frame = gui::composeFrame(h);
                if (!frame) return end("the editor's form shows nothing");
                const gui::Point centre = gui::clientToScreen(h, {frame->width / 2, frame->height / 2});
                gui::headless::mouseMove(centre.x, centre.y);
                gui::headless::wheel(centre.x, centre.y, kWheelNotch);
                step = Step::Wheeled;
                return;
            }
            case Step::Wheeled: {
                if (!editor) return end("the editor control went away");
                wheeled = editorView(*editor);
                if (wheeled.zoom == loaded.zoom) return;  // the wheel's message is not handled yet
                scrollWheeled = sliderReading(*pages, core::elementNumber(core::Element::EditorScroll));
                zoomWheeled = sliderReading(*pages, core::elementNumber(core::Element::EditorZoom));
                if (!dragSlider(k, *pages, core::elementNumber(core::Element::EditorZoom), kDraggedZoom)) return end("the zoom slider took no drag");
                dragged = editorView(*editor);
                scrollDragged = sliderReading(*pages, core::elementNumber(core::Element::EditorScroll));
                zoomDragged = sliderReading(*pages, core::elementNumber(core::Element::EditorZoom));
                step = Step::Done;
                ui::Schluss(k);
                return;
            }
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(step, Step::Done);
    // The sliders' values for a view: the share of the hidden frames before it, and the zoom.
    auto scrollValue = [](const EditorView& v) {
        const double hidden = double(v.start) + v.total - v.end;
        return int32_t(std::lround(playback::kSliderMax * (hidden <= 0 ? 0.0 : std::clamp(v.start / hidden, 0.0, 1.0))));
    };
    auto zoomValue = [](const EditorView& v) { return int32_t(std::lround(v.zoom * playback::kSliderMax / 100.0)); };
    // The wheel zoomed the editor in; both sliders show the view it left.
    EXPECT_GT(wheeled.zoom, loaded.zoom);
    EXPECT_EQ(zoomWheeled.value, zoomValue(wheeled));
    EXPECT_EQ(scrollWheeled.value, scrollValue(wheeled));
    EXPECT_TRUE(zoomWheeled.knob == zoomWheeled.value || zoomWheeled.knob == playback::kSliderMax - zoomWheeled.value)
        << "the zoom slider's knob stands at " << zoomWheeled.knob;
    // The drag zoomed the editor to a quarter; the zoom slider stays there and the scroll
    // slider shows the view.
    EXPECT_NEAR(dragged.zoom, 25.0, 0.01);
    EXPECT_EQ(zoomDragged.value, kDraggedZoom);
    EXPECT_EQ(scrollDragged.value, scrollValue(dragged));
}

}  // namespace
}  // namespace yx::app
