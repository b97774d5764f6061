/*
 * Fills the open-mix dialog's info line for a selected file. The format name is always read from
 * the file; first-generation formats get "-" for title and composer.
 */
#include "app/song/file_dialogs.h"

#include "app/song/mix_file.h"

namespace yx::song {

MixDialogInfo MixInfoForDialog(std::string_view path) {
    MixDialogInfo info;
    info.format = MixFormatName(path);
    // The first-generation formats carry no title.
    if (info.format == "Rilo Yaxo1" || info.format == "Vimsa Yaxo1" || info.format == "Kolbo Yaxo1" ||
        info.format == "Yaxo SE 1") {
        info.title = info.composer = "-";
    } else {
        info.title = MixTitelLesen(path);
        info.composer = MixAutorLesen(path);
    }
    return info;
}

void showMixSelection(DialogControl& dialogControl, std::string_view path) {
    // A path that is not a regular file leaves the control's info as it was.
    if (!isRegularFile(path)) return;
    MixDialogInfo info = MixInfoForDialog(path);
    dialogControl.SetLoadMixInfo(info.format, info.title, info.composer);
}

}  // namespace yx::song
