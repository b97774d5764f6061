// A hidden form of the main program that hosts a tool module or a view: a top-level window
// of its own, placed in twips, shown and hidden, attached to the main window as a child
// and detached again. The form is also an automation object with the public procedure
// EventFunction, which a module calls on the form handed to it with SetComForm (the module
// library looks its id up by name once per form; our own callers use host_form::EventFunction).
//
// A tool window's form has a title bar: the form's window (the one the module draws in)
// lies inside a frame window with a bar on top naming the tool, and a drag on the bar or
// the frame moves the tool within the bounds its switch gives (the page below the top bar).
// Its Left and Top are then the frame's, its Width and Height still the tool's own.
//
// User-interface thread only. The window is made when the form first needs it (the form
// "loads") and destroyed by unload(); geometry set before that is kept and applied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/playback/ports.h"
#include "platform/com/dispatch.h"
#include "platform/gui/gui.h"

namespace yx::playback {

// An element's rectangle in pixels, as the page engine keeps it.
struct PixelRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The form's dispatch ids.
namespace host_form {
enum Dispatch : int32_t {
    EventFunction = 1,
};
}  // namespace host_form

// Twips per pixel in both directions (the screen's TwipsProPixelX and Y).
inline constexpr int32_t kTwipsPerPixel = gui::kTwipsPerPixel;

class HostForm : public com::Dispatchable<HostForm> {
  public:
    using EventHandler =
        std::function<void(const std::string& befehl, const std::string& value1, const std::string& value2)>;

    // Whether the form is a tool window with a title bar, or a view laid over a page.
    enum class Frame { None, TitleBar };
    // The title bar's height and the frame's width around the tool, in pixels.
    static constexpr int32_t kTitleBarHeight = 20, kFrameWidth = 2;

    explicit HostForm(std::string name, Frame frame = Frame::None) : name_(std::move(name)), frame_(frame) {}
    ~HostForm() override;
    static void describe(com::ClassBuilder<HostForm>& c);

    const std::string& name() const { return name_; }

    // The module's way back: the handler runs synchronously, possibly from inside a call
    // the host made into the module.
    void EventFunction(std::string& befehl, std::string& value1, std::string& value2);
    void setEventHandler(EventHandler h) { handler_ = std::move(h); }

    // The form's window; loads the form (a hidden top-level window) on first use. 0 when
    // the windows layer is not running.
    gui::HWND hWnd();
    bool loaded() const { return hwnd_ != 0; }
    // Unload: the window is destroyed, the geometry and visibility reset.
    void unload();

    // Geometry in twips.
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void move(int32_t left, int32_t top);
    void resize(int32_t width, int32_t height);
    int32_t widthPixels() const { return width_ / kTwipsPerPixel; }
    int32_t heightPixels() const { return height_ / kTwipsPerPixel; }

    bool Visible() const { return visible_; }
    void setVisible(bool on);

    // ---- the title bar of a tool window (nothing for a view's form) ----
    // The text the bar shows.
    void setTitle(std::string title);
    // The frame's window (the form's own window for a view), 0 before the form loads.
    gui::HWND frameWindow() const { return outer_ ? outer_ : hwnd_; }
    // The whole window's size with its bar and frame, in pixels.
    int32_t outerWidthPixels() const;
    int32_t outerHeightPixels() const;
    // Where a drag may take the whole window, in the parent's pixels.
    void setDragBounds(const gdi::Rect& bounds) { dragBounds_ = bounds; }
    // The user moved the window since the form loaded.
    bool movedByUser() const { return movedByUser_; }

    // Over an element: Left = (left + offset.x) x twips per pixel, Top likewise, Width and
    // Height from the element's size.
    void placeOver(const PixelRect& element, gui::Point pageOffset);

    // Attach: the form's window becomes a child of the main window, which is repainted.
    // Detach: the window gets no parent.
    void attach(gui::HWND mainWindow);
    void detach();
    gui::HWND parent() const { return frameWindow() ? gui::getParent(frameWindow()) : 0; }

  private:
    void applyGeometry();
    gui::HWND loadFramed();
    intptr_t frameMessage(gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp);
    void paintFrame();
    // The frame's top-left kept inside the drag bounds (pixels).
    gui::Point insideBounds(gui::Point at) const;

    std::string name_;
    Frame frame_;
    EventHandler handler_;
    gui::HWND hwnd_ = 0;
    gui::HWND outer_ = 0;  // the frame window of a tool window
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
    std::string title_;
    gdi::Rect dragBounds_{};
    bool movedByUser_ = false;
    // The drag: where the pointer was pressed (screen) and where the frame stood then.
    bool dragging_ = false;
    gui::Point grabbedAt_{}, frameAtGrab_{};
};

// Yx_Archiv's procedures over its form and the browser control on it. Sizes come in pixels;
// the form keeps twips. The browser starts outside the visible area and moves to the
// form's left edge once a page has finished loading, so a page that never loads shows
// nothing half-drawn.
class ArchiveForm {
  public:
    // Where the browser starts, in twips from the form's left edge.
    static constexpr int32_t kBrowserStartLeft = 24000;

    void setForm(com::Ref<HostForm> form) { form_ = std::move(form); }
    // The browser the form hosts (empty when none); it goes to its start position.
    void setBrowser(com::Ref<com::Object> browser);
    const com::Ref<com::Object>& browser() const { return browser_; }

    // The form's height becomes `height` pixels, the browser's the form's.
    void SetHeigth(int32_t height);
    // The same for the width.
    void SetWidth(int32_t breite);
    // Shows or hides the form, then fits the browser to it.
    void SetVisible(bool value);
    // The browser goes to the address, then fits the form.
    void SetURL(const std::string& adresse);
    // A page finished loading: the browser's left edge goes to 0.
    void NavigateComplete2();
    // The form was resized: the browser takes its size in pixels.
    void Resize();
    // The browser's left edge in twips.
    int32_t browserLeft() const { return browserLeft_; }

  private:
    void placeBrowser();

    com::Ref<HostForm> form_;
    com::Ref<com::Object> browser_;
    int32_t browserLeft_ = kBrowserStartLeft;
};

// Yx_Boost: the hidden form of the output stage (its control yxe). It makes no stage of its
// own: it hosts the one instance the song player drives, whose PlaybackBufferFinished the
// player's output feed handles. A second, different stage is refused, so the program never
// drives two output stages at once.
class BoostForm {
  public:
    static constexpr const char* kName = "Yx_Boost";

    BoostForm() : form_(com::makeRef<HostForm>(kName)) {}

    HostForm& form() { return *form_; }
    // Hosts the player's stage; false (and nothing changes) when another one is held already.
    // nullptr takes the stage off (the player went).
    bool setStage(EndstufePort* stage);
    // The hosted stage; nullptr before the player exists.
    EndstufePort* yxe() const { return stage_; }
    // The form's public procedure Play: does nothing (the output feed starts the stage).
    void Play() {}

  private:
    com::Ref<HostForm> form_;
    EndstufePort* stage_ = nullptr;
};

}  // namespace yx::playback
