/*
 * Reads the main program's options from its argument vector, and finds the folder of the running
 * executable, the root that folder implies, and a lock name for that root. The options reader and
 * the folder functions are independent; a caller can use rootFromProgramFolder(executableFolder())
 * when --root is absent.
 */
#include "platform/sys/program_options.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdio>

#include "platform/kit/text.h"

namespace yx::sys {

const char* programUsage() {
    return "usage: r_yaxo3d [--root DIR] [--title TEXT] [--library-root DIR] [--headless] [--exit-after MS] "
           "[command line]\n"
           "  without --root the program must lie in <root>/Yaxo/Yaxo/\n";
}

// One pass: each known option takes the next argument through value(), and every other word goes
// to the command line in order. The first error ends the pass.
ProgramOptions readProgramOptions(const std::vector<std::string>& a) {
    ProgramOptions o;
    std::vector<std::string> rest;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& s = a[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= a.size()) {
                o.error = s + " needs a value";
                return std::nullopt;
            }
            return a[++i];
        };
        if (s == "--root") {
            o.rootFolder = value();
        } else if (s == "--title") {
            o.title = value();
        } else if (s == "--library-root") {
            o.libraryRoot = value();
        } else if (s == "--headless") {
            o.headless = true;
        } else if (s == "--exit-after") {
            auto v = value();
            // value() has already set the error.
            if (!v) break;
            int64_t ms = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), ms);
            if (ec != std::errc() || p != v->data() + v->size() || ms < 0) o.error = "--exit-after needs milliseconds";
            o.quitAfterMs = ms;
        } else {
            rest.push_back(s);
        }
        if (!o.error.empty()) break;
    }
    // Checked after the pass, so an empty folder given to either option is refused even when no
    // other error occurred.
    if ((o.rootFolder && o.rootFolder->empty()) || (o.libraryRoot && o.libraryRoot->empty()))
        o.error = "an empty folder was given";
    o.commandLine = kit::join(rest, " ");
    return o;
}

std::string executableFolder() {
    char buf[PATH_MAX];
    // readlink does not terminate the text, so its length is taken from n.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, static_cast<size_t>(n));
    const size_t s = p.rfind('/');
    // An executable directly in "/" yields "".
    return s == std::string::npos ? std::string() : p.substr(0, s);
}

// Example: "/home/u/YAXO/yaxo/" loses its trailing "/", then two "Yaxo" parts, giving "/home/u";
// "/Yaxo/Yaxo" leaves "", which becomes "/".
std::optional<std::string> rootFromProgramFolder(const std::string& folder) {
    std::string p = folder;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    for (int i = 0; i < 2; ++i) {
        const size_t s = p.rfind('/');
        if (s == std::string::npos || !kit::equalText(p.substr(s + 1), "Yaxo")) return std::nullopt;
        p.resize(s);
    }
    if (p.empty()) return std::string(1, '/');
    return p;
}

std::string instanceNameFor(const std::string& rootFolder) {
    // The same root bytes always give the same name: "yaxo-" and 16 hex digits.
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : rootFolder) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "yaxo-%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace yx::sys
