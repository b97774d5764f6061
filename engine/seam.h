// A call one area of the engine makes into another. A seam has no default: the engine gives
// every one when it composes its areas (engine_seams.cpp), so a forgotten seam does not
// compile, and an empty function given in its place stops the program at once, naming the
// place it was given at.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/kit/required.h"

namespace yx::engine {

template <class Signature>
class Seam;

template <class R, class... Args>
class Seam<R(Args...)> {
public:
    Seam() = delete;
    Seam(std::nullptr_t) = delete;
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Seam> && std::is_invocable_r_v<R, F&, Args...>)
    // The place is taken with the compilers' builtins: the fuzz configuration's clang has no
    // std::source_location over this standard library.
    Seam(F&& f, const char* file = __builtin_FILE(), int line = __builtin_LINE()) : call_(std::forward<F>(f)) {
        if (!call_)
            kit::stopIncomplete("the engine seam given at " + std::string(file) + ":" + std::to_string(line) +
                                " is an empty function");
    }

    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }

private:
    std::function<R(Args...)> call_;
};

}  // namespace yx::engine
