// The look of the program's own dialogs (tempo, open, save, export, progress): the dark face
// of its pages with light texts, dark wells for the fields and the arranger's accent for a
// selection. The program hands it to the widget layer once, when its windows come up.
#pragma once

#include "platform/gui/widgets.h"

namespace yx::ui::windows {

inline constexpr gdi::ColorRef kDialogFace = gdi::rgb(30, 33, 38);
inline constexpr gdi::ColorRef kDialogText = gdi::rgb(230, 233, 237);
inline constexpr gdi::ColorRef kDialogWell = gdi::rgb(16, 18, 21);
inline constexpr gdi::ColorRef kDialogEdge = gdi::rgb(96, 104, 114);
inline constexpr gdi::ColorRef kDialogAccent = gdi::rgb(46, 196, 182);

inline gui::widgets::Look programLook() {
    gui::widgets::Look l;
    l.face = kDialogFace;
    l.text = kDialogText;
    l.field = kDialogWell;
    l.fieldText = kDialogText;
    l.light = gdi::rgb(72, 80, 92);
    l.shadow = kDialogEdge;
    l.selection = kDialogAccent;
    l.selectionText = kDialogWell;
    l.track = gdi::rgb(44, 48, 56);
    l.fontFace = "Arial";
    l.fontPoints = 9;
    return l;
}

}  // namespace yx::ui::windows
