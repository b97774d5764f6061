/*
 * Loads component libraries into the process and keeps each one loaded for good, keyed by its
 * canonical native path, and gives each a ProcessHost through which it reads and writes the
 * classes-root hive and asks for paths. Registration runs a library's register or unregister
 * entry, or writes class keys directly, between creating a sys::RegChangeSet and committing it,
 * and commits only when the step succeeded. Class lookup turns a progId or a braced class id into
 * a RegisteredClass read from the CLSID subkeys, and createObject chains lookup, loading and the
 * class factory. Loading for object creation is limited to the component folders, which default to
 * the program and system folders until a list is set. Helpers compare library file versions and
 * start an external registration tool.
 */
#include "platform/com/classes.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kit/text.h"
#include "platform/sys/library.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"

namespace yx::com {
namespace {

// Every registry read and write in this file goes to the classes-root hive.
constexpr sys::Hive kCR = sys::Hive::ClassesRoot;
constexpr std::string_view kRegistrationNotSaved = "registration could not be saved";

// The registry and path services of this process, offered to the libraries it loads.
class ProcessHost final : public ComHost {
  public:
    // The path given here is the Windows form of the library path, and libraryPath returns it
    // unchanged.
    explicit ProcessHost(std::string libraryPath) : path_(std::move(libraryPath)) {}
    virtual ~ProcessHost() = default;
    bool setString(std::string_view key, std::string_view name, std::string_view value) override {
        return sys::regSetString(kCR, key, name, value);
    }
    bool deleteKey(std::string_view key) override { return sys::regDeleteKey(kCR, key); }
    std::string getString(std::string_view key, std::string_view name) override {
        // A missing value reads as an empty string rather than an error.
        return sys::regGetString(kCR, key, name).value_or("");
    }
    std::string libraryPath() override { return path_; }
    std::string nativeRoot() override { return sys::configuredRoot(); }

  private:
    std::string path_;
};

// The four entry points are looked up once, at load time; only the attach entry is required, and
// callers check the other three for null before use.
struct LoadedLibrary {
    sys::SharedLibrary lib;
    std::unique_ptr<ProcessHost> host;  // lives as long as the library keeps its pointer
    RegisterServerFn registerServer = nullptr;
    RegisterServerFn unregisterServer = nullptr;
    GetClassObjectFn getClassObject = nullptr;
};

struct State {
    std::mutex mutex;
    bool foldersSet = false;
    std::vector<std::string> folders;
    // Libraries stay loaded for the life of the process: their objects may outlive any
    // caller's reference count, and a library is never unloaded under a running object.
    std::map<std::string, std::unique_ptr<LoadedLibrary>> libraries;
};
// A single State per process, created on first use and guarded by its mutex.
State& state() {
    // Never destroyed: unloading at exit would unmap a library under a thread it started and
    // never ends (the speech library waits on its own condition variable until the process
    // goes), which then faults in its futex wait.
    static State& s = *new State;
    return s;
}

// Paths starting with '/' are native and are converted with fromNative; any other path is made
// into an absolute Windows path. An empty path gives nullopt.
std::optional<std::string> windowsPathOf(std::string_view path) {
    if (path.empty()) return std::nullopt;
    if (path.front() == '/') return sys::fromNative(path);
    return sys::absoluteWindowsPath(path);
}

// std::filesystem::canonical resolves links and fails for a path that does not exist, so a missing
// file gives nullopt here.
std::optional<std::string> canonicalNative(std::string_view native) {
    std::error_code ec;
    auto p = std::filesystem::canonical(std::filesystem::path(std::string(native)), ec);
    if (ec) return std::nullopt;
    return p.string();
}

// A Windows-form folder gets a trailing backslash before conversion, so toNative sees it as a
// folder; native folders are canonicalised as given.
std::optional<std::string> nativeFolder(std::string_view folder) {
    if (folder.empty()) return std::nullopt;
    if (folder.front() == '/') return canonicalNative(folder);
    auto n = sys::toNative(sys::withTrailingBackslash(folder));
    return n ? canonicalNative(*n) : std::nullopt;
}

// The same library reached by different spellings resolves to one canonical path and so to one
// cache entry. The folder check runs before the cache lookup, so a library already loaded without
// the restriction is still refused when onlyComponentFolders is set and it lies outside those
// folders.
Status loadLibrary(std::string_view path, bool onlyComponentFolders, LoadedLibrary*& out) {
    auto win = windowsPathOf(path);
    if (!win) return Status::failed(kLibraryNotFound);
    auto native = sys::resolveLibraryPath(*win);
    if (!native) return Status::failed(kLibraryNotFound);
    auto canon = canonicalNative(*native);
    if (!canon) return Status::failed(kLibraryNotFound);
    if (onlyComponentFolders && !isInComponentFolder(*canon)) return Status::failed(kLibraryNotAllowed);

    State& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.libraries.find(*canon);
    if (it != s.libraries.end()) {
        out = it->second.get();
        return Status::ok();
    }
    auto lib = std::make_unique<LoadedLibrary>();
    // A library that fails to load, lacks the attach entry or refuses the host is not cached, so a
    // later call tries again from the start.
    if (!lib->lib.load(*canon)) return Status::failed("component library could not be loaded");
    auto attach = lib->lib.function<AttachHostFn>("yx_DllAttachHost");
    lib->registerServer = lib->lib.function<RegisterServerFn>("DllRegisterServer");
    lib->unregisterServer = lib->lib.function<RegisterServerFn>("DllUnregisterServer");
    lib->getClassObject = lib->lib.function<GetClassObjectFn>("DllGetClassObject");
    if (!attach) return Status::failed("not a component library");
    // The host is given the Windows-form path, not the canonical native one, and is owned by the
    // LoadedLibrary so that it lives as long as the cached entry.
    lib->host = std::make_unique<ProcessHost>(*win);
    if (attach(lib->host.get()) != kOk) return Status::failed("component library refused the host");
    out = lib.get();
    s.libraries.emplace(*canon, std::move(lib));
    return Status::ok();
}

// An empty name is passed on to regGetString unchanged; a missing key or value gives an empty
// string.
std::string get(std::string_view key, std::string_view name = {}) {
    return sys::regGetString(kCR, key, name).value_or("");
}

// Returns nullopt only when CLSID\<id> is absent; any subkey or value that is missing leaves its
// field empty.
std::optional<RegisteredClass> classById(const std::string& clsid) {
    std::string key = "CLSID\\" + clsid;
    if (!sys::regKeyExists(kCR, key)) return std::nullopt;
    RegisteredClass c;
    c.classId = clsid;
    c.progId = get(key + "\\ProgID");
    c.name = get(key);
    c.library = get(key + "\\InprocServer32");
    c.typeLibId = get(key + "\\TypeLib");
    if (!c.typeLibId.empty()) {
        // Only the first version subkey that regSubkeys returns is read, for the type library
        // name; the loop ends after one pass.
        for (const std::string& ver : sys::regSubkeys(kCR, "TypeLib\\" + c.typeLibId)) {
            c.typeLibName = get("TypeLib\\" + c.typeLibId + "\\" + ver, "Name");
            break;
        }
    }
    c.dispatchName = get(key + "\\Interfaces", "Dispatch");
    c.dispatchIid = get(key + "\\Interfaces", "DispatchIid");
    c.eventsName = get(key + "\\Interfaces", "Events");
    c.eventsIid = get(key + "\\Interfaces", "EventsIid");
    return c;
}

}  // namespace

// Once this has been called, the default folders are no longer used, even when the new list is
// empty.
void setComponentFolders(std::vector<std::string> folders) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.folders = std::move(folders);
    s.foldersSet = true;
}

// Starts from the current list, which includes the program and system folders when nothing has
// been set yet, so adding a folder keeps the defaults.
void addComponentFolder(std::string_view folder) {
    std::vector<std::string> f = componentFolders();
    f.emplace_back(folder);
    setComponentFolders(std::move(f));
}

std::vector<std::string> componentFolders() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.foldersSet) return {sys::programFolder(), sys::systemFolder()};
    return s.folders;
}

// Both paths are canonicalised and compared by prefix with a '/' appended, so /opt/app/x.so is
// inside /opt/app but /opt/apps/x.so is not. The strict size test means that the folder itself is
// not counted as inside. The root folder "/" is used as it stands, so that it does not become
// "//".
bool isInComponentFolder(std::string_view nativeFile) {
    auto file = canonicalNative(nativeFile);
    if (!file) return false;
    for (const std::string& f : componentFolders()) {
        auto folder = nativeFolder(f);
        // A folder that cannot be resolved, because it is empty or missing, is skipped rather than
        // failing the check.
        if (!folder) continue;
        std::string prefix = *folder == "/" ? *folder : *folder + "/";
        if (file->size() > prefix.size() && file->compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

namespace {
// The change set is created before the entry runs, so every key the entry writes through the host
// falls inside it; the commit is reached only when the entry returns kOk.
Status runRegisterEntry(std::string_view path, bool unregister, bool onlyComponentFolders) {
    LoadedLibrary* lib = nullptr;
    if (Status st = loadLibrary(path, onlyComponentFolders, lib); st.isFailed()) return st;
    RegisterServerFn entry = unregister ? lib->unregisterServer : lib->registerServer;
    if (!entry) return Status::failed(unregister ? "no DllUnregisterServer entry" : "no DllRegisterServer entry");
    // The entry's keys are written together, once it returns.
    sys::RegChangeSet changes(kCR);
    if (entry() != kOk) return Status::failed(unregister ? "DllUnregisterServer failed" : "DllRegisterServer failed");
    return changes.commit() ? Status::ok() : Status::failed(kRegistrationNotSaved);
}
}  // namespace

// registerLibrary and unregisterLibrary accept a library from any folder; callRegisterEntry limits
// it to the component folders.
Status registerLibrary(std::string_view path) { return runRegisterEntry(path, false, false); }
Status unregisterLibrary(std::string_view path) { return runRegisterEntry(path, true, false); }
Status callRegisterEntry(std::string_view path, bool unregister) { return runRegisterEntry(path, unregister, true); }

// Writes the class keys through a temporary host that carries the library's Windows path; a
// library path that cannot be converted fails before anything is written.
Status registerClass(const ClassInfo& info, std::string_view libraryPath) {
    auto win = windowsPathOf(libraryPath);
    if (!win) return Status::failed(kLibraryNotFound);
    ProcessHost host(*win);
    sys::RegChangeSet changes(kCR);
    if (!writeClassKeys(host, info, *win)) return Status::failed("class could not be registered");
    return changes.commit() ? Status::ok() : Status::failed(kRegistrationNotSaved);
}

// An empty library path is enough here, because removing keys needs only the class info.
Status unregisterClass(const ClassInfo& info) {
    ProcessHost host("");
    sys::RegChangeSet changes(kCR);
    if (!removeClassKeys(host, info)) return Status::failed(kClassNotRegistered);
    return changes.commit() ? Status::ok() : Status::failed(kRegistrationNotSaved);
}

// Pairs of a progId and a library file name, built once on first call.
const std::vector<StandIn>& knownStandIns() {
    static const std::vector<StandIn> list = {
        {"microsoft.xmldom", "xmldom.dll"},
        {"Scratch_DLL.Hyper", "Scratch_DLL.dll"},
        {"YX_EQUALIZERLib.Yx_equalizer", "yx_equalizer.ocx"},
    };
    return list;
}

// Each pair is registered under the given folder, with the progId used as the display name as
// well. Every registerClass call is made even after an earlier one fails, because the call is
// evaluated before it is passed to steps; the result comes from steps.first().
Status registerStandIns(std::string_view folder) {
    kit::Steps steps;
    sys::RegChangeSet changes(kCR);  // the stand-ins' keys in one write
    std::string base = sys::withTrailingBackslash(folder);
    for (const StandIn& s : knownStandIns()) {
        ClassInfo info;
        info.progId = s.progId;
        info.name = s.progId;
        steps(registerClass(info, base + std::string(s.library)));
    }
    steps(changes.commit() ? Status::ok() : Status::failed(kRegistrationNotSaved));
    return steps.first();
}

// A leading '{' marks a class id, which is used directly; anything else is read as a progId, and
// its CLSID subkey supplies the id. An empty argument or a progId without that subkey gives
// nullopt.
std::optional<RegisteredClass> findClass(std::string_view progIdOrClassId) {
    if (progIdOrClassId.empty()) return std::nullopt;
    std::string clsid;
    if (progIdOrClassId.front() == '{') {
        clsid = std::string(progIdOrClassId);
    } else {
        clsid = get(std::string(progIdOrClassId) + "\\CLSID");
        if (clsid.empty()) return std::nullopt;
    }
    return classById(clsid);
}

// Subkeys of CLSID that classById rejects are left out.
std::vector<RegisteredClass> listClasses() {
    std::vector<RegisteredClass> out;
    for (const std::string& clsid : sys::regSubkeys(kCR, "CLSID")) {
        if (auto c = classById(clsid)) out.push_back(std::move(*c));
    }
    return out;
}

// The library is always loaded with the component-folder restriction, so creating an object cannot
// load a library from outside those folders. out is assigned only on success; every failure leaves
// it as it was.
Status createObject(std::string_view progIdOrClassId, Ref<Object>& out) {
    auto cls = findClass(progIdOrClassId);
    if (!cls || cls->library.empty()) return Status::failed(kClassNotRegistered);
    LoadedLibrary* lib = nullptr;
    if (Status st = loadLibrary(cls->library, true, lib); st.isFailed()) return st;
    if (!lib->getClassObject) return Status::failed(kNoClassObject);
    ClassFactory* raw = nullptr;
    // A nonzero result or a null factory counts as the same failure.
    if (lib->getClassObject(cls->classId.c_str(), &raw) != kOk || !raw) return Status::failed(kNoClassObject);
    Ref<ClassFactory> factory = Ref<ClassFactory>::adopt(raw);
    Ref<Object> obj;
    if (Status st = factory->createInstance(obj); st.isFailed()) return st;
    out = std::move(obj);
    return Status::ok();
}

std::optional<sys::Version> libraryFileVersion(std::string_view path) {
    auto win = windowsPathOf(path);
    if (!win) return std::nullopt;
    auto native = sys::resolveLibraryPath(*win);
    return native ? sys::fileVersion(*native) : std::nullopt;
}

// Packs a version as major·1000000 + minor·1000 + revision, with minor and revision capped at 999:
// 2.5.17 gives 2005017, and 1.1200.3 gives 1999003.
int32_t versionNumber(const sys::Version& v) {
    return static_cast<int32_t>(v.major) * 1000000 + std::min<int32_t>(v.minor, 999) * 1000 +
           std::min<int32_t>(v.revision, 999);
}

// When the file's version is known and positive, the object is older if its number is below the
// file's; otherwise floor stands in for the file. For example, object 2005000 against a file at
// 2.5.17 (2005017) gives true, and with no readable version and floor 0 it gives false.
bool fileIsNewer(int32_t objectVersion, std::string_view libraryPath, int32_t floor) {
    auto v = libraryFileVersion(libraryPath);
    int32_t file = v ? versionNumber(*v) : 0;
    return file > 0 ? objectVersion < file : objectVersion < floor;
}

sys::SpawnResult runRegistrationTool(std::string_view toolPath, std::string_view libraryPath, bool unregister,
                                     bool silent, bool wait) {
    sys::SpawnResult r;
    std::optional<std::string> tool;
    // An absolute native tool path is used as given; any other path is looked up with
    // resolveProgram.
    if (!toolPath.empty() && toolPath.front() == '/') {
        tool = std::string(toolPath);
    } else {
        tool = sys::resolveProgram(toolPath);
    }
    if (!tool) {
        r.error = "registration tool not found";
        return r;
    }
    // Each argument reaches the tool as one word: folders with spaces need no quoting.
    std::vector<std::string> args;
    // The arguments go in this order: /s, /u, /root=<configured root>, then the library path.
    if (silent) args.push_back("/s");
    if (unregister) args.push_back("/u");
    args.push_back("/root=" + sys::configuredRoot());
    args.emplace_back(libraryPath);
    return sys::spawnProgram(*tool, args, wait ? sys::SpawnMode::Wait : sys::SpawnMode::NoWait);
}

}  // namespace yx::com
