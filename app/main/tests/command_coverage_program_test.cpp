// The end-to-end twin of the dispatcher's content coverage check: in the running program on
// the built stage, a scripted press and release at the centre of every dispatched element's
// rectangle reaches OKlick with that element's number. The arranger, matrix and visualiser
// pages are pressed, and the arranger with each overlay; each group of views runs in its
// own program (one test per group, sharded so CTest runs them side by side). Within a group each number is pressed on
// the first view that shows its element; numbers whose element none shows are not pressed.
// The commands themselves are held back (a recorder is placed in front of the table), so a
// press on quit or on a page button does not end the run or move it to another page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app/main/input_binding.h"
#include "app/main/page_binding.h"
#include "app/main/tests/page_views.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/scene/page_scene.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/gui/gui.h"

namespace yx::app {
namespace {

constexpr auto kCoveragePatience = std::chrono::seconds(400);
// Main-loop passes a press and its release may take before the number counts as not reached.
constexpr int kPassesPerPress = 30;

// The button element the press routing tries before onr at its centre, or 0: the first element
// of a lower number on a shown page whose type takes presses and whose rectangle holds the
// point (a Special lets the search go on, so it never covers).
int32_t coveringElement(PageBinding& pages, int32_t onr, int32_t mask, int32_t x, int32_t y) {
    using ui::pages::ElementTyp;
    for (int32_t below = 1; below < onr; ++below) {
        const ui::pages::ElementEintrag* e = pages.pages().element(below);
        if (!e || (e->Seiten & mask) == 0) continue;
        const auto t = static_cast<ElementTyp>(e->Typ);
        if (t != ElementTyp::RollOverButton && t != ElementTyp::OnOffRollOverButton && t != ElementTyp::OnOffButton &&
            t != ElementTyp::RadioButton && t != ElementTyp::Button)
            continue;
        if (x >= e->ZielX() && x < e->ZielX() + e->Breite() && y >= e->ZielY() && y <= e->ZielY() + e->Hoehe())
            return below;
    }
    return 0;
}

// One run of the program per group of views, so that CTest runs the groups side by side:
// each group starts on the arranger page and is reached from there as pageViews() says.
struct CoverageGroup {
    const char* name;
    std::vector<size_t> views;  // indices into pageViews()
    size_t atLeast;             // numbers the group shows at the least
};

const CoverageGroup kCoverageGroups[] = {
    {"ArrangerAndOverlays", {0, 5, 6, 7}, 150},
    {"Pads", {1}, 60},
    {"Matrix", {2}, 20},
    {"EffectStudio", {3}, 20},
    {"Visualiser", {4}, 10},
};

class CommandCoverageProgram : public ::testing::TestWithParam<CoverageGroup> {};

TEST_P(CommandCoverageProgram, APressAtEveryDispatchedElementsCentreReachesOKlickWithItsNumber) {
    const CoverageGroup& group = GetParam();
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());

    InputBinding* input = nullptr;
    std::vector<int32_t> numbers, reached;
    std::set<int32_t> pressed;
    std::vector<std::string> missed;
    std::string failure;
    size_t view = 0, next = 0;
    bool first = true;
    int32_t current = 0;
    int waited = 0, settled = 0;
    bool intercepted = false, done = false;
    const auto giveUp = std::chrono::steady_clock::now() + kCoveragePatience;
    const auto shownView = [&]() -> const testing::View& { return testing::pageViews()[group.views[view]]; };

    ProgramHooks hooks;
    hooks.input = [&](InputBinding& b) { input = &b; };
    hooks.everyPass = [&](ui::StartContext& k) {
        if (done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            done = true;
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up in view " + std::to_string(view));
        auto& pages = static_cast<PageBinding&>(*k.seiten);
        ui::commands::ObjectCommands* commands = input ? &input->commands() : nullptr;
        if (!k.startup.StartFertig || !commands) return;
        if (!intercepted) {
            numbers = commands->table().numbers();
            commands->table().addFirst(1, 1 << 20, 1,
                                       [&](int32_t onr, const ui::commands::Press&) { reached.push_back(onr); });
            intercepted = true;
        }
        // The group's first view, reached from the arranger page.
        if (first) {
            first = false;
            if (group.views[0] != 0) testing::switchPages(pages, shownView().switches);
            return;
        }
        // A press under way: wait for its number, then for the release to pass.
        if (current != 0) {
            ++waited;
            const bool got = std::find(reached.begin(), reached.end(), current) != reached.end();
            if (!(got && waited >= 2) && waited < kPassesPerPress) return;
            if (!got) {
                const gdi::Rect r = pages.elementRect(current);
                const int32_t cover = coveringElement(pages, current, pages.scene().state().SeitenMaske,
                                                      (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                // A child window over the element takes the press before the page sees it.
                const gui::HWND over = gui::windowFromPoint({k.config.layout.LayoutX + (r.left + r.right) / 2,
                                                            k.config.layout.LayoutY + (r.top + r.bottom) / 2});
                missed.push_back(std::to_string(current) + " in view " + shownView().file +
                                 (cover ? " (under " + std::to_string(cover) + ")" : "") +
                                 (over && gui::getParent(over) ? " (under window " + gui::getCaption(over) + ")" : ""));
            }
            current = 0;
        }
        // After a page switch, the page settles before the first press.
        if (settled < 3) {
            settled = testing::fadesEnded(pages) ? settled + 1 : 0;
            return;
        }
        // The next number of this view whose element it shows.
        const int32_t mask = pages.scene().state().SeitenMaske;
        while (next < numbers.size()) {
            const int32_t onr = numbers[next++];
            const ui::pages::ElementEintrag* e = pages.pages().element(onr);
            const gdi::Rect r = pages.elementRect(onr);
            if (pressed.count(onr) || !e || (e->Seiten & mask) == 0 || r.right <= r.left || r.bottom <= r.top) continue;
            pressed.insert(onr);
            reached.clear();
            current = onr;
            waited = 0;
            gui::headless::click(k.config.layout.LayoutX + (r.left + r.right) / 2,
                                 k.config.layout.LayoutY + (r.top + r.bottom) / 2);
            return;
        }
        // This view is done: on to the next one.
        if (++view >= group.views.size()) return end("");
        testing::switchPages(pages, shownView().switches);
        next = 0;
        settled = 0;
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(failure, "");
    ASSERT_FALSE(numbers.empty());
    EXPECT_GT(pressed.size(), group.atLeast) << pressed.size() << " of " << numbers.size();
    std::string list;
    for (const std::string& m : missed) list += m + "; ";
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << pressed.size() << " pressed numbers missed: " << list;
}

INSTANTIATE_TEST_SUITE_P(Pages, CommandCoverageProgram, ::testing::ValuesIn(kCoverageGroups),
                         [](const ::testing::TestParamInfo<CoverageGroup>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace yx::app
