// The dialog library of the running program: zul98db's exports behind the song side's
// interface, and the target of the language file's "DLG" keys at start-up. Results come
// back whole through the bounded result export.
#pragma once

#include <memory>

#include "app/song/file_dialogs.h"
#include "app/ui/text/language_texts.h"

namespace yx::app {

class DialogLibrary final : public song::DialogLibrary, public ui::text::DialogTexts {
  public:
    void DLG_SetKey(std::string_view key, std::string_view text) override;
    int32_t VB_CallBack(intptr_t address) override;
    std::optional<std::string> DoMixSaveDlg(intptr_t owner) override;
    std::optional<std::string> DoWaveExportDlg(intptr_t owner) override;
    std::optional<std::string> DoWaveImportDlg(intptr_t owner, int32_t einzeln) override;
    std::string DLG_GetResult() override;
    void SetMixSongName(std::string_view text) override;
    std::string GetMixSongName() override;
    void SetMixComposerName(std::string_view text) override;
    std::string GetMixComposerName() override;
    void SetDlgDefaultFile(std::string_view text) override;
    int32_t GetSavePlusSave() override;
    void SetWaveExportSize(int32_t mb) override;
    void DLG_CloseExternal() override;
};

// The composition root's dialog library.
std::unique_ptr<DialogLibrary> dialogLibrary();

}  // namespace yx::app
