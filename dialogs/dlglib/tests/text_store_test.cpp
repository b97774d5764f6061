/*
 * Tests for the text store: DLG_SetKey routing keys to captions, control text tables, filters and
 * the dialog font; the two placeholder formatters; result retrieval; and the stored names and
 * flags. Every case works on the one global state. The fixture resets it before and after each
 * test, so no test sees another's texts and the dialog font handle is released.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/dlglib/dlglib.h"
#include "platform/gui/draw/gdi.h"

namespace yx::dlglib {
namespace {

class TextStore : public ::testing::Test {
  protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }
    // Flattens a slot's control texts into (id, text) pairs so a whole table can be compared in
    // one EXPECT_EQ.
    static std::vector<std::pair<int, std::string>> table(int slot) {
        std::vector<std::pair<int, std::string>> out;
        for (const ControlText& c : state().tables[slot]) out.emplace_back(c.id, c.text);
        return out;
    }
};

TEST_F(TextStore, KeysMatchByPrefixInTableOrderAndAppendToTheirTables) {
    DLG_SetKey("DLG_LM_CAPTIONxyz", "Load mix");
    // setKey compares prefixes byte for byte, so this lower-case key matches no row and the save
    // caption stays empty.
    DLG_SetKey("dlg_SM_CAPTION", "ignored: the match is case-sensitive");
    DLG_SetKey("DLG_UNKNOWN", "ignored");
    // Repeating a key appends a second entry rather than replacing the first. The title key goes
    // to both the load and save tables, as the next checks show.
    DLG_SetKey("DLG_XM_EDITTITEL", "Title?");
    DLG_SetKey("DLG_XM_EDITTITEL", "Song title");
    // The space key keeps its template in state and puts a one-space text for kDiskSpace into the
    // export table.
    DLG_SetKey("DLG_SE_DISKDISPLAY", "##NUM_DISKSPACE## MB");
    DLG_SetKey("DLG_SE_STATICFILE", "Size:");
    DLG_SetKey("DLG_LI_CHECK_AUTO", "Play at once");
    EXPECT_EQ(state().captions[kLoadSlot], "Load mix");
    EXPECT_EQ(state().captions[kSaveSlot], "");
    using T = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(table(kLoadSlot), (T{{kTitle, "Title?"}, {kTitle, "Song title"}}));
    EXPECT_EQ(table(kSaveSlot), (T{{kTitle, "Title?"}, {kTitle, "Song title"}}));
    EXPECT_EQ(table(kExportSlot), (T{{kDiskSpace, " "}, {kFileCaption, "Size:"}}));
    EXPECT_EQ(table(kImportSlot), (T{{kAutoPlay, "Play at once"}}));
    EXPECT_EQ(state().diskSpaceTemplate, "##NUM_DISKSPACE## MB");
    // Texts are cut to 255 characters; a 33rd entry is dropped.
    for (int i = 2; i < 32; ++i) DLG_SetKey("DLG_LM_STATICLIST", std::string(300, 'a' + i % 26).c_str());
    // The load table already holds the two title entries, so these 30 more reach the 32-entry
    // limit.
    ASSERT_EQ(state().tables[kLoadSlot].size(), 32u);
    EXPECT_EQ(state().tables[kLoadSlot].back().text.size(), 255u);
    // append logs and drops anything past the limit, so the size stays 32 and the last text is
    // still the 255-character one.
    DLG_SetKey("DLG_LM_STATICLIST", "33rd");
    EXPECT_EQ(state().tables[kLoadSlot].size(), 32u);
    EXPECT_NE(state().tables[kLoadSlot].back().text, "33rd");
}

TEST_F(TextStore, FiltersBecomeDoubleNulListsAndEntries) {
    DLG_SetKey("DLG_LI_FILEFILTER", "A|*.a|B|*.b");
    const auto& f = state().filters[kImportSlot];
    // Each '|' became a NUL and the zero-filled rest supplies the second terminating NUL: 11
    // characters plus two NULs gives 13 bytes.
    EXPECT_EQ(std::memcmp(f.data(), "A\0*.a\0B\0*.b\0\0", 13), 0);
    EXPECT_EQ(filterEntries(kImportSlot),
              (std::vector<filedialog::FilterEntry>{{"A", "*.a"}, {"B", "*.b"}}));
    // A filter of 300 characters keeps 254 and still ends in two NULs.
    DLG_SetKey("DLG_SE_FILEFILTER", ("W|" + std::string(298, 'x')).c_str());
    // Of the 300 characters, 254 are kept: "W", a NUL, then 252 x's. Bytes 254 and 255 are left
    // zero.
    EXPECT_EQ(std::strlen(state().filters[kExportSlot].data() + 2), 252u);
    EXPECT_EQ(state().filters[kExportSlot][254], '\0');
    EXPECT_EQ(state().filters[kExportSlot][255], '\0');
}

TEST_F(TextStore, FontKeysFollowTheLargeFontsFlag) {
    const struct {
        uint8_t large;
        std::vector<std::pair<const char*, const char*>> keys;
        std::string face;
        int32_t height, weight;
    } cases[] = {
        {0, {{"DLG_FONT_HEIGHT", "20"}, {"DLG_FONT_WEIGHT", "400"}, {"DLG_FONT_NAME", "DejaVu Sans"}}, "DejaVu Sans", 14, 700},
        {0, {{"DLG_FONT_HEIGHT", "20"}}, "Arial", 20, 700},
        {0, {{"DLG_FONT_HEIGHT", "20"}, {"DLG_FONT_WEIGHT", "400x"}}, "Arial", 20, 400},
        {1, {{"DLG_FONT_HEIGHT", "20"}, {"DLG_LARGEFONT_HEIGHT", "24"}}, "Arial", 24, 700},
        {1, {{"DLG_FONT_NAME", "Other"}}, "Arial", 14, 700},
        {0, {{"DLG_LARGEFONT_WEIGHT", "100"}}, "Arial", 14, 700},
    };
    for (const auto& c : cases) {
        resetState();
        // The test expects only c.large back, so the 0x100 bit is not kept.
        EXPECT_EQ(SetDlgLargeFonts(c.large | 0x100), c.large);
        for (auto [k, v] : c.keys) EXPECT_EQ(DLG_SetKey(k, v), 0);
        EXPECT_EQ(state().fontFace, c.face);
        EXPECT_EQ(state().fontHeight, c.height);
        EXPECT_EQ(state().fontWeight, c.weight);
    }
    EXPECT_EQ(SetDlgFont("Arial", 14, 700), 1);
    EXPECT_NE(state().DialogFont, 0);
}

TEST_F(TextStore, SpaceAndStatisticsPlaceholders) {
    // An unknown placeholder such as ##OTHER## is dropped by FormatSpaceText, not kept.
    EXPECT_EQ(FormatSpaceText("Free: ##NUM_DISKSPACE## MB##OTHER##!", 512), "Free: 512 MB!");
    EXPECT_EQ(FormatSpaceText("##NUM_FILESPACE## MB", -3), "-3 MB");
    // A single "##" has no closing marker, so the text is copied unchanged.
    EXPECT_EQ(FormatSpaceText("open ## end", 1), "open ## end");
    MixInfoRecord r;
    r.formatWord = 2566;
    r.tempo = 140;
    r.normalInstruments = 7;
    r.importedInstruments = 0;
    r.hours = 1, r.minutes = 2, r.seconds = 50;
    r.kitCounts[3] = 4;
    r.kitNames[3] = "Kit";
    r.machine = "PC";
    const struct {
        const char* templ;
        int kit;
        std::string out;
    } cases[] = {
        {"Tempo: ##NUM_BPM## BPM, play time ##NUM_HOURS##:##NUM_MINUTES##:##NUM_SECONDS##", 0,
         "Tempo: 140 BPM, play time 01:02:50"},
        {"##UNKNOWN## stays, ##NUM_NORMAL_INS## normal", 0, "##UNKNOWN## stays, 7 normal"},
        {"Imported: ##NUM_IMPORT_INS##", 0, ""},
        {"##TXT_SK_INS##: ##NUM_SK_INS##", 3, "Kit: 4"},
        {"##TXT_SK_INS##: ##NUM_SK_INS##", 2, ""},
        {"Made on ##TXT_MACHINE## ##NUM_DAY##.##NUM_MONTH##.##NUM_YEAR##", 0, "Made on PC 00.00.00"},
    };
    // A zero imported count, or a kit whose count is zero, makes the whole line empty; date fields
    // left at zero print as "00".
    for (const auto& c : cases) EXPECT_EQ(FormatStatsLine(c.templ, r, c.kit), c.out) << c.templ;
}

TEST_F(TextStore, ResultsComeBackWithQuotesInPlaceOfSingleNuls) {
    char out[kResultSize];
    auto put = [](std::string_view bytes) {
        state().DialogResult.fill(0);
        std::memcpy(state().DialogResult.data(), bytes.data(), bytes.size());
    };
    put("c:\\mix\\a.mix");
    DLG_GetResult(out);
    EXPECT_STREQ(out, "c:\\mix\\a.mix");
    // The 17 bytes hold a directory and two names separated by single NULs and ended by a double
    // NUL. The single NULs come back as quotes.
    put(std::string_view("dir\0a.wav\0b.wav\0\0", 17));
    DLG_GetResult(out);
    EXPECT_STREQ(out, "dir\"a.wav\"b.wav");
    // Reading again gives the same text, so the result is not consumed by a read.
    DLG_GetResult(out);
    EXPECT_STREQ(out, "dir\"a.wav\"b.wav");
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // The return is the full length 15 (3+1+5+1+5), while only four characters and a terminator
    // fit in the buffer.
    EXPECT_EQ(DLG_GetResultN(small, 5), 15);
    EXPECT_STREQ(small, "dir\"");
    put("");
    DLG_GetResult(out);
    EXPECT_STREQ(out, "");
    // A result filling the whole buffer stays terminated.
    state().DialogResult.fill('x');
    // With no NUL anywhere in the result, the copy stops one short of the buffer so that it can be
    // terminated.
    EXPECT_EQ(DLG_GetResultN(out, sizeof out), static_cast<int32_t>(kResultSize - 1));
}

TEST_F(TextStore, NamesAndFlagsAreKeptAndCut) {
    char out[256];
    // 400 characters are cut to 255.
    SetMixSongName(std::string(400, 's').c_str());
    GetMixSongName(out);
    EXPECT_EQ(std::strlen(out), 255u);
    SetDlgDefaultFile("c:\\mix\\a.mix");
    GetDlgDefaultFile(out);
    EXPECT_STREQ(out, "c:\\mix\\a.mix");
    EXPECT_EQ(SetSavePlusSave(1), 1);
    EXPECT_EQ(GetSavePlusSave(), 1);
    EXPECT_EQ(SetLoadAutoPlay(1), 1);
    EXPECT_EQ(GetLoadAutoPlay(), 1);
    EXPECT_EQ(SetWaveExportSize(12), 12);
    // With no dialog open, closing returns 0 and leaves the dialog kind at 0.
    EXPECT_EQ(DLG_CloseExternal(), 0);
    EXPECT_EQ(state().OpenDialogKind, 0);
}

}  // namespace
}  // namespace yx::dlglib
