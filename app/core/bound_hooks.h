// A part handed a struct of its neighbours' hooks when it is built refuses an empty member
// right there, naming it, so a connection the program's composition forgot fails at start-up
// instead of doing nothing at a user's click.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/kit/required.h"

namespace yx::core {

using UnboundHook = kit::UnboundHook;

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

}  // namespace yx::core
