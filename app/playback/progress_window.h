// The modal progress window the MP3 forms and the download form show while a job runs. The
// window owns the wait: it calls the job's timer at its interval on the program clock until
// the job ends it (Beenden) or the user closes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace yx::playback {

class ProgressWindow {
  public:
    virtual ~ProgressWindow() = default;
    // Resets the bar to 0 % under the title.
    virtual void Starten(const std::string& title) = 0;
    // Shows the window modally: tick runs every intervalMs while it is shown; returns when
    // Beenden was called or the user closed it.
    virtual void showModal(int32_t intervalMs, const std::function<void()>& tick) = 0;
    virtual void SetProzent(double fraction) = 0;
    // Ends the modal window (from inside a tick).
    virtual void Beenden() = 0;
    virtual bool visible() = 0;
    // The user closed the window (Cancel) since the last Starten.
    virtual bool cancelled() = 0;
};

// The window of a binding made without the windows layer (the program shows VBVerlauf): no
// picture, a wait on the program clock that runs the tick until Beenden, bounded by
// maxTicks (a job that never ends is closed as if the user had cancelled it).
class ClockProgressWindow : public ProgressWindow {
  public:
    explicit ClockProgressWindow(int64_t maxTicks = 1'000'000) : maxTicks_(maxTicks) {}
    void Starten(const std::string& title) override;
    void showModal(int32_t intervalMs, const std::function<void()>& tick) override;
    void SetProzent(double fraction) override { fraction_ = fraction; }
    void Beenden() override { shown_ = false; }
    bool visible() override { return shown_; }
    bool cancelled() override { return cancelled_; }
    double fraction() const { return fraction_; }
    const std::string& title() const { return title_; }

  private:
    int64_t maxTicks_;
    bool shown_ = false, cancelled_ = false;
    double fraction_ = 0;
    std::string title_;
};

}  // namespace yx::playback
