// The application ini, the modes, the start and end of the scenes, the tick and the trace.
#include <gtest/gtest.h>

#include "modules/automation/tests/module_fixture.h"
#include "platform/gui/gui.h"
#include "platform/sys/log.h"

namespace yx::module::testing {
namespace {

class LifeCycle : public ModuleFixture {
  protected:
    // The ini is written as Yaxo.ini in the module folder and YaxoInit gets an empty path; the
    // mode checks in the tests show that the ini is then found under that name.
    void init(std::string_view ini) {
        writeIni("Yaxo.ini", ini);
        std::string path;
        obj_->YaxoInit(path);
    }
};

TEST_F(LifeCycle, IniFieldsAndFolders) {
    const std::string base = kModuleFolder;
    // Each case pairs an ini text with the mode, graphics folder, skin folder and prefix it must
    // yield. Folders come back under the module folder with exactly one trailing backslash
    // whatever slashes the ini used: "\gfx" gives base + "\gfx\". One field per line is accepted,
    // and a quoted field keeps its spaces and commas, as in "x,y".
    struct Case {
        const char* ini;
        const char* mode;
        std::string grafik, skin, prefix;
    } cases[] = {
        {"hyper,\\gfx,skins\\,hy\r\n", "hyper", base + "\\gfx\\", base + "\\skins\\", "hy"},
        {"HYPER\r\n\\gfx\r\nskins\r\nhy\r\n", "HYPER", base + "\\gfx\\", base + "\\skins\\", "hy"},
        {"\"Scratch\",\"a b\\\",\"sub\\deep\",\"x,y\"\r\n", "Scratch", base + "\\a b\\", base + "\\sub\\deep\\", "x,y"},
        // Folders that would leave the module folder fall back to it.
        {"vocoder,..\\..\\x,c:\\x,p\r\n", "vocoder", base + "\\", base + "\\", "p"},
        {"vocoder,\\..\\x,/etc,p\r\n", "vocoder", base + "\\", base + "\\", "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni("app.ini", c.ini);
        // The ini reader is called directly with the full path, so only parsing is tested here,
        // not MainInit.
        ReadApllicationIni(ctx_, folder("\\app.ini"));
        EXPECT_EQ(ctx_.ModusWort, c.mode);
        EXPECT_EQ(ctx_.store.GrafikPfad, c.grafik);
        EXPECT_EQ(ctx_.store.DatenPfad, c.skin);
        EXPECT_EQ(ctx_.store.SkinPraefix, c.prefix);
    }
    EXPECT_EQ(modeOf("hyper"), Mode::Hyper);
}

TEST_F(LifeCycle, MissingIniLeavesTheModeAndStartsNoScene) {
    addScene("hyper1");
    std::string path;
    // With no ini at all, the mode word stays empty, the graphics folder falls back to the module
    // folder, and YaxoStart starts no scene even though one exists.
    obj_->YaxoInit(path);
    EXPECT_EQ(ctx_.ModusWort, "");
    EXPECT_EQ(ctx_.store.GrafikPfad, folder("\\"));
    obj_->YaxoStart();
    // rfind(x, 0) tests whether the line starts with x, so no log line may begin with
    // StarteSzenen.
    for (const std::string& line : log_) EXPECT_EQ(line.rfind("StarteSzenen", 0), std::string::npos) << line;
}

TEST_F(LifeCycle, InitAndStartPerMode) {
    struct Case {
        const char* word;
        bool quicktips;
        CallLog initCalls;  // after LadeSkin
        const char* group;
    } cases[] = {
        {"VIMSA", false, {"clearMatrixRows"}, "hyper"},
        {"hyper", true, {"clearMatrixRows"}, "hyper"},
        {"KOLBO", true, {}, "scratch"},
        {"Scratch", true, {}, "scratch"},
        {"VOCODER", true, {"vocoderStart"}, "vocoder"},
        {"robotvoice", true, {}, "robotvoice"},
        {"other", true, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // QuicktipsAn is reset for each case so a true value can only come from init.
        ctx_.QuicktipsAn = false;
        init(std::string(c.word) + ",,,\r\n");
        EXPECT_EQ(ctx_.QuicktipsAn, c.quicktips);
        ASSERT_FALSE(log_.empty());
        // LadeSkin is the first hook call of init; the calls after it depend on the mode.
        EXPECT_EQ(log_[0].rfind("LadeSkin ", 0), 0u);
        EXPECT_EQ(CallLog(log_.begin() + 1, log_.end()), c.initCalls);
        // The log is cleared so that only YaxoStart's calls are checked below.
        log_.clear();
        obj_->YaxoStart();
        if (!c.group) {
            EXPECT_TRUE(log_.empty());
        } else {
            ASSERT_FALSE(log_.empty());
            EXPECT_EQ(log_[0], std::string("StarteSzenen ") + c.group);
        }
        log_.clear();
    }
}

TEST_F(LifeCycle, HyperStartReadsTheMatrixAndResetsTheTransport) {
    init("HYPER,,,\r\n");
    // The flags and the level are set beforehand so the test can see that start clears them.
    ctx_.TaktleisteLaeuft = ctx_.TaktleisteGestartet = ctx_.MusterEnde = true;
    ctx_.Pegelwert = 0.7;
    log_.clear();
    obj_->YaxoStart();
    // Hyper start reads the matrix view and its active cells, then sets the five transport buttons
    // passive, in this order.
    EXPECT_EQ(log_, (CallLog{"StarteSzenen hyper", "LeseMatrixView", "LeseMatrixAktiv", "SetButtonState loop passive",
                             "SetButtonState rec passive", "SetButtonState stop passive",
                             "SetButtonState play passive", "SetButtonState wave passive"}));
    EXPECT_FALSE(ctx_.TaktleisteLaeuft || ctx_.TaktleisteGestartet || ctx_.MusterEnde);
    EXPECT_EQ(ctx_.Pegelwert, 0);
}

TEST_F(LifeCycle, EndOrderPerMode) {
    struct Case {
        const char* word;
        CallLog calls;
    } cases[] = {
        {"SCRATCH", {"scratchWindowEnd", "BeendeSzenen scratch"}},
        {"kolbo", {"scratchWindowEnd", "BeendeSzenen scratch"}},
        {"vimsa", {"BeendeSzenen hyper"}},
        {"VOCODER",
         {"vocoderStopPlayback", "vocoderEnd", "SetButtonState VOCODER_LOOP passive",
          "SetButtonState VOCODER_PLAY passive", "vocoderEnd", "BeendeSzenen vocoder"}},
        {"ROBOTVOICE", {"speechOutputEnd", "robotVoiceEnd", "BeendeSzenen robotvoice"}},
        {"other", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The mode word is set directly, so no ini or start is needed; kolbo and vimsa show that
        // words match regardless of case.
        ctx_.ModusWort = c.word;
        // Events are switched on first so the checks below show that YaxoEnd itself switches them
        // off.
        obj_->sendEvents = true;
        form_->events.clear();
        log_.clear();
        obj_->YaxoEnd();
        // YaxoEnd switches events off first: the "invisible" it runs is not reported.
        EXPECT_TRUE(form_->events.empty());
        EXPECT_FALSE(obj_->sendEvents);
        EXPECT_EQ(log_, c.calls);
    }
}

TEST_F(LifeCycle, TickCloseRequestFocusAndFunctionKeys) {
    addScene("robot1");
    addElement("ROBOT_TEXTFELD");
    ctx_.ModusWort = "ROBOTVOICE";
    // The first tick in robotvoice mode also moves the focus to ROBOT_TEXTFELD, after the scene
    // tick.
    EXPECT_FALSE(obj_->YaxoLoop());
    EXPECT_EQ(log_, (CallLog{"SzenenTick", "focus ROBOT_TEXTFELD"}));
    log_.clear();
    EXPECT_FALSE(obj_->YaxoLoop());
    EXPECT_EQ(log_, (CallLog{"SzenenTick"})) << "the focus goes there on the first tick only";

    // The close request: exactly one tick answers true.
    command("close");
    EXPECT_TRUE(obj_->YaxoLoop());
    EXPECT_FALSE(obj_->YaxoLoop());
    log_.clear();

    // F1 on a stopped scene starts it, F2 on a started one ends it, F1 on a started one does nothing.
    hooks_.pressed[gui::VK_F1] = true;
    obj_->YaxoLoop();
    hooks_.pressed[gui::VK_F1] = true;
    obj_->YaxoLoop();
    hooks_.pressed[gui::VK_F1 + 1] = true;
    obj_->YaxoLoop();
    hooks_.pressed[gui::VK_F1] = true;
    obj_->YaxoLoop();
    // Key handling follows the scene tick in each loop, so each key's start or end call comes
    // right after its SzenenTick.
    EXPECT_EQ(log_, (CallLog{"SzenenTick", "StarteSzenen robotvoice", "SzenenTick", "SzenenTick",
                             "BeendeSzenen robotvoice", "SzenenTick", "StarteSzenen robotvoice"}));
}

TEST_F(LifeCycle, TraceOfInitInOrder) {
    writeIni("Yaxo.ini", "hyper,gfx,skins,hy\r\n");
    sys::setDebugLog(true);
    std::string path;
    obj_->YaxoInit(path);
    sys::setDebugLog(false);
    std::string text = root_.readNative("log/vdebug.txt");
    std::vector<std::string> lines;
    // The text is split on CRLF; a last line without CRLF is dropped.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // at gives the index of the first equal line, or lines.size() when the line is absent, which
    // the ASSERT_LT catches.
    auto at = [&](const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    std::vector<std::string> order = {"YaxoInit", "MainInit", "ReadApllicationIni", "Leaving ReadApllicationIni",
                                      "WaehleGrafikAufloesung", "Leaving WaehleGrafikAufloesung",
                                      "Leaving MainInit", "Leaving YaxoInit"};
    // Each expected line must exist and come after the one before it. Other trace lines may sit in
    // between, but the first and last lines are checked on their own below.
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_LT(at(order[i]), static_cast<long>(lines.size())) << order[i] << "\n" << text;
        if (i > 0) {
            EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
        }
    }
    EXPECT_EQ(lines.front(), "YaxoInit");
    EXPECT_EQ(lines.back(), "Leaving YaxoInit");
}

}  // namespace
}  // namespace yx::module::testing
