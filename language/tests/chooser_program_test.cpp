// The chooser as a user runs it, on a copy of the built stage with the recorder in place of
// r_yaxo3d: in-process with a click scripted from a second thread, and as the built program.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/edition.h"
#include "app/main/tests/program_harness.h"
#include "language/chooser.h"
#include "language/tests/chooser_fixture.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/tests/eventually.h"

namespace yx::language {
namespace {

using namespace yx::language::testing;
namespace fs = std::filesystem;

// The stage's chooser content where it has landed; the tests' own pictures and langinfo
// where not, and the copies of the first language the stage lacks.
struct ChooserStage {
    app::testing::StageCopy copy;
    std::string firstId;
    FlagRect firstFlag;
    LangInfo info;

    bool prepare() {
        if (!copy.copied()) return false;
        const std::string root = copy.root();
        const fs::path program = programFolderOf(root);
        if (!fs::exists(program / "langinfo")) {
            writeFile(program / "langinfo", standardLangInfo());
            writeFile(program / "back.bmp", bmpFile(400, 300, kBackColour));
            writeFile(program / "logo.bmp", bmpFile(20, 10, kLogoColour));
            for (const FlagEntry& f : standardFlags()) writeFile(program / f.picture, bmpFile(40, 30, f.colour));
            writeFile(program / "lang_hand.cur", cursorFile());
        }
        const LangInfoResult parsed = readLangInfo(readFile(program / "langinfo").value_or(""));
        if (parsed.corrupt) return false;
        info = parsed.info;
        for (int r = 0; r < info.tableRows && firstId.empty(); ++r)
            for (int c = 0; c < info.tableColumns && firstId.empty(); ++c)
                if (info.cell(c, r)->usable() && flagRect(info, c, r)) {
                    firstId = info.cell(c, r)->id;
                    firstFlag = *flagRect(info, c, r);
                }
        if (firstId.empty()) return false;
        if (!fs::exists(program / ("r_yaxo3_" + firstId))) writeFile(program / ("r_yaxo3_" + firstId), textOf(firstId));
        for (const std::string ext : {".hlp", ".html"}) {
            const fs::path help = fs::path(root) / ("vimsa_" + firstId + ext);
            if (!fs::exists(help)) writeFile(help, helpOf(firstId) + ext);
        }
        // The recorder replaces the hard link to the staged program, never the program itself.
        fs::remove(program / "r_yaxo3d");
        fs::copy_file(YX_LANGUAGE_RECORDER, program / "r_yaxo3d");
        return true;
    }
};

// Every file of the tree with its size and last-write time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> snapshot(const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[e.path().string()] = {e.file_size(), e.last_write_time()};
    return files;
}

TEST(ChooserOnTheStage, AClickOnTheFirstFlagStartsTheVimsaEditionInThatLanguage) {
    ChooserStage stage;
    ASSERT_TRUE(stage.prepare());
    const std::string root = stage.copy.root();
    const fs::path program = programFolderOf(root);

    // The targets start stale, so a replacement shows even where the stage's copy and its
    // target hold the same text.
    const core::Edition vimsa = core::ChooseEdition("Vimsa Yaxo");
    ASSERT_TRUE(vimsa.Vimsa());
    const std::string help = vimsa.HilfeDatei, twin = help.substr(0, help.size() - 4) + ".html";
    ASSERT_TRUE(sys::configureRoot(root));
    auto native = [](const std::string& windows) { return fs::path(sys::toNative(windows).value_or("")); };
    const std::vector<std::string> targets = {"c:\\Yaxo\\Yaxo\\" + vimsa.TextDatei, "c:\\" + help, "c:\\" + twin};
    for (const std::string& t : targets) writeFile(native(t), "stale\r\n");

    std::atomic<bool> placed{false};
    std::atomic<int32_t> clickX{0}, clickY{0};
    ChooserHooks hooks;
    hooks.shown.subscribe([&](gui::HWND w) {
        const gui::Rect r = gui::windowRect(w);
        clickX = r.left + (stage.firstFlag.left + stage.firstFlag.right) / 2;
        clickY = r.top + (stage.firstFlag.top + stage.firstFlag.bottom) / 2;
        placed = true;
    });
    std::thread user([&] {
        if (yx::testing::eventually([&] { return placed.load(); })) gui::headless::click(clickX, clickY);
    });
    const std::vector<std::string> args = {"--root", root, "--headless", "--title", "Vimsa Yaxo", "s"};
    const int rc = runChooser(args, hooks);
    user.join();
    ASSERT_EQ(rc, kExitDone);

    // The files the Vimsa edition reads, found as the main program finds them.
    EXPECT_EQ(readFile(native(targets[0])), readFile(program / ("r_yaxo3_" + stage.firstId)));
    EXPECT_EQ(readFile(native(targets[1])), readFile(fs::path(root) / ("vimsa_" + stage.firstId + ".hlp")));
    EXPECT_EQ(readFile(native(targets[2])), readFile(fs::path(root) / ("vimsa_" + stage.firstId + ".html")));

    ASSERT_TRUE(yx::testing::eventually([&] { return recordedStart(root).has_value(); }));
    std::vector<std::string> expected = {fs::canonical(program).string()};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(*recordedStart(root), expected);
}

TEST(ChooserOnTheStage, TheBuiltProgramWithoutTheMenuStartsTheMainProgramAndChangesNothing) {
    ChooserStage stage;
    ASSERT_TRUE(stage.prepare());
    const std::string root = stage.copy.root();
    const fs::path program = programFolderOf(root);
    const auto before = snapshot(root);

    // No --root: the staged chooser finds the root from its own folder, as r_yaxo3d does.
    setenv("YX_HEADLESS", "1", 1);
    const sys::SpawnResult r = sys::spawnProgram((program / "language").string(), {"x"}, sys::SpawnMode::Wait);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, kExitDone);

    ASSERT_TRUE(yx::testing::eventually([&] { return recordedStart(root).has_value(); }));
    EXPECT_EQ(*recordedStart(root), (std::vector<std::string>{fs::canonical(program).string(), "x"}));
    auto after = snapshot(root);
    after.erase((program / "recorded_start.txt").string());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace yx::language
