// Speech synthesis through espeak-ng's C library, for everything of ours that speaks (the
// demo content's spoken samples and the speech control). The library keeps global state and
// is not thread-safe: every call here is serialised behind one mutex, and synthesis is
// synchronous. Text is plain text (SSML and phoneme input off); it never reaches a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yx::speech {

struct Voice {
    std::string name = "en";  // an espeak-ng voice name, optionally "+variant"
    int rate = 170;           // words per minute, 80..450
    int pitch = 50;           // 0..100
    int range = 50;           // pitch range, 0..100
    int volume = 100;         // 0..200
};

// Starts the library once; false (with the reason in error) when it cannot start.
bool ready(std::string* error = nullptr);
// The library's own sample rate (0 when it is not ready).
int nativeRate();
// The installed voices, then "en+<variant>" for each installed variant, in one fixed
// order, listed once per process: the voices of the user's language first (the one that
// speaks it plainly, then its regional ones), then the others, each group sorted by name,
// as a sound system lists its default voice first.
const std::vector<std::string>& voices();

// The user's language: the part of LC_ALL, LC_MESSAGES or LANG (the first one set) before
// "_", "." or "@", in lower case; "en" when none is set or it is "C" or "POSIX".
std::string userLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// An installed voice and the languages it speaks.
struct InstalledVoice {
    std::string name;
    std::vector<std::string> languages;
};
// The voice list's order for a language (see voices()); the variants follow as given.
std::vector<std::string> voiceOrder(std::vector<InstalledVoice> installed, std::string_view language,
                                    const std::vector<std::string>& variants);
// The spoken text as mono float at the library's rate (-1..1); empty when the library is
// not ready. An unknown voice falls back to "en". cancel (when given) is checked while the
// library delivers sound and stops the synthesis early.
std::vector<float> synthesize(std::string_view text, const Voice& voice, const bool* cancel = nullptr);
// The same, with the leading and trailing silence cut and resampled to 44100 Hz.
std::vector<float> speak44100(std::string_view text, const Voice& voice);

}  // namespace yx::speech
