// Notices the stream player's owners raise on their worker threads (a refused sound buffer)
// wait here until the user-interface thread shows them; a worker never waits for a message
// box. The output stage and the effect studio controls share it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace yx::snd {

// The message box a refused stream buffer shows (the control's name as its caption).
inline constexpr const char* kDeviceErrorNotice = "DirectX Error";

class NoticeBoard {
  public:
    void post(std::string text);
    // The oldest notice not yet shown, or empty.
    std::string take();
    int32_t posted() const { return posted_.load(std::memory_order_acquire); }

  private:
    std::mutex mutex_;
    std::string pending_;
    std::atomic<int32_t> posted_{0};
};

}  // namespace yx::snd
