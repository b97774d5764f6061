// The vector icons of the controls, drawn on a 24-unit grid: strokes 2 units wide with
// round ends, fills for the solid transport shapes.
#include <cmath>
#include <functional>
#include <map>

#include "content/ui/pictures/canvas.h"

namespace yx::content::ui::pictures {

namespace {

using Path = std::function<void(cairo_t*)>;

// Each call strokes at once, so every segment gets the round caps that drawIcon sets.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Triangles are filled and not stroked, so they get no 2-unit outline and keep exactly their
// corner points.
void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The new sub-path stops the arc from being joined by a line to a current point left by earlier
// drawing.
void circle(cairo_t* cr, double x, double y, double r, bool filled) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    if (filled)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
}

// Corners are rounded at 1.5 units. A stroked outline uses the 2-unit line, which spreads 1 unit
// either side of the edge.
void box(cairo_t* cr, double x, double y, double w, double h, bool filled) {
    roundedRect(cr, {x, y, w, h}, 1.5);
    if (filled)
        cairo_fill(cr);
    else
        cairo_stroke(cr);
}

// The map is built on the first call. Its keys view string literals, so they outlive the map, and
// a lookup needs no copy.
const std::map<std::string_view, Path>& icons() {
    static const std::map<std::string_view, Path> kIcons = {
        {"play", [](cairo_t* cr) { triangle(cr, 7, 4, 7, 20, 20, 12); }},
        {"stop", [](cairo_t* cr) { box(cr, 6, 6, 12, 12, true); }},
        {"rec", [](cairo_t* cr) { circle(cr, 12, 12, 6.5, true); }},
        {"arm", [](cairo_t* cr) { circle(cr, 12, 12, 4, true); }},
        {"loop",
         [](cairo_t* cr) {
             cairo_new_sub_path(cr);
             // The arc runs from about -63 to 261 degrees, leaving a gap near the top; the
             // triangle caps the end at the upper right.
             cairo_arc(cr, 12, 12, 7, -M_PI * 0.35, M_PI * 1.45);
             cairo_stroke(cr);
             triangle(cr, 15, 3, 21, 7, 15, 10);
         }},
        {"start",
         [](cairo_t* cr) {
             // A bar at the left, then a triangle pointing at it.
             box(cr, 4, 5, 3, 14, true);
             triangle(cr, 20, 5, 20, 19, 8, 12);
         }},
        {"end",
         [](cairo_t* cr) {
             // Mirrors start: a triangle pointing right, ending one unit short of the bar.
             triangle(cr, 4, 5, 4, 19, 16, 12);
             box(cr, 17, 5, 3, 14, true);
         }},
        {"back",
         [](cairo_t* cr) {
             // Two left-pointing triangles touch at x = 12; fwd below is their mirror.
             triangle(cr, 12, 5, 12, 19, 3, 12);
             triangle(cr, 21, 5, 21, 19, 12, 12);
         }},
        {"fwd",
         [](cairo_t* cr) {
             triangle(cr, 3, 5, 3, 19, 12, 12);
             triangle(cr, 12, 5, 12, 19, 21, 12);
         }},
        {"info",
         [](cairo_t* cr) {
             // A ring with the dot at the top and the stem below it.
             circle(cr, 12, 12, 9, false);
             circle(cr, 12, 7.5, 1.3, true);
             line(cr, 12, 11, 12, 17);
         }},
        {"help",
         [](cairo_t* cr) {
             circle(cr, 12, 12, 9, false);
             cairo_new_sub_path(cr);
             // The arc goes from pi to 2.3 pi, over the top and 54 degrees past the right side;
             // the line from there to (12, 14) forms the hook's tail above the dot.
             cairo_arc(cr, 12, 9.5, 3, M_PI, M_PI * 2.3);
             cairo_line_to(cr, 12, 14);
             cairo_stroke(cr);
             circle(cr, 12, 17, 1.2, true);
         }},
        {"min", [](cairo_t* cr) { line(cr, 6, 17, 18, 17); }},
        {"quit",
         [](cairo_t* cr) {
             // A cross from 6 to 18; close below is the same cross, inset one unit on each side.
             line(cr, 6, 6, 18, 18);
             line(cr, 18, 6, 6, 18);
         }},
        {"close",
         [](cairo_t* cr) {
             line(cr, 7, 7, 17, 17);
             line(cr, 17, 7, 7, 17);
         }},
        {"web",
         [](cairo_t* cr) {
             circle(cr, 12, 12, 9, false);
             // circle() strokes while the x scale of 0.45 is active, so the meridian ellipse is
             // 8.1 units across and its line is also narrowed horizontally.
             cairo_save(cr);
             cairo_translate(cr, 12, 12);
             cairo_scale(cr, 0.45, 1);
             circle(cr, 0, 0, 9, false);
             cairo_restore(cr);
             line(cr, 3, 12, 21, 12);
         }},
        {"scratch",  // a record under the needle
         [](cairo_t* cr) {
             // A ring centred at (11, 13) with a filled hub, and a needle coming down from the
             // upper right.
             circle(cr, 11, 13, 8, false);
             circle(cr, 11, 13, 2, true);
             line(cr, 20, 3, 15, 11);
         }},
        {"archive",  // a box of sounds with a lid
         [](cairo_t* cr) {
             // An 18-unit lid over a 14-unit body, with a short handle line on the body.
             box(cr, 3, 5, 18, 5, false);
             box(cr, 5, 10, 14, 10, false);
             line(cr, 10, 14, 14, 14);
         }},
        {"vocoder",  // a microphone
         [](cairo_t* cr) {
             // A filled body; the arc from 0 to pi is the lower half-circle that cradles it, then
             // the stem and foot.
             box(cr, 9, 3, 6, 11, true);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 12, 11, 6, 0, M_PI);
             cairo_stroke(cr);
             line(cr, 12, 17, 12, 21);
             line(cr, 8, 21, 16, 21);
         }},
        {"robot",  // a robot's head
         [](cairo_t* cr) {
             // The head outline, two eyes, a mouth, and an antenna ending in a dot.
             box(cr, 5, 8, 14, 12, false);
             circle(cr, 9.5, 13, 1.6, true);
             circle(cr, 14.5, 13, 1.6, true);
             line(cr, 9, 17, 15, 17);
             line(cr, 12, 8, 12, 4);
             circle(cr, 12, 3.5, 1.2, true);
         }},
        {"disk",
         [](cairo_t* cr) {
             // The outer case, a filled shutter at the top edge, and a label outline at the
             // bottom.
             box(cr, 4, 4, 16, 16, false);
             box(cr, 8, 4, 8, 5, true);
             box(cr, 7, 13, 10, 7, false);
         }},
        {"new",
         [](cairo_t* cr) {
             // A page with its top-right corner cut from (14, 3) to (18, 7), and a plus centred at
             // (12, 13.5).
             cairo_move_to(cr, 6, 3);
             cairo_line_to(cr, 14, 3);
             cairo_line_to(cr, 18, 7);
             cairo_line_to(cr, 18, 21);
             cairo_line_to(cr, 6, 21);
             cairo_close_path(cr);
             cairo_stroke(cr);
             line(cr, 12, 10, 12, 17);
             line(cr, 8.5, 13.5, 15.5, 13.5);
         }},
        {"erase",
         [](cairo_t* cr) {
             // The eraser's closed outline, a band across it, and a floor line beneath.
             cairo_move_to(cr, 4, 15);
             cairo_line_to(cr, 13, 6);
             cairo_line_to(cr, 19, 12);
             cairo_line_to(cr, 12, 19);
             cairo_line_to(cr, 8, 19);
             cairo_close_path(cr);
             cairo_stroke(cr);
             line(cr, 8.5, 10.5, 14.5, 16.5);
             line(cr, 12, 20, 20, 20);
         }},
        {"del",
         [](cairo_t* cr) {
             // The lid and its handle, then an open bin path with no top line.
             line(cr, 5, 7, 19, 7);
             line(cr, 10, 4, 14, 4);
             cairo_move_to(cr, 7, 7);
             cairo_line_to(cr, 8, 20);
             cairo_line_to(cr, 16, 20);
             cairo_line_to(cr, 17, 7);
             cairo_stroke(cr);
         }},
        {"left", [](cairo_t* cr) { triangle(cr, 16, 5, 16, 19, 7, 12); }},
        {"right", [](cairo_t* cr) { triangle(cr, 8, 5, 8, 19, 17, 12); }},
        {"up", [](cairo_t* cr) { triangle(cr, 5, 16, 19, 16, 12, 7); }},
        {"down", [](cairo_t* cr) { triangle(cr, 5, 8, 19, 8, 12, 17); }},
        {"mixer",
         [](cairo_t* cr) {
             // Three fader tracks with filled caps at heights 14, 8 and 16.
             for (double x : {6.0, 12.0, 18.0}) line(cr, x, 4, x, 20);
             for (auto [x, y] : {std::pair{6.0, 14.0}, {12.0, 8.0}, {18.0, 16.0}}) box(cr, x - 2.5, y - 1.5, 5, 3, true);
         }},
        {"effects",
         [](cairo_t* cr) {
             circle(cr, 12, 12, 8, false);
             // The pointer aims to the upper right.
             line(cr, 12, 12, 16.5, 7.5);
             for (int k = 0; k < 5; ++k) {
                 // Five dots at 135 to 405 degrees in 67.5-degree steps, radius 10.5; with y
                 // pointing down they run from lower left, over the top, to lower right.
                 const double a = M_PI * (0.75 + k * 0.375);
                 circle(cr, 12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a), 0.9, true);
             }
         }},
        {"output",
         [](cairo_t* cr) {
             // A filled speaker body and cone; the two arcs at radii 5 and 8.5 span plus and minus
             // 45 degrees to the right.
             cairo_move_to(cr, 4, 9);
             cairo_line_to(cr, 8, 9);
             cairo_line_to(cr, 13, 5);
             cairo_line_to(cr, 13, 19);
             cairo_line_to(cr, 8, 15);
             cairo_line_to(cr, 4, 15);
             cairo_close_path(cr);
             cairo_fill(cr);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 13, 12, 5, -M_PI / 4, M_PI / 4);
             cairo_stroke(cr);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 13, 12, 8.5, -M_PI / 4, M_PI / 4);
             cairo_stroke(cr);
         }},
        {"pads",
         [](cairo_t* cr) {
             // A 2 x 2 grid of 7-unit squares with 2-unit gaps.
             for (double y : {4.0, 13.0})
                 for (double x : {4.0, 13.0}) box(cr, x, y, 7, 7, true);
         }},
        {"matrix",
         [](cairo_t* cr) {
             // A 4 x 4 grid of 3-unit cells on a 4.5-unit pitch. Cells with (r + c) % 3 == 0 are
             // filled: (0,0), (0,3), (1,2), (2,1), (3,0) and (3,3), six in all.
             for (int r = 0; r < 4; ++r)
                 for (int c = 0; c < 4; ++c) box(cr, 3.5 + c * 4.5, 3.5 + r * 4.5, 3, 3, (r + c) % 3 == 0);
         }},
        {"stretch",
         [](cairo_t* cr) {
             // A line with arrow heads at both ends and a vertical bar across the middle.
             line(cr, 3, 12, 21, 12);
             triangle(cr, 3, 12, 8, 8, 8, 16);
             triangle(cr, 21, 12, 16, 8, 16, 16);
             line(cr, 12, 5, 12, 19);
         }},
        {"visualiser",
         [](cairo_t* cr) {
             cairo_move_to(cr, 3, 12);
             // x runs from 3 to 21 in 19 points. The sine repeats every 9 units, and its amplitude
             // falls from 7 by e^(-i/14), to about 1.9 at i = 18.
             for (int i = 0; i <= 18; ++i) cairo_line_to(cr, 3 + i, 12 - 7 * std::sin(i * M_PI / 4.5) * std::exp(-i / 14.0));
             cairo_stroke(cr);
         }},
        // Playing a pad backwards: an arrow turning back to the left.
        {"reverse",
         [](cairo_t* cr) {
             cairo_new_sub_path(cr);
             // The right half-circle runs from the top (12, 7) to the bottom (12, 19). A line
             // leads back left from the bottom, and the triangle at the top points left to (6, 7).
             cairo_arc(cr, 12, 13, 6, -M_PI / 2, M_PI / 2);
             cairo_stroke(cr);
             line(cr, 12, 19, 8, 19);
             triangle(cr, 12, 3, 12, 11, 6, 7);
         }},
        // The special edition's music styles. Dance: a mirror ball on its string.
        {"dance",
         [](cairo_t* cr) {
             // The string, the ball, three horizontal bands, an upper arc and a vertical line
             // through the middle.
             line(cr, 12, 2, 12, 6);
             circle(cr, 12, 14, 8, false);
             line(cr, 4, 14, 20, 14);
             line(cr, 6, 10, 18, 10);
             line(cr, 6, 18, 18, 18);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 12, 14, 8, M_PI * 1.2, M_PI * 1.8);
             cairo_stroke(cr);
             line(cr, 12, 6, 12, 22);
         }},
        // Hip hop: a boombox with its handle and two speakers.
        {"hip hop",
         [](cairo_t* cr) {
             // The body, then an open handle path, then two speaker rings.
             box(cr, 3, 9, 18, 11, false);
             cairo_move_to(cr, 7, 9);
             cairo_line_to(cr, 7, 5);
             cairo_line_to(cr, 17, 5);
             cairo_line_to(cr, 17, 9);
             cairo_stroke(cr);
             circle(cr, 8, 14.5, 2.5, false);
             circle(cr, 16, 14.5, 2.5, false);
         }},
        // Techno: a square wave.
        {"techno",
         [](cairo_t* cr) {
             cairo_move_to(cr, 2, 17);
             // Two pulses 5 units wide start at x 3 and 13, between a low level of 17 and a high
             // level of 7.
             for (double x : {3.0, 13.0}) {
                 cairo_line_to(cr, x, 17);
                 cairo_line_to(cr, x, 7);
                 cairo_line_to(cr, x + 5, 7);
                 cairo_line_to(cr, x + 5, 17);
             }
             cairo_line_to(cr, 22, 17);
             cairo_stroke(cr);
         }},
        // House: a house.
        {"house",
         [](cairo_t* cr) {
             // The roof and the walls are separate open paths; the door is filled.
             cairo_move_to(cr, 3, 12);
             cairo_line_to(cr, 12, 4);
             cairo_line_to(cr, 21, 12);
             cairo_stroke(cr);
             cairo_move_to(cr, 6, 10);
             cairo_line_to(cr, 6, 20);
             cairo_line_to(cr, 18, 20);
             cairo_line_to(cr, 18, 10);
             cairo_stroke(cr);
             box(cr, 10, 14, 4, 6, true);
         }},
        // Drum and bass: a drum with its two sticks.
        {"drum and bass",
         [](cairo_t* cr) {
             // The ellipses are built in a space squashed to 0.4 in y but stroked after restore,
             // so the line stays 2 units wide all round. The top is a full ellipse 16 wide and 6.4
             // tall; the bottom is only its lower half.
             cairo_save(cr);
             cairo_translate(cr, 12, 12);
             cairo_scale(cr, 1, 0.4);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 0, 0, 8, 0, 2 * M_PI);
             cairo_restore(cr);
             cairo_stroke(cr);
             line(cr, 4, 12, 4, 19);
             line(cr, 20, 12, 20, 19);
             cairo_save(cr);
             cairo_translate(cr, 12, 19);
             cairo_scale(cr, 1, 0.4);
             cairo_new_sub_path(cr);
             cairo_arc(cr, 0, 0, 8, 0, M_PI);
             cairo_restore(cr);
             cairo_stroke(cr);
             line(cr, 6, 3, 11, 9);
             line(cr, 18, 3, 13, 9);
         }},
        {"logo",
         [](cairo_t* cr) {
             // Two strokes meet at (12, 13), and a stem runs down from there.
             cairo_move_to(cr, 5, 5);
             cairo_line_to(cr, 12, 13);
             cairo_line_to(cr, 19, 5);
             cairo_stroke(cr);
             line(cr, 12, 13, 12, 20);
         }},
    };
    return kIcons;
}

}  // namespace

// Any name outside the map has no icon.
bool hasIcon(std::string_view name) { return icons().count(name) != 0; }

bool drawIcon(cairo_t* cr, std::string_view name, Box b, Rgb ink) {
    const auto it = icons().find(name);
    if (it == icons().end()) return false;
    // The icon fills a centred square with the box's shorter side: a 40 x 30 box gives side 30,
    // offset (5, 0) and a scale of 1.25.
    const double side = std::min(b.w, b.h);
    cairo_save(cr);
    cairo_translate(cr, b.cx() - side / 2, b.cy() - side / 2);
    cairo_scale(cr, side / 24, side / 24);
    setColour(cr, ink);
    // Line width is read in user space when the path is stroked, so 2 grid units become 2.5 pixels
    // at a scale of 1.25.
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Each icon draws and strokes or fills its own paths; the restore below returns the caller's
    // transform, source and line settings.
    it->second(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace yx::content::ui::pictures
