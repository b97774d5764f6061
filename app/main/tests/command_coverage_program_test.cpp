// The end-to-end twin of the dispatcher's content coverage check: in the running program on
// the built stage, a scripted press and release at the centre of every dispatched element's
// rectangle reaches OKlick with that element's number. The arranger page and then the
// arranger with each overlay are shown in turn, and each number is pressed on the first of
// them that shows its element; numbers whose element none shows are not pressed. The
// commands themselves are held back (a recorder is placed in front of the table), so a press
// on quit or on a page button does not end the run or move it to another page.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

namespace yx::app {
namespace {

constexpr auto kCoveragePatience = std::chrono::seconds(400);
// Main-loop passes a press and its release may take before the number counts as not reached.
constexpr int kPassesPerPress = 30;

// The views pressed: the arranger page, then the arranger with each overlay (indices into
// pageViews()). The other main pages are not pressed yet: on the pads page the pad and
// effect-rack buttons do not reach the dispatcher at their centres.
constexpr size_t kCoverageViews[] = {0, 5, 6, 7};

TEST(CommandCoverageProgram, APressAtEveryDispatchedElementsCentreReachesOKlickWithItsNumber) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());

    InputBinding* input = nullptr;
    std::vector<int32_t> numbers, reached;
    std::set<int32_t> pressed;
    std::vector<std::string> missed;
    std::string failure;
    size_t view = 0, next = 0;
    int32_t current = 0;
    int waited = 0, settled = 0;
    bool intercepted = false, done = false;
    const auto giveUp = std::chrono::steady_clock::now() + kCoveragePatience;
    const auto shownView = [&]() -> const testing::View& { return testing::pageViews()[kCoverageViews[view]]; };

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
        ui::commands::ObjectCommands* commands = input ? input->commands() : nullptr;
        if (!k.startup.StartFertig || !commands) return;
        if (!intercepted) {
            numbers = commands->table().numbers();
            commands->table().addFirst(1, 1 << 20, 1,
                                       [&](int32_t onr, const ui::commands::Press&) { reached.push_back(onr); });
            intercepted = true;
        }
        // A press under way: wait for its number, then for the release to pass.
        if (current != 0) {
            ++waited;
            const bool got = std::find(reached.begin(), reached.end(), current) != reached.end();
            if (!(got && waited >= 2) && waited < kPassesPerPress) return;
            if (!got) missed.push_back(std::to_string(current) + " in view " + shownView().file);
            current = 0;
        }
        // After a page switch, the page settles before the first press.
        if (settled < 3) {
            settled = pages.drawing().queue().BlendWarteschlange().empty() ? settled + 1 : 0;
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
        if (++view >= std::size(kCoverageViews)) return end("");
        testing::switchPages(pages, shownView().switches);
        next = 0;
        settled = 0;
    };
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(failure, "");
    ASSERT_FALSE(numbers.empty());
    // The arranger and its overlays show well over a hundred of the dispatcher's numbers.
    EXPECT_GT(pressed.size(), 150u) << pressed.size() << " of " << numbers.size();
    std::string list;
    for (const std::string& m : missed) list += m + "; ";
    EXPECT_TRUE(missed.empty()) << missed.size() << " of " << pressed.size() << " pressed numbers missed: " << list;
}

}  // namespace
}  // namespace yx::app
