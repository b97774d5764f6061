// Imports, the MP3 rule, takes, the tempo measurement and the batch conversion over a
// recording port, on real files in a fresh root.
#include "app/song/ui/sample_takes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"
#include "app/song/mix_file.h"
#include "app/song/testing/complete_services.h"
#include "app/song/ui/testing/recording_sample_takes.h"
#include "platform/kit/text.h"
#include "platform/soundfile/testing/outside_files.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::song::ui {
namespace {

using core::Element;
using core::elementNumber;
using core::testing::callRow;

// Creates the folder chain first, so that writes into folders the fresh root does not yet hold can
// succeed. A failed write is a fatal gtest failure that returns only from this helper, so the
// calling test keeps running.
void putFile(const std::string& path, const std::string& bytes) {
    sys::createFolderTree(sys::folderOf(path));
    ASSERT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size())) << path;
}

// A file that cannot be read yields "<missing>" rather than an empty string, so a missing take
// cannot pass for an empty one when contents are compared.
std::string contentOf(const std::string& path) {
    const auto b = sys::readWholeFile(path);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

// A sound in the library's wave form: 44.1 kHz 16-bit PCM behind the canonical header,
// `bytes` long in all.
std::string libraryWav(size_t bytes, char fill, uint16_t channels = 2) {
    // `bytes` must be at least the header size, or this size_t subtraction wraps around; the
    // header then declares exactly the data that follows.
    const size_t data = bytes - wav::kCanonicalHeaderBytes;
    const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(44100, channels, 16), static_cast<uint32_t>(data));
    return std::string(h.begin(), h.end()) + std::string(data, fill);
}

// An MP3-looking file: the frame header at offset.
std::string mp3Bytes(size_t size, size_t offset) {
    // A header that would run past `size` is not written, so a short file holds only 'x' bytes and
    // has no frame header at all.
    std::string s(size, 'x');
    if (offset + 4 <= size) s.replace(offset, 4, "\xFF\xFB\x92\x64");
    return s;
}

// A port that lets the RecordingTakePort base log each call first and then answers from the public
// fields below, so that each test scripts its answers by setting those fields before it calls into
// SampleTakes.
class ScriptedTakes : public RecordingTakePort {
  public:
    // importDialog returns dialogAnswer, and currentFolder returns folderNow.
    std::string dialogAnswer, folderNow = "c:\\in\\";
    // Every messageBox returns this answer; tests set Cancel, No or Yes to steer what the code
    // under test does next.
    core::Answer answer = core::Answer::Ok;
    std::string decoded = libraryWav(2000, 'd');  // what the decoder writes
    Mp3Decoding decodeEnd = Mp3Decoding::Done;   // and how it ends
    bool effectPage = false, stretchPage = false;
    // The elementValue override reads through operator[], so an element number the test never set
    // reads as 0 and is added to the map.
    std::map<int32_t, int32_t> values;
    // 0 stands for no effect sample, and effectSampleName then answers with an empty name.
    int32_t effectSample = 0;
    // WerkzeugErgebnis and WerkdateiNeu both answer with this path, so a tool take copies whatever
    // the test put here.
    std::string work = "c:\\tools\\work.wav";
    std::vector<RenderResult> renders;  // what each RenderFile call answers and writes
    std::vector<std::string> messages;
    int32_t tiles = 0;

    // Each prompt is kept as "prompt|titleSlot"; the expected strings in the tests follow this
    // form.
    core::Answer messageBox(const std::string& prompt, int titleSlot, uint32_t kind) override {
        RecordingTakePort::messageBox(prompt, titleSlot, kind);
        messages.push_back(prompt + "|" + std::to_string(titleSlot));
        return answer;
    }
    // Only a Done ending writes the decoded wave, so Cancelled, NotMp3, Broken and NotWritten
    // leave no WAV behind, and the folder counts in the MP3 test rely on that.
    Mp3Decoding MP3Decode(const std::string& mp3, const std::string& wav) override {
        RecordingTakePort::MP3Decode(mp3, wav);
        if (decodeEnd == Mp3Decoding::Done) putFile(wav, decoded);
        return decodeEnd;
    }
    std::string importDialog() override {
        RecordingTakePort::importDialog();
        return dialogAnswer;
    }
    std::string currentFolder() override { return folderNow; }
    bool pageActive(int32_t bit) override {
        return (bit == core::pageBitNumber(core::PageBit::Effect) && effectPage) ||
               (bit == core::pageBitNumber(core::PageBit::TimeStretch) && stretchPage);
    }
    int32_t elementValue(int32_t onr) override { return values[onr]; }
    int32_t EffektSampleNr() override { return effectSample; }
    std::string effectSampleName() override { return effectSample ? "kick" : ""; }
    std::string SpielerTemp() override { return "c:\\tmp\\player.wav"; }
    std::string WerkzeugErgebnis() override { return work; }
    std::string WerkdateiNeu() override { return work; }
    // Answers are consumed front to back, and an empty list answers Done. For {Failed, Done}, the
    // first call writes nothing and the second writes a 4000-byte library wave at `f`.
    RenderResult RenderFile(const std::string& s, const std::string& f, bool h, int32_t bars) override {
        RecordingTakePort::RenderFile(s, f, h, bars);
        const RenderResult r = renders.empty() ? RenderResult::Done : renders.front();
        if (!renders.empty()) renders.erase(renders.begin());
        if (r == RenderResult::Done) putFile(f, libraryWav(4000, 'r'));
        return r;
    }
    // Only the value -123 makes this write a wave, and it writes it to the path passed as `word`;
    // the return value is always 0.
    intptr_t REffekt(std::string_view word, intptr_t value) override {
        RecordingTakePort::REffekt(word, value);
        if (value == -123) putFile(std::string(word), libraryWav(4000, 'e'));
        return 0;
    }
    int32_t tilesDrawn() override { return tiles; }

    // The line must equal `c` exactly; a prefix is not enough.
    bool called(std::string_view c) {
        return std::find(log.lineList().begin(), log.lineList().end(), c) != log.lineList().end();
    }
    // Gives the index of the first matching line, or the list's length when no line matches.
    size_t at(std::string_view c) {
        return static_cast<size_t>(std::find(log.lineList().begin(), log.lineList().end(), c) - log.lineList().begin());
    }
    // The fixture hooks this log in with setCallLog, so every call the base class records is
    // stored here.
    core::CallLog log;
};

class TakesTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so root_, ctx_, port_ and stretch_ already exist
    // when takes_ receives references to them. The services are filled in only after takes_ is
    // built.
    TakesTest() : ctx_(core::BuildEdition(core::EditionKind::Rilo3)), takes_(ctx_, port_, stretch_) {
        port_.setCallLog(&port_.log);
        ctx_.svc = song::testing::completeServices();
    }
    // Declared first, so the fresh root is in place before any other member touches files.
    sys::testing::ScopedTestRoot root_;
    SongContext ctx_;
    ScriptedTakes port_;
    // Source and target tempo both start at 140.
    core::StretchTempos stretch_{140, 140};
    SampleTakes takes_;
};

TEST_F(TakesTest, BarsFromTheLengthWithAtLeastOneAndUnreadableFilesAsk) {
    // Bar counting uses total file size, header included: bar+798 bytes still counts 1 bar and
    // bar+800 counts 2. A 500-byte file is raised to the minimum of one bar.
    const int32_t bar = 302400;
    struct Case {
        int32_t bytes, bars;
    };
    int n = 0;
    for (const Case c : {Case{bar + 798, 1}, Case{bar + 800, 2}, Case{500, 1}}) {
        const std::string f = "c:\\in\\s" + std::to_string(n++) + ".wav";
        putFile(f, libraryWav(static_cast<size_t>(c.bytes), 's', 1));
        const int16_t r = takes_.SampleImportieren(f, "n" + std::to_string(n), "m", 0, 12);
        ASSERT_GT(r, 0) << c.bytes;
        EXPECT_EQ(ctx_.library.Takte[r], c.bars) << c.bytes;
        // The width stored for a row is its bar count times the context's TaktBreite.
        EXPECT_EQ(ctx_.library.Breite[r], c.bars * ctx_.TaktBreite) << c.bytes;
    }
    putFile("c:\\in\\tiny.wav", std::string(9, 's'));
    // A 9-byte file is too short to be a wave. With the default Ok answer the import shows a box
    // and returns 0; on Cancel the same file returns -1, which ends a batch.
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\tiny.wav", "t", "u", 0, 12), 0);
    EXPECT_EQ(port_.messages.back(), "[c:\\in\\tiny.wav]\r\n<59>|57") << "not a sound file";
    port_.answer = core::Answer::Cancel;
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\tiny.wav", "t", "u", 0, 12), -1);
    // A file that does not exist returns 0 even though the answer is still Cancel.
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\missing.wav", "t", "u", 0, 12), 0);
}

// Each bad file is named with what is wrong with it under the import's title; a WAV that
// holds less than its header says is imported and the user warned.
TEST_F(TakesTest, ImportNamesWhatIsWrongWithTheFile) {
    // Builds a header whose declared data length is set on its own, apart from how many bytes
    // really follow it.
    auto wavBytes = [](wav::Format f, uint32_t declared, size_t held) {
        const wav::CanonicalHeader h = wav::canonicalHeader(f, declared);
        return std::string(h.begin(), h.end()) + std::string(held, 's');
    };
    // Starts from a valid PCM format and then sets impossible fields, so only the header's own
    // values make it fail.
    wav::Format lying = wav::pcmFormat(44100, 2, 16);
    lying.channels = 65535;
    lying.sampleRate = 1;
    lying.blockAlign = 0;
    struct Case {
        const char* name;
        std::string bytes;
        int16_t row;  // > 0: imported
        std::string message;
    } cases[] = {
        {"zero.wav", "", 0, "<58>|57"},
        {"lying.wav", wavBytes(lying, 5000, 5000), 0, "<280>|57"},
        {"twogig.wav", wavBytes(wav::pcmFormat(44100, 2, 16), 0x7FFFFFF0u, 5000), 1, "<39>|57"},
    };
    for (const Case& c : cases) {
        const std::string file = std::string("c:\\in\\") + c.name;
        putFile(file, c.bytes);
        // Cleared for each case, so the check below proves that exactly one box appears per file.
        port_.messages.clear();
        const int16_t row = takes_.SampleImportieren(file, c.name, "m", 0, 12);
        EXPECT_EQ(row > 0, c.row > 0) << c.name;
        ASSERT_EQ(port_.messages.size(), 1u) << c.name;
        EXPECT_EQ(port_.messages[0], "[" + file + "]\r\n" + c.message);
    }
}

// Sound files from outside, made by sox and lame: each enters the library as a copy in the
// library's wave form that plays its tone at its pitch and length, measured on the copy, or is
// named with what is wrong with it. An MP3 the decoder does not take is read for what it is.
TEST_F(TakesTest, EveryOutsideFileImportsAtItsPitchOrIsNamedWithItsFault) {
    using namespace soundfile::testing;
    // findTools gives an empty result when sox or lame is missing; the test is then skipped rather
    // than failed.
    const auto tools = findTools();
    if (!tools) GTEST_SKIP() << "sox or lame is not installed";
    // makeOutsideFile writes into root_.native("in/"), and the import below reads the same file as
    // c:\in\, so this folder must exist first.
    sys::createFolderTree("c:\\in\\");
    // With NotMp3, the decoder writes nothing, so a file that merely looks like an MP3 goes on to
    // be read as whatever it really is.
    port_.decodeEnd = Mp3Decoding::NotMp3;
    // Plays maps to no box at all; each fault maps to its own message slot under title slot 57.
    // The "?" after the switch covers any value outside the enum.
    const auto reason = [](Outcome o) -> std::string {
        switch (o) {
            case Outcome::Plays: return "";
            case Outcome::PlaysCutShort: return "<39>|57";
            case Outcome::Empty: return "<58>|57";
            case Outcome::NotSound: return "<59>|57";
            case Outcome::Unsupported: return "<60>|57";
            case Outcome::Damaged: return "<280>|57";
        }
        return "?";
    };
    for (const OutsideFile& f : outsideFiles()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(makeOutsideFile(*tools, f, root_.native("in/")));
        const std::string file = std::string("c:\\in\\") + f.name;
        port_.messages.clear();
        const int16_t row = takes_.SampleImportieren(file, f.name, "c:\\in\\", 0, 12);
        const std::string expected = reason(f.outcome);
        EXPECT_EQ(port_.messages, expected.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{"[" + file + "]\r\n" + expected});
        // A file that is cut short still imports, so it needs both a row and a box.
        const bool plays = f.outcome == Outcome::Plays || f.outcome == Outcome::PlaysCutShort;
        ASSERT_EQ(row > 0, plays);
        if (!plays) continue;
        // A file in the library's own form is taken as it is, any other is copied.
        const std::string& copy = ctx_.library.Pfad[row];
        EXPECT_TRUE(copy == file || kit::equalText(sys::folderOf(copy), "c:\\Yaxo\\IMPORTED\\")) << copy;
        EXPECT_EQ(ctx_.library.Name[row], f.name);
        // An unreadable copy is passed on as an empty byte vector, so toneFault reports a fault
        // instead of the test stopping here.
        EXPECT_EQ(toneFault(sys::readWholeFile(copy).value_or(std::vector<uint8_t>{}), f), "");
    }
}

TEST_F(TakesTest, FullUserRangeImportsNothingAndSaysSo) {
    // Setting every user row to state 99 leaves no free row to import into.
    for (int32_t r = kUserFrom; r <= kUserTo; ++r) ctx_.library.setLibraryState(r, 99);
    putFile("c:\\in\\a.wav", libraryWav(5000, 's'));
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\a.wav", "a", "b", 0, 12), 0);
    EXPECT_EQ(port_.messages.back(), "[c:\\in\\a.wav]\r\n<47>|57") << "no room";
    // The row just past the user range must not have taken the file either.
    EXPECT_FALSE(ctx_.library.valid(kUserTo + 1) && ctx_.library.Pfad[kUserTo + 1] == "c:\\in\\a.wav");
    // A file that needed a copy in the library's form leaves none behind.
    const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(48000, 2, 16), 4000);
    putFile("c:\\in\\b.wav", std::string(h.begin(), h.end()) + std::string(4000, 's'));
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\b.wav", "b", "b", 0, 12), 0);
    EXPECT_EQ(port_.messages.back(), "[c:\\in\\b.wav]\r\n<47>|57");
    EXPECT_TRUE(sys::listFolder("c:\\Yaxo\\IMPORTED\\*.*").empty());
}

TEST_F(TakesTest, Mp3RuleAndFrameHeaderDetection) {
    // The MP3 rule turns an existing .mp3 path into its .wav name and leaves a missing .mp3 or a
    // name without an extension unchanged. A .wav file is renamed with "!" when a frame header
    // starts at offset 76, but not when it starts at offset 80.
    putFile("c:\\in\\a.mp3", mp3Bytes(200, 0));
    putFile("c:\\in\\song.wav", mp3Bytes(200, 76));
    putFile("c:\\in\\late.wav", mp3Bytes(200, 80));
    putFile("c:\\in\\small.wav", mp3Bytes(99, 0));
    EXPECT_EQ(Mp3WavName("c:\\in\\a.mp3"), "c:\\in\\a.wav");
    EXPECT_EQ(Mp3WavName("c:\\in\\b.mp3"), "c:\\in\\b.mp3");
    EXPECT_EQ(Mp3WavName("abc"), "abc");
    EXPECT_EQ(Mp3WavName("c:\\in\\song.wav"), "c:\\in\\song!.wav");
    EXPECT_EQ(Mp3WavName("c:\\in\\late.wav"), "c:\\in\\late.wav");
    // 99 bytes with a frame header at offset 0 are still not taken as an MP3.
    EXPECT_FALSE(IstMp3Datei("c:\\in\\small.wav"));
}

TEST_F(TakesTest, DecodedMp3NeverOverwritesAndIsReusedOnASecondImport) {
    putFile("c:\\in\\song.mp3", mp3Bytes(300, 0));
    // The .wav name is already taken by another file, so the decoded copy goes to song-1.wav and
    // this file stays as it is.
    putFile("c:\\in\\song.wav", "the user's other song");
    const int16_t first = takes_.SampleImportieren("c:\\in\\song.mp3", "song.mp3", "c:\\in\\", 0, 12);
    ASSERT_GT(first, 0);
    EXPECT_EQ(contentOf("c:\\in\\song.wav"), "the user's other song");
    EXPECT_EQ(ctx_.library.Pfad[first], "c:\\in\\song-1.wav");
    EXPECT_EQ(contentOf("c:\\in\\song-1.wav"), port_.decoded);
    // A second import of the same MP3 returns the first row again and decodes nothing new.
    EXPECT_EQ(takes_.SampleImportieren("c:\\in\\song.mp3", "song.mp3", "c:\\in\\", 0, 12), first);
    // The three files are song.mp3, song.wav and song-1.wav.
    EXPECT_EQ(sys::listFolder("c:\\in\\*").size(), 3u) << "no second copy, no part file";

    // Each way a decoding can end: a cancel ends the batch in silence; a failure is named,
    // and OK goes on with the next file. Nothing is left behind but the MP3s.
    putFile("c:\\in\\bad.mp3", mp3Bytes(300, 0));
    const struct {
        Mp3Decoding end;
        int16_t result;
        const char* message;  // empty: no box
    } ends[] = {
        {Mp3Decoding::Cancelled, -1, ""},
        {Mp3Decoding::NotMp3, 0, "<280>|57"},  // a frame header and then nothing: a broken MP3
        {Mp3Decoding::Broken, 0, "<280>|57"},
        {Mp3Decoding::NotWritten, 0, "<281>|57"},
    };
    for (const auto& e : ends) {
        port_.decodeEnd = e.end;
        port_.messages.clear();
        // Cancelled returns -1 with no box; every other failing end returns 0 with one box.
        EXPECT_EQ(takes_.SampleImportieren("c:\\in\\bad.mp3", "bad", "", 0, 12), e.result);
        EXPECT_EQ(port_.messages, e.message[0] ? std::vector<std::string>{std::string("[c:\\in\\bad.mp3]\r\n") + e.message}
                                              : std::vector<std::string>{});
        // Four files: the three from above plus bad.mp3, so no ending leaves a decoded or partial
        // file.
        EXPECT_EQ(sys::listFolder("c:\\in\\*").size(), 4u);
    }
}

TEST_F(TakesTest, ImportDialogTakesEachPlainNameAsAnOwnSample) {
    putFile("c:\\in\\a.wav", libraryWav(5000, 'a'));
    putFile("c:\\in\\b.wav", libraryWav(5000, 'b'));
    // The answer is the folder followed by quote-separated names. "..\\x.wav" is not a plain name
    // and is not imported, so only a.wav and b.wav become rows.
    port_.dialogAnswer = "c:\\in\\\"a.wav\"b.wav\"..\\x.wav";
    takes_.WaveImport();
    int found = 0;
    for (int32_t r = kUserFrom; r <= kUserFrom + 5; ++r) {
        if (ctx_.library.zustand(r) != 99) continue;
        ++found;
        EXPECT_EQ(ctx_.library.Gruppe[r], 12);
        EXPECT_EQ(ctx_.library.Name2[r], "c:\\in\\");
        EXPECT_EQ(ctx_.library.Pfad[r], "c:\\in\\" + ctx_.library.Name[r]);
    }
    EXPECT_EQ(found, 2);
    // The keys are read once for the whole batch, not once for each file.
    EXPECT_EQ(std::count(port_.log.lineList().begin(), port_.log.lineList().end(), "readKeysOnce"), 1);
    // The list is rebuilt before the files group is activated.
    EXPECT_LT(port_.at("rebuildList(-1,top)"),
              port_.at(callRow("AktiviereGruppe", Element::FilesGroup, -1, "")));
    EXPECT_TRUE(port_.called(callRow("AktiviereGruppe", Element::FilesGroup, -1, "")));
    // The folder of the last batch is remembered in ImportOrdner.
    EXPECT_EQ(takes_.ImportOrdner, "c:\\in\\");

    // One file; a trailing double backslash before the list; a cancelled import ends a batch.
    port_.dialogAnswer = "c:\\in\\a.wav";
    takes_.WaveImport();
    putFile("c:\\in\\t.wav", std::string(5, 't'));
    port_.answer = core::Answer::Cancel;
    // t.wav holds 5 bytes, so its box appears, the Cancel answer ends the batch, and a.wav after
    // it shows no box.
    port_.dialogAnswer = "c:\\in\\\\\"t.wav\"a.wav";
    port_.messages.clear();
    takes_.WaveImport();
    EXPECT_EQ(port_.messages.size(), 1u);
}

TEST_F(TakesTest, TakeNamesCountUpWithoutOverwritingAndFollowTheMix) {
    putFile("c:\\in\\src.wav", libraryWav(5000, 's'));
    const int16_t src = takes_.SampleImportieren("c:\\in\\src.wav", "src", "stem", 0, 3);
    ASSERT_GT(src, 0);
    port_.effectSample = src;
    ctx_.currentMixFile = "c:\\mix\\ab.mix";
    // Takes follow the mix name: "ab.mix" gives ab.mi001.wav and then ab.mi002.wav, and the effect
    // engine writes each one through the REffekt call with -123.
    takes_.TimeEffektSave("effekt");
    takes_.TimeEffektSave("effekt");
    EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\EFFECSAV\\ab.mi001.wav"));
    EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\EFFECSAV\\ab.mi002.wav"));
    EXPECT_TRUE(port_.called("REffekt(c:\\Yaxo\\EFFECSAV\\ab.mi001.wav,-123)"));
    const int16_t take = static_cast<int16_t>(takes_.VorhoerSample);
    ASSERT_GT(take, 0);
    EXPECT_EQ(ctx_.library.Herkunft[take], src);
    EXPECT_EQ(ctx_.library.Name[take], "src");
    // The source was imported with Name2 "stem"; its second take adds "-2[effect]".
    EXPECT_EQ(ctx_.library.Name2[take], "stem-2[effect]");
    EXPECT_TRUE(
        port_.called(callRow("AktiviereGruppe", elementNumber(Element::SoundGroupFirst) + 2, -1, "save")));

    ctx_.currentMixFile.clear();
    // With no mix file the names start with "effect". Numbers 001 to 003 are taken, so the next
    // take is 004 and the old files keep their content.
    for (int n : {1, 2, 3}) putFile("c:\\Yaxo\\EFFECSAV\\effect00" + std::to_string(n) + ".wav", "old");
    takes_.TimeEffektSave("effekt");
    EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\EFFECSAV\\effect004.wav"));
    EXPECT_EQ(contentOf("c:\\Yaxo\\EFFECSAV\\effect001.wav"), "old");
    // takeNumber pads to three digits; a number with more digits is written in full.
    EXPECT_EQ(takeNumber(1000), "1000");
    EXPECT_EQ(takeNumber(7), "007");
}

// A stretched take says the tempo it was stretched to, where its source said its own.
TEST(StretchedTakeName, TheTempoWordBecomesTheTargetTempo) {
    const struct {
        const char* source;
        int32_t tempo;
        const char* name2;
    } cases[] = {
        {"Funk 140", 120, "Funk 120"},           {"140", 90, "90"},
        {"Deep Funk 140 x", 100, "Deep Funk 100 x"}, {"Funk 140-2[time]", 120, "Funk 120"},
        {"Pad", 120, "Pad 120"},                 {"", 120, "120"},
        {"Take-3", 110, "Take-3 110"},           {"Funk 140-x[time]", 120, "Funk 140-x[time] 120"},
    };
    // The last word that is a number becomes the target tempo, and a trailing "-digits[word]" is
    // dropped. With no such number, the tempo is appended after a space, or stands alone when the
    // source is empty. "140-x[time]" has no digits after the dash, so it is kept and the tempo is
    // appended.
    for (const auto& c : cases) EXPECT_EQ(stretchedName2(c.source, c.tempo), c.name2) << c.source;
}

TEST_F(TakesTest, ToolTakesCopyTheirResultAndRecordOnlyPreparesNames) {
    putFile(port_.work, libraryWav(6000, 'w'));
    ctx_.currentMixFile = "c:\\mix\\ab.mix";
    // Tool takes ignore the mix name: hyper copies the work file to HYPER\RecHyper001.wav and
    // files the take in group 12.
    takes_.TimeEffektSave("hyper");
    const std::string hyper = "c:\\Yaxo\\HYPER\\RecHyper001.wav";
    EXPECT_EQ(contentOf(hyper), libraryWav(6000, 'w'));
    const int16_t r = static_cast<int16_t>(takes_.VorhoerSample);
    ASSERT_GT(r, 0);
    EXPECT_EQ(ctx_.library.Name[r], "RecHyper001");
    EXPECT_EQ(ctx_.library.Name2[r], hyper + "-1[RecHyper]");
    EXPECT_EQ(ctx_.library.Gruppe[r], 12);
    EXPECT_TRUE(port_.called(callRow("AktiviereGruppe", Element::FilesGroup, -1, "save")));

    takes_.TimeEffektSave("scratch");
    EXPECT_EQ(contentOf("c:\\Yaxo\\SCRATCH\\SavScrat001.wav"), libraryWav(6000, 'w'));

    const int32_t before = takes_.VorhoerSample;
    // Record only prepares the target path and the two names from the mix name; VorhoerSample
    // stays as it was.
    takes_.TimeEffektSave("record");
    EXPECT_EQ(takes_.AufnahmeZiel, "c:\\Yaxo\\RECSAV\\ab.mi001.wav");
    EXPECT_EQ(takes_.AufnahmeName, "ab.mi001");
    EXPECT_EQ(takes_.AufnahmeName2, "c:\\Yaxo\\RECSAV\\ab.mi001.wav-1[record]");
    EXPECT_EQ(takes_.VorhoerSample, before);
}

TEST_F(TakesTest, EffectPageRendersWithTailAndRetriesOnlyWhenNothingCameOut) {
    putFile("c:\\in\\src.wav", libraryWav(5000, 's'));
    port_.effectSample = takes_.SampleImportieren("c:\\in\\src.wav", "src", "stem", 0, 3);
    port_.effectPage = true;
    port_.values[elementNumber(Element::EchoSwitch)] = 1;
    struct Case {
        std::vector<RenderResult> answers;
        int renders;
    };
    int n = 0;
    // Each case sets the render answers in turn: Done renders once, Failed is retried once, and
    // Cancelled is not retried.
    for (const Case& c : {Case{{RenderResult::Done}, 1}, Case{{RenderResult::Failed, RenderResult::Done}, 2},
                          Case{{RenderResult::Cancelled}, 1}}) {
        port_.log.clearAll();
        port_.renders = c.answers;
        takes_.TimeEffektSave("effekt");
        // Takes count up from effect001 with each save; a cancelled save gives back its number,
        // which is why n is lowered again below.
        const std::string file = "c:\\Yaxo\\EFFECSAV\\effect" + takeNumber(++n) + ".wav";
        const auto& l = port_.log.lineList();
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("RenderFile", 0) == 0; }),
                  c.renders);
        // The first render passes 1 as the last argument; the retry after Failed passes 0.
        EXPECT_TRUE(port_.called("RenderFile(c:\\tmp\\player.wav," + file + ",1,1)"));
        if (c.renders == 2) {
            EXPECT_TRUE(port_.called("RenderFile(c:\\tmp\\player.wav," + file + ",1,0)"));
        }
        if (c.answers.back() == RenderResult::Cancelled) {
            EXPECT_FALSE(sys::fileExists(file)) << "a cancelled render leaves no empty take";
            --n;
        }
    }
}

TEST_F(TakesTest, TempoFromLengthAndSlidersByTheOneRule) {
    struct Case {
        int32_t bytes, bpm, slider;
    };
    ctx_.library.setLibraryState(kUserFrom, 99);
    ctx_.library.Pfad[kUserFrom] = "c:\\in\\t.wav";
    // Lengths are raw file bytes with no wave header. 302400 × 140 and 352800 × 120 both give
    // 42336000, so tempo falls as length grows; the smallest lengths stay at 140.
    for (const Case c : {Case{50, 140, 10922}, Case{70000, 140, 10922}, Case{302400, 140, 10922},
                         Case{352800, 120, 7802}, Case{100000, 106, 5617}, Case{150000, 70, 0}}) {
        putFile("c:\\in\\t.wav", std::string(static_cast<size_t>(c.bytes), 't'));
        port_.log.clearAll();
        EXPECT_EQ(takes_.Wav2Bpm(kUserFrom), c.bpm) << c.bytes;
        EXPECT_TRUE(port_.called(callRow("Wert", Element::StretchSourceSlider, c.slider))) << c.bytes;
        // Outside the stretch page the tempo is only stored with Wert, and no slider is moved.
        EXPECT_FALSE(port_.called(callRow("setSlider", Element::StretchSourceSlider, c.slider)));
    }
    // Another target tempo does not change how the source tempo is stored.
    takes_.stretch.ZielBPM = 100;
    port_.stretchPage = true;
    putFile("c:\\in\\t.wav", std::string(352800, 't'));
    takes_.Wav2Bpm(kUserFrom);
    EXPECT_TRUE(port_.called(callRow("Wert", Element::StretchSourceSlider, 7802)));
    EXPECT_TRUE(port_.called(callRow("setSlider", Element::StretchSourceSlider, 7802)));
    EXPECT_TRUE(port_.called(callRow("setSlider", Element::StretchTargetSlider, tempoSliderValue(100, 140))));
}

TEST_F(TakesTest, BatchConvertsOneTilePerTickThenReports) {
    for (int i = 0; i < 3; ++i) {
        const std::string f = "c:\\in\\b" + std::to_string(i) + ".wav";
        putFile(f, libraryWav(5000, 'b'));
        ASSERT_GT(takes_.SampleImportieren(f, "b" + std::to_string(i), "x", 0, 4), 0);
    }
    port_.tiles = 4;
    // Four entries, one of them 0, produce three takes over three ticks before the report.
    takes_.startConversion({kUserFrom, 0, kUserFrom + 1, kUserFrom + 2});
    for (int tick = 0; tick < 3; ++tick) {
        port_.log.clearAll();
        takes_.KonvertAbfrage();
        // Each tick must switch the convert mode on, play, switch it off, stop the effect and set
        // the stretch mode, in this order.
        EXPECT_LT(port_.at("REffekt(KonvertMode,3)"), port_.at("StretchPlay(neu)"));
        EXPECT_LT(port_.at("StretchPlay(neu)"), port_.at("REffekt(KonvertMode,0)"));
        EXPECT_LT(port_.at("REffekt(KonvertMode,0)"), port_.at("Effektstop(immer)"));
        EXPECT_LT(port_.at("Effektstop(immer)"), port_.at("REffekt(StretchMode,1)"));
        EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\TIMESAV\\time" + takeNumber(tick + 1) + ".wav"));
    }
    EXPECT_TRUE(takes_.KonvertAktiv);
    EXPECT_EQ(takes_.KonvertSeite, 74);
    // The fourth tick ends the conversion, shows the report under title slot 260 and activates the
    // group of the sources, which were imported into group 4.
    takes_.KonvertAbfrage();
    EXPECT_FALSE(takes_.KonvertAktiv);
    EXPECT_EQ(port_.messages.back(), "<262>|260");
    EXPECT_TRUE(
        port_.called(callRow("AktiviereGruppe", elementNumber(Element::SoundGroupFirst) + 3, -1, "save")));

    takes_.startConversion({kUserFrom});
    port_.answer = core::Answer::No;
    // A No answer keeps the conversion running; Yes stops it and switches to the time-stretch
    // scene.
    takes_.KonvertFrage();
    EXPECT_TRUE(takes_.KonvertAktiv);
    port_.answer = core::Answer::Yes;
    takes_.KonvertFrage();
    EXPECT_FALSE(takes_.KonvertAktiv);
    EXPECT_TRUE(port_.called("SzeneAktivieren(TimeStretchbild,2)"));
}

}  // namespace
}  // namespace yx::song::ui
