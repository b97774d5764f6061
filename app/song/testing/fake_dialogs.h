// Scripted stand-ins for the file-dialog library and the dialog control, for tests that drive
// the song side's open, save and import commands without the real dialogs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/song/file_dialogs.h"
#include "platform/kit/text.h"

namespace yx::song {

// Scripted fake of the control: StartMixLoadDialog fires MixFileIsSelected for every
// scripted ".mix" selection from inside the call, then ends with the scripted answer. Like
// the program's control, it is made with MixFileIsSelected showing each selection's info.
class FakeDialogControl : public DialogControl {
  public:
    FakeDialogControl() {
        MixFileIsSelected = [this](const std::string& file) { showMixSelection(*this, file); };
    }
    FakeDialogControl(const FakeDialogControl&) = delete;
    FakeDialogControl& operator=(const FakeDialogControl&) = delete;

    std::vector<std::string> chosenItem;  // files the "user" selects, in order
    bool okAtEnd = true;
    std::string picked;  // what GetSelectedFileName answers after OK
    bool dialogRunning = false;
    struct Info {
        std::string kind, title, composer;
    };
    std::vector<Info> infos;                                   // every SetLoadMixInfo while the dialog ran
    std::vector<std::pair<int32_t, std::string>> invocations;  // dispatch id, argument

    void SetWindowTitle(std::string_view text) override { invocations.emplace_back(kDispSetWindowTitle, text); }
    void SetDefFilter(std::string_view f) override { invocations.emplace_back(kDispSetDefFilter, f); }
    std::string GetSelectedFileName() override { return picked; }
    bool StartMixLoadDialog() override {
        dialogRunning = true;
        for (const std::string& f : chosenItem) {
            picked = f;
            if (kit::equalText(kit::right(f, 4), ".mix")) MixFileIsSelected(f);
        }
        dialogRunning = false;
        if (!okAtEnd) picked.clear();
        return okAtEnd && !picked.empty();
    }
    bool StartLoadDialog() override { return okAtEnd && !picked.empty(); }
    void SetInitialDirectory(std::string_view d) override { invocations.emplace_back(kDispSetInitialDirectory, d); }
    void SetLoadMixInfo(std::string_view typ, std::string_view titel, std::string_view autor) override {
        invocations.emplace_back(kDispSetLoadMixInfo, typ);
        if (dialogRunning) infos.push_back({std::string(typ), std::string(titel), std::string(autor)});
    }
};

// Scripted fake of the dialog library: answers come from its fields; calls are recorded.
class FakeDialogLibrary : public DialogLibrary {
  public:
    std::optional<std::string> reply;
    std::string outcome;
    int32_t mitSamples = 0;
    std::string songName, composerName, proposal;
    std::vector<std::pair<std::string, std::string>> keyName;

    void DLG_SetKey(std::string_view k, std::string_view t) override { keyName.emplace_back(k, t); }
    int32_t VB_CallBack(intptr_t) override { return 1; }
    std::optional<std::string> DoMixSaveDlg(intptr_t) override { return reply; }
    std::optional<std::string> DoWaveExportDlg(intptr_t) override { return reply; }
    std::optional<std::string> DoWaveImportDlg(intptr_t, int32_t) override {
        if (!reply) outcome.clear();
        return reply;
    }
    std::string DLG_GetResult() override { return outcome; }
    void SetMixSongName(std::string_view t) override { songName = std::string(t).substr(0, 256); }
    std::string GetMixSongName() override { return songName; }
    void SetMixComposerName(std::string_view t) override { composerName = std::string(t).substr(0, 256); }
    std::string GetMixComposerName() override { return composerName; }
    void SetDlgDefaultFile(std::string_view t) override { proposal = t; }
    int32_t GetSavePlusSave() override { return mitSamples; }
    void SetWaveExportSize(int32_t) override {}
    void DLG_CloseExternal() override {}
};

}  // namespace yx::song
