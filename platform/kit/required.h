// Hooks a part cannot work without are given when the part is built. The part checks them in
// its constructor, so a composition that forgets one fails at start with the hook's name
// instead of running with an operation that silently does nothing.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace yx::kit {

class UnboundHook : public std::logic_error {
  public:
    UnboundHook(std::string_view owner, std::string_view member)
        : std::logic_error(std::string(owner) + "." + std::string(member) + " is not connected") {}
};

// Throws UnboundHook naming owner.member when hook (a std::function, slot or pointer) is empty.
template <class Hook>
void requireHook(const Hook& hook, std::string_view owner, std::string_view member) {
    if (!static_cast<bool>(hook)) throw UnboundHook(owner, member);
}

}  // namespace yx::kit
