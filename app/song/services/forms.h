// Window geometry helpers of the progress and dialog windows, in twips or pixels as the
// windows store them. A control may lack a property; the step for it is then skipped.
#pragma once

#include <optional>
#include <vector>

namespace yx::song {

struct Control {
    std::optional<double> Left, Top, Width, Height, FontSize;
    std::optional<bool> AutoSize;
};

struct Screen {
    double WidthPixel = 1280, HeightPixel = 1024;
    double TwipsX = 15, TwipsY = 15;
};

// Centres a form (sizes in twips) 8 pixels above the middle of the screen, never past the
// top or left edge.
void FormZentrieren(Control& form, const Screen& screenRef);
// Sizes ctl as fractions of its parent's size in pixels (parent sizes given in twips).
void GroesseRelativ(Control& ctl, double parentWidthTwips, double parentHeightTwips, const Screen& screenRef,
                    double breite, double hoehe);
// Places ctl at fractions of its parent's free space (parent sizes in pixels).
void PositionRelativ(Control& ctl, double parentWidthPixel, double parentHeightPixel, double x, double y);
// The progress bar: balken.Width = round(anteil x rahmen.Width).
void BalkenSetzen(Control& balken, const Control& rahmen, double anteil);
// Scales every control of a form laid out at 12 twips per pixel to the screen's twips.
void FormSkalieren(std::vector<Control>& controls, const Screen& screenRef);

}  // namespace yx::song
