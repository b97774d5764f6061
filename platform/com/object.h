// Automation objects: reference-counted objects that expose members through a dispatch
// table (call by dispatch id or late-bound by name) and events through a connection point.
//
// Arguments and results are Values: a runtime-kit Variant, an object reference, or the
// "missing" marker of a left-out optional argument. Arguments are passed in declaration
// order; a by-reference parameter writes its new value back into the caller's Value.
// Nothing here throws: every call reports a kit::Status, and a failed call leaves the
// result untouched.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kit/status.h"
#include "platform/kit/variant.h"

namespace yx::com {

using kit::Status;
using DispId = int32_t;

// Reasons a call fails, shared so that callers can compare them.
inline constexpr std::string_view kMemberNotFound = "member not found";
inline constexpr std::string_view kArgumentNotOptional = "argument not optional";
inline constexpr std::string_view kWrongArgumentCount = "wrong number of arguments";
inline constexpr std::string_view kNotAnObject = "object required";
inline constexpr std::string_view kClassNotRegistered = "class not registered";
inline constexpr std::string_view kLibraryNotFound = "component library not found";
inline constexpr std::string_view kLibraryNotAllowed = "component library outside the component folders";
inline constexpr std::string_view kNoClassObject = "component library has no class object";

// How a member is called; a caller that does not know whether a name is a method or a
// property passes Method | PropertyGet, as late-bound callers do.
enum InvokeKind : unsigned { Method = 1, PropertyGet = 2, PropertyPut = 4 };

// Stock dispatch ids of the control framework.
enum : DispId {
    kDispIdUnknown = -1,
    kDispIdValue = 0,
    kDispIdBackColor = -501,
    kDispIdForeColor = -513,
    kDispIdEnabled = -514,
    kDispIdHwnd = -515,
    kDispIdAboutBox = -552,
    kDispIdClick = -600,
    kDispIdDblClick = -601,
    kDispIdKeyDown = -602,
    kDispIdKeyPress = -603,
    kDispIdKeyUp = -604,
    kDispIdMouseDown = -605,
    kDispIdMouseMove = -606,
    kDispIdMouseUp = -607,
};

// Result codes of the library entries, with their Windows values.
enum : int32_t {
    kOk = 0,
    kFalse = 1,
    kFail = static_cast<int32_t>(0x80004005u),
    kClassNotAvailable = static_cast<int32_t>(0x80040111u),
    kSelfRegClass = static_cast<int32_t>(0x80040201u),
};

// An intrusive smart handle: copying adds a reference, destruction releases it.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    // Takes a new reference to p (p keeps its own).
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->addRef();
    }
    // Adopts a reference the caller already owns (a freshly created object).
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}  // NOLINT
    template <class U>
    requires std::convertible_to<U*, T*> Ref(Ref<U>&& o) : p_(o.detach()) {}  // NOLINT
    ~Ref() { reset(); }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

  private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> makeRef(A&&... a) {
    return Ref<T>::adopt(new T(std::forward<A>(a)...));
}

class Object;
class ConnectionPoint;
struct InterfaceInfo;
class Control;

// One argument or result.
class Value {
  public:
    Value() = default;
    template <class T>
    requires std::constructible_from<kit::Variant, T> Value(T&& v) : var_(std::forward<T>(v)) {}  // NOLINT
    template <class T>
    requires std::convertible_to<T*, Object*> Value(Ref<T> o) : obj_(std::move(o)) {}  // NOLINT
    static Value missing() {
        Value v;
        v.missing_ = true;
        return v;
    }
    static Value boolean(bool b) { return Value(kit::Variant::boolean(b)); }

    bool isMissing() const { return missing_; }
    bool isObject() const { return static_cast<bool>(obj_); }
    const kit::Variant& variant() const { return var_; }
    kit::Variant& variant() { return var_; }
    const Ref<Object>& object() const { return obj_; }

  private:
    kit::Variant var_;
    Ref<Object> obj_;
    bool missing_ = false;
};

// What an object says about itself: its dispatch interface and its event interface.
struct TypeInfo;

class Object {
  public:
    virtual void addRef() = 0;
    virtual void release() = 0;
    // Members and events; null for an object without type information.
    virtual const TypeInfo* typeInfo() const = 0;
    // Calls a member. args are in declaration order; a by-reference parameter's new value
    // is written back into its Value. result may be null when the caller wants none.
    virtual Status invoke(DispId id, unsigned kind, std::span<Value> args, Value* result) = 0;
    // The dispatch id of a member name, compared without regard to case (Windows-1252).
    virtual Status idOfName(std::string_view name, DispId& out) const;
    // The object's event source; null when it raises no events.
    virtual ConnectionPoint* connectionPoint() { return nullptr; }
    // The control behind this object, when it is one.
    virtual Control* asControl() { return nullptr; }

  protected:
    virtual ~Object() = default;
};

// Reference counting for implementations.
class ObjectBase : public Object {
  public:
    void addRef() override { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() override {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    const TypeInfo* typeInfo() const override { return nullptr; }
    Status invoke(DispId, unsigned, std::span<Value>, Value*) override { return Status::failed(kMemberNotFound); }

  protected:
    ObjectBase() = default;
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

  private:
    std::atomic<int32_t> refs_{1};
};

// Late-bound calls: by name, as a caller that knows only the member's name.
Status callByName(Object& obj, std::string_view name, std::span<Value> args, Value* result = nullptr,
                  unsigned kind = Method | PropertyGet);
Status getProperty(Object& obj, std::string_view name, Value& result);
Status putProperty(Object& obj, std::string_view name, Value value);

// Variadic conveniences: call(obj, id, a, b) passes a and b by value (no write-back).
template <class... A>
Status call(Object& obj, DispId id, Value* result, A&&... a) {
    Value args[sizeof...(A) + 1] = {Value(std::forward<A>(a))..., Value()};
    return obj.invoke(id, Method | PropertyGet, std::span<Value>(args, sizeof...(A)), result);
}
template <class... A>
Status callName(Object& obj, std::string_view name, Value* result, A&&... a) {
    Value args[sizeof...(A) + 1] = {Value(std::forward<A>(a))..., Value()};
    return callByName(obj, name, std::span<Value>(args, sizeof...(A)), result);
}

}  // namespace yx::com
