#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "language/chooser.h"
#include "language/tests/chooser_fixture.h"
#include "platform/gui/headless.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::language {
namespace {

using namespace yx::language::testing;
namespace fs = std::filesystem;

// The chooser run in-process on a tree of its own, with the recorder as the main program.
class ChooserRun : public ::testing::Test {
  protected:
    void SetUp() override { layOutTree(root_.root(), standardLangInfo(), YX_LANGUAGE_RECORDER); }

    // Runs the chooser with --root and `rest`; `script` runs on the chooser's thread once the
    // window shows.
    int run(const std::vector<std::string>& rest, std::function<void(gui::HWND)> script = {}) {
        std::vector<std::string> args = {"--root", root_.root()};
        args.insert(args.end(), rest.begin(), rest.end());
        ChooserHooks h;
        h.shown.subscribe([&](gui::HWND w) {
            shown_ = true;
            if (script) script(w);
        });
        h.beforeShutdown.subscribe([&] { boxes_ = gui::headless::shownMessageBoxes(); });
        h.mainStart.subscribe([&](MainStart s) { starts_.push_back(s); });
        return runChooser(args, h);
    }
    static std::function<void(gui::HWND)> releaseAt(int32_t x, int32_t y) {
        return [x, y](gui::HWND w) {
            const gui::Rect r = gui::windowRect(w);
            gui::headless::click(r.left + x, r.top + y);
        };
    }
    // The recorder's working folder and arguments, once it has written them.
    std::vector<std::string> recorded() const {
        EXPECT_TRUE(yx::testing::eventually([&] { return recordedStart(root_.root()).has_value(); }));
        return recordedStart(root_.root()).value_or(std::vector<std::string>{});
    }
    std::vector<std::string> expectedStart(const std::vector<std::string>& rest) const {
        std::vector<std::string> v = {fs::canonical(programFolderOf(root_.root())).string(), "--root", root_.root()};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    }
    // The three targets as they are now: help file, its twin, language text file.
    std::vector<std::string> targets() const {
        return {readFile(fs::path(root_.root()) / "Vimsa.hlp").value_or("<missing>"),
                readFile(fs::path(root_.root()) / "Vimsa.html").value_or("<missing>"),
                readFile(programFolderOf(root_.root()) / "r_yaxo3").value_or("<missing>")};
    }
    std::vector<std::string> oldTargets() const { return {oldHelp(), oldTwin(), oldText()}; }

    sys::testing::ScopedTestRoot root_;
    bool shown_ = false;
    std::vector<gui::headless::ShownBox> boxes_;
    std::vector<MainStart> starts_;
};

// Ends a shown window through the quit question.
void quitAtOnce(gui::HWND) {
    gui::headless::answerMessageBox(gui::IDYES);
    gui::headless::pressKey(gui::VK_ESCAPE);
}

TEST_F(ChooserRun, OnlySOrCShowTheMenu) {
    for (const char* line : {"s", "S", "c", "C"}) {
        SCOPED_TRACE(line);
        shown_ = false;
        starts_.clear();
        EXPECT_EQ(run({line}, quitAtOnce), kExitDone);
        EXPECT_TRUE(shown_);
        EXPECT_TRUE(starts_.empty());
    }
    // Any other command line starts the main program at once, with the files as they are.
    const std::vector<std::vector<std::string>> others = {{" s"}, {}, {"x"}, {"s", "c"}, {"--headless", "sx"}};
    for (const auto& rest : others) {
        SCOPED_TRACE(rest.empty() ? "(empty)" : rest[0]);
        shown_ = false;
        fs::remove(programFolderOf(root_.root()) / "recorded_start.txt");
        EXPECT_EQ(run(rest), kExitDone);
        EXPECT_FALSE(shown_);
        EXPECT_EQ(recorded(), expectedStart(rest));
        EXPECT_EQ(targets(), oldTargets());
    }
}

TEST_F(ChooserRun, AChoicePutsTheLanguageInPlaceAndStartsTheMainProgram) {
    EXPECT_EQ(run({"s"}, releaseAt(75, 35)), kExitDone);  // "de"
    EXPECT_EQ(targets(), (std::vector<std::string>{helpOf("de"), twinOf("de"), textOf("de")}));
    // The same arguments, the program folder as working folder.
    EXPECT_EQ(recorded(), expectedStart({"s"}));
    // Nothing of the atomic replace is left beside the targets.
    for (const auto& e : fs::directory_iterator(root_.root()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(ChooserRun, MissingOrUnreadableCopiesLeaveTheirTargets) {
    // "fr" has no copies at all.
    EXPECT_EQ(run({"s"}, releaseAt(120, 35)), kExitDone);
    EXPECT_EQ(targets(), oldTargets());
    EXPECT_EQ(recorded(), expectedStart({"s"}));

    // For "de" the twin is missing and the text copy cannot be read (a folder in its place).
    fs::remove(programFolderOf(root_.root()) / "recorded_start.txt");
    fs::remove(fs::path(root_.root()) / "vimsa_de.html");
    fs::remove(programFolderOf(root_.root()) / "r_yaxo3_de");
    fs::create_directories(programFolderOf(root_.root()) / "r_yaxo3_de");
    EXPECT_EQ(run({"S"}, releaseAt(75, 35)), kExitDone);
    EXPECT_EQ(targets(), (std::vector<std::string>{helpOf("de"), oldTwin(), oldText()}));
    EXPECT_EQ(recorded(), expectedStart({"S"}));
}

TEST_F(ChooserRun, LookingChangesNothing) {
    EXPECT_EQ(run({"c"}, releaseAt(75, 35)), kExitDone);
    EXPECT_EQ(starts_, std::vector<MainStart>{MainStart::Skipped});
    EXPECT_EQ(targets(), oldTargets());
    // A release beside every flag ends without a choice.
    starts_.clear();
    EXPECT_EQ(run({"s"}, releaseAt(200, 200)), kExitDone);
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(targets(), oldTargets());
    EXPECT_FALSE(fs::exists(programFolderOf(root_.root()) / "recorded_start.txt"));
}

TEST_F(ChooserRun, ACorruptLangInfoEndsBeforeAnyWindow) {
    const auto langinfo = programFolderOf(root_.root()) / "langinfo";
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no langinfo
        std::vector<std::string> rest;
        bool corrupt;
    };
    const std::vector<Case> cases = {
        {"a # value with s", "#FORMWIDTH#\r\n400\r\n#WINDOWTITLE#\r\n#x\r\n", {"s"}, true},
        {"a # value without s or c", "#WINDOWTITLE#\r\n#x\r\n", {"x"}, true},
        {"a key on the last line", "#FORMWIDTH#\r\n400\r\n#ROWS#\r\n", {}, true},
        {"missing, with c", std::nullopt, {"c"}, true},
        {"missing, without s or c", std::nullopt, {"x"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown_ = false;
        boxes_.clear();
        starts_.clear();
        fs::remove(programFolderOf(root_.root()) / "recorded_start.txt");
        if (c.file) {
            writeFile(langinfo, *c.file);
        } else {
            fs::remove(langinfo);
        }
        EXPECT_EQ(run(c.rest), c.corrupt ? kExitCorrupt : kExitDone);
        EXPECT_FALSE(shown_);
        EXPECT_EQ(targets(), oldTargets());
        if (c.corrupt) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, "The File langinfo is corrupted. Can't open Languagemenu !!");
            EXPECT_EQ(boxes_[0].caption, "language");
            EXPECT_EQ(boxes_[0].type, gui::MB_OK);
            EXPECT_TRUE(starts_.empty());
        } else {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(recorded(), expectedStart(c.rest));
        }
    }
}

// A language pack copied in from elsewhere may carry symbolic links: none is followed out of
// the chooser's folders, for reading or for writing, and the user's own file stays as it was.
TEST_F(ChooserRun, LinksInItsFoldersAreNeverFollowed) {
    const fs::path outside = fs::path(root_.root() + "-home");
    const std::string secret = "the user's own file\r\n";
    struct Case {
        const char* what;
        const char* link;  // relative to the root, a link to the user's file outside
        std::vector<std::string> rest;
        int exit;
        std::vector<std::string> targets;  // help file, its twin, language text file
        std::string box;                   // the message shown; empty: none
        bool started;
    };
    const std::string deCopy = "This language file is a link and is not used: ";
    const std::vector<Case> cases = {
        {"langinfo", "Yaxo/Yaxo/langinfo", {"s"}, kExitCorrupt, oldTargets(),
         "The File langinfo is corrupted. Can't open Languagemenu !!", false},
        {"the chosen text copy", "Yaxo/Yaxo/r_yaxo3_de", {"s"}, kExitDone, {helpOf("de"), twinOf("de"), oldText()},
         deCopy + "r_yaxo3_de", true},
        {"the chosen help copy", "vimsa_de.hlp", {"s"}, kExitDone, {oldHelp(), twinOf("de"), textOf("de")},
         deCopy + "vimsa_de.hlp", true},
        {"the text file in place", "Yaxo/Yaxo/r_yaxo3", {"s"}, kExitDone, {helpOf("de"), twinOf("de"), textOf("de")},
         "", true},
        {"the help twin in place", "Vimsa.html", {"s"}, kExitDone, {helpOf("de"), twinOf("de"), textOf("de")}, "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Case& any : cases) fs::remove(fs::path(root_.root()) / any.link);
        fs::remove(programFolderOf(root_.root()) / "recorded_start.txt");
        layOutTree(root_.root(), standardLangInfo(), YX_LANGUAGE_RECORDER);
        fs::remove_all(outside);
        // The file outside would pass for the real one, so only the link can be the reason.
        const bool isLangInfo = std::string(c.link) == "Yaxo/Yaxo/langinfo";
        const std::string userFile = isLangInfo ? standardLangInfo() : secret;
        writeFile(outside / "mine", userFile);
        const fs::path link = fs::path(root_.root()) / c.link;
        fs::remove(link);
        fs::create_symlink(outside / "mine", link);
        shown_ = false;
        boxes_.clear();
        starts_.clear();

        EXPECT_EQ(run(c.rest, releaseAt(75, 35)), c.exit);  // "de"
        EXPECT_EQ(readFile(outside / "mine"), userFile);
        EXPECT_EQ(targets(), c.targets);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes_.empty());
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].text, c.box);
            EXPECT_EQ(boxes_[0].caption, "language");
            EXPECT_EQ(boxes_[0].type, gui::MB_OK);
        }
        if (c.started) {
            EXPECT_EQ(recorded(), expectedStart(c.rest));
        } else {
            EXPECT_FALSE(shown_);
            EXPECT_TRUE(starts_.empty());
        }
        // A target saved in a link's place is a file of its own now.
        if (c.started) {
            for (const char* target : {"Vimsa.hlp", "Vimsa.html", "Yaxo/Yaxo/r_yaxo3"})
                EXPECT_FALSE(fs::is_symlink(fs::path(root_.root()) / target)) << target;
        }
    }
    fs::remove_all(outside);
}

TEST_F(ChooserRun, TheMainProgramGetsTheSameFoldersFromItsOwnWorkingFolder) {
    const std::string cwd = fs::current_path().string();
    using Args = std::vector<std::string>;
    EXPECT_EQ(forwardedArguments({"--root", "/r", "--library-root", "rel/cd", "--title", "a b", "s"}),
              (Args{"--root", "/r", "--library-root", cwd + "/rel/cd", "--title", "a b", "s"}));
    EXPECT_EQ(forwardedArguments({"--title", "--root", "x", "--exit-after", "5", "c"}),
              (Args{"--title", "--root", "x", "--exit-after", "5", "c"}));
    EXPECT_EQ(forwardedArguments({"x", "--root"}), (Args{"x", "--root"}));

    // A root named relative to the chooser's working folder reaches r_yaxo3d as the same folder.
    const std::string relative = fs::relative(root_.root()).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative[0], '/');
    std::vector<std::string> args = {"--root", relative, "x"};
    ChooserHooks none;
    EXPECT_EQ(runChooser(args, none), kExitDone);
    const std::vector<std::string> got = recorded();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], "--root");
    EXPECT_EQ(got[2].front(), '/');
    EXPECT_TRUE(fs::equivalent(got[2], root_.root()));
    EXPECT_EQ(got[3], "x");
}

TEST_F(ChooserRun, BadOptionsOrNoRoot) {
    EXPECT_EQ(runChooser({"--root"}), kExitUsage);
    EXPECT_EQ(runChooser({"--exit-after", "soon", "s"}), kExitUsage);
    // The test program does not lie in <root>/Yaxo/Yaxo/.
    EXPECT_EQ(runChooser({"s"}), kExitUsage);
}

TEST_F(ChooserRun, AMissingMainProgramIsReported) {
    fs::remove(programFolderOf(root_.root()) / "r_yaxo3d");
    EXPECT_EQ(run({"x"}), kExitNoMainStart);
    EXPECT_EQ(starts_, std::vector<MainStart>{MainStart::Failed});
}

}  // namespace
}  // namespace yx::language
