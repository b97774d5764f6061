/*
 * Implements the runtime half of the dispatch tables: printable names for the type enums, the case
 * fold for member names, lookup of an interface's members by id and by name, the checked call into
 * a member's thunk, trailing defaults, the stock event signatures, and conversions between Value
 * and the parameter types. ClassBuilder fills an InterfaceInfo's members, and finish() must run
 * before find() or idOfName(), because find() binary-searches the sorted vector and idOfName()
 * reads the name index that finish() builds. Late-bound calls by name resolve the id through the
 * object's TypeInfo and then go through Object::invoke.
 */
#include "platform/com/dispatch.h"

#include <algorithm>

#include "platform/kit/text.h"

namespace yx::com {

const char* varTypeName(VarType t) {
    switch (t) {
        case VarType::Void: return "void";
        case VarType::I2: return "I2";
        case VarType::I4: return "I4";
        case VarType::R4: return "R4";
        case VarType::R8: return "R8";
        case VarType::Bool: return "VARIANT_BOOL";
        case VarType::Bool32: return "BOOL";
        case VarType::Bstr: return "BSTR";
        case VarType::Currency: return "CY";
        case VarType::Variant: return "VARIANT";
        case VarType::Object: return "IDispatch*";
        case VarType::Pointer: return "INT_PTR";
    }
    return "?";
}

const char* eventThreadName(EventThread t) {
    switch (t) {
        case EventThread::Caller: return "caller";
        case EventThread::UserInterface: return "user interface";
        case EventThread::Worker: return "worker";
    }
    return "?";
}

// Both finish() and idOfName() fold with kit::lowerChar, so a lookup matches whatever case the
// declaration used.
std::string foldName(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = kit::lowerChar(c);
    return s;
}

void InterfaceInfo::finish() {
    // Sorted by id so that lookups by id are a binary search; get and put of one property
    // stay next to each other.
    std::stable_sort(members.begin(), members.end(),
                     [](const MemberInfo& a, const MemberInfo& b) { return a.id < b.id; });
    // Clearing lets finish() run again without stale names. emplace keeps the first id met in id
    // order, so a property's get and put, which share name and id, leave one entry.
    byName_.clear();
    for (const MemberInfo& m : members) byName_.emplace(foldName(m.name), m.id);
}

// lower_bound finds the first member with this id, then the loop returns the first one whose kind
// bits meet the mask. Example: property id 3 is stored as get then put, so find(3, PropertyPut)
// skips the get and returns the put.
const MemberInfo* InterfaceInfo::find(DispId id, unsigned kind) const {
    auto it = std::lower_bound(members.begin(), members.end(), id,
                               [](const MemberInfo& m, DispId v) { return m.id < v; });
    for (; it != members.end() && it->id == id; ++it) {
        if (it->kind & kind) return &*it;
    }
    return nullptr;
}

DispId InterfaceInfo::idOfName(std::string_view name) const {
    // Fold into a small buffer: names are short, and this runs on every late-bound call.
    char buf[64];
    std::string big;
    std::string_view key;
    // A name of up to 64 characters, 64 included, is folded into buf; a longer one goes through
    // foldName.
    if (name.size() <= sizeof buf) {
        for (size_t i = 0; i < name.size(); ++i) buf[i] = kit::lowerChar(name[i]);
        key = std::string_view(buf, name.size());
    } else {
        big = foldName(name);
        key = big;
    }
    auto it = byName_.find(std::string(key));
    return it == byName_.end() ? kDispIdUnknown : it->second;
}

Status invokeTable(const InterfaceInfo& table, void* self, DispId id, unsigned kind, std::span<Value> args,
                   Value* result) {
    const MemberInfo* m = table.find(id, kind);
    // Events are stored with a null thunk, so an event id reached through the dispatch table also
    // fails here.
    if (!m || !m->thunk) return Status::failed(kMemberNotFound);
    // Fewer arguments than parameters is allowed: takeArg supplies the default of each left-out
    // optional parameter or fails with kArgumentNotOptional.
    if (args.size() > m->params.size()) return Status::failed(kWrongArgumentCount);
    return m->thunk(self, *m, args, result);
}

// Values align with the last parameters. Example: params (a, b) with defaults({0}) gives n=1 and
// first=1, so only b becomes optional, with default 0. With three values for two parameters, n=2
// and the first value is skipped.
MemberEditor& MemberEditor::defaults(std::initializer_list<Value> values) {
    size_t n = std::min(values.size(), m_.params.size());
    size_t first = m_.params.size() - n;
    auto it = values.begin() + (values.size() - n);
    for (size_t i = first; i < m_.params.size(); ++i, ++it) {
        m_.params[i].optional = true;
        m_.params[i].defaultValue = *it;
    }
    return *this;
}

// Stock events get a null thunk like declared events. KeyCode and KeyAscii are by reference so
// that sinks can change them. An id outside the stock set returns without adding anything.
void addStockEvent(InterfaceInfo& events, DispId id) {
    auto p = [](const char* n, VarType t, bool byRef = false) { return ParamInfo{n, t, byRef}; };
    MemberInfo m{id, "", Method, VarType::Void, {}, nullptr};
    switch (id) {
        case kDispIdKeyDown:
        case kDispIdKeyUp:
            m.name = id == kDispIdKeyDown ? "KeyDown" : "KeyUp";
            m.params = {p("KeyCode", VarType::I2, true), p("Shift", VarType::I2)};
            break;
        case kDispIdKeyPress:
            m.name = "KeyPress";
            m.params = {p("KeyAscii", VarType::I2, true)};
            break;
        case kDispIdClick: m.name = "Click"; break;
        case kDispIdDblClick: m.name = "DblClick"; break;
        case kDispIdMouseDown:
        case kDispIdMouseMove:
        case kDispIdMouseUp:
            m.name = id == kDispIdMouseDown ? "MouseDown" : id == kDispIdMouseMove ? "MouseMove" : "MouseUp";
            m.params = {p("Button", VarType::I2), p("Shift", VarType::I2), p("x", VarType::I4),
                        p("y", VarType::I4)};
            break;
        default: return;
    }
    events.members.push_back(std::move(m));
}

namespace detail {
namespace {
// An object argument where a plain value is wanted, or the reverse, is a type mismatch.
template <class F>
Status plain(const Value& v, F&& convert) {
    // Rejecting objects here means each conversion below only ever sees a plain variant.
    if (v.isObject()) return Status::failed(kit::kTypeMismatch);
    return convert(v.variant());
}
}  // namespace

Status fromValue(const Value& v, int16_t& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toInteger(out); });
}
Status fromValue(const Value& v, int32_t& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toLong(out); });
}
Status fromValue(const Value& v, float& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toSingle(out); });
}
Status fromValue(const Value& v, double& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toDouble(out); });
}
Status fromValue(const Value& v, VBool& out) {
    return plain(v, [&](const kit::Variant& x) {
        kit::Boolean b = 0;
        Status st = x.toBoolean(b);
        // out is written only when the conversion succeeded; on failure it keeps its earlier
        // value.
        if (st) out.value = b != 0;
        return st;
    });
}
Status fromValue(const Value& v, Bool32& out) {
    // Bool32 accepts the same inputs as VBool and differs only in how toValue writes it back.
    VBool b;
    Status st = fromValue(v, b);
    if (st) out.value = b.value;
    return st;
}
Status fromValue(const Value& v, std::string& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toText(out); });
}
Status fromValue(const Value& v, kit::Currency& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toCurrency(out); });
}
Status fromValue(const Value& v, std::intptr_t& out) {
    return plain(v, [&](const kit::Variant& x) { return x.toPointer(out); });
}
Status fromValue(const Value& v, kit::Variant& out) {
    return plain(v, [&](const kit::Variant& x) {
        out = x;
        return Status::ok();
    });
}
Status fromValue(const Value& v, Value& out) {
    out = v;
    return Status::ok();
}
Status fromValue(const Value& v, Ref<Object>& out) {
    // Nothing (an Empty value) is a valid object reference; anything else must be an object.
    if (!v.isObject() && !v.variant().isEmpty()) return Status::failed(kNotAnObject);
    out = v.object();
    return Status::ok();
}

Value toValue(int16_t v) { return kit::Variant::integer(v); }
Value toValue(int32_t v) { return kit::Variant::fromLong(v); }
Value toValue(float v) { return kit::Variant::single(v); }
Value toValue(double v) { return kit::Variant::fromDouble(v); }
Value toValue(VBool v) { return kit::Variant::boolean(v.value); }
// Bool32 goes out as the Long 1 or 0, while VBool goes out as an automation Boolean.
Value toValue(Bool32 v) { return kit::Variant::fromLong(v.value ? 1 : 0); }
Value toValue(const std::string& v) { return kit::Variant::string(v); }
Value toValue(kit::Currency v) { return kit::Variant::currency(v); }
Value toValue(std::intptr_t v) { return kit::Variant::pointer(v); }
Value toValue(const kit::Variant& v) { return v; }
Value toValue(const Value& v) { return v; }
Value toValue(const Ref<Object>& v) { return Value(v); }

}  // namespace detail

// ---- late-bound calls ----

Status Object::idOfName(std::string_view name, DispId& out) const {
    const TypeInfo* t = typeInfo();
    // An object without type information has no names, so every name lookup fails with
    // kMemberNotFound and out is left untouched.
    DispId id = t ? t->dispatch.idOfName(name) : kDispIdUnknown;
    if (id == kDispIdUnknown) return Status::failed(kMemberNotFound);
    out = id;
    return Status::ok();
}

Status callByName(Object& obj, std::string_view name, std::span<Value> args, Value* result, unsigned kind) {
    DispId id = 0;
    // A failed name lookup returns its status without calling invoke.
    if (Status st = obj.idOfName(name, id); st.isFailed()) return st;
    return obj.invoke(id, kind, args, result);
}

Status getProperty(Object& obj, std::string_view name, Value& result) {
    // Method is part of the mask so that a parameterless method also answers a property read.
    return callByName(obj, name, {}, &result, PropertyGet | Method);
}

Status putProperty(Object& obj, std::string_view name, Value value) {
    // The value is the single argument, which fieldPutThunk reads as args.back().
    return callByName(obj, name, std::span<Value>(&value, 1), nullptr, PropertyPut);
}

}  // namespace yx::com
