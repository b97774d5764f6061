// Shared libraries named the Windows way. The program and its data name components as
// "Yaxo_m01.dll", "c:\Yaxo\Yaxo\animation2.dll" or "yx_panctrl.ocx"; on this platform the
// same component is lib<stem>.so in the same folder. Loading is always by absolute path,
// never through the loader's own search (no LD_LIBRARY_PATH, no current folder).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::sys {

// The platform file name of a component: "X.dll"/"X.ocx" -> "libX.so", "X.exe" -> "X";
// other names are returned unchanged.
std::string nativeComponentName(std::string_view windowsFileName);

// The build's or installation's library folder (native), searched after the program and
// system folders for bare names. Empty switches it off.
void setLibrarySearchFolder(std::string_view nativeFolder);
std::string librarySearchFolder();

// Resolves a library name to the native path of an existing file:
//   - a name with a folder ("c:\x\animation2.dll", "..\lib\fader.dll") or an absolute
//     native path: that folder, case-insensitive, lib<stem>.so (the name itself when it
//     already is a native shared-library name);
//   - a bare name ("Yaxo_m01.dll", "fader"): the program folder, then the system folder,
//     then the library search folder.
std::optional<std::string> resolveLibraryPath(std::string_view name);

// One loaded library. Moving transfers ownership; the destructor frees it.
class SharedLibrary {
  public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads a library of the system by its file name ("libcurl.so.4") where the system loader
    // looks for it: its own folders, not the program's. Bound and kept as load() does.
    bool loadSystem(std::string_view fileName);
    // Resolves name as above and loads it with every symbol bound at once and kept local.
    // False with error() set when it cannot be found or loaded. Freeing never unmaps it:
    // threads that ran its code may still hold its thread-local storage or return through it,
    // and unloading saves nothing worth that.
    bool load(std::string_view name);
    bool loaded() const { return handle_ != nullptr; }
    // The address of an exported symbol, or null (error() says why).
    void* symbol(const char* exportName);
    template <class Fn>
    Fn function(const char* exportName) {
        return reinterpret_cast<Fn>(symbol(exportName));
    }
    void free();
    // Gives the library up without unloading it: it stays in the process until the end (for
    // a library one of whose threads may still run).
    void keepForProcess();
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

// A library of the system a feature loads when it is first used, so the program starts without
// it and without everything it needs in turn. The first call of functions() loads it and looks
// up every export named at construction; later calls answer at once, from any thread. When
// the library or one export is missing, functions() is null and error() says which: the
// feature then reports its own failure, as for any other fault.
class LazyLibrary {
  public:
    LazyLibrary(std::string fileName, std::vector<const char*> exports);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The exports' addresses in the order they were named, or null.
    void* const* functions();
    template <class Fn>
    Fn function(size_t index) {
        void* const* all = functions();
        return all ? reinterpret_cast<Fn>(all[index]) : nullptr;
    }
    // Why functions() is null; empty before the first call and after a load that worked.
    std::string error();
    const std::string& fileName() const { return fileName_; }

  private:
    std::string fileName_;
    std::vector<const char*> exports_;
    std::once_flag once_;
    std::vector<void*> addresses_;
    std::string error_;
    bool ready_ = false;
};

}  // namespace yx::sys
