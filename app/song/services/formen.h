// Window geometry helpers of the progress and dialog windows, in twips or pixels as the
// windows store them. A control may lack a property; the step for it is then skipped.
#pragma once

#include <optional>
#include <vector>

namespace yx::song {

struct Steuerelement {
    std::optional<double> Left, Top, Width, Height, FontSize;
    std::optional<bool> AutoSize;
};

struct Schirm {
    double BreitePixel = 1280, HoehePixel = 1024;
    double TwipsX = 15, TwipsY = 15;
};

// Centres a form (sizes in twips) 8 pixels above the middle of the screen, never past the
// top or left edge.
void FormZentrieren(Steuerelement& form, const Schirm& schirm);
// Sizes ctl as fractions of its parent's size in pixels (parent sizes given in twips).
void GroesseRelativ(Steuerelement& ctl, double parentBreiteTwips, double parentHoeheTwips, const Schirm& schirm,
                    double breite, double hoehe);
// Places ctl at fractions of its parent's free space (parent sizes in pixels).
void PositionRelativ(Steuerelement& ctl, double parentBreitePixel, double parentHoehePixel, double x, double y);
// The progress bar: balken.Width = round(anteil x rahmen.Width).
void BalkenSetzen(Steuerelement& balken, const Steuerelement& rahmen, double anteil);
// Scales every control of a form laid out at 12 twips per pixel to the screen's twips.
void FormSkalieren(std::vector<Steuerelement>& controls, const Schirm& schirm);

}  // namespace yx::song
