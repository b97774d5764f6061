// The visualiser in the running program, headless on a copy of the stage with the demo
// library: a click on the visualiser button shows the page and starts the staged visualiser
// library through the front control; while the start mix plays, the frames it draws on the
// page change from pass to pass, and a second click on the button stops the animation and
// leaves no render thread. (The animation's motion maps keep moving its picture without
// sound too, so silence is not a still picture here.)
// On the page the visualiser reads the keyboard itself: a style, colour-set, motion or
// stereoscope key held down changes its state, and the page's poll of that state presses the
// matching button on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/arranger_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/playback/song_player.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/visualiser_picture.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/ports_real.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_pacer.h"
#include "visualiser/tests/process_threads.h"

namespace yx::app {
namespace {

// The song plays at least kVisPlayMs; on a loaded machine the front may draw fewer frames in
// that time, so it plays on until three distinct pictures came or kVisPlayLongestMs passed.
constexpr int64_t kVisStillMs = 600, kVisPlayMs = 2000, kVisPlayLongestMs = 15000;
constexpr auto kVisPatience = std::chrono::seconds(240);

// A key held on the page and the page button the visualiser's state change presses.
struct VisualiserKey {
    int vk;
    int32_t button;
};
// Style 2 (W), colour set 2 (C), motion 3, the stereoscope (F): none of them the start state.
const VisualiserKey kVisualiserKeys[] = {{'W', 686}, {'C', 695}, {'3', 704}, {'F', 692}};

gui::Point centreOf(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() / 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}

// The pixels the main window shows where the visualiser's form lies; empty without it.
std::vector<uint32_t> visualiserPicture(ui::StartContext& k) { return testing::formPicture(k).pixels; }

// The share of the picture's inner rows whose colour changes along the row. The first style
// draws the sound as two lines across the picture and the first motion zooms it outwards, so
// silence leaves whole horizontal lines (every row one colour) and sound bends them.
double bentRows(const testing::FormPicture& p) {
    const int32_t marginX = p.width / 8, marginY = p.height / 8;
    int32_t rows = 0, bent = 0;
    for (int32_t y = marginY; y < p.height - marginY; ++y, ++rows) {
        const uint32_t* row = p.pixels.data() + size_t(y) * size_t(p.width);
        int lo = 255 * 3, hi = 0;
        for (int32_t x = marginX; x < p.width - marginX; ++x) {
            const int v = int(row[x] & 255) + int((row[x] >> 8) & 255) + int((row[x] >> 16) & 255);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (hi - lo > 48) ++bent;
    }
    return rows ? double(bent) / rows : 0.0;
}

// The share of the picture's lit pixels that are red (the first colour set, red_room).
double redShare(const testing::FormPicture& p) {
    size_t lit = 0, red = 0;
    for (uint32_t px : p.pixels) {
        const int r = int(px) & 255, g = int(px >> 8) & 255, b = int(px >> 16) & 255;  // a COLORREF
        if (std::max({r, g, b}) < 48) continue;
        ++lit;
        if (r > g + 24 && r > b + 24) ++red;
    }
    return lit ? double(red) / double(lit) : 0.0;
}

struct VisualiserRun {
    std::string failure;
    bool pageShown = false, animatorOn = false, played = false, switchedOff = false;
    int rendersWhileShown = -1;
    size_t pictureSize = 0;
    bool frontFillsForm = false;
    size_t coloursBeforePlay = 0;
    int distinctWhilePlaying = 0;
    bool pageOffAfterSwitch = false;
    std::vector<int32_t> keysPressedButtons;
};

TEST(VisualiserProgram, TheFrontDrawsTheStartMixOnThePageAndStopsWithIt) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    enum class Step { WaitForStart, PageClicked, KeyDown, KeyUp, Silent, PlayClicked, Playing, StopClicked, OffClicked, Done };
    Step step = Step::WaitForStart;
    VisualiserRun r;
    int64_t since = 0;
    size_t key = 0;
    std::vector<uint32_t> silentPicture, lastPicture;
    const auto giveUp = std::chrono::steady_clock::now() + kVisPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            step = Step::Done;
            ui::Schluss(k);
        };
        auto click = [&](int32_t onr) {
            const gui::Point p = centreOf(k, onr);
            if (p.x < 0) return false;
            gui::headless::click(p.x, p.y);
            return true;
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        switch (step) {
            case Step::WaitForStart:
                if (!k.startup.StartFertig || !k.audio.AudioBereit) return;
                if (!click(core::elementNumber(core::Element::VisualiserButton)))
                    return end("no visualiser button");
                step = Step::PageClicked;
                return;
            case Step::PageClicked:
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)) ||
                    !k.playbackState.AnimatorAn)
                    return;
                r.pageShown = true;
                r.animatorOn = true;
                r.rendersWhileShown = vis::testing::renderThreads();
                if (auto* b = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get())) {
                    auto* front = dynamic_cast<playback::VisualiserFrontControl*>(&reach(b).visualiser());
                    const gui::HWND form = b->tools().tools().form(playback::ToolForm::Animator).hWnd();
                    r.frontFillsForm = front && front->window() && gui::windowRect(front->window()) == gui::windowRect(form);
                }
                step = Step::KeyDown;
                return;
            case Step::KeyDown: {
                // The key stays down until the visualiser took it and the page shows it.
                const VisualiserKey& vk = kVisualiserKeys[key];
                if (k.pages->elementValue(vk.button) != 0) return end("button " + std::to_string(vk.button) + " already pressed");
                gui::headless::keyDown(vk.vk);
                step = Step::KeyUp;
                return;
            }
            case Step::KeyUp: {
                const VisualiserKey& vk = kVisualiserKeys[key];
                if (k.pages->elementValue(vk.button) == 0) return;
                gui::headless::keyUp(vk.vk);
                r.keysPressedButtons.push_back(vk.button);
                if (++key < std::size(kVisualiserKeys)) {
                    step = Step::KeyDown;
                    return;
                }
                since = pacer.pacedMs();
                step = Step::Silent;
                return;
            }
            case Step::Silent: {
                // Before the song plays the page shows the animation's own picture.
                if (pacer.pacedMs() - since < kVisStillMs) return;
                silentPicture = visualiserPicture(k);
                if (silentPicture.empty()) return end("no visualiser picture");
                r.pictureSize = silentPicture.size();
                r.coloursBeforePlay = std::set<uint32_t>(silentPicture.begin(), silentPicture.end()).size();
                if (!click(core::elementNumber(core::Element::PlayButton))) return end("no play button");
                step = Step::PlayClicked;
                return;
            }
            case Step::PlayClicked:
                if (k.playbackState.Spielt != playback::PlayState::Playing) return;
                r.played = true;
                since = pacer.pacedMs();
                lastPicture = silentPicture;
                step = Step::Playing;
                return;
            case Step::Playing: {
                if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
                std::vector<uint32_t> picture = visualiserPicture(k);
                if (!picture.empty() && picture != lastPicture) {
                    ++r.distinctWhilePlaying;
                    lastPicture = std::move(picture);
                }
                const int64_t played = pacer.pacedMs() - since;
                if (played < kVisPlayMs || (r.distinctWhilePlaying < 3 && played < kVisPlayLongestMs)) return;
                if (!click(core::elementNumber(core::Element::StopButton))) return end("no stop button");
                step = Step::StopClicked;
                return;
            }
            case Step::StopClicked:
                if (k.playbackState.Spielt != playback::PlayState::Stopped) return;
                if (!click(core::elementNumber(core::Element::VisualiserButton)))
                    return end("no visualiser button");
                step = Step::OffClicked;
                return;
            case Step::OffClicked:
                // The render thread ends with the animation.
                if (k.playbackState.AnimatorAn || vis::testing::renderThreads() != 0) return;
                r.switchedOff = true;
                r.pageOffAfterSwitch = !k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser));
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(r.failure, "");
    EXPECT_TRUE(r.pageShown);
    EXPECT_EQ(r.rendersWhileShown, 1) << "one render thread while the page shows";
    EXPECT_TRUE(r.frontFillsForm) << "the front's window takes the form's placement";
    EXPECT_EQ(r.keysPressedButtons, (std::vector<int32_t>{686, 695, 704, 692})) << "each key reached the visualiser";
    EXPECT_GT(r.pictureSize, 0u);
    EXPECT_GT(r.coloursBeforePlay, 1u) << "the animation draws on the page";
    EXPECT_TRUE(r.played);
    EXPECT_GE(r.distinctWhilePlaying, 3) << "the frames follow the sound";
    EXPECT_TRUE(r.switchedOff);
    EXPECT_TRUE(r.pageOffAfterSwitch);
    EXPECT_EQ(vis::testing::renderThreads(), 0);
}

// The bar ruler over the visualiser follows the song as it does over the arranger, and the
// picture draws the song's sound in the chosen colours. The page
// shows the visualiser in a child window of its own, so after a click on a button no move
// reaches the main window: a click on the bar-forward button once left its repeat running,
// and the ruler ran away from the song (and the arranger with it). Here one click moves the
// view one bar, the song plays across the ruler's paging column, and leaving the page shows
// the arranger from 8 bars before the play bar, as every return to it during play does.
TEST(VisualiserProgram, OnThePageTheRulerAndThePictureFollowTheSongAndTheArrangerShowsThePlayBar) {
    testing::StageCopy stage;
    const testing::SoundStageCheck check = testing::prepareDemoSoundRun(stage);
    if (check.skip) GTEST_SKIP() << check.why;
    ASSERT_TRUE(check.ready) << check.why;

    // The song plays from bar 17 (0-based 16), where the click on bar forward moved the play
    // cursor from bar 16; the view stays at bar 1, and the play bar reaches the ruler's 20th
    // column, where the view pages by 19 bars.
    constexpr int32_t kStartBar = 16, kStartView = 0, kPagingBar = 19, kPagedView = kStartView + 19;
    // Longer than the repeat's first delay (500 ms) and several of its periods (230 ms).
    constexpr int64_t kRepeatWatchMs = 1500;

    snd::VirtualPacer pacer;
    ProgramHooks hooks;
    hooks.pacer = &pacer;
    enum class Step { WaitForStart, PageClicked, Silent, Stepped, PlayClicked, Playing, LeaveClicked, Done };
    Step step = Step::WaitForStart;
    std::string failure;
    int64_t since = 0;
    double bentInSilence = -1, bentWhilePlaying = 0, redWhilePlaying = 0;
    int32_t viewAfterStep = -1, firstPlayBar = -1, rulerBeforeLeaving = -1, arrangerAfterLeaving = -1;
    int32_t playBarLeaving = -1, playBarLeft = -1;
    int32_t outOfView = 0;
    std::set<int32_t> viewsWhilePlaying;
    const auto giveUp = std::chrono::steady_clock::now() + kVisPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        playback::SongPlayer* player = partsMade(binding) ? &reach(binding).songPlayer() : nullptr;
        ArrangerBinding* arranger = partsMade(binding) ? &reach(binding).arranger() : nullptr;
        auto end = [&](std::string why) {
            failure = std::move(why);
            k.playbackServices->AllStop(core::stop_word::Normal);
            step = Step::Done;
            ui::Schluss(k);
        };
        auto click = [&](int32_t onr) {
            const gui::Point p = testing::elementCentre(k, onr);
            if (p.x < 0) return false;
            gui::headless::click(p.x, p.y);
            return true;
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in step " + std::to_string(int(step)));
        switch (step) {
            case Step::WaitForStart:
                if (!k.startup.StartFertig || !k.audio.AudioBereit || !player || !arranger) return;
                if (!click(core::elementNumber(core::Element::VisualiserButton)))
                    return end("no visualiser button");
                step = Step::PageClicked;
                return;
            case Step::PageClicked:
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)) ||
                    !k.playbackState.AnimatorAn)
                    return;
                since = pacer.pacedMs();
                step = Step::Silent;
                return;
            case Step::Silent: {
                // Before the song plays the lines lie flat.
                if (pacer.pacedMs() - since < kVisStillMs) return;
                const testing::FormPicture picture = testing::formPicture(k);
                if (picture.pixels.empty()) return end("no visualiser picture");
                bentInSilence = bentRows(picture);
                player->placeRedBar(kStartBar - 1);
                arranger->setLeftBar(0);
                arranger->arrangerNew();
                if (!click(core::elementNumber(core::Element::BarForwardButton)))
                    return end("no bar-forward button");
                since = pacer.pacedMs();
                step = Step::Stepped;
                return;
            }
            case Step::Stepped:
                // One click, one bar: nothing repeats once the button is up.
                if (pacer.pacedMs() - since < kRepeatWatchMs) return;
                viewAfterStep = arranger->view().ErsterTakt;
                if (!click(core::elementNumber(core::Element::PlayButton))) return end("no play button");
                step = Step::PlayClicked;
                return;
            case Step::PlayClicked:
                if (k.playbackState.Spielt != playback::PlayState::Playing || player->state().SpielTakt < kStartBar) return;
                // The bar the song started from, as its byte offset: on a loaded machine the
                // first pass that sees the song playing may come a bar later.
                firstPlayBar = int32_t(player->state().BytesVersatz.toDouble() / player->state().TaktBytes);
                step = Step::Playing;
                return;
            case Step::Playing: {
                if (k.playbackState.Spielt != playback::PlayState::Playing) return end("the song stopped by itself");
                const int32_t bar = player->state().SpielTakt, first = arranger->view().ErsterTakt;
                // The ruler shows the bars first + 1 .. first + 22 (1-based): the play bar among them.
                if (bar < first || bar >= first + arranger->view().SichtbareTakte()) ++outOfView;
                viewsWhilePlaying.insert(first);
                // The lines follow the song's sound, in the chosen colours.
                const testing::FormPicture picture = testing::formPicture(k);
                bentWhilePlaying = std::max(bentWhilePlaying, bentRows(picture));
                redWhilePlaying = std::max(redWhilePlaying, redShare(picture));
                if (bar < kPagingBar + 1) return;
                rulerBeforeLeaving = first;
                playBarLeaving = bar;
                if (!click(core::elementNumber(core::Element::VisualiserButton)))
                    return end("no visualiser button");
                step = Step::LeaveClicked;
                return;
            }
            case Step::LeaveClicked:
                if (k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)) ||
                    k.playbackState.AnimatorAn)
                    return;
                arrangerAfterLeaving = arranger->view().ErsterTakt;
                playBarLeft = player->state().SpielTakt;
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(viewAfterStep, kStartView) << "bar forward moved the view rather than the play cursor";
    EXPECT_EQ(firstPlayBar, kStartBar) << "the song did not play from the bar one click moved the cursor to";
    EXPECT_EQ(outOfView, 0) << "passes whose play bar lay outside the ruler";
    EXPECT_EQ(viewsWhilePlaying, (std::set<int32_t>{kStartView, kPagedView})) << "the ruler paged once, by 19 bars";
    EXPECT_EQ(rulerBeforeLeaving, kPagedView);
    // Back on the arranger page while the song plays, the view starts 8 bars before the play bar.
    EXPECT_GE(arrangerAfterLeaving, playBarLeaving - 8) << "the arranger shows the play bar's lead-in";
    EXPECT_LE(arrangerAfterLeaving, playBarLeft - 8) << "the arranger shows the play bar's lead-in";
    EXPECT_GE(bentInSilence, 0.0);
    EXPECT_LT(bentInSilence, 0.05) << "lines bent without sound";
    EXPECT_GT(bentWhilePlaying, 0.3) << "the lines did not follow the song's sound";
    EXPECT_GT(redWhilePlaying, 0.8) << "not drawn in the first colour set";
}

}  // namespace
}  // namespace yx::app
