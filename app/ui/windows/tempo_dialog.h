// The tempo dialog TimeStretch: asks for the source and the target tempo of the
// time-stretch page. Esc closes without storing, Enter acts as Ok.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/ui/windows/dialog_frame.h"

namespace yx::ui::windows {

inline constexpr int32_t kTempoMin = 70, kTempoMax = 280;

// The tempo a box's text gives: the leading number of its first 6 characters (0 when none),
// rounded halves to even, clamped to 70..280.
int32_t tempoFromText(std::string_view text);

class TimeStretch {
  public:
    enum : int { kQuellBPM = 1, kZielBPM = 2, kQuellText = 3, kZielText = 4, kOk = 5, kAbbrechen = 6 };

    // sourceBPM and targetBpm: the main window's SourceBPM and ZielBPM.
    TimeStretch(const WindowTexts& texts, int32_t& sourceBPM, int32_t& targetBpm);

    // Loads and shows the window (not modal); show() runs it modally.
    void load();
    void show();
    void Ok();
    void Abbrechen() { frame_.close(); }
    bool open() const { return frame_.open(); }
    gui::HWND hwnd() const { return frame_.hwnd(); }
    gui::HWND control(int id) const;

  private:
    const WindowTexts& texts_;
    int32_t& SourceBPM_;
    int32_t& ZielBPM_;
    DialogFrame frame_;
};

}  // namespace yx::ui::windows
