// What both backends share: the request's checks, the folder listing, the standard
// controls' geometry, the rules of the file-name box and of confirming a name, the queue of
// private messages and the registry of open dialogs.
#pragma once

#include <deque>
#include <functional>
#include <map>

#include "platform/filedialog/file_dialog.h"

namespace yx::filedialog::detail {

// The longest text a file-name box or a panel control holds.
constexpr size_t kTextLimit = 255;

// A name that may be listed or typed: not empty, no '"', no control character.
bool nameAllowed(std::string_view name);
// The default extension a typed name without one gets: the filter entry's first glob when
// it is a plain "*.ext", else the request's default (without a dot).
std::string defaultExtensionFor(std::string_view pattern, std::string_view requestDefault);
// name with "." + ext appended when the name has no extension and ext is not empty.
std::string withDefaultExtension(std::string_view name, std::string_view ext);
// `"a" "b"` for several names, the name itself for one.
std::string joinNames(const std::vector<std::string>& names);
// The names of `"a" "b"`; the text itself when it holds no '"'. Empty on unbalanced quotes.
std::vector<std::string> splitNames(std::string_view text);

struct Listing {
    std::vector<std::string> folders;  // subfolders
    std::vector<std::string> files;    // matching files
};
// Lists a folder (Windows path ending in "\"): hidden names, names that are not allowed and
// entries that are neither files nor folders are left out; files match one of the globs of
// `pattern` ("*.wav;*.mix"), case-insensitively; both lists are sorted ignoring case.
Listing listShown(std::string_view folder, std::string_view pattern);

// The validated geometry of a dialog in panel pixels.
struct Geometry {
    DialogUnits units;
    Rect standardArea;  // where the standard controls are laid out
    gui::Point growth;  // how far panel controls right of / below the placeholder moved
    int32_t width = 0, height = 0;  // the whole panel
    std::map<int, Rect> panelRects;     // panel controls (placeholder excluded)
    std::map<int, Rect> standardRects;  // standard controls by id (the file list as kIdFileView)
};
inline constexpr int32_t kStandardWidth = 460, kStandardHeight = 300;
// Checks the request (panel, initial name) and lays the dialog out; Failure::None when fine.
Failure layout(const Request& r, Geometry& out);

// The state and rules both backends share; the backends supply the controls.
class DialogCore : public Dialog {
  public:
    explicit DialogCore(const Request& r);
    virtual ~DialogCore() = default;

    // Dialog (the shared part)
    std::string folder() override { return folder_; }
    int filterIndex() override { return filterIndex_; }
    void end(bool ok) override;

    Answer deliver(Event e);
    bool ended() const { return ended_; }
    Result takeResult();

    // Opens at the start: the initial folder, else the initial name's folder, else the
    // current folder.
    void openInitialFolder();
    // The initial name as the file-name box shows it: without its folder when that folder
    // is where the dialog opened.
    std::string initialNameShown() const;
    // Shows a folder; false when it does not exist. Fires FolderChange.
    bool changeFolder(std::string_view windowsFolder);
    bool folderUp();
    void changeFilter(int index);  // from 1; fires TypeChange
    // The file list's selection changed to these indices of listing().files.
    void selectFiles(const std::vector<int>& indices);
    // A subfolder was selected in the folder list.
    void selectFolder(std::string_view name);
    // OK was pressed with the given file-name text: opens a typed folder, refuses what the
    // options forbid (asking through ask), then asks the observer. Ends the dialog when the
    // name is accepted.
    void confirm(std::string_view typed);

    const Listing& listing() const { return listing_; }
    const std::vector<int>& selection() const { return selected_; }
    const Geometry& geometry() const { return geometry_; }
    const Request& request() const { return request_; }
    std::string pattern() const;

    // Private messages waiting for delivery.
    void queuePrivate(uint32_t message, intptr_t wp, intptr_t lp);
    void deliverPrivate();
    void setGeometry(const Geometry& g) { geometry_ = g; }

  protected:
    // Backend hooks.
    virtual void showListing() = 0;  // the folder changed: refill the lists
    virtual void setNameText(std::string_view text) = 0;
    virtual void showSelection(const std::vector<int>& files) = 0;  // the list shows these selected
    virtual int ask(std::string_view text, uint32_t type) = 0;  // message box
    virtual void onEnded() = 0;

    std::vector<std::string> selectedFullPaths();
    const Request& request_;
    std::vector<FilterEntry> filter_;
    int filterIndex_ = 1;
    std::string folder_;
    Listing listing_;
    std::vector<int> selected_;
    std::string selectedFolder_;  // a folder chosen in the folder list
    Geometry geometry_;
    std::deque<Event> posted_;
    bool ended_ = false;
    bool destroyedSent_ = false;
    int depth_ = 0;  // events being delivered
    bool flushing_ = false;
    Result result_;
};

// The registry of open dialogs, for endDialog.
std::string_view eventName(EventKind k);
void registerOpen(HWND h, DialogCore* d);
void unregisterOpen(HWND h);
HWND newScriptHandle();

}  // namespace yx::filedialog::detail
