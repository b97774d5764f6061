/*
 * Tests how saving a mix embeds sample files and how reading one unpacks them into MixWavesOrdner.
 * EmbedTest gives each test a fresh context and samples folder. withList builds a saved empty song
 * with a chosen embedded list, and embeddedOnes reads that list back from the bytes after the end
 * marker. Other tests cover reuse of existing files by content, links in the extraction folder,
 * names that point outside it, free-space limits, and how SampleImportieren reuses library rows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/core/message_box.h"
#include "app/core/text_slots.h"
#include "app/song/mix_file.h"
#include "app/song/tests/song_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song {
namespace {

using testing::Bytes;
using testing::Environment;

class EmbedTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        ctx = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
        sys::createFolderTree(ctx->MixWavesOrdner);
    }
    // Returns the row number SampleImportieren gives; the tiny-file and fifo cases below show that
    // it returns 0 when the file is refused.
    int16_t importSample(const std::string& pfad, const std::string& content, const std::string& name) {
        testing::writeFile(pfad, content);
        return SampleImportieren(*ctx, pfad, name, "", 0, 12);
    }
    // Every native file below the root, relative to it.
    std::vector<std::string> allFiles() {
        std::vector<std::string> out;
        // Paths are made relative to the root and then sorted, as std::set_difference needs for
        // its before and after lists.
        for (const auto& e : std::filesystem::recursive_directory_iterator(root_.root()))
            if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), root_.root()).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A saved empty song whose embedded list is replaced by the given entries.
    std::vector<uint8_t> withList(const std::vector<std::pair<std::string, std::string>>& entryList) {
        auto emptyContext = testing::newContext(BuildEdition(EditionKind::Rilo3), env);
        auto b = testing::inStore(*emptyContext, -1);
        // A saved song ends with the embedded list's 32-bit count. Cutting those four bytes and
        // appending a new count and entries replaces the list.
        b.resize(b.size() - 4);  // n = 0
        Bytes listPos;
        listPos.i32(static_cast<int64_t>(entryList.size()));
        for (const auto& [pfad, dataBytes] : entryList)
            listPos.mixText(pfad).i32(static_cast<int64_t>(dataBytes.size())).raw(dataBytes);
        b.insert(b.end(), listPos.b.begin(), listPos.b.end());
        return b;
    }
    Environment env;
    std::unique_ptr<SongContext> ctx;
};

// The stored paths of a saved file's embedded list.
std::vector<std::pair<std::string, int32_t>> embeddedOnes(const std::vector<uint8_t>& fileText) {
    // Positions the reader just after the first occurrence of the four marker bytes, then reads
    // the count and each entry's path and size. The data is skipped by advancing the position by
    // the size, and reading stops once the reader is broken.
    StoreSource q(fileText);
    MixReader r(q);
    // Find the end marker that closes the track blocks.
    for (size_t i = 0; i + 4 <= fileText.size(); ++i) {
        if (fileText[i] == 0xA9 && fileText[i + 1] == 0x7A && fileText[i + 2] == 0x8A && fileText[i + 3] == 0x01) {
            r.setPos(i + 4);
            break;
        }
    }
    std::vector<std::pair<std::string, int32_t>> out;
    int32_t n = r.i32();
    for (int32_t k = 0; k < n && !r.broken(); ++k) {
        std::string p = MixTextLesen(r);
        int32_t g = r.i32();
        r.setPos(r.pos() + static_cast<uint64_t>(g));
        out.emplace_back(p, g);
    }
    return out;
}

// Two paths that differ only in case are embedded once. A file that no longer exists is still
// listed, with size 0.
TEST_F(EmbedTest, EachFileIsEmbeddedOnceAndMissingOnesAreEmpty) {
    testing::writeFile("c:\\s\\Kick.wav", std::string(5000, 'k'));
    for (int32_t n : {kUserFrom, kUserFrom + 1, kUserFrom + 2}) testing::setRow(*ctx, n, 99, 1);
    ctx->library.Pfad[kUserFrom] = "c:\\s\\Kick.wav";
    ctx->library.Pfad[kUserFrom + 1] = "C:\\S\\KICK.WAV";
    ctx->library.Pfad[kUserFrom + 2] = "c:\\s\\gone.wav";
    ctx->PlatzierungEinfuegen(0, 0, kUserFrom);
    ctx->PlatzierungEinfuegen(0, 128, kUserFrom + 1);
    ctx->PlatzierungEinfuegen(1, 0, kUserFrom + 2);
    auto listPos = embeddedOnes(testing::inStore(*ctx, -1));
    ASSERT_EQ(listPos.size(), 2u);
    EXPECT_EQ(listPos[0], (std::pair<std::string, int32_t>{"c:\\s\\Kick.wav", 5000}));
    EXPECT_EQ(listPos[1], (std::pair<std::string, int32_t>{"c:\\s\\gone.wav", 0}));
}

// kick.wav already holds AAAA. Equal content reuses that name, and other content goes to the first
// free numbered name. BBBB finds kick0 again on its second pass because the content matches. The
// files from earlier cases stay in place, so the order of the cases matters.
TEST_F(EmbedTest, ExistingFilesAreReusedOnlyWithEqualContent) {
    testing::writeFile("c:\\MIXWAVES\\kick.wav", std::string("AAAA"));
    struct Case {
        std::string dataBytes;
        std::string expected;
    };
    const Case cases[] = {{"AAAA", "kick.wav"}, {"BBBB", "kick0.wav"}, {"CCCC", "kick1.wav"}, {"BBBB", "kick0.wav"},
                           {"DDDDDD", "kick2.wav"}};
    for (const Case& f : cases) {
        EmbeddingMap nameMap;
        auto fileText = withList({{"c:\\any\\kick.wav", f.dataBytes}});
        StoreSource quelle(fileText);
        // The list starts right behind the end marker.
        size_t listPos = withList({}).size() - 4;
        ASSERT_TRUE(MixSamplesAuspacken(*ctx, quelle, listPos + 1, ctx->MixWavesOrdner, nameMap));
        // The map's lookup ignores case.
        ASSERT_NE(nameMap.locate("C:\\ANY\\KICK.WAV"), nullptr);
        EXPECT_EQ(*nameMap.locate("c:\\any\\kick.wav"), f.expected);
        auto content = testing::readFile("c:\\MIXWAVES\\" + f.expected);
        EXPECT_EQ(std::string(content.begin(), content.end()), f.dataBytes);
    }
}

// The extraction folder may have come from elsewhere with links in it: a name that is a link
// is passed over like a file of other content, and what it names stays as it was. When the
// folder itself, or a folder on its way, is a link, nothing is stored (or made) through it and
// the user is told which folder.
TEST_F(EmbedTest, EmbeddedSamplesNeverGoThroughALinkInTheFolder) {
    namespace fs = std::filesystem;
    const std::string sample = "RIFF sample bytes";
    enum class Place { Name, Folder, OnTheWay };  // where the link sits
    struct Case {
        const char* what;
        const char* target;  // below the root; nullptr: no link, the name is free
        bool folder;
        const char* outsideBytes;  // nullptr: the link names nothing
        Place place = Place::Name;
    };
    const Case cases[] = {{"a link to a file of the same content", "home/kick.wav", false, "RIFF sample bytes"},
                          {"a link to a file of other content", "home/kick.wav", false, "the user's own"},
                          {"a link to a missing file", "home/new.wav", false, nullptr},
                          {"a link to a folder", "home", true, nullptr},
                          {"no link, the name free", nullptr, false, nullptr},
                          {"the samples folder a link to a folder outside", "home", true, nullptr, Place::Folder},
                          {"a folder on its way a link to a folder outside", "home", true, nullptr, Place::OnTheWay}};
    // The samples folder sits two levels below the root so that either work or MIXWAVES can be
    // made a link.
    ctx->MixWavesOrdner = "c:\\work\\MIXWAVES\\";  // a folder on its way to link
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // home and work are rebuilt for each case, so no link or file from an earlier case
        // remains.
        fs::remove_all(root_.native("home"));
        fs::remove_all(root_.native("work"));
        fs::create_directories(root_.native("home"));
        if (c.place == Place::Name) sys::createFolderTree(ctx->MixWavesOrdner);
        if (c.outsideBytes) root_.writeNative(c.target, c.outsideBytes);
        // The link replaces the samples folder itself, the folder above it, or the kick.wav name,
        // depending on the case.
        const std::string link = c.place == Place::Folder     ? root_.native("work/MIXWAVES")
                                 : c.place == Place::OnTheWay ? root_.native("work")
                                                              : *sys::toNative(ctx->MixWavesOrdner + "kick.wav");
        fs::create_directories(fs::path(link).parent_path());
        if (c.target && c.folder)
            fs::create_directory_symlink(root_.native(c.target), link);
        else if (c.target)
            fs::create_symlink(root_.native(c.target), link);
        env.messageLog.clear();
        const auto nothingMadeOutside = [&] {
            EXPECT_EQ(std::distance(fs::directory_iterator(root_.native("home")), fs::directory_iterator()), 0)
                << "nothing was made outside";
        };
        const auto toldOnce = [&](const std::string& text) {
            ASSERT_EQ(env.messageLog.size(), 1u) << "the user is told of the link";
            EXPECT_EQ(env.messageLog[0].text, text);
        };

        EmbeddingMap nameMap;
        auto fileText = withList({{"c:\\any\\kick.wav", sample}});
        StoreSource quelle(fileText);
        // Unpacking reports success even when nothing could be stored through a linked folder.
        ASSERT_TRUE(MixSamplesAuspacken(*ctx, quelle, withList({}).size() - 3, ctx->MixWavesOrdner, nameMap));
        if (c.place != Place::Name) {
            EXPECT_EQ(nameMap.locate("c:\\any\\kick.wav"), nullptr) << "nothing stored";
            EXPECT_TRUE(fs::is_symlink(link));
            nothingMadeOutside();
            toldOnce("The mix's sample folder is reached through a symbolic link, which may lead outside the "
                     "program's folders. The mix's embedded samples were not stored:\r\n" +
                     ctx->MixWavesOrdner);
            continue;
        }
        ASSERT_NE(nameMap.locate("c:\\any\\kick.wav"), nullptr);
        // Any link at kick.wav is passed over, even one that leads to equal content, and the data
        // goes to kick0.wav.
        const std::string stored = c.target ? "kick0.wav" : "kick.wav";
        EXPECT_EQ(*nameMap.locate("c:\\any\\kick.wav"), stored);
        EXPECT_FALSE(fs::is_symlink(*sys::toNative(ctx->MixWavesOrdner + stored)));
        auto content = testing::readFile(ctx->MixWavesOrdner + stored);
        EXPECT_EQ(std::string(content.begin(), content.end()), sample);
        if (!c.target) {
            EXPECT_TRUE(env.messageLog.empty()) << "a free name is no news";
            continue;
        }
        EXPECT_TRUE(fs::is_symlink(link));
        if (c.outsideBytes)
            EXPECT_EQ(root_.readNative(c.target), c.outsideBytes) << "the linked file is unchanged";
        else
            nothingMadeOutside();
        toldOnce("A file in the mix's sample folder was not used because it is a symbolic link. The embedded "
                 "sample was stored under another name:\r\n" +
                 ctx->MixWavesOrdner + "kick.wav");
        // An ASSERT inside toldOnce returns only from the lambda, so the log is checked again
        // before its first entry is read.
        if (env.messageLog.empty()) continue;
        EXPECT_EQ(env.messageLog[0].titleSlot, core::slotNumber(core::TextSlot::ProgramTitle));
        EXPECT_EQ(env.messageLog[0].icon, static_cast<int>(core::box::IconExclamation));
    }
}

// Two imports named kick.wav from different folders, saved and then loaded after both sources were
// deleted, unpack as kick.wav and kick0.wav, each with its own content.
TEST_F(EmbedTest, SameNameFromTwoFoldersGivesTwoSamples) {
    int16_t a = importSample("c:\\a\\kick.wav", std::string(20000, 'a'), "A");
    int16_t b = importSample("c:\\b\\kick.wav", std::string(20000, 'b'), "B");
    ctx->PlatzierungEinfuegen(0, 0, a);
    ctx->PlatzierungEinfuegen(0, 128, b);
    auto fileText = testing::inStore(*ctx, -1);
    sys::deleteFile("c:\\a\\kick.wav");
    sys::deleteFile("c:\\b\\kick.wav");

    Environment env2;
    auto neu = testing::newContext(BuildEdition(EditionKind::Rilo3), env2);
    EXPECT_TRUE(testing::fromStore(*neu, fileText).reachedEnd);
    ASSERT_EQ(neu->Spuren[0].Anzahl, 2);
    std::string pa = neu->library.Pfad[neu->Spuren[0].Slots[0].SampleNr];
    std::string pb = neu->library.Pfad[neu->Spuren[0].Slots[1].SampleNr];
    EXPECT_TRUE(sys::namesEqualNoCase(pa, "c:\\MIXWAVES\\kick.wav")) << pa;
    EXPECT_TRUE(sys::namesEqualNoCase(pb, "c:\\MIXWAVES\\kick0.wav")) << pb;
    EXPECT_EQ(testing::readFile(pb)[0], 'b');
}

TEST_F(EmbedTest, NamesFromTheFileStayInsideTheExtractionFolder) {
    auto earlier = allFiles();
    auto fileText = withList({{"..\\..\\x.wav", "1"}, {"a/../../b.wav", "2"}, {"c:x.wav", "3"}, {"..", "4"},
                           {"d:\\evil\\", "5"}, {std::string("t\x01.wav"), "6"}, {"c:\\ok\\fine.wav", "7"}});
    ReadResult r = testing::fromStore(*ctx, fileText);
    EXPECT_TRUE(r.reachedEnd);
    auto after = allFiles();
    std::vector<std::string> neu;
    std::set_difference(after.begin(), after.end(), earlier.begin(), earlier.end(), std::back_inserter(neu));
    EXPECT_EQ(neu, (std::vector<std::string>{"MIXWAVES/b.wav", "MIXWAVES/fine.wav", "MIXWAVES/x.wav"}));
}

TEST_F(EmbedTest, DamagedListsAndShortDisks) {
    // The free space is the reserve plus 100 bytes, so the 101-byte file is refused with one
    // message, and the small file after it is not written either.
    env.freeBytes = 16777216 + 100;
    testing::fromStore(*ctx, withList({{"c:\\big.wav", std::string(101, 'b')}, {"c:\\small.wav", "s"}}));
    ASSERT_EQ(env.messageLog.size(), 1u);
    EXPECT_EQ(env.messageLog[0].slots, std::vector<int>{217});
    EXPECT_EQ(env.messageLog[0].titleSlot, 218);
    EXPECT_EQ(env.messageLog[0].icon, 0);
    EXPECT_FALSE(sys::fileExists("c:\\MIXWAVES\\small.wav"));

    env = Environment{};
    auto fileText = withList({{"c:\\a.wav", "abc"}});
    // This overwrites the low byte of the entry's size, making it larger than the three data bytes
    // that follow. The read ends as Partial but still reaches the end, and no file is made.
    fileText[fileText.size() - 7] = 0xFF;  // size runs past the end
    ReadResult r = testing::fromStore(*ctx, fileText);
    EXPECT_EQ(r.status, ReadStatus::Partial);
    EXPECT_TRUE(r.reachedEnd);
    EXPECT_FALSE(sys::fileExists("c:\\MIXWAVES\\a.wav"));
}

TEST_F(EmbedTest, FreeSpaceIs64BitMinusAReserve) {
    struct Case {
        std::optional<uint64_t> freeSpace;
        int32_t expected;
    };
    // 2^40 clamps to INT32_MAX, 1000 is below the reserve and gives 0, the reserve plus 5 gives 5,
    // and an unknown value gives -1.
    for (Case f : {Case{uint64_t{1} << 40, INT32_MAX}, Case{1000, 0}, Case{16777216 + 5, 5}, Case{std::nullopt, -1}}) {
        ctx->svc.freeBytes = [f](const std::string&) { return f.freeSpace; };
        EXPECT_EQ(FreierPlatz(*ctx, "c:\\"), f.expected);
    }
}

// When free space is unknown, every entry is written and no message is shown.
TEST_F(EmbedTest, AnUnknownFreeSpaceRefusesNothing) {
    ctx->svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(); };
    testing::fromStore(*ctx, withList({{"c:\\big.wav", std::string(101, 'b')}, {"c:\\small.wav", "s"}}));
    EXPECT_TRUE(env.messageLog.empty());
    EXPECT_EQ(root_.readNative("MIXWAVES/big.wav"), std::string(101, 'b'));
    EXPECT_EQ(root_.readNative("MIXWAVES/small.wav"), "s");
}

TEST_F(EmbedTest, ImportCoreReusesRowsAndTakesOnlyRegularFiles) {
    // A file of this length is imported with two bars and a width of twice TaktBreite.
    std::string lang(302400 + 801, 'x');
    int16_t a = importSample("c:\\in\\one.wav", lang, "One");
    EXPECT_EQ(a, kUserFrom);
    EXPECT_EQ(ctx->library.Takte[a], 2);
    EXPECT_EQ(ctx->library.Breite[a], 2 * ctx->TaktBreite);
    EXPECT_EQ(ctx->library.zustand(a), 99);
    EXPECT_TRUE(ctx->BibliothekGeaendert);
    // The same path in other case returns the existing row and keeps its name One.
    EXPECT_EQ(SampleImportieren(*ctx, "C:\\IN\\ONE.WAV", "other", "", 0, 3), a);  // by path
    EXPECT_EQ(ctx->library.Name[a], "One");
    // The path is new, but the name matches One without regard to case, so the same row is
    // returned.
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\moved\\x.wav", "one", "", 0, 3), a);  // by names
    // The moved-file rule: the last import folder is tried with the bare name.
    testing::writeFile("c:\\in\\two.wav", lang);
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\gone\\two.wav", "Two", "", 0, 12), kUserFrom + 1);
    EXPECT_TRUE(sys::namesEqualNoCase(ctx->library.Pfad[kUserFrom + 1], "c:\\in\\two.wav"));

    bool tooShort = false;
    testing::writeFile("c:\\in\\tiny.wav", std::string(9, 't'));
    // A 9-byte file is refused: the call returns 0 and sets the out flag.
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\in\\tiny.wav", "Tiny", "", 0, 12, &tooShort), 0);
    EXPECT_TRUE(tooShort);

    ASSERT_EQ(mkfifo(root_.native("fifo.wav").c_str(), 0600), 0);
    // Clearing the last import folder stops the bare-name fallback from finding some other file.
    ctx->LetzterImportOrdner.clear();
    // A fifo and a folder are refused because only regular files are imported.
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\fifo.wav", "Fifo", "", 0, 12), 0);
    sys::createFolder("c:\\folder.wav");
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\folder.wav", "Folder", "", 0, 12), 0);
}

// The rules' order over rows in any order: a path anywhere in the range beats names met
// before it, and among rows with the same names the first whose file is still there wins.
TEST_F(EmbedTest, ImportReuseTakesThePathFirstThenTheFirstNamesWithAFile) {
    const std::string lang(302400 + 801, 'x');
    testing::writeFile("c:\\in\\a.wav", lang);
    testing::writeFile("c:\\in\\b.wav", lang);
    auto row = [&](int32_t n, const char* pfad, const char* name) {
        ctx->library.Pfad[n] = pfad;
        ctx->library.Name[n] = name;
        ctx->library.Name2[n] = "";
        ctx->library.Gruppe[n] = static_cast<int16_t>(n - kUserFrom + 1);
        ctx->library.setLibraryState(n, 99);
    };
    row(kUserFrom, "c:\\gone\\x.wav", "Same");     // names match, file gone
    row(kUserFrom + 1, "c:\\in\\b.wav", "Same");   // names match, file there
    row(kUserFrom + 2, "c:\\in\\a.wav", "Other");  // the path
    // The path match in the third row beats the name matches in earlier rows, and that row's name
    // stays Other.
    EXPECT_EQ(SampleImportieren(*ctx, "C:\\IN\\A.WAV", "Same", "", 0, 12), kUserFrom + 2);
    EXPECT_EQ(ctx->library.Name[kUserFrom + 2], "Other");
    // With no path match, the first name match has lost its file, so the second row wins, and its
    // group and path stay as they were.
    EXPECT_EQ(SampleImportieren(*ctx, "c:\\elsewhere\\a.wav", "same", "", 0, 12), kUserFrom + 1);
    EXPECT_EQ(ctx->library.Gruppe[kUserFrom + 1], 2);
    EXPECT_EQ(ctx->library.Pfad[kUserFrom + 1], "c:\\in\\b.wav");
}

// A full write and read through a file. After the source is moved away, the embedded copy provides
// the sample from MIXWAVES with its full size and the same bar count.
TEST_F(EmbedTest, SavedSongWithSamplesLoadsAfterItsSourcesMoved) {
    int16_t a = importSample("c:\\rec\\take.wav", std::string(700000, 'q'), "Take");
    ctx->PlatzierungEinfuegen(2, 384, a);
    sys::createFolder("c:\\mix");
    ctx->Header.Titel = "Integration";
    ctx->Header.Autor = "Someone";
    ctx->Store->SetMixParameter("Style", "2");
    ASSERT_TRUE(MixDateiSchreiben(*ctx, "c:\\mix\\song.mix", -1));
    ASSERT_TRUE(sys::renameFile("c:\\rec\\take.wav", "c:\\elsewhere.wav"));

    Environment env2;
    auto neu = testing::newContext(BuildEdition(EditionKind::Rilo3), env2);
    ReadResult r = MixDateiLesen(*neu, "c:\\mix\\song.mix", "");
    EXPECT_TRUE(r.reachedEnd);
    EXPECT_EQ(r.status, ReadStatus::Complete);
    EXPECT_TRUE(testing::equalSongs(*ctx, *neu));
    int16_t nr = neu->Spuren[2].Slots[0].SampleNr;
    EXPECT_TRUE(sys::namesEqualNoCase(neu->library.Pfad[nr], "c:\\MIXWAVES\\take.wav")) << neu->library.Pfad[nr];
    EXPECT_EQ(neu->library.Takte[nr], ctx->library.Takte[a]);
    EXPECT_EQ(testing::readFile("c:\\MIXWAVES\\take.wav").size(), 700000u);
}

}  // namespace
}  // namespace yx::song
