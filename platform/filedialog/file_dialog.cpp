/*
 * Turns the hosts' bar-separated filter text into entries, builds panel controls, converts dialog
 * units to pixels by measuring the panel font once per face and size, writes results into the
 * platform's NUL-separated buffer form, and holds the process-wide backend that show() runs a
 * request through. The font cache and the backend slot each have their own mutex. backend() fills
 * the slot with the window backend whenever it is empty, so after setBackend(nullptr) the next
 * show() uses the real dialog again.
 */
#include "platform/filedialog/file_dialog.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gui/draw/gdi.h"
#include "platform/kit/text.h"

namespace yx::filedialog {

std::vector<FilterEntry> parseFilter(std::string_view text) {
    std::vector<FilterEntry> out;
    std::vector<std::string> parts = kit::split(text, "|");
    // Items are taken in pairs: with three items ("odd|*.a|left") only i = 0 passes, since 2 + 1 <
    // 3 fails, so the unpaired tail is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty description paired with an empty pattern ends the list, and anything after it
        // is ignored.
        if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing "||"
        out.push_back({parts[i], parts[i + 1]});
    }
    return out;
}

PanelControl panelControl(int id, ControlKind kind, int x, int y, int width, int height, std::string_view text) {
    // Width and height become the right and bottom edges: (60, 40, 41, 10) gives the rect {60, 40,
    // 101, 50}.
    return PanelControl{id, kind, Rect{x, y, x + width, y + height}, std::string(text)};
}

Rect DialogUnits::toPixels(const Rect& u) const {
    // Products are taken in 64 bits so large unit values cannot overflow before the division.
    // Division truncates: with averageWidth 6 and lineHeight 13, the unit rect {0, 0, 100, 30}
    // becomes {0, 0, 150, 48}, since 390 / 8 = 48.75.
    auto across = [this](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * averageWidth) / 4); };
    auto down = [this](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * lineHeight) / 8); };
    return Rect{across(u.left), down(u.top), across(u.right), down(u.bottom)};
}

DialogUnits dialogUnitsOf(std::string_view face, double points) {
    static std::mutex lock;
    // Holds one entry per face and point size for the life of the process, including the fallback
    // stored when measuring fails.
    static std::map<std::pair<std::string, double>, DialogUnits> cache;
    std::lock_guard<std::mutex> g(lock);
    auto key = std::make_pair(std::string(face), points);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    DialogUnits u{6, 13};  // when no font can be measured
    gdi::HDC dc = gdi::createCompatibleDC(0);
    gdi::HFONT f = gdi::createPointFont(points, gdi::FW_NORMAL, false, face);
    if (dc && f) {
        gdi::HGDIOBJ old = gdi::selectObject(dc, f);
        // The 52 letters make cx worth twice 26 average widths. For example, cx 312 gives 312 / 26
        // = 12, then (12 + 1) / 2 = 6, so halves round up.
        gdi::Size all = gdi::textExtent(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The average width of the letters, rounded as the platform rounds it.
        if (all.cx > 0) u.averageWidth = (all.cx / 26 + 1) / 2;
        if (all.cy > 0) u.lineHeight = all.cy;
        // The previous font is selected back before the new font is deleted below.
        gdi::selectObject(dc, old);
    }
    if (dc) gdi::deleteDC(dc);
    if (f) gdi::deleteObject(f);
    cache[key] = u;
    return u;
}

std::string_view failureText(Failure f) {
    switch (f) {
        case Failure::None: return "none";
        case Failure::PanelInvalid: return "the panel cannot be built";
        case Failure::NameTooLong: return "the initial name exceeds its buffer";
        case Failure::NoDisplay: return "no display";
        case Failure::DoesNotFit: return "does not fit";
    }
    // Reached only for a value outside the enum's named members.
    return "failed";
}

std::vector<std::string> Result::fullPaths() const {
    if (!ok()) return {};
    if (!path.empty()) return {path};
    std::vector<std::string> out;
    // The folder ends in a backslash, so plain concatenation gives full paths.
    for (const std::string& n : names) out.push_back(folder + n);
    return out;
}

Failure writeBufferForm(const Result& r, char* buf, size_t capacity) {
    std::string form;
    if (!r.path.empty()) {
        form = r.path;
        form.push_back('\0');
    } else {
        // Folder "c:\dlg\" with names a.wav and B.WAV becomes "c:\dlg", NUL, "a.wav", NUL,
        // "B.WAV", NUL, NUL, which is 20 bytes. A root such as "c:\" keeps its backslash because
        // its size is 3.
        form = r.folder;
        // The folder is written without its closing backslash, as the platform does,
        // except for a drive's root.
        if (form.size() > 3 && form.back() == '\\') form.pop_back();
        form.push_back('\0');
        for (const std::string& n : r.names) {
            form += n;
            form.push_back('\0');
        }
    }
    form.push_back('\0');
    // The size check comes before any write, so a null or too-small buffer is left as it was.
    // Capacity counts bytes, including both closing NULs.
    if (!buf || form.size() > capacity) return Failure::DoesNotFit;
    std::memcpy(buf, form.data(), form.size());
    return Failure::None;
}

namespace {
std::mutex g_backendLock;
std::shared_ptr<Backend>& current() {
    static std::shared_ptr<Backend> b;
    return b;
}
}  // namespace

void setBackend(std::shared_ptr<Backend> b) {
    std::lock_guard<std::mutex> g(g_backendLock);
    current() = std::move(b);
}

std::shared_ptr<Backend> backend() {
    std::lock_guard<std::mutex> g(g_backendLock);
    // An empty slot, at start or after setBackend(nullptr), is refilled with the window backend.
    if (!current()) current() = windowBackend();
    return current();
}

// backend() returns a copy of the shared pointer, so the backend stays alive through run even if
// setBackend replaces it meanwhile.
Result show(const Request& request) { return backend()->run(request); }

}  // namespace yx::filedialog
