// Hooks a part cannot work without are given when the part is built. The part checks them in
// its constructor, so a composition that forgets one fails at start with the hook's name
// instead of running with an operation that silently does nothing.
#pragma once

#include <initializer_list>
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

// One member of a hook struct: its name and whether it holds a callable.
struct HookEntry {
    template <class F>
    HookEntry(std::string_view memberName, const F& hook)
        : name(memberName), bound(static_cast<bool>(hook)) {}
    std::string_view name;
    bool bound;
};

// Throws UnboundHook "<owner>.<member> is not connected" for the first empty member.
inline void requireAll(std::string_view owner, std::initializer_list<HookEntry> hooks) {
    for (const HookEntry& h : hooks)
        if (!h.bound) throw UnboundHook(owner, h.name);
}

// A gap in the composition found only when it is used (a slot called with nothing plugged
// in, a part reached before it exists): "r_yaxo3d: the program is incomplete: <what>" goes to
// the error stream and the process ends, so the gap is found, never skipped.
[[noreturn]] void stopIncomplete(std::string_view what);

}  // namespace yx::kit
