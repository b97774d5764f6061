// New mix, open, load, save as and undo over a recording port and the scripted dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/song/mix_file.h"
#include "app/song/tests/mix_bytes.h"
#include "app/song/tests/song_fixture.h"
#include "app/song/ui/mix_commands.h"
#include "app/song/ui/testing/recording_mix_commands.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "app/song/testing/fake_dialogs.h"

namespace yx::song::ui {
namespace {

using core::Element;
using core::testing::callRow;
using core::testing::valueRow;
using song::testing::Environment;
using song::testing::setRow;

// Records every call; answers the message box from a script; store B is the song's store.
class RecordingPort : public RecordingMixCommandPort {
  public:
    explicit RecordingPort(SongContext*& song) : song_(song) { setCallLog(&calls); }
    core::CallLog calls;
    std::vector<int32_t> answers;  // message-box answers, in order (none left: No)
    std::vector<int32_t> questions;
    int32_t shownPages = 0;
    int32_t style = 0;

    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        RecordingMixCommandPort::MeldungsBox(slot, buttons, titleSlot);
        questions.push_back(slot);
        if (answers.empty()) return 7;
        const int32_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    bool pageShown(int32_t bit) override { return (shownPages & bit) != 0; }
    int32_t styleNumber() override { return style; }
    std::string GetMixParameter(std::string_view key) override {
        return static_cast<SimpleMixParameterStore&>(*song_->Store).get(key);
    }
    void NeuerMixParameter(std::string_view key, std::string_view value) override {
        if (GetMixParameter(key).empty()) song_->Store->SetMixParameter(key, value);
    }

    bool saw(const std::string& line) const {
        const auto& l = calls.lineList();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    size_t count(const std::string& prefix) const {
        const auto& l = calls.lineList();
        return static_cast<size_t>(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

  private:
    SongContext*& song_;
};

// The scripted save dialog, with what the user types into it while it is open.
class TypingLibrary : public FakeDialogLibrary {
  public:
    std::function<void()> whileOpen;
    std::optional<std::string> DoMixSaveDlg(intptr_t owner) override {
        if (whileOpen) whileOpen();
        return FakeDialogLibrary::DoMixSaveDlg(owner);
    }
};

// A sink that refuses its n-th write.
class FailingSink : public ByteSink {
  public:
    FailingSink(sys::FileHandle h, int failAt) : file_(h), failAt_(failAt) {}
    bool writeOut(const void* p, size_t n) override { return ++writes_ != failAt_ && file_.writeOut(p, n); }

  private:
    FileSink file_;
    int failAt_;
    int writes_ = 0;
};

class MixCommandsTest : public ::testing::Test {
  protected:
    explicit MixCommandsTest(EditionKind art = EditionKind::Rilo3) { make(art); }

    void make(EditionKind art) {
        commands.reset();
        ctx = song::testing::newContext(BuildEdition(art), env);
        raw = ctx.get();
        ctx->TempOrdner = "c:\\temp\\";
        ctx->YaxoOrdner = "c:\\Yaxo\\";
        sys::createFolderTree("c:\\temp\\");
        sys::createFolderTree("c:\\mix\\");
        setRow(*ctx, 5, 2, 1);
        setRow(*ctx, 6, 2, 2);
        commands = std::make_unique<MixCommands>(*ctx, port, library, control);
    }
    // A song written to path by the product writer: two placements, a title and composer.
    void writeSong(const std::string& path, int32_t tempo = 140) {
        ctx->SpurenLeeren();
        ctx->PlatzierungEinfuegen(1, 128, 5);
        ctx->PlatzierungEinfuegen(4, 512, 6);
        ctx->Header.Titel = "Night";
        ctx->Header.Autor = "Ann";
        ctx->Header.Tempo = tempo;
        ASSERT_TRUE(MixDateiSchreiben(*ctx, path, 0));
        ctx->SpurenLeeren();
        ctx->Header.Titel.clear();
        ctx->Header.Autor.clear();
    }
    std::vector<int32_t> positions(int32_t t) const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < ctx->Spuren[t].Anzahl; ++i) v.push_back(ctx->Spuren[t].Slots[i].Pos);
        return v;
    }

    sys::testing::ScopedTestRoot root_;
    Environment env;
    std::unique_ptr<SongContext> ctx;
    SongContext* raw = nullptr;
    RecordingPort port{raw};
    TypingLibrary library;
    FakeDialogControl control;
    std::unique_ptr<MixCommands> commands;
};

// ---- new mix -----------------------------------------------------------------------------

TEST_F(MixCommandsTest, NewMixAsksAndNoKeepsTheSong) {
    ctx->PlatzierungEinfuegen(2, 0, 5);
    commands->mixloesch(1);
    EXPECT_TRUE(port.saw("AllStop(Normal)"));
    EXPECT_EQ(port.questions, std::vector<int32_t>{1});
    EXPECT_EQ(positions(2), std::vector<int32_t>{0});
    EXPECT_FALSE(sys::fileExists(undoPath(*ctx)));
}

// A song without changes (just saved) is cleared at once: there is nothing to discard.
TEST_F(MixCommandsTest, NewMixOfAnUnchangedSongAsksNothing) {
    ctx->PlatzierungEinfuegen(2, 0, 5);
    ctx->MixGeaendert = false;
    commands->mixloesch(1);
    EXPECT_TRUE(port.saw("AllStop(Normal)"));
    EXPECT_TRUE(port.questions.empty());
    EXPECT_TRUE(positions(2).empty());
}

TEST_F(MixCommandsTest, NewMixOnYesTakesTheUndoCopyAndResetsTheMixer) {
    ctx->PlatzierungEinfuegen(2, 0, 5);
    ctx->Header.Titel = "T";
    ctx->Header.Autor = "A";
    ctx->Header.Tempo = 120;
    ctx->Header.Pan[3] = 10;
    ctx->Header.Mute[3] = -1;
    ctx->Header.Lautstaerke[3] = 100;
    ctx->Drums.DrumVolume = 5;
    ctx->Store->SetMixParameter("Delay", "9");
    commands->MixName = "old.mix";
    ctx->currentMixFile = "c:\\mix\\old.mix";
    commands->AnimatorDatei = "c:\\Yaxo\\ANIMATOR\\old";
    port.answers = {core::answerNumber(core::Answer::Yes)};
    port.shownPages = core::pageBitNumber(core::PageBit::Mixer);
    commands->mixloesch(1);

    EXPECT_TRUE(positions(2).empty());
    EXPECT_FALSE(ctx->MixGeaendert);
    EXPECT_EQ(commands->MixName, "");
    EXPECT_TRUE(port.saw("Textanzeige(Mix=)"));
    EXPECT_EQ(ctx->Header.Lautstaerke[3], 22800);
    EXPECT_EQ(ctx->Header.Pan[3], 128);
    EXPECT_EQ(ctx->Header.Mute[3], 0);
    EXPECT_EQ(ctx->Drums.DrumVolume, 9967);
    EXPECT_TRUE(port.saw("RWaveParam(60,22800)"));
    EXPECT_TRUE(port.saw("RWaveParam(" + std::to_string(60 + ctx->ed().LetzteSpur) + ",22800)"));
    EXPECT_EQ(port.count("RWaveParam("), static_cast<size_t>(ctx->ed().LetzteSpur + 1));
    // Every track volume slider of the mixer is back at the new mix's volume.
    for (int32_t onr = core::elementNumber(Element::MixerVolumeFirst);
         onr <= core::elementNumber(Element::MixerVolumeLast); ++onr)
        EXPECT_TRUE(port.saw(valueRow("Wert", static_cast<Element>(onr), 22800))) << onr;
    EXPECT_TRUE(port.saw(valueRow("Regler", Element::MixerVolumeLast, 22800)));
    EXPECT_TRUE(port.saw(valueRow("Regler", Element::TrackSlider, 32767)));
    EXPECT_TRUE(port.saw("RDrum(DVolume,9967,0)"));
    // What the new song shows is its own: no file behind it (so no export, take or visualiser
    // record is named after the old one), no title, the base tempo on the slider, the engine
    // and the status field.
    EXPECT_EQ(ctx->currentMixFile, "");
    EXPECT_EQ(commands->AnimatorDatei, "c:\\Yaxo\\ANIMATOR\\animtemp");
    EXPECT_EQ(ctx->Header.Titel, "");
    EXPECT_EQ(ctx->Header.Tempo, 140);
    EXPECT_TRUE(port.saw(valueRow("Regler", Element::TempoSlider, 16384)));
    EXPECT_TRUE(port.saw("ASetPitch(6300)"));
    EXPECT_TRUE(port.saw("Textanzeige(Status=140<177>)"));
    // The composer (the user) and store B stay.
    EXPECT_EQ(ctx->Header.Autor, "A");
    EXPECT_NE(ctx->Store->wholeText().find("Delay"), std::string::npos);

    // The undo copy holds the song from before.
    commands->UndoLaden();
    EXPECT_EQ(positions(2), std::vector<int32_t>{0});
    EXPECT_TRUE(ctx->MixGeaendert);
}

TEST_F(MixCommandsTest, PreviousGenerationReaderReachesTheNewMix) {
    song::testing::writeFile("c:\\mix\\old.mix", song::testing::buildOldMix({}));
    ctx->PlatzierungEinfuegen(9, 0, 5);
    EXPECT_TRUE(commands->loadFile("c:\\mix\\old.mix"));
    EXPECT_TRUE(port.saw("RDrum(DVolume,9967,0)"));
    // The new mix's undo copy was the song before the load, which the load gives up.
    EXPECT_FALSE(sys::fileExists(undoPath(*ctx)));
    EXPECT_TRUE(positions(9).empty());
}

// The undo copy belongs to the song it was taken from: a load of another song drops it, a
// refused or damaged load (the song stays) keeps it.
TEST_F(MixCommandsTest, ALoadDropsTheUndoCopyOfTheSongBefore) {
    writeSong("c:\\mix\\ab.mix");
    writeSong("c:\\mix\\cut.mix");
    std::vector<uint8_t> cut = song::testing::readFile("c:\\mix\\cut.mix");
    cut.resize(cut.size() / 2);
    song::testing::writeFile("c:\\mix\\cut.mix", cut);
    const struct {
        const char* file;
        bool loaded, copyStays;
    } cases[] = {
        {"c:\\mix\\ab.mix", true, false},
        {"c:\\mix\\cut.mix", false, true},
        {"c:\\mix\\none.mix", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ctx->SpurenLeeren();
        ctx->PlatzierungEinfuegen(3, 64, 5);
        commands->UndoSpeichern();
        ASSERT_TRUE(sys::fileExists(undoPath(*ctx)));
        EXPECT_EQ(commands->loadFile(c.file), c.loaded);
        EXPECT_EQ(sys::fileExists(undoPath(*ctx)), c.copyStays);
    }
}

// An undo brings back the song as the copy holds it and shows it so: the tempo the song had
// then is the slider's, the engine's and the output stage's again.
TEST_F(MixCommandsTest, UndoShowsTheTempoOfTheSongItBringsBack) {
    ctx->PlatzierungEinfuegen(3, 64, 5);
    ctx->Header.Tempo = 128;
    commands->UndoSpeichern();
    ctx->PlatzierungEinfuegen(3, 512, 6);
    ctx->Header.Tempo = 150;
    port.calls.clearAll();
    commands->UndoLaden();
    EXPECT_EQ(positions(3), std::vector<int32_t>{64});
    EXPECT_EQ(ctx->Header.Tempo, 128);
    const TempoMapping m = tempoMapping(128, ctx->ed().BasisTempo);
    EXPECT_TRUE(port.saw(valueRow("Regler", Element::TempoSlider, m.s)));
    EXPECT_TRUE(port.saw("ASetPitch(" + std::to_string(m.p) + ")"));
    EXPECT_TRUE(port.saw("SetPlaybackRate(" + std::to_string(m.rate) + ")"));
    EXPECT_TRUE(port.saw("MixerReglerSetzen"));
    EXPECT_TRUE(ctx->MixGeaendert);
}

// ---- load --------------------------------------------------------------------------------

TEST_F(MixCommandsTest, CompleteLoadNamesTheSongAndSetsTheTempo) {
    writeSong("c:\\mix\\ab.mix", 200);
    ctx->MixGeaendert = true;
    EXPECT_TRUE(commands->loadFile("c:\\mix\\ab.mix"));
    EXPECT_EQ(positions(1), std::vector<int32_t>{128});
    EXPECT_FALSE(ctx->MixGeaendert);
    EXPECT_EQ(commands->MixName, "ab.mix");
    EXPECT_EQ(ctx->currentMixFile, "c:\\mix\\ab.mix");
    EXPECT_TRUE(port.saw("Textanzeige(Mix=AB.MIX)"));
    EXPECT_EQ(commands->AnimatorDatei, "c:\\Yaxo\\ANIMATOR\\ab");
    EXPECT_EQ(commands->AnimatorDatei2, "c:\\Yaxo\\ANIMATOR\\ab2");
    EXPECT_TRUE(port.saw(valueRow("Regler", Element::TempoSlider, 32767)));
    EXPECT_TRUE(port.saw("ASetPitch(25200)"));
    EXPECT_TRUE(port.saw("SetPlaybackRate(63000)"));
    EXPECT_TRUE(port.saw("Textanzeige(Status=200<177>)"));
    EXPECT_TRUE(port.saw("SampleListeAufbauen"));
    EXPECT_TRUE(port.saw("SetzeHintergrund"));
    EXPECT_EQ(static_cast<SimpleMixParameterStore&>(*ctx->Store).get("BoostEQ_9"), "50");
    EXPECT_EQ(static_cast<SimpleMixParameterStore&>(*ctx->Store).get("BoostStereoWide"), "16384");

    // The start mix: cut at a double quote, no background or list rebuild.
    writeSong("c:\\mix\\a.mix");
    port.calls.clearAll();
    commands->LadeDatei = "c:\\mix\\a.mix\"junk";
    EXPECT_TRUE(commands->MixLaden("start"));
    EXPECT_EQ(commands->AnimatorDatei, "c:\\Yaxo\\ANIMATOR\\animtemp");
    EXPECT_FALSE(port.saw("SampleListeAufbauen"));
    EXPECT_FALSE(port.saw("SetzeHintergrund"));
    EXPECT_TRUE(port.saw("ZSpuren"));
}

// A damaged mix is not loaded: the song from before stays with its placements, name and
// change mark, and the load reports failure.
TEST_F(MixCommandsTest, TruncatedLoadKeepsTheSongFromBefore) {
    writeSong("c:\\mix\\cut.mix");
    std::vector<uint8_t> bytes = song::testing::readFile("c:\\mix\\cut.mix");
    for (const size_t cut : {size_t{30}, bytes.size() / 2}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
        song::testing::writeFile("c:\\mix\\cut.mix", shorter);
        ctx->SpurenLeeren();
        ctx->PlatzierungEinfuegen(3, 64, 5);
        ctx->currentMixFile = "c:\\mix\\before.mix";
        ctx->MixGeaendert = false;
        commands->MixName = "before.mix";
        EXPECT_FALSE(commands->loadFile("c:\\mix\\cut.mix"));
        EXPECT_EQ(positions(3), std::vector<int32_t>{64});
        EXPECT_TRUE(positions(1).empty()) << "placements of the damaged mix were taken";
        EXPECT_EQ(commands->MixName, "before.mix");
        EXPECT_EQ(ctx->currentMixFile, "c:\\mix\\before.mix");
        EXPECT_FALSE(ctx->MixGeaendert);
    }
}

TEST_F(MixCommandsTest, RefusedOrMissingLoadChangesNothing) {
    {
        auto rilo4 = song::testing::newContext(BuildEdition(EditionKind::Rilo4), env);
        setRow(*rilo4, 5, 2, 1);
        rilo4->PlatzierungEinfuegen(0, 0, 5);
        ASSERT_TRUE(MixDateiSchreiben(*rilo4, "c:\\mix\\r4.mix", 0));
    }
    ctx->PlatzierungEinfuegen(3, 64, 5);
    ctx->MixGeaendert = true;
    commands->MixName = "mine.mix";
    for (const char* file : {"c:\\mix\\r4.mix", "c:\\mix\\none.mix"}) {
        SCOPED_TRACE(file);
        port.calls.clearAll();
        EXPECT_FALSE(commands->loadFile(file));
        EXPECT_EQ(positions(3), std::vector<int32_t>{64});
        EXPECT_TRUE(ctx->MixGeaendert);
        EXPECT_EQ(commands->MixName, "mine.mix");
        EXPECT_FALSE(port.saw("ASetPitch(6300)"));
    }
}

TEST_F(MixCommandsTest, LoadOfAHeldFileGoesThroughATempCopy) {
    writeSong("c:\\mix\\held.mix");
    const sys::FileHandle holder =
        sys::fileOpen("c:\\mix\\held.mix", sys::kWrite, sys::kShareRead, sys::Disposition::OpenExisting);
    ASSERT_NE(holder, 0);
    bool copied = false;
    EXPECT_EQ(loadSource("c:\\mix\\held.mix", "c:\\temp\\YXLOAD16.TMP", &copied), "c:\\temp\\YXLOAD16.TMP");
    EXPECT_TRUE(copied);
    EXPECT_TRUE(commands->loadFile("c:\\mix\\held.mix"));
    EXPECT_EQ(positions(4), std::vector<int32_t>{512});
    EXPECT_EQ(ctx->currentMixFile, "c:\\mix\\held.mix");
    EXPECT_FALSE(sys::fileExists("c:\\temp\\YXLOAD16.TMP"));
    sys::fileClose(holder);

    // Not held, or too large to copy: read in place.
    EXPECT_EQ(loadSource("c:\\mix\\held.mix", "c:\\temp\\YXLOAD16.TMP", &copied), "c:\\mix\\held.mix");
    EXPECT_FALSE(copied);
    song::testing::writeFile("c:\\mix\\big.mix", std::vector<uint8_t>(kLoadInPlaceFrom, 1));
    const sys::FileHandle bigHolder =
        sys::fileOpen("c:\\mix\\big.mix", sys::kWrite, sys::kShareRead, sys::Disposition::OpenExisting);
    EXPECT_EQ(loadSource("c:\\mix\\big.mix", "c:\\temp\\YXLOAD16.TMP", &copied), "c:\\mix\\big.mix");
    EXPECT_FALSE(copied);
    sys::fileClose(bigHolder);
}

class SpecialEditionLoad : public MixCommandsTest {
  protected:
    SpecialEditionLoad() : MixCommandsTest(EditionKind::Special) {}
};

TEST_F(SpecialEditionLoad, OnlyTheFiveStyleButtonsArePressed) {
    struct Case {
        const char* stored;
        std::string pressed;  // "" = none
    };
    // Stored as text: a style number, or what is no style ("1872" is the third style's button).
    for (const Case& c : {Case{"3", callRow("ObjektKlick", core::styleButtonOf(3))}, Case{"9", ""},
                          Case{"-1", ""}, Case{"1872", ""}, Case{"2x", ""}}) {
        SCOPED_TRACE(c.stored);
        ctx->Store->setWholeText("");
        ctx->Store->SetMixParameter("Style", c.stored);
        ASSERT_TRUE(MixDateiSchreiben(*ctx, "c:\\mix\\s.mix", 0));
        port.calls.clearAll();
        EXPECT_TRUE(commands->loadFile("c:\\mix\\s.mix"));
        EXPECT_EQ(port.count("ObjektKlick("), c.pressed.empty() ? 0u : 1u);
        if (!c.pressed.empty()) {
            EXPECT_TRUE(port.saw(c.pressed));
        }
    }
    // The style's setting names the opened file only for a style button's number.
    control.chosenItem = {"c:\\mix\\s.mix"};
    port.style = 7;
    commands->MixOeffnen();
    EXPECT_EQ(port.count("SetEinstellung("), 0u);
    port.style = 2;
    commands->MixOeffnen();
    EXPECT_TRUE(port.saw("SetEinstellung(MixStyle2=c:\\mix\\s.mix)"));
}

class KolboLoad : public MixCommandsTest {
  protected:
    KolboLoad() : MixCommandsTest(EditionKind::Kolbo) {}
};

TEST_F(KolboLoad, SwingFollowsTheLoopByte) {
    ctx->Drums.Loop = 1;
    ASSERT_TRUE(MixDateiSchreiben(*ctx, "c:\\mix\\k.mix", 0));
    EXPECT_TRUE(commands->loadFile("c:\\mix\\k.mix"));
    EXPECT_TRUE(port.saw(callRow("Plotaktiv", Element::Swing)));
    EXPECT_TRUE(port.saw("RDrum(DSwing,1,0)"));
    ctx->Drums.Loop = 0;
    ASSERT_TRUE(MixDateiSchreiben(*ctx, "c:\\mix\\k.mix", 0));
    EXPECT_TRUE(commands->loadFile("c:\\mix\\k.mix"));
    EXPECT_TRUE(port.saw(callRow("Plotpassiv", Element::Swing)));
    EXPECT_TRUE(port.saw("RDrum(DSwing,0,0)"));
}

// ---- open --------------------------------------------------------------------------------

TEST_F(MixCommandsTest, OpenAsksOnlyForAChangedSongAndShowsEachSelection) {
    writeSong("c:\\mix\\one.mix");
    song::testing::writeFile("c:\\mix\\first.mix", song::testing::buildFirstGeneration(2567, 2568, "Old"));
    control.chosenItem = {"c:\\mix\\first.mix", "c:\\mix\\gone.mix", "c:\\mix\\one.mix"};
    control.MixFileIsSelected = [this](const std::string& f) { commands->mixFileSelected(f); };
    ctx->MixGeaendert = false;
    commands->MixOeffnen();
    EXPECT_TRUE(port.questions.empty());
    ASSERT_EQ(control.infos.size(), 2u);
    EXPECT_EQ(control.infos[0].title, "-");
    EXPECT_EQ(control.infos[0].composer, "-");
    EXPECT_EQ(control.infos[1].title, "Night");
    EXPECT_EQ(control.infos[1].composer, "Ann");
    // A mix another edition reads is marked as such; this edition's own is not.
    EXPECT_EQ(control.infos[0].kind, "Vimsa Yaxo1 (M_OTHER_EDITION)");
    EXPECT_EQ(control.infos[1].kind, "Rilo Yaxo3");
    EXPECT_EQ(positions(1), std::vector<int32_t>{128});
    EXPECT_EQ(commands->LetzterMixOrdner, "c:\\mix\\");
    EXPECT_EQ(commands->OeffnenAktiv, "");
    EXPECT_TRUE(std::find(control.invocations.begin(), control.invocations.end(),
                          std::pair<int32_t, std::string>{kDispSetDefFilter, "DLG_LM_FILEFILTER||"}) !=
                control.invocations.end());

    // Outside the open command the handler answers nothing.
    control.infos.clear();
    control.dialogRunning = true;
    commands->mixFileSelected("c:\\mix\\one.mix");
    EXPECT_TRUE(control.infos.empty());
    control.dialogRunning = false;

    // A changed song: No stops before the dialog, Yes goes on; Cancel changes nothing.
    ctx->PlatzierungEinfuegen(7, 0, 5);
    commands->MixOeffnen();
    EXPECT_EQ(port.questions.size(), 1u);
    EXPECT_EQ(positions(7), std::vector<int32_t>{0});
    port.answers = {core::answerNumber(core::Answer::Yes)};
    control.okAtEnd = false;
    commands->MixOeffnen();
    EXPECT_EQ(port.questions.size(), 2u);
    EXPECT_EQ(positions(7), std::vector<int32_t>{0});
    port.answers = {core::answerNumber(core::Answer::Yes)};
    control.okAtEnd = true;
    commands->MixOeffnen();
    EXPECT_TRUE(positions(7).empty());
}

// ---- save as -----------------------------------------------------------------------------

TEST_F(MixCommandsTest, SaveAsPassesTitleAndComposerUncrossed) {
    ctx->Header.Titel = "My Title";
    ctx->Header.Autor = "";
    ctx->PlatzierungEinfuegen(2, 0, 5);
    library.reply = "";
    library.outcome = std::string("c:\\mix\\song") + '\0' + "junk";
    library.mitSamples = 0;
    library.songName = "unset";
    commands->MixSpeichernUnter();
    EXPECT_EQ(library.songName, "My Title");
    EXPECT_EQ(library.composerName, "");
    // What the user types goes back to the same fields.
    library.whileOpen = [this] {
        library.songName = " New Title ";
        library.composerName = "Bob";
    };
    commands->MixSpeichernUnter();
    library.whileOpen = nullptr;
    EXPECT_EQ(ctx->Header.Titel, "New Title");
    EXPECT_EQ(ctx->Header.Autor, "Bob");
    ASSERT_TRUE(sys::fileExists("c:\\mix\\song.mix"));
    EXPECT_EQ(commands->MixName, "song.mix");
    EXPECT_EQ(ctx->LibHeader.LetzterMix, "c:\\mix\\song.mix");
    EXPECT_EQ(commands->SpeicherOrdner, "c:\\mix\\");
    EXPECT_FALSE(ctx->MixGeaendert);
    EXPECT_TRUE(ctx->BibliothekGeaendert);
    EXPECT_EQ(MixTitelLesen("c:\\mix\\song.mix"), "New Title");

    // An empty title goes to the dialog as "-".
    ctx->Header.Titel.clear();
    library.outcome.clear();
    commands->MixSpeichernUnter();
    EXPECT_EQ(library.songName, "-");
}

TEST_F(MixCommandsTest, SaveToAFolderThatCannotBeWrittenLeavesEverything) {
    writeSong("c:\\mix\\keep.mix");
    const std::vector<uint8_t> before = song::testing::readFile("c:\\mix\\keep.mix");
    ctx->PlatzierungEinfuegen(2, 0, 5);
    commands->MixName = "keep.mix";
    library.reply = "";
    library.outcome = "c:\\nowhere\\x.mix";
    commands->MixSpeichernUnter();
    ASSERT_EQ(env.messageLog.size(), 1u);
    EXPECT_EQ(env.messageLog[0].text, "<54> c:\\nowhere\\x.mix<55>\r\n<42>") << "the missing folder is named";
    EXPECT_EQ(env.messageLog[0].titleSlot, 56);
    EXPECT_EQ(env.messageLog[0].icon, static_cast<int32_t>(core::box::IconExclamation));
    EXPECT_FALSE(sys::fileExists("c:\\nowhere\\x.mix"));
    EXPECT_TRUE(ctx->MixGeaendert);

    // A writer that fails part-way: the old file stays byte-identical, nothing is renamed.
    for (int failAt : {1, 2}) {
        SCOPED_TRACE(failAt);
        ctx->svc.fileSink = [failAt](sys::FileHandle h) { return std::make_unique<FailingSink>(h, failAt); };
        library.outcome = "c:\\mix\\keep.mix";
        library.mitSamples = -1;
        commands->MixSpeichernUnter();
        EXPECT_EQ(song::testing::readFile("c:\\mix\\keep.mix"), before);
        EXPECT_TRUE(ctx->MixGeaendert);
        EXPECT_EQ(commands->MixName, "keep.mix");
        EXPECT_EQ(ctx->LibHeader.LetzterMix, "");
        EXPECT_EQ(commands->SpeicherOrdner, "");
    }
    EXPECT_EQ(env.messageLog.size(), 3u);
}

// A save the file system refuses names the reason: a read-only mix, a folder the user may
// not write into (shown only where the tests run without the right to write anywhere).
TEST_F(MixCommandsTest, FailedSaveNamesTheReason) {
    writeSong("c:\\mix\\locked.mix");
    const std::vector<uint8_t> before = song::testing::readFile("c:\\mix\\locked.mix");
    ASSERT_TRUE(sys::setFileAttributes("c:\\mix\\locked.mix", sys::kAttrReadOnly));
    ctx->PlatzierungEinfuegen(2, 0, 5);
    library.reply = "";
    library.outcome = "c:\\mix\\locked.mix";
    commands->MixSpeichernUnter();
    ASSERT_EQ(env.messageLog.size(), 1u);
    EXPECT_EQ(env.messageLog[0].text, "<54> c:\\mix\\locked.mix<55>\r\n<43>");
    EXPECT_EQ(song::testing::readFile("c:\\mix\\locked.mix"), before);
    EXPECT_TRUE(sys::setFileAttributes("c:\\mix\\locked.mix", sys::kAttrNormal));

    if (geteuid() == 0) return;  // the superuser may write into any folder
    sys::createFolderTree("c:\\closed\\");
    ASSERT_EQ(chmod(sys::toNative("c:\\closed").value_or("").c_str(), 0555), 0);
    library.outcome = "c:\\closed\\x.mix";
    commands->MixSpeichernUnter();
    ASSERT_EQ(env.messageLog.size(), 2u);
    EXPECT_EQ(env.messageLog[1].text, "<54> c:\\closed\\x.mix<55>\r\n<44>");
}

}  // namespace
}  // namespace yx::song::ui
