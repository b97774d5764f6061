// The dialogs the mix commands open, chosen when the program is put together: the save and
// import dialogs of a dialog library and the open-mix dialog of a dialog control.
#pragma once

namespace yx::song {
class DialogLibrary;
class DialogControl;
}  // namespace yx::song

namespace yx::app {

struct MixDialogs {
    song::DialogLibrary& library;
    song::DialogControl& control;
};

}  // namespace yx::app
