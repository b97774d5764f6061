#include "app/song/file_dialogs.h"

#include "app/song/mix_file.h"
#include "platform/kit/text.h"

namespace yx::song {

MixDialogInfo MixInfoFuerDialog(std::string_view path) {
    MixDialogInfo info;
    info.format = MixFormatName(path);
    // The first-generation formats carry no title.
    if (info.format == "Rilo Yaxo1" || info.format == "Vimsa Yaxo1" || info.format == "Kolbo Yaxo1" ||
        info.format == "Yaxo SE 1") {
        info.titel = info.autor = "-";
    } else {
        info.titel = MixTitelLesen(path);
        info.autor = MixAutorLesen(path);
    }
    return info;
}

void mixAuswahlZeigen(DialogSteuerung& steuerung, std::string_view path) {
    if (!istRegulaereDatei(path)) return;
    MixDialogInfo info = MixInfoFuerDialog(path);
    steuerung.SetLoadMixInfo(info.format, info.titel, info.autor);
}

bool FakeDialogSteuerung::StartMixLoadDialog() {
    dialogLaeuft = true;
    for (const std::string& f : auswahl) {
        gewaehlt = f;
        if (MixFileIsSelected && kit::equalText(kit::right(f, 4), ".mix")) MixFileIsSelected(f);
    }
    dialogLaeuft = false;
    if (!okAmEnde) gewaehlt.clear();
    return okAmEnde && !gewaehlt.empty();
}

void FakeDialogSteuerung::SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) {
    aufrufe.emplace_back(kDispSetLoadMixInfo, typ);
    if (dialogLaeuft) infos.push_back({std::string(typ), std::string(titel), std::string(autor)});
}

std::optional<std::string> FakeDialogBibliothek::DoWaveImportDlg(intptr_t, int32_t) {
    if (!antwort) ergebnis.clear();
    return antwort;
}

}  // namespace yx::song
