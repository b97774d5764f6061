/*
 * Maps pad-key names to virtual keys and polls them. namedKey looks a name up in a fixed table,
 * and KeyMapper asks the key-state callback about that entry's main and keypad keys. ClearTasten
 * polls each pad key once only to consume pending pressed-since bits.
 */
#include "app/ui/input/key_mapper.h"

#include <array>
#include <iterator>

#include "platform/gui/gui.h"
#include "platform/kit/required.h"

namespace yx::ui::input {
namespace {

// Digits have both a main and a keypad key, letters only a main key, and the operators only a
// keypad key; 0 marks an absent key.
constexpr NamedKey kKeys[] = {
    {"1", 49, 97},  {"2", 50, 98},  {"3", 51, 99},  {"4", 52, 100}, {"5", 53, 101}, {"6", 54, 102},
    {"7", 55, 103}, {"8", 56, 104}, {"9", 57, 105}, {"0", 48, 96},  {"E", 69, 0},   {"D", 68, 0},
    {"C", 67, 0},   {"R", 82, 0},   {"F", 70, 0},   {"V", 86, 0},   {"/", 0, 111},  {"*", 0, 106},
    {"-", 0, 109},  {"+", 0, 107},
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// A negative state has the high bit set (held now); exactly 1 is the pressed-since bit alone.
bool reports(int16_t state) { return state < 0 || state == 1; }

}  // namespace

NamedKey namedKey(std::string_view name) {
    if (name.size() == 1) {  // every name but "ENTER": one character, found by a table
        // Built once on first use: each character byte maps to its row index, or -1 where there is
        // no row. The 20 rows fit in int8_t.
        static const std::array<int8_t, 256> byChar = [] {
            std::array<int8_t, 256> t;
            t.fill(-1);
            for (size_t i = 0; i < std::size(kKeys); ++i)
                t[static_cast<unsigned char>(kKeys[i].name[0])] = static_cast<int8_t>(i);
            return t;
        }();
        // upper folds ASCII lowercase, so "e" finds row "E".
        const int8_t i = byChar[static_cast<unsigned char>(upper(name[0]))];
        // A miss returns the caller's own name view, valid only as long as the caller's string.
        return i < 0 ? NamedKey{name, 0, 0} : kKeys[static_cast<size_t>(i)];
    }
    // Every table name is one character and sameName compares lengths first, so a longer or empty
    // name always ends at the zero-key result.
    for (const NamedKey& k : kKeys)
        if (sameName(k.name, name)) return k;
    return {name, 0, 0};
}

KeyMapper::KeyMapper() : state_([](int vk) { return gui::getAsyncKeyState(vk); }) {}

KeyMapper::KeyMapper(AsyncKeyState state) : state_(std::move(state)) {
    kit::requireHook(state_, "KeyMapper", "state");
}

int16_t KeyMapper::ask(int vk) const {
    return state_(vk);
}

bool KeyMapper::TasteGedrueckt(std::string_view name) const {
    const NamedKey k = namedKey(name);
    // Both keys are asked, so both pressed-since bits are consumed.
    const bool main = k.mainKey != 0 && reports(ask(k.mainKey));
    const bool keypad = k.keypadKey != 0 && reports(ask(k.keypadKey));
    return main || keypad;
}

void KeyMapper::ClearTasten() const {
    for (std::string_view name : kPadKeyNames) (void)TasteGedrueckt(name);
}

}  // namespace yx::ui::input
