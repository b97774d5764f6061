/*
 * Keeps a parameter store as one text of key, separator, value and terminator entries, and reads
 * and rewrites it by scanning that text. finde locates an entry only at an entry start and wertAb
 * cuts out its value up to the next terminator; Get, Set and Neu build on those two, and Set
 * removes a found entry before appending the new one at the end. A key or value holding a
 * separator is refused before any change. The file also turns store values into slider numbers and
 * offers list-cell and splitting helpers over plain text.
 */
#include "app/playback/parameter_speicher.h"

#include <cctype>
#include <cmath>

#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/sys/log.h"

namespace yx::playback {
namespace {

// ASCII letters folded to lower case; other bytes stay (as the C locale's tolower).
struct KleinTabelle {
    unsigned char t[256];
    // Built at compile time: only 'A'..'Z' map to 'a'..'z' (i + 32), so bytes such as 0xB0 in the
    // separators compare unchanged.
    constexpr KleinTabelle() : t{} {
        for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
};
constexpr KleinTabelle kKlein;

inline unsigned char klein(char c) { return kKlein.t[static_cast<unsigned char>(c)]; }

// The bounds check also covers an i beyond the text, which finde passes as p + key.size().
bool gleichAb(std::string_view text, size_t i, std::string_view was, bool ohneFall) {
    if (i + was.size() > text.size()) return false;
    for (size_t k = 0; k < was.size(); ++k) {
        const char a = text[i + k], b = was[k];
        if (ohneFall ? klein(a) != klein(b) : a != b) return false;
    }
    return true;
}

// First position of what in text at or after from.
size_t findeAb(std::string_view text, std::string_view was, size_t ab, bool ohneFall = true) {
    // An empty pattern is found at ab itself while ab lies within the text, otherwise not at all.
    if (was.empty()) return ab <= text.size() ? ab : std::string_view::npos;
    for (size_t i = ab; i + was.size() <= text.size(); ++i)
        if (gleichAb(text, i, was, ohneFall)) return i;
    return std::string_view::npos;
}

bool gleichOhneFall(std::string_view a, std::string_view b) {
    return a.size() == b.size() && gleichAb(a, 0, b, true);
}

bool haeltTrenner(std::string_view s) {
    return s.find(kTrenner) != std::string_view::npos || s.find(kEnde) != std::string_view::npos;
}

std::string eintrag(std::string_view key, std::string_view value) {
    std::string e(key);
    e += kTrenner;
    e += value;
    e += kEnde;
    return e;
}

// Refused because such a part would split the text into different entries on the next read; the
// log line appears only with debug logging on.
bool abgelehnt(std::string_view key, std::string_view value) {
    if (!haeltTrenner(key) && !haeltTrenner(value)) return false;
    if (sys::debugLogEnabled()) sys::debugLog("store: refused an entry holding a separator, key " + std::string(key));
    return true;
}

// A value roundToLong cannot convert gives 0.
int32_t gerundet(double v) {
    kit::Long l = 0;
    if (!kit::roundToLong(v, l)) return 0;
    return l;
}

}  // namespace

size_t ParameterSpeicher::finde(std::string_view key) const {
    // Only entry starts are candidates: the text's start and each place after a terminator.
    const std::string_view text(text_);
    // Example: in "DrumEQ#°_#3%°_%EQ#°_#5%°_%" key "eq" fails at 0, the loop jumps past the first
    // terminator to 15 and matches there, so "EQ" inside "DrumEQ" is never found.
    for (size_t p = 0; p < text.size();) {
        // The key must be followed by the exact separator, so key "EQ" does not match an entry
        // "EQ2".
        if (gleichAb(text, p, key, true) && gleichAb(text, p + key.size(), kTrenner, false)) return p;
        const size_t e = text.find(kEnde, p);
        // Text after the last terminator holds no further entry start.
        if (e == std::string_view::npos) break;
        p = e + kEnde.size();
    }
    return std::string::npos;
}

std::string ParameterSpeicher::Get(std::string_view key) const {
    return std::string(wertAb(finde(key), key));
}

std::string_view ParameterSpeicher::wertAb(size_t start, std::string_view key) const {
    if (start == std::string::npos) return {};
    const size_t von = start + key.size() + kTrenner.size();
    const size_t ende = text_.find(kEnde, von);
    if (ende == std::string::npos) return {};
    return std::string_view(text_).substr(von, ende - von);
}

bool ParameterSpeicher::Set(std::string_view key, std::string_view value) {
    if (abgelehnt(key, value)) return false;
    // beiSet runs before the comparison, so it fires even when nothing changes.
    if (beiSet) beiSet();
    const size_t start = finde(key);
    // An absent key reads as "", so setting an empty value for an absent key appends nothing.
    if (gleichOhneFall(wertAb(start, key), value)) return true;
    if (start != std::string::npos) {
        const size_t ende = text_.find(kEnde, start + key.size() + kTrenner.size());
        // Erases through the terminator, or to the text's end when there is none; the appended
        // entry then goes last, which keeps the order of last change.
        text_.erase(start, ende == std::string::npos ? std::string::npos : ende + kEnde.size() - start);
    }
    text_ += eintrag(key, value);
    return true;
}

bool ParameterSpeicher::Neu(std::string_view key, std::string_view value) {
    if (abgelehnt(key, value)) return false;
    // An existing key counts as success and keeps its old value.
    if (finde(key) != std::string::npos) return true;
    text_ += eintrag(key, value);
    return true;
}

size_t ParameterSpeicher::anzahl() const {
    size_t n = 0;
    // Counts terminators without overlap by stepping past each one found.
    for (size_t p = text_.find(kEnde); p != std::string::npos; p = text_.find(kEnde, p + kEnde.size())) ++n;
    return n;
}

void Speicher::ReglerAusEinstellung(std::string_view key, int32_t onr) {
    // The value is converted by kit::val and rounded; reglerSetzen receives it only when it is
    // set.
    const int32_t w = gerundet(kit::val(GetEinstellung(key)));
    if (reglerSetzen) reglerSetzen(onr, w);
}

void Speicher::ReglerAusMixParameter(std::string_view key, int32_t onr) {
    double v = 0;
    // Unlike the settings path, a value that does not parse as a number gives 0.
    if (!kit::parseNumber(GetMixParameter(key), v)) v = 0;
    const int32_t w = gerundet(v);
    if (reglerSetzen) reglerSetzen(onr, w);
}

double ListenWert(std::string_view text, int i) {
    if (i < 0) return 0;
    // Cells are four characters wide and the number takes the first three: in "100 075 050 " cell
    // 2 starts at 8, reads "050" and gives 0.5.
    const size_t von = static_cast<size_t>(i) * 4;
    // A negative or past-the-end index gives 0.
    if (von >= text.size()) return 0;
    return kit::val(text.substr(von, 3)) / 100.0;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator, int32_t limit,
                                   int32_t compare) {
    std::vector<std::string> teile;
    if (text.empty()) return teile;
    size_t pos = 0;
    while (true) {
        // compare 1 searches without case; an empty separator is never found, so the whole text
        // becomes one piece.
        size_t p = separator.empty() ? std::string_view::npos : findeAb(text, separator, pos, compare == 1);
        if (p == std::string_view::npos) p = text.size();
        teile.emplace_back(text.substr(pos, p - pos));
        pos = p + separator.size();
        // Stops once the rest is empty: "a,b," gives "a" and "b" with no empty last piece.
        if (pos >= text.size()) break;
        // limit caps the count and drops the rest: "a,b,c" with limit 2 gives "a" and "b", not "a"
        // and "b,c".
        if (limit != -1 && static_cast<int32_t>(teile.size()) >= limit) break;
    }
    return teile;
}

}  // namespace yx::playback
