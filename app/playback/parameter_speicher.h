// The two parameter stores: the program settings (`Einstellungen`, saved with the library
// state) and the song's settings (`MixParameter`, saved in the mix). A store is one text of
// entries key + "#°_#" + value + "%°_%" in Windows-1252 bytes ("°" is 0xB0); keys are
// compared without regard to case and the order of entries is the order of their last change.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace yx::playback {

inline constexpr std::string_view kTrenner = "#\xB0_#";
inline constexpr std::string_view kEnde = "%\xB0_%";

class ParameterSpeicher {
  public:
    // The value of key, or "" (also when the entry has no terminator).
    std::string Get(std::string_view key) const;
    // Sets key: nothing when the stored value is equal without regard to case; otherwise the
    // old entry is removed and the new one appended. beiSet runs first in every case (the
    // settings store marks the library state changed even when nothing changes).
    void Set(std::string_view key, std::string_view value);
    // Appends the entry only when the key is absent; never runs beiSet.
    void Neu(std::string_view key, std::string_view value);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // Number of entries (terminators).
    size_t anzahl() const;

    std::function<void()> beiSet;

  private:
    std::string text_;
};

// Store A and store B under the names the program uses.
struct Speicher {
    ParameterSpeicher Einstellungen;
    ParameterSpeicher MixParameter;

    std::string GetEinstellung(std::string_view k) const { return Einstellungen.Get(k); }
    void SetEinstellung(std::string_view k, std::string_view v) { Einstellungen.Set(k, v); }
    void NeueEinstellung(std::string_view k, std::string_view v) { Einstellungen.Neu(k, v); }
    std::string GetMixParameter(std::string_view k) const { return MixParameter.Get(k); }
    void SetMixParameter(std::string_view k, std::string_view v) { MixParameter.Set(k, v); }
    void NeuerMixParameter(std::string_view k, std::string_view v) { MixParameter.Neu(k, v); }
};

}  // namespace yx::playback
