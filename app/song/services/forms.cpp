/*
 * Computes window and control geometry on Control records whose properties are optional. A missing
 * Width or Height counts as 0 in the placing functions, and FormSkalieren leaves a missing
 * property unset.
 */
#include "app/song/services/forms.h"

#include <cmath>

#include "platform/kit/numbers.h"

namespace yx::song {

using kit::vbRound;

void FormZentrieren(Control& form, const Screen& s) {
    const double w = form.Width.value_or(0), h = form.Height.value_or(0);
    // On a 1280 by 1024 screen at 15 twips per pixel, a form 3000 twips high gets top (15360 -
    // 3000) / 2 - 120 = 6060. left is halved after rounding, so it may keep half a twip.
    double top = vbRound(vbRound(s.HeightPixel * s.TwipsY - h) / 2 - 8 * s.TwipsY);
    double left = vbRound(s.WidthPixel * s.TwipsX - w) / 2;
    form.Top = top < 0 ? 0 : top;
    form.Left = left < 0 ? 0 : left;
}

void GroesseRelativ(Control& ctl, double parentWidthTwips, double parentHeightTwips, const Screen& s,
                    double breite, double hoehe) {
    auto pixel = [](double twips, double perPixel) {
        // Twips and twips per pixel are truncated to whole numbers, and a ratio under 1 yields 0
        // pixels instead of being divided by. A 3000-twip parent at 15 per pixel is 200 pixels, so
        // breite 0.5 gives 100.
        return perPixel >= 1 ? std::trunc(std::trunc(twips) / std::trunc(perPixel)) : 0.0;
    };
    ctl.Height = vbRound(hoehe * pixel(parentHeightTwips, s.TwipsY));
    ctl.Width = vbRound(breite * pixel(parentWidthTwips, s.TwipsX));
}

void PositionRelativ(Control& ctl, double parentWidthPixel, double parentHeightPixel, double x, double y) {
    // x and y are fractions of the space left beside the control: 0 puts it at the start, 1 flush
    // with the far edge. A control larger than its parent is pinned at 0.
    const double top = vbRound(y * (parentHeightPixel - ctl.Height.value_or(0)));
    const double left = vbRound(x * (parentWidthPixel - ctl.Width.value_or(0)));
    ctl.Top = top < 0 ? 0 : top;
    ctl.Left = left < 0 ? 0 : left;
}

void BalkenSetzen(Control& balken, const Control& rahmen, double anteil) {
    balken.Width = vbRound(anteil * rahmen.Width.value_or(0));
}

void FormSkalieren(std::vector<Control>& controls, const Screen& s) {
    // A layout made at 12 twips per pixel grows by 15 / 12 = 1.25 on a 15-twip screen.
    const double fx = s.TwipsX / 12, fy = s.TwipsY / 12;
    for (Control& c : controls) {
        // Switching AutoSize on again makes the control fit its content at the new size.
        if (c.AutoSize && *c.AutoSize) c.AutoSize = true;
        if (c.Left) *c.Left *= fx;
        if (c.Top) *c.Top *= fy;
        if (c.Width) *c.Width *= fx;
        const std::optional<double> hoehe = c.Height;
        if (c.Height) *c.Height *= fy;
        if (c.FontSize) *c.FontSize *= fy;
        // A font change resizes an auto-sized control; the remembered height wins.
        if (hoehe) c.Height = *hoehe * fy;
        if (c.AutoSize && *c.AutoSize) c.AutoSize = true;
    }
}

}  // namespace yx::song
