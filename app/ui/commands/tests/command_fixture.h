// A dispatcher over recording neighbours and a small element table built in code, for the
// command and routing tests. Every no-op call lands in one ordered call log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/playback/testing/recording_playback_services.h"
#include "app/song/testing/complete_services.h"
#include "app/ui/commands/object_commands.h"
#include "app/ui/commands/testing/recording_command_ports.h"
#include "app/ui/start/testing/recording_seams.h"

namespace yx::ui::commands::testing {

// Keeps the page mask, the record mode and the font width as state a test can set, while each call
// still passes through the recording base.
class FakeLooks : public RecordingLooksPort {
  public:
    // Starts on the main page's bit, the same bit place() gives elements by default.
    int32_t mask = core::pageBitNumber(core::PageBit::Main);
    bool rec = false;
    int32_t recRow = -1;  // the record row the last setRecModus(true) armed
    int32_t fontX = 0;
    int32_t SeitenMaske() override { return mask; }
    bool recModus() override { return rec; }
    // Turning record mode off leaves recRow at the last armed row; only an on call overwrites it.
    // The base records the change after the state is stored.
    void setRecModus(bool on, int32_t recordRow) override {
        rec = on;
        if (on) recRow = recordRow;
        RecordingLooksPort::setRecModus(on, recordRow);
    }
    // The same width for every font.
    int32_t SchriftX(int32_t) override { return fontX; }
};

class FakeWindow : public RecordingWindowPort {
  public:
    // answer replaces the base's fixed 1; now starts at 1000 and only moves when a test sets it.
    int32_t answer = 1;
    int64_t now = 1000;
    std::vector<std::string> existing;
    // The base records the box before the test's answer is returned.
    int32_t MeldungsBox(int32_t slot, int32_t buttons, int32_t titleSlot) override {
        RecordingWindowPort::MeldungsBox(slot, buttons, titleSlot);
        return answer;
    }
    // Only the key S_WWWYAXO yields text; every other key gives an empty string.
    std::string text(std::string_view key) override { return key == "S_WWWYAXO" ? "www.example.org" : ""; }
    int64_t nowMs() override { return now; }
    // Exact, case-sensitive match against the paths listed in existing; with an empty list every
    // path is missing.
    bool fileExists(const std::string& p) override {
        return std::find(existing.begin(), existing.end(), p) != existing.end();
    }
};

// Defaults equal the recording base's values (16 visible bars, limit 999, width 40) but each can
// be changed per test.
class FakeView : public RecordingSongViewPort {
  public:
    int32_t cursor = 0, first = 0, visible = 16, maxBars = 999, firstTrack = 0, barWidth = 40, endBar = 0;
    bool selected = false, sampi = false, dragging = false;
    int32_t clickedCell = 0, sampleClick = 0;
    int32_t CursorTakt() override { return cursor; }
    // Stores and records, so CursorTakt reads back the bar just set; setFirstBar works the same
    // way.
    void setCursorBar(int32_t b) override {
        cursor = b;
        RecordingSongViewPort::setCursorBar(b);
    }
    int32_t ErsterTakt() override { return first; }
    void setFirstBar(int32_t b) override {
        first = b;
        RecordingSongViewPort::setFirstBar(b);
    }
    int32_t SichtbareTakte() override { return visible; }
    int32_t MaxTakte() override { return maxBars; }
    int32_t ErsteSpur() override { return firstTrack; }
    int32_t TaktBreite() override { return barWidth; }
    // The base records the call; the answer is the test's endBar.
    int32_t MixEndeBerechnen() override {
        RecordingSongViewPort::MixEndeBerechnen();
        return endBar;
    }
    bool samplesSelected() override { return selected; }
    bool sampiVisible() override { return sampi; }
    bool IsDragging() override { return dragging; }
    int32_t GeklickteTaktZelle() override { return clickedCell; }
    // The base records the click; the answer is the test's sampleClick.
    int32_t SampleKlick(int32_t b, int32_t s, int32_t x, int32_t y) override {
        RecordingSongViewPort::SampleKlick(b, s, x, y);
        return sampleClick;
    }
};

class FakeSound : public RecordingSoundPort {
  public:
    int32_t scroll = 0, drumText = 0;
    bool scratch = false, hyper = false, pending = false;
    std::string effectSample;
    int32_t mixerScroll() override { return scroll; }
    bool scratchOn() override { return scratch; }
    bool hyperOn() override { return hyper; }
    std::string EffektSampleName() override { return effectSample; }
    // Fixed paths, so a test can compare what the commands pass on against known strings.
    std::string recordTarget() override { return "c:\\takes\\take1.wav"; }
    std::string AufnahmeTemp() override { return "c:\\tmp\\rec.tmp"; }
    bool conversionPending() override { return pending; }
    // Unlike the base, records the question, then answers with pending, the same flag
    // conversionPending reads without recording.
    bool KonvertFrage() override {
        invocation("KonvertFrage");
        return pending;
    }
    int32_t DrumTextKlick(int32_t b, int32_t s, int32_t x, int32_t y) override {
        RecordingSoundPort::DrumTextKlick(b, s, x, y);
        return drumText;
    }
};

// Play starts and stops the song as the song player would; TaktAufNull asks a running song
// to restart (as RotPlayRestart does), and a stop that is part of a restart keeps it running.
class FakePlay : public playback::RecordingPlaybackServices {
  public:
    // Must point at a playback state before any play call; the fixture sets it in its constructor,
    // and a null state would be dereferenced.
    playback::PlaybackState* state = nullptr;
    bool spielStartDuringPlayInit = false;
    // SpielStart is read before Spielt becomes Playing, so a test can check the flag's value while
    // play was starting.
    void PlayInit(std::string_view modus) override {
        spielStartDuringPlayInit = state->SpielStart;
        state->Spielt = playback::PlayState::Playing;
        RecordingPlaybackServices::PlayInit(modus);
    }
    void AllStop(std::string_view modus) override {
        // Only NeustartMarke exactly 1000 keeps the song running; any other value, including the 1
        // that TaktAufNull sets, makes it Stopped.
        if (state->NeustartMarke != 1000) state->Spielt = playback::PlayState::Stopped;
        RecordingPlaybackServices::AllStop(modus);
    }
    void TaktAufNull() override {
        // Marks a restart only while playing; a stopped song leaves NeustartMarke as it was.
        if (state->playing()) state->NeustartMarke = 1;
        RecordingPlaybackServices::TaktAufNull();
    }
};

class FakeEngine : public RecordingEngineServices {
  public:
    // ARecTest records the file and answers recTest, 2 unless a test changes it.
    int32_t recTest = 2;
    int32_t ARecTest(const std::string& file) override {
        RecordingEngineServices::ARecTest(file);
        return recTest;
    }
};

// Members are built in declaration order: log first, so every seam and WordLog can refer to it,
// and commands last, built in the body once everything it refers to exists; being last, it is also
// destroyed first.
struct CommandFixture : ::testing::Test {
    core::CallLog log;
    pages::ElementTabelle elements;
    core::Edition edition;
    core::Layout layout;
    song::SongContext song{song::BuildEdition(song::EditionKind::Rilo3)};
    playback::PlaybackState playback;
    FakePlay play;
    FakeEngine engine;
    FakeLooks looks;
    FakeWindow window;
    FakeView view;
    FakeSound sound;
    core::FeatureRegistry features;
    // A feature that notes every word the commands send the features ("word(...)").
    class WordLog : public core::Feature, public core::OnCommand {
      public:
        explicit WordLog(core::CallLog& log) : log_(log) {}
        std::string_view name() const override { return "word log"; }
        // Writes straight into the call log, so sent words sit among the port calls in their true
        // order; answers false for every word.
        bool command(std::string_view word) override {
            log_.enter("word(" + std::string(word) + ")");
            return false;
        }

      private:
        core::CallLog& log_;
    };
    WordLog words{log};
    std::unique_ptr<ObjectCommands> commands;

    CommandFixture() {
        // All six recording seams share one log, so entries from different ports keep the order in
        // which they happened.
        for (core::testing::RecordingSeam* s : std::initializer_list<core::testing::RecordingSeam*>{&play, &engine, &looks, &window, &view, &sound})
            s->setCallLog(&log);
        // Wired before ObjectCommands exists, so no play call can reach a null state.
        play.state = &playback;
        song.svc = song::testing::completeServices();
        // Pan, mute and solo each get 33 entries, so indexes 0 to 32 are valid; pan starts at 128,
        // mute and solo at 0.
        song.Header.Pan.assign(33, 128);
        song.Header.Mute.assign(33, 0);
        song.Header.Solo.assign(33, 0);
        // Registered before the commands are built over the registry.
        features.add(words);
        commands = std::make_unique<ObjectCommands>(
            CommandContext{elements, edition, layout, song, playback, play, engine, looks, window, view, sound, features});
    }

    // Places an element (page coordinates) on pages with a type.
    pages::ElementEintrag& place(int32_t onr, pages::ElementType typ, int16_t x, int16_t y, int16_t w, int16_t h,
                                 int16_t seiten = core::pageBitNumber(core::PageBit::Main)) {
        // elements.at(onr) is dereferenced without a check, so onr must name an existing entry;
        // Koord 0 and 1 take x and y, 8 and 9 width and height.
        pages::ElementEintrag& e = *elements.at(onr);
        e.Koord[0] = x;
        e.Koord[1] = y;
        e.Koord[8] = w;
        e.Koord[9] = h;
        e.Typ = static_cast<int16_t>(typ);
        e.Seiten = seiten;
        elements.raiseHighest(onr);
        return e;
    }
    pages::ElementEintrag& place(core::Element element, pages::ElementType typ, int16_t x, int16_t y,
                                 int16_t w, int16_t h,
                                 int16_t seiten = core::pageBitNumber(core::PageBit::Main)) {
        // Turns the element into its number through core::elementNumber and places by number.
        return place(core::elementNumber(element), typ, x, y, w, h, seiten);
    }
    // A reference, so a test can set an element's Wert before a command reads it.
    int32_t& wert(int32_t onr) { return elements.at(onr)->Wert; }
    const std::vector<std::string>& calls() const { return log.lineList(); }
    // Whole-line match; a prefix is not enough, unlike only().
    bool called(const std::string& line) const {
        return std::find(calls().begin(), calls().end(), line) != calls().end();
    }
    // The position of a call in the log, or -1.
    long at(const std::string& line) const {
        auto it = std::find(calls().begin(), calls().end(), line);
        // Index of the first match, as the distance from the log's start.
        return it == calls().end() ? -1 : it - calls().begin();
    }
    // Calls in the log that are one of `names`, in order.
    std::vector<std::string> only(std::initializer_list<std::string> names) const {
        std::vector<std::string> out;
        for (const std::string& line : calls())
            for (const std::string& n : names)
                if (line.rfind(n, 0) == 0) out.push_back(line);
        return out;
    }
};

}  // namespace yx::ui::commands::testing
