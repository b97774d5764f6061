/*
 * Implements the library-side half of the component model: a lock-guarded class list filled by
 * declareClass, registry writing and removal through a ComHost, and the four library entries.
 * entry::attachHost must run first; registerServer and unregisterServer then walk a copy of the
 * declared classes and write or delete keys through the attached host. getClassObject matches a
 * class id against the same list and hands out a LocalFactory. Class and type library ids fall
 * back to derivedGuid of the ProgID or type library name when a ClassInfo leaves them empty.
 */
#include "platform/com/component.h"

#include <cstdio>
#include <mutex>

#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::com {
namespace {

// Function-local statics, so the list and its lock exist before any static initializer in the
// library reaches declareClass through YX_COM_CLASS, whatever order translation units initialize
// in.
std::mutex& classesMutex() {
    static std::mutex m;
    return m;
}
std::vector<ClassInfo>& classes() {
    static std::vector<ClassInfo> list;
    return list;
}

ComHost* g_host = nullptr;  // set once by the loader before any other entry

// An explicit classId wins; otherwise the id is derived from the ProgID, so writing, removing and
// getClassObject all agree on one id per class.
std::string classIdOf(const ClassInfo& info) {
    return info.classId.empty() ? derivedGuid(info.progId) : std::string(info.classId);
}
// Empty when the class names neither a type library id nor a type library name; callers then write
// or remove no TypeLib keys.
std::string typeLibIdOf(const ClassInfo& info) {
    if (!info.typeLibId.empty()) return std::string(info.typeLibId);
    return info.typeLibName.empty() ? std::string() : derivedGuid(info.typeLibName);
}

// Class object handed out by getClassObject; it holds only the class's create function and reports
// failure when that returns a null Ref.
class LocalFactory : public ClassFactory {
  public:
    explicit LocalFactory(Ref<Object> (*create)()) : create_(create) {}
    Status createInstance(Ref<Object>& out) override {
        out = create_();
        return out ? Status::ok() : Status::failed("class could not be created");
    }

  private:
    Ref<Object> (*create_)();
};

}  // namespace

std::string derivedGuid(std::string_view name) {
    // Two FNV-1a passes over the case-folded name give 128 bits; stable across runs.
    std::string folded = foldName(name);
    uint64_t a = 1469598103934665603ull, b = 1099511628211ull ^ 0x9E3779B97F4A7C15ull;
    for (unsigned char c : folded) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c) * 0x100000001B3ull + 0x632BE59BD9B4E019ull;
    }
    // The formatted id is 38 characters, braces and dashes included, so it fits in 40 with the
    // terminator.
    char buf[40];
    // The first three groups take the top 32, middle 16 and low 16 bits of a; the last two take
    // the top 16 and low 48 bits of b, so all 128 bits appear.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

// Always returns true so YX_COM_CLASS can use it as a static initializer value; duplicate classes
// are not checked and are kept.
bool declareClass(const ClassInfo& info) {
    std::lock_guard lock(classesMutex());
    classes().push_back(info);
    return true;
}

// Returns a copy, so callers iterate without holding the lock.
std::vector<ClassInfo> declaredClasses() {
    std::lock_guard lock(classesMutex());
    return classes();
}

// Returns false without writing for a class with no ProgID. Each write runs only while every
// earlier one succeeded, so the first failing setString stops the rest.
bool writeClassKeys(ComHost& host, const ClassInfo& info, std::string_view libraryPath) {
    if (info.progId.empty()) return false;
    std::string clsid = classIdOf(info);
    std::string progId(info.progId);
    std::string key = "CLSID\\" + clsid;
    // The ProgID key's default value is the description, or the name when there is no description.
    bool ok = host.setString(progId, "", info.description.empty() ? info.name : info.description);
    ok = ok && host.setString(progId + "\\CLSID", "", clsid);
    ok = ok && host.setString(key, "", info.name);
    ok = ok && host.setString(key + "\\ProgID", "", progId);
    ok = ok && host.setString(key + "\\InprocServer32", "", libraryPath);
    ok = ok && host.setString(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    if (!info.versionIndependentProgId.empty()) {
        ok = ok && host.setString(key + "\\VersionIndependentProgID", "", info.versionIndependentProgId);
        ok = ok && host.setString(std::string(info.versionIndependentProgId) + "\\CLSID", "", clsid);
    }
    if (info.miscStatus != 0) ok = ok && host.setString(key + "\\MiscStatus", "", std::to_string(info.miscStatus));
    // The Interfaces subkey stores dispatch and events names and IIDs under named values;
    // top-level Interface keys are written only for non-empty IIDs.
    const TypeInfo* ti = info.typeInfo ? info.typeInfo() : nullptr;
    if (ti) {
        ok = ok && host.setString(key + "\\Interfaces", "Dispatch", ti->dispatch.name);
        ok = ok && host.setString(key + "\\Interfaces", "DispatchIid", ti->dispatch.iid);
        ok = ok && host.setString(key + "\\Interfaces", "Events", ti->events.name);
        ok = ok && host.setString(key + "\\Interfaces", "EventsIid", ti->events.iid);
        if (!ti->dispatch.iid.empty()) ok = ok && host.setString("Interface\\" + ti->dispatch.iid, "", ti->dispatch.name);
        if (!ti->events.iid.empty()) ok = ok && host.setString("Interface\\" + ti->events.iid, "", ti->events.name);
    }
    std::string libid = typeLibIdOf(info);
    if (!libid.empty()) {
        ok = ok && host.setString(key + "\\TypeLib", "", libid);
        // With the default version this is TypeLib\{libid}\1.0.
        std::string tl = "TypeLib\\" + libid + "\\" + std::string(info.typeLibVersion);
        ok = ok && host.setString(tl, "", info.description);
        ok = ok && host.setString(tl, "Name", info.typeLibName);
    }
    return ok;
}

// True when the ProgID key or the CLSID key was deleted; results of the other deletes are not
// counted. The CLSID delete comes before || found so it runs even when the ProgID key was found.
bool removeClassKeys(ComHost& host, const ClassInfo& info) {
    if (info.progId.empty()) return false;
    std::string clsid = classIdOf(info);
    bool found = host.deleteKey(std::string(info.progId));
    if (!info.versionIndependentProgId.empty()) host.deleteKey(std::string(info.versionIndependentProgId));
    found = host.deleteKey("CLSID\\" + clsid) || found;
    const TypeInfo* ti = info.typeInfo ? info.typeInfo() : nullptr;
    if (ti && !ti->dispatch.iid.empty()) host.deleteKey("Interface\\" + ti->dispatch.iid);
    if (ti && !ti->events.iid.empty()) host.deleteKey("Interface\\" + ti->events.iid);
    // Deletes at the TypeLib\{libid} level rather than the versioned key that writeClassKeys
    // writes.
    if (std::string libid = typeLibIdOf(info); !libid.empty()) host.deleteKey("TypeLib\\" + libid);
    return found;
}

ComHost* attachedHost() { return g_host; }

namespace entry {

int32_t attachHost(ComHost* host) {
    // A null host is rejected with kFail; a later call replaces an earlier host.
    if (!host) return kFail;
    g_host = host;
    // The path service is one per process, so this normally finds the host's root already;
    // a host that reports another root still decides how drives map.
    std::string root = host->nativeRoot();
    if (!root.empty() && root != sys::configuredRoot()) sys::configureRoot(root);
    return kOk;
}

int32_t registerServer() {
    // Without an attached host there is no library path or registry store, so registration fails
    // instead of writing.
    if (!g_host) return kSelfRegClass;
    std::string path = g_host->libraryPath();
    bool ok = true;
    // writeClassKeys comes before && ok so every class is attempted even after one fails; any
    // failure makes the result kSelfRegClass.
    for (const ClassInfo& info : declaredClasses()) ok = writeClassKeys(*g_host, info, path) && ok;
    return ok ? kOk : kSelfRegClass;
}

int32_t unregisterServer() {
    if (!g_host) return kSelfRegClass;
    // Removal results are ignored; unregistering reports kOk whenever a host is attached.
    for (const ClassInfo& info : declaredClasses()) removeClassKeys(*g_host, info);
    return kOk;
}

int32_t getClassObject(const char* classId, ClassFactory** out) {
    if (!classId || !out) return kFail;
    *out = nullptr;
    for (const ClassInfo& info : declaredClasses()) {
        // Only classes with a create function can match; the first declared class whose id,
        // explicit or derived, equals classId case-insensitively wins.
        if (info.create && kit::equalText(classIdOf(info), classId)) {
            *out = new LocalFactory(info.create);  // one reference, owned by the caller
            return kOk;
        }
    }
    return kClassNotAvailable;
}

}  // namespace entry
}  // namespace yx::com
