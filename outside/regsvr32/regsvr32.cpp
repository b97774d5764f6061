// regsvr32 [/s] [/u] [/root=<folder>] library...
//
// Loads each component library and calls its DllRegisterServer (or DllUnregisterServer
// with /u). /s suppresses the messages. /root names the root folder that drive "c:" maps
// to, so the tool writes the same registry store as the program that started it. Library
// paths are Windows paths or native paths, one argument each (spaces need no quoting).
//
// Exit codes as the system tool's: 0 success, 1 bad arguments, 3 the library did not load,
// 4 the entry is missing, 5 the entry failed.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/classes.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace {

int exitCodeFor(yx::kit::Status st) {
    std::string_view r = st.reason();
    if (r == yx::com::kLibraryNotFound || r == "component library could not be loaded" ||
        r == "not a component library" || r == "component library refused the host")
        return 3;
    if (r.find("entry") != std::string_view::npos) return 4;
    return 5;
}

}  // namespace

int main(int argc, char** argv) {
    bool silent = false, unregister = false;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && a.find('=') == std::string_view::npos && a.size() == 2) {
            char o = yx::kit::lowerChar(a[1]);
            if (o == 's') {
                silent = true;
            } else if (o == 'u') {
                unregister = true;
            } else {
                std::fprintf(stderr, "regsvr32: unknown option %s\n", argv[i]);
                return 1;
            }
        } else if (a.substr(0, 6) == "/root=" || a.substr(0, 6) == "-root=") {
            if (!yx::sys::configureRoot(a.substr(6))) {
                std::fprintf(stderr, "regsvr32: root folder unusable\n");
                return 1;
            }
        } else {
            libraries.emplace_back(a);
        }
    }
    if (libraries.empty()) {
        if (!silent) std::fprintf(stderr, "usage: regsvr32 [/s] [/u] [/root=<folder>] library...\n");
        return 1;
    }
    int code = 0;
    for (const std::string& lib : libraries) {
        yx::kit::Status st = unregister ? yx::com::unregisterLibrary(lib) : yx::com::registerLibrary(lib);
        const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
        if (st.isOk()) {
            if (!silent) std::printf("%s in %s succeeded.\n", entry, lib.c_str());
        } else {
            code = exitCodeFor(st);
            if (!silent)
                std::fprintf(stderr, "%s in %s failed: %.*s\n", entry, lib.c_str(), static_cast<int>(st.reason().size()),
                             st.reason().data());
        }
    }
    return code;
}
