// The failure convention: a step reports an explicit Status; callers absorb a failed step
// and go on, keeping the first failure for later inspection (the Err of a routine that
// resumes after errors). Nothing here throws.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

namespace yx::kit {

class Status {
  public:
    constexpr Status() = default;
    static constexpr Status ok() { return Status(); }
    // `reason` must outlive the status: pass a string literal.
    static constexpr Status failed(std::string_view reason) {
        return Status(reason.empty() ? "failed" : reason);
    }

    constexpr bool isOk() const { return reason_.empty(); }
    constexpr bool isFailed() const { return !reason_.empty(); }
    constexpr explicit operator bool() const { return isOk(); }
    constexpr std::string_view reason() const { return reason_; }

  private:
    constexpr explicit Status(std::string_view reason) : reason_(reason) {}
    std::string_view reason_;
};

// Frequent reasons, shared so that callers can compare them.
inline constexpr std::string_view kOverflow = "overflow";
inline constexpr std::string_view kDivisionByZero = "division by zero";
inline constexpr std::string_view kTypeMismatch = "type mismatch";
inline constexpr std::string_view kPastEnd = "input past end";
inline constexpr std::string_view kNotFound = "not found";
inline constexpr std::string_view kDuplicateKey = "key already present";
inline constexpr std::string_view kBadIndex = "index out of range";

// Runs steps one after the other; a failed step is absorbed and the next one runs.
// The first failure is kept, the most recent one too, and how many steps failed.
//
//   Steps s;
//   s(addChecked32(a, b, sum));
//   s([&] { return loadPicture(name); });
//   if (s.failed()) log(s.first().reason());
class Steps {
  public:
    // A finished step's result.
    Steps& operator()(Status st) {
        record(st);
        return *this;
    }
    // A step to run now: a callable returning Status (or nothing, for a step that cannot fail).
    template <class F>
    requires std::is_invocable_v<F> Steps& operator()(F&& step) {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(step)();
        } else {
            record(std::forward<F>(step)());
        }
        return *this;
    }

    bool failed() const { return failures_ > 0; }
    int failures() const { return failures_; }
    Status first() const { return first_; }
    Status last() const { return last_; }
    // Clears the recorded failures (Err.Clear).
    void clear() { *this = Steps(); }

  private:
    void record(Status st) {
        if (st.isOk()) return;
        if (failures_ == 0) first_ = st;
        last_ = st;
        ++failures_;
    }

    Status first_;
    Status last_;
    int failures_ = 0;
};

}  // namespace yx::kit
