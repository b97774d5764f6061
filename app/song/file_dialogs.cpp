#include "app/song/file_dialogs.h"

#include "app/song/mix_file.h"
#include "platform/kit/text.h"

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
    if (!isRegularFile(path)) return;
    MixDialogInfo info = MixInfoForDialog(path);
    dialogControl.SetLoadMixInfo(info.format, info.title, info.composer);
}

bool FakeDialogControl::StartMixLoadDialog() {
    dialogRunning = true;
    for (const std::string& f : chosenItem) {
        picked = f;
        if (MixFileIsSelected && kit::equalText(kit::right(f, 4), ".mix")) MixFileIsSelected(f);
    }
    dialogRunning = false;
    if (!okAtEnd) picked.clear();
    return okAtEnd && !picked.empty();
}

void FakeDialogControl::SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) {
    invocations.emplace_back(kDispSetLoadMixInfo, typ);
    if (dialogRunning) infos.push_back({std::string(typ), std::string(titel), std::string(autor)});
}

std::optional<std::string> FakeDialogLibrary::DoWaveImportDlg(intptr_t, int32_t) {
    if (!reply) outcome.clear();
    return reply;
}

}  // namespace yx::song
