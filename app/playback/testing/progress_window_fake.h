// A scripted modal progress window: showModal runs the tick on virtual time (the interval
// added per tick) until Beenden, until the user's scripted close, or until a bound, and
// records what was shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/playback/progress_window.h"

namespace yx::playback::fakes {

class ScriptedProgressWindow : public ProgressWindow {
  public:
    // The user closes the window before this tick (1-based count of ticks run), if set.
    std::optional<int> closeBeforeTick;
    // Called before each tick (a test moves its fakes on).
    std::function<void(int tick)> beforeTick;
    int maxTicks = 100000;

    std::vector<std::string> titles;
    std::vector<double> percents;
    int modalShows = 0, ticks = 0, endedByJob = 0, closedByUser = 0;
    int64_t virtualMs = 0;
    int32_t interval = 0;

    void Starten(const std::string& title) override {
        titles.push_back(title);
        cancelled_ = false;
    }
    void showModal(int32_t intervalMs, const std::function<void()>& tick) override {
        ++modalShows;
        interval = intervalMs;
        shown_ = true;
        while (shown_) {
            if (closeBeforeTick && ticks + 1 >= *closeBeforeTick) {
                shown_ = false;
                cancelled_ = true;
                ++closedByUser;
                break;
            }
            if (ticks >= maxTicks) {
                shown_ = false;
                cancelled_ = true;
                ++closedByUser;
                break;
            }
            virtualMs += intervalMs;
            ++ticks;
            if (beforeTick) beforeTick(ticks);
            tick();
        }
    }
    void SetProzent(double fraction) override { percents.push_back(fraction); }
    void Beenden() override {
        if (shown_) ++endedByJob;
        shown_ = false;
    }
    bool visible() override { return shown_; }
    bool cancelled() override { return cancelled_; }

  private:
    bool shown_ = false, cancelled_ = false;
};

}  // namespace yx::playback::fakes
