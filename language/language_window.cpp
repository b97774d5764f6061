/*
 * Builds and runs the chooser's window. open creates it with handle as its message procedure,
 * draws the background, the optional picture and each usable flag into the window's backing image,
 * then shows it. Every picture and the pointer come through readFolderFile, so each is read
 * beneath the chooser's folder with a size cap. handle acts only while state_ is Open: a button
 * release, a confirmed Esc or F4, the close timer or a close request moves it to Chosen, NoChoice
 * or Quit, which the caller reads through state() and chosen().
 */
#include "language/language_window.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "language/main_program.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"
#include "platform/kit/text.h"

namespace yx::language {
namespace {

// Timer id set by closeAfter and matched in handle's WM_TIMER case; a timer with any other id goes
// to the default procedure.
constexpr uintptr_t kCloseTimer = 0x6601;
constexpr uint32_t kCaptionCleared = 0xFF3FFFFFu;

// The name must be longer than the extension, so a name that is only ".jpg" does not count as a
// JPEG and goes to the BMP reader.
bool hasExtension(std::string_view name, std::string_view ext) {
    return name.size() > ext.size() && kit::equalText(name.substr(name.size() - ext.size()), ext);
}

// A null picture or a failed source DC draws nothing; the picture is copied at its full size, and
// the temporary DC is deleted after the copy.
void drawPicture(gdi::HDC target, const gdi::SurfacePtr& picture, int32_t x, int32_t y) {
    if (!picture) return;
    const gdi::HDC source = gdi::createSurfaceDC(picture);
    if (!source) return;
    gdi::bitBlt(target, x, y, picture->width, picture->height, source, 0, 0, gdi::SRCCOPY);
    gdi::deleteDC(source);
}

}  // namespace

gdi::SurfacePtr loadChooserPicture(std::string_view folder, std::string_view name) {
    if (name.empty()) return nullptr;
    const FolderFile file = readFolderFile(folder, name, kMaxPictureFileBytes);
    // readFolderFile returns up to cap + 1 bytes, so an oversized file can be told apart: with the
    // 64 MiB cap, a 70 MiB file arrives as 64 MiB + 1 bytes and is rejected here.
    if (file.reached != Reached::Read || file.bytes.size() > kMaxPictureFileBytes) return nullptr;
    if (hasExtension(name, ".jpg") || hasExtension(name, ".jpeg"))
        return gdi::readJpeg(file.bytes.data(), file.bytes.size());
    return gdi::readBmp(file.bytes.data(), file.bytes.size());
}

// A missing, refused, oversized or unreadable pointer file gives 0, and handle then shows arrow_
// over flags as well.
gui::HCURSOR loadChooserPointer(std::string_view folder) {
    const FolderFile file = readFolderFile(folder, kPointerFile, kMaxPointerFileBytes);
    gdi::CursorImage image;
    if (file.reached != Reached::Read || file.bytes.size() > kMaxPointerFileBytes ||
        !gdi::readCursorFile(file.bytes.data(), file.bytes.size(), image))
        return 0;
    return gui::createCursor(image.width, image.height, image.argb, image.hotX, image.hotY);
}

// Integer halves of the space left over: a 400 x 300 window on a 1920 x 1080 screen sits at (760,
// 390); a window larger than the screen gets a negative origin.
gui::Point centredOrigin(gdi::Size screen, int32_t width, int32_t height) {
    return {(screen.cx - width) / 2, (screen.cy - height) / 2};
}

// info_ is kept by reference, so the LangInfo must outlive the window.
LanguageWindow::LanguageWindow(const LangInfo& info, std::string folder) : info_(info), folder_(std::move(folder)) {}

LanguageWindow::~LanguageWindow() {
    // Destroys the window only while it still exists, so a window already destroyed is not
    // destroyed twice.
    if (hwnd_ && gui::isWindow(hwnd_)) gui::destroyWindow(hwnd_);
}

bool LanguageWindow::open() {
    // A second call returns true without making another window.
    if (hwnd_) return true;
    arrow_ = gui::loadCursor(gui::IDC_ARROW);
    pointer_ = loadChooserPointer(folder_);

    gui::CreateParams p;
    p.style = gui::WS_POPUP | gui::WS_CAPTION;
    p.caption = info_.windowTitle;
    p.className = "Sprachauswahl";
    // The procedure captures this, so the object must stay in place while the window lives;
    // copying is deleted for that reason.
    p.proc = [this](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) { return handle(w, msg, wp, lp); };
    hwnd_ = gui::createWindow(p);
    if (!hwnd_) return false;
    gui::setStyle(hwnd_, gui::getStyle(hwnd_) & kCaptionCleared);
    const gui::Point at = centredOrigin(gui::screenSize(), info_.formWidth, info_.formHeight);
    gui::moveWindow(hwnd_, at.x, at.y, info_.formWidth, info_.formHeight, false);
    gui::setPersistent(hwnd_, true);
    // The window is drawn once, before it is shown; nothing in handle draws again.
    draw();
    gui::showWindow(hwnd_, gui::SW_SHOWNORMAL);
    gui::setForegroundWindow(hwnd_);
    gui::setFocus(hwnd_);
    gui::refresh(hwnd_);
    return true;
}

void LanguageWindow::closeAfter(int64_t ms) {
    // Does nothing without a window or for ms <= 0; larger values are clamped before the narrowing
    // cast, e.g. 5000000000 becomes 2147483647.
    if (hwnd_ && ms > 0) gui::setTimer(hwnd_, kCloseTimer, static_cast<uint32_t>(std::min<int64_t>(ms, INT32_MAX)));
}

// Each picture is read and decoded from the folder again on every call. The background goes first
// at (0, 0), then the picture, then the flags, so later ones cover earlier ones. An empty
// background name draws nothing.
void LanguageWindow::draw() {
    const gdi::HDC dc = gui::backingDC(hwnd_);
    drawPicture(dc, loadChooserPicture(folder_, info_.background), 0, 0);
    if (!info_.picture.empty())
        drawPicture(dc, loadChooserPicture(folder_, info_.picture), info_.pictureX, info_.pictureY);
    for (int c = 0; c < info_.tableColumns; ++c) {
        for (int r = 0; r < info_.tableRows; ++r) {
            const FlagCell* cell = info_.cell(c, r);
            // Missing or unusable cells, and cells for which flagRect gives no rectangle, are
            // skipped.
            if (!cell || !cell->usable()) continue;
            const std::optional<FlagRect> f = flagRect(info_, c, r);
            if (f) drawPicture(dc, loadChooserPicture(folder_, cell->picture), f->left, f->top);
        }
    }
}

void LanguageWindow::release(gui::Point at) {
    // A release beside every flag ends with NoChoice instead of leaving the window open; a hit is
    // used as an index into info_.cells.
    const int hit = hitCell(info_, at.x, at.y);
    if (hit < 0) {
        state_ = State::NoChoice;
        return;
    }
    chosen_ = info_.cells[static_cast<size_t>(hit)].id;
    state_ = State::Chosen;
}

intptr_t LanguageWindow::handle(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) {
    // Once state_ leaves Open, every message goes to the default procedure, so later clicks, keys
    // or timers cannot change the outcome.
    if (state_ != State::Open) return gui::defaultProc(w, msg, wp, lp);
    switch (msg) {
        case gui::WM_MOUSEMOVE: {
            const gui::Point at = gui::pointFromParam(lp);
            const bool over = hitCell(info_, at.x, at.y) >= 0;
            // The custom pointer only over a flag and only when it loaded; otherwise the arrow.
            gui::setCursor(over && pointer_ ? pointer_ : arrow_);
            return 0;
        }
        case gui::WM_KEYDOWN:
            // Only Yes sets Quit; any other answer leaves the window open.
            if (wp == gui::VK_ESCAPE || wp == kKeyF4) {
                if (gui::messageBox(w, kQuitText, kQuitCaption, kQuitStyle) == gui::IDYES) state_ = State::Quit;
            }
            return 0;
        case gui::WM_LBUTTONUP:
        case gui::WM_RBUTTONUP:
        case gui::WM_MBUTTONUP:
            release(gui::pointFromParam(lp));
            return 0;
        case gui::WM_TIMER:
            if (static_cast<uintptr_t>(wp) != kCloseTimer) break;
            // The timer is killed on its first tick, so it ends the window once.
            gui::killTimer(w, kCloseTimer);
            state_ = State::NoChoice;
            return 0;
        case gui::WM_CLOSE:
            // The window has no caption; a close from the window manager ends without a choice.
            state_ = State::NoChoice;
            return 0;
        default: break;
    }
    return gui::defaultProc(w, msg, wp, lp);
}

}  // namespace yx::language
