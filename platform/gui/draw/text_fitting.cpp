/*
 * Shortens a name with "..." until the caller's measure fits it, measuring again after each cut.
 * Each pass drops any trailing "...", then cuts the last word, or one character when only one word
 * is left, and appends "..." again. Leading separators do not count as breaks.
 */
#include "platform/gui/draw/text_fitting.h"

namespace yx::gdi {

std::string fitText(std::string text, int32_t breite, const std::function<int32_t(std::string_view)>& measure) {
    static constexpr std::string_view kDots = "...";
    static constexpr std::string_view kWordBreaks = " _-.";
    // For example, "red..." that is too wide becomes "re..." and then "r...", where cutting stops
    // whether it fits or not.
    while (text.size() > 4 && measure(text) > breite) {
        const bool dotted = text.size() >= kDots.size() && text.compare(text.size() - 3, 3, kDots) == 0;
        std::string_view body = std::string_view(text).substr(0, text.size() - (dotted ? kDots.size() : 0));
        // A name is cut before its last word; only a single word too wide for the box loses
        // characters.
        const size_t lastBreak = body.find_last_of(kWordBreaks);
        const size_t firstKept = body.find_first_not_of(kWordBreaks);
        if (lastBreak != std::string_view::npos && firstKept != std::string_view::npos && lastBreak > firstKept) {
            body = body.substr(0, lastBreak);
            while (!body.empty() && kWordBreaks.find(body.back()) != std::string_view::npos) body.remove_suffix(1);
        } else if (!body.empty()) {
            body.remove_suffix(1);
        }
        text = std::string(body) + std::string(kDots);
    }
    return text;
}

}  // namespace yx::gdi
