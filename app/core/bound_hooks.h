// A part handed a struct of its neighbours' hooks when it is built refuses an empty member
// right there, naming it, so a connection the program's composition forgot fails at start-up
// instead of doing nothing at a user's click.
#pragma once

#include "platform/kit/required.h"

namespace yx::core {

using UnboundHook = kit::UnboundHook;
using kit::HookEntry;
using kit::requireAll;

}  // namespace yx::core
