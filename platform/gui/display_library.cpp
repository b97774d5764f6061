// The display backend lives in a library of its own (libyx_gui_sdl.so, with SDL2 and X11),
// loaded when a display is asked for: a headless run never maps SDL and the many libraries it
// brings (X11, Wayland, PulseAudio, D-Bus), and a display start loads the same libraries a
// moment later.
#include <dlfcn.h>

#include <string>

#include "platform/gui/backend.h"
#include "platform/sys/library.h"
#include "platform/sys/log.h"

namespace yx::gui::detail {

namespace {

constexpr const char* kDisplayLibrary = "libyx_gui_sdl.so";
constexpr const char* kDisplayEntry = "yx_gui_start_display";

// The folder this library was loaded from: the display library lies beside it, in the
// program folder or the build's library folder.
std::string ownFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&backend), &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const std::string& displayLibraryPath) {
    sys::SharedLibrary library;
    if (!library.load(displayLibraryPath)) {
        sys::debugLog("window layer: the display library cannot be loaded: " + library.error());
        return nullptr;
    }
    using Start = Backend* (*)();
    const Start start = library.function<Start>(kDisplayEntry);
    if (!start) {
        sys::debugLog("window layer: " + library.error());
        return nullptr;
    }
    // Its windows and threads live until the process ends.
    library.keepForProcess();
    return std::unique_ptr<Backend>(start());
}

std::unique_ptr<Backend> makeSdlBackend() {
    const std::string folder = ownFolder();
    if (folder.empty()) {
        sys::debugLog("window layer: the display library cannot be found: the window layer's folder is unknown");
        return nullptr;
    }
    return makeSdlBackend(folder + kDisplayLibrary);
}

}  // namespace yx::gui::detail
