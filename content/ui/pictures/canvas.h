// Drawing on cairo for the picture generator: an image canvas, rounded shapes, gradients,
// blurred shadows and glows, captions in the window layer's faces and vector icons.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "content/ui/pictures/style.h"
#include "platform/gui/draw/surface.h"

namespace yx::content::ui::pictures {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    Box inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

// A cairo image surface with 32-bit pixels and its drawing context.
class Canvas {
  public:
    Canvas(int32_t width, int32_t height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Copies the whole of another canvas to (x, y), replacing what is there.
    void paste(const Canvas& from, int32_t x, int32_t y);
    // A part of the pixels as a 24-bit top-down surface of the layer (colour over black).
    gdi::SurfacePtr toSurface(int32_t x, int32_t y, int32_t w, int32_t h) const;
    gdi::SurfacePtr toSurface() const { return toSurface(0, 0, width_, height_); }

  private:
    int32_t width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The caption faces: the font file the window layer maps a face name to, opened once.
class Fonts {
  public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    // Null when the face has no font file.
    cairo_font_face_t* face(std::string_view name, bool bold);

  private:
    struct Entry;
    void* library_ = nullptr;  // the FreeType library
    std::map<std::string, std::unique_ptr<Entry>> faces_;
};

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, Box b, double radius);
// Sets a vertical linear gradient over the box as the source.
void setVerticalGradient(cairo_t* cr, Box b, Rgb top, Rgb bottom);
// A blurred rounded shape (a drop shadow or a glow), drawn inside `clip` only.
void softShape(Canvas& c, Box shape, double radius, Rgb colour, double alpha, int32_t blur, double dy, Box clip);

// Captions: one line, measured and drawn with the font face at a pixel size.
double textWidth(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text);
void centredText(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text, Box b, Rgb ink);
// One line centred on the box's middle row, either centred across it or from its left edge.
void boxText(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view text, Box b, Rgb ink, bool centred);

// Vector icons on a 24-unit grid, scaled into the box (square, centred). False when there is
// no icon of that name.
bool hasIcon(std::string_view name);
bool drawIcon(cairo_t* cr, std::string_view name, Box b, Rgb ink);

}  // namespace yx::content::ui::pictures
