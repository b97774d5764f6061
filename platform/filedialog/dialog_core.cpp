/*
 * Holds the file-dialog logic that does not depend on a backend: name checks and quoting,
 * glob-filtered folder listing, layout of a custom panel around the standard controls, and the
 * mutex-guarded registry from window handles to open dialogs. DialogCore keeps the folder, filter
 * index, listing and selections. changeFolder, changeFilter, selectFiles and confirm update that
 * state, call the backend's virtual hooks to redraw or ask, and report to the request's observer
 * through deliver. Private messages wait in a queue until no observer call is running. end and
 * confirm each finish the dialog at most once, filling result_ and calling onEnded.
 */
#include "platform/filedialog/dialog_core.h"

#include <algorithm>
#include <mutex>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::filedialog::detail {

namespace {

bool hasControlOrQuote(std::string_view s) {
    // '"' is refused because it delimits names in joinNames and splitNames; bytes below 0x20 and
    // 0x7F are the control characters.
    return std::any_of(s.begin(), s.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Only the leaf after the last slash or backslash counts, and a dot at its start does not: ".cfg"
// and "a.b\\c" have no extension.
bool hasExtension(std::string_view name) {
    size_t slash = name.find_last_of("\\/");
    std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = leaf.rfind('.');
    return dot != std::string_view::npos && dot > 0;
}

// Blank globs are dropped, so " ;*.wav" gives {"*.wav"}; a pattern with none left becomes "*" and
// lists every file.
std::vector<std::string> globsOf(std::string_view pattern) {
    std::vector<std::string> out;
    for (const std::string& g : kit::split(pattern, ";")) {
        std::string t(kit::trim(g));
        if (!t.empty()) out.push_back(t);
    }
    if (out.empty()) out.push_back("*");
    return out;
}

bool matchesAny(const std::vector<std::string>& globs, std::string_view name) {
    for (const std::string& g : globs) {
        // "*.*" matches every name, also one without a dot.
        if (g == "*.*" || g == "*" || sys::wildcardMatch(g, name)) return true;
    }
    return false;
}

Rect atSize(int32_t l, int32_t t, int32_t r, int32_t b) { return Rect{l, t, r, b}; }

// Accepts the enumerator values from 0 through Placeholder's.
bool validKind(ControlKind k) { return static_cast<int>(k) >= 0 && static_cast<int>(k) <= static_cast<int>(ControlKind::Placeholder); }

}  // namespace

bool nameAllowed(std::string_view name) { return !name.empty() && !hasControlOrQuote(name); }

// "*.wav;*.mix" gives "wav". "*.*" and "*.tar.gz" fall back to the request's default, since a '*',
// '?' or '.' follows the "*.", and ".txt" there becomes "txt".
std::string defaultExtensionFor(std::string_view pattern, std::string_view requestDefault) {
    std::vector<std::string> globs = globsOf(pattern);
    const std::string& first = globs.front();
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?.", 2) == std::string::npos) return first.substr(2);
    std::string d(requestDefault);
    if (!d.empty() && d.front() == '.') d.erase(0, 1);
    return d;
}

std::string withDefaultExtension(std::string_view name, std::string_view ext) {
    std::string out(name);
    if (ext.empty() || hasExtension(name)) return out;
    if (!out.empty() && out.back() == '.') return out;  // a trailing dot asks for no extension
    return out + "." + std::string(ext);
}

// One name stays unquoted; {"a", "b"} gives "\"a\" \"b\"", and an empty list gives "".
std::string joinNames(const std::vector<std::string>& names) {
    if (names.size() == 1) return names.front();
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ' ';
        out += '"' + n + '"';
    }
    return out;
}

// Unquoted text is a single name even with spaces in it. Quoted text may hold only spaces between
// its quoted parts, so `"a" x` gives nothing, and `""` is skipped.
std::vector<std::string> splitNames(std::string_view text) {
    std::string_view t = kit::trim(text);
    if (t.find('"') == std::string_view::npos) return t.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(t)};
    std::vector<std::string> out;
    size_t i = 0;
    while (i < t.size()) {
        if (t[i] == ' ') {
            ++i;
            continue;
        }
        if (t[i] != '"') return {};
        size_t close = t.find('"', i + 1);
        if (close == std::string_view::npos) return {};
        if (close > i + 1) out.emplace_back(t.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return out;
}

Listing listShown(std::string_view folder, std::string_view pattern) {
    Listing out;
    std::vector<std::string> globs = globsOf(pattern);
    std::vector<sys::DirEntry> entries = sys::listFolder(sys::withTrailingBackslash(folder) + "*", sys::ListDetail::NamesAndKinds);
    out.files.reserve(entries.size());
    for (sys::DirEntry& e : entries) {
        // nameAllowed refuses empty names first, so front() is only read on a non-empty name.
        // Subfolders are listed whatever the pattern.
        if (!nameAllowed(e.name) || e.name.front() == '.') continue;
        if (e.kind == sys::EntryKind::Folder) out.folders.push_back(std::move(e.name));
        else if (e.kind == sys::EntryKind::File && matchesAny(globs, e.name)) out.files.push_back(std::move(e.name));
    }
    // listFolder gives the names sorted ignoring case already.
    return out;
}

Failure layout(const Request& r, Geometry& g) {
    // A nameCapacity of 0 sets no limit.
    if (r.nameCapacity > 0 && r.initialName.size() > r.nameCapacity) return Failure::NameTooLong;
    g = Geometry{};
    Rect placeholder{};
    if (r.panel) {
        const PanelTemplate& t = *r.panel;
        if (t.width < 0 || t.height < 0) return Failure::PanelInvalid;
        g.units = dialogUnitsOf(t.fontFace, t.fontPoints);
        for (const PanelControl& c : t.controls) {
            // Each control must be non-inverted and lie inside the panel, all in dialog units.
            if (!validKind(c.kind) || c.units.left < 0 || c.units.top < 0 || c.units.right < c.units.left || c.units.bottom < c.units.top ||
                c.units.right > t.width || c.units.bottom > t.height)
                return Failure::PanelInvalid;
            // With several placeholders the last one wins; with none the placeholder stays an
            // empty rect at the origin.
            if (c.kind == ControlKind::Placeholder) placeholder = g.units.toPixels(c.units);
        }
    }
    // The standard controls fill the placeholder, grown to their least size; what lies right
    // of or below the placeholder moves by the growth.
    g.growth = {std::max(kStandardWidth - placeholder.width(), 0), std::max(kStandardHeight - placeholder.height(), 0)};
    // A 300 by 200 pixel placeholder grows by (160, 100) to 460 by 300. With no panel the area is
    // (0, 0, 460, 300) and the dialog is 460 by 300.
    g.standardArea = {placeholder.left, placeholder.top, placeholder.left + placeholder.width() + g.growth.x,
                      placeholder.top + placeholder.height() + g.growth.y};
    Rect whole = r.panel ? g.units.toPixels({0, 0, r.panel->width, r.panel->height}) : Rect{};
    g.width = std::max(whole.width() + g.growth.x, g.standardArea.right);
    g.height = std::max(whole.height() + g.growth.y, g.standardArea.bottom);
    if (r.panel) {
        for (const PanelControl& c : r.panel->controls) {
            if (c.kind == ControlKind::Placeholder) continue;
            Rect px = g.units.toPixels(c.units);
            // Without a placeholder its width is 0 and its bottom 0, so no control moves sideways
            // but every one moves down by 300, below the standard controls.
            int32_t dx = px.left >= placeholder.right && placeholder.width() > 0 ? g.growth.x : 0;
            int32_t dy = px.top >= placeholder.bottom ? g.growth.y : 0;
            g.panelRects[c.id] = {px.left + dx, px.top + dy, px.right + dx, px.bottom + dy};
        }
    }
    const Rect& a = g.standardArea;
    auto& s = g.standardRects;
    // The standard controls keep an 8-pixel margin: two rows 22 pixels high sit 70 and 40 pixels
    // above the bottom, and the folder list is 150 pixels wide.
    s[kIdFolderCaption] = atSize(a.left + 8, a.top + 8, a.right - 46, a.top + 30);
    s[kIdUp] = atSize(a.right - 38, a.top + 8, a.right - 8, a.top + 30);
    s[kIdFolderList] = atSize(a.left + 8, a.top + 36, a.left + 158, a.bottom - 78);
    s[kIdFileView] = atSize(a.left + 166, a.top + 36, a.right - 8, a.bottom - 78);
    s[kIdFileNameCaption] = atSize(a.left + 8, a.bottom - 70, a.left + 96, a.bottom - 48);
    s[kIdFileNameBox] = atSize(a.left + 100, a.bottom - 70, a.right - 96, a.bottom - 48);
    s[kIdOk] = atSize(a.right - 88, a.bottom - 70, a.right - 8, a.bottom - 48);
    s[kIdFileTypeCaption] = atSize(a.left + 8, a.bottom - 40, a.left + 96, a.bottom - 18);
    s[kIdFileTypeList] = atSize(a.left + 100, a.bottom - 40, a.right - 96, a.bottom - 18);
    s[kIdCancel] = atSize(a.right - 88, a.bottom - 40, a.right - 8, a.bottom - 18);
    s[kIdPlaceholder] = a;  // the placeholder as grown for the standard controls
    return Failure::None;
}

// ---- DialogCore ----

DialogCore::DialogCore(const Request& r) : request_(r), filter_(r.filter) {
    // An index below 1 becomes 1, and one past the entries becomes the last; with no entries the
    // upper bound is still 1.
    filterIndex_ = std::clamp(r.filterIndex < 1 ? 1 : r.filterIndex, 1, std::max<int>(static_cast<int>(filter_.size()), 1));
    result_.filterIndex = filterIndex_;
}

std::string DialogCore::pattern() const {
    if (filter_.empty()) return "*.*";
    return filter_[static_cast<size_t>(filterIndex_ - 1)].pattern;
}

Answer DialogCore::deliver(Event e) {
    // Without an observer, or once Destroyed has gone out, nothing is delivered and the answer is
    // Default.
    if (!request_.observer || destroyedSent_) return Answer::Default;
    if (e.kind == EventKind::Destroyed) destroyedSent_ = true;
    e.userValue = request_.userValue;
    // A filterIndex of 0 in the event means the current one.
    if (e.filterIndex == 0) e.filterIndex = filterIndex_;
    // The observer may call back into the core, which delivers again; depth_ counts these nested
    // calls so queued private messages wait for the outermost one.
    ++depth_;
    Answer a = request_.observer(*this, e);
    --depth_;
    // What the observer posted arrives once the outermost event has returned.
    if (depth_ == 0) deliverPrivate();
    return a;
}

void DialogCore::end(bool ok) {
    // A second end, or an end after confirm accepted a name, does nothing. OK with nothing
    // selected still ends as Cancelled.
    if (ended_) return;
    ended_ = true;
    result_.outcome = Outcome::Cancelled;
    if (ok) {
        std::vector<std::string> paths = selectedFullPaths();
        if (!paths.empty()) {
            result_.outcome = Outcome::Ok;
            if (paths.size() == 1) {
                result_.path = paths.front();
            } else {
                result_.folder = folder_;
                for (int i : selected_) result_.names.push_back(listing_.files[static_cast<size_t>(i)]);
            }
            // The process's current folder changes only when the dialog ends with paths.
            sys::setCurrentFolder(folder_);
        }
    }
    onEnded();
}

Result DialogCore::takeResult() {
    // Refreshed because changeFilter may have run since the last result was filled.
    result_.filterIndex = filterIndex_;
    return result_;
}

std::vector<std::string> DialogCore::selectedFullPaths() {
    std::vector<std::string> out;
    // A folder chosen in the folder list takes the place of any file selection.
    if (!selectedFolder_.empty()) {
        out.push_back(folder_ + selectedFolder_);
        return out;
    }
    for (int i : selected_) out.push_back(folder_ + listing_.files[static_cast<size_t>(i)]);
    return out;
}

void DialogCore::openInitialFolder() {
    std::string start;
    // A folder counts only when it resolves to an absolute path that exists; it then gets a
    // trailing backslash.
    auto usable = [](std::string_view f) -> std::string {
        if (f.empty()) return {};
        auto abs = sys::absoluteWindowsPath(f);
        return abs && sys::folderExists(*abs) ? sys::withTrailingBackslash(*abs) : std::string();
    };
    start = usable(request_.initialFolder);
    if (start.empty() && request_.initialName.find('\\') != std::string::npos) start = usable(sys::folderOf(request_.initialName));
    if (start.empty()) start = usable(sys::currentFolder());
    // The current folder is used as given even when the checks above refuse it.
    if (start.empty()) start = sys::currentFolder();
    folder_ = start;
    listing_ = listShown(folder_, pattern());
}

std::string DialogCore::initialNameShown() const {
    const std::string& n = request_.initialName;
    // Only the initial name's folder part is dropped, and only when it equals the opened folder
    // ignoring case.
    if (n.find('\\') == std::string::npos) return n;
    auto abs = sys::absoluteWindowsPath(sys::folderOf(n));
    if (abs && sys::namesEqualNoCase(sys::withTrailingBackslash(*abs), folder_)) return sys::fileNameOf(n);
    return n;
}

bool DialogCore::changeFolder(std::string_view f) {
    auto abs = sys::absoluteWindowsPath(f);
    // On failure nothing changes and no event is sent.
    if (!abs || !sys::folderExists(*abs)) return false;
    // The folder as the disk spells it, whatever case was typed.
    auto native = sys::toNative(*abs);
    auto spelled = native ? sys::fromNative(*native) : std::nullopt;
    folder_ = sys::withTrailingBackslash(spelled ? *spelled : *abs);
    listing_ = listShown(folder_, pattern());
    // Selections are cleared because their indices refer to the old listing.
    selected_.clear();
    selectedFolder_.clear();
    showListing();
    deliver({.kind = EventKind::FolderChange});
    return true;
}

bool DialogCore::folderUp() {
    std::string f = folder_;
    // "C:\\" is three characters. Dropping the trailing backslash first turns "C:\\a\\b\\" into
    // "C:\\a\\b" before folderOf.
    if (f.size() <= 3) return false;  // a drive's root
    f.pop_back();
    return changeFolder(sys::folderOf(f));
}

void DialogCore::changeFilter(int index) {
    if (filter_.empty()) return;
    // An out-of-range index is clamped, not refused.
    filterIndex_ = std::clamp(index, 1, static_cast<int>(filter_.size()));
    listing_ = listShown(folder_, pattern());
    selected_.clear();
    selectedFolder_.clear();
    showListing();
    deliver({.kind = EventKind::TypeChange, .filterIndex = filterIndex_});
}

void DialogCore::selectFiles(const std::vector<int>& indices) {
    selected_.clear();
    // Indices outside the listing are dropped; without kMultiSelect only the first valid one
    // stays.
    for (int i : indices)
        if (i >= 0 && i < static_cast<int>(listing_.files.size())) selected_.push_back(i);
    if (!(request_.options & kMultiSelect) && selected_.size() > 1) selected_.erase(selected_.begin() + 1, selected_.end());
    selectedFolder_.clear();
    std::vector<std::string> names;
    for (int i : selected_) names.push_back(listing_.files[static_cast<size_t>(i)]);
    // An empty selection leaves the name box as it is, but SelChange still fires.
    if (!names.empty()) setNameText(joinNames(names));
    deliver({.kind = EventKind::SelChange});
}

void DialogCore::selectFolder(std::string_view name) {
    selected_.clear();
    selectedFolder_ = std::string(name);
    deliver({.kind = EventKind::SelChange});
}

void DialogCore::confirm(std::string_view typed) {
    std::vector<std::string> names = splitNames(typed);
    // Non-blank text that does not split, such as unbalanced quotes or text outside quotes, is
    // refused with a message box.
    if (names.empty() && !kit::trim(typed).empty()) {
        ask(std::string(typed) + "\nThe file name is not valid.", gui::MB_OK);
        return;
    }
    if (names.empty()) {
        // Blank text with a subfolder chosen opens that subfolder and clears the box.
        if (!selectedFolder_.empty()) {
            std::string target = folder_ + selectedFolder_;
            if (changeFolder(target)) setNameText("");
        }
        return;
    }
    for (const std::string& n : names) {
        // Wildcards are refused in a typed name.
        if (!nameAllowed(n) || n.find_first_of("*?") != std::string::npos) {
            ask(n + "\nThe file name is not valid.", gui::MB_OK);
            return;
        }
    }
    std::string ext = defaultExtensionFor(pattern(), request_.defaultExtension);
    const uint32_t opt = request_.options;
    std::vector<std::string> paths;
    // Only a single bare name, with no separator or drive colon, is looked up in the listing,
    // ignoring case.
    if (names.size() == 1 && names.front().find_first_of("\\/:") == std::string::npos) {
        // A typed name of the list selects it first, so the observer hears of it as of a
        // click.
        const std::vector<std::string>& files = listing_.files;
        auto it = std::find_if(files.begin(), files.end(), [&](const std::string& f) { return kit::equalText(f, names.front()); });
        int index = it == files.end() ? -1 : static_cast<int>(it - files.begin());
        // When it is already the sole selection no second SelChange fires. The observer may end
        // the dialog meanwhile, and the name takes the listing's spelling.
        if (index >= 0 && selected_ != std::vector<int>{index}) {
            showSelection({index});
            selectFiles({index});
            if (ended_) return;
            names.front() = *it;
        }
    }
    if (names.size() == 1) {
        const std::string& n = names.front();
        // A drive letter or a leading backslash makes the name absolute; anything else is taken
        // relative to the current folder.
        bool absolute = (n.size() >= 2 && n[1] == ':') || n.front() == '\\';
        auto full = sys::absoluteWindowsPath(absolute ? n : folder_ + n);
        // A typed folder is opened instead of being accepted.
        if (full && sys::folderExists(*full)) {
            if (changeFolder(*full)) setNameText("");
            return;
        }
        if (!full) {
            ask(n + "\nPath does not exist.\nCheck the path and try again.", gui::MB_OK);
            return;
        }
        // Only a single name gets the default extension; names in a multiple selection stay as
        // typed.
        paths.push_back(withDefaultExtension(*full, ext));
    } else {
        if (!(opt & kMultiSelect)) {
            ask(std::string(typed) + "\nThe file name is not valid.", gui::MB_OK);
            return;
        }
        for (const std::string& n : names) {
            if (n.find_first_of("\\/:") != std::string::npos) {
                ask(n + "\nThe file name is not valid.", gui::MB_OK);
                return;
            }
            paths.push_back(folder_ + n);
        }
    }
    for (const std::string& p : paths) {
        // kFileMustExist implies the folder check as well.
        if ((opt & (kPathMustExist | kFileMustExist)) && !sys::folderExists(sys::folderOf(p))) {
            ask(p + "\nPath does not exist.\nCheck the path and try again.", gui::MB_OK);
            return;
        }
        if ((opt & kFileMustExist) && !sys::fileExists(p)) {
            ask(sys::fileNameOf(p) + "\nFile not found.\nCheck the file name and try again.", gui::MB_OK);
            return;
        }
    }
    // Overwrite is asked only when saving a single path. MB_DEFBUTTON2 makes No the default, and
    // any answer but IDYES keeps the dialog open.
    if (request_.kind == Kind::Save && (opt & kPromptOverwrite) && paths.size() == 1 && sys::fileExists(paths.front())) {
        if (ask(paths.front() + " already exists.\nDo you want to replace it?", gui::MB_YESNO | gui::MB_DEFBUTTON2) != gui::IDYES) return;
    }
    // The observer may keep the dialog open, or end it during FileOk, in which case result_ is
    // already set.
    if (deliver({.kind = EventKind::FileOk}) == Answer::KeepOpen) return;
    if (ended_) return;
    ended_ = true;
    result_.outcome = Outcome::Ok;
    if (paths.size() == 1) {
        result_.path = paths.front();
    } else {
        result_.folder = folder_;
        for (const std::string& p : paths) result_.names.push_back(sys::fileNameOf(p));
    }
    sys::setCurrentFolder(folder_);
    onEnded();
}

// ---- registry of open dialogs ----
namespace {
std::mutex g_openLock;
std::vector<std::pair<HWND, DialogCore*>>& openList() {
    // A function-local static, built on first use, so registration works whenever it is first
    // called.
    static std::vector<std::pair<HWND, DialogCore*>> v;
    return v;
}
}  // namespace

void registerOpen(HWND h, DialogCore* d) {
    std::lock_guard<std::mutex> g(g_openLock);
    openList().emplace_back(h, d);
}
void unregisterOpen(HWND h) {
    std::lock_guard<std::mutex> g(g_openLock);
    auto& v = openList();
    // Removes every entry for h, not just the first.
    v.erase(std::remove_if(v.begin(), v.end(), [h](const auto& p) { return p.first == h; }), v.end());
}
HWND newScriptHandle() {
    // Script handles count up from a fixed base; the first call returns the base plus one.
    static HWND next = 0x40000000;
    return ++next;
}

DialogCore* findOpen(HWND h) {
    std::lock_guard<std::mutex> g(g_openLock);
    for (auto& [hh, d] : openList())
        if (hh == h) return d;
    return nullptr;
}

}  // namespace yx::filedialog::detail

namespace yx::filedialog {

bool endDialog(HWND dialog, bool ok) {
    detail::DialogCore* d = detail::findOpen(dialog);
    // False for a handle not registered or a dialog that has already ended.
    if (!d || d->ended()) return false;
    d->end(ok);
    return true;
}

std::vector<HWND> openDialogs() {
    // Copies the handles while holding the lock.
    std::lock_guard<std::mutex> g(detail::g_openLock);
    std::vector<HWND> out;
    for (auto& [h, d] : detail::openList()) out.push_back(h);
    return out;
}

}  // namespace yx::filedialog

namespace yx::filedialog::detail {

void DialogCore::queuePrivate(uint32_t message, intptr_t wp, intptr_t lp) {
    // Queued only; nothing reaches the observer until deliverPrivate runs outside any delivery.
    posted_.push_back(Event{.kind = EventKind::Private, .message = message, .wParam = wp, .lParam = lp});
}

void DialogCore::deliverPrivate() {
    // flushing_ keeps a delivery that posts again from starting a second flush; the running loop
    // picks such messages up.
    if (flushing_ || depth_ > 0) return;
    flushing_ = true;
    // Once Destroyed has gone out the loop stops and what remains stays queued.
    while (!posted_.empty() && !destroyedSent_) {
        Event e = posted_.front();
        posted_.pop_front();
        deliver(e);
    }
    flushing_ = false;
}

std::string_view eventName(EventKind k) {
    switch (k) {
        case EventKind::PanelInit: return "PanelInit";
        case EventKind::InitDone: return "InitDone";
        case EventKind::FolderChange: return "FolderChange";
        case EventKind::SelChange: return "SelChange";
        case EventKind::TypeChange: return "TypeChange";
        case EventKind::FileOk: return "FileOk";
        case EventKind::Command: return "Command";
        case EventKind::PanelPaint: return "PanelPaint";
        case EventKind::ContextMenu: return "ContextMenu";
        case EventKind::Private: return "Private";
        case EventKind::Destroyed: return "Destroyed";
    }
    // Reached only for a value outside the named kinds.
    return "?";
}

}  // namespace yx::filedialog::detail
