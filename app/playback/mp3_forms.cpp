/*
 * Runs one encode or decode job at a time through the two forms. StartFile resets the shared abort
 * flag and progress, refuses a missing source or one of 9 bytes or less, and starts the job on its
 * port. It then either runs the modal progress window, whose timer callback advances and shows
 * progress, or loops until progress reaches kProgressDone. If the window returns with progress
 * short of done, the job counts as cancelled: it is stopped and the destination deleted. Otherwise
 * the port's result or error decides whether the job failed. Both forms write the same abort flag
 * by reference.
 */
#include "app/playback/mp3_forms.h"

#include <algorithm>

#include "app/core/bound_hooks.h"
#include "outside/zul_kom/zul_kom.h"
#include "platform/sys/files.h"

namespace yx::playback {

namespace {
// A source of this many bytes or fewer is refused before any port is called.
constexpr uint64_t kSmallestSource = 9;
// Decoding steps per steps() call; DTimer can call steps() twice in one tick, so a tick runs up to
// six steps.
constexpr int32_t kStepsPerTick = 3;
// Interval between progress polls when the encode runs without a window.
constexpr int32_t kEncodePollMs = 10;
}  // namespace

bool mp3SourceTooSmall(const std::string& path) {
    const std::optional<uint64_t> size = sys::fileSizeOf(path);
    // A file whose size cannot be read counts as too small. For example, a 9-byte file is refused
    // and a 10-byte file is accepted.
    return !size || *size <= kSmallestSource;
}

void requireAll(const Mp3FormServices& services) {
    // Only the three callbacks are checked; the window is a reference and always bound.
    core::requireAll("Mp3FormServices",
                     {{"sleep", services.sleep}, {"deleteFile", services.deleteFile}, {"log", services.log}});
}

// ---- MP3Encode ----

MP3Encode::MP3Encode(Mp3EncoderPort& front, Mp3FormServices services, bool& abortFlag)
    : front_(front), s_(std::move(services)), MP3Abbruch(abortFlag) {
    // Checked once here, so the job code calls the services without testing them.
    requireAll(s_);
}

int32_t MP3Encode::GetProgress() {
    int32_t p = front_.mp3encGetProgress();
    // A negative progress counts as finished so that every wait ends. LoadedMp3Encoder answers -10
    // when its library is missing, which ends the wait at the first poll.
    if (p < 0) p = kProgressDone;
    progress_ = p;
    return p;
}

void MP3Encode::StopFile() {
    // Progress is marked done before the front is stopped, so a later timer tick or poll sees the
    // job as over.
    progress_ = kProgressDone;
    front_.mp3encStop();
    front_.mp3encUnloadEncoder();
}

void MP3Encode::StartFile(const std::string& source, const std::string& dest, int32_t speed, bool mitVerlauf) {
    // Reset here because the flag is shared with the decode form and may still hold the last job's
    // failure.
    MP3Abbruch = false;
    progress_ = 0;
    if (mp3SourceTooSmall(source)) {
        progress_ = kProgressDone;
        MP3Abbruch = true;
        s_.log("MP3 encode: no usable source " + source);
        return;
    }
    front_.mp3encLoadEncoder();
    // The quality comes from SetQual (0 until it is called) and is set after loading and before
    // the file starts.
    front_.mp3encSetQuality(quality_);
    front_.mp3encStartFile(source, dest, speed);
    if (mitVerlauf) {
        windowShown_ = true;
        s_.window.Starten("MP3 Encode");
        // ETimer runs every kETimerMs while the window is up; the window closes itself only when
        // progress reaches done. A lower progress after it returns means the user closed it.
        s_.window.showModal(kETimerMs, [this] { ETimer(); });
        if (progress_ < kProgressDone) {
            StopFile();
            s_.deleteFile(dest);
            MP3Abbruch = true;
        }
        windowShown_ = false;
    } else {
        // Each GetProgress call also refreshes progress_, so the loop ends on done or on a
        // negative value.
        while (GetProgress() < kProgressDone) {
            s_.sleep(kEncodePollMs);
        }
    }
    // A refused or cancelled job has already been handled, and its destination deleted where one
    // was started.
    if (MP3Abbruch) return;
    // The wait ends the same way for a finished and a failed job: the front's result tells.
    if (const int32_t result = front_.mp3encGetResult(); result != 0) {
        MP3Abbruch = true;
        s_.deleteFile(dest);
        s_.log("MP3 encode: the front reported " + std::to_string(result) + " for " + source);
    }
}

void MP3Encode::ETimer() {
    const int32_t p = GetProgress();
    if (windowShown_) {
        // Progress runs from 0 to 1000 and the window takes a fraction: 500 shows as 0.5.
        s_.window.SetProzent(p / 1000.0);
        if (p == kProgressDone) {
            // Closing the window at done makes showModal return with progress done, so StartFile
            // goes on to read the front's result.
            s_.window.Beenden();
            windowShown_ = false;
        }
    }
    if (progress_ != kProgressDone) GetProgress();
}

// ---- MP3Decode ----

MP3Decode::MP3Decode(Mp3DecoderPort& decoder, Mp3FormServices services, bool& abortFlag)
    : decoder_(decoder), s_(std::move(services)), MP3Abbruch(abortFlag) {
    requireAll(s_);
}

void MP3Decode::StopFile() {
    progress_ = kProgressDone;
    // The decoder's step call receives kProgressDone as its command, and progress is marked done
    // first.
    decoder_.SoundSchritt(kProgressDone);
}

void MP3Decode::steps() {
    int32_t p = 0;
    // Only the last step's result is kept, and it is capped so progress never passes
    // kProgressDone. For example, a last result of 1200 becomes 1000.
    for (int i = 0; i < kStepsPerTick; ++i) p = decoder_.SoundSchritt(0);
    progress_ = std::min(p, kProgressDone);
}

void MP3Decode::StartFile(const std::string& source, const std::string& dest, bool mitVerlauf) {
    MP3Abbruch = false;
    progress_ = 0;
    // The job starts as Done and changes only on the failure paths below.
    end_ = End::Done;
    if (mp3SourceTooSmall(source)) {
        progress_ = kProgressDone;
        MP3Abbruch = true;
        end_ = End::SourceRefused;
        s_.log("MP3 decode: no usable source " + source);
        return;
    }
    const int32_t r = decoder_.SoundPlay(source, dest);
    // A start result of 0 means the source was refused, and 2000 means the WAV could not be
    // written. Any other value counts as started. LoadedMp3Decoder answers 0 when its library is
    // missing.
    if (r == 0 || r == 2000) {
        progress_ = kProgressDone;
        MP3Abbruch = true;
        end_ = r == 0 ? End::SourceRefused : End::NotWritten;
        s_.log("MP3 decode: the decoder did not start (" + std::to_string(r) + ") for " + source);
        return;
    }
    if (mitVerlauf) {
        windowShown_ = true;
        s_.window.Starten("MP3 Decode");
        // DTimer runs every kDTimerMs and does the decoding itself while the window is up.
        s_.window.showModal(kDTimerMs, [this] { DTimer(); });
        if (progress_ < kProgressDone) {
            StopFile();
            s_.deleteFile(dest);
            MP3Abbruch = true;
            end_ = End::Cancelled;
        }
        windowShown_ = false;
    } else {
        // Without a window nothing else steps the decoder: decode to the end here. Each
        // step advances, and the decoder reports the end after an error too.
        while (progress_ < kProgressDone) {
            progress_ = std::min(decoder_.SoundSchritt(0), kProgressDone);
        }
        // The decoder still gets the stop command after it has reported the end.
        StopFile();
    }
    if (MP3Abbruch) return;
    // The error is read only after a finished stream. kWriteFailed maps to NotWritten and any
    // other non-zero code to Broken.
    if (const int32_t error = decoder_.SoundGetError(); error != 0) {
        MP3Abbruch = true;
        end_ = error == zulkom::kWriteFailed ? End::NotWritten : End::Broken;
        s_.deleteFile(dest);
        s_.log("MP3 decode: decoder error " + std::to_string(error) + " in " + source);
    }
}

void MP3Decode::DTimer() {
    if (windowShown_) {
        // While the window is up, a tick runs one batch of steps and shows the capped progress.
        steps();
        s_.window.SetProzent(progress_ / 1000.0);
        if (progress_ == kProgressDone) {
            // At done the decoder is stopped and the window closed, which lets StartFile go on to
            // read the decoder's error.
            StopFile();
            s_.window.Beenden();
            windowShown_ = false;
        }
    }
    // This second batch runs in the same tick, whether or not the window is up, as long as
    // progress is not yet done.
    if (progress_ != kProgressDone) {
        steps();
        if (progress_ == kProgressDone) StopFile();
    }
}

}  // namespace yx::playback
