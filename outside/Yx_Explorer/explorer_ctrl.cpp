/*
 * Shows one folder under a data root as a list for the explorer control: a parent entry, then
 * subfolders, then files matching the ExplorerFilters patterns, drawn in columns and paged with
 * the mouse wheel. SetPath resolves the path and keeps it under root_ before list rebuilds items_,
 * resets the mark and scroll, and starts a timed note when the list is empty. A mouse press marks
 * the item under the pointer via ItemAt, and a double click passes it to DblClickItem, which
 * enters a folder through SetPath or raises ItemDblClick with the file's full path. The filters
 * object is read on each listing, so pattern changes apply from the next SetPath.
 */
#include "outside/Yx_Explorer/explorer_ctrl.h"

#include <algorithm>

#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "platform/com/component.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/gui.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::ctl {

namespace {

constexpr com::DispId kItemDblClick = explorer::ItemDblClick;
// Id of the timer that hides the empty-folder note.
constexpr uintptr_t kNoteTimer = 1;

// The folder's own path, ".." steps resolved; false when a step leaves the root.
bool normalise(const std::string& path, std::string& out) {
    std::vector<std::string> parts;
    for (const std::string& part : kit::split(path, "\\")) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.size() <= 1) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    if (parts.empty()) return false;
    out = sys::withTrailingBackslash(kit::join(parts, "\\"));
    return true;
}

// A name cut to a column's width, its end marked.
std::string fitted(gdi::HDC dc, const std::string& name, int32_t width) {
    // Characters are dropped from the end until the cut name plus the end mark fits. If nothing
    // fits, the mark alone is returned.
    if (gdi::textExtent(dc, name).cx <= width) return name;
    std::string cut = name;
    while (!cut.empty() && gdi::textExtent(dc, cut + "\x85").cx > width) cut.pop_back();
    return cut + "\x85";
}

bool below(const std::string& path, const std::string& root) {
    // root_ comes from normalise and ends in a backslash, so a sibling such as "c:\data2\" is not
    // below "c:\data\". The root itself is below.
    return kit::equalText(kit::left(path, static_cast<long>(root.size())), root);
}

}  // namespace

void ExplorerFilters::describe(com::ClassBuilder<ExplorerFilters>& c) {
    c.names("IExplorerFilters");
    c.method<&ExplorerFilters::Add>(explorer::filters::Add, "Add", {"pattern"});
    c.getter<&ExplorerFilters::Count>(explorer::filters::Count, "Count");
    c.method<&ExplorerFilters::Item>(explorer::filters::Item, "Item", {"index"});
    c.method<&ExplorerFilters::Clear>(explorer::filters::Clear, "Clear");
}

void ExplorerFilters::Add(const std::string& pattern) {
    // A filter names files of one folder: no separators.
    if (!pattern.empty() && pattern.find_first_of("\\/") == std::string::npos) patterns.push_back(pattern);
}

std::string ExplorerFilters::Item(int32_t index) {
    // 1-based, unlike the control's own Item: 0 and indexes past Count give an empty string.
    return index >= 1 && index <= Count() ? patterns[static_cast<size_t>(index - 1)] : std::string();
}

void ExplorerCtrl::describe(com::ClassBuilder<ExplorerCtrl>& c) {
    using T = ExplorerCtrl;
    namespace D = explorer;
    c.names("_DYxExplorer", "_DYxExplorerEvents");
    com::addStockProperties(c);
    c.getter<&T::filters>(D::Filters, "Filters");
    c.getter<&T::width>(D::Width, "Width");
    c.setter<&T::setWidth>(D::Width, "Width");
    c.getter<&T::height>(D::Height, "Height");
    c.setter<&T::setHeight>(D::Height, "Height");
    c.getter<&T::listBackColor>(D::ListBackColor, "ListBackColor");
    c.setter<&T::setListBackColor>(D::ListBackColor, "ListBackColor");
    c.getter<&T::dataRoot>(D::DataRoot, "DataRoot");
    c.setter<&T::setDataRoot>(D::DataRoot, "DataRoot");
    c.method<&T::SetPath>(D::SetPath, "SetPath", {"strPath"});
    c.getter<&T::Path>(D::Path, "Path");
    c.getter<&T::ItemCount>(D::ItemCount, "ItemCount");
    c.method<&T::Item>(D::Item, "Item", {"index"});
    c.method<&T::DblClickItem>(D::DblClickItem, "DblClickItem", {"index"});
    c.getter<&T::NoteShown>(D::NoteShown, "NoteShown");
    c.method<&T::HideNote>(D::HideNote, "HideNote");
    c.event(kItemDblClick, "ItemDblClick", {{"strFilename", com::VarType::Bstr}});
}

ExplorerCtrl::ExplorerCtrl() : filters_(com::makeRef<ExplorerFilters>()) {}

void ExplorerCtrl::setWidth(int32_t w) {
    width_ = std::max(0, w);
    setBounds({bounds().x, bounds().y, width_, height_});
}

void ExplorerCtrl::setHeight(int32_t h) {
    height_ = std::max(0, h);
    setBounds({bounds().x, bounds().y, width_, height_});
}

void ExplorerCtrl::setListBackColor(int32_t c) {
    // The value is used directly as a GDI colour and repainted at once.
    listBackColor_ = c;
    onPaint();
}

void ExplorerCtrl::setDataRoot(const std::string& root) {
    std::string r;
    // A root that fails to normalise leaves the previous one; the current listing is not
    // refreshed.
    if (normalise(root, r)) root_ = r;
}

com::VBool ExplorerCtrl::SetPath(const std::string& path) {
    std::string p;
    if (path.empty())
        p = root_;
    else if (!normalise(path, p) || !below(p, root_))
        return com::VBool{false};
    // A missing folder keeps the previous path and items, except for the start folder, whose empty
    // list shows the note.
    if (!sys::folderExists(p)) {
        // The start folder itself is missing: the view says so rather than staying blank.
        if (path.empty()) {
            items_.clear();
            showNote(true);
        }
        return com::VBool{false};
    }
    path_ = p;
    list();
    return com::VBool{true};
}

void ExplorerCtrl::list() {
    std::vector<std::string> folders, files;
    // Folders get a trailing backslash, which DblClickItem uses to tell them from files. Filters
    // apply only to files, and with no pattern every file is listed. Entries that are neither
    // folder nor file are skipped.
    for (const sys::DirEntry& e : sys::listFolder(path_ + "*", sys::ListDetail::NamesAndKinds)) {
        if (e.kind == sys::EntryKind::Folder) {
            folders.push_back(e.name + "\\");
        } else if (e.isFile()) {
            const auto& pats = filters_->patterns;
            if (pats.empty() || std::any_of(pats.begin(), pats.end(), [&](const std::string& f) {
                    return sys::wildcardMatch(f, e.name);
                }))
                files.push_back(e.name);
        }
    }
    auto byText = [](const std::string& a, const std::string& b) { return kit::compareText(a, b) < 0; };
    std::sort(folders.begin(), folders.end(), byText);
    std::sort(files.begin(), files.end(), byText);
    items_.clear();
    // The parent entry is left out at the root, so the list never offers a step above it.
    if (!kit::equalText(path_, root_)) items_.push_back("..\\");
    items_.insert(items_.end(), folders.begin(), folders.end());
    items_.insert(items_.end(), files.begin(), files.end());
    // A new listing clears the mark and scrolls back to the first column.
    marked_ = -1;
    first_ = 0;
    showNote(items_.empty());
}

std::string ExplorerCtrl::emptyNote() const {
    const std::string folder = path_.empty() ? root_ : path_;
    if (!sys::folderExists(folder)) return "This folder does not exist.";
    std::string types;
    // Patterns "*.wav", "*.mp3" and "*.ogg" give "*.wav, *.mp3 or *.ogg": a comma before each
    // middle pattern and " or " before the last.
    for (size_t i = 0; i < filters_->patterns.size(); ++i)
        types += (i == 0 ? "" : i + 1 == filters_->patterns.size() ? " or " : ", ") + filters_->patterns[i];
    return types.empty() ? "Nothing in this folder." : "No folders and no " + types + " files in this folder.";
}

void ExplorerCtrl::showNote(bool on) {
    noteShown_ = on;
    // Without a window the flag is still set and painted, but no timer will hide it.
    if (site() && window()) {
        if (on)
            site()->setTimer(window(), kNoteTimer, kNoteMs);
        else
            site()->killTimer(window(), kNoteTimer);
    }
    onPaint();
}

void ExplorerCtrl::HideNote() {
    if (noteShown_) showNote(false);
}

void ExplorerCtrl::onTimer(uintptr_t id) {
    if (id == kNoteTimer) HideNote();
}

std::string ExplorerCtrl::Item(int32_t index) {
    // 0-based over items_, the parent entry included; out of range gives an empty string.
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : std::string();
}

void ExplorerCtrl::DblClickItem(int32_t index) {
    const std::string item = Item(index);
    // An index of -1, meaning nothing marked, ends here.
    if (item.empty()) return;
    if (item.back() == '\\') {
        // The parent entry works the same way: "c:\r\a\" + "..\" resolves to "c:\r\" in SetPath.
        SetPath(path_ + item);
        return;
    }
    std::string file = path_ + item;
    com::Ref<com::Object> self(this);  // a handler may release the control
    raise(kItemDblClick, file);
}

int32_t ExplorerCtrl::rowsPerColumn() const {
    // The first row is the heading, so a height h gives (h - kRowHeight) / kRowHeight item rows,
    // at least 1.
    return std::max(1, (std::max(1, bounds().height) - kRowHeight) / kRowHeight);
}

int32_t ExplorerCtrl::ItemAt(int32_t x, int32_t y) {
    if (x < 0 || y < kRowHeight || x >= std::max(1, bounds().width)) return -1;
    const int32_t row = (y - kRowHeight) / kRowHeight;
    if (row >= rowsPerColumn()) return -1;
    // Items fill columns top to bottom. With 10 rows and first_ = 0, column 2 row 3 is item 23.
    const int32_t index = first_ + (x / kColumnWidth) * rowsPerColumn() + row;
    return index < ItemCount() ? index : -1;
}

void ExplorerCtrl::onMouseDown(int, int, int32_t x, int32_t y) {
    HideNote();
    // Any button marks; a press away from an item sets -1 and clears the mark.
    marked_ = ItemAt(x, y);
    onPaint();
}

void ExplorerCtrl::onDoubleClick() {
    DblClickItem(marked_);
}

bool ExplorerCtrl::onMessage(uint32_t msg, intptr_t wp, intptr_t, intptr_t& result) {
    // Other messages are left unhandled by returning false.
    if (msg != gui::WM_MOUSEWHEEL) return false;
    // A notch pages one column on or back, never past the last column that holds entries.
    const auto delta = static_cast<int16_t>((static_cast<uint32_t>(wp) >> 16) & 0xFFFF);
    const int32_t rows = rowsPerColumn();
    // first_ stays a multiple of rows. With 25 items and 10 rows, last = 24 / 10 * 10 = 20, so
    // first_ takes 0, 10 or 20.
    const int32_t last = std::max(0, (ItemCount() - 1) / rows * rows);
    // A negative delta (wheel towards the user) pages forward one column.
    first_ = std::clamp(first_ + (delta < 0 ? rows : -rows), 0, last);
    onPaint();
    result = 0;
    return true;
}

void ExplorerCtrl::onPaint() {
    if (!site() || !window()) return;
    const int32_t w = std::max(1, bounds().width), h = std::max(1, bounds().height);
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    gdi::HDC dc = gdi::createSurfaceDC(picture);
    const auto back = static_cast<gdi::ColorRef>(listBackColor_);
    gdi::HBRUSH brush = gdi::createSolidBrush(back);
    gdi::fillRect(dc, gdi::Rect{0, 0, w, h}, brush);
    gdi::deleteObject(brush);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    // The heading: the folder as the desktop's file manager names it, and what a click does.
    const std::string folder = path_.empty() ? root_ : path_;
    const std::string shown = sys::toNative(folder).value_or(folder);
    gdi::setTextColor(dc, gdi::rgb(96, 64, 16));
    gdi::textOut(dc, 4, 0, sys::nativeNameToWindows(shown) + "   (double click: open a folder, hear a file)");
    gdi::HBRUSH rule = gdi::createSolidBrush(gdi::rgb(160, 128, 80));
    gdi::fillRect(dc, gdi::Rect{0, kRowHeight - 1, w, kRowHeight}, rule);
    gdi::deleteObject(rule);
    gdi::setTextColor(dc, 0);
    if (items_.empty()) {
        // An empty list shows the note only while it is on; after the timer it is blank below the
        // heading.
        if (noteShown_) gdi::textOut(dc, 4, kRowHeight + 2, emptyNote());
    } else {
        const int32_t rows = rowsPerColumn();
        for (int32_t i = first_; i < ItemCount(); ++i) {
            const int32_t column = (i - first_) / rows, row = (i - first_) % rows;
            const int32_t x = column * kColumnWidth, y = kRowHeight + row * kRowHeight;
            // Drawing stops at the first column that would start beyond the width.
            if (x >= w) break;
            if (i == marked_) {
                gdi::HBRUSH mark = gdi::createSolidBrush(gdi::rgb(250, 200, 120));
                gdi::fillRect(dc, gdi::Rect{x, y, std::min(w, x + kColumnWidth - 4), y + kRowHeight}, mark);
                gdi::deleteObject(mark);
            }
            // The name is fitted to the column less 8 pixels, a 4-pixel margin on each side.
            gdi::textOut(dc, x + 4, y, fitted(dc, items_[static_cast<size_t>(i)], kColumnWidth - 8));
        }
    }
    gdi::deleteDC(dc);
    site()->present(window(), *picture, 0, 0);
}

}  // namespace yx::ctl

// Registers the control under kExplorerProgId so hosts can create it by that name.
YX_COM_CLASS(yx::ctl::ExplorerCtrl, {.progId = yx::ctl::kExplorerProgId,
                                     .name = "YxExplorer",
                                     .description = "Yx_Explorer file explorer",
                                     .typeLibName = "Yx_Explorer"});
