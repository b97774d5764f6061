// Dispatch tables generated from C++ declarations. A class lists its members once, in a
// static describe() function, with their dispatch ids and names; parameter and result
// types come from the member functions themselves:
//
//   class Counter : public com::Dispatchable<Counter> {
//     public:
//       static void describe(com::ClassBuilder<Counter>& c) {
//           c.names("_DCounter", "_DCounterEvents");
//           c.method<&Counter::add>(1, "Add", {"a", "b"}).defaults({0});  // b is optional
//           c.method<&Counter::swap>(2, "Swap", {"x"});                     // long& x: by reference
//           c.property<&Counter::enabled_>(3, "Enabled");                   // get and put
//           c.event(1, "Changed", {{"value", com::VarType::I4}});
//       }
//       int32_t add(int16_t a, int16_t b);
//       void swap(int32_t& x);
//       com::VBool enabled_;
//   };
//
// Parameter types: int16_t (Integer), int32_t (Long), float, double, std::string, VBool
// (automation Boolean, true = -1), Bool32 (a control's BOOL, true = 1), kit::Currency,
// std::intptr_t (an address, pointer-sized), kit::Variant, Value and Ref<Object>. A
// non-const reference parameter is by reference. A member may return kit::Status to fail.
// Arguments convert with the language's coercions ("12" reaches an Integer as 12, "x" is a
// type mismatch, 40000 an overflow); a failed conversion fails the call before the member runs.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/events.h"
#include "platform/com/object.h"

namespace yx::com {

enum class VarType : uint8_t { Void, I2, I4, R4, R8, Bool, Bool32, Bstr, Currency, Variant, Object, Pointer };
const char* varTypeName(VarType t);

// The automation Boolean: reads back as -1 or 0.
struct VBool {
    bool value = false;
    VBool() = default;
    VBool(bool v) : value(v) {}  // NOLINT
    operator bool() const { return value; }
};
// A control's BOOL result: 1 or 0.
struct Bool32 {
    bool value = false;
    Bool32() = default;
    Bool32(bool v) : value(v) {}  // NOLINT
    operator bool() const { return value; }
};

struct ParamInfo {
    std::string name{};
    VarType type = VarType::Variant;
    bool byRef = false;
    bool optional = false;
    Value defaultValue{};
};

// The thread an event is raised on, as the class documents it for its hosts.
enum class EventThread : uint8_t {
    Caller,         // the thread of the host's call that raises it (usually the user-interface thread)
    UserInterface,  // carried to the user-interface thread by send-and-wait
    Worker,         // the control's own worker thread; the sink runs there
};
const char* eventThreadName(EventThread t);

struct MemberInfo;
using Thunk = Status (*)(void* self, const MemberInfo& m, std::span<Value> args, Value* result);

struct MemberInfo {
    DispId id = 0;
    std::string name{};
    unsigned kind = Method;
    VarType result = VarType::Void;
    std::vector<ParamInfo> params{};
    Thunk thunk = nullptr;
    EventThread thread = EventThread::Caller;  // events only
};

// One interface: the dispatch interface or the event interface of a class.
struct InterfaceInfo {
    std::string name;
    std::string iid;  // "{...}" where one is given
    std::vector<MemberInfo> members;

    // The member with this id callable with one of the kinds; null when none.
    const MemberInfo* find(DispId id, unsigned kind) const;
    // The dispatch id of a name (case-insensitive, Windows-1252), or kDispIdUnknown.
    DispId idOfName(std::string_view name) const;
    // Builds the lookup indexes; called once the members are complete.
    void finish();

  private:
    std::unordered_map<std::string, DispId> byName_;
};

struct TypeInfo {
    InterfaceInfo dispatch;
    InterfaceInfo events;
};

// The case fold used for member names.
std::string foldName(std::string_view name);

// Calls member `id` of `self` through the table: argument count checks, then the thunk.
Status invokeTable(const InterfaceInfo& table, void* self, DispId id, unsigned kind, std::span<Value> args,
                   Value* result);

// ---- conversions between Values and parameter types ----
namespace detail {

template <class T>
struct TypeOf;
template <> struct TypeOf<int16_t> { static constexpr VarType value = VarType::I2; };
template <> struct TypeOf<int32_t> { static constexpr VarType value = VarType::I4; };
template <> struct TypeOf<float> { static constexpr VarType value = VarType::R4; };
template <> struct TypeOf<double> { static constexpr VarType value = VarType::R8; };
template <> struct TypeOf<VBool> { static constexpr VarType value = VarType::Bool; };
template <> struct TypeOf<Bool32> { static constexpr VarType value = VarType::Bool32; };
template <> struct TypeOf<std::string> { static constexpr VarType value = VarType::Bstr; };
template <> struct TypeOf<kit::Currency> { static constexpr VarType value = VarType::Currency; };
template <> struct TypeOf<kit::Variant> { static constexpr VarType value = VarType::Variant; };
template <> struct TypeOf<Value> { static constexpr VarType value = VarType::Variant; };
template <> struct TypeOf<Ref<Object>> { static constexpr VarType value = VarType::Object; };
template <> struct TypeOf<std::intptr_t> { static constexpr VarType value = VarType::Pointer; };
template <> struct TypeOf<void> { static constexpr VarType value = VarType::Void; };
template <> struct TypeOf<Status> { static constexpr VarType value = VarType::Void; };

Status fromValue(const Value& v, int16_t& out);
Status fromValue(const Value& v, int32_t& out);
Status fromValue(const Value& v, float& out);
Status fromValue(const Value& v, double& out);
Status fromValue(const Value& v, VBool& out);
Status fromValue(const Value& v, Bool32& out);
Status fromValue(const Value& v, std::string& out);
Status fromValue(const Value& v, kit::Currency& out);
Status fromValue(const Value& v, std::intptr_t& out);
Status fromValue(const Value& v, kit::Variant& out);
Status fromValue(const Value& v, Value& out);
Status fromValue(const Value& v, Ref<Object>& out);

Value toValue(int16_t v);
Value toValue(int32_t v);
Value toValue(float v);
Value toValue(double v);
Value toValue(VBool v);
Value toValue(Bool32 v);
Value toValue(const std::string& v);
Value toValue(kit::Currency v);
Value toValue(std::intptr_t v);
Value toValue(const kit::Variant& v);
Value toValue(const Value& v);
Value toValue(const Ref<Object>& v);

template <class F>
struct MemberFn;
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> : MemberFn<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) noexcept> : MemberFn<R (C::*)(A...)> {};

template <class A>
constexpr bool kByRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// The argument for parameter i: the caller's Value, or the default of a left-out optional.
template <class V>
Status takeArg(const MemberInfo& m, std::span<Value> args, size_t i, V& out) {
    if (i < args.size() && !args[i].isMissing()) return fromValue(args[i], out);
    const ParamInfo& p = m.params[i];
    if (!p.optional) return Status::failed(kArgumentNotOptional);
    if constexpr (std::is_same_v<V, Value>) {
        out = p.defaultValue;
        return Status::ok();
    } else {
        return fromValue(p.defaultValue, out);
    }
}

template <class T, auto M, size_t... I>
Status callMember(void* self, const MemberInfo& m, std::span<Value> args, Value* result, std::index_sequence<I...>) {
    using F = MemberFn<decltype(M)>;
    using Args = typename F::Args;
    (void)args;
    std::tuple<std::decay_t<std::tuple_element_t<I, Args>>...> vals;
    Status st;
    ((st = st.isOk() ? takeArg(m, args, I, std::get<I>(vals)) : st), ...);
    if (st.isFailed()) return st;
    T* obj = static_cast<T*>(self);
    if constexpr (std::is_void_v<typename F::Ret>) {
        (obj->*M)(std::get<I>(vals)...);
    } else if constexpr (std::is_same_v<std::decay_t<typename F::Ret>, Status>) {
        st = (obj->*M)(std::get<I>(vals)...);
        if (st.isFailed()) return st;
    } else {
        Value r = toValue((obj->*M)(std::get<I>(vals)...));
        if (result) *result = std::move(r);
    }
    // By-reference parameters hand the callee's value back to the caller's variable.
    (
        [&] {
            if constexpr (kByRef<std::tuple_element_t<I, Args>>) {
                if (I < args.size() && !args[I].isMissing()) args[I] = toValue(std::get<I>(vals));
            }
        }(),
        ...);
    return Status::ok();
}

template <class T, auto M>
Status methodThunk(void* self, const MemberInfo& m, std::span<Value> args, Value* result) {
    using Args = typename MemberFn<decltype(M)>::Args;
    return callMember<T, M>(self, m, args, result, std::make_index_sequence<std::tuple_size_v<Args>>());
}

template <class T, auto P>
Status fieldGetThunk(void* self, const MemberInfo&, std::span<Value>, Value* result) {
    if (result) *result = toValue(static_cast<T*>(self)->*P);
    return Status::ok();
}

template <class T, auto P>
Status fieldPutThunk(void* self, const MemberInfo& m, std::span<Value> args, Value*) {
    auto v = static_cast<T*>(self)->*P;
    if (args.empty()) return Status::failed(kArgumentNotOptional);
    if (Status st = fromValue(args.back(), v); st.isFailed()) return st;
    static_cast<T*>(self)->*P = v;
    return Status::ok();
}

template <class A, class... Rest>
void addParams(std::vector<ParamInfo>& out) {
    ParamInfo p;
    p.type = TypeOf<std::decay_t<A>>::value;
    p.byRef = kByRef<A>;
    out.push_back(std::move(p));
    if constexpr (sizeof...(Rest) > 0) addParams<Rest...>(out);
}
template <class Tuple>
struct ParamsOf;
template <class... A>
struct ParamsOf<std::tuple<A...>> {
    static std::vector<ParamInfo> make() {
        std::vector<ParamInfo> out;
        if constexpr (sizeof...(A) > 0) addParams<A...>(out);
        return out;
    }
};

}  // namespace detail

// Edits the member just declared.
class MemberEditor {
  public:
    explicit MemberEditor(MemberInfo& m) : m_(m) {}
    // Defaults of the trailing parameters, which become optional.
    MemberEditor& defaults(std::initializer_list<Value> values);
    // For an event: the thread it is raised on.
    MemberEditor& raisedOn(EventThread t) {
        m_.thread = t;
        return *this;
    }

  private:
    MemberInfo& m_;
};

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(TypeInfo& t) : t_(t) {}

    // Names (and ids, where given) of the dispatch and event interfaces.
    ClassBuilder& names(std::string_view dispatch, std::string_view events = {}, std::string_view dispatchIid = {},
                        std::string_view eventsIid = {}) {
        t_.dispatch.name = dispatch;
        t_.events.name = events;
        t_.dispatch.iid = dispatchIid;
        t_.events.iid = eventsIid;
        return *this;
    }

    template <auto M>
    MemberEditor method(DispId id, std::string_view name, std::initializer_list<std::string_view> params = {}) {
        return add<M>(id, name, Method, params);
    }
    template <auto M>
    MemberEditor getter(DispId id, std::string_view name, std::initializer_list<std::string_view> params = {}) {
        return add<M>(id, name, PropertyGet, params);
    }
    template <auto M>
    MemberEditor setter(DispId id, std::string_view name, std::initializer_list<std::string_view> params = {}) {
        return add<M>(id, name, PropertyPut, params);
    }
    // A data member as a read/write property.
    template <auto P>
    void property(DispId id, std::string_view name) {
        using V = std::decay_t<decltype(std::declval<T&>().*P)>;
        MemberInfo get{id, std::string(name), PropertyGet, detail::TypeOf<V>::value, {}, &detail::fieldGetThunk<T, P>};
        MemberInfo put{id, std::string(name), PropertyPut, VarType::Void, {}, &detail::fieldPutThunk<T, P>};
        put.params.push_back(ParamInfo{"value", detail::TypeOf<V>::value});
        t_.dispatch.members.push_back(std::move(get));
        t_.dispatch.members.push_back(std::move(put));
    }

    // An event of the event interface.
    MemberEditor event(DispId id, std::string_view name, std::initializer_list<ParamInfo> params = {}) {
        MemberInfo m{id, std::string(name), Method, VarType::Void, params, nullptr};
        t_.events.members.push_back(std::move(m));
        return MemberEditor(t_.events.members.back());
    }
    // A stock event (KeyDown, KeyUp, KeyPress, Click, DblClick, MouseDown/Move/Up) with the
    // framework's parameters; other ids are ignored.
    void stockEvent(DispId id);

  private:
    template <auto M>
    MemberEditor add(DispId id, std::string_view name, unsigned kind, std::initializer_list<std::string_view> names) {
        using F = detail::MemberFn<decltype(M)>;
        MemberInfo m{id, std::string(name), kind, detail::TypeOf<std::decay_t<typename F::Ret>>::value,
                     detail::ParamsOf<typename F::Args>::make(), &detail::methodThunk<T, M>};
        size_t i = 0;
        for (std::string_view n : names) {
            if (i < m.params.size()) m.params[i].name = n;
            ++i;
        }
        t_.dispatch.members.push_back(std::move(m));
        return MemberEditor(t_.dispatch.members.back());
    }

    TypeInfo& t_;
};

void addStockEvent(InterfaceInfo& events, DispId id);
template <class T>
void ClassBuilder<T>::stockEvent(DispId id) {
    addStockEvent(t_.events, id);
}

// The type information of T, built once from T::describe.
template <class T>
const TypeInfo& typeInfoOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        ClassBuilder<T> b(t);
        T::describe(b);
        t.dispatch.finish();
        t.events.finish();
        return t;
    }();
    return info;
}

// Base of a class with a generated dispatch table and, when it declares events, a
// connection point.
template <class T, class Base = ObjectBase>
class Dispatchable : public Base {
  public:
    const TypeInfo* typeInfo() const override { return &typeInfoOf<T>(); }
    Status invoke(DispId id, unsigned kind, std::span<Value> args, Value* result) override {
        return invokeTable(typeInfoOf<T>().dispatch, static_cast<T*>(this), id, kind, args, result);
    }
    ConnectionPoint* connectionPoint() override {
        return typeInfoOf<T>().events.members.empty() ? nullptr : &events_;
    }

  protected:
    Dispatchable() : events_(&typeInfoOf<T>().events) {}
    // Raises an event synchronously on the calling thread; by-reference arguments come
    // back changed by the sinks.
    Status fire(DispId id, std::span<Value> args) { return events_.fire(id, args); }
    template <class... A>
    Status raise(DispId id, A&&... a) {
        Value args[sizeof...(A) + 1] = {Value(std::forward<A>(a))..., Value()};
        return events_.fire(id, std::span<Value>(args, sizeof...(A)));
    }

    ConnectionPoint events_;
};

}  // namespace yx::com
