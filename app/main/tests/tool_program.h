// A tool module (robot voice, vocoder, scratch, Hyper) opened in the running program on a
// copy of the stage, by the tool switch's command or by a click on its main-window button,
// with every pass after it is shown handed to a test's own steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/playback/tools/tool_switch.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/sound/virtual_backend.h"

namespace yx::app::testing {

// The home folder of the run (the Disk group browses it): a folder of its own, empty unless
// the test fills it, put back and removed afterwards.
class OwnHome {
  public:
    explicit OwnHome(std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                                    ("yx-home-" + std::to_string(::getpid())))
        : folder_(std::move(folder)) {
        if (const char* h = std::getenv("HOME")) before_ = h;
        std::filesystem::create_directories(folder_);
        setenv("HOME", folder_.c_str(), 1);
    }
    ~OwnHome() {
        if (before_) setenv("HOME", before_->c_str(), 1);
        else unsetenv("HOME");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::optional<std::string> before_;
    std::filesystem::path folder_;
};

inline playback::ToolSwitch* toolSwitch(ui::StartContext& k) {
    auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
    return binding ? &binding->tools().tools() : nullptr;
}

// A main-window element's value; -1 when its table has no such element.
inline int32_t elementValue(ui::StartContext& k, int32_t onr) {
    auto* pages = dynamic_cast<PageBinding*>(&k.pages.get());
    const ui::pages::ElementEintrag* e = pages ? pages->pages().elements().at(onr) : nullptr;
    return e ? e->Wert : -1;
}

// Clicks a main-window element; false when the edition has no such element.
inline bool clickElement(ui::StartContext& k, int32_t onr) {
    const gui::Point p = elementCentre(k, onr);
    if (p.x < 0) return false;
    gui::headless::click(p.x, p.y);
    return true;
}

struct ToolOutcome {
    std::string failure = "the program never started";
    std::string take;
    double loudness = -1, seconds = 0;
    bool closedAgain = false;
    int32_t layoutWidth = 0;  // the layout class the tool opened in
};

// What a test's steps see on each pass once their tool is shown.
struct ToolPass {
    ui::StartContext& k;
    playback::ToolSwitch& sw;
    ToolOutcome& r;
    void end(std::string why) {
        r.failure = std::move(why);
        ui::Schluss(k);
    }
};

// How a run opens its tool: the switch's command ("Robot on"), or a click on a main-window
// button once the start's hourglass has gone.
struct ToolOpening {
    std::string command;
    int32_t button = 0;
    static ToolOpening byCommand(std::string c) { return {std::move(c), 0}; }
    static ToolOpening byButton(int32_t onr) { return {{}, onr}; }
};

// A headless screen's size; zero leaves the screen as it is.
struct ScreenSize {
    int32_t width = 0, height = 0;
};

class ToolProgram : public ::testing::Test {
  protected:
    static constexpr auto kToolPatience = std::chrono::seconds(180);
    // The headless screen's size until a run sets another (put back after such a run).
    static constexpr ScreenSize kHeadlessScreen{1024, 768};

    void SetUp() override {
        if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
        ASSERT_TRUE(stage.copied()) << stage.root();
        // The sound card as a fresh machine has it: a run before may have left its master
        // volume anywhere (a closed scratch tool puts back the program's).
        ASSERT_TRUE(snd::virtualBackend().reset()) << "the virtual sound device cannot be reset";
    }

    // The program on the stage copy (with `options`, e.g. an edition's title, and on a headless
    // screen of `screen`'s size when one is given), the tool opened and, once it is shown with
    // its module, every pass handed to `steps` (which count their own step from 0) until they
    // end the run or the patience runs out.
    ToolOutcome runTool(const ToolOpening& opening, playback::Tool tool, bool playback::ToolState::*shown,
                        const std::function<void(ToolPass&, int& step)>& steps,
                        const std::vector<std::string>& options = {}, ScreenSize screen = {}) {
        ToolOutcome r;
        bool commanded = false, opened = false;
        int step = 0;
        const auto giveUp = std::chrono::steady_clock::now() + kToolPatience;
        ProgramHooks hooks;
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            if (!k.startup.StartFertig) return;
            playback::ToolSwitch* sw = toolSwitch(k);
            if (!sw) {
                r.failure = "the program has no tool switch";
                return ui::Schluss(k);
            }
            ToolPass pass{k, *sw, r};
            if (std::chrono::steady_clock::now() > giveUp) {
                const playback::ToolState& s = sw->state();
                std::string why = opened ? "gave up in step " + std::to_string(step) : std::string("gave up opening");
                why += " (robot shown " + std::to_string(s.robotShown) + ", vocoder shown " +
                       std::to_string(s.vocoderShown) + ", scratch shown " + std::to_string(s.scratchShown) +
                       ", hyper shown " + std::to_string(s.hyperShown);
                if (opening.button) why += ", button value " + std::to_string(elementValue(k, opening.button));
                return pass.end(why + ")");
            }
            if (!commanded) {
                if (opening.button) {
                    if (!startSettled(k)) return;
                    if (!clickElement(k, opening.button))
                        return pass.end("no button " + std::to_string(opening.button) + " in this edition");
                } else {
                    k.playbackServices->WerkzeugBefehl(opening.command);
                }
                commanded = true;
                return;
            }
            if (!opened && (!(sw->state().*shown) || !sw->module(tool))) return;
            if (!opened) r.layoutWidth = k.config.layout.LayoutBreite;
            opened = true;
            steps(pass, step);
        });
        if (screen.width > 0) {
            hooks.beforeStart.subscribe([screen](ui::StartContext&) { gui::headless::setScreenSize(screen.width, screen.height); });
        }
        EXPECT_EQ(stage.run(hooks, options), 0);
        if (screen.width > 0) gui::headless::setScreenSize(kHeadlessScreen.width, kHeadlessScreen.height);
        return r;
    }

    StageCopy stage;
};

}  // namespace yx::app::testing
