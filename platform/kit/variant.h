// Variant: the dynamically typed value passed through dispatch calls, element fields and
// "Input #" reads. Coercions follow the language's rules (Empty reads as 0 or ""), and each
// one that can fail returns a Status and leaves its target unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/kit/currency.h"
#include "platform/kit/numbers.h"
#include "platform/kit/status.h"
#include "platform/kit/text.h"

namespace yx::kit {

class Variant {
  public:
    // The order matches the alternatives of Storage.
    enum class Kind { Empty, Integer, Long, Single, Double, String, Boolean, Currency, Pointer, Array };
    using Array = std::vector<Variant>;

    Variant() = default;
    static Variant integer(Integer v) { return Variant(std::in_place_index<1>, v); }
    static Variant fromLong(Long v) { return Variant(std::in_place_index<2>, v); }
    static Variant single(Single v) { return Variant(std::in_place_index<3>, v); }
    static Variant fromDouble(Double v) { return Variant(std::in_place_index<4>, v); }
    static Variant string(std::string v) { return Variant(std::in_place_index<5>, std::move(v)); }
    static Variant boolean(bool v) { return Variant(std::in_place_index<6>, v); }
    static Variant currency(Currency v) { return Variant(std::in_place_index<7>, v); }
    // An address handed through a dispatch call; pointer-sized, never narrowed to a Long.
    static Variant pointer(std::intptr_t v) { return Variant(std::in_place_index<8>, v); }
    static Variant array(Array v) { return Variant(std::in_place_index<9>, std::move(v)); }

    // Convenience constructors for the common kinds.
    Variant(Integer v) : v_(std::in_place_index<1>, v) {}  // NOLINT: implicit like the language
    Variant(Long v) : v_(std::in_place_index<2>, v) {}     // NOLINT
    Variant(Double v) : v_(std::in_place_index<4>, v) {}   // NOLINT
    Variant(std::string v) : v_(std::in_place_index<5>, std::move(v)) {}         // NOLINT
    Variant(std::string_view v) : v_(std::in_place_index<5>, std::string(v)) {}  // NOLINT
    Variant(const char* v) : v_(std::in_place_index<5>, std::string(v)) {}       // NOLINT
    Variant(Currency v) : v_(std::in_place_index<7>, v) {}                       // NOLINT
    // A bool would silently become the Long 1; Booleans are made with boolean() (true = -1).
    Variant(bool) = delete;

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNumeric() const;  // Integer, Long, Single, Double, Boolean, Currency, Pointer
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }

    // Direct access. Another kind reads as "", an empty array or 0 rather than faulting; the
    // writable arrayRef first turns a non-array into an empty array.
    const std::string& stringRef() const;
    const Array& arrayRef() const;
    Array& arrayRef();
    std::intptr_t pointerValue() const;

    // Coercions (CInt, CLng, CSng, CDbl, CCur, CBool, CStr). Empty gives 0, False or "";
    // text converts only when it is a whole number in the language's notation (blanks around
    // it allowed, "&H"/"&O" accepted); Boolean text "True"/"False" converts to numbers too.
    Status toInteger(Integer& out) const;
    Status toLong(Long& out) const;
    Status toSingle(Single& out) const;
    Status toDouble(Double& out) const;
    Status toCurrency(Currency& out) const;
    Status toBoolean(Boolean& out) const;
    Status toText(std::string& out) const;
    Status toPointer(std::intptr_t& out) const;

    // Lenient forms for places where a failure should read as the neutral value.
    Long longOr(Long fallback) const;
    double doubleOr(double fallback) const;
    std::string textOr(std::string_view fallback) const;

    // Comparison as the language compares two Variants: -1, 0 or 1 in `out`. Two numbers
    // compare as numbers; two texts as text (case per `mode`); Empty is 0 against a number
    // and "" against a text; a number against a text compares as numbers when the text is
    // a number, otherwise the number is the smaller. Arrays do not compare.
    static Status compare(const Variant& a, const Variant& b, int& out, Compare mode = Compare::Binary);

    // Same kind and same value (arrays element by element); no coercion.
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

  private:
    using Storage = std::variant<std::monostate, Integer, Long, Single, Double, std::string, bool, Currency,
                                 std::intptr_t, Array>;
    template <std::size_t I, class T>
    Variant(std::in_place_index_t<I> i, T&& v) : v_(i, std::forward<T>(v)) {}

    Storage v_;
};

}  // namespace yx::kit
