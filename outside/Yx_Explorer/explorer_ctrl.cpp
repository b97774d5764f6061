#include "outside/Yx_Explorer/explorer_ctrl.h"

#include <algorithm>

#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "platform/com/component.h"
#include "platform/gui/draw/gdi.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::ctl {

namespace {

constexpr com::DispId kItemDblClick = explorer::ItemDblClick;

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

bool below(const std::string& path, const std::string& root) {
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
    listBackColor_ = c;
    onPaint();
}

void ExplorerCtrl::setDataRoot(const std::string& root) {
    std::string r;
    if (normalise(root, r)) root_ = r;
}

com::VBool ExplorerCtrl::SetPath(const std::string& path) {
    std::string p;
    if (path.empty())
        p = root_;
    else if (!normalise(path, p) || !below(p, root_))
        return com::VBool{false};
    if (!sys::folderExists(p)) return com::VBool{false};
    path_ = p;
    list();
    return com::VBool{true};
}

void ExplorerCtrl::list() {
    std::vector<std::string> folders, files;
    for (const sys::DirEntry& e : sys::listFolder(path_ + "*")) {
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
    if (!kit::equalText(path_, root_)) items_.push_back("..\\");
    items_.insert(items_.end(), folders.begin(), folders.end());
    items_.insert(items_.end(), files.begin(), files.end());
    onPaint();
}

std::string ExplorerCtrl::emptyNote() const {
    const std::string folder = path_.empty() ? root_ : path_;
    if (!sys::folderExists(folder)) return "The folder " + folder + " does not exist yet.";
    return "No files to show in " + folder;
}

std::string ExplorerCtrl::Item(int32_t index) {
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : std::string();
}

void ExplorerCtrl::DblClickItem(int32_t index) {
    const std::string item = Item(index);
    if (item.empty()) return;
    if (item.back() == '\\') {
        SetPath(path_ + item);
        return;
    }
    std::string file = path_ + item;
    com::Ref<com::Object> self(this);  // a handler may release the control
    raise(kItemDblClick, file);
}

void ExplorerCtrl::onMouseDown(int, int, int32_t, int32_t y) {
    lastRow_ = y / kRowHeight;
}

void ExplorerCtrl::onDoubleClick() {
    DblClickItem(lastRow_);
}

void ExplorerCtrl::onPaint() {
    if (!site() || !window()) return;
    const int32_t w = std::max(1, bounds().width), h = std::max(1, bounds().height);
    gdi::SurfacePtr picture = gdi::makeSurface(w, h, 32);
    if (!picture) return;
    gdi::HDC dc = gdi::createSurfaceDC(picture);
    gdi::HBRUSH brush = gdi::createSolidBrush(static_cast<gdi::ColorRef>(listBackColor_));
    const gdi::Rect all{0, 0, w, h};
    gdi::fillRect(dc, all, brush);
    gdi::deleteObject(brush);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    for (size_t i = 0; i < items_.size() && static_cast<int32_t>(i) * kRowHeight < h; ++i)
        gdi::textOut(dc, 2, static_cast<int32_t>(i) * kRowHeight, items_[i]);
    // An empty listing says so, rather than leaving a blank box.
    if (items_.empty()) gdi::textOut(dc, 2, 0, emptyNote());
    gdi::deleteDC(dc);
    site()->present(window(), *picture, 0, 0);
}

}  // namespace yx::ctl

YX_COM_CLASS(yx::ctl::ExplorerCtrl, {.progId = yx::ctl::kExplorerProgId,
                                     .name = "YxExplorer",
                                     .description = "Yx_Explorer file explorer",
                                     .typeLibName = "Yx_Explorer"});
