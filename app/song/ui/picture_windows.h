// The arranger's two child windows on the main window: the drag picture, a picture box with
// its own backing image, and the dotted frame of bands and selections, a window whose
// region is its one-pixel outline so everything inside it stays visible.
#pragma once

#include <cstdint>

#include "app/song/ui/arranger_ports.h"
#include "platform/gui/gui.h"

namespace yx::song::ui {

class ChildPictureBox : public PictureBox {
  public:
    explicit ChildPictureBox(gui::HWND parent);
    ~ChildPictureBox() override;
    ChildPictureBox(const ChildPictureBox&) = delete;
    ChildPictureBox& operator=(const ChildPictureBox&) = delete;

    void place(const gdi::Rect& r) override;
    gdi::Rect rect() const override { return rect_; }
    void show(bool on) override;
    bool visible() const override;
    gdi::HDC dc() override;
    gui::HWND window() const { return w_; }

  private:
    gui::HWND w_ = 0;
    gdi::Rect rect_{};
    bool shown_ = false;  // its own state, whatever the main window's
};

class FrameWindow : public PictureBox {
  public:
    explicit FrameWindow(gui::HWND parent);
    ~FrameWindow() override;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    void place(const gdi::Rect& r) override;
    gdi::Rect rect() const override { return rect_; }
    void show(bool on) override;
    bool visible() const override;
    gdi::HDC dc() override { return 0; }
    gui::HWND window() const { return w_; }

  private:
    void paintOutline();

    gui::HWND w_ = 0;
    gdi::Rect rect_{};
    bool shown_ = false;  // its own state, whatever the main window's
};

}  // namespace yx::song::ui
