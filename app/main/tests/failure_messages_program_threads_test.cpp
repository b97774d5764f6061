// The program's failure messages name their reason, in the running program headless on a
// copy of the stage with the demo library: a save onto a full drive says the drive is full,
// an export whose drive fills up says so after "stopped before the end", and an export of an
// empty song says the song is empty (and opens no dialog). The full drive is a small file
// system of its own (it needs the right to mount; without it that part is skipped). The copy
// has no message box skin, so the program asks in the system box, whose texts the headless
// screen records.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/text_slots.h"
#include "app/main/input_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/song_export_run.h"
#include "app/song/song_model.h"
#include "app/ui/start/start_context.h"
#include "platform/filedialog/scripted_file_dialog.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

constexpr auto kMessagesPatience = std::chrono::seconds(300);
constexpr int32_t kNewKey = 14, kSaveKey = 19, kExportKey = 5;
// The export dialog's first file type: WAV.
constexpr int kWaveFileType = 1;

class FailureMessagesProgram : public testing::DemoSoundRun {};

TEST_F(FailureMessagesProgram, SaveAndExportFailuresSayWhy) {
    std::error_code ec;
    fs::remove(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxskn.skn", ec);
    const sys::testing::SmallDisk disk(8 << 20);  // room for the song's export, until it fills
    auto script = std::make_shared<filedialog::ScriptedFileDialog>();
    InputBinding* input = nullptr;
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    hooks.beforeStart.subscribe([](ui::StartContext&) { gui::headless::clearRecords(); });

    enum Step { Start, SaveOntoFullDrive, ExportOntoFillingDrive, AwaitExportReport, ExportEmptySong, Done } step = Start;
    struct Texts {
        std::string unwritten, driveFull, stopped, empty;
    } texts;
    std::vector<std::string> saveBox, exportBox, emptyBox;
    size_t boxesBefore = 0, dialogsBefore = 0, dialogsAfter = 0;
    std::string failure = "the program never started";
    const auto giveUp = std::chrono::steady_clock::now() + kMessagesPatience;
    auto boxes = [] { return gui::headless::shownMessageBoxes(); };
    auto newBoxTexts = [&] {
        std::vector<std::string> out;
        const auto all = boxes();
        for (size_t i = boxesBefore; i < all.size(); ++i) out.push_back(all[i].text);
        boxesBefore = all.size();
        return out;
    };
    auto keyPress = [&](int32_t code) { input->keyPreview(code, 0, true); };
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (step == Done) return;
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Done;
            disk.unfill();
            k.playbackServices->AllStop(core::stop_word::Normal);
            ui::Schluss(k);
        };
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(step));
        auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        if (!k.startup.StartFertig || !k.audio.AudioBereit || !tables || !binding || !input) return;
        switch (step) {
            case Start:
                cutToOpening(tables->context());
                texts = {k.texts->textSlot(core::slotNumber(core::TextSlot::CannotSaveAfter)),
                         k.texts->textSlot(core::slotNumber(core::TextSlot::SaveNoSpace)),
                         k.texts->textSlot(core::slotNumber(core::TextSlot::ExportFailed)),
                         k.texts->textSlot(core::slotNumber(core::TextSlot::ExportEmptySong))};
                boxesBefore = boxes().size();
                step = disk.mounted() && sys::mapDrive('f', disk.folder()) ? SaveOntoFullDrive : ExportEmptySong;
                return;
            case SaveOntoFullDrive:
                disk.fill(0);
                script->expect({filedialog::Step::changeFolder("f:\\"), filedialog::Step::type("full"), filedialog::Step::ok()});
                filedialog::setBackend(script);
                keyPress(kSaveKey);
                filedialog::setBackend(nullptr);
                saveBox = newBoxTexts();
                disk.unfill();
                step = ExportOntoFillingDrive;
                return;
            case ExportOntoFillingDrive:
                script->expect({filedialog::Step::changeFolder("f:\\"), filedialog::Step::changeFilter(kWaveFileType),
                                filedialog::Step::type("song"), filedialog::Step::ok()});
                filedialog::setBackend(script);
                keyPress(kExportKey);
                filedialog::setBackend(nullptr);
                // The song plays into its file; meanwhile the drive fills up.
                disk.fill(0);
                step = AwaitExportReport;
                return;
            case AwaitExportReport:
                if (boxes().size() == boxesBefore) return;
                exportBox = newBoxTexts();
                disk.unfill();
                step = ExportEmptySong;
                return;
            case ExportEmptySong:
                if (k.playbackState.playing()) return;
                keyPress(kNewKey);
                (void)newBoxTexts();  // a question whether to drop the changed song, answered Yes
                dialogsBefore = script->runs().size();
                filedialog::setBackend(script);
                keyPress(kExportKey);
                filedialog::setBackend(nullptr);
                dialogsAfter = script->runs().size();
                emptyBox = newBoxTexts();
                return end("");
            case Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    sys::unmapDrive('f');
    ASSERT_EQ(failure, "");
    ASSERT_FALSE(texts.empty.empty()) << "the language file has no text for an empty song's export";
    EXPECT_EQ(emptyBox, std::vector<std::string>{texts.empty});
    EXPECT_EQ(dialogsAfter, dialogsBefore) << "the empty song's export opened a dialog";
    if (!disk.mounted()) GTEST_SKIP() << "a small drive of its own needs the right to mount; the full-drive cases did not run";
    ASSERT_EQ(saveBox.size(), 1u);
    EXPECT_NE(saveBox.front().find(texts.unwritten), std::string::npos) << saveBox.front();
    EXPECT_NE(saveBox.front().find(texts.driveFull), std::string::npos) << "the save's failure does not say why: " << saveBox.front();
    ASSERT_EQ(exportBox.size(), 1u);
    EXPECT_EQ(exportBox.front().rfind(texts.stopped, 0), 0u) << exportBox.front();
    EXPECT_NE(exportBox.front().find(texts.driveFull), std::string::npos) << "the export's failure does not say why: " << exportBox.front();
}

}  // namespace
}  // namespace yx::app
