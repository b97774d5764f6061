// What the song side uses of the file-dialog library and of the dialog control on the
// hidden host window, as interfaces: the production bindings come with the dialogs, the
// tests use the scripted fakes of testing/fake_dialogs.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yx::song {

// The dialog library's exported calls.
class DialogLibrary {
  public:
    virtual ~DialogLibrary() = default;
    virtual void DLG_SetKey(std::string_view key, std::string_view text) = 0;
    virtual int32_t VB_CallBack(intptr_t address) = 0;
    virtual std::optional<std::string> DoMixSaveDlg(intptr_t owner) = 0;
    virtual std::optional<std::string> DoWaveExportDlg(intptr_t owner) = 0;
    virtual std::optional<std::string> DoWaveImportDlg(intptr_t owner, int32_t einzeln) = 0;
    virtual std::string DLG_GetResult() = 0;
    virtual void SetMixSongName(std::string_view text) = 0;
    virtual std::string GetMixSongName() = 0;
    virtual void SetMixComposerName(std::string_view text) = 0;
    virtual std::string GetMixComposerName() = 0;
    virtual void SetDlgDefaultFile(std::string_view text) = 0;
    virtual int32_t GetSavePlusSave() = 0;
    virtual void SetWaveExportSize(int32_t mb) = 0;
    virtual void DLG_CloseExternal() = 0;
};

// The dialog control, bound by dispatch id.
enum DialogDispId : int32_t {
    kDispSetWindowTitle = 1,
    kDispSetDefFilter = 6,
    kDispGetSelectedFileName = 8,
    kDispStartMixLoadDialog = 19,
    kDispStartLoadDialog = 30,
    kDispSetInitialDirectory = 32,
    kDispSetLoadMixInfo = 35,
};

class DialogControl {
  public:
    virtual ~DialogControl() = default;
    virtual void SetWindowTitle(std::string_view text) = 0;
    virtual void SetDefFilter(std::string_view filter) = 0;
    virtual std::string GetSelectedFileName() = 0;
    virtual bool StartMixLoadDialog() = 0;
    virtual bool StartLoadDialog() = 0;
    virtual void SetInitialDirectory(std::string_view folder) = 0;
    virtual void SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) = 0;
    // Event 2: fired for each ".mix" file selected while the open-mix dialog runs. Every
    // control binds it when it is made (to showMixSelection); the mix commands take it over.
    std::function<void(const std::string& file)> MixFileIsSelected;
};

// Format name, title and composer shown in the open-mix dialog for a file.
struct MixDialogInfo {
    std::string format, title, composer;
};
MixDialogInfo MixInfoForDialog(std::string_view path);
// What the host does on MixFileIsSelected while its open command runs: looks the file up
// and hands the info to the control. Nothing for a file that does not exist.
void showMixSelection(DialogControl& dialogControl, std::string_view path);

}  // namespace yx::song
