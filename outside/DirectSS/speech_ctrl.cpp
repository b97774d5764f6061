/*
 * Runs the speech control: dispatch setters store clamped values in `settings_` under `m_`, and
 * `speak` turns a snapshot of them into one output. Each output runs on a single worker thread
 * that synthesizes mono samples and widens them to 16-bit stereo. The worker then either writes a
 * wave file or plays the sound until it ends or `cancel_` is set. The worker never raises events
 * itself: it posts a window message carrying the event and the output number. `onMessage` then
 * raises the event on the window's thread. `stopOutput` must run before a new output and before
 * the site goes away.
 */
#include "outside/DirectSS/speech_ctrl.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outside/DirectSS/speech_dispatch.h"
#include "outside/speech/speech.h"
#include "platform/com/component.h"
#include "platform/kit/saturating_cast.h"
#include "platform/sound/device.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"

namespace yx::ctl {

namespace {

// Each mono sample is scaled to 16 bits and written to both channels; values beyond ±1 saturate.
// For example 0.5 becomes 16384 (16383.5 rounded to even), and 1.5 becomes 32767.
std::vector<int16_t> stereo16(const std::vector<float>& mono) {
    std::vector<int16_t> out(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i)
        out[2 * i] = out[2 * i + 1] = kit::saturatingCast<int16_t>(std::rint(mono[i] * 32767.0f));
    return out;
}

// Plays the sound once on the device; returns when it has been played or cancel was set.
void playOnDevice(const std::vector<int16_t>& pcm, const std::atomic<bool>& cancel) {
    // The byte count, two per sample, is capped and rounded down to whole 4-byte stereo frames.
    // Three frames, or six samples, give 12 bytes.
    const uint32_t bytes = uint32_t(std::min<size_t>(pcm.size() * 2, size_t(0x0FFFFFFF) / 4 * 4)) / 4 * 4;
    // With less than one frame there is nothing to play.
    if (bytes < 4) return;
    std::unique_ptr<snd::Device> device;
    std::shared_ptr<snd::Buffer> buffer;
    snd::BufferDesc desc;
    desc.bytes = bytes;
    desc.format = snd::pcmFormat(44100, 2, 16);
    // Stops at the first failing step, in order: device, buffer, write, play. Any failure is
    // logged and nothing plays.
    if (snd::createDevice(device) != snd::Result::Ok || device->createBuffer(desc, buffer) != snd::Result::Ok ||
        buffer->write(0, pcm.data(), bytes) != snd::Result::Ok || buffer->play(false) != snd::Result::Ok) {
        sys::debugLog("DirectSS: the sound device could not be created");
        return;
    }
    while (!cancel.load(std::memory_order_acquire) && (buffer->status() & snd::kStatusPlaying) != 0) sys::sleepMs(10);
    // Playback stops either because the buffer finished or because of a cancel. The buffer is
    // released before the device.
    buffer->stop();
    buffer.reset();
    device.reset();
}

}  // namespace

void SpeechCtrl::describe(com::ClassBuilder<SpeechCtrl>& c) {
    using T = SpeechCtrl;
    c.names("ITextToSpeech", "_TextToSpeechEvents");
    c.method<&T::speak>(6, "Speak", {"text"});
    c.setter<&T::setPitch>(7, "Pitch");
    c.getter<&T::maxPitch>(8, "MaxPitch");
    c.getter<&T::minPitch>(9, "MinPitch");
    c.setter<&T::setSpeed>(10, "Speed");
    c.getter<&T::maxSpeed>(11, "MaxSpeed");
    c.getter<&T::minSpeed>(12, "MinSpeed");
    c.setter<&T::setVolume2>(13, "VolumeRight");
    c.getter<&T::minVolume2>(14, "MinVolumeRight");
    c.getter<&T::maxVolume2>(15, "MaxVolumeRight");
    c.method<&T::select>(16, "Select", {"voice"});
    c.getter<&T::countEngines>(18, "CountEngines");
    c.method<&T::modeName>(19, "ModeName", {"voice"});
    c.method<&T::audioReset>(36, "AudioReset");
    c.method<&T::controlText>(38, "Inject", {"text"});
    c.setter<&T::setFileOutput>(39, "FileOutput");
    c.setter<&T::setFileName>(68, "FileName");
    c.setter<&T::setVolume1>(72, "VolumeLeft");
    c.getter<&T::minVolume1>(73, "MinVolumeLeft");
    c.getter<&T::maxVolume1>(74, "MaxVolumeLeft");
    c.event(directss::AudioStop, "AudioStop").raisedOn(com::EventThread::UserInterface);
    c.event(directss::TextDataStarted, "TextDataStarted").raisedOn(com::EventThread::UserInterface);
    c.event(directss::TextDataDone, "TextDataDone").raisedOn(com::EventThread::UserInterface);
}

SpeechCtrl::SpeechCtrl() = default;

SpeechCtrl::~SpeechCtrl() { stopOutput(); }

SpeechCtrl::Settings SpeechCtrl::settings() const {
    // Returns a copy under the lock, since the worker's owner may change settings meanwhile.
    std::lock_guard<std::mutex> g(m_);
    return settings_;
}

void SpeechCtrl::setPitch(int32_t v) {
    std::lock_guard<std::mutex> g(m_);
    // An out-of-range value is clamped to the bounds the getters report, not refused.
    settings_.pitch = std::clamp(v, minPitch(), maxPitch());
}
void SpeechCtrl::setSpeed(int32_t v) {
    std::lock_guard<std::mutex> g(m_);
    settings_.speed = std::clamp(v, minSpeed(), maxSpeed());
}
void SpeechCtrl::setVolume1(int32_t v) {
    std::lock_guard<std::mutex> g(m_);
    settings_.volume1 = std::clamp(v, minVolume1(), maxVolume1());
}
void SpeechCtrl::setVolume2(int32_t v) {
    std::lock_guard<std::mutex> g(m_);
    settings_.volume2 = std::clamp(v, minVolume2(), maxVolume2());
}
void SpeechCtrl::select(int32_t voice) {
    std::lock_guard<std::mutex> g(m_);
    // Voices are numbered from 1; any number outside 1 to the voice count falls back to 0, the
    // default voice.
    settings_.voice = voice >= 1 && voice <= countEngines() ? voice : 0;
}
int32_t SpeechCtrl::countEngines() { return int32_t(speech::voices().size()); }
std::string SpeechCtrl::modeName(int32_t voice) {
    const auto& v = speech::voices();
    // Out-of-range numbers give the empty name.
    return voice >= 1 && size_t(voice) <= v.size() ? v[size_t(voice - 1)] : std::string();
}
void SpeechCtrl::setFileOutput(com::Bool32 on) {
    std::lock_guard<std::mutex> g(m_);
    settings_.fileOutput = on.value;
}
void SpeechCtrl::setFileName(const std::string& windowsPath) {
    std::lock_guard<std::mutex> g(m_);
    settings_.fileName = windowsPath;
}

// For "\spd=-20\pit=x", the speed tag reads "-20" and is clamped to 80. The pitch tag has no
// digits and is skipped.
void SpeechCtrl::controlText(const std::string& tags) {
    // "\spd=N", "\pit=N", "\vol=N", possibly several in one text; other text is ignored.
    for (size_t at = tags.find('\\'); at != std::string::npos; at = tags.find('\\', at + 1)) {
        const std::string tag = tags.substr(at + 1, 4);
        if (tag != "spd=" && tag != "pit=" && tag != "vol=") continue;
        size_t end = at + 5;
        // A minus sign is accepted only as the first character after the '='.
        while (end < tags.size() && (std::isdigit(static_cast<unsigned char>(tags[end])) || (end == at + 5 && tags[end] == '-')))
            ++end;
        if (end == at + 5) continue;
        // Clamped to ±100000 before the narrowing to 32 bits, so a huge number cannot wrap.
        const int64_t n = std::clamp<int64_t>(std::strtoll(tags.substr(at + 5, end - at - 5).c_str(), nullptr, 10), -100000, 100000);
        if (tag == "spd=") setSpeed(int32_t(n));
        if (tag == "pit=") setPitch(int32_t(n));
        if (tag == "vol=") setVolume1(int32_t(n));
    }
}

void SpeechCtrl::audioReset() { stopOutput(); }

void SpeechCtrl::stopOutput() {
    // The cancel flag is set first, so a worker that is still playing leaves its wait loop.
    cancel_.store(true, std::memory_order_release);
    std::thread w;
    {
        std::lock_guard<std::mutex> g(m_);
        // The thread is taken out under the lock but joined outside it, so setters are not blocked
        // during the join.
        w = std::move(worker_);
    }
    if (w.joinable()) w.join();
    // Cleared after the join, so the next output starts uncancelled.
    cancel_.store(false, std::memory_order_release);
}

void SpeechCtrl::post(int32_t event, int32_t output) {
    com::ControlSite* s = site();
    // Without a site or window, or when the post fails, the event is lost and only logged.
    if (!s || window() == 0 || !s->postMessage(window(), kSpeechEventMessage, event, output))
        sys::debugLog("DirectSS: no window to report the end of an output to");
}

void SpeechCtrl::speak(const std::string& text) {
    // Any running output is stopped first, so only one worker exists at a time.
    stopOutput();
    Settings s;
    int32_t output = 0;
    {
        std::lock_guard<std::mutex> g(m_);
        s = settings_;
        // Each output gets a new number, which travels with its posted events.
        output = ++outputs_;
    }
    speech::Voice voice;
    if (s.voice >= 1) voice.name = modeName(s.voice);
    voice.rate = s.speed;
    // Maps pitch 0–99 onto 0–100: 99 becomes 100 and 50 stays 50.
    voice.pitch = s.pitch * 100 / 99;
    // The volumes multiply as percentages: 200 and 50 give 100.
    voice.volume = s.volume1 * s.volume2 / 100;
    // File output needs both the flag and a non-empty file name; otherwise the sound card is used.
    const bool toFile = s.fileOutput && !s.fileName.empty();
    running_.store(true, std::memory_order_release);
    // Holds the lock while `worker_` is assigned, so `stopOutput` on another thread never sees it
    // half set.
    std::lock_guard<std::mutex> g(m_);
    worker_ = std::thread([this, text, voice, toFile, file = s.fileName, output] {
        post(directss::TextDataStarted, output);
        const std::vector<int16_t> pcm = stereo16(speech::speak44100(text, voice));
        // The cancel flag is checked only after synthesis, which always runs to its end. A
        // cancelled output writes and plays nothing.
        if (!cancel_.load(std::memory_order_acquire)) {
            if (toFile) {
                if (!snd::saveWave(file, pcm, 44100, 2))
                    sys::debugLog("DirectSS: the output file could not be written: " + file);
            } else {
                playOnDevice(pcm, cancel_);
            }
        }
        // The done and stop events are posted even after a cancel, so each output ends with
        // AudioStop.
        post(directss::TextDataDone, output);
        running_.store(false, std::memory_order_release);
        post(directss::AudioStop, output);
    });
}

bool SpeechCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) {
    if (msg != kSpeechEventMessage) return false;
    (void)lp;
    const int32_t event = int32_t(wp);
    // Only the three known events are raised. Any other value under this message is still reported
    // as handled.
    if (event == directss::AudioStop || event == directss::TextDataStarted || event == directss::TextDataDone)
        raise(event);
    result = 1;
    return true;
}

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::SpeechCtrl, {.progId = yx::ctl::kSpeechProgId,
                                   .name = "DirectSS",
                                   .description = "DirectSS speech control",
                                   .typeLibName = "YX_DIRECTSSLib"});
