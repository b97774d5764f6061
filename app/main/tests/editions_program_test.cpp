// Every edition on the one demo stage, as a user starts it: the program started with the
// edition's title draws its start page (the top bar and the arranger's tracks hold a picture,
// not black), loads the edition's own start mix from its own library, plays it when Space is
// pressed (the virtual device hears it, below full scale) and shows the edition's own
// elements. The special edition's style buttons switch the library's style, its tempo and
// its mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/tool_program.h"
#include "app/song/song_model.h"
#include "app/ui/draw/blend_queue.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

// Only a program that never gets going reaches this (sanitisers, a loaded machine).
constexpr auto kPatience = std::chrono::seconds(180);
// How much of the song the test listens to, counted from its first sound (a loaded machine
// may take a while to render the first part).
constexpr int64_t kListenMs = 3000;
constexpr size_t kListenSamples = size_t(kListenMs) * 44100 / 1000 * 2;

struct EditionCase {
    const char* title;
    core::EditionKind art;
    const char* startMix;              // under the install root
    std::vector<int32_t> ownElements;  // elements only this edition (or few others) has
};

// The elements each edition has of its own: the Vimsa tool switches, Rilo4's Hyper button
// and mixer scroll, the pad effect rack of Rilo4 and Kolbo, the special edition's style
// buttons and speaker switches. Rilo3 has none the others lack.
const EditionCase kCases[] = {
    {"Rilo Yaxo3", core::EditionKind::Rilo3, "mix\\Start.mix", {}},
    {"Vimsa Yaxo",
     core::EditionKind::Vimsa,
     "mix\\VimsaStart.mix",
     {core::elementNumber(core::Element::VocoderButton), core::elementNumber(core::Element::RobotButton)}},
    {"Rilo Yaxo4",
     core::EditionKind::Rilo4,
     "mix\\Rilo4Start.mix",
     {core::elementNumber(core::Element::MatrixButtonRilo4), core::elementNumber(core::Element::MixerScroll),
      core::elementNumber(core::Element::RackEqSwitch)}},
    {"Kolbo Yaxo",
     core::EditionKind::Kolbo,
     "mix\\KolboStart.mix",
     {core::elementNumber(core::Element::RackEqSwitch),
      core::elementNumber(core::Element::RackReverbSwitch)}},
    {"Yaxo Special Edition2",
     core::EditionKind::Special,
     "mix\\Dance.mix",
     {core::styleButtonOf(1), core::styleButtonOf(2), core::styleButtonOf(3), core::styleButtonOf(4),
      core::styleButtonOf(5), core::leftSpeakerOf(0), core::rightSpeakerOf(0)}},
};

// The share of a window area's pixels that are not black, and how many colours it shows.
struct AreaLook {
    double lit = 0;
    size_t colours = 0;
};
AreaLook lookOf(const gdi::Surface& frame, int32_t left, int32_t top, int32_t width, int32_t height) {
    AreaLook a;
    std::set<gdi::ColorRef> colours;
    int64_t lit = 0, all = 0;
    for (int32_t y = std::max(0, top); y < std::min(frame.height, top + height); y += 2)
        for (int32_t x = std::max(0, left); x < std::min(frame.width, left + width); x += 2) {
            const gdi::ColorRef c = frame.getColor(x, y);
            ++all;
            if (gdi::redOf(c) + gdi::greenOf(c) + gdi::blueOf(c) > 24) ++lit;
            if (colours.size() < 1000) colours.insert(c);
        }
    a.lit = all ? double(lit) / double(all) : 0;
    a.colours = colours.size();
    return a;
}

struct EditionRun {
    std::string failure = "the program never started";
    std::string edition, mix, library;
    int32_t placements = 0, basisTempo = 0, songTempo = 0;
    AreaLook topBar, tracks;
    std::vector<int32_t> missingElements;
    bool played = false;
    std::vector<int16_t> heard;  // stereo, from the moment Space was pressed
};

class ProgramEditions : public testing::DemoSoundRun, public ::testing::WithParamInterface<EditionCase> {
  protected:
    EditionRun run(const EditionCase& c) {
        EditionRun r;
        enum class Phase { Settle, Play, Listen } phase = Phase::Settle;
        int quiet = 0;
        int64_t pacedAtPlay = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        hooks.beforeStart.clear();  // the last run's observers hold its locals
        hooks.everyPass.clear();
        hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            auto end = [&](std::string why) {
                r.failure = std::move(why);
                k.playbackServices->AllStop(core::stop_word::Normal);
                ui::Schluss(k);
            };
            if (std::chrono::steady_clock::now() > giveUp)
                return end("gave up in phase " + std::to_string(int(phase)));
            auto& pages = static_cast<PageBinding&>(*k.pages);
            switch (phase) {
                case Phase::Settle: {
                    // The start is done and its fades have been painted.
                    if (!k.startup.StartFertig || !pages.drawing().queue().BlendWarteschlange().empty()) {
                        quiet = 0;
                        return;
                    }
                    if (++quiet < 3) return;
                    r.edition = k.config.ed.Name;
                    r.basisTempo = k.config.ed.BasisTempo;
                    auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
                    if (tables == nullptr) return end("the program has no song tables");
                    const song::SongContext& song = tables->context();
                    r.mix = song.currentMixFile;
                    r.songTempo = song.Header.Tempo;
                    r.library = song.ed().DatenWort;
                    for (const song::Spur& s : song.Spuren) r.placements += s.Anzahl;
                    const gdi::SurfacePtr frame = gui::screenshot(k.mainWindow->handle());
                    if (!frame) return end("no frame was presented");
                    const int32_t lx = k.config.layout.LayoutX, ly = k.config.layout.LayoutY;
                    const int32_t w = k.config.layout.LayoutBreite, h = k.config.layout.LayoutHoehe;
                    // The top bar is the layout's first twelfth; the tracks lie below it.
                    r.topBar = lookOf(*frame, lx, ly, w, h / 12);
                    r.tracks = lookOf(*frame, lx + w / 8, ly + h / 8, w * 3 / 4, h / 2);
                    for (int32_t onr : c.ownElements)
                        if (testing::elementCentre(k, onr).x < 0) r.missingElements.push_back(onr);
                    gui::headless::pressKey(gui::VK_SPACE);
                    phase = Phase::Play;
                    return;
                }
                case Phase::Play:
                    if (k.playbackState.Spielt != playback::PlayState::Playing) return;
                    r.played = true;
                    pacedAtPlay = pacer.pacedMs();
                    phase = Phase::Listen;
                    return;
                case Phase::Listen: {
                    std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                    r.heard.insert(r.heard.end(), more.begin(), more.end());
                    if (k.playbackState.Spielt != playback::PlayState::Playing)
                        return end("the song stopped by itself after " +
                                   std::to_string(pacer.pacedMs() - pacedAtPlay) + " ms");
                    const auto first = std::find_if(r.heard.begin(), r.heard.end(), [](int16_t v) { return v != 0; });
                    if (size_t(r.heard.end() - first) < kListenSamples) return;
                    return end("");
                }
            }
        });
        const int rc = stage.run(hooks, {"--title", c.title});
        if (rc != 0 && r.failure.empty()) r.failure = "exit code " + std::to_string(rc);
        return r;
    }
};

TEST_P(ProgramEditions, StartsDrawsItsStartPageAndPlaysItsOwnStartMix) {
    const EditionCase& c = GetParam();
    const EditionRun r = run(c);
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(r.edition, core::BuildEdition(c.art).Name);
    EXPECT_EQ(r.library, core::BuildEdition(c.art).DatenWort) << "the edition's own library";
    // The start mix the edition's language file names, loaded from the stage.
    EXPECT_TRUE(sys::namesEqualNoCase(r.mix, std::string("c:\\") + c.startMix)) << r.mix;
    EXPECT_GT(r.placements, 20);
    // Kolbo's song lies in its own tempo range, above its base of 90.
    if (c.art == core::EditionKind::Kolbo) {
        EXPECT_EQ(r.basisTempo, 90);
        EXPECT_GE(r.songTempo, 77);
        EXPECT_LE(r.songTempo, 103);
        EXPECT_NE(r.songTempo, 90);
    }
    // The start page is drawn: the top bar and the tracks hold a picture, not black.
    EXPECT_GT(r.topBar.lit, 0.5) << "the top bar is dark";
    EXPECT_GT(r.topBar.colours, 20u);
    EXPECT_GT(r.tracks.lit, 0.5) << "the tracks are dark";
    EXPECT_GT(r.tracks.colours, 20u);
    EXPECT_TRUE(r.missingElements.empty()) << "element " << r.missingElements.front() << " is missing";
    // Space plays it: the device hears the song, below full scale.
    EXPECT_TRUE(r.played);
    ASSERT_FALSE(r.heard.empty());
    int peak = 0;
    double sum = 0;
    for (int16_t v : r.heard) {
        peak = std::max(peak, std::abs(int(v)));
        sum += double(v) * v;
    }
    const double rmsDb = 10 * std::log10(std::max(1.0, sum / double(r.heard.size())) / (32768.0 * 32768.0));
    EXPECT_GT(rmsDb, -40.0) << "the song is not heard";
    EXPECT_LT(peak, 32767) << "the output reaches full scale";
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ProgramEditions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditionCase>& i) {
                             return std::string(core::BuildEdition(i.param.art).Name);
                         });

// The special edition's style buttons, clicked as a user clicks them: each makes its style
// the current one, sets the base tempo the style is made at and loads the style's own mix,
// whose placements use only sounds the style shows.
TEST(ProgramSpecialStyles, EachStyleButtonChoosesItsTempoAndItsMix) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    struct Step {
        int32_t style;
        const char* mix;
        int32_t tempo;
    };
    const Step steps[] = {{2, "mix\\HipHop.mix", 90},
                          {5, "mix\\Drum'N'Bass.mix", 90},
                          {4, "mix\\House.mix", 125},
                          {1, "mix\\Dance.mix", 140}};
    struct Seen {
        int32_t style = 0, tempo = 0, placements = 0;
        std::vector<std::string> foreignKeys;
    };
    std::vector<Seen> seen;
    std::string failure = "the program never started";
    size_t next = 0;
    bool clicked = false;
    testing::StepWait wait;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(next));
        // The style buttons take clicks once the start's hourglass has gone.
        if (!testing::startSettled(k)) return;
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        if (tables == nullptr) return end("the program has no song tables");
        const song::SongContext& song = tables->context();
        if (next < std::size(steps) && !clicked) {
            const int32_t button = core::styleButtonOf(steps[next].style);
            if (!testing::clickElement(k, button)) return end("no style button " + std::to_string(button));
            clicked = true;
            wait.restart();
            return;
        }
        if (next >= std::size(steps)) return end("");
        if (!sys::namesEqualNoCase(song.currentMixFile, std::string("c:\\") + steps[next].mix)) {
            if (wait.outlasted()) return end(testing::StepWait::gaveUp(std::string("the style button did not open ") + steps[next].mix));
            return;
        }
        Seen s;
        s.style = k.config.ed.StilNummer;
        s.tempo = k.config.ed.BasisTempo;
        const auto prefixes = core::stylePrefixes(static_cast<int16_t>(s.style));
        for (int32_t t = 0; t <= song.ed().LetzteSpur; ++t)
            for (int32_t i = 0; i < song.Spuren[size_t(t)].Anzahl; ++i) {
                ++s.placements;
                const std::string& key =
                    song.library.Datei[size_t(song.Spuren[size_t(t)].Slots[size_t(i)].SampleNr)];
                if (std::none_of(prefixes.begin(), prefixes.end(),
                                 [&](const std::string& p) { return key.rfind(p, 0) == 0; }))
                    s.foreignKeys.push_back(key);
            }
        seen.push_back(s);
        ++next;
        clicked = false;
    });
    const int rc = stage.run(hooks, {"--title", "Yaxo Special Edition2"});
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(steps[i].mix);
        EXPECT_EQ(seen[i].style, steps[i].style);
        EXPECT_EQ(seen[i].tempo, steps[i].tempo);
        EXPECT_GT(seen[i].placements, 20);
        EXPECT_TRUE(seen[i].foreignKeys.empty())
            << "a sound of another style: " << seen[i].foreignKeys.front();
    }
}

// On a screen of 1600 x 1200 every edition takes the largest layout class and draws its whole
// start page at start: no band of the page is left black (its pictures load whole).
struct LargeScreenRun {
    std::string failure = "the program never started";
    int32_t layoutWidth = 0, layoutX = 0, layoutY = 0;
    std::string letter;
    std::vector<AreaLook> bands;  // the layout's rows of bands, top to bottom
};

class ProgramLargeScreen : public ::testing::TestWithParam<EditionCase> {
  protected:
    static constexpr int32_t kScreenWidth = 1600, kScreenHeight = 1200;
    static constexpr int32_t kBands = 12;
    void SetUp() override { before_ = gui::screenSize(); }
    // The screen as it was before, for the tests after this one.
    void TearDown() override { gui::headless::setScreenSize(before_.cx, before_.cy); }

  private:
    gdi::Size before_{};
};

TEST_P(ProgramLargeScreen, TakesThe1600LayoutAndDrawsItsWholeStartPage) {
    const EditionCase& c = GetParam();
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    LargeScreenRun r;
    int quiet = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::setScreenSize(kScreenWidth, kScreenHeight); });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            r.failure = std::move(why);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up before the start was drawn");
        auto& pages = static_cast<PageBinding&>(*k.pages);
        if (!k.startup.StartFertig || !pages.drawing().queue().BlendWarteschlange().empty()) {
            quiet = 0;
            return;
        }
        if (++quiet < 3) return;
        const gdi::SurfacePtr frame = gui::screenshot(k.mainWindow->handle());
        if (!frame) return end("no frame was presented");
        const core::Layout& l = k.config.layout;
        r.layoutWidth = l.LayoutBreite;
        r.layoutX = l.LayoutX;
        r.layoutY = l.LayoutY;
        r.letter = l.LayoutBuchstabe;
        for (int32_t i = 0; i < kBands; ++i)
            r.bands.push_back(lookOf(*frame, l.LayoutX, l.LayoutY + i * l.LayoutHoehe / kBands, l.LayoutBreite, l.LayoutHoehe / kBands));
        end("");
    });
    const int rc = stage.run(hooks, {"--title", c.title});
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(r.layoutWidth, 1600);
    EXPECT_EQ(r.letter, "K");
    EXPECT_EQ(r.layoutX, 0);
    EXPECT_EQ(r.layoutY, 0);
    ASSERT_EQ(r.bands.size(), size_t(kBands));
    for (int32_t i = 0; i < kBands; ++i) {
        EXPECT_GT(r.bands[size_t(i)].lit, 0.9) << "band " << i << " of the start page is dark";
        EXPECT_GT(r.bands[size_t(i)].colours, 4u) << "band " << i << " of the start page is plain";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, ProgramLargeScreen, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditionCase>& i) {
                             return std::string(core::BuildEdition(i.param.art).Name);
                         });

}  // namespace
}  // namespace yx::app
