// espeak-ng behind one mutex.
#include "content/samples/speech.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <mutex>

namespace yx::demo {

namespace {

std::mutex gSpeechMutex;
int gNativeRate = 0;  // 0 = not tried, < 0 = failed
std::string gError;
Buffer* gSink = nullptr;

int onSynth(short* wav, int n, espeak_EVENT*) {
    if (gSink && wav)
        for (int i = 0; i < n; ++i) gSink->push_back(float(wav[i]) / 32768.0f);
    return 0;
}

bool startLocked() {
    if (gNativeRate == 0) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate <= 0) {
            gNativeRate = -1;
            gError = "espeak-ng could not be initialised (are espeak-ng-data and libespeak-ng installed?)";
        } else {
            gNativeRate = rate;
            espeak_SetSynthCallback(onSynth);
        }
    }
    return gNativeRate > 0;
}

}  // namespace

bool speechReady(std::string* error) {
    std::lock_guard<std::mutex> lock(gSpeechMutex);
    const bool ok = startLocked();
    if (!ok && error) *error = gError;
    return ok;
}

Buffer speak(std::string_view phrase, const Voice& voice) {
    Buffer native;
    int nativeRate = 0;
    {
        std::lock_guard<std::mutex> lock(gSpeechMutex);
        if (!startLocked()) return {};
        nativeRate = gNativeRate;
        if (espeak_SetVoiceByName(voice.name) != EE_OK) espeak_SetVoiceByName("en");
        espeak_SetParameter(espeakRATE, voice.rate, 0);
        espeak_SetParameter(espeakPITCH, voice.pitch, 0);
        espeak_SetParameter(espeakRANGE, 50, 0);
        const std::string text(phrase);
        gSink = &native;
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, nullptr);
        espeak_Synchronize();
        gSink = nullptr;
    }
    // Trim the leading and trailing silence the library adds.
    size_t a = 0, b = native.size();
    while (a < b && std::abs(native[a]) < 0.003f) ++a;
    while (b > a && std::abs(native[b - 1]) < 0.003f) --b;
    Buffer trimmed(native.begin() + long(a), native.begin() + long(b));
    return resample(trimmed, double(nativeRate), kRate);
}

}  // namespace yx::demo
