// The program ends through its own shut-down when the session ends (SIGTERM, SIGHUP,
// SIGINT), also with a box open, and ends at once with 128 + the signal when a second signal
// comes during a shut-down that is held up; the window's close button asks first.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main/mix_commands_binding.h"
#include "app/main/song_tables.h"
#include "app/main/tests/box_answers.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/staged_program.h"
#include "app/main/tests/step_wait.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "app/song/ui/mix_commands.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/eventually.h"
#include "app/ui/start/testing/recording_seams.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

// Passes after start-up before a test acts; a program that has not reacted within
// kStepPatience after that is ended by the test.
constexpr int kActAtPass = 20;

const std::vector<std::string> kLeftovers = {"_s_mall1.tmp", "_s_mall4.tmp", "R3JUNDO.TMP"};

// A stage copy with the debug log on and temporary files a killed run left behind.
struct ProgramRun {
    testing::StageCopy& stage;
    fs::path temp;

    void prepare() {
        std::ofstream(fs::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << "";
        temp = fs::path(stage.root()) / ("tmp-" + std::to_string(getuid()));
        fs::create_directories(temp);
        fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
        for (const std::string& name : kLeftovers) std::ofstream(temp / name) << "x";
    }
    std::vector<std::string> leftoversThere() const {
        std::vector<std::string> there;
        for (const std::string& name : kLeftovers)
            if (fs::exists(temp / name)) there.push_back(name);
        return there;
    }
    std::vector<std::string> logLines() const { return testing::debugLogLines(stage); }
};

// Each of `wanted` is part of a line of `lines`, in this order.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < lines.size() && lines[at].find(w) == std::string::npos) ++at;
        if (at == lines.size()) return false;
        ++at;
    }
    return true;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream o;
    for (const auto& l : lines) o << l << "\n";
    return o.str();
}

void (*handlerOf(int signal))(int) {
    struct sigaction a {};
    sigaction(signal, nullptr, &a);
    return a.sa_handler;
}

// The services a test puts between the program and its own: they are kept until the test
// program ends, so they outlive every run that uses them.
template <class Service>
Service* kept(std::unique_ptr<Service> service) {
    static std::vector<std::shared_ptr<void>> all;
    Service* raw = service.get();
    all.push_back(std::shared_ptr<void>(std::move(service)));
    return raw;
}

// The program's message box on the system message box, so scripted answers reach it.
class SystemBoxPages : public ui::RecordingTextServices {
  public:
    explicit SystemBoxPages(ui::WindowServices& window) : window_(window) {}
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        if (beforeAsking) beforeAsking();
        const int answer = window_.systemMessage(prompt, titel, static_cast<uint32_t>(buttons));
        answers->push_back(answer);
        return answer;
    }
    std::function<void()> beforeAsking;
    // Outlives the program's seams.
    std::shared_ptr<std::vector<int>> answers = std::make_shared<std::vector<int>>();

  private:
    ui::WindowServices& window_;
};

// The engine and library seams of the program, recording the shut-down's calls in one
// shared list (it outlives the seams) and passing every call on to the real bindings.
using Steps = std::shared_ptr<std::vector<std::string>>;

class RecordingEngine : public ui::RecordingEngineServices {
  public:
    RecordingEngine(ui::EngineServices* real, Steps steps) : real_(real), steps_(std::move(steps)) {}
    int32_t ATyp(int32_t code) override { return real_->ATyp(code); }
    int32_t ADevice(int32_t v) override { return real_->ADevice(v); }
    int32_t AInit(int32_t mainWindow) override { return real_->AInit(mainWindow); }
    std::string AGetString(int32_t which) override { return real_->AGetString(which); }
    int32_t ASelectMic() override { return real_->ASelectMic(); }
    int32_t ASetPfad(const std::string& ordner) override { return real_->ASetPfad(ordner); }
    int32_t AStop() override {
        return step("AStop", [&] { return real_->AStop(); });
    }
    int32_t ADSoff() override {
        return step("ADSoff", [&] { return real_->ADSoff(); });
    }
    int32_t AMitte(int32_t trk, int32_t pan) override { return real_->AMitte(trk, pan); }
    int32_t RWaveParam(int32_t id, int32_t wert) override { return real_->RWaveParam(id, wert); }
    int32_t ASetFader(int32_t a, int32_t levelValue) override { return real_->ASetFader(a, levelValue); }
    int32_t ALautGet() override { return real_->ALautGet(); }
    int32_t ALautSet(int32_t v) override { return real_->ALautSet(v); }
    int32_t AExit() override {
        return step("AExit", [&] { return real_->AExit(); });
    }
    int32_t AEnd() override {
        return step("AEnd", [&] { return real_->AEnd(); });
    }
    int32_t DPlayUpdate() override { return real_->DPlayUpdate(); }
    int32_t ARecTimer() override { return real_->ARecTimer(); }

  private:
    template <class Call>
    int32_t step(const char* name, Call call) {
        steps_->push_back(name);
        return call();
    }
    ui::EngineServices* real_;
    Steps steps_;
};

class RecordingLibrary : public ui::RecordingLibraryServices {
  public:
    RecordingLibrary(ui::LibraryServices* real, Steps steps) : real_(real), steps_(std::move(steps)) {}
    std::string DatenPfadSetzen() override { return real_->DatenPfadSetzen(); }
    void SpurenLeeren() override { real_->SpurenLeeren(); }
    void SampleBereicheSetzen() override { real_->SampleBereicheSetzen(); }
    void LoadZULs(const std::string& modus) override { real_->LoadZULs(modus); }
    void SampleListeAufbauen(int n) override { real_->SampleListeAufbauen(n); }
    void sorting(int modus) override { real_->sorting(modus); }
    void widthsFromBars() override { real_->widthsFromBars(); }
    void ArchiveOeffnen(const std::string& removed, const std::string& local) override {
        real_->ArchiveOeffnen(removed, local);
    }
    std::string lastMixItem() override { return real_->lastMixItem(); }
    void currentMix(const std::string& mix, const std::string& folder) override { real_->currentMix(mix, folder); }
    void MixLaden(const std::string& wie) override { real_->MixLaden(wie); }
    bool keepSong(const std::string& path) override { return real_->keepSong(path); }
    bool openKeptSong(const std::string& path) override { return real_->openKeptSong(path); }
    void setLibraryState(int32_t n, int16_t v) override { real_->setLibraryState(n, v); }
    int16_t* libraryStateAddress(int32_t n) override { return real_->libraryStateAddress(n); }
    int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) override { return real_->GFX_AnimationSwapInit(w, h); }
    void GFX_SampleClose() override {
        steps_->push_back("GFX_SampleClose");
        if (duringSampleClose) duringSampleClose();
        real_->GFX_SampleClose();
    }
    void GFX_VolBarClose() override {
        steps_->push_back("GFX_VolBarClose");
        real_->GFX_VolBarClose();
    }
    void ArchiveSchliessen() override {
        steps_->push_back("ArchiveSchliessen");
        real_->ArchiveSchliessen();
    }
    void BibliothekSpeichern(const std::string& pfad) override {
        steps_->push_back("BibliothekSpeichern");
        real_->BibliothekSpeichern(pfad);
    }
    // Holds up the shut-down in its first library step (tests).
    std::function<void()> duringSampleClose;

  private:
    ui::LibraryServices* real_;
    Steps steps_;
};

// The program's texts, passing every call on and keeping each message box's prompt (the
// list outlives the program's services).
using Prompts = std::shared_ptr<std::vector<std::string>>;
class PromptRecorder : public ui::TextServices {
  public:
    PromptRecorder(ui::TextServices* real, Prompts prompts) : real_(real), prompts_(std::move(prompts)) {}
    void readR2Inf(const std::string& pfad, bool keepExisting) override { real_->readR2Inf(pfad, keepExisting); }
    void readTexts(const std::string& pfad, int pass) override { real_->readTexts(pfad, pass); }
    std::string textSlot(int slot) override { return real_->textSlot(slot); }
    void setTextSlot(int slot, const std::string& text) override { real_->setTextSlot(slot, text); }
    std::string text(const std::string& key) override { return real_->text(key); }
    std::optional<double> slotNumber(const std::string& key) override { return real_->slotNumber(key); }
    int MeldungsBox(const std::string& prompt, int buttons, const std::string& titel) override {
        prompts_->push_back(prompt);
        return real_->MeldungsBox(prompt, buttons, titel);
    }
    int MakeMenue(gui::HWND owner, const std::vector<gui::MenuItem>& items, gui::Point at, int* child) override {
        return real_->MakeMenue(owner, items, at, child);
    }

  private:
    ui::TextServices* real_;
    Prompts prompts_;
};

// Puts the recorders between the program and its engine and library bindings.
RecordingLibrary& recordShutDown(ui::StartContext& k, const Steps& steps) {
    k.engine.put(*kept(std::make_unique<RecordingEngine>(&k.engine.get(), steps)));
    auto library = std::make_unique<RecordingLibrary>(&k.librarySvc.get(), steps);
    RecordingLibrary& l = *library;
    k.librarySvc.put(*kept(std::move(library)));
    return l;
}

// What the test reads after a run: passes, the pass the session end was first seen in, the
// exit codes asked for at once, and whether the test had to end a program that never reacted.
struct Watch {
    int passes = 0;
    int seenAtPass = 0;
    int passesAfterSeen = 0;
    std::atomic<int> exitAtOnce{0};
    bool endedByTest = false;
    testing::StepWait reaction;

    void pass(ui::StartContext& k) {
        ++passes;
        if (passes == kActAtPass) reaction.restart();
        if (seenAtPass) ++passesAfterSeen;
        if (!seenAtPass && k.mainWindow->sessionEnds()) seenAtPass = passes;
        if ((exitAtOnce != 0 || (passes > kActAtPass && reaction.outlasted())) && !k.loop.EndeAngefordert) {
            endedByTest = true;
            ui::Schluss(k);
        }
    }
    void hook(ProgramHooks& hooks) {
        hooks.exitAtOnce = [this](int code) { exitAtOnce = code; };
    }
};

// Each test on a fresh stage copy, with the watch hooked into the program's hooks.
class SessionEnd : public testing::StagedProgram {
  protected:
    explicit SessionEnd(Needs needs = Needs::Stage) : StagedProgram(needs) {}
    void SetUp() override {
        StagedProgram::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        run.prepare();
        watch.hook(hooks);
    }
    ProgramRun run{stage, {}};
    Watch watch;
};

// The same with the demo library's mixes on the copy.
class SessionEndWithDemoMix : public SessionEnd {
  protected:
    SessionEndWithDemoMix() : SessionEnd(Needs::DemoLibrary) {}
};

class SessionEndBySignal : public SessionEnd,
                           public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(SessionEndBySignal, AfterStartUpTheProgramEndsThroughItsShutDownWithoutAQuestion) {
    const int signal = GetParam().first;
    const std::string name = GetParam().second;
    {
        const auto before = handlerOf(signal);
        const Prompts prompts = std::make_shared<std::vector<std::string>>();
        const Steps steps = std::make_shared<std::vector<std::string>>();
        hooks.beforeStart.subscribe([&](ui::StartContext& k) {
            k.texts.put(*kept(std::make_unique<PromptRecorder>(&k.texts.get(), prompts)));
            recordShutDown(k, steps);
        });
        hooks.everyPass.subscribe([&](ui::StartContext& k) {
            watch.pass(k);
            if (watch.passes == kActAtPass) kill(getpid(), signal);
        });
        EXPECT_EQ(run.stage.run(hooks), 0);
        EXPECT_FALSE(watch.endedByTest) << "the program never noticed the signal";
        EXPECT_EQ(watch.exitAtOnce, 0) << "the shut-down finished within its grace period";
        EXPECT_EQ(watch.passesAfterSeen, 0) << "the loop ends in the pass that saw the session end";
        EXPECT_EQ(handlerOf(signal), before) << "the handlers go back when the program returns";
        EXPECT_TRUE(run.leftoversThere().empty()) << joined(run.leftoversThere());
        EXPECT_TRUE(prompts->empty()) << "asked: " << prompts->front();
        // The shut-down's steps in their order (after those of the start-up): the engine
        // stopped, the sample views and the archives closed, the library state saved, the
        // engine's thread ended; then the program's own closing end, which finds the engine
        // ended already.
        const auto last = std::find(steps->rbegin(), steps->rend(), "AStop");
        ASSERT_NE(last, steps->rend()) << joined(*steps);
        EXPECT_EQ(std::vector<std::string>(std::prev(last.base()), steps->end()),
                  (std::vector<std::string>{"AStop", "ADSoff", "ADSoff", "GFX_SampleClose", "GFX_VolBarClose",
                                            "ArchiveSchliessen", "BibliothekSpeichern", "AExit", "AEnd", "AEnd"}))
            << joined(*steps);
        EXPECT_TRUE(fs::exists(fs::path(run.stage.root()) / "WINDOWS" / "d_Yaxo3.inf"))
            << "the library state is saved";
        const auto lines = run.logLines();
        EXPECT_TRUE(inOrder(
            lines,
            {"Programmstart", "main loop: running", "session end: " + name + "; the program shuts down",
             "main loop: the session ends", "Programmende Exit", "Programmende Normal"}))
            << joined(lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndBySignal,
                         ::testing::Values(std::pair<int, const char*>{SIGTERM, "SIGTERM"},
                                           std::pair<int, const char*>{SIGINT, "SIGINT"},
                                           std::pair<int, const char*>{SIGHUP, "SIGHUP"}));

TEST_F(SessionEnd, ABoxOpenWhenTheSignalComesClosesAsCancelledAndTheShutDownRuns) {
    gui::headless::setDrawnDialogs(true);
    gui::HWND signalWindow = 0;
    std::shared_ptr<std::vector<int>> answers;
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        auto pages = std::make_unique<SystemBoxPages>(*k.mainWindow);
        answers = pages->answers;
        // The signal comes from a timer that only the box's own modal loop serves.
        pages->beforeAsking = [&] {
            gui::CreateParams p;
            p.style = 0;
            p.proc = [](gui::HWND w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
                if (msg == gui::WM_TIMER) {
                    gui::killTimer(w, static_cast<uintptr_t>(wp));
                    kill(getpid(), SIGTERM);
                    return 0;
                }
                return gui::defaultProc(w, msg, wp, lp);
            };
            signalWindow = gui::createWindow(p);
            gui::setTimer(signalWindow, 1, 1);
        };
        k.texts.put(*kept(std::move(pages)));
    });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        watch.pass(k);
        if (watch.passes == kActAtPass) gui::headless::closeWindow(k.mainWindow->handle());
    });
    EXPECT_EQ(run.stage.run(hooks), 0);
    EXPECT_NE(signalWindow, 0) << "the close button asked the quit question";
    ASSERT_TRUE(answers);
    EXPECT_EQ(*answers, std::vector<int>{gui::IDNO}) << "the open box closed as cancelled: No";
    EXPECT_FALSE(watch.endedByTest);
    EXPECT_EQ(watch.exitAtOnce, 0);
    EXPECT_EQ(watch.passesAfterSeen, 0);
    EXPECT_TRUE(run.leftoversThere().empty()) << joined(run.leftoversThere());
    EXPECT_TRUE(inOrder(run.logLines(), {"session end: SIGTERM", "main loop: the session ends",
                                         "Programmende Exit", "Programmende Normal"}))
        << joined(run.logLines());
}

TEST_F(SessionEnd, TheCloseButtonAsksNoKeepsTheProgramRunningYesEndsItWithZero) {
    std::shared_ptr<std::vector<int>> answers;
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        auto pages = std::make_unique<SystemBoxPages>(*k.mainWindow);
        answers = pages->answers;
        k.texts.put(*kept(std::move(pages)));
    });
    int firstAnswered = 0, passesAfterNo = 0;
    size_t boxesBefore = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        watch.pass(k);
        if (watch.passes == kActAtPass) {
            boxesBefore = gui::headless::shownMessageBoxes().size();
            gui::headless::answerMessageBox(gui::IDNO);
            gui::headless::closeWindow(k.mainWindow->handle());
        }
        if (watch.passes >= kActAtPass && !firstAnswered) {
            const auto shown = gui::headless::shownMessageBoxes();
            if (shown.size() > boxesBefore) {
                firstAnswered = watch.passes;
                EXPECT_EQ(shown[boxesBefore].caption, "Yaxo") << "the quit question, titled with text slot 2";
                EXPECT_EQ(shown[boxesBefore].type, static_cast<uint32_t>(gui::MB_YESNO));
            }
        }
        if (firstAnswered && !k.loop.EndeAngefordert) ++passesAfterNo;
        if (firstAnswered && watch.passes == firstAnswered + 10) {
            // Yes to the quit question, and Yes should the song have changed.
            gui::headless::answerMessageBox(gui::IDYES);
            gui::headless::answerMessageBox(gui::IDYES);
            gui::headless::closeWindow(k.mainWindow->handle());
        }
    });
    EXPECT_EQ(run.stage.run(hooks), 0);
    EXPECT_FALSE(watch.endedByTest);
    EXPECT_GE(passesAfterNo, 10) << "No keeps the program running";
    ASSERT_TRUE(answers);
    ASSERT_GE(answers->size(), 2u);
    EXPECT_EQ((*answers)[0], gui::IDNO);
    EXPECT_EQ((*answers)[1], gui::IDYES);
    EXPECT_EQ(watch.seenAtPass, 0) << "a close button is no session end";
    EXPECT_TRUE(run.leftoversThere().empty()) << joined(run.leftoversThere());
    EXPECT_TRUE(inOrder(run.logLines(), {"Programmende Exit", "Programmende Normal"}))
        << joined(run.logLines());
}

TEST_F(SessionEnd, ASecondSignalDuringAHeldUpShutDownEndsAtOnceWith143) {
    bool heldUntilExit = false;
    const Steps steps = std::make_shared<std::vector<std::string>>();
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        // The second SIGTERM comes while the shut-down closes the sample view, which waits
        // until the process was told to end at once.
        recordShutDown(k, steps).duringSampleClose = [&] {
            kill(getpid(), SIGTERM);
            heldUntilExit = yx::testing::eventually([&] { return watch.exitAtOnce.load() != 0; });
        };
    });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        watch.pass(k);
        if (watch.passes == kActAtPass) kill(getpid(), SIGTERM);
    });
    run.stage.run(hooks);
    EXPECT_TRUE(heldUntilExit) << "the second signal ended the process while the shut-down was held up";
    EXPECT_EQ(watch.exitAtOnce, 143);
    const auto lines = run.logLines();
    EXPECT_TRUE(inOrder(
        lines, {"session end: SIGTERM; the program shuts down",
                "session end: SIGTERM arrived during the shut-down; the process ends at once with 143"}))
        << joined(lines);
}

// ---- the song kept at a session end ----

// A song's placements, unmarked, track by track: what the user sees in the arranger.
using SongLayout = std::vector<std::vector<song::Platzierung>>;
SongLayout songLayoutOf(const song::SongContext& s) {
    SongLayout l(static_cast<size_t>(s.ed().LetzteSpur) + 1);
    for (int32_t t = 0; t <= s.ed().LetzteSpur; ++t)
        for (int32_t i = 0; i < s.Spuren[t].Anzahl; ++i) {
            song::Platzierung p = s.Spuren[t].Slots[i];
            p.Markiert = false;
            l[static_cast<size_t>(t)].push_back(p);
        }
    return l;
}

song::SongContext* songOf(ui::StartContext& k) {
    auto* tables = dynamic_cast<SongTables*>(&k.tableSet.get());
    return tables ? &tables->context() : nullptr;
}

// What one run of the program saw of the song and of the kept file.
struct SongSeen {
    bool started = false;
    SongLayout layout;
    bool changed = false;
    std::string name;
    bool keptThere = false;
};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The user changed the song (the first placement of the first track that has one deleted)
// and the session ends: the song is written to the kept file, which the next start offers;
// No deletes it and leaves the start mix, Yes opens the changed song unnamed and marked
// changed.
TEST_F(SessionEndWithDemoMix, AChangedSongIsKeptAndTheNextStartOffersItNoDeletesYesOpens) {
    MixCommandsBinding* mixes = nullptr;
    auto takeMixes = [&](MixCommandsBinding& m) { mixes = &m; };

    // The first run: change the song, then SIGTERM.
    SongSeen first;
    SongLayout startMix;
    std::string keptFile;
    std::vector<std::string> dataFolderBefore;
    bool keptReads = false;
    hooks.mixCommands.subscribe(takeMixes);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        watch.pass(k);
        song::SongContext* s = songOf(k);
        if (watch.passes != kActAtPass || !s || !k.startup.StartFertig) return;
        startMix = songLayoutOf(*s);
        if (const auto folder = sys::toNative(k.config.DatenOrdner)) dataFolderBefore = namesIn(*folder);
        for (int32_t t = 0; t <= s->ed().LetzteSpur && !first.started; ++t)
            if (s->Spuren[t].Anzahl > 0) {
                s->PlatzierungLoeschen(t, 0);
                first.started = true;
            }
        k.tableSet->markMixChanged();
        first.layout = songLayoutOf(*s);
        kill(getpid(), SIGTERM);
    });
    hooks.afterRun.subscribe([&](ui::StartContext& k) {
        keptFile = sys::toNative(ui::keptSongPath(k.config)).value_or("");
        // The kept file reads back completely as the changed song.
        song::SongContext* s = songOf(k);
        keptReads = s && song::MixDateiLesen(*s, ui::keptSongPath(k.config), "").status == song::ReadStatus::Complete &&
                    songLayoutOf(*s) == first.layout;
    });
    EXPECT_EQ(run.stage.run(hooks), 0);
    ASSERT_TRUE(first.started) << "the start mix has no placement to delete";
    EXPECT_FALSE(watch.endedByTest) << "the program never noticed the signal";
    EXPECT_EQ(watch.exitAtOnce, 0) << "keeping the song fits in the shut-down's grace period";
    ASSERT_FALSE(keptFile.empty());
    ASSERT_TRUE(fs::exists(keptFile)) << "no kept song in the data folder";
    EXPECT_TRUE(keptReads) << "the kept song does not read back completely as the changed song";
    EXPECT_TRUE(inOrder(run.logLines(), {"main loop: the session ends", "the unsaved song is kept in",
                                         "Programmende Normal"}))
        << joined(run.logLines());
    // The data folder gained the kept song and the record of its mix file, and nothing else
    // (the writes' siblings were renamed).
    std::vector<std::string> expected = dataFolderBefore;
    expected.push_back(fs::path(keptFile).filename().string());
    expected.push_back(fs::path(keptFile).replace_extension(".source").filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(fs::path(keptFile).parent_path()), expected);
    const std::string keptCopy = (run.temp / "kept.copy").string();
    fs::copy_file(keptFile, keptCopy);

    // A start with the kept song: the question in the program's own box, answered with the
    // given key; what the song is once the start is done.
    auto startWith = [&](int key, std::string& caption) {
        SongSeen seen;
        Watch again;
        ProgramHooks h;
        std::unique_ptr<testing::BoxAnswers> boxes;
        h.beforeStart.subscribe([&](ui::StartContext&) {
            boxes = std::make_unique<testing::BoxAnswers>();
            boxes->answerNext(key);
        });
        h.mixCommands.subscribe(takeMixes);
        h.everyPass.subscribe([&](ui::StartContext& k) {
            again.pass(k);
            song::SongContext* s = songOf(k);
            if (seen.started || !s || !k.startup.StartFertig) return;
            seen.started = true;
            seen.layout = songLayoutOf(*s);
            seen.changed = s->MixGeaendert;
            seen.name = mixes ? mixes->commands().MixName : "?";
            seen.keptThere = fs::exists(keptFile);
            if (boxes && !boxes->answered().empty()) caption = boxes->answered().front();
            boxes.reset();
            ui::Schluss(k);
        });
        EXPECT_EQ(run.stage.run(h), 0);
        return seen;
    };

    std::string noCaption, yesCaption;
    const SongSeen declined = startWith(gui::VK_ESCAPE, noCaption);
    ASSERT_TRUE(declined.started);
    EXPECT_EQ(noCaption, "Unsaved song") << "the offer was not shown in the program's box";
    EXPECT_FALSE(declined.keptThere) << "No deletes the kept song";
    EXPECT_TRUE(declined.layout == startMix) << "No leaves the start mix";
    EXPECT_FALSE(declined.changed);
    EXPECT_EQ(declined.name, "Start.mix");

    fs::copy_file(keptCopy, keptFile);
    const SongSeen opened = startWith(gui::VK_RETURN, yesCaption);
    ASSERT_TRUE(opened.started);
    EXPECT_EQ(yesCaption, "Unsaved song");
    EXPECT_TRUE(opened.layout == first.layout) << "Yes did not open the changed song";
    EXPECT_TRUE(opened.changed) << "the opened song is not marked changed";
    EXPECT_EQ(opened.name, "") << "the opened song takes the kept file's name";
    EXPECT_FALSE(opened.keptThere) << "the opened kept song stays for the next start";
}

// A song without changes keeps nothing at a session end, and the next start asks nothing.
TEST_F(SessionEnd, AnUnchangedSongIsNotKept) {
    std::string keptFile;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        watch.pass(k);
        if (watch.passes == kActAtPass) kill(getpid(), SIGHUP);
    });
    hooks.afterRun.subscribe([&](ui::StartContext& k) {
        keptFile = sys::toNative(ui::keptSongPath(k.config)).value_or("");
    });
    EXPECT_EQ(run.stage.run(hooks), 0);
    EXPECT_FALSE(watch.endedByTest);
    ASSERT_FALSE(keptFile.empty());
    EXPECT_FALSE(fs::exists(keptFile));
}

}  // namespace
}  // namespace yx::app
