// The pure rules of the element drawing: fitting a text into a box, placing the tooltip,
// the shaping of the named text fields and the colour words.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/edition.h"
#include "platform/gui/draw/surface.h"
#include "platform/gui/draw/text_fitting.h"

namespace yx::ui::draw {

// The shortening rule of every drawn name (never mid-word).
using gdi::fitText;

// A picture file as its name field shows it: without its folder and its extension.
std::string pictureName(std::string_view fileName);

// The tooltip's top-left inside the layout for a pointer at (x, y) in page coordinates:
// below-right of the pointer, kept inside the layout.
struct TooltipPlace {
    int32_t left = 0, top = 0;
};
// How far below the pointer's hot spot the box starts (below a desktop arrow pointer), and
// its least distance from the layout's edges.
inline constexpr int32_t kTooltipBelowPointer = 22;
inline constexpr int32_t kTooltipMargin = 2;
TooltipPlace tooltipPlace(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t layoutWidth,
                          int32_t layoutHeight);

// A colour word: "rot", "schwarz", "grün" (either case); anything else white, orange-yellow
// in the Vimsa edition.
gdi::ColorRef colourOfWord(std::string_view word, bool vimsa);

// The tooltip box's colours by edition, as plain RGB (the palette-relative byte some of the
// edition colours carry has no meaning here): Vimsa, Kolbo and Rilo4 have their own.
struct TooltipColours {
    gdi::ColorRef back = gdi::rgb(255, 255, 225), text = gdi::rgb(0, 0, 0);
};
TooltipColours tooltipColours(const core::Edition& ed);

// The element, font and text of a named text field; nullopt for an unknown field or a row
// the edition does not show.
struct FieldDraw {
    int32_t element = 0;
    int16_t schrift = 0;
    std::string farbe;
    std::string text;
};
struct FieldInputs {
    const core::Edition& edition;
    bool NamenRot = false;
    int32_t sourceTempo = 0, targetTempo = 0;
    std::string stretchSample{};  // name of the sample under time-stretch ("" = none)
    std::string slot191{}, slot192{};
    // Shown in place of the source tempo while no sample is under time-stretch: how to choose
    // one ("" keeps the tempo).
    std::string stretchHint{};
};
std::optional<FieldDraw> fieldFor(std::string_view ziel, std::string_view text, int32_t num, const FieldInputs& in);

// The first occurrence of the base tempo's digits ("140" when absent), without regard to
// case, replaced by tempo.
std::string withTempo(std::string slot, int32_t basisTempo, int32_t tempo);

}  // namespace yx::ui::draw
