/*
 * Pure helpers that turn drawing requests into concrete choices, without drawing anything
 * themselves. They derive a picture's shown name, place the tooltip inside the layout, and pick
 * colours from colour words and from the edition. They also put tempos into texts and map a named
 * text target to its element, colour word and fitted text. fieldFor combines the others, and it
 * returns nothing for a target it does not know.
 */
#include "app/ui/draw/layout_rules.h"

#include "app/core/element_ids.h"

#include "platform/kit/text.h"

namespace yx::ui::draw {

using E = core::Element;
using core::elementNumber;

// Example: "C:\pics\a.b.bmp" gives "a.b". Because the dot must be past position 0, ".hidden" stays
// whole.
std::string pictureName(std::string_view fileName) {
    const size_t folderEnd = fileName.find_last_of("\\/");
    if (folderEnd != std::string_view::npos) fileName.remove_prefix(folderEnd + 1);
    const size_t dot = fileName.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) fileName = fileName.substr(0, dot);
    return std::string(fileName);
}

TooltipPlace tooltipPlace(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t layoutWidth,
                          int32_t layoutHeight) {
    // As desktop tooltips are: below and to the right of the pointer, clear of the arrow, so
    // the box never hides what the pointer points at; turned back inside the layout at its
    // right and bottom edges (above the pointer at the bottom).
    TooltipPlace p;
    p.left = x;
    // Example: x 700, box width 200 and layout width 800 move the box left to 600 minus the
    // margin.
    if (p.left + boxWidth > layoutWidth - kTooltipMargin) p.left = layoutWidth - boxWidth - kTooltipMargin;
    if (p.left < 0) p.left = kTooltipMargin;
    p.top = y + kTooltipBelowPointer;
    // At the bottom edge, the box moves fully above the pointer instead of being clipped.
    if (p.top + boxHeight > layoutHeight - kTooltipMargin) p.top = y - boxHeight - kTooltipMargin;
    if (p.top < 0) p.top = kTooltipMargin;
    return p;
}

// Any word other than the three listed gives white, or a yellow under Vimsa.
gdi::ColorRef colourOfWord(std::string_view word, bool vimsa) {
    if (kit::equalText(word, "rot")) return gdi::rgb(255, 0, 0);
    if (kit::equalText(word, "schwarz")) return gdi::rgb(0, 0, 0);
    if (kit::equalText(word, "gr\xFCn")) return gdi::rgb(0, 255, 0);
    return vimsa ? gdi::rgb(255, 216, 0) : gdi::rgb(255, 255, 255);
}

TooltipColours tooltipColours(const core::Edition& ed) {
    TooltipColours c;
    // The checks run in order and later ones win. Vimsa changes only the background, while Kolbo
    // and then Rilo4 replace both colours.
    if (ed.Vimsa()) c.back = gdi::rgb(0xFF, 0xDC, 0x00);
    if (ed.Kolbo()) c = {gdi::rgb(0xEA, 0x6F, 0x24), gdi::rgb(255, 255, 255)};
    if (ed.Rilo4()) c = {gdi::rgb(0x1C, 0x5B, 0xFE), gdi::rgb(0x47, 0xDE, 0xC8)};
    return c;
}

// inStr counts from 1 and returns 0 when nothing is found, hence at - 1. Only the first match is
// replaced. Example: "Tempo 120 BPM" with basis 120 and tempo 95 gives "Tempo 95 BPM". When
// neither the basis nor "140" appears, the slot comes back unchanged.
std::string withTempo(std::string slot, int32_t basisTempo, int32_t tempo) {
    std::string digits = std::to_string(basisTempo);
    long at = kit::inStr(slot, digits, kit::Compare::Text);
    if (at == 0) {
        digits = "140";
        at = kit::inStr(slot, digits, kit::Compare::Text);
    }
    if (at > 0) slot.replace(static_cast<size_t>(at - 1), digits.size(), std::to_string(tempo));
    return slot;
}

namespace {

// substr clamps n, so shorter texts are kept whole.
std::string firstChars(std::string_view text, size_t n) {
    return std::string(text.substr(0, n));
}

// Example: "ABCDEFGHIJ" becomes "ABCDEFGH...".
std::string padName(std::string_view text) {
    // Names above 8 characters keep 8 and get "...".
    return text.size() > 8 ? std::string(text.substr(0, 8)) + "..." : std::string(text);
}

}  // namespace

// num offsets the target's first element. Track numbers step by two elements.
std::optional<FieldDraw> fieldFor(std::string_view ziel, std::string_view text, int32_t num, const FieldInputs& in) {
    const auto is = [&](std::string_view name) { return kit::equalText(ziel, name); };
    const std::string weiss = "weiss";
    const std::string redOrWhite = in.NamenRot ? "rot" : weiss;
    if (is("Mix")) return FieldDraw{elementNumber(E::MixNameField), 0, weiss, firstChars(text, 27)};
    if (is("Status")) return FieldDraw{elementNumber(E::StatusField), 0, weiss, firstChars(text, 27)};
    if (is("EffektSample"))
        return FieldDraw{elementNumber(E::EffectSampleField), 4, weiss, firstChars(text, 40)};
    if (is("PadPitch")) return FieldDraw{elementNumber(E::PadPitchFirst) + num, 5, weiss, std::string(text)};
    if (is("SpurNum"))
        return FieldDraw{elementNumber(E::TrackNumberBase) + 2 * num, 7, weiss, std::string(text)};
    if (is("SpurNumMixer"))
        return FieldDraw{elementNumber(E::MixerTrackNumberBase) + num, 7, weiss, std::string(text)};
    if (is("BildNamen")) {
        // Picture names 0 to 4 have their own fields. Higher numbers exist only in the three scene
        // editions and yield nothing in any other edition.
        if (num <= 4) return FieldDraw{elementNumber(E::PictureNameFirst) + num, 7, weiss, pictureName(text)};
        const core::Edition& ed = in.edition;
        if (ed.Vimsa() || ed.Kolbo() || ed.Rilo4())
            return FieldDraw{elementNumber(E::ScenePictureNameBase) + num, 7, weiss, pictureName(text)};
        return std::nullopt;
    }
    // Either of two target names reaches the same pitch labels.
    if (is("Ton\xF6he") || is("TonH\xF6he"))
        return FieldDraw{elementNumber(E::PitchLabelBase) + num, 8, weiss, std::string(text)};
    if (is("PadNamen")) return FieldDraw{elementNumber(E::PadNameFirst) + num, 6, redOrWhite, padName(text)};
    if (is("MatrixNamen"))
        return FieldDraw{elementNumber(E::MatrixNameFirst) + num, 6, redOrWhite, padName(text)};
    const int32_t basis = in.edition.BasisTempo;
    if (is("TimeStretchOrginal")) {
        // With no sample under stretch, a non-empty hint replaces the tempo text.
        if (in.stretchSample.empty() && !in.stretchHint.empty())
            return FieldDraw{elementNumber(E::StretchSourceTempo), 9, weiss, in.stretchHint};
        std::string t = withTempo(in.slot191, basis, in.sourceTempo);
        if (!in.stretchSample.empty()) t += "  [" + in.stretchSample + "]";
        // The combined text is cut to 58 characters and then gets "...".
        if (t.size() > 58) t = t.substr(0, 58) + "...";
        return FieldDraw{elementNumber(E::StretchSourceTempo), 9, weiss, t};
    }
    if (is("TimeStretchZiel"))
        return FieldDraw{elementNumber(E::StretchTargetTempo), 9, weiss,
                         withTempo(in.slot192, basis, in.targetTempo)};
    return std::nullopt;
}

}  // namespace yx::ui::draw
