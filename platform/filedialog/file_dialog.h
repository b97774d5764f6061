// File dialogs: open and save dialogs with an optional panel of the caller's own controls
// beside the standard ones, and an observer that hears what happens inside the dialog and
// may act on it while it runs.
//
// One interface, two backends: the real dialog on the windows layer (a modal top-level
// window of widgets, on SDL or the headless screen) and ScriptedFileDialog, a stand-in
// that runs a script of user steps. One process-wide factory picks the backend; tests
// above this layer install the stand-in. The library is shared, so every component of the
// process sees the same factory.
//
// Paths are Windows-style ("c:\mix\Start.mix", folders ending in "\"), texts
// Windows-1252. Names holding '"' or control characters are never listed and are refused
// when typed: '"' separates names in the result texts the callers parse. Names starting
// with "." are hidden. Links are listed and returned as their own path.
//
// Threads: everything runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"

namespace yx::filedialog {

using gui::HWND;
using gui::Rect;

enum class Kind { Open, Save };

// Acting options, and the ones that are accepted and change nothing here.
enum Option : uint32_t {
    kPathMustExist = 0x1,
    kFileMustExist = 0x2,
    kPromptOverwrite = 0x4,
    kMultiSelect = 0x8,
    kNoDereferenceLinks = 0x10,
    kExplorer = 0x100,
    kLongNames = 0x200,
    kHideReadOnly = 0x400,
    kShareAware = 0x800,
    kNoNetworkButton = 0x1000,
    kNoTestFileCreate = 0x2000,
};

struct FilterEntry {
    std::string description;
    std::string pattern;  // one or more globs separated by ";"
    bool operator==(const FilterEntry&) const = default;
};
// "desc|pattern|desc|pattern||" (the "|" form the hosts write); a trailing odd item is
// dropped.
std::vector<FilterEntry> parseFilter(std::string_view barSeparated);

// ---- panel template ----
enum class ControlKind {
    Static,            // plain caption
    StaticRight,       // right-aligned caption
    StaticSunken,      // sunken value field
    Edit,              // single line, scrolls horizontally
    EditDigits,        // single line, digits only
    MultiLineReadOnly, // several lines, read-only, vertical scroll bar
    PushButton,
    CheckBox,          // toggles on a click
    Placeholder,       // id 1119: where the standard controls go
};
struct PanelControl {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    Rect units;  // x, y, width, height in dialog units: left/top and right/bottom = x+w, y+h
    std::string text;
};
// Builds a control from (x, y, width, height) dialog units.
PanelControl panelControl(int id, ControlKind kind, int x, int y, int width, int height, std::string_view text = {});
struct PanelTemplate {
    int width = 0, height = 0;  // dialog units
    std::string fontFace = "MS Sans Serif";
    double fontPoints = 8;
    std::vector<PanelControl> controls;
};

// The panel font's base units: a dialog unit is averageWidth / 4 pixels across and
// lineHeight / 8 pixels down.
struct DialogUnits {
    int32_t averageWidth = 0, lineHeight = 0;
    Rect toPixels(const Rect& units) const;
};
DialogUnits dialogUnitsOf(std::string_view fontFace, double fontPoints);

// ---- standard controls ----
enum StandardId : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdFileList = 1,      // inside the view kIdFileView
    kIdFileNameCaption = 1090,
    kIdFileTypeCaption = 1089,
    kIdPlaceholder = 1119,
    kIdFileView = 1121,
    kIdFileTypeList = 1136,
    kIdFolderList = 1137,
    kIdFolderCaption = 1091,
    kIdUp = 1184,
    kIdFileNameBox = 1152,
};
inline constexpr uint32_t kFirstPrivateMessage = 1025;

// ---- observer ----
enum class EventKind {
    PanelInit,     // userValue carries the request's user value
    InitDone,
    FolderChange,  // at open and at every change of folder
    SelChange,
    TypeChange,    // filterIndex is the new entry, counted from 1
    FileOk,        // answer KeepOpen to refuse the name
    Command,       // id: a panel control was clicked (a check box has toggled already)
    PanelPaint,
    ContextMenu,   // answer Swallow to keep the menu away
    Private,       // message >= 1025 posted through postPrivate
    Destroyed,
};
struct Event {
    EventKind kind = EventKind::InitDone;
    int id = 0;
    uint32_t message = 0;
    intptr_t wParam = 0, lParam = 0;
    int filterIndex = 0;
    intptr_t userValue = 0;
};
enum class Answer { Default, KeepOpen, Swallow };

enum class FocusRole { FileNameBox, FileList, Other };

// The running dialog, as the observer sees it. Rectangles are in panel coordinates.
class Dialog {
  public:
    virtual HWND handle() const = 0;
    virtual std::string folder() = 0;  // the shown folder, ending in "\"
    virtual std::vector<std::string> selectedPaths() = 0;  // full paths, in list order
    virtual std::string fileNameText() = 0;
    virtual int filterIndex() = 0;  // from 1
    virtual FocusRole focusRole() = 0;
    virtual void giveFocus(FocusRole role) = 0;
    virtual int selectedCount() = 0;  // selected files of the file list
    virtual void selectAllFiles() = 0;
    virtual void pressOk() = 0;
    // Delivered as a Private event after the event being handled returns.
    virtual bool postPrivate(uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
    virtual void end(bool ok) = 0;
    // Panel and standard controls (by the ids above; the file list as kIdFileView; the
    // placeholder kIdPlaceholder as the area the standard controls fill).
    virtual std::optional<Rect> controlRect(int id) = 0;
    virtual bool moveControl(int id, const Rect& r) = 0;  // panel controls only
    virtual bool setText(int id, std::string_view text) = 0;  // cut to 255 characters
    virtual std::string text(int id) = 0;
    virtual bool setFont(int id, gdi::HFONT font) = 0;
    virtual bool enable(int id, bool on) = 0;
    virtual bool isEnabled(int id) = 0;
    virtual bool setChecked(int id, bool on) = 0;
    virtual bool isChecked(int id) = 0;
    // Dialog client coordinates <-> panel coordinates.
    virtual gui::Point panelToDialog(gui::Point p) = 0;
    virtual gui::Point dialogToPanel(gui::Point p) = 0;

  protected:
    ~Dialog() = default;
};

using Observer = std::function<Answer(Dialog&, const Event&)>;

struct Request {
    Kind kind = Kind::Open;
    HWND owner = 0;
    std::string title;
    std::vector<FilterEntry> filter;
    int filterIndex = 1;  // from 1; 0 is taken as 1
    std::string initialName;
    size_t nameCapacity = 0;  // characters the initial name may hold; 0 = no bound
    std::string initialFolder;  // empty: the current folder
    std::string defaultExtension;  // without the dot
    uint32_t options = 0;
    std::optional<PanelTemplate> panel;
    Observer observer;
    intptr_t userValue = 0;
};

// ---- result ----
enum class Outcome { Ok, Cancelled, Failed };
enum class Failure {
    None,
    PanelInvalid,    // a control outside the template, or of no known kind
    NameTooLong,     // the initial name exceeds nameCapacity
    NoDisplay,       // the windows layer is not running
    DoesNotFit,      // the buffer form does not fit the caller's buffer
};
std::string_view failureText(Failure f);

struct Result {
    Outcome outcome = Outcome::Cancelled;
    Failure failure = Failure::None;
    // OK with one file: path is its full path, names empty. OK with several files of a
    // multi-select dialog: folder (ending in "\") and the names; path empty.
    std::string path;
    std::string folder;
    std::vector<std::string> names;
    int filterIndex = 1;
    bool ok() const { return outcome == Outcome::Ok; }
    std::vector<std::string> fullPaths() const;
    static Result failed(Failure f) {
        Result r;
        r.outcome = Outcome::Failed;
        r.failure = f;
        return r;
    }
};
// The platform's buffer form: one path, NUL, NUL; or folder, NUL, each name ended by NUL,
// a final NUL. Writes into buf and returns None, or DoesNotFit leaving buf untouched.
Failure writeBufferForm(const Result& r, char* buf, size_t capacity);

// ---- backends and the factory ----
class Backend {
  public:
    virtual ~Backend() = default;
    virtual Result run(const Request& request) = 0;
};
// The real dialog on the windows layer.
std::shared_ptr<Backend> windowBackend();
// The process-wide backend (the real one until replaced); setBackend(nullptr) restores it.
void setBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> backend();
// Shows a dialog through the current backend; returns when it has closed.
Result show(const Request& request);

// Ends a dialog this layer shows, by its handle, also from outside its own events (a click
// in another window while its modal loop runs). False when no such dialog is open.
bool endDialog(HWND dialog, bool ok);
// Handles of the dialogs open now, innermost last.
std::vector<HWND> openDialogs();

}  // namespace yx::filedialog
