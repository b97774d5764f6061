#include "app/playback/parameter_speicher.h"

#include <cctype>

namespace yx::playback {
namespace {

char klein(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// First position of what in text at or after from, letters compared without case.
size_t findeOhneFall(std::string_view text, std::string_view was, size_t ab = 0) {
    if (was.empty()) return ab <= text.size() ? ab : std::string_view::npos;
    for (size_t i = ab; i + was.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < was.size() && klein(text[i + k]) == klein(was[k])) ++k;
        if (k == was.size()) return i;
    }
    return std::string_view::npos;
}

bool gleichOhneFall(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findeOhneFall(a, b) == 0;
}

std::string eintrag(std::string_view key, std::string_view value) {
    std::string e(key);
    e += kTrenner;
    e += value;
    e += kEnde;
    return e;
}

}  // namespace

std::string ParameterSpeicher::Get(std::string_view key) const {
    const std::string suche = std::string(key) + std::string(kTrenner);
    const size_t start = findeOhneFall(text_, suche);
    if (start == std::string::npos) return {};
    const size_t ende = findeOhneFall(text_, kEnde, start);
    if (ende == std::string::npos) return {};
    const size_t von = start + suche.size();
    if (ende < von) return {};
    return text_.substr(von, ende - von);
}

void ParameterSpeicher::Set(std::string_view key, std::string_view value) {
    if (beiSet) beiSet();
    const std::string suche = std::string(key) + std::string(kTrenner);
    const size_t start = findeOhneFall(text_, suche);
    if (gleichOhneFall(Get(key), value)) return;
    if (start != std::string::npos) {
        const size_t ende = findeOhneFall(text_, kEnde, start);
        text_.erase(start, ende == std::string::npos ? std::string::npos : ende + kEnde.size() - start);
    }
    text_ += eintrag(key, value);
}

void ParameterSpeicher::Neu(std::string_view key, std::string_view value) {
    if (findeOhneFall(text_, std::string(key) + std::string(kTrenner)) != std::string::npos) return;
    text_ += eintrag(key, value);
}

size_t ParameterSpeicher::anzahl() const {
    size_t n = 0;
    for (size_t p = text_.find(kEnde); p != std::string::npos; p = text_.find(kEnde, p + kEnde.size())) ++n;
    return n;
}

}  // namespace yx::playback
