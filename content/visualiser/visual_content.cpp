/*
 * Generates, from code alone, the visualiser's colour tables and pictures, so the same request
 * always gives the same bytes. Each colour set is four key colours; a table walks one eased cycle
 * through them and writes three bytes per entry, and a set's six tables differ in length, phase
 * and brightness ramp. Each picture is a motif function that layers soft-edged shapes onto a dark
 * canvas in unit coordinates, seeded by the picture's name, and the canvas is then encoded as a
 * bottom-up BMP. animatorFolder gathers every set's files and then every picture in the order of
 * the two design lists.
 */
#include "content/visualiser/visual_content.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace yx::content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels are kept as doubles on a 0..255 scale; rounding and clamping happen only when bytes are
// written.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// A repeatable generator: the same name always draws the same picture.
class Random {
  public:
    explicit Random(const std::string& seed) {
        // Each seed byte is folded into the starting state by xor then multiply, so one name
        // always yields one sequence.
        for (char c : seed) state_ = (state_ ^ uint8_t(c)) * 1099511628211ull;
    }
    double next() {
        // One step of a 64-bit linear congruential generator; the unsigned arithmetic wraps modulo
        // 2^64.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits divided by 2^53 give a value in [0, 1) that never reaches 1.
        return double(state_ >> 11) / double(1ull << 53);
    }
    // Returns a value in [lo, hi). Truncating in(0, n) therefore gives an index from 0 to n-1.
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }

  private:
    uint64_t state_ = 1469598103934665603ull;
};

// ---- colour sets ----

struct SetDesign {
    const char* name;
    std::array<Rgb, 4> keys;  // one cycle through these, smoothly
};

// The same order and names as the host's registration; colourSetNames reports this order.
const SetDesign kSets[] = {
    {"red_room", {{{255, 40, 30}, {160, 0, 40}, {255, 120, 60}, {90, 10, 20}}}},
    {"frozen_land", {{{220, 240, 255}, {80, 160, 255}, {20, 60, 160}, {160, 220, 255}}}},
    {"green_sea", {{{20, 200, 140}, {0, 90, 110}, {120, 255, 180}, {10, 140, 90}}}},
    {"high_noon", {{{255, 250, 200}, {255, 200, 40}, {255, 140, 0}, {255, 230, 120}}}},
    {"dark_forest", {{{30, 110, 30}, {80, 60, 20}, {10, 60, 20}, {120, 160, 50}}}},
    {"terra_nova", {{{200, 110, 50}, {120, 70, 40}, {230, 180, 90}, {60, 120, 160}}}},
    {"1coral_reef", {{{255, 120, 110}, {255, 180, 80}, {60, 200, 220}, {200, 80, 160}}}},
};

// The colour at t (0..1) of a set's cycle, eased between its keys.
Rgb cycleAt(const SetDesign& d, double t, double phase) {
    // Maps t plus phase onto four key intervals, p in [0, 4). For example, t 0.3 and phase 0.25
    // give p 2.2, which is key 2 with a fraction of 0.2.
    const double p = std::fmod(t * 4.0 + phase * 4.0, 4.0);
    const int k = int(p);
    // Cosine easing makes the colour linger near each key. A fraction of 0.2 becomes (1 - cos
    // 0.2π) / 2, about 0.095.
    const double f = (1 - std::cos((p - k) * kPi)) / 2;
    // The modulo wraps key 3 back to key 0, so the cycle closes smoothly.
    return mix(d.keys[size_t(k) % 4], d.keys[size_t(k + 1) % 4], f);
}

// Writes entries × 3 RGB bytes. Since t = i / entries stays below 1, the last entry stops one step
// short of the cycle's start.
std::vector<uint8_t> table(const SetDesign& d, int entries, double phase, double brightnessFrom, double brightnessTo) {
    std::vector<uint8_t> out;
    out.reserve(size_t(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        const double t = double(i) / entries;
        // Brightness ramps linearly along the table. For the spectrum (1.0 to 0.35), entry 128 of
        // 256 has t 0.5 and brightness 0.675.
        const Rgb c = scale(cycleAt(d, t, phase), brightnessFrom + (brightnessTo - brightnessFrom) * t);
        // Rounds each channel and clamps it to 0..255 before narrowing it to a byte.
        for (double v : {c.r, c.g, c.b}) out.push_back(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
    return out;
}

// Exact, case-sensitive match against the design names; an unknown name gives nullptr.
const SetDesign* findSet(const std::string& name) {
    for (const SetDesign& d : kSets)
        if (name == d.name) return &d;
    return nullptr;
}

// ---- pictures ----

class Canvas {
  public:
    // Row-major pixels, all starting at the ground colour.
    Canvas(int w, int h, Rgb ground) : w_(w), h_(h), px_(size_t(w) * size_t(h), ground) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // No bounds check is made; callers keep 0 <= x < width and 0 <= y < height.
    Rgb& at(int x, int y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    const Rgb& at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }

    // Paints every pixel where the shape gives a coverage above 0 (0..1), mixed over.
    void paint(const std::function<double(double, double)>& coverage, const std::function<Rgb(double, double)>& colour) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Samples at pixel centres in unit coordinates, so a 256-wide canvas has u from
                // about 0.002 to 0.998. On a non-square canvas, shapes are stretched with it.
                const double u = (x + 0.5) / w_, v = (y + 0.5) / h_;
                const double c = std::clamp(coverage(u, v), 0.0, 1.0);
                // Zero coverage leaves the pixel alone and never calls colour. Partial coverage
                // blends over what is already there, so later paints lie on top of earlier ones.
                if (c > 0) at(x, y) = mix(at(x, y), colour(u, v), c);
            }
    }
    void paint(const std::function<double(double, double)>& coverage, Rgb colour) {
        paint(coverage, [colour](double, double) { return colour; });
    }

  private:
    int w_, h_;
    std::vector<Rgb> px_;
};

// Soft-edged shapes in unit coordinates (u right, v down), the edge `soft` wide.
double edge(double distanceInside, double soft = 0.006) { return std::clamp(distanceInside / soft + 0.5, 0.0, 1.0); }
// The edge function returns 0.5 at the boundary and reaches 1 or 0 at half of soft inside or
// outside. A disc is the radius minus the distance to its centre.
double disc(double u, double v, double cu, double cv, double r) { return edge(r - std::hypot(u - cu, v - cv)); }
double ring(double u, double v, double cu, double cv, double r, double width) {
    // The band lies within half of width on either side of the circle of radius r.
    return edge(width / 2 - std::fabs(std::hypot(u - cu, v - cv) - r));
}
double segment(double u, double v, double u0, double v0, double u1, double v1, double width) {
    const double du = u1 - u0, dv = v1 - v0, len2 = du * du + dv * dv;
    // Projects the point onto the segment and clamps to its ends, so the ends come out rounded. A
    // zero-length segment becomes a dot around (u0, v0).
    const double t = len2 > 0 ? std::clamp(((u - u0) * du + (v - v0) * dv) / len2, 0.0, 1.0) : 0.0;
    return edge(width / 2 - std::hypot(u - u0 - t * du, v - v0 - t * dv));
}
double box(double u, double v, double u0, double v0, double u1, double v1) {
    // The smallest distance to the four sides, positive only inside the box.
    return edge(std::min({u - u0, u1 - u, v - v0, v1 - v}));
}
double glow(double u, double v, double cu, double cv, double r) {
    const double d = std::hypot(u - cu, v - cv) / r;
    // Quadratic falloff from 1 at the centre to 0 at distance r; halfway out it gives 0.25.
    return std::max(0.0, 1 - d) * std::max(0.0, 1 - d);
}
// A star of n points: inside when the radius is below the star's outline at that angle.
double star(double u, double v, double cu, double cv, double outer, double inner, int n, double turn) {
    const double a = std::atan2(v - cv, u - cu) + turn;
    const double sector = 2 * kPi / n;
    // The double fmod makes negative angles positive. f is 1 where the angle falls on a sector
    // boundary and 0 in the middle of a sector.
    const double f = std::fabs(std::fmod(std::fmod(a, sector) + sector, sector) / sector - 0.5) * 2;  // 1 at the points
    // The outline radius runs from inner, where f is 0, to outer, where f is 1; squaring f narrows
    // the points.
    return edge(inner + (outer - inner) * f * f - std::hypot(u - cu, v - cv));
}

using Motif = std::function<void(Canvas&, Random&)>;

void gold(Canvas& c, Random&) {
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .38); },
            [](double u, double v) { return mix({255, 215, 80}, {150, 100, 10}, std::clamp((u + v) - .6, 0.0, 1.0)); });
    for (double r : {.3, .22}) c.paint([r](double u, double v) { return ring(u, v, .5, .5, r, .012); }, Rgb{110, 70, 0});
    c.paint([](double u, double v) { return star(u, v, .5, .5, .16, .07, 5, 0.3); }, Rgb{255, 240, 160});
    c.paint([](double u, double v) { return 0.6 * glow(u, v, .38, .34, .12); }, Rgb{255, 255, 230});
}

void dancefloor(Canvas& c, Random& r) {
    const Rgb colours[] = {{255, 40, 160}, {40, 200, 255}, {255, 230, 40}, {120, 255, 80}, {160, 80, 255}};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col) {
            // The colour index is 0 to 4, and the brightness is 0.4 to 1.0. Both come from the
            // name-seeded generator, so the pattern repeats for the same name.
            const Rgb k = scale(colours[size_t(r.in(0, 5))], r.in(0.4, 1.0));
            // There are six cells 0.12 wide on a 0.14 pitch; the last row and column end at 0.90.
            const double u0 = .08 + col * .14, v0 = .08 + row * .14;
            c.paint([=](double u, double v) { return box(u, v, u0, v0, u0 + .12, v0 + .12); }, k);
        }
}

void orbit(Canvas& c, Random&) {
    for (double a : {.25, .36, .45})
        c.paint([a](double u, double v) { return edge(.006 - std::fabs(std::hypot((u - .5) / a, (v - .5) / (a * .45)) - 1) * a); },
                Rgb{90, 110, 200});
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .1); }, [](double u, double v) {
        return mix({255, 200, 90}, {200, 60, 20}, std::clamp(std::hypot(u - .47, v - .47) * 8, 0.0, 1.0));
    });
    // A planet placed on the middle orbit (0.36 by about 0.16) at angle 0.6.
    c.paint([](double u, double v) { return disc(u, v, .5 + .36 * std::cos(.6), .5 + .16 * std::sin(.6), .03); }, Rgb{120, 220, 255});
    // A second body at the left end of the outer orbit, whose half-axis is 0.45.
    c.paint([](double u, double v) { return disc(u, v, .5 - .45, .5, .025); }, Rgb{220, 220, 220});
}

void sunflower(Canvas& c, Random&) {
    c.paint([](double u, double v) { return star(u, v, .5, .5, .45, .3, 21, 0); }, Rgb{255, 200, 20});
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .25); }, Rgb{70, 40, 10});
    // The golden angle, π(3 - √5), about 2.4 radians between successive seeds.
    const double golden = kPi * (3 - std::sqrt(5.0));
    for (int i = 1; i < 300; ++i) {
        // Taking the square root of i / 300 for the radius spreads the seeds evenly over the disc.
        const double rad = .24 * std::sqrt(i / 300.0), a = i * golden;
        const double cu = .5 + rad * std::cos(a), cv = .5 + rad * std::sin(a);
        // The small square test skips the distance calculation for pixels far from this seed. Each
        // of the 299 paints still visits every pixel.
        c.paint([=](double u, double v) { return std::fabs(u - cu) < .02 && std::fabs(v - cv) < .02 ? disc(u, v, cu, cv, .008) : 0; },
                Rgb{160, 110, 30});
    }
}

void yaxo(Canvas& c, Random&) {
    c.paint([](double u, double v) { return ring(u, v, .5, .5, .38, .05); }, Rgb{255, 120, 0});
    // The maximum of the two coverages joins the diagonals into one X.
    c.paint([](double u, double v) { return std::max(segment(u, v, .3, .3, .7, .7, .09), segment(u, v, .7, .3, .3, .7, .09)); },
            [](double u, double v) { return mix({255, 240, 80}, {255, 60, 0}, std::clamp(v, 0.0, 1.0)); });
    c.paint([](double u, double v) { return 0.5 * glow(u, v, .5, .5, .2); }, Rgb{255, 255, 200});
}

void graffiti(Canvas& c, Random& r) {
    const Rgb colours[] = {{255, 60, 120}, {60, 255, 160}, {80, 160, 255}, {255, 220, 40}};
    for (int i = 0; i < 14; ++i) {
        const double u0 = r.in(.1, .9), v0 = r.in(.1, .9), u1 = r.in(.1, .9), v1 = r.in(.1, .9), w = r.in(.02, .06);
        const Rgb k = colours[size_t(r.in(0, 4))];
        c.paint([=](double u, double v) { return segment(u, v, u0, v0, u1, v1, w); }, k);
        // A glow at each stroke's end, twice the stroke's width across.
        c.paint([=](double u, double v) { return 0.4 * glow(u, v, u1, v1, w * 2); }, k);
    }
}

void starMotif(Canvas& c, Random&) {
    c.paint([](double u, double v) { return glow(u, v, .5, .5, .5); }, Rgb{60, 40, 120});
    c.paint([](double u, double v) { return star(u, v, .5, .52, .44, .18, 5, -kPi / 2); },
            [](double u, double v) { return mix({255, 255, 200}, {255, 170, 0}, std::hypot(u - .5, v - .5) * 2); });
}

void bass(Canvas& c, Random&) {
    c.paint([](double u, double v) { return box(u, v, .1, .05, .9, .95); }, Rgb{40, 40, 48});
    // Two cones, a small upper one and a large lower one, each with three rings and a light
    // centre.
    for (auto [cv, r0] : {std::pair{.3, .16}, std::pair{.68, .24}}) {
        c.paint([=](double u, double v) { return disc(u, v, .5, cv, r0); }, Rgb{25, 25, 30});
        for (double k : {.9, .65, .4}) c.paint([=](double u, double v) { return ring(u, v, .5, cv, r0 * k, .01); }, Rgb{120, 120, 140});
        c.paint([=](double u, double v) { return disc(u, v, .5, cv, r0 * .2); }, Rgb{180, 180, 200});
    }
}

void funkmaster(Canvas& c, Random&) {
    const Rgb bands[] = {{255, 50, 50}, {255, 150, 0}, {255, 240, 0}, {50, 220, 80}, {40, 140, 255}, {170, 70, 255}};
    for (int i = 0; i < 6; ++i)
        c.paint([i](double u, double v) { return ring(u, v, .5, 1.05, .75 - i * .06, .055); }, bands[i]);
    c.paint([](double u, double v) { return std::max(disc(u, v, .38, .3, .08), disc(u, v, .62, .3, .08)); }, Rgb{20, 20, 20});
    c.paint([](double u, double v) { return segment(u, v, .38, .3, .62, .3, .02); }, Rgb{200, 200, 200});
}

void turntables(Canvas& c, Random&) {
    for (double cu : {.28, .72}) {
        c.paint([=](double u, double v) { return disc(u, v, cu, .5, .2); }, Rgb{25, 25, 25});
        // Grooves every 0.02 from radius 0.06, stopping before 0.2.
        for (double r = .06; r < .2; r += .02) c.paint([=](double u, double v) { return ring(u, v, cu, .5, r, .003); }, Rgb{70, 70, 70});
        c.paint([=](double u, double v) { return disc(u, v, cu, .5, .05); }, Rgb{220, 40, 40});
        c.paint([=](double u, double v) { return segment(u, v, cu + .19, .3, cu + .06, .52, .015); }, Rgb{200, 200, 210});
    }
}

void kolbo(Canvas& c, Random&) {
    c.paint([](double u, double v) { return std::max(disc(u, v, .5, .62, .28), box(u, v, .42, .1, .58, .45)); }, Rgb{150, 200, 255});
    // Multiplying by the comparison keeps only the part of the disc below v 0.55, as liquid in the
    // flask.
    c.paint([](double u, double v) { return std::max(disc(u, v, .5, .62, .25) * (v > .55), 0.0); },
            [](double, double v) { return mix({80, 255, 120}, {0, 120, 60}, v); });
    for (auto [bu, bv, br] : {std::array{.45, .7, .03}, {.56, .78, .02}, {.5, .62, .015}})
        c.paint([=](double u, double v) { return ring(u, v, bu, bv, br, .006); }, Rgb{220, 255, 230});
}

void homie(Canvas& c, Random&) {
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .4); }, Rgb{250, 200, 40});
    c.paint([](double u, double v) { return std::max(disc(u, v, .36, .4, .05), disc(u, v, .64, .4, .05)); }, Rgb{30, 20, 0});
    // Only the ring's lower part, below v 0.55, is drawn, as a curved mouth.
    c.paint([](double u, double v) { return v > .55 ? ring(u, v, .5, .45, .25, .04) : 0; }, Rgb{30, 20, 0});
    c.paint([](double u, double v) { return box(u, v, .2, .08, .8, .2); }, Rgb{200, 30, 30});
}

void icon(Canvas& c, Random&) {
    c.paint([](double u, double v) { return box(u, v, .1, .1, .9, .9); }, [](double u, double v) {
        return mix({40, 90, 220}, {160, 40, 200}, (u + v) / 2);
    });
    c.paint([](double u, double v) { return std::max({disc(u, v, .38, .7, .09), segment(u, v, .46, .7, .46, .25, .04),
                                                       segment(u, v, .46, .25, .7, .33, .05)}); },
            Rgb{255, 255, 255});
}

void graf(Canvas& c, Random& r) {
    double u0 = .05, v0 = .5;
    for (int i = 0; i < 12; ++i) {
        // Alternate points go high and low at random, and each segment starts where the last one
        // ended. Twelve steps of 0.075 run from u 0.05 to 0.95.
        const double u1 = u0 + .075, v1 = i % 2 ? r.in(.2, .4) : r.in(.6, .8);
        const Rgb k = mix({0, 255, 200}, {255, 0, 200}, i / 11.0);
        c.paint([=](double u, double v) { return segment(u, v, u0, v0, u1, v1, .05); }, k);
        u0 = u1;
        v0 = v1;
    }
}

void robo(Canvas& c, Random&) {
    c.paint([](double u, double v) { return box(u, v, .2, .25, .8, .85); }, Rgb{140, 150, 160});
    c.paint([](double u, double v) { return std::max(disc(u, v, .37, .45, .07), disc(u, v, .63, .45, .07)); }, Rgb{255, 40, 40});
    c.paint([](double u, double v) { return box(u, v, .33, .65, .67, .72); }, Rgb{40, 40, 40});
    c.paint([](double u, double v) { return std::max(segment(u, v, .5, .25, .5, .1, .02), disc(u, v, .5, .09, .035)); }, Rgb{255, 220, 0});
}

void pumpmaster(Canvas& c, Random& r) {
    for (int i = 0; i < 10; ++i) {
        // Ten bars, each with a random top. The colour runs with v from red at the top to green at
        // the bottom.
        const double top = r.in(.15, .8), u0 = .07 + i * .088;
        c.paint([=](double u, double v) { return box(u, v, u0, top, u0 + .07, .92); },
                [](double, double v) { return mix({255, 30, 30}, {40, 255, 60}, std::clamp((v - .15) / .75, 0.0, 1.0)); });
    }
}

void planet(Canvas& c, Random&) {
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .28); }, [](double u, double v) {
        // A sine of v gives horizontal bands across the disc.
        return mix({240, 190, 120}, {120, 60, 30}, 0.5 + 0.5 * std::sin(v * 40));
    });
    c.paint([](double u, double v) {
        const double e = std::hypot((u - .5) / .45, (v - .5) / .1);
        // The ellipse is left out where it would cross the upper half of the disc, so the ring
        // appears to pass behind it.
        return (v > .5 || std::hypot(u - .5, v - .5) > .28) ? edge(.004 - std::fabs(e - 1) * .05) : 0;
    }, Rgb{220, 210, 180});
}

void rilo4(Canvas& c, Random&) {
    c.paint([](double u, double v) { return std::max({segment(u, v, .6, .15, .25, .6, .08), segment(u, v, .25, .6, .75, .6, .08),
                                                       segment(u, v, .6, .15, .6, .88, .08)}); },
            [](double u, double) { return mix({0, 200, 255}, {255, 60, 200}, u); });
}

void twis(Canvas& c, Random&) {
    c.paint([](double u, double v) {
        const double a = std::atan2(v - .5, u - .5), d = std::hypot(u - .5, v - .5);
        // Raising to the fourth power narrows the three spiral arms.
        return d < .45 ? std::pow(0.5 + 0.5 * std::sin(3 * a + d * 30), 4) : 0;
    }, [](double u, double v) { return mix({255, 120, 0}, {255, 255, 120}, std::hypot(u - .5, v - .5) * 2); });
}

void vimsa(Canvas& c, Random&) {
    // From largest to smallest, so each smaller diamond paints over the last, in alternating
    // colours.
    for (int i = 4; i >= 1; --i)
        c.paint([i](double u, double v) { return edge(i * .1 - (std::fabs(u - .5) + std::fabs(v - .5))); },
                i % 2 ? Rgb{200, 30, 255} : Rgb{40, 10, 70});
    c.paint([](double u, double v) { return 0.7 * glow(u, v, .5, .5, .15); }, Rgb{255, 200, 255});
}

void hai(Canvas& c, Random&) {
    // Everything below a wavy line at about v 0.6, darkening with depth.
    c.paint([](double u, double v) { return v > .6 + .03 * std::sin(u * 30) ? 1.0 : 0.0; },
            [](double, double v) { return mix({0, 90, 160}, {0, 20, 60}, (v - .6) / .4); });
    c.paint([](double u, double v) {
        return v < .62 + .03 * std::sin(u * 30) && v > .2 && u > .3 && u < .62 && (u - .3) > (.62 - v) * .35 &&
                       (.62 - u) > (.62 - v) * .55
                   ? 1.0
                   : 0.0;
    }, Rgb{120, 140, 160});
}

void matrix(Canvas& c, Random& r) {
    for (int col = 0; col < 16; ++col) {
        const double head = r.in(.2, 1.0);
        for (int row = 0; row < 20; ++row) {
            const double v0 = row * .05, u0 = col * .0625 + .01;
            // Cells below the head are skipped before any draw. Because of the short-circuit,
            // r.next() is drawn only for cells at or above the head, which fixes the sequence for
            // every later column.
            if (v0 > head || r.next() < .25) continue;
            const double k = 1 - (head - v0) * 1.1;
            c.paint([=](double u, double v) { return box(u, v, u0, v0 + .008, u0 + .035, v0 + .04); },
                    v0 + .05 > head ? Rgb{200, 255, 200} : scale(Rgb{20, 230, 60}, std::max(.15, k)));
        }
    }
}

void palme(Canvas& c, Random&) {
    c.paint([](double u, double v) { return disc(u, v, .5, .75, .3); }, [](double, double v) { return mix({255, 200, 60}, {255, 60, 40}, v); });
    c.paint([](double u, double v) { return v > .8 ? 1.0 : 0.0; }, Rgb{10, 10, 30});
    c.paint([](double u, double v) { return segment(u, v, .46, .85, .56, .3, .035); }, Rgb{20, 15, 10});
    for (int i = 0; i < 7; ++i) {
        // Seven fronds at π/6 steps from -π + 0.2 to 0.2, fanning out from the top of the trunk.
        const double a = -kPi + i * kPi / 6 + .2;
        c.paint([=](double u, double v) { return segment(u, v, .56, .3, .56 + .28 * std::cos(a), .3 + .14 * std::sin(a) + .1, .025); },
                Rgb{10, 40, 15});
    }
}

void sonne(Canvas& c, Random&) {
    c.paint([](double u, double v) { return star(u, v, .5, .5, .46, .24, 16, 0); }, Rgb{255, 140, 0});
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .22); }, [](double u, double v) {
        return mix({255, 255, 160}, {255, 190, 0}, std::hypot(u - .5, v - .5) * 4);
    });
}

void trance(Canvas& c, Random&) {
    c.paint([](double u, double v) {
        const double d = std::hypot(u - .5, v - .5), a = std::atan2(v - .5, u - .5);
        return d < .47 ? 0.5 + 0.5 * std::sin(d * 60 - a * 2) : 0;
    }, [](double u, double v) { return mix({0, 255, 255}, {120, 0, 255}, std::hypot(u - .5, v - .5) * 2); });
}

void wheel(Canvas& c, Random&) {
    c.paint([](double u, double v) { return ring(u, v, .5, .5, .4, .06); }, Rgb{180, 180, 190});
    for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        c.paint([=](double u, double v) { return segment(u, v, .5, .5, .5 + .38 * std::cos(a), .5 + .38 * std::sin(a), .012); },
                Rgb{150, 150, 160});
    }
    c.paint([](double u, double v) { return disc(u, v, .5, .5, .07); }, Rgb{220, 60, 40});
}

struct PictureDesign {
    const char* name;
    // bits is 24 or 8 and selects the encoding in encode.
    int width, height, bits;
    Motif draw;
};

const std::vector<PictureDesign>& pictureDesigns() {
    // Built once. Its order sets the order of pictureNames, and with it the pictures' order in
    // animatorFolder.
    static const std::vector<PictureDesign> designs = {
        {"gold", 256, 256, 24, gold},           {"dancefloor", 320, 240, 8, dancefloor}, {"orbit", 400, 240, 24, orbit},
        {"sunflower", 256, 256, 24, sunflower}, {"Yaxo", 320, 320, 8, yaxo},             {"graffiti", 384, 256, 24, graffiti},
        {"star", 240, 240, 8, starMotif},       {"bass", 200, 320, 24, bass},            {"funkmaster", 320, 240, 24, funkmaster},
        {"turntables", 480, 240, 8, turntables}, {"kolbo", 240, 300, 24, kolbo},         {"homie", 256, 256, 8, homie},
        {"icon", 160, 160, 24, icon},           {"graf", 512, 256, 8, graf},             {"robo", 240, 240, 24, robo},
        {"pumpmaster", 320, 200, 8, pumpmaster}, {"planet", 400, 300, 24, planet},       {"rilo4", 256, 256, 8, rilo4},
        {"twis", 256, 256, 24, twis},           {"vimsa", 300, 300, 8, vimsa},           {"hai", 384, 240, 24, hai},
        {"matrix", 320, 256, 8, matrix},        {"palme", 320, 320, 24, palme},          {"sonne", 288, 288, 8, sonne},
        {"trance", 256, 256, 24, trance},       {"wheel", 256, 256, 8, wheel},
    };
    return designs;
}

void put(std::vector<uint8_t>& f, size_t at, uint32_t v, int n) {
    // Writes v little-endian into n bytes starting at at.
    for (int i = 0; i < n; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint8_t channel(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// A bottom-up BMP of the canvas: 24-bit, or 8-bit over a 6 x 7 x 6 colour cube.
std::vector<uint8_t> encode(const Canvas& c, int bits) {
    const int w = c.width(), h = c.height();
    // Rows are padded to a multiple of 4 bytes. For example, 300 pixels at 8 bits gives 300 bytes,
    // and 250 gives 252.
    const size_t stride = ((size_t(w) * size_t(bits) + 31) / 32) * 4;
    const size_t palette = bits == 8 ? 256 * 4 : 0;
    // A 14-byte file header plus a 40-byte info header, then the 256-entry palette for 8-bit
    // pictures, then the rows, all zero-filled first.
    std::vector<uint8_t> f(54 + palette + stride * size_t(h), 0);
    f[0] = 'B';
    f[1] = 'M';
    put(f, 2, uint32_t(f.size()), 4);
    put(f, 10, uint32_t(54 + palette), 4);
    put(f, 14, 40, 4);
    put(f, 18, uint32_t(w), 4);
    // A positive height marks the rows as stored bottom-up.
    put(f, 22, uint32_t(h), 4);
    put(f, 26, 1, 2);
    put(f, 28, uint32_t(bits), 2);
    put(f, 34, uint32_t(stride * size_t(h)), 4);
    put(f, 38, 2835, 4);
    put(f, 42, 2835, 4);
    // For 8-bit pictures, the colours-used field is 252, the 6 × 7 × 6 cube.
    if (bits == 8) put(f, 46, 252, 4);
    // Maps 0..255 onto steps levels. For example, 128 with 6 steps is 128 / 255 × 5 ≈ 2.51, which
    // rounds to 3.
    const auto level = [](double v, int steps) { return int(std::clamp(std::lround(v / 255.0 * (steps - 1)), 0L, long(steps - 1))); };
    for (int i = 0; i < 252; ++i) {
        // The index splits as r × 42 + g × 6 + b. For example, 100 gives r 2, g 2 and b 4.
        const int r = i / 42, g = (i / 6) % 7, b = i % 6;
        // Palette entries are stored blue, green, red, then a zero byte. Red and blue use 6 levels
        // of 51; green uses 7 levels, reaching 255 at level 6.
        f[54 + size_t(i) * 4] = uint8_t(b * 51);
        f[54 + size_t(i) * 4 + 1] = uint8_t(g * 255 / 6);
        f[54 + size_t(i) * 4 + 2] = uint8_t(r * 51);
    }
    for (int y = 0; y < h; ++y) {
        // Canvas row y goes to file row h - 1 - y because the file is bottom-up.
        uint8_t* row = f.data() + 54 + palette + size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const Rgb& p = c.at(x, y);
            if (bits == 24) {
                // 24-bit pixels are stored in blue, green, red order.
                row[3 * x] = channel(p.b);
                row[3 * x + 1] = channel(p.g);
                row[3 * x + 2] = channel(p.r);
            } else {
                // The same r × 42 + g × 6 + b layout as the palette, so each pixel names its cube
                // entry.
                row[x] = uint8_t(level(p.r, 6) * 42 + level(p.g, 7) * 6 + level(p.b, 6));
            }
        }
    }
    return f;
}

}  // namespace

const std::vector<std::string>& colourSetNames() {
    // Built once from kSets, in registration order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const SetDesign& d : kSets) n.push_back(d.name);
        return n;
    }();
    return names;
}

std::vector<ContentFile> colourSetFiles(const std::string& setName) {
    const SetDesign* d = findSet(setName);
    // An unknown set name gives no files.
    if (!d) return {};
    std::vector<ContentFile> files;
    // The spectrum table fades from full brightness at entry 0 to 0.35 at the end.
    files.push_back({setName + "_spec.act", table(*d, 256, 0.0, 1.0, 0.35)});  // bright for quiet bins
    // The oscilloscope table has 1024 entries at constant full brightness.
    files.push_back({setName + "_oszi.act", table(*d, 1024, 0.0, 1.0, 1.0)});
    // Four light tables, "_l0" to "_l3", each a quarter cycle further on at brightness 0.9.
    for (int j = 0; j < 4; ++j) files.push_back({setName + "_l" + char('0' + j) + ".act", table(*d, 256, 0.25 * j, 0.9, 0.9)});
    return files;
}

const std::vector<std::string>& pictureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const PictureDesign& d : pictureDesigns()) n.push_back(d.name);
        return n;
    }();
    return names;
}

std::vector<uint8_t> pictureFile(const std::string& name) {
    for (const PictureDesign& d : pictureDesigns()) {
        if (name != d.name) continue;
        // Each call draws the picture afresh on the ground {8, 6, 16}, seeded by the name, so
        // repeated calls give equal bytes.
        Canvas canvas(d.width, d.height, Rgb{8, 6, 16});
        Random random(name);
        d.draw(canvas, random);
        return encode(canvas, d.bits);
    }
    // An unknown picture name gives an empty file.
    return {};
}

std::vector<ContentFile> animatorFolder() {
    std::vector<ContentFile> files;
    // All 42 set files come first, set by set, then the 26 pictures with ".bmp" added.
    for (const std::string& set : colourSetNames())
        for (ContentFile& f : colourSetFiles(set)) files.push_back(std::move(f));
    for (const std::string& name : pictureNames()) files.push_back({name + ".bmp", pictureFile(name)});
    return files;
}

}  // namespace yx::content
