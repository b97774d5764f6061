// The wave editor on the effect page in the running program, headless on the demo stage: a
// library sample chosen for the page is converted into the work file, "Editor on" loads it
// into the editor control, which draws it; a scripted drag selects, a cut through the page's
// button shortens the work file and keeps the one before as the backup, and undo restores it;
// Ctrl+A then selects the whole clip, so a fade-in reaches its start.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/tools/tool_switch.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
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
                // The first sample of the main archive, chosen for the effect page as the
                // sample list's release does.
                const song::Bibliothek& bib = arranger->song().library;
                int32_t sample = 0;
                for (int32_t n = 1; n <= bib.max() && sample == 0; ++n)
                    if (bib.zustand(n) == 2) sample = n;
                if (sample == 0) return end("no sample in the main archive");
                // The effect page's button pressed, as a click releases it.
                k.pages->setElementNow(core::elementNumber(core::Element::EffectButton), 1);
                k.pages->SzeneAktivieren("Effektbild", 0);
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Effect)))
                    return end("the effect page is not shown");
                rackOf(k).chooseEffectSample(sample);
                rackOf(k).sample().freshOpen = true;
                rackOf(k).rack().EffektPlay("neu");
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

}  // namespace
}  // namespace yx::app
