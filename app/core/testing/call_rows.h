// The expected rows of a call log, built from the named elements and page bits: callRow("Plotpassiv",
// Element::EraseButton) is the row "Plotpassiv(36)", so an expected row names its element and a
// renumbered element fails the test by its name, not by a stale number in a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/element_ids.h"
#include "app/core/text_slots.h"

namespace yx::core::testing {

inline std::string callArgument(Element e) {
    return std::to_string(elementNumber(e));
}
inline std::string callArgument(PageBit bit) {
    return std::to_string(pageBitNumber(bit));
}
inline std::string callArgument(TextSlot slot) {
    return std::to_string(slotNumber(slot));
}
inline std::string callArgument(int64_t number) {
    return std::to_string(number);
}
inline std::string callArgument(std::string_view text) {
    return std::string(text);
}

// "name(a,b,...)": the row a recording port logs for a call; each argument an element, a page
// bit, a number or a text.
template <typename... Arguments>
std::string callRow(std::string_view name, Arguments... arguments) {
    std::string row(name);
    row += '(';
    bool first = true;
    ((row += first ? "" : ",", row += callArgument(arguments), first = false), ...);
    row += ')';
    return row;
}

// "name(element=value)": the row a recording port logs for an element's value or slider.
inline std::string valueRow(std::string_view name, Element e, int64_t value) {
    return std::string(name) + "(" + callArgument(e) + "=" + callArgument(value) + ")";
}

// "MeldungsBox(text,kind,title)": the row of the program's message box, its text and title
// slots named.
inline std::string boxRow(TextSlot text, uint32_t kind, TextSlot title) {
    return callRow("MeldungsBox", text, int64_t{kind}, title);
}

}  // namespace yx::core::testing
