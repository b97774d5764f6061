/*
 * Exercises the song's mix file format end to end: exact bytes of a small song, round trips in
 * each edition, acceptance or refusal of older generations and other editions, recovery from
 * truncated or crafted files, groove merging, header-only info readers and failed saves. Most
 * tests build a SongContext through ctxRef, serialise it with testing::inStore and read the bytes
 * back with testing::fromStore into a second context. They then check the ReadResult's status and
 * reachedEnd together with what landed in the context. Messages and call counts from the code
 * under test collect in env, which the looped tests reset before each case so a log belongs to one
 * read. slice and u32At pick fields out of a stored buffer at offsets counted from its start or
 * its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/song/file_dialogs.h"
#include "app/song/mix_file.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/files.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::song {
namespace {

using testing::Bytes;
using testing::Environment;
using testing::setRow;

// Fixture whose env is handed to every context it creates, so tests can inspect the messages and
// delete calls that a read produced.
class MixFormatTest : public sys::testing::TestRootFixture {
  protected:
    // Builds a context of the given edition with library rows 5, 2005 and 13000 already present,
    // so placements of those numbers refer to existing entries; setRow's third argument becomes
    // the row's zustand, as the groove tests confirm through library.zustand.
    std::unique_ptr<SongContext> ctxRef(EditionKind art) {
        auto ctx = testing::newContext(BuildEdition(art), env);
        setRow(*ctx, 5, 2, 1, "five");
        setRow(*ctx, 2005, 3, 2, "kit");
        setRow(*ctx, 13000, 9, 1, "extra");
        return ctx;
    }
    // Replaced by a fresh Environment before each case of a loop, so message logs and counters
    // start empty.
    Environment env;
};

// Copies n bytes starting at from; the caller keeps from + n within b, as the golden test ensures
// with ASSERT_GE before its first slice.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t from, size_t n) {
    return std::vector<uint8_t>(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

// Little-endian 32-bit read: bytes B0 00 00 00 give 176. The top byte is widened to uint32_t
// before the 24-bit shift, so a value of 0x80 or more does not land in the sign bit of an int.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Pins the byte layout of a one-placement song in the 32-track edition, then of the same song with
// a tick-0 placement, then of a 48-track song.
TEST_F(MixFormatTest, GoldenBytesOfASmallSong) {
    auto ctx = ctxRef(EditionKind::Rilo3);
    ctx->Header.Titel = "T";
    ctx->Header.Autor = "C";
    ctx->PlatzierungEinfuegen(0, 256, 5);
    auto b = testing::inStore(*ctx);

    Bytes header;
    // Sixteen fixed bytes come first, then the title string. Its i16 length 0x17 (23) counts the
    // text "T" (1), a zero (1), the 19-character marker, another zero (1) and the closing 0x01
    // (1): 1 + 1 + 19 + 1 + 1 = 23.
    header.i32(9585).i32(5).i16(140).i32(140).i16(0x17).raw("T").u8(0).raw("#SKKENNUNG#:0000000").u8(0).u8(1);
    ASSERT_GE(b.size(), header.b.size());
    EXPECT_EQ(slice(b, 0, header.b.size()), header.b);

    // Composer with an empty store, then a 272-byte channel table (34 channels).
    size_t composerAt = header.b.size();
    // The same string form with an empty middle part: "C", zero, zero and 0x01 give the length 4
    // and, with the 2-byte length field, the 6 bytes checked.
    EXPECT_EQ(slice(b, composerAt, 6), (Bytes{}.i16(4).raw("C").u8(0).u8(0).u8(1).b));
    // 272 bytes are 34 entries of 8 bytes each.
    size_t afterTable = composerAt + 6 + 272;
    EXPECT_EQ(slice(b, afterTable, 4), (Bytes{}.i16(0).i16(11).b));

    // The end: block length 176 over 33 blocks, track 0's block first, then the marker.
    EXPECT_EQ(slice(b, b.size() - 4, 4), (std::vector<uint8_t>{0xA9, 0x7A, 0x8A, 0x01}));
    // 176 is the 4-byte length field itself plus 32 empty blocks of 5 bytes plus track 0's 12-byte
    // block, so the field sits 176 bytes before the end marker and holds that same total.
    size_t blockField = b.size() - 4 - 176;
    EXPECT_EQ(u32At(b, blockField), 176u);
    // Track 0's block: a 1 byte, the count 1, entry byte 0, the position stored as ~256 = -257 and
    // sample 5, which makes 1 + 4 + 1 + 4 + 2 = 12 bytes.
    EXPECT_EQ(slice(b, blockField + 4, 12), (Bytes{}.u8(1).i32(1).u8(0).i32(-257).i16(5).b));

    // Tick 0 in short form is -1.
    ctx->PlatzierungLoeschen(0, 0);
    ctx->PlatzierungEinfuegen(0, 0, 5);
    b = testing::inStore(*ctx);
    // The offset skips the length field (4), the leading byte and count (5) and the entry byte (1)
    // to reach the position; ~0 is -1, so all four bytes are 0xFF.
    EXPECT_EQ(slice(b, b.size() - 4 - 176 + 4 + 5 + 1, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

    // 48 tracks: a 400-byte channel table.
    auto ctx4 = ctxRef(EditionKind::Rilo4);
    ctx4->Header.Titel = "T";
    ctx4->Header.Autor = "C";
    auto b4 = testing::inStore(*ctx4);
    EXPECT_EQ(slice(b4, composerAt + 6 + 400, 4), (Bytes{}.i16(0).i16(11).b));
}

// A song using every entry form: short and long entries, classes 0 to 3, pads, drums, store.
void buildRichSong(SongContext& ctx, const std::string& userFile) {
    // Header arrays are filled for indices 0 to SpurenMax + 1, with mute on odd and solo on every
    // third index, so neighbouring entries differ and a shifted or dropped entry makes equalSongs
    // fail.
    const Edition& ed = ctx.ed();
    ctx.Header.Titel = "Title";
    ctx.Header.Autor = "Composer";
    ctx.Header.Tempo = 133;
    for (int32_t n = 0; n <= ed.SpurenMax + 1; ++n) {
        ctx.Header.Pan[n] = static_cast<int16_t>(n * 3);
        ctx.Header.Lautstaerke[n] = static_cast<int16_t>(1000 + n);
        ctx.Header.Mute[n] = n % 2;
        ctx.Header.Solo[n] = n % 3 == 0;
    }
    ctx.Store->SetMixParameter("BOOU", "1");
    ctx.Store->SetMixParameter("Gain\xB0", "77");
    ctx.Drums = DrumEinstellungen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Eighteen pads, 0 to 17, with every field depending on i so a misplaced pad is detected; all
    // start with a render path and Gerendert -1 to check what a read keeps of them.
    for (int i = 0; i < 18; ++i) {
        Pad& p = ctx.PadTabelle[i];
        p.Name = "pad" + std::to_string(i);
        p.Sample = static_cast<int16_t>(i + 1);
        p.SampleName = "s" + std::to_string(i);
        p.Pitch = static_cast<int16_t>(i - 3);
        p.Pan = 100;
        p.Reverse = i % 2;
        p.Volume = 500;
        p.RenderPath = "c:\\somewhere\\pad.wav";
        p.Second = "c:\\else.wav";
        p.Gerendert = -1;
        p.Geaendert = -1;
        p.Reserved = 0x12345678 + i;
    }
    // Track 0 gets entries at ticks 0, 128 and 512; the second and third are given Links, Rechts
    // or Volume values so they differ from a plain placement.
    ctx.PlatzierungEinfuegen(0, 0, 5);
    ctx.PlatzierungEinfuegen(0, 128, 2005);
    ctx.Spuren[0].Slots[1].Links = 8;
    ctx.Spuren[0].Slots[1].Rechts = 16;
    ctx.Spuren[0].Slots[1].Volume = -300;
    ctx.PlatzierungEinfuegen(0, 512, 13000);
    ctx.Spuren[0].Slots[2].Volume = 1;
    // Imports the file the caller wrote; the first user sample takes kUserFrom, the key the round
    // trip later uses for the library path.
    int16_t user = SampleImportieren(ctx, userFile, "user", "mine", 0, 12);
    ASSERT_EQ(user, kUserFrom);
    ctx.PlatzierungEinfuegen(1, 256, user);
    // When the last track is the drum track, the kMaxTick placement goes on track 3, leaving the
    // drum track for the groove placed below.
    ctx.PlatzierungEinfuegen(ed.LetzteSpur == ed.DrumSpur ? 3 : ed.LetzteSpur, kMaxTick, 5);
    // Only these editions get a groove: row 7200 with zustand 10 and its 16 cells in
    // GrooveZellen[0].
    if (ed.LetzteSpur == ed.DrumSpur) {
        setRow(ctx, 7200, 10, 1, "Groove", "G2");
        ctx.GrooveZellen[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        ctx.PlatzierungEinfuegen(ed.DrumSpur, 64, 7200);
    }
}

TEST_F(MixFormatTest, RoundTripInEveryEdition) {
    std::string fileText = "c:\\samples\\user.wav";
    // Written once with 400000 bytes; each edition's pass imports it again.
    testing::writeFile(fileText, std::string(400000, 'x'));
    for (EditionKind art : {EditionKind::Vimsa, EditionKind::Rilo4, EditionKind::Kolbo, EditionKind::Special,
                           EditionKind::Rilo3}) {
        const Edition ed = BuildEdition(art);
        SCOPED_TRACE(static_cast<int>(ed.Kind));
        auto a = ctxRef(ed.Kind);
        buildRichSong(*a, fileText);
        auto bytes = testing::inStore(*a);
        // After the 16 fixed bytes come the title "Title", its zero and the marker string, whose
        // first digit is 1 here where the small song has 0.
        EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 40), std::string("Title\0#SKKENNUNG#:1000000", 24));

        auto b = ctxRef(ed.Kind);
        // Reads into a fresh context of the same edition, which already holds ctxRef's three rows.
        ReadResult r = testing::fromStore(*b, bytes);
        EXPECT_TRUE(r.reachedEnd);
        EXPECT_EQ(r.status, ReadStatus::Complete);
        EXPECT_TRUE(testing::equalSongs(*a, *b));
        // Pad 3 comes back with no render path and Gerendert 0, while pad 17 keeps -1, so this
        // reset does not reach every pad; Reserved survives unchanged.
        EXPECT_EQ(b->PadTabelle[3].RenderPath, "");
        EXPECT_EQ(b->PadTabelle[3].Gerendert, 0);
        EXPECT_EQ(b->PadTabelle[17].Gerendert, -1);
        EXPECT_EQ(b->PadTabelle[5].Reserved, 0x12345678 + 5);
        // The imported sample's library path is the original file path.
        EXPECT_EQ(b->library.Pfad[kUserFrom], fileText);
        if (ed.LetzteSpur == ed.DrumSpur) {
            EXPECT_EQ(b->library.zustand(7200), 10);
        }
        EXPECT_TRUE(env.messageLog.empty());
    }
}

// The pads' rendered waves are private work files: a saved mix names none of them (another
// user or a later session could not open them), while a pad's other paths are kept.
TEST_F(MixFormatTest, SavedPadsNameNoPrivateTempFile) {
    auto a = ctxRef(EditionKind::Rilo3);
    a->TempOrdner = sys::tempFolder();
    for (int i = 1; i <= 16; ++i) {
        Pad& p = a->PadTabelle[i];
        p.Sample = static_cast<int16_t>(i);
        // char('c' + i) runs from 'd' to 's' for pads 1 to 16, giving each pad its own temp file
        // name.
        p.RenderPath = a->TempOrdner + "zul32p" + char('c' + i) + ".tmp";
        // Second holds the upper-case spelling of the same temp path, except on pad 5, so the
        // saved bytes are checked for the temp name in both spellings while pad 5's own path must
        // survive.
        p.Second = i == 5 ? std::string("c:\\samples\\own.wav") : kit::ucase(p.RenderPath);
    }
    const auto bytes = testing::inStore(*a);
    const std::string text(bytes.begin(), bytes.end());
    // inStr returns 0 when the text is absent and a positive position when it is found.
    EXPECT_EQ(kit::inStr(text, "zul32p", kit::Compare::Text), 0) << "a private temp path was saved";
    EXPECT_GT(kit::inStr(text, "c:\\samples\\own.wav", kit::Compare::Text), 0) << "the pad's own path was dropped";
    auto b = ctxRef(EditionKind::Rilo3);
    ASSERT_EQ(testing::fromStore(*b, bytes).status, ReadStatus::Complete);
    // The pads' sample numbers still read back although their temp paths were left out.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(b->PadTabelle[i].Sample, i);
}

// Pads played in this session (rendered into private work files) are saved as pads not yet
// rendered: the song saved after playing its pads is byte for byte the song saved before.
TEST_F(MixFormatTest, PlayedPadsSaveAsTheSongBeforeThem) {
    auto a = ctxRef(EditionKind::Rilo3);
    a->TempOrdner = sys::tempFolder();
    // Pads 1 to 16 get samples but no render path, giving the baseline bytes.
    for (int i = 1; i <= 16; ++i) a->PadTabelle[i].Sample = static_cast<int16_t>(i);
    const auto before = testing::inStore(*a);
    // Pads 1, 4, 7, 10, 13 and 16 are marked as rendered into temp files; the second save must
    // equal the baseline byte for byte.
    for (int i = 1; i <= 16; i += 3) {
        a->PadTabelle[i].RenderPath = a->TempOrdner + "zul32p" + char('c' + i) + ".tmp";
        a->PadTabelle[i].Gerendert = -1;
    }
    EXPECT_EQ(testing::inStore(*a), before);
}

TEST_F(MixFormatTest, ShortComposerTailGivesStoreDefaults) {
    auto a = ctxRef(EditionKind::Rilo3);
    a->Header.Autor = "C";
    // The composer string's middle part carries this store text, which holds none of the expected
    // keys.
    a->Store->setWholeText("abcdef");
    auto b = ctxRef(EditionKind::Rilo3);
    // Old store text in the target: a read must replace it rather than merge with it.
    b->Store->setWholeText("old");
    EXPECT_TRUE(testing::fromStore(*b, testing::inStore(*a)).reachedEnd);
    auto& store = static_cast<SimpleMixParameterStore&>(*b->Store);
    // Keys the file lacks come back with defaults: "1" for BOOU and "50" for the numbered keys,
    // with one key asked for in lower case.
    EXPECT_EQ(store.get("BOOU"), "1");
    EXPECT_EQ(store.get("BOOU1_0"), "50");
    EXPECT_EQ(store.get("boou2_9"), "50");
    EXPECT_EQ(store.get("DrumEQ4"), "50");
    EXPECT_EQ(store.wholeText().find("old"), std::string::npos);
}

// --- previous and first generation ------------------------------------------------------

using testing::OldOptions;
using testing::buildOldMix;
using testing::buildFirstGeneration;

TEST_F(MixFormatTest, PreviousGenerationReader) {
    struct Case {
        EditionKind art;
        uint32_t id;
        bool kitMessage;
    };
    // Each case pairs an edition with the identifier buildOldMix writes and whether the read
    // should report the kit message, title slot 248.
    for (Case oneCase : {Case{EditionKind::Vimsa, 2185, true}, Case{EditionKind::Kolbo, 4585, false},
                      Case{EditionKind::Rilo3, 2585, true}, Case{EditionKind::Rilo4, 2585, true}}) {
        SCOPED_TRACE(static_cast<int>(oneCase.art));
        env = Environment{};
        auto ctx = ctxRef(oneCase.art);
        const Edition& ed = ctx->ed();
        OldOptions o;
        o.id = oneCase.id;
        ReadResult r = testing::fromStore(*ctx, buildOldMix(o));
        EXPECT_TRUE(r.reachedEnd);
        // A previous-generation read calls the mix delete hook exactly once.
        EXPECT_EQ(env.mixDeleteCalls, 1);
        EXPECT_EQ(ctx->Header.Titel, "Old title");
        EXPECT_EQ(ctx->Header.Tempo, 120);
        EXPECT_EQ(ctx->Header.Pan[0], 128);
        EXPECT_EQ(ctx->Header.Pan[1], 0);
        EXPECT_EQ(ctx->Header.Pan[2], 255);
        EXPECT_EQ(ctx->Header.Pan[3], 77);
        // Header values are mapped onto this edition's layout: the volume is checked at this
        // edition's DrumSpur.
        EXPECT_EQ(ctx->Header.Lautstaerke[ed.DrumSpur], 4321);
        EXPECT_NE(ctx->Header.Lautstaerke[17], 999);
        EXPECT_EQ(ctx->PadTabelle[4].Volume, 3);
        EXPECT_EQ(ctx->PadTabelle[4].Pan, 4);
        EXPECT_EQ(ctx->Spuren[0].Anzahl, 1);  // the missing kit sample is dropped
        // The groove lands on track 16 when ed.Vimsa() holds and on the drum track otherwise, and
        // it is given row 7200.
        int32_t grooveTrack = ed.Vimsa() ? 16 : ed.DrumSpur;
        ASSERT_EQ(ctx->Spuren[grooveTrack].Anzahl, 1);
        int32_t g = ctx->Spuren[grooveTrack].Slots[0].SampleNr;
        EXPECT_EQ(g, 7200);
        // GrooveZellen is indexed by sample number minus kDrumFrom; cell 9 carries 10 while cells
        // 10 and 15 read as zero.
        EXPECT_EQ(ctx->GrooveZellen[g - kDrumFrom][9], 10);
        EXPECT_EQ(ctx->GrooveZellen[g - kDrumFrom][10], 0);
        EXPECT_EQ(ctx->GrooveZellen[g - kDrumFrom][15], 0);
        bool kit = false;
        // The kit message is recognised by its title slot 248; the EditionKind::Kolbo case expects
        // none.
        for (const Message& m : env.messageLog) kit = kit || m.titleSlot == 248;
        EXPECT_EQ(kit, oneCase.kitMessage);
        if (kit) {
            // The first logged message carries the name line framed by CR LF pairs.
            EXPECT_NE(env.messageLog[0].text.find("\r\nRilo Yaxo\r\n"), std::string::npos);
        }
    }
}

TEST_F(MixFormatTest, AcceptanceByEditionAndIdentifier) {
    std::vector<uint8_t> rilo3, rilo4;
    {
        auto a = ctxRef(EditionKind::Rilo3);
        a->PlatzierungEinfuegen(0, 0, 5);
        setRow(*a, 7300, 2, 1);
        // Groove row 7300 on track 32, with pan and volume set for 32 and 33, so the 32-into-48
        // read can show them moving by 16.
        a->PlatzierungEinfuegen(32, 128, 7300);
        a->Header.Pan[32] = 11;
        a->Header.Pan[33] = 22;
        a->Header.Lautstaerke[32] = 333;
        rilo3 = testing::inStore(*a);
        auto b = ctxRef(EditionKind::Rilo4);
        rilo4 = testing::inStore(*b);
    }
    struct Case {
        const char* name;
        EditionKind art;
        std::vector<uint8_t> fileText;
        ReadStatus status;
        int reportSlot;
    };
    auto up = rilo3;
    // Byte 2 is the third byte of the leading little-endian i32, so the identifier's high 16-bit
    // word becomes non-zero while its low word stays valid.
    up[2] = 1;
    OldOptions alt;
    alt.id = 2185;
    const Case cases[] = {
        {"own", EditionKind::Rilo3, rilo3, ReadStatus::Complete, 0},
        {"own 48", EditionKind::Rilo4, rilo4, ReadStatus::Complete, 0},
        {"32 tracks into 48", EditionKind::Rilo4, rilo3, ReadStatus::Complete, 0},
        {"48 tracks into 32", EditionKind::Rilo3, rilo4, ReadStatus::Refused, 7},
        {"other edition's old format", EditionKind::Rilo3, buildOldMix(alt), ReadStatus::Refused, 7},
        {"first generation", EditionKind::Rilo3, buildFirstGeneration(2568, 2568, "  Hello  "), ReadStatus::Refused, 170},
        {"high word set", EditionKind::Rilo3, up, ReadStatus::Refused, 7},
        {"empty", EditionKind::Rilo3, {}, ReadStatus::Refused, 7},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        env = Environment{};
        auto ctx = ctxRef(f.art);
        // A placement on track 5 and the title "mine" mark the prior song: a refused read must
        // keep both, an accepted one clears track 5.
        ctx->PlatzierungEinfuegen(5, 64, 5);
        ctx->Header.Titel = "mine";
        ReadResult r = testing::fromStore(*ctx, f.fileText);
        EXPECT_EQ(r.status, f.status);
        if (f.reportSlot == 0) {
            EXPECT_TRUE(r.reachedEnd);
            EXPECT_TRUE(env.messageLog.empty());
            EXPECT_EQ(ctx->Spuren[5].Anzahl, 0);
            continue;
        }
        EXPECT_FALSE(r.reachedEnd);
        ASSERT_EQ(env.messageLog.size(), 1u);
        EXPECT_EQ(env.messageLog[0].slots.front(), f.reportSlot);
        // Reports with slot 7 come with title slot 2; the first-generation report, slot 170, comes
        // with 153.
        EXPECT_EQ(env.messageLog[0].titleSlot, f.reportSlot == 7 ? 2 : 153);
        if (f.reportSlot == 170) {
            // The first-generation title "  Hello  " appears trimmed between slots 170 and 171.
            EXPECT_EQ(env.messageLog[0].text, "<170>Hello<171>");
        }
        EXPECT_EQ(ctx->Spuren[5].Anzahl, 1);  // untouched
        EXPECT_EQ(ctx->Header.Titel, "mine");
    }
    auto ctx = ctxRef(EditionKind::Rilo4);
    setRow(*ctx, 7300, 2, 1);  // the same groove is present: it keeps its number
    testing::fromStore(*ctx, rilo3);
    // A 32-track file in the 48-track edition: track 32 and its header values move to 48, index 33
    // moves to 49, and the vacated index 32 holds 128.
    EXPECT_EQ(ctx->Spuren[48].Anzahl, 1);
    EXPECT_EQ(ctx->Spuren[48].Slots[0].SampleNr, 7300);
    EXPECT_EQ(ctx->Spuren[32].Anzahl, 0);
    EXPECT_EQ(ctx->Header.Pan[48], 11);
    EXPECT_EQ(ctx->Header.Pan[49], 22);
    EXPECT_EQ(ctx->Header.Lautstaerke[48], 333);
    EXPECT_EQ(ctx->Header.Pan[32], 128);
}

TEST_F(MixFormatTest, FirstGenerationTitleInBothStringForms) {
    // The second identifier field selects one of the two string forms; both 2568 and 2567 yield
    // "Song".
    for (uint16_t id2 : {2568, 2567}) {
        StoreSource q(buildFirstGeneration(2567, id2, "Song"));
        EXPECT_EQ(firstGenerationTitle(q), "Song");
    }
    // A plain string of 400 or more bytes is out of range.
    StoreSource lang(buildFirstGeneration(2570, 1, std::string(400, 'a')));
    EXPECT_EQ(firstGenerationTitle(lang), "");
    // A short file ends both record runs early.
    StoreSource brief(Bytes{}.i16(2569).i16(0).b);
    EXPECT_EQ(firstGenerationTitle(brief), "");
}

// --- damaged files -----------------------------------------------------------------------

TEST_F(MixFormatTest, MissingEndMarkerKeepsPlacementsAndReportsPartial) {
    auto a = ctxRef(EditionKind::Rilo3);
    a->PlatzierungEinfuegen(0, 0, 5);
    a->PlatzierungEinfuegen(3, 64, 5);
    auto bytes = testing::inStore(*a);
    // Drops exactly the 4-byte end marker.
    bytes.resize(bytes.size() - 4);
    auto b = ctxRef(EditionKind::Rilo3);
    ReadResult r = testing::fromStore(*b, bytes);
    EXPECT_FALSE(r.reachedEnd);
    EXPECT_EQ(r.status, ReadStatus::Partial);
    EXPECT_EQ(b->Spuren[3].Anzahl, 1);
    // The partial song counts as changed, and the single message uses slot 7.
    EXPECT_TRUE(b->MixGeaendert);
    ASSERT_EQ(env.messageLog.size(), 1u);
    EXPECT_EQ(env.messageLog[0].slots, std::vector<int>{7});
}

TEST_F(MixFormatTest, TruncationAtEveryOffsetNeverYieldsMoreThanTheFileHeld) {
    auto a = ctxRef(EditionKind::Rilo3);
    // Six placements: track i % 3, tick i * 128, sample 2005 for even i and 5 for odd i, so tracks
    // 0 to 2 hold two each.
    for (int i = 0; i < 6; ++i) a->PlatzierungEinfuegen(i % 3, i * 128, i % 2 ? 5 : 2005);
    a->Spuren[1].Slots[0].Rechts = 3;
    a->Header.Titel = "title";
    auto bytes = testing::inStore(*a);
    auto b = ctxRef(EditionKind::Rilo3);
    // Every proper prefix, from empty up to one byte short, is read into the same context b; none
    // may reach the end.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> brief(bytes.begin(), bytes.begin() + static_cast<long>(n));
        ReadResult r = testing::fromStore(*b, brief);
        ASSERT_FALSE(r.reachedEnd) << n;
        int32_t total = 0;
        for (int32_t t = 0; t <= b->ed().LetzteSpur; ++t) {
            const Spur& s = b->Spuren[t];
            ASSERT_LE(s.Anzahl, a->Spuren[t].Anzahl) << n;
            // Each track stays terminated: the slot after the last kept one has Pos -1.
            ASSERT_EQ(s.Slots[s.Anzahl].Pos, -1);
            // Kept slots equal the original's at the same index, so a prefix yields a prefix of
            // each track and never a shifted or invented entry.
            for (int32_t i = 0; i < s.Anzahl; ++i) ASSERT_EQ(s.Slots[i], a->Spuren[t].Slots[i]) << n;
            total += s.Anzahl;
        }
        ASSERT_LE(total, 6);
    }
}

TEST_F(MixFormatTest, MixStringLimitsAndResync) {
    {
        // 16540 is above the accepted string length: the reader returns "" and has consumed only
        // the 2-byte length.
        StoreSource q(Bytes{}.i16(16540).raw("abcdef").b);
        MixReader r(q);
        EXPECT_EQ(MixTextLesen(r), "");
        EXPECT_EQ(r.pos(), 2u);
    }
    {
        // The length is one short: the reader finds the 0x01 byte by byte.
        StoreSource q(Bytes{}.i16(4).raw("abc").u8(0).u8(1).raw("Z").b);
        MixReader r(q);
        EXPECT_EQ(MixTextLesen(r), "abc");
        // After the resync the reader stands right after the 0x01, at 'Z'.
        EXPECT_EQ(r.u8(), 'Z');
    }
    {
        StoreSource q(Bytes{}.i16(6).raw("ab").b);  // runs past the end
        MixReader r(q);
        EXPECT_EQ(MixTextLesen(r), "");
        // broken() stays set so later reads can tell that the data ran out.
        EXPECT_TRUE(r.broken());
    }
    std::vector<uint8_t> out;
    // Writing accepts 16537 characters and refuses 16538, so the write limit lies below the 16540
    // the reader rejects.
    EXPECT_TRUE(MixTextSchreiben(out, std::string(16537, 'a')));
    EXPECT_FALSE(MixTextSchreiben(out, std::string(16538, 'a')));
}

// One crafted track-0 block, the placement count track 0 must end up with, and the expected
// status.
struct Corruption {
    const char* name;
    std::function<void(Bytes&)> track0;  // writes track 0's block
    int32_t anzahl;                     // placements kept on track 0
    ReadStatus status;
};

// Files whose track 0 is crafted; track 1 holds one placement that must still be found.
TEST_F(MixFormatTest, CraftedTrackValuesAreValidated) {
    // The base file has one placement on track 1 at tick 64 and none on track 0.
    auto a = ctxRef(EditionKind::Rilo3);
    a->PlatzierungEinfuegen(1, 64, 5);
    auto base = testing::inStore(*a);
    // Locate the block-length field: 33 blocks of 5 bytes, one of them 12.
    size_t fieldText = base.size() - 4 - (4 + 32 * 5 + 12);
    ASSERT_EQ(u32At(base, fieldText), 4u + 32 * 5 + 12);
    // head is everything before the block-length field; tail skips that field (4) and track 0's
    // empty 5-byte block, keeping track 1's block, the other blocks and the end marker.
    std::vector<uint8_t> head(base.begin(), base.begin() + static_cast<long>(fieldText));
    std::vector<uint8_t> tail(base.begin() + static_cast<long>(fieldText + 4 + 5), base.end());

    // Short entries store the position as ~tick. Row 0 and sample 30000 are dropped, so only the
    // ~16 entry survives; the entry at 127880 is dropped; out of order keeps 2 of 3; equal
    // neighbours drop the duplicate yet stay Complete; 2600 entries are cut to 2500.
    const Corruption cases[] = {
        {"negative count", [](Bytes& b) { b.u8(1).i32(-1); }, 0, ReadStatus::Partial},
        {"row 0 and past the table", [](Bytes& b) { b.u8(1).i32(3).u8(0).i32(~0).i16(0).u8(3).i32(~8).i16(30000).u8(0).i32(~16).i16(5); }, 1, ReadStatus::Partial},
        {"long position past the last bar", [](Bytes& b) { b.u8(1).i32(2).u8(0).i32(127880).i16(5).i32(0).i32(0).i16(1).u8(0).i32(~8).i16(5); }, 1, ReadStatus::Partial},
        {"out of order", [](Bytes& b) { b.u8(1).i32(3).u8(0).i32(~64).i16(5).u8(0).i32(~0).i16(5).u8(0).i32(~64).i16(5); }, 2, ReadStatus::Partial},
        {"equal neighbours", [](Bytes& b) { b.u8(1).i32(2).u8(0).i32(~64).i16(5).u8(0).i32(~64).i16(5); }, 1, ReadStatus::Complete},
        {"more than 2500", [](Bytes& b) {
             b.u8(1).i32(2600);
             for (int i = 0; i < 2600; ++i) b.u8(0).i32(~(i * 8)).i16(5);
         }, 2500, ReadStatus::Partial},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(f.name);
        Bytes trk;
        f.track0(trk);
        std::vector<uint8_t> fileText = head;
        // The rebuilt length: the field (4), the crafted block, 32 blocks of 5 bytes and track 1's
        // 12 bytes, written little-endian as u32At reads it.
        uint32_t b = static_cast<uint32_t>(4 + trk.b.size() + 32 * 5 + 12);
        for (int i = 0; i < 4; ++i) fileText.push_back(static_cast<uint8_t>(b >> (8 * i)));
        fileText.insert(fileText.end(), trk.b.begin(), trk.b.end());
        fileText.insert(fileText.end(), tail.begin(), tail.end());
        env = Environment{};
        auto ctx = ctxRef(EditionKind::Rilo3);
        ReadResult r = testing::fromStore(*ctx, fileText);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(ctx->Spuren[0].Anzahl, f.anzahl);
        // Whatever is kept stays in strictly increasing order.
        for (int32_t i = 1; i < ctx->Spuren[0].Anzahl; ++i)
            EXPECT_LT(ctx->Spuren[0].Slots[i - 1].Pos, ctx->Spuren[0].Slots[i].Pos);
        // When the reader reaches the end, track 1's placement must still be found, so dropping
        // bad entries leaves the reader on the next block.
        if (f.anzahl >= 0 && r.reachedEnd) {
            ASSERT_EQ(ctx->Spuren[1].Anzahl, 1);
            EXPECT_EQ(ctx->Spuren[1].Slots[0].Pos, 64);
        }
    }
}

// --- class 2 ------------------------------------------------------------------------------

TEST_F(MixFormatTest, GroovesAreReusedOrAddedButNeverOverwritten) {
    auto a = ctxRef(EditionKind::Rilo3);
    setRow(*a, 7200, 10, 1, "Beat", "One");
    // The last cell, 9, is what the later case changes.
    a->GrooveZellen[0] = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9};
    a->PlatzierungEinfuegen(32, 0, 7200);
    auto bytes = testing::inStore(*a);

    // An equal groove (names without case) keeps its number.
    auto b = ctxRef(EditionKind::Rilo3);
    // The same cells in row 200, which belongs to 7400 as row 0 belongs to 7200; the names match
    // only when case is ignored.
    setRow(*b, 7400, 10, 1, "BEAT", "one");
    b->GrooveZellen[200] = a->GrooveZellen[0];
    EXPECT_EQ(testing::fromStore(*b, bytes).status, ReadStatus::Complete);
    EXPECT_EQ(b->Spuren[32].Slots[0].SampleNr, 7400);
    // Reusing an existing groove leaves the library unchanged.
    EXPECT_FALSE(b->BibliothekGeaendert);

    // Different cells: the first free entry is filled.
    auto c = ctxRef(EditionKind::Rilo3);
    setRow(*c, 7200, 10, 1, "Beat", "One");
    // Clearing cell 15 makes row 7200 differ from the file's groove, so it is not reused.
    c->GrooveZellen[0][15] = 0;
    EXPECT_EQ(testing::fromStore(*c, bytes).status, ReadStatus::Complete);
    // 7201 is the first free row after 7200; it gets zustand 10, Gruppe 11, one bar at TaktBreite
    // and the file's cells, and the library is marked changed.
    EXPECT_EQ(c->Spuren[32].Slots[0].SampleNr, 7201);
    EXPECT_EQ(c->library.zustand(7201), 10);
    EXPECT_EQ(c->library.Gruppe[7201], 11);
    EXPECT_EQ(c->library.Takte[7201], 1);
    EXPECT_EQ(c->library.Breite[7201], c->TaktBreite);
    EXPECT_EQ(c->GrooveZellen[1][15], 9);
    EXPECT_TRUE(c->BibliothekGeaendert);

    // Only the last row free: it takes the groove (the search reaches it, so must the fill).
    auto e = ctxRef(EditionKind::Rilo3);
    // Rows kDrumFrom to kDrumTo - 1 are taken, leaving kDrumTo as the only free row.
    for (int32_t n = kDrumFrom; n < kDrumTo; ++n) setRow(*e, n, 2, 1, "x");
    EXPECT_EQ(testing::fromStore(*e, bytes).status, ReadStatus::Complete);
    EXPECT_EQ(e->Spuren[32].Slots[0].SampleNr, kDrumTo);
    EXPECT_EQ(e->library.zustand(kDrumTo), 10);
    EXPECT_EQ(e->GrooveZellen[kDrumTo - kDrumFrom][15], 9);

    // Every entry in use: the placement is dropped and nothing changes.
    auto d = ctxRef(EditionKind::Rilo3);
    // Every row, kDrumTo included, is taken.
    for (int32_t n = kDrumFrom; n <= kDrumTo; ++n) setRow(*d, n, 2, 1, "x");
    ReadResult r = testing::fromStore(*d, bytes);
    EXPECT_TRUE(r.reachedEnd);
    // The file is read to its end, but the dropped placement makes the status Partial.
    EXPECT_EQ(r.status, ReadStatus::Partial);
    EXPECT_EQ(d->Spuren[32].Anzahl, 0);
    EXPECT_EQ(d->library.zustand(kDrumTo), 2);
    // Existing rows keep their names and zustand: nothing is overwritten.
    EXPECT_EQ(d->library.Name[7200], "x");
    EXPECT_EQ(d->library.Name[kDrumTo], "x");
    EXPECT_TRUE(d->MixGeaendert);
}

// --- info readers ------------------------------------------------------------------------

TEST_F(MixFormatTest, InfoReadersWorkOnTheFirst516Bytes) {
    auto ctx = ctxRef(EditionKind::Rilo3);
    ctx->Header.Titel = "My Song";
    ctx->Header.Autor = "Me";
    // Writes to disk so that the readers taking a path can open the file.
    MixDateiSchreiben(*ctx, "c:\\a.mix", 0);
    EXPECT_EQ(MixTitelLesen("c:\\a.mix"), "My Song");
    EXPECT_EQ(MixAutorLesen("c:\\a.mix"), "Me");
    EXPECT_EQ(MixFormatName("c:\\a.mix"), "Rilo Yaxo3");

    // A 600-character title pushes the title's end beyond the window, so both title and composer
    // read as "-".
    ctx->Header.Titel = std::string(600, 't');
    MixDateiSchreiben(*ctx, "c:\\b.mix", 0);
    EXPECT_EQ(MixTitelLesen("c:\\b.mix"), "-");
    EXPECT_EQ(MixAutorLesen("c:\\b.mix"), "-");

    ctx->Header.Titel = std::string(300, 't');
    ctx->Header.Autor = std::string(400, 'c');
    // The 400-character composer is cut to the 176 characters that fit inside the window.
    MixDateiSchreiben(*ctx, "c:\\c.mix", 0);
    // Window: 500 bytes from 16; the title string ends at 16 + 300 + 21 + 2, the composer begins 2 later.
    EXPECT_EQ(MixAutorLesen("c:\\c.mix"), std::string(500 - (300 + 20 + 2 + 2), 'c'));

    struct IdCase {
        uint16_t id;
        const char* name;
    };
    // Each known 16-bit identifier maps to a format name; an unknown one gives "".
    for (IdCase f : {IdCase{2185, "Murla/Vimsa Yaxo2"}, IdCase{2566, "Rilo Yaxo1"}, IdCase{2581, "Yaxo SE 1"},
                     IdCase{9587, "Kolbo Style/Pelmo Yaxo"}, IdCase{10586, "Yaxo SE 2"}, IdCase{11585, "Rilo Yaxo4"},
                     IdCase{1, ""}}) {
        // Only the two identifier bytes are needed to name the format.
        StoreSource q(Bytes{}.i16(f.id).b);
        EXPECT_EQ(MixFormatName(q), f.name);
    }
    // An absent file names no format, and reading it gives Missing without reaching the end.
    EXPECT_EQ(MixFormatName("c:\\missing.mix"), "");
    ReadResult absentValue = MixDateiLesen(*ctx, "c:\\missing.mix", "");
    EXPECT_FALSE(absentValue.reachedEnd);
    EXPECT_EQ(absentValue.status, ReadStatus::Missing);

    testing::writeFile("c:\\old.mix", buildFirstGeneration(2568, 2568, "Hidden"));
    // A first-generation file is named in the dialog, but its title and composer show "-" although
    // the file holds the title "Hidden".
    MixDialogInfo info = MixInfoForDialog("c:\\old.mix");
    EXPECT_EQ(info.format, "Kolbo Yaxo1");
    EXPECT_EQ(info.title, "-");
    EXPECT_EQ(info.composer, "-");
}

// --- save failures -----------------------------------------------------------------------

class NthWriteFails : public ByteSink {
  public:
    // n is the number of the write that fails.
    NthWriteFails(sys::FileHandle h, int n) : file_(h), rest_(n) {}
    // Counts down before writing: with n = 1 the first write fails, with n = 4 writes 1 to 3 go
    // through and the 4th fails; a failing call never reaches the file.
    bool writeOut(const void* p, size_t n) override { return --rest_ > 0 && file_.writeOut(p, n); }

  private:
    FileSink file_;
    int rest_;
};

// Passes writes through; after the given write, runs a side effect (a sample file shrinking).
class AfterWriting : public ByteSink {
  public:
    // f is the side effect run once the nth write is done.
    AfterWriting(sys::FileHandle h, int n, std::function<void()> f) : file_(h), rest_(n), f_(std::move(f)) {}
    bool writeOut(const void* p, size_t n) override {
        bool ok = file_.writeOut(p, n);
        // Runs f when the counter reaches zero, right after the nth write; later writes take rest_
        // below zero, so f is not run again, and each write's own result is returned unchanged.
        if (--rest_ == 0) f_();
        return ok;
    }

  private:
    FileSink file_;
    int rest_;
    std::function<void()> f_;
};

TEST_F(MixFormatTest, FailedSavesLeaveTheOldFileAndNoTempFile) {
    auto ctx = ctxRef(EditionKind::Rilo3);
    std::string sample = "c:\\s\\one.wav";
    testing::writeFile(sample, std::string(40000, 's'));
    // The imported and placed sample gives the save 40000 bytes of sample data to copy.
    ctx->PlatzierungEinfuegen(1, 0, SampleImportieren(*ctx, sample, "one", "", 0, 12));
    testing::writeFile("c:\\songs\\keep.mix", std::string("old contents"));
    auto alt = testing::readFile("c:\\songs\\keep.mix");
    // True when the folder holds just one entry and it still has the old contents, so neither a
    // temp file nor a partial save remains.
    auto onlyOldFile = [&] {
        auto listPos = sys::listFolder("c:\\songs\\*");
        return listPos.size() == 1 && testing::readFile("c:\\songs\\keep.mix") == alt;
    };
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // n = 1 to 4 makes each of the first four writes fail in turn.
        ctx->svc.fileSink = [n](int32_t h) { return std::make_unique<NthWriteFails>(h, n); };
        EXPECT_FALSE(MixDateiSchreiben(*ctx, "c:\\songs\\keep.mix", -1));
        EXPECT_TRUE(onlyOldFile());
    }
    // The sample file shrinks while it is copied: the save fails instead of writing a short copy.
    ctx->svc.fileSink = [&](int32_t h) {
        return std::make_unique<AfterWriting>(h, 3, [&] {
            // After the third write the sample file shrinks to 10 bytes.
            std::filesystem::resize_file(*sys::toNative(sample), 10);
        });
    };
    EXPECT_FALSE(MixDateiSchreiben(*ctx, "c:\\songs\\keep.mix", -1));
    EXPECT_TRUE(onlyOldFile());
    // Restores the sample and the ordinary file sink for the cases that follow.
    testing::writeFile(sample, std::string(40000, 's'));
    ctx->svc.fileSink = fileSinkOn;

    // A title too long to read back is refused instead of shifting the rest of the file.
    ctx->Header.Titel = std::string(16540, 'x');
    EXPECT_FALSE(MixDateiSchreiben(*ctx, "c:\\songs\\keep.mix", 0));
    EXPECT_TRUE(onlyOldFile());
    ctx->Header.Titel = "ok";

    // A folder that cannot hold files (here: a file in its place).
    testing::writeFile("c:\\blocked", std::string("x"));
    EXPECT_FALSE(MixDateiSchreiben(*ctx, "c:\\blocked\\keep.mix", 0));

    // With everything restored the save succeeds and replaces the old contents.
    EXPECT_TRUE(MixDateiSchreiben(*ctx, "c:\\songs\\keep.mix", -1));
    EXPECT_NE(testing::readFile("c:\\songs\\keep.mix"), alt);
}

}  // namespace
}  // namespace yx::song
