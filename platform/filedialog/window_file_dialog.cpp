// The real file dialog: a modal top-level window of the windows layer, built from the
// widget kit. The panel is a child window covering the dialog's client area; the standard
// controls lie above it in the placeholder's (grown) area.
#include <algorithm>
#include <map>

#include "platform/filedialog/dialog_core.h"
#include "platform/gui/widgets.h"
#include "platform/sys/paths.h"

namespace yx::filedialog {

namespace {

namespace w = gui::widgets;
using gui::defaultProc;

// dialogProc handles this by delivering any queued private messages. onEnded posts it as well, so
// a message reaches the dialog right after end.
constexpr uint32_t kWake = 0xBF20;  // our own: private messages wait, or the dialog ended

// Stored as item data on each folder-list row, so a double click can tell a parent, subfolder or
// drive row apart without parsing its text.
enum FolderItem : intptr_t { kParentItem = 1, kSubfolderItem = 2, kDriveItem = 3 };

// One session per shown dialog. DialogCore holds the folder, listing, selection and result. This
// class mirrors that state into widgets, and turns widget notifications back into core calls such
// as confirm, changeFolder and selectFiles.
class WindowSession final : public detail::DialogCore {
  public:
    explicit WindowSession(const Request& r) : DialogCore(r) {}

    // The order matters here. Geometry comes before build, which reads the rectangles, and the
    // initial folder before build, which captions folder_. The dialog is registered before any
    // event, so observers can reach it by handle. Focus goes to the name box before InitDone, so
    // input queued there is typed into it. Teardown delivers Destroyed while the window still
    // exists, and only then destroys the window and the panel font.
    Result run(const detail::Geometry& g) {
        setGeometry(g);
        openInitialFolder();
        build();
        detail::registerOpen(dlg_, this);
        showListing();
        w::setText(nameBox_, initialNameShown());
        deliver({.kind = EventKind::PanelInit});
        gui::setFocus(nameBox_);
        deliver({.kind = EventKind::InitDone});
        deliver({.kind = EventKind::FolderChange});
        // Modal over every window of the program: its owner and the main window wait.
        if (!gui::runModalWindow(dlg_, [this] { return ended(); })) DialogCore::end(false);
        deliver({.kind = EventKind::Destroyed});
        detail::unregisterOpen(dlg_);
        gui::destroyWindow(dlg_);
        if (panelFont_) gdi::deleteObject(panelFont_);
        return takeResult();
    }

    // Dialog
    HWND handle() const override { return dlg_; }
    std::vector<std::string> selectedPaths() override { return selectedFullPaths(); }
    std::string fileNameText() override { return w::text(nameBox_); }
    FocusRole focusRole() override {
        HWND f = gui::getFocus();
        return f == nameBox_ ? FocusRole::FileNameBox : f == fileList_ ? FocusRole::FileList : FocusRole::Other;
    }
    void giveFocus(FocusRole role) override { gui::setFocus(role == FocusRole::FileList ? fileList_ : role == FocusRole::FileNameBox ? nameBox_ : ok_); }
    int selectedCount() override { return static_cast<int>(selected_.size()); }
    // Marks each row in the list, then hands the full index list to the core, so the core's
    // selection matches the list.
    void selectAllFiles() override {
        if (!(request_.options & kMultiSelect)) return;
        std::vector<int> all;
        for (int i = 0; i < w::itemCount(fileList_); ++i) {
            w::setSelected(fileList_, i, true);
            all.push_back(i);
        }
        selectFiles(all);
    }
    void pressOk() override { confirm(w::text(nameBox_)); }
    // Messages below kFirstPrivateMessage, or any message after end, are refused. Otherwise the
    // message is queued in the core, and the result is whether posting kWake succeeded.
    bool postPrivate(uint32_t message, intptr_t wp, intptr_t lp) override {
        if (message < kFirstPrivateMessage || ended()) return false;
        queuePrivate(message, wp, lp);
        return gui::postMessage(dlg_, kWake, 0, 0);
    }
    void end(bool ok) override { DialogCore::end(ok); }
    // The placeholder has no window, so its rectangle comes from the geometry. Any other control's
    // screen rectangle is converted to panel-client coordinates. The panel sits at (0,0) over the
    // whole client area, so these coordinates equal dialog-client ones.
    std::optional<Rect> controlRect(int id) override {
        if (id == kIdPlaceholder) return geometry_.standardRects.at(kIdPlaceholder);
        HWND c = find(id);
        if (!c) return std::nullopt;
        Rect s = gui::windowRect(c);
        gui::Point a = gui::screenToClient(panel_, {s.left, s.top});
        return Rect{a.x, a.y, a.x + s.width(), a.y + s.height()};
    }
    // Only panel controls can be moved, so a standard control's id returns false.
    bool moveControl(int id, const Rect& r) override {
        auto it = panelCtrls_.find(id);
        if (it == panelCtrls_.end()) return false;
        if (controlRect(id) == r) return true;  // an unchanged place repaints nothing
        return gui::moveWindow(it->second, r.left, r.top, r.width(), r.height());
    }
    bool setText(int id, std::string_view t) override {
        HWND c = find(id);
        if (!c) return false;
        // Text longer than detail::kTextLimit bytes is cut to that length.
        w::setText(c, t.substr(0, std::min(t.size(), detail::kTextLimit)));
        return true;
    }
    std::string text(int id) override {
        HWND c = find(id);
        return c ? w::text(c) : std::string();
    }
    bool setFont(int id, gdi::HFONT f) override {
        HWND c = find(id);
        if (!c) return false;
        w::setFont(c, f);
        return true;
    }
    bool enable(int id, bool on) override {
        HWND c = find(id);
        if (!c) return false;
        gui::enableWindow(c, on);
        gui::invalidateRect(c);
        return true;
    }
    bool isEnabled(int id) override {
        HWND c = find(id);
        return c && gui::isEnabled(c);
    }
    // kinds_ and panelCtrls_ are filled together in build, so a kind found here means the window
    // exists.
    bool setChecked(int id, bool on) override {
        auto k = kinds_.find(id);
        if (k == kinds_.end() || k->second != ControlKind::CheckBox) return false;
        w::setChecked(panelCtrls_.at(id), on);
        return true;
    }
    bool isChecked(int id) override {
        auto k = kinds_.find(id);
        return k != kinds_.end() && k->second == ControlKind::CheckBox && w::isChecked(panelCtrls_.at(id));
    }
    gui::Point panelToDialog(gui::Point p) override { return gui::screenToClient(dlg_, gui::clientToScreen(panel_, p)); }
    gui::Point dialogToPanel(gui::Point p) override { return gui::screenToClient(panel_, gui::clientToScreen(dlg_, p)); }

  protected:
    // filling_ makes dialogProc ignore the notifications raised while the lists are refilled. ".."
    // is added only when folder_ is longer than 3 characters: for example, "c:\" gets none, while
    // "c:\dlg\" gets one. Drive rows are added for letters whose type is neither Unknown nor
    // NoRootDir.
    void showListing() override {
        filling_ = true;
        w::setText(folderCaption_, folder_);
        w::clearItems(folderList_);
        if (folder_.size() > 3) w::setItemData(folderList_, w::addItem(folderList_, ".."), kParentItem);
        for (const std::string& f : listing_.folders) w::setItemData(folderList_, w::addItem(folderList_, f + "\\"), kSubfolderItem);
        for (char d = 'a'; d < 'z'; ++d) {
            sys::DriveType t = sys::driveType(d);
            if (t == sys::DriveType::Unknown || t == sys::DriveType::NoRootDir) continue;
            w::setItemData(folderList_, w::addItem(folderList_, std::string(1, d) + ":"), kDriveItem);
        }
        w::clearItems(fileList_);
        for (const std::string& f : listing_.files) w::addItem(fileList_, f);
        filling_ = false;
    }
    void setNameText(std::string_view t) override { w::setText(nameBox_, t); }
    // In multi-select, each row is set to exactly whether its index is in files. With single
    // selection, the first index is selected, or -1 when files is empty.
    void showSelection(const std::vector<int>& files) override {
        filling_ = true;
        if (request_.options & kMultiSelect) {
            for (int i = 0; i < w::itemCount(fileList_); ++i) w::setSelected(fileList_, i, std::find(files.begin(), files.end(), i) != files.end());
        } else {
            w::setCurSel(fileList_, files.empty() ? -1 : files.front());
        }
        filling_ = false;
    }
    // The box is owned by the dialog and uses the same caption as the dialog window.
    int ask(std::string_view t, uint32_t type) override {
        std::string caption = request_.title.empty() ? defaultTitle() : request_.title;
        return gui::messageBox(dlg_, t, caption, type);
    }
    void onEnded() override { gui::postMessage(dlg_, kWake, 0, 0); }

  private:
    std::string defaultTitle() const { return request_.kind == Kind::Save ? "Save As" : "Open"; }

    // Panel ids are looked up first, so a panel control shadows a standard control with the same
    // id.
    HWND find(int id) {
        if (auto it = panelCtrls_.find(id); it != panelCtrls_.end()) return it->second;
        if (auto it = standard_.find(id); it != standard_.end()) return it->second;
        return 0;
    }

    // Centres the dialog on the screen, clamped at 0. For example, a 1000-wide dialog on an
    // 800-wide screen gets x = max(-100, 0) = 0. Key preview lets dialogProc see
    // WM_YX_PREVIEW_KEYDOWN before the focused control does. Panel controls become children of
    // panel_ and use already-converted pixel rects from g.panelRects. Standard controls are
    // children of dlg_ itself. filterIndex_ is 1-based, hence the -1. standard_ is what find and
    // setText use for standard ids.
    void build() {
        const detail::Geometry& g = geometry_;
        gdi::Size screen = gui::screenSize();
        int32_t x = std::max((screen.cx - g.width) / 2, 0), y = std::max((screen.cy - g.height) / 2, 0);
        gui::CreateParams p;
        p.rect = {x, y, x + g.width, y + g.height};
        p.owner = request_.owner;
        p.style = gui::WS_VISIBLE | gui::WS_CAPTION;
        p.caption = request_.title.empty() ? defaultTitle() : request_.title;
        p.className = "#32770";
        p.proc = [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) { return dialogProc(h, m, wp, lp); };
        dlg_ = gui::createWindow(p);
        gui::setBackColor(dlg_, w::look().face);  // the widgets' look
        gui::setKeyPreview(dlg_, true);

        gui::CreateParams pp;
        pp.parent = dlg_;
        pp.rect = {0, 0, g.width, g.height};
        pp.style = gui::WS_VISIBLE | gui::WS_CHILD;
        pp.className = "YxFilePanel";
        pp.proc = [this](HWND h, uint32_t m, intptr_t wp, intptr_t lp) { return panelProc(h, m, wp, lp); };
        panel_ = gui::createWindow(pp);
        gui::setBackColor(panel_, w::look().face);
        if (request_.panel) {
            const PanelTemplate& t = *request_.panel;
            panelFont_ = gdi::createPointFont(t.fontPoints, gdi::FW_NORMAL, false, t.fontFace);
            for (const PanelControl& c : t.controls) {
                if (c.kind == ControlKind::Placeholder) continue;
                HWND h = makePanelControl(c, g.panelRects.at(c.id));
                if (!h) continue;
                if (panelFont_) w::setFont(h, panelFont_);
                panelCtrls_[c.id] = h;
                kinds_[c.id] = c.kind;
            }
        }
        auto at = [&g](int id) { return g.standardRects.at(id); };
        folderCaption_ = w::createStatic(dlg_, kIdFolderCaption, at(kIdFolderCaption), folder_, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        up_ = w::createButton(dlg_, kIdUp, at(kIdUp), "Up");
        folderList_ = w::createListBox(dlg_, kIdFolderList, at(kIdFolderList));
        bool multi = (request_.options & kMultiSelect) != 0;
        fileList_ = w::createListBox(dlg_, kIdFileView, at(kIdFileView), multi);
        if (multi) w::setExtendedSelection(fileList_, true);
        nameCaption_ = w::createStatic(dlg_, kIdFileNameCaption, at(kIdFileNameCaption), "File name:", gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        nameBox_ = w::createEdit(dlg_, kIdFileNameBox, at(kIdFileNameBox));
        w::setMaxLength(nameBox_, multi ? 32767 : 259);
        ok_ = w::createButton(dlg_, kIdOk, at(kIdOk), request_.kind == Kind::Save ? "Save" : "Open", true);
        typeCaption_ = w::createStatic(dlg_, kIdFileTypeCaption, at(kIdFileTypeCaption), "Files of type:", gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        typeList_ = w::createComboBox(dlg_, kIdFileTypeList, at(kIdFileTypeList));
        for (const FilterEntry& f : filter_) w::addItem(typeList_, f.description);
        if (!filter_.empty()) w::setCurSel(typeList_, filterIndex_ - 1);
        cancel_ = w::createButton(dlg_, kIdCancel, at(kIdCancel), "Cancel");
        standard_ = {{kIdFolderCaption, folderCaption_}, {kIdUp, up_},           {kIdFolderList, folderList_}, {kIdFileView, fileList_},
                     {kIdFileNameCaption, nameCaption_}, {kIdFileNameBox, nameBox_}, {kIdOk, ok_},                 {kIdFileTypeCaption, typeCaption_},
                     {kIdFileTypeList, typeList_},       {kIdCancel, cancel_}};
    }

    // Edit and EditDigits differ only in the digits-only flag. Placeholder, and any kind not
    // listed, yields 0, which build skips.
    HWND makePanelControl(const PanelControl& c, const Rect& r) {
        switch (c.kind) {
            case ControlKind::Static: return w::createStatic(panel_, c.id, r, c.text);
            case ControlKind::StaticRight: return w::createStatic(panel_, c.id, r, c.text, gdi::DT_RIGHT);
            case ControlKind::StaticSunken: {
                HWND h = w::createStatic(panel_, c.id, r, c.text);
                w::setSunken(h, true);
                return h;
            }
            case ControlKind::Edit:
            case ControlKind::EditDigits: {
                HWND h = w::createEdit(panel_, c.id, r);
                w::setDigitsOnly(h, c.kind == ControlKind::EditDigits);
                w::setText(h, c.text);
                return h;
            }
            case ControlKind::MultiLineReadOnly: {
                HWND h = w::createEdit(panel_, c.id, r, true);
                w::setReadOnly(h, true);
                w::setVerticalScrollBar(h, true);
                w::setText(h, c.text);
                return h;
            }
            case ControlKind::PushButton: return w::createButton(panel_, c.id, r, c.text);
            case ControlKind::CheckBox: return w::createCheckBox(panel_, c.id, r, c.text);
            case ControlKind::Placeholder: return 0;
        }
        return 0;
    }

    // Returns the indices of the selected rows in ascending order, or an empty vector when none is
    // selected.
    std::vector<int> listSelection() {
        std::vector<int> out;
        for (int i = 0; i < w::itemCount(fileList_); ++i)
            if (w::isSelected(fileList_, i)) out.push_back(i);
        return out;
    }

    // A negative index, meaning no row is current, does nothing. Subfolder text already ends in
    // "\", so "c:\dlg\" + "sub\" gives "c:\dlg\sub\". A drive row "d:" becomes "d:\".
    void openFolderItem(int i) {
        if (i < 0) return;
        intptr_t kind = w::itemData(folderList_, i);
        std::string t = w::itemText(folderList_, i);
        if (kind == kParentItem) folderUp();
        else if (kind == kSubfolderItem) changeFolder(folder_ + t);
        else if (kind == kDriveItem) changeFolder(t + "\\");
    }

    // The preview message passes a pointer to the key code. Backspace outside the name box and any
    // Edit goes up a folder, and zeroing the code keeps the key from the focused control. For
    // WM_COMMAND, the high word of wp is the notification code and lp is the sending window. lp 0
    // with IDCANCEL is handled as a cancel. A single selection of a subfolder row only calls
    // selectFolder, with the trailing "\" removed. A double click opens the row.
    intptr_t dialogProc(HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        switch (m) {
            case kWake: deliverPrivate(); return 0;
            case gui::WM_CLOSE: DialogCore::end(false); return 0;
            case gui::WM_YX_PREVIEW_KEYDOWN: {
                auto* code = reinterpret_cast<int32_t*>(wp);
                HWND f = gui::getFocus();
                if (*code == gui::VK_BACK && f != nameBox_ && gui::className(f) != "Edit") {
                    folderUp();
                    *code = 0;
                }
                return 0;
            }
            case gui::WM_COMMAND: {
                int code = static_cast<int>((wp >> 16) & 0xFFFF);
                auto from = static_cast<HWND>(lp);
                if (filling_) return 0;
                if (from == 0 && (wp & 0xFFFF) == gui::IDCANCEL) DialogCore::end(false);
                else if (from == ok_ && code == w::BN_CLICKED) confirm(w::text(nameBox_));
                else if (from == cancel_ && code == w::BN_CLICKED) DialogCore::end(false);
                else if (from == up_ && code == w::BN_CLICKED) folderUp();
                else if (from == typeList_ && code == w::CBN_SELCHANGE) changeFilter(w::curSel(typeList_) + 1);
                else if (from == fileList_ && code == w::LBN_SELCHANGE) selectFiles(listSelection());
                else if (from == fileList_ && code == w::LBN_DBLCLK) confirm(w::text(nameBox_));
                else if (from == folderList_ && code == w::LBN_SELCHANGE) {
                    int i = w::curSel(folderList_);
                    if (i >= 0 && w::itemData(folderList_, i) == kSubfolderItem) {
                        std::string t = w::itemText(folderList_, i);
                        selectFolder(t.substr(0, t.size() - 1));
                    }
                } else if (from == folderList_ && code == w::LBN_DBLCLK) {
                    openFolderItem(w::curSel(folderList_));
                }
                return 0;
            }
            default: return defaultProc(h, m, wp, lp);
        }
    }

    // Default painting runs before PanelPaint, so the observer draws over it. Button clicks from
    // panel controls become Command events carrying the control id. On right-button-up, an
    // observer answering Swallow suppresses the menu. Otherwise a one-item menu is shown, and a
    // result of 0 calls changeFolder with the current folder.
    intptr_t panelProc(HWND h, uint32_t m, intptr_t wp, intptr_t lp) {
        switch (m) {
            case gui::WM_PAINT: {
                intptr_t r = defaultProc(h, m, wp, lp);
                deliver({.kind = EventKind::PanelPaint});
                return r;
            }
            case gui::WM_COMMAND: {
                int code = static_cast<int>((wp >> 16) & 0xFFFF);
                int id = static_cast<int>(wp & 0xFFFF);
                if (lp == 0 && id == gui::IDCANCEL) DialogCore::end(false);
                else if (code == w::BN_CLICKED) deliver({.kind = EventKind::Command, .id = id});
                return 0;
            }
            case gui::WM_RBUTTONUP: {
                if (deliver({.kind = EventKind::ContextMenu}) == Answer::Swallow) return 0;
                gui::Point s = gui::clientToScreen(h, gui::pointFromParam(lp));
                if (gui::popupMenu(dlg_, {{"&Refresh"}}, s) == 0) changeFolder(folder_);
                return 0;
            }
            default: return defaultProc(h, m, wp, lp);
        }
    }

    // Every handle stays 0 until build runs.
    HWND dlg_ = 0, panel_ = 0, folderCaption_ = 0, up_ = 0, folderList_ = 0, fileList_ = 0, nameCaption_ = 0, nameBox_ = 0, ok_ = 0,
         typeCaption_ = 0, typeList_ = 0, cancel_ = 0;
    // Keyed by control id: panel controls in one map, the dialog's own controls in the other.
    std::map<int, HWND> panelCtrls_, standard_;
    std::map<int, ControlKind> kinds_;
    gdi::HFONT panelFont_ = 0;
    // True only while the lists or the selection are being changed by this code.
    bool filling_ = false;
};

class WindowBackend final : public Backend {
  public:
    // Layout runs before the display check, so a request that layout rejects reports that failure
    // even when there is no windows layer.
    Result run(const Request& request) override {
        detail::Geometry g;
        if (Failure f = detail::layout(request, g); f != Failure::None) return Result::failed(f);
        if (!gui::initialized()) return Result::failed(Failure::NoDisplay);
        WindowSession s(request);
        return s.run(g);
    }
};

}  // namespace

// The single backend instance is created on the first call, and every later call returns that same
// shared instance.
std::shared_ptr<Backend> windowBackend() {
    static std::shared_ptr<Backend> b = std::make_shared<WindowBackend>();
    return b;
}

}  // namespace yx::filedialog
