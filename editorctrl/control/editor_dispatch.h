// The dispatch and event ids of the wave editor control "YXCTRL.editor.1". The control
// describes its class with them and its hosts call through them: one table for both sides.
// Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::editorctrl {

inline constexpr const char* kProgId = "YXCTRL.editor.1";

enum Dispatch : int32_t {
    LoadMix = 1,
    Zoom = 2,
    ZoomIn = 3,
    ZoomOut = 4,
    Cut = 5,
    Copy = 6,
    Paste = 7,
    Normalize = 8,
    InsertSilence = 9,
    Undo = 10,
    SelectAll = 11,
    SaveMix = 12,
    SavePart = 13,
    PlaySound = 14,
    StopSound = 15,
    FadeIn = 16,
    FadeOut = 17,
    SetSilencePerFX = 18,
    SetTimerElapse = 19,
    EnableMouseWheel = 20,
    SetColorWelle = 21,
    SetColorBack = 22,
    SetColorMisc = 23,
    SetScrollPosX = 24,
    GetScrollPosX = 25,
    SetScrollSpeed = 26,
    SetZoom = 27,
    GetZoom = 28,
    EnableMouseActions = 29,
    IsChanged = 30,
    Trim = 31,
};

enum Event : int32_t {
    OnScrollPosChanged = 1,
    OnZoomChanged = 2,
};

}  // namespace yx::ctl::editorctrl
