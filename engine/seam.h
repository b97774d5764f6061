// A call one area of the engine makes into another. A seam has no default: the engine gives
// every one when it composes its areas (engine_seams.cpp), so a forgotten seam does not
// compile, and an empty function given in its place is refused at once.
#pragma once

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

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
    Seam(F&& f) : call_(std::forward<F>(f)) {
        if (!call_) throw std::invalid_argument("an engine seam was given an empty function");
    }

    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }

private:
    std::function<R(Args...)> call_;
};

}  // namespace yx::engine
