#include "app/main/dialog_library.h"

#include <algorithm>

#include "app/ui/input/key_mapper.h"
#include "dialogs/dlglib/zul98db.h"

namespace yx::app {

namespace {

constexpr int32_t kResultBytes = 12240;

// A modal dialog ends as the dialog window ends it: the pad-key memory is emptied, so the
// keys that opened it or were typed into it (Ctrl+E's E, the digits and letters of a file
// name) are not struck as pads by the next pad-key poll. A struck pad that has to be
// rendered first stops a song that plays, and with it the export the dialog just started.
std::optional<std::string> answer(const char* r) {
    ui::input::KeyMapper().ClearTasten();
    if (!r) return std::nullopt;
    return std::string(r);
}

std::string nameOut(void (*get)(char*)) {
    char buf[256] = {};
    get(buf);
    return buf;
}

}  // namespace

void DialogLibrary::DLG_SetKey(std::string_view key, std::string_view text) {
    ::DLG_SetKey(std::string(key).c_str(), std::string(text).c_str());
}
int32_t DialogLibrary::VB_CallBack(intptr_t address) {
    return ::VB_CallBack(reinterpret_cast<DlgPlayCallback>(address));
}
std::optional<std::string> DialogLibrary::DoMixSaveDlg(intptr_t owner) { return answer(::DoMixSaveDlg(owner)); }
std::optional<std::string> DialogLibrary::DoWaveExportDlg(intptr_t owner) { return answer(::DoWaveExportDlg(owner)); }
std::optional<std::string> DialogLibrary::DoWaveImportDlg(intptr_t owner, int32_t einzeln) {
    return answer(::DoWaveImportDlg(owner, einzeln));
}
std::string DialogLibrary::DLG_GetResult() {
    std::string out(kResultBytes, '\0');
    const int32_t n = ::DLG_GetResultN(out.data(), kResultBytes);
    out.resize(static_cast<size_t>(std::min(n, kResultBytes - 1)));
    return out;
}
void DialogLibrary::SetMixSongName(std::string_view text) { ::SetMixSongName(std::string(text).c_str()); }
std::string DialogLibrary::GetMixSongName() { return nameOut(&::GetMixSongName); }
void DialogLibrary::SetMixComposerName(std::string_view text) { ::SetMixComposerName(std::string(text).c_str()); }
std::string DialogLibrary::GetMixComposerName() { return nameOut(&::GetMixComposerName); }
void DialogLibrary::SetDlgDefaultFile(std::string_view text) { ::SetDlgDefaultFile(std::string(text).c_str()); }
int32_t DialogLibrary::GetSavePlusSave() { return ::GetSavePlusSave(); }
void DialogLibrary::SetWaveExportSize(int32_t mb) { ::SetWaveExportSize(mb); }
void DialogLibrary::DLG_CloseExternal() { ::DLG_CloseExternal(); }

std::unique_ptr<DialogLibrary> dialogLibrary() { return std::make_unique<DialogLibrary>(); }

}  // namespace yx::app
