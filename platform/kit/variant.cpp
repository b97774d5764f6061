/*
 * Implements Variant's accessors, coercions and comparison over Storage, whose std::get indexes
 * follow the Kind order (5 String, 7 Currency, 8 Pointer, 9 Array). Most coercions go through
 * numericValue, which parses text and hands the numeric kinds to doubleOr. doubleOr in turn sends
 * Empty, String and Array back to numericValue; each handles the other's cases, so the two never
 * loop. Currency takes exact paths where a double could lose digits.
 */
#include "platform/kit/variant.h"

#include <cmath>
#include <limits>

#include "platform/kit/number_text.h"
#include "platform/kit/text.h"

namespace yx::kit {

namespace {

// Boolean words that the text coercions accept besides numbers.
bool booleanWord(std::string_view s, bool& out) {
    // Blanks around the word are allowed and case is ignored, so " true " reads as true; any other
    // text leaves out unchanged.
    s = trim(s);
    if (equalText(s, "True"))
        out = true;
    else if (equalText(s, "False"))
        out = false;
    else
        return false;
    return true;
}

// Numeric value of a variant as a double, for every kind but Array. Currency and pointers
// are exact below 2^53, which covers every value that is converted further.
Status numericValue(const Variant& v, double& out) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
            out = 0;
            return Status::ok();
        case Variant::Kind::String: {
            bool b = false;
            if (booleanWord(v.stringRef(), b)) {
                // True counts as -1, so the text "True" converts to -1 and "False" to 0.
                out = b ? -1.0 : 0.0;
                return Status::ok();
            }
            return parseNumber(v.stringRef(), out);
        }
        case Variant::Kind::Array:
            return Status::failed(kTypeMismatch);
        default:
            break;
    }
    // Only the numeric kinds reach here, and doubleOr returns them from its own switch without
    // calling back.
    out = v.doubleOr(0);
    return Status::ok();
}

}  // namespace

const std::string& Variant::stringRef() const {
    // A function-local static gives a non-string a reference that stays valid after the call.
    static const std::string kNone;
    const std::string* p = std::get_if<5>(&v_);
    return p ? *p : kNone;
}

const Variant::Array& Variant::arrayRef() const {
    static const Array kNone;
    const Array* p = std::get_if<9>(&v_);
    return p ? *p : kNone;
}

Variant::Array& Variant::arrayRef() {
    // Writing through this on a non-array throws away the old value, so a String becomes an empty
    // Array.
    if (!isArray()) v_.emplace<9>();
    return *std::get_if<9>(&v_);
}

std::intptr_t Variant::pointerValue() const {
    const std::intptr_t* p = std::get_if<8>(&v_);
    return p ? *p : 0;
}

bool Variant::isNumeric() const {
    switch (kind()) {
        case Kind::Empty:
        case Kind::String:
        case Kind::Array:
            return false;
        default:
            return true;
    }
}

Status Variant::toLong(Long& out) const {
    switch (kind()) {
        // Currency and Pointer convert with their own toLong rather than through a double, which
        // could round values above 2^53.
        case Kind::Currency:
            return std::get<7>(v_).toLong(out);
        case Kind::Pointer:
            return yx::kit::toLong(std::get<8>(v_), out);
        default:
            break;
    }
    double d = 0;
    if (Status s = numericValue(*this, d); !s) return s;
    return roundToLong(d, out);
}

Status Variant::toInteger(Integer& out) const {
    Long l = 0;
    // Goes through Long first, so text, Booleans and Currency all get Long's rounding before
    // toInteger narrows the result.
    if (Status s = toLong(l); !s) return s;
    return yx::kit::toInteger(l, out);
}

Status Variant::toDouble(Double& out) const {
    return numericValue(*this, out);
}

Status Variant::toSingle(Single& out) const {
    double d = 0;
    if (Status s = numericValue(*this, d); !s) return s;
    // Only magnitudes beyond float's largest finite value fail: 1e39 gives kOverflow, while
    // smaller values are cast and may lose precision.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Status::failed(kOverflow);
    out = static_cast<Single>(d);
    return Status::ok();
}

Status Variant::toCurrency(Currency& out) const {
    switch (kind()) {
        case Kind::Currency:
            out = std::get<7>(v_);
            return Status::ok();
        case Kind::Integer:
            out = Currency(std::get<1>(v_));
            return Status::ok();
        case Kind::Long:
            out = Currency(std::get<2>(v_));
            return Status::ok();
        default:
            break;
    }
    double d = 0;
    if (Status s = numericValue(*this, d); !s) return s;
    return Currency::fromDouble(d, out);
}

Status Variant::toBoolean(Boolean& out) const {
    if (kind() == Kind::Boolean) {
        out = yx::kit::toBoolean(std::get<6>(v_));
        return Status::ok();
    }
    double d = 0;
    if (Status s = numericValue(*this, d); !s) return s;
    // Any nonzero value is True: 0.5, -1 and the text "12" give True, while "0" and Empty give
    // False.
    out = yx::kit::toBoolean(d != 0);
    return Status::ok();
}

Status Variant::toText(std::string& out) const {
    switch (kind()) {
        case Kind::Empty:
            out.clear();
            break;
        case Kind::Integer:
            // Integer is widened so it shares cstr's Long form; Booleans below become True/False,
            // not the #TRUE# form that TextOutput writes.
            out = cstr(Long{std::get<1>(v_)});
            break;
        case Kind::Long:
            out = cstr(std::get<2>(v_));
            break;
        case Kind::Single:
            out = cstrSingle(std::get<3>(v_));
            break;
        case Kind::Double:
            out = cstr(std::get<4>(v_));
            break;
        case Kind::String:
            out = std::get<5>(v_);
            break;
        case Kind::Boolean:
            out = std::get<6>(v_) ? "True" : "False";
            break;
        case Kind::Currency:
            out = cstr(std::get<7>(v_));
            break;
        case Kind::Pointer:
            out = cstr(static_cast<std::int64_t>(std::get<8>(v_)));
            break;
        case Kind::Array:
            return Status::failed(kTypeMismatch);
    }
    return Status::ok();
}

Status Variant::toPointer(std::intptr_t& out) const {
    if (kind() == Kind::Pointer) {
        out = std::get<8>(v_);
        return Status::ok();
    }
    // Any other kind goes through toLong, so the text "12" gives 12.
    Long l = 0;
    if (Status s = toLong(l); !s) return s;
    out = l;
    return Status::ok();
}

Status Variant::compare(const Variant& a, const Variant& b, int& out, Compare mode) {
    if (a.isArray() || b.isArray()) return Status::failed(kTypeMismatch);
    const auto sign = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    const bool aText = a.isString();
    const bool bText = b.isString();
    if (aText && bText) {
        out = compareText(a.stringRef(), b.stringRef(), mode);
        return Status::ok();
    }
    if (aText != bText) {
        const Variant& text = aText ? a : b;
        const Variant& other = aText ? b : a;
        if (other.isEmpty()) {
            // Empty stands for "" on its own side: a = "abc", b = Empty compares "abc" with "" and
            // gives 1.
            out = compareText(aText ? text.stringRef() : "", aText ? "" : text.stringRef(), mode);
            return Status::ok();
        }
        double t = 0;
        // A numeric text compares as a double: a = "10", b = 9 gives 1, and a = "x", b = 5 also
        // gives 1.
        if (!parseNumber(text.stringRef(), t)) {
            out = aText ? 1 : -1;  // a number sorts before a text that is not one
            return Status::ok();
        }
        const double n = other.doubleOr(0);
        out = aText ? sign(t, n) : sign(n, t);
        return Status::ok();
    }
    if (a.kind() == Kind::Currency && b.kind() == Kind::Currency) {
        const Currency x = std::get<7>(a.v_);
        const Currency y = std::get<7>(b.v_);
        out = x < y ? -1 : (y < x ? 1 : 0);  // exact, beyond the precision of a double
        return Status::ok();
    }
    // Only two non-text values reach here, with Empty reading as 0: Empty against 3 gives -1, and
    // True (-1) against 0 gives -1.
    out = sign(a.doubleOr(0), b.doubleOr(0));
    return Status::ok();
}

Long Variant::longOr(Long fallback) const {
    Long l = fallback;
    return toLong(l) ? l : fallback;
}

double Variant::doubleOr(double fallback) const {
    switch (kind()) {
        case Kind::Integer:
            return std::get<1>(v_);
        case Kind::Long:
            return std::get<2>(v_);
        case Kind::Single:
            return std::get<3>(v_);
        case Kind::Double:
            return std::get<4>(v_);
        case Kind::Boolean:
            return std::get<6>(v_) ? -1.0 : 0.0;
        case Kind::Currency:
            return std::get<7>(v_).toDouble();
        case Kind::Pointer:
            return static_cast<double>(std::get<8>(v_));
        default:
            break;
    }
    // Empty yields 0 here rather than the fallback, because numericValue succeeds for it; only
    // unparsable text and arrays return the fallback.
    double d = fallback;
    return numericValue(*this, d) ? d : fallback;
}

std::string Variant::textOr(std::string_view fallback) const {
    std::string s;
    // Only an Array fails toText, so every other kind ignores the fallback.
    return toText(s) ? s : std::string(fallback);
}

}  // namespace yx::kit
