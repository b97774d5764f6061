/*
 * Holds each parameter store as a single text of key, separator, value and terminator entries and
 * works on it by scanning. locate finds a key only at an entry start and valueFrom reads up to the
 * next terminator; Get, Set and New are built on them, and Set tells setWatchers before deciding
 * whether anything changes. A key or value containing a separator or terminator is refused with
 * false. Slider numbers, list cells and text splitting are derived from store values here as well.
 */
#include "app/playback/parameter_store.h"

#include <cmath>

#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::playback {
namespace {

// Case is folded through kit::lowerChar only when withoutCase is set; separators are matched with
// it off.
bool equalFrom(std::string_view text, size_t i, std::string_view was, bool withoutCase) {
    if (i + was.size() > text.size()) return false;
    for (size_t k = 0; k < was.size(); ++k) {
        const char a = text[i + k], b = was[k];
        if (withoutCase ? kit::lowerChar(a) != kit::lowerChar(b) : a != b) return false;
    }
    return true;
}

// First position of what in text at or after from.
size_t findFrom(std::string_view text, std::string_view was, size_t ab, bool withoutCase = true) {
    // An empty pattern matches at ab when ab is within the text.
    if (was.empty()) return ab <= text.size() ? ab : std::string_view::npos;
    for (size_t i = ab; i + was.size() <= text.size(); ++i)
        if (equalFrom(text, i, was, withoutCase)) return i;
    return std::string_view::npos;
}

bool keepsSeparator(std::string_view s) {
    return s.find(kSeparator) != std::string_view::npos || s.find(kEnd) != std::string_view::npos;
}

std::string eintrag(std::string_view key, std::string_view value) {
    std::string e(key);
    e += kSeparator;
    e += value;
    e += kEnd;
    return e;
}

// The refusal holds whether or not debug logging records it.
bool rejected(std::string_view key, std::string_view value) {
    if (!keepsSeparator(key) && !keepsSeparator(value)) return false;
    if (sys::debugLogEnabled()) sys::debugLog("store: refused an entry holding a separator, key " + std::string(key));
    return true;
}

}  // namespace

size_t ParameterStore::locate(std::string_view key) const {
    // Only entry starts are candidates: the text's start and each place after a terminator.
    const std::string_view text(text_);
    // Steps from entry start to entry start: after a miss p jumps just past the next terminator,
    // so a key is never matched inside another key or a value.
    for (size_t p = 0; p < text.size();) {
        if (equalFrom(text, p, key, true) && equalFrom(text, p + key.size(), kSeparator, false)) return p;
        const size_t e = text.find(kEnd, p);
        if (e == std::string_view::npos) break;
        p = e + kEnd.size();
    }
    return std::string::npos;
}

std::string ParameterStore::Get(std::string_view key) const {
    return std::string(valueFrom(locate(key), key));
}

std::string_view ParameterStore::valueFrom(size_t start, std::string_view key) const {
    if (start == std::string::npos) return {};
    const size_t von = start + key.size() + kSeparator.size();
    const size_t endTick = text_.find(kEnd, von);
    // An entry without a terminator reads as empty.
    if (endTick == std::string::npos) return {};
    return std::string_view(text_).substr(von, endTick - von);
}

bool ParameterStore::Set(std::string_view key, std::string_view value) {
    if (rejected(key, value)) return false;
    // Watchers hear every accepted Set, including one that changes nothing.
    setWatchers.notify();
    const size_t start = locate(key);
    // A missing entry reads as "", so an empty value for an absent key appends nothing.
    if (kit::equalText(valueFrom(start, key), value)) return true;
    if (start != std::string::npos) {
        const size_t endTick = text_.find(kEnd, start + key.size() + kSeparator.size());
        // Erases through the terminator, or to the end when there is none, so the re-appended
        // entry moves to the end.
        text_.erase(start, endTick == std::string::npos ? std::string::npos : endTick + kEnd.size() - start);
    }
    text_ += eintrag(key, value);
    return true;
}

bool ParameterStore::New(std::string_view key, std::string_view value) {
    if (rejected(key, value)) return false;
    // An existing entry is kept unchanged and still reports true.
    if (locate(key) != std::string::npos) return true;
    text_ += eintrag(key, value);
    return true;
}

size_t ParameterStore::count() const {
    size_t n = 0;
    for (size_t p = text_.find(kEnd); p != std::string::npos; p = text_.find(kEnd, p + kEnd.size())) ++n;
    return n;
}

int32_t ParameterStores::sliderNumberOfSetting(std::string_view key) const {
    // The settings path converts with kit::val, while the mix path below needs the whole value to
    // parse.
    return kit::roundedOrZero(kit::val(GetEinstellung(key)));
}

int32_t ParameterStores::sliderNumberOfMixParameter(std::string_view key) const {
    double v = 0;
    // A value that does not parse as a number becomes 0.
    if (!kit::parseNumber(GetMixParameter(key), v)) v = 0;
    return kit::roundedOrZero(v);
}

double ListenWert(std::string_view text, int i) {
    if (i < 0) return 0;
    // Example: i = 1 in "100 075 " starts at 4 and reads "075", giving 0.75.
    const size_t von = static_cast<size_t>(i) * 4;
    if (von >= text.size()) return 0;
    return kit::val(text.substr(von, 3)) / 100.0;
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator, int32_t limit,
                                   int32_t compare) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t pos = 0;
    while (true) {
        size_t p = separator.empty() ? std::string_view::npos : findFrom(text, separator, pos, compare == 1);
        if (p == std::string_view::npos) p = text.size();
        parts.emplace_back(text.substr(pos, p - pos));
        // When no separator was found, pos passes the text's end and the loop ends.
        pos = p + separator.size();
        if (pos >= text.size()) break;
        if (limit != -1 && static_cast<int32_t>(parts.size()) >= limit) break;
    }
    return parts;
}

}  // namespace yx::playback
