/*
 * Adapts the encoder and decoder ports to functions looked up in shared libraries. Each adapter
 * resolves its library on the first call of any port method and keeps the outcome in e_. Every
 * later call is answered from that cache, so a failed load is tried only once. While the exports
 * are unavailable, each method returns a fixed fallback: the encoder -1, or -10 for progress; the
 * decoder 0 from SoundPlay, 1000 from a step and 1 as its error. The forms read these values as a
 * refused or finished-and-failed job.
 */
#include "app/playback/mp3_libraries.h"

#include "platform/sys/library.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::playback {

namespace {
// Answer of every encoder call except progress while the library or an export is missing.
constexpr int32_t kNoEncoder = -1;
// A negative progress, which MP3Encode::GetProgress turns into done so that no wait hangs.
constexpr int32_t kNotRunning = -10;
}  // namespace

// The library handle with one function pointer per export. The struct is complete only when all
// seven resolved.
struct LoadedMp3Encoder::Exports {
    sys::SharedLibrary lib;
    int32_t (*load)() = nullptr;
    int32_t (*quality)(int32_t) = nullptr;
    int32_t (*start)(const char*, const char*, int32_t) = nullptr;
    int32_t (*progress)() = nullptr;
    int32_t (*stop)() = nullptr;
    int32_t (*unload)() = nullptr;
    int32_t (*result)() = nullptr;
    bool complete() const { return load && quality && start && progress && stop && unload && result; }
};

LoadedMp3Encoder::LoadedMp3Encoder(std::string libraryName) : name_(std::move(libraryName)) {}
LoadedMp3Encoder::~LoadedMp3Encoder() = default;

LoadedMp3Encoder::Exports* LoadedMp3Encoder::exports() {
    // Loaded at the first use; a library that is missing or lacks an export is none.
    if (e_) return e_->complete() ? e_.get() : nullptr;
    e_ = std::make_unique<Exports>();
    // An empty name falls back to zulmp3enc.dll in the program folder.
    const std::string name = name_.empty() ? sys::programFolder() + "zulmp3enc.dll" : name_;
    if (!e_->lib.load(name)) {
        // The library's own load error goes to the debug log, and the caller gets the fallback
        // value.
        sys::debugLog("MP3 encode: " + e_->lib.error());
        return nullptr;
    }
    e_->load = e_->lib.function<int32_t (*)()>("mp3encLoadEncoder");
    e_->quality = e_->lib.function<int32_t (*)(int32_t)>("mp3encSetQuality");
    e_->start = e_->lib.function<int32_t (*)(const char*, const char*, int32_t)>("mp3encStartFile");
    e_->progress = e_->lib.function<int32_t (*)()>("mp3encGetProgress");
    e_->stop = e_->lib.function<int32_t (*)()>("mp3encStop");
    e_->unload = e_->lib.function<int32_t (*)()>("mp3encUnloadEncoder");
    e_->result = e_->lib.function<int32_t (*)()>("mp3encGetResult");
    // A library that loads but lacks any one of the seven exports is treated as no library.
    return e_->complete() ? e_.get() : nullptr;
}

// Every method goes through exports(), so the first call of any of them triggers the load.
int32_t LoadedMp3Encoder::mp3encLoadEncoder() { return exports() ? e_->load() : kNoEncoder; }
int32_t LoadedMp3Encoder::mp3encSetQuality(int32_t q) { return exports() ? e_->quality(q) : kNoEncoder; }
int32_t LoadedMp3Encoder::mp3encStartFile(const std::string& wav, const std::string& mp3, int32_t kbits) {
    // The c_str pointers are taken from the caller's strings and stay valid for the duration of
    // this call.
    return exports() ? e_->start(wav.c_str(), mp3.c_str(), kbits) : kNoEncoder;
}
int32_t LoadedMp3Encoder::mp3encGetProgress() { return exports() ? e_->progress() : kNotRunning; }
int32_t LoadedMp3Encoder::mp3encStop() { return exports() ? e_->stop() : kNoEncoder; }
int32_t LoadedMp3Encoder::mp3encUnloadEncoder() { return exports() ? e_->unload() : kNoEncoder; }
int32_t LoadedMp3Encoder::mp3encGetResult() { return exports() ? e_->result() : kNoEncoder; }

struct LoadedMp3Decoder::Exports {
    sys::SharedLibrary lib;
    // The decoder needs three exports; play takes two strings with an integer between them.
    int32_t (*play)(const char*, int32_t, const char*) = nullptr;
    int32_t (*step)(int32_t) = nullptr;
    int32_t (*error)() = nullptr;
    bool complete() const { return play && step && error; }
};

LoadedMp3Decoder::LoadedMp3Decoder(std::string libraryName) : name_(std::move(libraryName)) {}
LoadedMp3Decoder::~LoadedMp3Decoder() = default;

LoadedMp3Decoder::Exports* LoadedMp3Decoder::exports() {
    // Loaded at the first use, as the encoder is.
    if (e_) return e_->complete() ? e_.get() : nullptr;
    e_ = std::make_unique<Exports>();
    // An empty name falls back to zul_kom.dll in the program folder.
    const std::string name = name_.empty() ? sys::programFolder() + "zul_kom.dll" : name_;
    if (!e_->lib.load(name)) {
        sys::debugLog("MP3 decode: " + e_->lib.error());
        return nullptr;
    }
    e_->play = e_->lib.function<int32_t (*)(const char*, int32_t, const char*)>("SoundPlay");
    e_->step = e_->lib.function<int32_t (*)(int32_t)>("SoundSchritt");
    e_->error = e_->lib.function<int32_t (*)()>("SoundGetError");
    return e_->complete() ? e_.get() : nullptr;
}

int32_t LoadedMp3Decoder::SoundPlay(const std::string& source, const std::string& dest) {
    // The port's source and destination go into the first and third arguments, with 0 as the
    // second. The fallback 0 makes MP3Decode report the source as refused.
    return exports() ? e_->play(source.c_str(), 0, dest.c_str()) : 0;
}
// The fallback 1000 equals kProgressDone, so a decode loop ends at its first step.
int32_t LoadedMp3Decoder::SoundSchritt(int32_t command) { return exports() ? e_->step(command) : 1000; }
// A non-zero fallback, so the decode counts as failed.
int32_t LoadedMp3Decoder::SoundGetError() { return exports() ? e_->error() : 1; }

}  // namespace yx::playback
