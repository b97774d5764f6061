// The style table of the generated pictures: colours, radii, shadow and glow sizes, all at
// the 1280 class (sizes scale with the class). Changing the look of the program is an edit
// here; the accent of each page comes from the master table.
#pragma once

#include <array>
#include <cstdint>

namespace yx::content::ui::pictures {

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1
};
constexpr Rgb hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
constexpr Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Relative luminance and contrast ratio as the usual legibility rule defines them.
double luminance(Rgb c);
double contrast(Rgb a, Rgb b);

namespace style {

// The window: a dark graphite ground with a vertical gradient.
inline constexpr Rgb kGroundTop = hex(0x15181D), kGroundBottom = hex(0x1C2128);
// Panels: a flat fill, a one-pixel highlight along the top edge and a soft drop shadow.
inline constexpr Rgb kPanel = hex(0x232933), kPanelHighlight = hex(0x323A47);
inline constexpr double kShadowAlpha = 0.55;
inline constexpr int32_t kShadowBlur = 10, kShadowDrop = 3;
inline constexpr int32_t kRadius = 8;
// Inset wells (lists, wave views, text fields): darker than the panel, lit lower edge.
inline constexpr Rgb kWell = hex(0x12151A), kWellEdge = hex(0x0B0D10), kWellLight = hex(0x2C3440);
// Controls.
inline constexpr Rgb kControl = hex(0x2B323D), kControlEdge = hex(0x3A4350);
inline constexpr Rgb kInkPassive = hex(0xC9D1DB);
inline constexpr Rgb kInkBright = hex(0xFFFFFF), kInkDark = hex(0x0E1116);
// How far an active control's fill leans to the accent.
inline constexpr double kActiveTint = 0.30;
inline constexpr int32_t kGlowBlur = 9;
// LEDs and the matrix.
inline constexpr Rgb kLedOff = hex(0x1A1E25), kLedRing = hex(0x434C5A);
inline constexpr Rgb kStepHighlight = hex(0xFF4D4D);
// Fader tracks, ticks and knob caps.
inline constexpr Rgb kGroove = hex(0x0D0F13), kTick = hex(0x4A5362);
inline constexpr Rgb kCapTop = hex(0xE6EAF0), kCapBottom = hex(0x9AA4B2), kCapLine = hex(0x1B1F26);
// Arranger rows and bars.
inline constexpr Rgb kRowA = hex(0x1B2028), kRowB = hex(0x20262F);
inline constexpr Rgb kBarLine = hex(0x2A313B), kBarLineStrong = hex(0x3C4552);
// Meters: green, amber and red from the bottom, and the unlit segments.
inline constexpr Rgb kMeterLow = hex(0x3DDC84), kMeterMid = hex(0xFFB547), kMeterHigh = hex(0xFF4D4D);
inline constexpr Rgb kMeterUnlit = hex(0x1E242C);
// Captions: at least this size at the 1280 class.
inline constexpr double kLabelSize = 12, kLabelMinimum = 11;
inline constexpr const char* kLabelFace = "Arial";
// The twelve sound groups' hues (shared with the sample tiles), then the file explorer's.
inline constexpr std::array<Rgb, 13> kGroupHues = {
    hex(0xFF6B6B), hex(0xFF9F43), hex(0xFECA57), hex(0xA3E048), hex(0x2ED573), hex(0x1ABC9C),
    hex(0x48DBFB), hex(0x3FA9F5), hex(0x7D7BFF), hex(0xB57BFF), hex(0xFF6BD6), hex(0xC8A27A),
    hex(0x8FA3B8)};

}  // namespace style

}  // namespace yx::content::ui::pictures
