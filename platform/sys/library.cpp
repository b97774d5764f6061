// Loading our shared libraries by their Windows names.
#include "platform/sys/library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <mutex>
#include <utility>

#include "platform/sys/paths.h"

namespace yx::sys {
namespace {

// Guards gSearchFolder, which setLibrarySearchFolder writes and librarySearchFolder copies out;
// resolveLibraryPath works on that copy, so a concurrent change cannot alter the string it builds
// paths from.
std::mutex gSearchMutex;
std::string gSearchFolder;

// True only for an existing regular file; stat follows links, so a link to a regular file counts,
// while folders, devices and missing paths give false.
bool isFile(const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Needs the "lib" prefix, ".so" anywhere and more than 6 characters: "libX.so" (7) passes,
// "lib.so" (6) fails, and "libcurl.so.4" passes because ".so" need not end the name.
bool isNativeLibraryName(std::string_view name) {
    return name.size() > 6 && name.substr(0, 3) == "lib" && name.find(".so") != std::string_view::npos;
}

// The file name as the platform spells it: "Yaxo_m01.dll" -> "libYaxo_m01.so"; a bare
// stem "fader" gets the same treatment.
std::string libraryFileName(std::string_view fileName) {
    // Native names are kept first; then the .dll/.ocx/.exe mapping is tried.
    if (isNativeLibraryName(fileName)) return std::string(fileName);
    std::string mapped = nativeComponentName(fileName);
    // A changed result means nativeComponentName recognised an extension. "fader" comes back
    // unchanged and falls through to become "libfader.so", while "notes.txt" is returned as it is.
    if (mapped != fileName) return mapped;
    if (fileName.find('.') == std::string_view::npos) return "lib" + std::string(fileName) + ".so";
    return std::string(fileName);
}

// Nullopt both when toNative cannot map the Windows path and when the mapped path is not a regular
// file.
std::optional<std::string> existingNative(std::string_view windowsPath) {
    auto native = toNative(windowsPath);
    if (native && isFile(*native)) return native;
    return std::nullopt;
}

}  // namespace

std::string nativeComponentName(std::string_view windowsFileName) {
    for (std::string_view ext : {".dll", ".ocx"}) {
        // The length check keeps a bare ".dll" from becoming "lib.so". Extensions match without
        // regard to case but the stem keeps its own: "Yaxo_m01.DLL" -> "libYaxo_m01.so".
        if (endsWithNoCase(windowsFileName, ext) && windowsFileName.size() > ext.size())
            return "lib" + std::string(windowsFileName.substr(0, windowsFileName.size() - ext.size())) +
                   ".so";
    }
    if (endsWithNoCase(windowsFileName, ".exe") && windowsFileName.size() > 4)
        return std::string(windowsFileName.substr(0, windowsFileName.size() - 4));
    return std::string(windowsFileName);
}

void setLibrarySearchFolder(std::string_view nativeFolder) {
    std::lock_guard<std::mutex> g(gSearchMutex);
    // Trailing slashes are trimmed so the single "/" joined in resolveLibraryPath does not double:
    // "/opt/yx/lib/" -> "/opt/yx/lib". The size check leaves the root "/" intact.
    gSearchFolder = nativeFolder;
    while (gSearchFolder.size() > 1 && gSearchFolder.back() == '/') gSearchFolder.pop_back();
}

std::string librarySearchFolder() {
    std::lock_guard<std::mutex> g(gSearchMutex);
    return gSearchFolder;
}

std::optional<std::string> resolveLibraryPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '/') {
        // A native path: the file as named, else the platform form beside it.
        const std::string native(name);
        if (isFile(native)) return native;
        // The name starts with '/', so slash is always found: "/x/Fader.dll" -> "/x/libFader.so".
        const size_t slash = native.rfind('/');
        const std::string mapped = native.substr(0, slash + 1) + libraryFileName(native.substr(slash + 1));
        if (isFile(mapped)) return mapped;
        return std::nullopt;
    }
    const std::string file = fileNameOf(name);
    if (file.empty()) return std::nullopt;
    const std::string platformName = libraryFileName(file);
    // A file part shorter than the whole name means the name carried a folder.
    if (file.size() != name.size()) {
        // A Windows path with a folder: that folder only.
        const std::string folder = folderOf(name);
        if (auto p = existingNative(folder + platformName)) return p;
        // Once the name was mapped, the Windows spelling itself is not tried; an unmapped name
        // such as "c:\x\libfoo.so" is tried as written.
        if (platformName != file) return std::nullopt;
        return existingNative(name);
    }
    for (const std::string& folder : {programFolder(), systemFolder()}) {
        if (auto p = existingNative(folder + platformName)) return p;
    }
    const std::string search = librarySearchFolder();
    if (!search.empty()) {
        // Our own build folder: the exact platform name first, then a case-insensitive match
        // through the path service's name folding.
        const std::string exact = search + "/" + platformName;
        if (isFile(exact)) return exact;
        // The folder is turned back into a Windows path so that existingNative, through toNative,
        // finds the name without regard to case.
        if (auto w = fromNative(search)) {
            if (auto p = existingNative(withTrailingBackslash(*w) + platformName)) return p;
        }
    }
    return std::nullopt;
}

SharedLibrary::~SharedLibrary() {
    free();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)), error_(std::move(other.error_)) {
    // Clearing the source's handle keeps its destructor from closing the library it gave away.
    other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        // The library held before is closed first so its handle is not lost.
        free();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        other.handle_ = nullptr;
    }
    return *this;
}

bool SharedLibrary::loadSystem(std::string_view fileName) {
    free();
    error_.clear();
    // A bare file name only: a path would be some other library than the system's.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos) {
        error_ = "not a system library name: " + std::string(fileName);
        return false;
    }
    const std::string file(fileName);
    // Clears any stale message, so the dlerror read after a failed dlopen belongs to this call.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail the load here rather than at its first call.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* why = dlerror();
        error_ = "cannot load " + file + ": " + (why ? why : "unknown reason");
        return false;
    }
    path_ = file;
    return true;
}

bool SharedLibrary::load(std::string_view name) {
    free();
    error_.clear();
    auto path = resolveLibraryPath(name);
    if (!path) {
        error_ = "library not found: " + std::string(name);
        return false;
    }
    dlerror();
    handle_ = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* why = dlerror();
        error_ = "cannot load " + *path + ": " + (why ? why : "unknown reason");
        return false;
    }
    path_ = *path;
    return true;
}

void* SharedLibrary::symbol(const char* exportName) {
    if (!handle_) {
        error_ = "no library loaded";
        return nullptr;
    }
    // error_ is written only on failure; a successful lookup leaves an earlier message in place.
    if (!exportName || !*exportName) {
        error_ = "no export name given";
        return nullptr;
    }
    dlerror();
    void* p = dlsym(handle_, exportName);
    if (!p) {
        const char* why = dlerror();
        error_ = "export " + std::string(exportName) + " not found in " + path_ +
                 (why ? std::string(": ") + why : "");
    }
    return p;
}

void SharedLibrary::free() {
    // error_ survives, so error() still tells the last failure after free.
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
}

void SharedLibrary::keepForProcess() {
    // Drops the handle without dlclose, so the library stays loaded and the destructor then does
    // nothing.
    handle_ = nullptr;
    path_.clear();
}

LazyLibrary::LazyLibrary(std::string fileName, std::vector<const char*> exports)
    : fileName_(std::move(fileName)), exports_(std::move(exports)) {}

void* const* LazyLibrary::functions() {
    // Runs once even when several threads call together; the others wait for it. A failed load is
    // never retried: ready_ stays false.
    std::call_once(once_, [this] {
        SharedLibrary library;
        if (!library.loadSystem(fileName_)) {
            error_ = library.error();
            return;
        }
        addresses_.reserve(exports_.size());
        for (const char* name : exports_) {
            void* address = library.symbol(name);
            if (!address) {
                error_ = library.error();
                // One missing export discards every address, so callers never see a partial table.
                addresses_.clear();
                return;
            }
            addresses_.push_back(address);
        }
        // Its functions are called from now on, from any thread, until the process ends.
        library.keepForProcess();
        ready_ = true;
    });
    return ready_ ? addresses_.data() : nullptr;
}

std::string LazyLibrary::error() {
    // Written only inside the one load, which call_once orders before any later reader.
    (void)functions();
    return error_;
}

}  // namespace yx::sys
