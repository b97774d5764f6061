// The program's dialog library on the staged root: the language file's "DLG" keys handed to
// it as the start-up does, then its save and import dialogs on the real dialog of the
// headless screen with typed input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/core/edition.h"
#include "app/main/dialog_library.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"
#include "dialogs/dlglib/zul98db.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"

namespace yx::app {
namespace {

// Counts the keys on their way to the library.
struct CountedTexts : ui::text::DialogTexts {
    // The library is held by reference, so it must outlive this object; in the test both live in
    // the same block, with the library made first.
    explicit CountedTexts(DialogLibrary& l) : lib(l) {}
    // Each key is recorded before it is forwarded, so the test can count what the reader hands
    // over while the library still receives every key and text unchanged.
    void DLG_SetKey(std::string_view key, std::string_view text) override {
        keys.emplace_back(key);
        lib.DLG_SetKey(key, text);
    }
    DialogLibrary& lib;
    // Keys are kept in the order they arrive, duplicates included, so the size counts calls rather
    // than distinct keys.
    std::vector<std::string> keys;
};

// What the sample import makes of a result: one full path, or the folder (with or without
// its closing backslash) and the names between double quotes.
std::vector<std::string> importedFiles(const std::string& result) {
    std::vector<std::string> parts = kit::split(result, "\"");
    // A result with no double quote comes back as one part, the single full path.
    if (parts.size() == 1) return parts;
    std::string folder = parts[0];
    // The backslash is added only when missing, so "c:\waves" and "c:\waves\" both give
    // "c:\waves\one.wav"; an empty folder part leaves the names bare.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::vector<std::string> files;
    for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

TEST(DialogLibraryProgram, TakesTheLanguageKeysAndRunsTheSaveAndImportDialogs) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    // The drive paths below resolve under the stage root: the folder made at stage.root()/waves is
    // reached as c:\waves\.
    ASSERT_TRUE(sys::configureRoot(stage.root()));
    ASSERT_TRUE(gui::initialize(gui::BackendKind::Headless));
    {
        std::unique_ptr<DialogLibrary> lib = dialogLibrary();
        CountedTexts texts(*lib);
        ui::text::TextTabelle table;
        ui::text::LanguageFileReader reader(table);
        // The second pass hands the language file's dialog keys to texts, which passes them on to
        // the library as the start-up does.
        ASSERT_TRUE(reader.secondPassFile(sys::programFolder() + core::Edition{}.TextDatei, {nullptr, &texts, false}));
        EXPECT_EQ(texts.keys.size(), 34u);

        ASSERT_TRUE(sys::fileExists("c:\\mix\\Start.mix"));
        sys::setCurrentFolder("c:\\mix\\");
        // With the composer name emptied, the save dialog has to fill it in, as checked below.
        lib->SetMixComposerName("");
        gui::headless::typeText("Song");
        gui::headless::pressKey(gui::VK_RETURN);
        ASSERT_TRUE(lib->DoMixSaveDlg(0).has_value());
        EXPECT_EQ(lib->DLG_GetResult(), "c:\\mix\\Song.mix");
        EXPECT_EQ(lib->GetMixComposerName(), sys::userName().substr(0, 255));

        std::filesystem::create_directories(stage.root() + "/waves");
        // Three files on disk give the import dialog real names to accept.
        for (const char* n : {"one.wav", "two.wav", "three.wav"}) std::ofstream(stage.root() + "/waves/" + n) << "RIFF";
        sys::setCurrentFolder("c:\\waves\\");
        // The names are typed out of sorted order; the result is sorted before comparing, so the
        // test does not depend on the order the library returns.
        gui::headless::typeText("\"one.wav\" \"three.wav\" \"two.wav\"");
        gui::headless::pressKey(gui::VK_RETURN);
        ASSERT_TRUE(lib->DoWaveImportDlg(0, 0).has_value());
        std::vector<std::string> files = importedFiles(lib->DLG_GetResult());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"c:\\waves\\one.wav", "c:\\waves\\three.wav", "c:\\waves\\two.wav"}));
    }
    // The inner block has closed by now, so the library is gone before the GUI shuts down.
    gui::shutdown();
    gui::clearQuit();
}

TEST(DialogLibraryProgram, TheRunningProgramHandsItsDialogTextsToTheLibrary) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied());
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    ProgramHooks hooks;
    bool asked = false;
    // Every pass of the program calls this; asked limits the dialogs to the first pass.
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (asked) return;
        asked = true;
        // With the script as backend, both dialogs run on scripted steps instead of the screen and
        // record their requests.
        filedialog::setBackend(script);
        // One cancel step is queued per dialog, used in call order: save first, then import.
        script->expect({filedialog::Step::cancel()});
        script->expect({filedialog::Step::cancel()});
        // A cancelled dialog gives nullptr from both entry points.
        EXPECT_EQ(DoMixSaveDlg(0), nullptr);
        EXPECT_EQ(DoWaveImportDlg(0, 0), nullptr);
        // The backend is reset before the program ends, so nothing after this pass reaches the
        // script.
        filedialog::setBackend(nullptr);
        // Ending here makes stage.run return 0.
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(asked);
    ASSERT_EQ(script->runs().size(), 2u);
    const filedialog::Request& save = script->runs()[0].request;
    EXPECT_EQ(save.title, "Save mix");
    EXPECT_EQ(save.filter, (std::vector<filedialog::FilterEntry>{{"Mixes (*.mix)", "*.mix"}}));
    const filedialog::Request& import = script->runs()[1].request;
    EXPECT_EQ(import.title, "Import samples");
    // The start-up's rewrite of the import filter reached the library.
    EXPECT_EQ(import.filter,
              (std::vector<filedialog::FilterEntry>{{"Samples (*.zul, *.wav, *.mp3)", "*.zul;*.wav;*.mp3"},
                                                    {"Other sound files (*.aif, *.aiff, *.flac, *.ogg)",
                                                     "*.aif;*.aiff;*.flac;*.ogg"},
                                                    {"All files (*.*)", "*.*"}}));
}

}  // namespace
}  // namespace yx::app
