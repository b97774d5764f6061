// The demo skins' files: ini files, application files, scene files, text databases, the
// pictures of every class (drawn natively at each class's converted rectangles, never scaled)
// and the Hyper's sound lists.
#include "content/skins/demo_skins.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

#include "content/ui/pictures/canvas.h"
#include "platform/gui/draw/image_io.h"
#include "platform/kit/text.h"

namespace yx::content::skins {
namespace {

namespace pic = yx::content::ui::pictures;
using pic::Box;
using pic::Canvas;
using pic::Rgb;


// The caption ink. drawButton also measures face contrast against it.
constexpr Rgb kInk = pic::hex(0xF0F0F0);
constexpr Rgb kLabelInk = pic::hex(0xB8C0CC);  // the captions printed on the panel
// The same colour as kInk, written as hex text into the scene file.
constexpr const char* kInkColour = "F0F0F0";  // the caption colour as the scene reads it
constexpr Rgb kFace = pic::hex(0x2B323D), kFaceTop = pic::hex(0x3A4350), kEdge = pic::hex(0x0B0D10);
constexpr Rgb kWell = pic::hex(0x101318), kPanelTop = pic::hex(0x2A3038), kPanelBottom = pic::hex(0x181C22);

// Converts the tool's 0xRRGGBB accent into a drawing colour.
Rgb accentOf(const Tool& t) { return pic::hex(t.accent); }


// ---- one picture of the skin: where it sits in its file, in 1280 units ----


struct Plan {
    // Pictures are kept in the order they were placed. sceneFile lists the bitmaps in this order,
    // and writePreviews looks them up by name.
    std::vector<Picture> pictures;
};

// Only knob strips lay their frames side by side. Meter and platter strips stack their frames
// downward.
bool vertical(const Element& e) { return e.look == Look::Knob; }

// The pictures of a tool: the background and the strips in files of their own, the others
// packed in rows into "parts.bmp" with a gap of 8 units, so that no two converted rectangles
// touch in any class.
Plan planOf(const Tool& t) {
    // The `place` step packs pictures left to right in rows up to 1024 units wide. A new row
    // starts when the next picture would overflow and the row is not empty, so an over-wide
    // picture still gets a row of its own. Example: widths 600 and 500 put the first at x 0,
    // moving x to 608. Since 608 + 500 > 1024, the second starts at x 0 with y = first height + 8.
    Plan plan;
    constexpr int32_t kRowWidth = 1024, kGap = 8;
    int32_t x = 0, y = 0, rowHeight = 0;
    auto place = [&](Picture p) {
        if (x > 0 && x + p.width > kRowWidth) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        p.file = "parts.bmp";
        p.left = x;
        p.top = y;
        x += p.width + kGap;
        rowHeight = std::max(rowHeight, p.height);
        plan.pictures.push_back(std::move(p));
    };
    bool knobStrip = false;
    for (const Element& e : t.elements) {
        if (e.section == Section::Special) continue;
        // Each picture keeps a pointer to its element inside `t.elements`, so the tool must
        // outlive the plan. Its caption flag is set when the element has caption text.
        Picture p{"", "", 0, 0, e.width, e.height, &e, State::Passive, false, !e.caption.empty()};
        switch (e.look) {
            case Look::Background:
                p.name = "back";
                // The background is not packed into the atlas. It gets a JPEG file of its own at
                // the tool's full size.
                p.file = "back.jpg";
                plan.pictures.push_back(p);
                break;
            case Look::Knob:
                // One strip for every knob of the tool: they share their size.
                if (knobStrip) break;
                knobStrip = true;
                p.name = "knob_strip";
                p.file = "knob.bmp";
                p.strip = true;
                plan.pictures.push_back(p);
                break;
            case Look::Platter:
                // Platters share one strip, found by name, just as knobs share theirs.
                if (plan.pictures.end() != std::find_if(plan.pictures.begin(), plan.pictures.end(),
                                                        [](const Picture& q) { return q.name == "platter_strip"; }))
                    break;
                p.name = "platter_strip";
                p.file = "platter.jpg";
                p.strip = true;
                plan.pictures.push_back(p);
                break;
            case Look::Meter:
                // Each meter gets its own strip file, named after the element in lower case.
                p.name = e.name + "_strip";
                p.file = kit::lowerAscii(e.name + ".bmp");
                p.strip = true;
                plan.pictures.push_back(p);
                break;
            case Look::Track: {
                p.name = e.name + "_track";
                place(p);
                // Direction comes from the values text containing "vertical" in quotes. The head
                // is a quarter of the track, rounded down to a multiple of 8: a 100-unit track
                // gives 25, then 24. Tracks under 32 units give a head of 0.
                const bool v = e.values.find("\"vertical\"") != std::string::npos;
                const int32_t track = v ? e.height : e.width, head = track / 4 / 8 * 8;
                Picture h = p;
                h.name = e.name + "_head";
                h.state = State::Active;
                (v ? h.height : h.width) = head;
                place(h);
                break;
            }
            default: {
                // Displays get only a passive picture. Every other look also gets an active one,
                // plus a passive rollover when the element asks for it.
                p.name = e.name == "SCRATCH_SAMPLENAME" ? "scratch_name_p" : e.name + "_p";
                place(p);
                if (e.look == Look::Display) break;
                Picture a = p;
                a.name = e.name + "_a";
                a.state = State::Active;
                place(a);
                if (e.rollover) {
                    Picture r = p;
                    r.name = e.name + "_pr";
                    r.state = State::PassiveRollover;
                    place(r);
                }
                break;
            }
        }
    }
    return plan;
}

// The pictures an element names, by role.
struct Sources {
    std::string passive, active, passiveRollover, track, head;
};
// The names returned here must match those planOf gives. Knobs, platters and meters name their
// strip as both passive and active.
Sources sourcesOf(const Element& e) {
    switch (e.look) {
        case Look::Background: return {"back", "", "", "", ""};
        case Look::Knob: return {"knob_strip", "knob_strip", "", "", ""};
        case Look::Platter: return {"platter_strip", "platter_strip", "", "", ""};
        case Look::Meter: return {e.name + "_strip", e.name + "_strip", "", "", ""};
        case Look::Track: return {"", "", "", e.name + "_track", e.name + "_head"};
        case Look::Display: return {e.name == "SCRATCH_SAMPLENAME" ? "scratch_name_p" : e.name + "_p", "", "", "", ""};
        default: return {e.name + "_p", e.name + "_a", e.rollover ? e.name + "_pr" : "", "", ""};
    }
}

// ---- drawing ----

uint32_t nextNoise(uint32_t& seed) {
    // One linear congruential step, wrapping modulo 2^32. The low 8 bits are dropped and the top
    // 24 returned.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// A brushed metal panel: a vertical gradient, fine horizontal streaks and a rim.
void brushed(Canvas& c, Box b, uint32_t seed) {
    cairo_t* cr = c.cr();
    pic::setVerticalGradient(cr, b, kPanelTop, kPanelBottom);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    for (int32_t y = 0; y < static_cast<int32_t>(b.h); ++y) {
        const double a = 0.015 + (nextNoise(seed) % 40) / 1000.0;
        pic::setColour(cr, (nextNoise(seed) & 1) ? pic::hex(0xFFFFFF) : pic::hex(0x000000), a);
        cairo_move_to(cr, b.x, b.y + y + 0.5);
        cairo_line_to(cr, b.x + b.w, b.y + y + 0.5);
        cairo_stroke(cr);
    }
}

void bevel(cairo_t* cr, Box b, double radius, Rgb top, Rgb bottom) {
    pic::roundedRect(cr, b, radius);
    pic::setVerticalGradient(cr, b, top, bottom);
    cairo_fill_preserve(cr);
    pic::setColour(cr, kEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The lit upper edge and the shaded lower one.
    cairo_set_line_width(cr, 1.0);
    pic::setColour(cr, pic::hex(0xFFFFFF), 0.18);
    cairo_move_to(cr, b.x + radius, b.y + 1.5);
    cairo_line_to(cr, b.x + b.w - radius, b.y + 1.5);
    cairo_stroke(cr);
    pic::setColour(cr, pic::hex(0x000000), 0.35);
    cairo_move_to(cr, b.x + radius, b.y + b.h - 1.5);
    cairo_line_to(cr, b.x + b.w - radius, b.y + b.h - 1.5);
    cairo_stroke(cr);
}

// The corner radius is at most 4 and at most a quarter of the height, so thin wells stay
// straight-sided.
void well(cairo_t* cr, Box b) {
    pic::roundedRect(cr, b, std::min(4.0, b.h / 4));
    pic::setColour(cr, kWell);
    cairo_fill_preserve(cr);
    pic::setColour(cr, pic::hex(0x2C3440));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The inner shadow along the top.
    pic::setColour(cr, pic::hex(0x000000), 0.5);
    cairo_move_to(cr, b.x + 2, b.y + 1.5);
    cairo_line_to(cr, b.x + b.w - 2, b.y + 1.5);
    cairo_stroke(cr);
}

// Clears the whole box dark, then draws the face inset by 1 with a radius of at most 5 or a third
// of its height. Active and ActiveRollover count as on; both rollover states count as hovered.
void drawButton(Canvas& c, Box b, State s, Rgb accent, bool caption) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const Box face = b.inset(1);
    const double r = std::min(5.0, face.h / 3);
    const bool on = s == State::Active || s == State::ActiveRollover;
    const bool hover = s == State::PassiveRollover || s == State::ActiveRollover;
    // Active faces lean far enough to the accent to differ, yet stay dark enough for the
    // light caption.
    Rgb top = on ? pic::mix(kFaceTop, accent, 0.55) : kFaceTop, bottom = on ? pic::mix(kFace, accent, 0.35) : kFace;
    if (hover) top = pic::mix(top, pic::hex(0xFFFFFF), 0.25), bottom = pic::mix(bottom, pic::hex(0xFFFFFF), 0.2);
    if (caption) {
        // The caption's contrast: keep the face dark under a light ink.
        auto darken = [](Rgb c) { return pic::contrast(c, kInk) < 5.0 ? pic::mix(c, pic::hex(0x000000), 0.45) : c; };
        top = darken(top);
        bottom = darken(bottom);
    }
    bevel(cr, face, r, top, bottom);
    if (on) {
        // An accent strip along the bottom: the lit state reads at a glance.
        pic::setColour(cr, accent);
        // The strip is max(2, h/8) high and sits 1 above the face's bottom. A 24-high face gets a
        // 3-high strip.
        cairo_rectangle(cr, face.x + r, face.y + face.h - std::max(2.0, face.h / 8) - 1, face.w - 2 * r, std::max(2.0, face.h / 8));
        cairo_fill(cr);
    }
}

void drawLamp(Canvas& c, Box b, State s, Rgb accent) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    // The ellipse is drawn as a unit circle under a scale of the half-box radii less 1, with each
    // factor kept at 0.5 or more. Only Active lights the lamp; ActiveRollover draws it unlit.
    const double rx = b.w / 2 - 1, ry = b.h / 2 - 1;
    const bool on = s == State::Active;
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    cairo_scale(cr, std::max(0.5, rx), std::max(0.5, ry));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The gradient's centre is shifted up and left by a third of the radii, giving an off-centre
    // highlight.
    cairo_pattern_t* g = cairo_pattern_create_radial(b.cx() - rx / 3, b.cy() - ry / 3, 0, b.cx(), b.cy(), std::max(rx, ry) + 1);
    const Rgb centre = on ? pic::mix(accent, pic::hex(0xFFFFFF), 0.6) : pic::hex(0x3A4350);
    const Rgb rim = on ? accent : pic::hex(0x151920);
    cairo_pattern_add_color_stop_rgb(g, 0, centre.r, centre.g, centre.b);
    cairo_pattern_add_color_stop_rgb(g, 1, rim.r, rim.g, rim.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A display is a dark box with a well inset by half a unit.
void drawDisplay(Canvas& c, Box b) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    well(cr, b.inset(0.5));
}

// The step grid: the cells where the step matrix computes them, relative to the picture,
// lit in a gradient from low pitches (the accent) to high ones (white-ish).
void drawMatrix(Canvas& c, Box b, State s, Rgb accent, const Element& e, int32_t unit) {
    // Reads matrixleft, matrixtop, matrixwidth and matrixheight from the special text; a key that
    // is missing counts as 0. The matrix is split into 16 columns and 25 rows in converted units
    // and offset by the matrix origin minus the element origin. This puts the cells where the step
    // matrix places them inside the picture.
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x0E1115));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    int32_t key[4] = {0, 0, 0, 0};
    const char* names[4] = {"matrixleft=\"", "matrixtop=\"", "matrixwidth=\"", "matrixheight=\""};
    for (int k = 0; k < 4; ++k) {
        const std::size_t at = e.special.find(names[k]);
        key[k] = at == std::string::npos ? 0 : std::atoi(e.special.c_str() + at + std::string(names[k]).size());
    }
    const double mL = scaled(key[0], unit), mT = scaled(key[1], unit);
    const double cw = scaled(key[2], unit) / 16.0, ch = scaled(key[3], unit) / 25.0;
    const double L = scaled(e.left, unit), T = scaled(e.top, unit);
    // Cell sizes are rounded once. Each position is rounded from the unrounded pitch, so rounding
    // errors do not add up across the row.
    const double w = std::nearbyint(cw), h = std::nearbyint(ch);
    for (int row = 0; row < 25; ++row) {
        // Row 0 mixes 60% toward near-white and row 24 stays pure accent, which orders the lit
        // colours from bottom to top.
        const Rgb lit = pic::mix(accent, pic::hex(0xE0FFFF), (24 - row) / 24.0 * 0.6);
        for (int col = 0; col < 16; ++col) {
            const double x = b.x + std::nearbyint(cw * col + (mL - L)), y = b.y + std::nearbyint(ch * row + (mT - T));
            const Box cell{x + 1, y + 1, std::max(1.0, w - 2), std::max(1.0, h - 2)};
            const bool beat = col % 4 == 0;
            Rgb fill = beat ? pic::hex(0x262C35) : pic::hex(0x1D2229);
            if (s == State::Active) fill = lit;
            if (s == State::PassiveRollover) fill = pic::mix(fill, accent, 0.45);
            pic::roundedRect(cr, cell, std::min(2.0, cell.h / 3));
            pic::setColour(cr, fill);
            cairo_fill(cr);
        }
    }
}

// `turn` 0..1 maps to -135..+135 degrees from the top. The extra -90 moves cairo's zero angle,
// which points right, to the top. So turn 0 points lower left, 0.5 points straight up and 1 points
// lower right.
void drawKnobFrame(cairo_t* cr, Box b, double turn, Rgb accent) {
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const double r = std::min(b.w, b.h) / 2 - 1;
    // The shadow below, the shaded body, the accent pointer.
    pic::setColour(cr, pic::hex(0x000000), 0.45);
    cairo_arc(cr, b.cx() + 0.5, b.cy() + 1.0, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(b.cx() - r / 3, b.cy() - r / 3, 0, b.cx(), b.cy(), r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.46, 0.52);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.14, 0.17);
    cairo_arc(cr, b.cx(), b.cy(), r - 0.5, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    const double a = (-135.0 + 270.0 * turn - 90.0) * M_PI / 180.0;
    pic::setColour(cr, accent);
    cairo_set_line_width(cr, std::max(1.5, r / 6));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, b.cx() + std::cos(a) * r * 0.25, b.cy() + std::sin(a) * r * 0.25);
    cairo_line_to(cr, b.cx() + std::cos(a) * r * 0.8, b.cy() + std::sin(a) * r * 0.8);
    cairo_stroke(cr);
}

// Segment i is lit when its centre (i + 0.5)/segments is at or below `level`. With 10 phases,
// frame 3 (level 0.3) lights segments 0..2. Segments below 0.7 of the bar use the accent, those up
// to 0.88 are yellow and the rest are red.
void drawMeterFrame(cairo_t* cr, Box b, double level, double phases, Rgb accent) {
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    well(cr, b.inset(0.5));
    const Box bar = b.inset(std::max(2.0, b.h / 5));
    // One segment a phase, so that every frame lights one more than the one before.
    const int segments = std::max(1, static_cast<int>(std::lround(phases)));
    const double step = bar.w / segments;
    for (int i = 0; i < segments; ++i) {
        const bool lit = (i + 0.5) / segments <= level;
        const double at = double(i) / segments;
        const Rgb hue = at < 0.7 ? accent : at < 0.88 ? pic::hex(0xFACC15) : pic::hex(0xEF4444);
        pic::setColour(cr, lit ? hue : pic::mix(hue, pic::hex(0x101318), 0.8));
        cairo_rectangle(cr, bar.x + i * step + 0.5, bar.y, std::max(1.0, step - 1), bar.h);
        cairo_fill(cr);
    }
}

// The grooves run from 0.38 r outward in steps of max(2, r/24). The label mark and the rim dot
// both turn with `degrees`, where 0 points up, so successive strip frames show the record
// rotating.
void drawPlatterFrame(cairo_t* cr, Box b, double degrees, Rgb accent) {
    pic::setColour(cr, pic::hex(0x1A1D22));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const double r = std::min(b.w, b.h) / 2 - 1;
    pic::setColour(cr, pic::hex(0x060606));
    cairo_arc(cr, b.cx(), b.cy(), r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The grooves.
    cairo_set_line_width(cr, 1.0);
    for (double g = r * 0.38; g < r - 2; g += std::max(2.0, r / 24)) {
        pic::setColour(cr, pic::hex(0x2A2A2A), 0.8);
        cairo_arc(cr, b.cx(), b.cy(), g, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    // The label with its mark, turned.
    const double a = (degrees - 90.0) * M_PI / 180.0;
    pic::setColour(cr, accent);
    cairo_arc(cr, b.cx(), b.cy(), r * 0.33, 0, 2 * M_PI);
    cairo_fill(cr);
    pic::setColour(cr, pic::hex(0xF5F5F5));
    cairo_set_line_width(cr, std::max(2.0, r / 16));
    cairo_move_to(cr, b.cx() + std::cos(a) * r * 0.08, b.cy() + std::sin(a) * r * 0.08);
    cairo_line_to(cr, b.cx() + std::cos(a) * r * 0.32, b.cy() + std::sin(a) * r * 0.32);
    cairo_stroke(cr);
    // A light mark on the rim that turns with the record.
    pic::setColour(cr, pic::hex(0xD0D0D0));
    cairo_arc(cr, b.cx() + std::cos(a) * r * 0.9, b.cy() + std::sin(a) * r * 0.9, std::max(1.5, r / 30), 0, 2 * M_PI);
    cairo_fill(cr);
    pic::setColour(cr, pic::hex(0x101010));
    cairo_arc(cr, b.cx(), b.cy(), std::max(1.5, r / 30), 0, 2 * M_PI);
    cairo_fill(cr);
}

// The Active state swings the arm's far end left by a quarter of the width and draws its head in a
// lightened accent.
void drawArm(Canvas& c, Box b, State s, Rgb accent) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x1A1D22));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const bool on = s == State::Active;
    const double pivot = b.w / 2 - 1;
    pic::setColour(cr, pic::hex(0x3A4350));
    cairo_arc(cr, b.cx(), b.y + pivot + 1, pivot, 0, 2 * M_PI);
    cairo_fill(cr);
    pic::setColour(cr, on ? accent : pic::hex(0xB8C0CC));
    cairo_set_line_width(cr, std::max(2.0, b.w / 6));
    cairo_move_to(cr, b.cx(), b.y + pivot + 1);
    cairo_line_to(cr, b.cx() + (on ? -b.w / 4 : 0), b.y + b.h - b.w / 2);
    cairo_stroke(cr);
    pic::setColour(cr, on ? pic::mix(accent, pic::hex(0xFFFFFF), 0.4) : pic::hex(0x6B7380));
    cairo_rectangle(cr, b.cx() - b.w / 4 + (on ? -b.w / 4 : 0), b.y + b.h - b.w / 2, b.w / 2, b.w / 3);
    cairo_fill(cr);
}

// Orientation comes from the box's shape. The groove is a quarter of the narrow side, but at least
// 2.
void drawTrack(Canvas& c, Box b) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    const bool v = b.h > b.w;
    const double t = std::max(2.0, (v ? b.w : b.h) / 4);
    well(cr, v ? Box{b.cx() - t / 2, b.y + 1, t, b.h - 2} : Box{b.x + 1, b.cy() - t / 2, b.w - 2, t});
}

// The grip line runs across the cap: a horizontal line for a tall cap, a vertical one for a wide
// cap.
void drawHead(Canvas& c, Box b, Rgb accent) {
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x14171C));
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
    bevel(cr, b.inset(1), std::min(3.0, std::min(b.w, b.h) / 4), kFaceTop, kFace);
    // The cap's grip line in the accent.
    const bool v = b.h > b.w;
    pic::setColour(cr, accent);
    if (v)
        cairo_rectangle(cr, b.x + 2, b.cy() - 1, b.w - 4, 2);
    else
        cairo_rectangle(cr, b.cx() - 1, b.y + 2, 2, b.h - 4);
    cairo_fill(cr);
}

// Seeds the brushed streaks from the tool's accent, so each tool's panel differs yet repeats from
// run to run. The title bar is 48 units high; the accent line under it is at least 1 pixel.
void drawBackground(Canvas& c, const Tool& t, int32_t unit) {
    const Box all{0, 0, static_cast<double>(c.width()), static_cast<double>(c.height())};
    brushed(c, all, 0x5EED0000u + t.accent);
    cairo_t* cr = c.cr();
    // The title bar and the accent line under it.
    const double bar = scaled(48, unit);
    pic::setVerticalGradient(cr, {0, 0, all.w, bar}, pic::hex(0x30363F), pic::hex(0x1E232A));
    cairo_rectangle(cr, 0, 0, all.w, bar);
    cairo_fill(cr);
    pic::setColour(cr, accentOf(t));
    cairo_rectangle(cr, 0, bar - std::max(1, scaled(2, unit)), all.w, std::max(1, scaled(2, unit)));
    cairo_fill(cr);
    // The frame of the window.
    pic::setColour(cr, pic::hex(0x0B0D10));
    cairo_set_line_width(cr, 2.0);
    cairo_rectangle(cr, 1, 1, all.w - 2, all.h - 2);
    cairo_stroke(cr);
    // Recessed beds under the controls: special windows and displays sit in wells.
    for (const Element& e : t.elements) {
        if (e.look == Look::Background) continue;
        const Box b{static_cast<double>(scaled(e.left, unit)), static_cast<double>(scaled(e.top, unit)),
                    static_cast<double>(scaled(e.width, unit)), static_cast<double>(scaled(e.height, unit))};
        // Special elements have no pictures of their own. They get a well reaching 2 pixels beyond
        // their rectangle on every side.
        if (e.section == Section::Special) well(cr, b.inset(-2));
    }
    // The captions of the controls, in the panel's own lettering.
    thread_local pic::Fonts fonts;
    cairo_font_face_t* face = fonts.face(pic::style::kLabelFace, true);
    // Unit 40 gives 9-point captions; smaller units shrink them, but never below 6.
    const double size = std::max(6.0, 9.0 * unit / 40.0);
    for (const Label& l : t.labels) {
        const Box b{static_cast<double>(scaled(l.left, unit)), static_cast<double>(scaled(l.top, unit)),
                    static_cast<double>(scaled(l.width, unit)), static_cast<double>(scaled(l.height, unit))};
        pic::centredText(cr, face, size, l.text, b, kLabelInk);
    }
}

using Files = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Crops the canvas to the given rectangle, then encodes it as JPEG at quality 92 or as 24-bit BMP.
std::vector<uint8_t> encoded(const Canvas& c, bool jpeg, int32_t x, int32_t y, int32_t w, int32_t h) {
    gdi::SurfacePtr s = c.toSurface(x, y, w, h);
    return jpeg ? gdi::writeJpeg(*s, 92) : gdi::writeBmp24(*s);
}

// Every picture file of one tool at one class.
void drawPictures(const Tool& t, const Plan& plan, const SkinClass& k, const std::string& folder, Files& out) {
    const int32_t u = k.unit;
    const Rgb accent = accentOf(t);
    // Each rectangle converts on its own: the atlas holds the furthest converted corner.
    int32_t atlasWidth = 1, atlasHeight = 1;
    for (const Picture& p : plan.pictures)
        if (p.file == "parts.bmp") {
            atlasWidth = std::max(atlasWidth, scaled(p.left, u) + scaled(p.width, u));
            atlasHeight = std::max(atlasHeight, scaled(p.top, u) + scaled(p.height, u));
        }
    Canvas atlas(atlasWidth, atlasHeight);
    for (const Picture& p : plan.pictures) {
        const Element& e = *p.element;
        const int32_t w = scaled(p.width, u), h = scaled(p.height, u);
        if (p.file == "back.jpg") {
            // The background is drawn at the tool's whole converted size, straight to its own
            // file.
            Canvas c(scaled(t.width, u), scaled(t.height, u));
            drawBackground(c, t, u);
            out.emplace_back(folder + p.file, encoded(c, true, 0, 0, c.width(), c.height()));
            continue;
        }
        if (p.strip) {
            // phases + 1 frames include both ends. With 10 phases there are 11 frames, at 0, 0.1,
            // …, 1.0.
            const int32_t frames = e.phases + 1;
            const bool side = vertical(e);
            Canvas c(side ? w * frames : w, side ? h : h * frames);
            for (int32_t f = 0; f < frames; ++f) {
                const Box b{side ? double(w * f) : 0.0, side ? 0.0 : double(h * f), double(w), double(h)};
                const double at = double(f) / e.phases;
                if (e.look == Look::Knob) drawKnobFrame(c.cr(), b, at, accent);
                if (e.look == Look::Meter) drawMeterFrame(c.cr(), b, at, e.phases, accent);
                if (e.look == Look::Platter) drawPlatterFrame(c.cr(), b, 360.0 * at, accent);
            }
            // Only the platter strip is JPEG-encoded, matching its .jpg file name; knob and meter
            // strips are BMP.
            out.emplace_back(folder + p.file, encoded(c, e.look == Look::Platter, 0, 0, c.width(), c.height()));
            continue;
        }
        Canvas c(w, h);
        const Box b{0, 0, double(w), double(h)};
        // Track and head pictures share one element and look, so the "_head" suffix tells them
        // apart.
        const bool isHead = p.name.size() > 5 && p.name.compare(p.name.size() - 5, 5, "_head") == 0;
        switch (e.look) {
            case Look::Button: drawButton(c, b, p.state, accent, p.caption); break;
            case Look::Lamp: drawLamp(c, b, p.state, accent); break;
            case Look::Display: drawDisplay(c, b); break;
            case Look::Matrix: drawMatrix(c, b, p.state, accent, e, u); break;
            case Look::Arm: drawArm(c, b, p.state, accent); break;
            case Look::Track:
                if (isHead)
                    drawHead(c, b, accent);
                else
                    drawTrack(c, b);
                break;
            // Other looks get no drawing here, only the blank canvas.
            default: break;
        }
        // Each picture is pasted at its own converted position, the same conversion used for the
        // atlas size.
        atlas.paste(c, scaled(p.left, u), scaled(p.top, u));
    }
    out.emplace_back(folder + "parts.bmp", encoded(atlas, false, 0, 0, atlas.width(), atlas.height()));
}

// Our logo: the presence file that tells the reader a class's pictures are installed.
std::vector<uint8_t> logo(int32_t unit) {
    // The logo is 64 units square in this class's conversion, with the same four-disc pattern as
    // the chooser's logo.
    const int32_t size = scaled(64, unit);
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    pic::setVerticalGradient(cr, {0, 0, double(size), double(size)}, pic::hex(0x2A3038), pic::hex(0x101318));
    cairo_paint(cr);
    const Rgb hues[] = {pic::hex(0x22D3EE), pic::hex(0xF97316), pic::hex(0xA78BFA), pic::hex(0x4ADE80)};
    for (int i = 0; i < 4; ++i) {
        pic::setColour(cr, hues[i]);
        const double a = i * M_PI / 2 + M_PI / 4;
        cairo_arc(cr, size / 2.0 + std::cos(a) * size / 5.0, size / 2.0 + std::sin(a) * size / 5.0, size / 7.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    return gdi::writeBmp24(*c.toSurface());
}

// ---- the description files ----

std::string n(int32_t v) { return std::to_string(v); }

std::string applicationFile(const Tool& t) {
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<SKIN>\r\n";
    // The quick-tip colours are written as &H values, with the ampersand escaped for XML.
    s += "<APPLICATION TITLE=\"" + t.title + "\" TEXTPATH=\"skin\\data\\" + t.prefix +
         "_texts.txt\" QUICKTIPFONT=\"Arial\" QUICKTIPFONTSIZE=\"9\" QUICKTIPBACKCOLOR=\"&amp;H2B231D\" "
         "QUICKTIPFORECOLOR=\"&amp;HF0F0F0\"/>\r\n";
    s += "<SCENES>\r\n<" + t.group + " PATH=\"skin\\data\\" + t.prefix + "_scene.xml\" INIFILE=\"skin\\data\\" + t.prefix +
         "_scene.ini\">\r\n";
    s += "<FIRSTELEMENTS E1=\"background\"/>\r\n";
    s += "<WINDOW LEFT=\"0\" TOP=\"0\" WIDTH=\"" + n(t.width) + "\" HEIGHT=\"" + n(t.height) + "\"/>\r\n";
    s += "</" + t.group + ">\r\n</SCENES>\r\n</SKIN>\r\n";
    return s;
}

// Positions here are in the unconverted units from the plan, not in the pixels of any class.
std::string sourcePosition(const Picture& p, const std::string& prefix) {
    return "<SOURCEPOSITION LEFT=\"" + n(p.left) + "\" TOP=\"" + n(p.top) + "\" WIDTH=\"" + n(p.width) + "\" HEIGHT=\"" +
           n(p.height) + "\" PATH=\"" + prefix + "\\" + p.file + "\"/>";
}

// Lists every picture of the plan under BITMAP in plan order. Then come the BUTTON, SCROLLER and
// SPECIAL sections in that fixed order, each holding the tool's elements of that section in table
// order.
std::string sceneFile(const Tool& t, const Plan& plan) {
    std::string s = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<SCENE>\r\n";
    // The template every picture starts from.
    s += "<DEFAULT><BITMAP><template><SOURCEPOSITION LEFT=\"0\" TOP=\"0\" WIDTH=\"8\" HEIGHT=\"8\"/></template></BITMAP>"
         "</DEFAULT>\r\n<BITMAP>\r\n";
    for (const Picture& p : plan.pictures) {
        s += "<" + p.name + ">" + sourcePosition(p, t.prefix);
        if (p.caption)
            s += "<TEXT FONT=\"Arial\" SIZE=\"9\" COLOR=\"" + std::string(kInkColour) + "\" TEXT=\"" + p.element->caption + "\"/>";
        s += "</" + p.name + ">\r\n";
    }
    s += "</BITMAP>\r\n";
    auto position = [](const Element& e) {
        return "<POSITION LEFT=\"" + n(e.left) + "\" TOP=\"" + n(e.top) + "\" WIDTH=\"" + n(e.width) + "\" HEIGHT=\"" +
               n(e.height) + "\"/>";
    };
    auto element = [&](const Element& e) {
        std::string x = "<" + e.name;
        if (!e.subtyp.empty()) x += " SUBTYP=\"" + e.subtyp + "\"";
        if (!e.attributes.empty()) x += " " + e.attributes;
        x += ">";
        const Sources src = sourcesOf(e);
        // Special elements have no pictures, so they get no SOURCE, only their position and
        // attributes.
        if (e.section != Section::Special) {
            x += "<SOURCE";
            if (!src.passive.empty()) x += " PASSIVE=\"" + src.passive + "\"";
            if (!src.active.empty()) x += " ACTIVE=\"" + src.active + "\"";
            if (!src.passiveRollover.empty()) x += " PASSIVEROLLOVER=\"" + src.passiveRollover + "\"";
            // A track always names its background and its head together.
            if (!src.track.empty()) x += " SCROLLERBACKGROUND=\"" + src.track + "\" SCROLLERHEAD=\"" + src.head + "\"";
            x += "/>";
        }
        x += position(e);
        if (!e.values.empty()) x += "<VALUES " + e.values + "/>";
        if (!e.function.empty()) x += "<FUNCTION FUNCTIONNAME=\"" + e.function + "\" FUNCTIONVALUE=\"" + e.value + "\"/>";
        if (!e.special.empty()) x += "<SPECIAL " + e.special + "/>";
        x += "</" + e.name + ">\r\n";
        return x;
    };
    const std::pair<Section, const char*> sections[] = {
        {Section::Button, "BUTTON"}, {Section::Scroller, "SCROLLER"}, {Section::Special, "SPECIAL"}};
    for (const auto& [section, tag] : sections) {
        s += std::string("<") + tag + ">\r\n";
        for (const Element& e : t.elements)
            if (e.section == section) s += element(e);
        s += std::string("</") + tag + ">\r\n";
    }
    s += "</SCENE>\r\n";
    return s;
}

// Keys on their own lines, each text quoted for the field reader.
std::string textFile(const Tool& t) {
    std::string s;
    // Each key is followed by its text in quotes. The two fixed messages come after the tool's own
    // texts.
    for (const auto& [key, text] : t.texts) s += key + "\r\n\"" + text + "\"\r\n";
    // Shown when a scene's settings cannot be saved when the tool closes.
    s += "M_SETTINGS_NOT_SAVED\r\n\"The settings of this tool could not be saved: its skin folder is reached "
         "through a link or cannot be written. The file was left as it was:\"\r\n";
    // Shown when a file of the skin is a symbolic link and so is not used.
    s += "M_SKIN_FILE_IS_A_LINK\r\n\"A file of this skin was not used because it is a symbolic link, which may lead "
         "outside the skin's folder. The skin goes on without it:\"\r\n";
    return s;
}

}  // namespace

// Rebuilds the plan on every call.
std::vector<Picture> picturesOf(const Tool& tool) { return planOf(tool).pictures; }

// Draws one class for every tool. After a failed write the remaining files are not written, though
// the later tools are still drawn.
bool writeClassPictures(const SkinClass& k, const FileSink& toRoot) {
    bool ok = true;
    for (const Tool& t : demoTools()) {
        Files files;
        // The path includes kProgramFolder here because toRoot takes full paths; in writeDemoSkins
        // the wrapping sink adds it.
        drawPictures(t, planOf(t), k, std::string(kProgramFolder) + "skin/grafik/" + t.prefix + "/grafik" + k.letter + "/", files);
        for (const auto& [path, bytes] : files) ok = ok && toRoot(path, bytes);
    }
    return ok;
}

bool writeDemoSkins(const FileSink& toRoot) {
    // Everything but the help files goes into the program folder.
    const FileSink sink = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        return toRoot(std::string(kProgramFolder) + path, bytes);
    };
    bool ok = true;
    for (const SkinClass& k : skinClasses())
        ok = ok && sink(std::string("skin/grafik/grafik") + k.letter + "/yaxo.bmp", logo(k.unit));
    for (const Tool& t : demoTools()) {
        // A single line of four quoted, comma-separated fields: the mode, the picture folder, the
        // data folder and the prefix. The HYPER tool's line is also written as Yaxo.ini.
        const std::string ini = "\"" + t.mode + "\",\"skin\\grafik\\\",\"skin\\data\\\",\"" + t.prefix + "\"\r\n";
        ok = ok && sink(t.ini, bytesOf(ini));
        if (t.mode == "HYPER") ok = ok && sink("Yaxo.ini", bytesOf(ini));
        const Plan plan = planOf(t);
        const std::string app = applicationFile(t);
        // The same application file is written once per class, named by the class's width.
        for (const SkinClass& k : skinClasses()) ok = ok && sink("skin/data/" + t.prefix + n(k.width) + ".xml", bytesOf(app));
        ok = ok && sink("skin/data/" + t.prefix + "_scene.xml", bytesOf(sceneFile(t, plan)));
        ok = ok && sink("skin/data/" + t.prefix + "_texts.txt", bytesOf(textFile(t)));
        // If any tool's description files fail, no pictures are drawn and the call returns false
        // at once.
        if (!ok) return false;
    }
    // The pictures of every tool and class are drawn on a few threads, each job into its own
    // list, and handed on in table order: the same files in the same order every run.
    struct Job {
        const Tool* tool;
        const SkinClass* k;
        Plan plan;
        Files files;
    };
    std::vector<Job> jobs;
    for (const Tool& t : demoTools())
        for (const SkinClass& k : skinClasses()) jobs.push_back({&t, &k, planOf(t), {}});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to exactly one thread. Relaxed order is enough because the
        // files are read only after the block below ends and the jthreads have joined.
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
            Job& j = jobs[i];
            drawPictures(*j.tool, j.plan, *j.k, "skin/grafik/" + j.tool->prefix + "/grafik" + j.k->letter + "/", j.files);
        }
    };
    {
#ifdef YX_DRAW_ON_ONE_THREAD
        const unsigned count = 1;
#else
        // Uses 1 to 4 threads in all, and the calling thread is one of them.
        // hardware_concurrency() returning 0 still gives 1.
        const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
#endif
        std::vector<std::jthread> pool;
        for (unsigned i = 1; i < count; ++i) pool.emplace_back(work);
        work();
    }
    // Files are written in job order, not in the order the jobs finished.
    for (const Job& j : jobs)
        for (const auto& [path, bytes] : j.files) ok = ok && sink(path, bytes);
    for (const SoundList& l : hyperSoundLists()) {
        std::string s;
        // Each sound list has one quoted name per line.
        for (const std::string& name : l.names) s += "\"" + name + "\"\r\n";
        ok = ok && sink(l.file, bytesOf(s));
    }
    // Tool files and chooser files are written only when everything before them succeeded.
    return ok && writeToolFiles(sink, toRoot) && writeChooserFiles(sink, toRoot);
}

// `file` returns a written file's bytes, or null. Each preview copies the background into a new
// 24-bit sheet, then pastes every element's passive, track and head pictures at the element's
// converted position. A missing background or picture file ends the call with false.
bool writePreviews(const std::function<const std::vector<uint8_t>*(const std::string&)>& file, const FileSink& sink) {
    bool ok = true;
    for (const Tool& t : demoTools())
        for (const SkinClass& k : skinClasses()) {
            const std::string folder = std::string(kProgramFolder) + "skin/grafik/" + t.prefix + "/grafik" + k.letter + "/";
            std::map<std::string, gdi::SurfacePtr> decoded;
            auto picture = [&](const std::string& name) -> const gdi::Surface* {
                auto it = decoded.find(name);
                if (it != decoded.end()) return it->second.get();
                const std::vector<uint8_t>* bytes = file(folder + name);
                gdi::SurfacePtr s = bytes ? gdi::readPicture(bytes->data(), bytes->size()) : nullptr;
                // A picture that could not be read is cached as null too, so it is looked up only
                // once per folder.
                return decoded.emplace(name, std::move(s)).first->second.get();
            };
            const gdi::Surface* back = picture("back.jpg");
            if (!back) return false;
            gdi::SurfacePtr sheet = gdi::makeSurface(back->width, back->height, 24, true);
            for (int32_t y = 0; y < back->height; ++y)
                for (int32_t x = 0; x < back->width; ++x) sheet->setColor(x, y, back->getColor(x, y));
            const std::vector<Picture> pictures = picturesOf(t);
            for (const Element& e : t.elements) {
                if (e.section == Section::Special || e.look == Look::Background) continue;
                const Sources src = sourcesOf(e);
                for (const std::string& name : {src.passive, src.track, src.head}) {
                    auto p = std::find_if(pictures.begin(), pictures.end(), [&](const Picture& q) { return q.name == name; });
                    // Empty roles are skipped, and so are names the plan does not hold.
                    if (name.empty() || p == pictures.end()) continue;
                    const gdi::Surface* from = picture(p->file);
                    if (!from) return false;
                    const int32_t w = scaled(p->width, k.unit), h = scaled(p->height, k.unit);
                    const int32_t sx = scaled(p->left, k.unit), sy = scaled(p->top, k.unit);
                    const int32_t dx = scaled(e.left, k.unit), dy = scaled(e.top, k.unit);
                    for (int32_t y = 0; y < h; ++y)
                        for (int32_t x = 0; x < w; ++x)
                            if (sheet->contains(dx + x, dy + y) && from->contains(sx + x, sy + y))
                                sheet->setColor(dx + x, dy + y, from->getColor(sx + x, sy + y));
                }
            }
            // Preview files are named after the tool's prefix and the class's width.
            ok = ok && sink("preview/" + t.prefix + "_" + n(k.width) + ".bmp", gdi::writeBmp24(*sheet));
        }
    return ok;
}

}  // namespace yx::content::skins
