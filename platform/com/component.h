// Component libraries: a shared library that holds classes declares each class and its
// registration identity in a few lines and exports the library entries once:
//
//   YX_COM_CLASS(EditorCtrl, {.progId = "YXCTRL.editor.1",
//                             .classId = "{6735BCBB-01E8-4DE4-BCC1-90CB71AF6209}",
//                             .name = "Yx_editorctrl", .description = "Yx_editor Control",
//                             .typeLibName = "YX_EDITORCTRLLib", .typeLibId = "{...}"});
//   YX_COM_LIBRARY();
//
// The entries keep their Windows names: DllRegisterServer and DllUnregisterServer write and
// remove the library's classes in the class registry, DllGetClassObject hands out a class
// object that creates instances, DllCanUnloadNow answers "not now". Each library links its
// own copy of the component model (class list, host pointer), but the platform layers are
// shared libraries, one per process, so its path service and registry store are the host's.
// The loading process first hands it a ComHost (yx_DllAttachHost), which tells the library
// the path it was loaded as; registration writes through it. Registering without a host
// fails cleanly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"

namespace yx::com {

// Registration identity and type information of one class.
struct ClassInfo {
    std::string_view progId{};
    std::string_view classId{};  // "{...}"; derived from the ProgID when empty
    std::string_view name{};     // coclass name
    std::string_view description{};
    std::string_view typeLibName{};
    std::string_view typeLibId{};  // derived from the type library name when empty
    std::string_view typeLibVersion = "1.0";
    std::string_view versionIndependentProgId{};
    uint32_t miscStatus = 0;
    Ref<Object> (*create)() = nullptr;
    const TypeInfo* (*typeInfo)() = nullptr;
};

// Creates instances of one class (the class object).
class ClassFactory : public ObjectBase {
  public:
    virtual Status createInstance(Ref<Object>& out) = 0;
};

// Services of the process that loaded the library.
class ComHost {
  public:
    virtual bool setString(std::string_view key, std::string_view name, std::string_view value) = 0;
    virtual bool deleteKey(std::string_view key) = 0;
    virtual std::string getString(std::string_view key, std::string_view name) = 0;
    virtual std::string libraryPath() = 0;  // Windows path the library was loaded as
    virtual std::string nativeRoot() = 0;   // the path service's root

  protected:
    ~ComHost() = default;
};

// A GUID-shaped id derived from a name, for classes whose identity gives none.
std::string derivedGuid(std::string_view name);

// The class list of this library (or program).
bool declareClass(const ClassInfo& info);
std::vector<ClassInfo> declaredClasses();

template <class T>
ClassInfo classInfoFor(ClassInfo info) {
    info.create = [] { return Ref<Object>(makeRef<T>()); };
    info.typeInfo = [] { return &typeInfoOf<T>(); };
    return info;
}

// Writes and removes the registry keys of one class (used by the library entries and by
// the program for classes it registers itself).
bool writeClassKeys(ComHost& host, const ClassInfo& info, std::string_view libraryPath);
bool removeClassKeys(ComHost& host, const ClassInfo& info);

// The host that attached this component library (yx_DllAttachHost); null in the program
// itself and before attachment. Its libraryPath() is the library's own Windows path.
ComHost* attachedHost();

namespace entry {
int32_t attachHost(ComHost* host);
int32_t registerServer();
int32_t unregisterServer();
int32_t getClassObject(const char* classId, ClassFactory** out);
}  // namespace entry

// Signatures of the exports, for the loader.
using AttachHostFn = int32_t (*)(ComHost*);
using RegisterServerFn = int32_t (*)();
using GetClassObjectFn = int32_t (*)(const char*, ClassFactory**);

}  // namespace yx::com

#define YX_COM_CONCAT2(a, b) a##b
#define YX_COM_CONCAT(a, b) YX_COM_CONCAT2(a, b)
#define YX_COM_CLASS(Type, ...)                                                  \
    [[maybe_unused]] static const bool YX_COM_CONCAT(yx_com_class_, __LINE__) = \
        ::yx::com::declareClass(::yx::com::classInfoFor<Type>(::yx::com::ClassInfo __VA_ARGS__))

#define YX_COM_EXPORT extern "C" __attribute__((visibility("default")))
#define YX_COM_LIBRARY()                                                                         \
    YX_COM_EXPORT int32_t yx_DllAttachHost(::yx::com::ComHost* host) {                          \
        return ::yx::com::entry::attachHost(host);                                              \
    }                                                                                            \
    YX_COM_EXPORT int32_t DllRegisterServer() { return ::yx::com::entry::registerServer(); }     \
    YX_COM_EXPORT int32_t DllUnregisterServer() { return ::yx::com::entry::unregisterServer(); } \
    YX_COM_EXPORT int32_t DllGetClassObject(const char* classId, ::yx::com::ClassFactory** out) { \
        return ::yx::com::entry::getClassObject(classId, out);                                  \
    }                                                                                            \
    YX_COM_EXPORT int32_t DllCanUnloadNow() { return ::yx::com::kFalse; }                        \
    static_assert(true, "")
