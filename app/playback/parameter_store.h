// The two parameter stores: the program settings (`Einstellungen`, saved with the library
// state) and the song's settings (`MixParameter`, saved in the mix). A store is one text of
// entries key + "#°_#" + value + "%°_%" in Windows-1252 bytes ("°" is 0xB0); keys are
// compared without regard to case and the order of entries is the order of their last change.
//
// A key is found only where an entry begins (at the start of the text or right after a
// terminator), so "EQ" never matches inside "DrumEQ". A key or value holding either
// separator would break the text apart; such a Set or New is refused and logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/observers.h"

namespace yx::playback {

inline constexpr std::string_view kSeparator = "#\xB0_#";
inline constexpr std::string_view kEnd = "%\xB0_%";

class ParameterStore {
  public:
    // The value of key, or "" (also when the entry has no terminator).
    std::string Get(std::string_view key) const;
    // Sets key: nothing when the stored value is equal without regard to case; otherwise the
    // old entry is removed and the new one appended. setWatchers are told first in every accepted case
    // (the settings store marks the library state changed even when nothing changes).
    // Returns false when the key or value was refused.
    bool Set(std::string_view key, std::string_view value);
    // Appends the entry only when the key is absent; never tells setWatchers.
    bool New(std::string_view key, std::string_view value);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // Number of entries (terminators).
    size_t count() const;

    // Told of every accepted Set: the program's settings store has one watcher, the mix store none.
    kit::Observers<> setWatchers;

  private:
    // Start of key's entry, or npos.
    size_t locate(std::string_view key) const;
    // The value of the entry starting at start ("" for npos or without a terminator).
    std::string_view valueFrom(size_t start, std::string_view key) const;
    std::string text_;
};

// Store A and store B under the names the program uses.
struct ParameterStores {
    ParameterStore Einstellungen;
    ParameterStore MixParameter;

    std::string GetEinstellung(std::string_view k) const { return Einstellungen.Get(k); }
    void SetEinstellung(std::string_view k, std::string_view v) { Einstellungen.Set(k, v); }
    void NeueEinstellung(std::string_view k, std::string_view v) { Einstellungen.New(k, v); }
    std::string GetMixParameter(std::string_view k) const { return MixParameter.Get(k); }
    void SetMixParameter(std::string_view k, std::string_view v) { MixParameter.Set(k, v); }
    void NeuerMixParameter(std::string_view k, std::string_view v) { MixParameter.New(k, v); }

    // The numbers a slider takes from a store (the effect rack puts them on its sliders).
    // Store A: the value's leading number (0 when none), rounded halves to even.
    int32_t sliderNumberOfSetting(std::string_view key) const;
    // Store B: the whole value as a number (0 when it is not one), rounded halves to even.
    int32_t sliderNumberOfMixParameter(std::string_view key) const;
};

// The number in cell i of a list of four-character cells: three digits / 100; 0 past the end.
double ListenWert(std::string_view text, int i);

// The pieces of text between separators (compare 0 binary, 1 without case); limit -1 = all.
// A trailing separator gives no empty last piece; empty text gives no pieces.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator, int32_t limit = -1,
                                   int32_t compare = 0);

}  // namespace yx::playback
