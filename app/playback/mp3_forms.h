// The two hidden forms that turn one file into another while a modal progress window runs:
// MP3Encode (a WAV into an MP3 through the encoding front zulmp3enc) and MP3Decode (an MP3
// into a WAV through zul_kom). Each is driven by its own window timer (ETimer 400 ms,
// DTimer 100 ms) and reports failure or cancellation through MP3Abbruch.
//
// Beyond the forms as the program always had them: an encode whose job failed is a failure
// (the front's result is read after the wait and a broken MP3 deleted), the encode without
// a window yields between its polls, the decode without a window decodes the whole file,
// and a decode that hit an error mid-stream is a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/playback/progress_window.h"

namespace yx::playback {

// The exports of the encoding front the encode form calls.
class Mp3EncoderPort {
  public:
    virtual ~Mp3EncoderPort() = default;
    virtual int32_t mp3encLoadEncoder() = 0;
    virtual int32_t mp3encSetQuality(int32_t quality) = 0;
    virtual int32_t mp3encStartFile(const std::string& wav, const std::string& mp3, int32_t kbits) = 0;
    virtual int32_t mp3encGetProgress() = 0;
    virtual int32_t mp3encStop() = 0;
    virtual int32_t mp3encUnloadEncoder() = 0;
    virtual int32_t mp3encGetResult() = 0;
};

// The exports of zul_kom the decode form calls.
class Mp3DecoderPort {
  public:
    virtual ~Mp3DecoderPort() = default;
    virtual int32_t SoundPlay(const std::string& source, const std::string& dest) = 0;
    virtual int32_t SoundSchritt(int32_t command) = 0;
    virtual int32_t SoundGetError() = 0;
};

struct Mp3FormServices {
    ProgressWindow& window;
    // Sleeps on the program clock (the encode's poll without a window).
    std::function<void(int32_t ms)> sleep;
    // DateiLoeschen: deletes a half-written or broken result.
    std::function<void(const std::string& path)> deleteFile;
    std::function<void(const std::string& line)> log;
};

// Throws core::UnboundHook naming the first empty member; both forms check at construction.
void requireAll(const Mp3FormServices& services);

inline constexpr int32_t kETimerMs = 400;
inline constexpr int32_t kDTimerMs = 100;
inline constexpr int32_t kProgressDone = 1000;

class MP3Encode {
  public:
    MP3Encode(Mp3EncoderPort& front, Mp3FormServices services, bool& abortFlag);

    void SetQual(int32_t qual) { quality_ = qual; }
    void StartFile(const std::string& source, const std::string& dest, int32_t speed, bool mitVerlauf);
    void StopFile();
    int32_t GetProgress();
    // The timer's work, called every kETimerMs while the progress window runs.
    void ETimer();
    int32_t progress() const { return progress_; }

  private:
    Mp3EncoderPort& front_;
    Mp3FormServices s_;
    bool& MP3Abbruch;
    int32_t quality_ = 0;
    int32_t progress_ = kProgressDone;
    bool windowShown_ = false;
};

class MP3Decode {
  public:
    MP3Decode(Mp3DecoderPort& decoder, Mp3FormServices services, bool& abortFlag);

    // How the last decoding ended, so that a failure can be named: the source was refused
    // (missing, too small, or no MP3 the decoder reads), the WAV could not be written, the
    // user closed the progress window, or the stream broke off in an error.
    enum class End { Done, SourceRefused, NotWritten, Cancelled, Broken };

    void StartFile(const std::string& source, const std::string& dest, bool mitVerlauf);
    End lastEnd() const { return end_; }
    void StopFile();
    // The timer's work, called every kDTimerMs while the progress window runs.
    void DTimer();
    int32_t progress() const { return progress_; }

  private:
    // Up to three decoding steps; the last result, limited to 1000.
    void steps();

    Mp3DecoderPort& decoder_;
    Mp3FormServices s_;
    bool& MP3Abbruch;
    int32_t progress_ = kProgressDone;
    bool windowShown_ = false;
    End end_ = End::Done;
};

// The two forms and their shared flag, as the program holds them.
struct Mp3Forms {
    Mp3Forms(Mp3EncoderPort& front, Mp3DecoderPort& decoder, const Mp3FormServices& services)
        : encode(front, services, MP3Abbruch), decode(decoder, services, MP3Abbruch) {}
    bool MP3Abbruch = false;
    MP3Encode encode;
    MP3Decode decode;
};

// A source the forms refuse at once: missing, or 9 bytes or shorter.
bool mp3SourceTooSmall(const std::string& path);

}  // namespace yx::playback
