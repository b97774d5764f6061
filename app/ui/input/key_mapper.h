// The key mapper of the pad-key poll: sixteen named keys (and the keypad's four operators)
// to their main and keypad virtual keys, asked through the shared asynchronous key state.
// A name without a key (e.g. "ENTER") is virtual key 0, which never reports a press.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace yx::ui::input {

// The asynchronous key state of a virtual key: high bit while held, 1 when pressed since the
// previous query (which this query clears).
using AsyncKeyState = std::function<int16_t(int vk)>;

struct NamedKey {
    std::string_view name;
    int mainKey;    // 0: none
    int keypadKey;  // 0: none
};

// The table entry of a name (case-insensitive), or one with both keys 0.
NamedKey namedKey(std::string_view name);

class KeyMapper {
  public:
    // Default: the windows layer's shared key state.
    KeyMapper();
    // Another key state (a test's scripted keys); refuses an empty one by name.
    explicit KeyMapper(AsyncKeyState state);

    // TasteGedrueckt: true when either key is held now or was pressed and released since
    // the previous query; asking clears the pressed-since bit of both keys.
    bool TasteGedrueckt(std::string_view name) const;
    // ClearTasten: asks the pad keys "0".."9", "E", "D", "C", "R", "F", "V" and the keypad's
    // "/", "*", "-", "+" in this order and discards the answers.
    void ClearTasten() const;

  private:
    int16_t ask(int vk) const;

    AsyncKeyState state_;
};

// The pad-key names in the order ClearTasten asks them: the sixteen keys, then the keypad's
// operators, which play pads as well.
inline constexpr std::string_view kPadKeyNames[20] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                      "E", "D", "C", "R", "F", "V", "/", "*", "-", "+"};

}  // namespace yx::ui::input
