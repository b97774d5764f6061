/*
 * Wraps espeak-ng's synchronous C library: it starts the library on first use, builds a voice list
 * once, and synthesises text into float buffers. Every entry point that touches the library takes
 * gMutex and then calls startLocked. startLocked initialises espeak-ng once and records either the
 * native rate or a failure message; a failure is not retried. synthesize hands its output vector
 * and cancel flag to the library callback through file globals, which are set only while the lock
 * is held and are cleared once espeak_Synchronize returns. speak44100 trims the near-silent ends
 * and resamples the result; userLanguage and voiceOrder are pure helpers that order the voice
 * list.
 */
#include "outside/speech/speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/dsp/resample.h"

namespace yx::speech {

namespace {

std::mutex gMutex;
// A positive value is the rate espeak_Initialize returned; once the value is non-zero,
// initialisation is never attempted again.
int gNativeRate = 0;  // 0 = not tried, < 0 = failed
std::string gError;
// Points at synthesize's local vector only during one synthesis and is null otherwise, so a
// callback outside that span stores nothing.
std::vector<float>* gSink = nullptr;
const bool* gCancel = nullptr;

// Each 16-bit sample is divided by 32768, so -32768 becomes -1.0 and 32767 becomes just under 1.0.
int onSynth(short* wav, int n, espeak_EVENT*) {
    if (gSink && wav)
        for (int i = 0; i < n; ++i) gSink->push_back(float(wav[i]) / 32768.0f);
    // A non-zero result asks the library to stop this synthesis.
    return gCancel && *gCancel ? 1 : 0;
}

// The caller must hold gMutex. A failed start sets gNativeRate to -1, so later calls return false
// at once and ready() reports the stored message.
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

bool ready(std::string* error) {
    std::lock_guard<std::mutex> lock(gMutex);
    const bool ok = startLocked();
    if (!ok && error) *error = gError;
    return ok;
}

int nativeRate() {
    std::lock_guard<std::mutex> lock(gMutex);
    return startLocked() ? gNativeRate : 0;
}

// The first variable that is neither null nor empty wins, even when later ones are set: (nullptr,
// "fr_FR", "de_DE") gives "fr". Only ASCII capitals are lowered, by adding 32.
std::string userLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = nullptr;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            chosen = v;
            break;
        }
    std::string code;
    // Copies up to the first '_', '.' or '@': "pt_BR@euro" gives "pt" and "EN_gb" gives "en".
    for (const char* c = chosen; c && *c && *c != '_' && *c != '.' && *c != '@'; ++c)
        code.push_back(static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c));
    // "C.UTF-8" lowers to "c", so it also becomes "en".
    return code.empty() || code == "c" || code == "posix" ? "en" : code;
}

std::vector<std::string> voiceOrder(std::vector<InstalledVoice> installed, std::string_view language,
                                    const std::vector<std::string>& variants) {
    const std::string regional = std::string(language) + "-";
    // Rank 0 if any listed language equals the target exactly, and 1 if one starts with
    // "<language>-" (for "en", "en-029" qualifies); otherwise 2. An exact match later in the list
    // still beats an earlier regional one.
    auto rank = [&](const InstalledVoice& v) {
        int r = 2;
        for (const std::string& l : v.languages) {
            if (l == language) return 0;
            if (l.compare(0, regional.size(), regional) == 0) r = 1;
        }
        return r;
    };
    std::stable_sort(installed.begin(), installed.end(), [&](const InstalledVoice& a, const InstalledVoice& b) {
        const int ra = rank(a), rb = rank(b);
        // Ties within a rank are broken by name, so each rank group comes out alphabetical.
        return ra != rb ? ra < rb : a.name < b.name;
    });
    std::vector<std::string> names;
    for (const InstalledVoice& v : installed)
        if (names.empty() || std::find(names.begin(), names.end(), v.name) == names.end()) names.push_back(v.name);
    // Variants are appended in the order given, with no ranking or duplicate check against voice
    // names.
    names.insert(names.end(), variants.begin(), variants.end());
    return names;
}

const std::vector<std::string>& voices() {
    // The list is built by the first call and kept for the process; if the library cannot start,
    // it stays empty.
    static const std::vector<std::string> list = [] {
        std::vector<InstalledVoice> installed;
        std::vector<std::string> variants;
        std::lock_guard<std::mutex> lock(gMutex);
        if (!startLocked()) return std::vector<std::string>{};
        for (const espeak_VOICE* const* v = espeak_ListVoices(nullptr); v && *v; ++v) {
            if (!(*v)->name) continue;
            InstalledVoice voice{(*v)->name, {}};
            // Pairs of a priority byte and a language, ended by a zero byte.
            for (const char* l = (*v)->languages; l && *l; l += std::strlen(l + 1) + 2) voice.languages.emplace_back(l + 1);
            installed.push_back(std::move(voice));
        }
        // A spec whose languages field is "variant" asks the library for the variant list instead
        // of the voices.
        espeak_VOICE variantSpec{};
        variantSpec.languages = "variant";
        for (const espeak_VOICE* const* v = espeak_ListVoices(&variantSpec); v && *v; ++v) {
            // Variant identifiers look like "!v/m3": the part after the last '/' names it.
            if (!(*v)->identifier) continue;
            const std::string id = (*v)->identifier;
            const size_t slash = id.rfind('/');
            // Each variant is tied to "en": the identifier "!v/m3" gives "en+m3".
            variants.push_back("en+" + (slash == std::string::npos ? id : id.substr(slash + 1)));
        }
        std::sort(variants.begin(), variants.end());
        // Sorting first lets unique drop every duplicate identifier, not only adjacent ones.
        variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
        return voiceOrder(std::move(installed),
                          userLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")), variants);
    }();
    return list;
}

// Holds gMutex for the whole synthesis, so concurrent callers wait; the samples are at
// nativeRate().
std::vector<float> synthesize(std::string_view text, const Voice& voice, const bool* cancel) {
    std::vector<float> out;
    std::lock_guard<std::mutex> lock(gMutex);
    if (!startLocked()) return out;
    // The result of the fallback to "en" is not checked.
    if (espeak_SetVoiceByName(voice.name.c_str()) != EE_OK) espeak_SetVoiceByName("en");
    // Out-of-range settings are pulled to the nearest limit, so rate 500 speaks at 450 and rate 20
    // at 80.
    espeak_SetParameter(espeakRATE, std::clamp(voice.rate, 80, 450), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(voice.pitch, 0, 100), 0);
    espeak_SetParameter(espeakRANGE, std::clamp(voice.range, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(voice.volume, 0, 200), 0);
    // Plain text: no SSML, no phoneme brackets; the text ends at its NUL.
    const std::string t(text.begin(), std::find(text.begin(), text.end(), '\0'));
    gSink = &out;
    gCancel = cancel;
    // The size includes the terminating NUL; espeakCHARS_AUTO is the only flag, so the text is not
    // read as SSML or phonemes.
    espeak_Synth(t.c_str(), t.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr, nullptr);
    // Waits until every sample has reached onSynth, so the sink can be cleared safely afterwards.
    espeak_Synchronize();
    // Cleared so that no later callback writes into `out` once it has been returned.
    gSink = nullptr;
    gCancel = nullptr;
    return out;
}

std::vector<float> speak44100(std::string_view text, const Voice& voice) {
    const std::vector<float> native = synthesize(text, voice);
    // Takes the lock again, separately from synthesize; the rate is the one cached when the
    // library started.
    const int rate = nativeRate();
    if (native.empty() || rate <= 0) return {};
    // Cut the leading and trailing silence the library adds.
    size_t a = 0, b = native.size();
    while (a < b && std::abs(native[a]) < 0.003f) ++a;
    while (b > a && std::abs(native[b - 1]) < 0.003f) --b;
    // The threshold 0.003 is about 98 in 16-bit units; only the span from the first to the last
    // louder sample is resampled from the native rate to 44100 Hz.
    return dsp::resample(native.data() + a, b - a, double(rate), 44100.0);
}

}  // namespace yx::speech
