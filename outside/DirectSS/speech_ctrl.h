// DirectSS: the speech control the robot voice tool places on its hidden form. It speaks
// a text through the project's espeak-ng wrapper, to the sound card or into a 44100 Hz
// 16-bit stereo wave file, on a worker of its own.
//
// Dispatch ids as the tool calls them: 6 Speak(text); 7 Pitch, 10 Speed, 13 Volume2,
// 72 Volume1 (written); their ranges 8/9 (pitch top/bottom, 99/0), 11/12 (speed in words a
// minute, 390/80), 15/14 (volume 2, 100/0), 74/73 (volume 1, 200/0): the top of each is the
// faster, higher, louder end; 16 Select(voice, 1-based; 0 = the default voice); 18 the
// number of voices; 19 a voice's name; 36 AudioReset (stops the output); 38 a control text
// ("\spd=N", "\pit=N", "\vol=N" set speed, pitch and volume 1; anything else is ignored; it
// never reaches the synthesiser); 39 file output on; 68 the output file (the empty text:
// the sound card).
//
// Events: 1 AudioStop once per started output (a stopped one included), 2 TextDataStarted,
// 3 TextDataDone, all raised on the user-interface thread through the control's window,
// never after the control is released. The text goes to the synthesiser as plain text.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/control.h"

namespace yx::ctl {

inline constexpr const char* kSpeechProgId = "YX_DIRECTSSLib.DirectSS";
// Posted by the worker to the control's window: wParam the event, lParam the output's number.
inline constexpr uint32_t kSpeechEventMessage = 0x402;  // WM_USER + 2

class SpeechCtrl : public com::Dispatchable<SpeechCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<SpeechCtrl>& c);
    SpeechCtrl();
    ~SpeechCtrl() override;
    std::string aboutText() const override { return "DirectSS"; }

    void speak(const std::string& text);
    void setPitch(int32_t v);
    int32_t maxPitch() { return 99; }
    int32_t minPitch() { return 0; }
    void setSpeed(int32_t v);
    int32_t maxSpeed() { return 390; }
    int32_t minSpeed() { return 80; }
    void setVolume2(int32_t v);
    int32_t minVolume2() { return 0; }
    int32_t maxVolume2() { return 100; }
    void select(int32_t voice);
    int32_t countEngines();
    std::string modeName(int32_t voice);
    void audioReset();
    void controlText(const std::string& tags);
    void setFileOutput(com::Bool32 on);
    void setFileName(const std::string& windowsPath);
    void setVolume1(int32_t v);
    int32_t minVolume1() { return 0; }
    int32_t maxVolume1() { return 200; }

    // For tests: the values the next output uses.
    struct Settings {
        int32_t voice = 0, speed = 170, pitch = 50, volume1 = 100, volume2 = 100;
        bool fileOutput = false;
        std::string fileName;
    };
    Settings settings() const;
    bool speaking() const { return running_.load(std::memory_order_acquire); }

  protected:
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
    // The worker posts through the site and window: it ends before they go.
    void onDetach() override { stopOutput(); }

  private:
    void stopOutput();
    void post(int32_t event, int32_t output);

    mutable std::mutex m_;
    Settings settings_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    int32_t outputs_ = 0;
};

}  // namespace yx::ctl
