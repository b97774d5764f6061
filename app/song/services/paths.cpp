/*
 * Splits Windows paths and derives an export's base name and MP3 bit rate from its extension.
 * ExportNameUndRate sets the rate from one of four rate extensions, cuts that suffix, then cuts
 * one more four-character extension.
 */
#include "app/song/services/paths.h"

#include <array>
#include <cstdint>

#include "platform/kit/text.h"

namespace yx::song {
namespace {

bool endsWithoutCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && kit::equalText(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::string PfadVon(std::string_view pfad) {
    const size_t p = pfad.rfind('\\');
    return p == std::string_view::npos ? std::string() : std::string(pfad.substr(0, p + 1));
}

std::string NameAusPfad(std::string_view pfad) {
    const size_t p = pfad.rfind('\\');
    if (p == std::string_view::npos || pfad.size() < 2) return std::string(pfad);
    return std::string(pfad.substr(p + 1));
}

std::string DateiNameVon(std::string_view pfad) {
    const size_t p = pfad.find_last_of("\\/");
    return p == std::string_view::npos ? std::string(pfad) : std::string(pfad.substr(p + 1));
}

std::string Ersetzen(std::string_view text, std::string_view alt, std::string_view neu) {
    return kit::replace(text, alt, neu, 1, -1, kit::Compare::Text);
}

std::string ExportNameUndRate(std::string_view pfad, bool mp3Available, int32_t& rate) {
    static constexpr std::array<std::pair<std::string_view, int32_t>, 4> kRates{
        {{".ma3", 256}, {".mb3", 128}, {".mc3", 64}, {".md3", 32}}};
    rate = 0;
    if (mp3Available) {
        for (const auto& [extension, r] : kRates) {
            // The rate extension may appear anywhere in pfad, not only at its end. The first match
            // in table order wins, and no rate is set unless mp3Available.
            if (kit::inStr(pfad, extension, kit::Compare::Text) > 0) {
                rate = r;
                break;
            }
        }
    }
    std::string name(pfad);
    for (const auto& [extension, r] : kRates) {
        if (endsWithoutCase(name, extension)) {
            name.resize(name.size() - 4);
            break;
        }
    }
    // A name longer than 4 characters also loses a .wav ending or any four characters starting
    // with a dot, so lied.abc becomes lied while ab.c, only 4 long, is kept. After a rate suffix
    // is cut, a.wav.mb3 loses both endings and becomes a.
    if (name.size() > 4 && (endsWithoutCase(name, ".wav") || name[name.size() - 4] == '.')) name.resize(name.size() - 4);
    return name;
}

}  // namespace yx::song
