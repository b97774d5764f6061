// Preset files: the round trip, the mended load (unreadable and short files change nothing
// they lack) and save (no string the reader would cut, an atomic replace), and what a load
// reports to the host and runs.
#include "modules/scenes/tests/value_fixture.h"
#include "platform/sys/files.h"

namespace yx::scenes::testing {
namespace {

const char* const kPresetPath = "c:\\Yaxo\\Module\\my.hyp";

std::string fileText(const std::string& path) {
    auto b = sys::readWholeFile(path);
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}
void writeText(const std::string& path, const std::string& text) {
    sys::createFolderTree("c:\\Yaxo\\Module");
    ASSERT_TRUE(sys::writeFileAtomic(path, text.data(), text.size()));
}

class PresetFiles : public ValueFixture {
  protected:
    PresetFiles() {
        sys::createFolderTree("c:\\Yaxo\\Module");
        skin::SkinStore& st = ctx_.store;
        st.PersistenzPreset = "#\xB0_#a%\xB0_%1";
        st.PersistenzHyper = std::string(1600, '0');
        st.PersistenzEQ1 = "500$%$500$%$YX_EQUILIZER";
        st.PersistenzEQ2 = "u2";
    }
    std::array<std::string, 4> strings() const {
        const skin::SkinStore& st = ctx_.store;
        return {st.PersistenzPreset, st.PersistenzHyper, st.PersistenzEQ1, st.PersistenzEQ2};
    }
};

TEST_F(PresetFiles, RoundTripGivesTheStringsBackByteForByte) {
    std::string hyper(1600, '0');
    hyper[5] = '1';
    ctx_.store.PersistenzHyper = hyper;
    const auto saved = strings();
    ASSERT_TRUE(parts_.SpeicherePresetDatei(kPresetPath));
    EXPECT_EQ(fileText(kPresetPath), saved[0] + "\r\n" + saved[1] + "\r\n" + saved[2] + "\r\n" + saved[3] + "\r\n");
    ctx_.store.PersistenzPreset = ctx_.store.PersistenzEQ1 = ctx_.store.PersistenzEQ2 = "x";
    ctx_.store.PersistenzHyper.clear();
    parts_.LadePresetDatei(kPresetPath);
    EXPECT_EQ(strings(), saved);
    EXPECT_EQ(parts_.HyperZellen[0][1][2], 1);
    EXPECT_FALSE(ctx_.PresetWirdGeladen);
}

TEST_F(PresetFiles, UnreadableOrShortFilesChangeOnlyWhatTheyHold) {
    const auto before = strings();
    parts_.HyperZellen[3][3][3] = 1;
    parts_.LadePresetDatei("c:\\Yaxo\\Module\\missing.hyp");
    EXPECT_EQ(strings(), before);
    EXPECT_EQ(parts_.HyperZellen[3][3][3], 1);
    EXPECT_FALSE(ctx_.PresetWirdGeladen);

    std::string hyper(1600, '0');
    hyper[0] = '1';
    writeText(kPresetPath, "#\xB0_#b%\xB0_%2\r\n" + hyper + "\r\n");
    parts_.LadePresetDatei(kPresetPath);
    EXPECT_EQ(ctx_.store.PersistenzHyper, hyper);
    EXPECT_EQ(parts_.HyperZellen[0][0][1], 1);
    EXPECT_EQ(ctx_.store.PersistenzEQ1, before[2]);
    EXPECT_EQ(ctx_.store.PersistenzEQ2, before[3]);
}

TEST_F(PresetFiles, SavingRefusesCutStringsAndKeepsTheOldFileOnFailure) {
    writeText(kPresetPath, "old\r\n");
    for (const char* bad : {"a,b", "a\"b", "a\rb", "a\nb"}) {
        ctx_.store.PersistenzEQ2 = bad;
        EXPECT_FALSE(parts_.SpeicherePresetDatei(kPresetPath)) << bad;
        EXPECT_EQ(fileText(kPresetPath), "old\r\n");
    }
    // A folder in the file's place cannot be replaced: the save fails and nothing is lost.
    ctx_.store.PersistenzEQ2 = "fine";
    sys::createFolderTree("c:\\Yaxo\\Module\\folder.hyp");
    EXPECT_FALSE(parts_.SpeicherePresetDatei("c:\\Yaxo\\Module\\folder.hyp"));
    EXPECT_FALSE(parts_.SpeicherePresetDatei("c:\\Yaxo\\Nowhere\\deep\\p.hyp"));
    EXPECT_EQ(fileText(kPresetPath), "old\r\n");
}

TEST_F(PresetFiles, LoadReportsStatesRunsListsOnceAndSendsNoCommands) {
    // An active persistent toggle whose list shows a message and presses a button; a
    // passive persistent one; the sample list's chosen entry.
    const Long on = addButton("tog", "passive");
    at(on).persistent = "Preset";
    at(on).functionname = "meldung%&%pushbutton";
    at(on).functionvalue = "hello%&%other";
    const Long off = addButton("quiet", "active");
    at(off).persistent = "Preset";
    const Long other = addButton("other", "passive");
    addButton("YX_SAMPLELIST");
    special_.entry = "kick.wav";
    ctx_.store.PersistenzPreset.clear();
    ctx_.store.SetPersistenz("tog", "active");
    ctx_.store.SetPersistenz("quiet", "passive");
    ASSERT_TRUE(parts_.SpeicherePresetDatei(kPresetPath));
    at(on).state = "passive";
    at(off).state = "active";
    form_->events.clear();
    gui::headless::clearRecords();

    parts_.LadePresetDatei(kPresetPath);
    EXPECT_EQ(at(on).state, "active");
    EXPECT_EQ(at(off).state, "passive");
    const auto ev = events();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "ButtonAktiv|tog|active"), ev.end());
    EXPECT_NE(std::find(ev.begin(), ev.end(), "quiet|passive|"), ev.end());
    EXPECT_EQ(ev.back(), "YaxoBefehl|SetzeName|kick.wav");
    // The list ran once (one message) and its pushbutton did nothing during the load.
    EXPECT_EQ(gui::headless::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(reports("meldung").size(), 0u);
    EXPECT_EQ(reports("pushbutton").size(), 0u);
    EXPECT_EQ(at(other).state, "passive");
    // After the load pushbutton acts again.
    command("pushbutton", "other");
    EXPECT_EQ(at(other).state, "active");
}

TEST_F(PresetFiles, MembersSaveAndLoadThroughTheClass) {
    std::string path = kPresetPath;
    obj_->SavePresets(path);
    const auto saved = strings();
    ctx_.store.PersistenzEQ2 = "changed";
    obj_->LoadPresets(path);
    EXPECT_EQ(strings(), saved);
}

}  // namespace
}  // namespace yx::scenes::testing
