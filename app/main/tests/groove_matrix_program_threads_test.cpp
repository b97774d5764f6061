// The groove matrix page in the running program, on a copy of the demo stage with the start
// mix: a visit plays nothing (the transport shows nothing playing, and the virtual device
// stays silent for 20 s of sound time, longer than the start mix's empty bars before its
// first groove); a click on a row's name, the row's button, plays that row's drum sound once
// and the device falls silent again. On the page, each name lies beside its row of LEDs and
// each step number over its column, measured on the composed window with every LED lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/drum_ports.h"
#include "app/playback/song_player.h"
#include "app/ui/draw/blend_queue.h"
#include "app/ui/pages/element_table.h"
#include "app/ui/start/start_context.h"
#include "app/ui/widgets/widget_object.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/virtual_pacer.h"

namespace yx::app {
namespace {

constexpr auto kMatrixPatience = std::chrono::seconds(240);
// Silence after the visit: the start mix's first groove lies 8 bars in (13.7 s at 140 BPM).
constexpr int64_t kVisitQuietMs = 20000;
// A row's sound is heard within this much sound time; after it died away the device stays
// silent this long (a second hit or a loop would sound within it).
constexpr int64_t kRowHeardMs = 3000, kRowQuietMs = 5000, kDieAwayMs = 15000;

using testing::anySound;

// The rows clicked: the top and the bottom one.
constexpr int32_t kRows[] = {1, 16};

class GrooveMatrixProgram : public testing::DemoSoundRun {};

TEST_F(GrooveMatrixProgram, AVisitPlaysNothingAndARowsButtonPlaysItsSoundOnce) {
    enum class Phase { StartUp, Visit, Quiet, Click, Listen, DieAway, RowQuiet, Done } phase = Phase::StartUp;
    std::string failure = "the program never started";
    size_t row = 0;
    int64_t since = 0;
    std::vector<int32_t> heardPads;
    const auto giveUp = std::chrono::steady_clock::now() + kMatrixPatience;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            phase = Phase::Done;
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (phase == Phase::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in phase " + std::to_string(int(phase)));
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (!binding) return end("the program has no playback");
        const auto transportShowsNothing = [&] {
            return k.playbackState.Spielt == playback::PlayState::Stopped &&
                   k.pages->elementValue(core::elementNumber(core::Element::PlayButton)) == 0 &&
                   k.pages->elementValue(core::elementNumber(core::Element::MatrixLoopPlay)) == 0;
        };
        const int64_t now = pacer.pacedMs();
        switch (phase) {
            case Phase::StartUp: {
                if (!k.startup.StartFertig || !k.audio.AudioBereit || k.loop.SchleifenZaehler < 100 || !partsMade(binding))
                    return;
                (void)snd::virtualBackend().takeRecorded();
                const gui::Point p = testing::elementCentre(k, core::elementNumber(core::Element::MatrixButton));
                gui::headless::click(p.x, p.y);
                phase = Phase::Visit;
                return;
            }
            case Phase::Visit:
                if (!k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Matrix))) return;
                since = now;
                phase = Phase::Quiet;
                return;
            case Phase::Quiet:
                if (anySound(snd::virtualBackend().takeRecorded()))
                    return end("sound " + std::to_string(now - since) + " ms after the visit, nothing played");
                if (!transportShowsNothing()) return end("the visit started the transport");
                if (now - since >= kVisitQuietMs) phase = Phase::Click;
                return;
            case Phase::Click: {
                const gui::Point p =
                    testing::elementCentre(k, core::elementNumber(core::Element::MatrixNameFirst) + kRows[row] - 1);
                gui::headless::click(p.x, p.y);
                since = now;
                phase = Phase::Listen;
                return;
            }
            case Phase::Listen:
                if (anySound(snd::virtualBackend().takeRecorded())) {
                    heardPads.push_back(reach(binding).drums().currentPad());
                    since = now;
                    phase = Phase::DieAway;
                } else if (now - since > kRowHeardMs) {
                    return end("row " + std::to_string(kRows[row]) + "'s button played nothing");
                }
                return;
            case Phase::DieAway: {
                const std::vector<int16_t> part = snd::virtualBackend().takeRecorded();
                if (anySound(part)) {
                    if (now - since > kDieAwayMs) return end("row " + std::to_string(kRows[row]) + " never dies away");
                    return;
                }
                if (part.empty()) return;
                since = now;
                phase = Phase::RowQuiet;
                return;
            }
            case Phase::RowQuiet:
                if (anySound(snd::virtualBackend().takeRecorded()))
                    return end("row " + std::to_string(kRows[row]) + " sounded again, " + std::to_string(now - since) +
                               " ms after it had died away");
                if (!transportShowsNothing()) return end("the row's button started the transport");
                if (now - since < kRowQuietMs) return;
                if (++row == std::size(kRows)) return end("");
                phase = Phase::Click;
                return;
            case Phase::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(heardPads, (std::vector<int32_t>{kRows[0], kRows[1]})) << "the pad each row's button played";
}

// A span [from, to] of window pixels.
struct Span {
    int32_t from = 0, to = -1;
    int32_t centre() const { return (from + to) / 2; }
};

// The runs of true entries in `lit`, as spans.
std::vector<Span> spansOf(const std::vector<bool>& lit) {
    std::vector<Span> spans;
    for (int32_t i = 0; i < int32_t(lit.size()); ++i) {
        if (!lit[size_t(i)]) continue;
        if (spans.empty() || spans.back().to != i - 1) spans.push_back({i, i});
        spans.back().to = i;
    }
    return spans;
}

class GrooveMatrixLayout : public testing::StagedProgram {
  public:
    GrooveMatrixLayout() : StagedProgram(Needs::DemoLibrary) {}
};

TEST_F(GrooveMatrixLayout, NamesLabelTheRowsAndStepNumbersTheColumns) {
    enum class Step { StartUp, Shown, Lit, Done } step = Step::StartUp;
    testing::RunEnd end(kMatrixPatience);
    gdi::SurfacePtr dark, lit;
    std::vector<gdi::Rect> names, steps;  // in window pixels
    gdi::Rect matrix{};
    ui::widgets::MatrixRows before{};
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (end.outlasted(k, "in step " + std::to_string(int(step)))) return;
        auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
        if (!pages || !k.startup.StartFertig) return;
        auto* leds = static_cast<ui::widgets::WidgetObject*>(&pages->widgetObject());
        const auto windowRect = [&](int32_t onr) {
            const ui::pages::ElementEintrag* e = pages->pages().elements().at(onr);
            if (!e) return gdi::Rect{};
            const int32_t x = k.config.layout.LayoutX + e->ZielX(), y = k.config.layout.LayoutY + e->ZielY();
            return gdi::Rect{x, y, x + e->Breite(), y + e->Hoehe()};
        };
        switch (step) {
            case Step::StartUp: {
                const gui::Point p = testing::elementCentre(k, core::elementNumber(core::Element::MatrixButton));
                gui::headless::click(p.x, p.y);
                step = Step::Shown;
                return;
            }
            case Step::Shown:
                if (!pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Matrix)) || !leds) return;
                // Quiet: no fade but a group button's blink, which never ends.
                if (!std::all_of(pages->drawing().queue().BlendWarteschlange().begin(),
                                 pages->drawing().queue().BlendWarteschlange().end(), core::isGroupButton))
                    return;
                dark = gui::composeFrame(k.mainWindow->handle());
                leds->MatrixGetLeds(before);
                {
                    ui::widgets::MatrixRows all;
                    all.fill(-1);
                    leds->MatrixSetLeds(all);
                }
                step = Step::Lit;
                return;
            case Step::Lit:
                lit = gui::composeFrame(k.mainWindow->handle());
                leds->MatrixSetLeds(before);
                for (int32_t n = 0; n < 16; ++n) {
                    names.push_back(windowRect(core::elementNumber(core::Element::MatrixNameFirst) + n));
                    steps.push_back(windowRect(core::elementNumber(core::Element::StepLedBase) + n));
                }
                matrix = windowRect(core::elementNumber(core::Element::MatrixArea));
                step = Step::Done;
                return end(k, "");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(end.failure().empty()) << end.failure();
    ASSERT_TRUE(dark && lit);
    ASSERT_EQ(dark->width, lit->width);

    // The LEDs: the pixels that changed when every LED was lit, projected on each axis.
    std::vector<bool> rowsLit(size_t(lit->height), false), columnsLit(size_t(lit->width), false);
    for (int32_t y = matrix.top; y < matrix.bottom; ++y)
        for (int32_t x = matrix.left; x < matrix.right; ++x)
            if (lit->contains(x, y) && dark->getColor(x, y) != lit->getColor(x, y)) {
                rowsLit[size_t(y)] = true;
                columnsLit[size_t(x)] = true;
            }
    const std::vector<Span> rows = spansOf(rowsLit), columns = spansOf(columnsLit);
    ASSERT_EQ(rows.size(), 16u) << "LED rows";
    ASSERT_EQ(columns.size(), 16u) << "LED columns";
    // A label from `from` to `to` (window pixels) across the middle of span n and of no other.
    const auto labels = [](int32_t from, int32_t to, const std::vector<Span>& spans, size_t n) {
        EXPECT_LE(from, spans[n].centre());
        EXPECT_GE(to, spans[n].centre());
        EXPECT_TRUE(n == 0 || from > spans[n - 1].to) << "reaches the one before";
        EXPECT_TRUE(n + 1 == spans.size() || to < spans[n + 1].from) << "reaches the next";
    };
    for (size_t n = 0; n < 16; ++n) {
        SCOPED_TRACE("row and column " + std::to_string(n + 1));
        // Row n's name left of the LEDs, column n's step number above them.
        EXPECT_LE(names[n].right, columns.front().from);
        labels(names[n].top, names[n].bottom, rows, n);
        EXPECT_LE(steps[n].bottom, rows.front().from);
        labels(steps[n].left, steps[n].right, columns, n);
    }
}

}  // namespace
}  // namespace yx::app
