// Shared libraries named the Windows way. The program and its data name components as
// "Yaxo_m01.dll", "c:\Yaxo\Yaxo\animation2.dll" or "yx_panctrl.ocx"; on this platform the
// same component is lib<stem>.so in the same folder. Loading is always by absolute path,
// never through the loader's own search (no LD_LIBRARY_PATH, no current folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace yx::sys
