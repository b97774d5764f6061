/*
 * Tests the sample library: loading the index from the shipped file or a user state file, keeping
 * an edit across a restart, deleting rows, and computing widths. It also tests which archive
 * handle serves a row for a given state and purpose, and how archive files are opened and closed.
 * header and rowIndex build index text as quoted CRLF lines. FakeFiles takes the place of the file
 * layer through ArchiveFiles. It records each open and close and answers existence from a
 * name-to-kind map, so ArchiveOpenTest can check the access, sharing and disposition of every
 * open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/song_model.h"
#include "app/song/tests/library_fixture.h"
#include "platform/sys/files.h"

namespace yx::song {
namespace {

using testing::SampleLibraryTest;

// Header of 70 + n bytes whose settings item is n times 'x' (or the given text).
std::string header(std::string settings, std::string kit1 = "") {
    // The fixed parts sum to 70 bytes: six empty quoted lines of 4 bytes, the 9-byte "#FALSE#"
    // line, the kit line, four more empty lines, the settings quotes with CRLF, and the 13-byte
    // "[SAMPLES]" line. kit1 adds its own length, so the 70 + n count holds only when kit1 is
    // empty.
    std::string s = "\"\"\r\n\"\"\r\n#FALSE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"" + kit1 + "\"\r\n";
    for (int i = 0; i < 4; ++i) s += "\"\"\r\n";
    return s + "\"" + settings + "\"\r\n\"[SAMPLES]\"\r\n";
}

// One row per call: number, state, "K", offset, byte size and quoted name, followed by six fixed
// fields.
std::string rowIndex(int nr, int zustand, int offset, int byteSize, std::string name) {
    return std::to_string(nr) + "\r\n" + std::to_string(zustand) + "\r\n\"K\"\r\n" + std::to_string(offset) + "\r\n" +
           std::to_string(byteSize) + "\r\n\"" + name + "\"\r\n\"\"\r\n2\r\n1\r\n\"\"\r\n0\r\n\"\"\r\n";
}

TEST_F(SampleLibraryTest, LoadChoosesStateFileOnlyAbove149Bytes) {
    testing::writeFile("c:\\Yaxo\\zul\\rilo30.inf", header("shipped", "c:\\kits\\k1") + rowIndex(2000, 2, 0, 9, "shipped row"));
    struct Case {
        const char* name;
        int stateBytes;  // -1: no state file
        const char* settings;
        const char* kit1;
    };
    // A 150-byte state file replaces the shipped index. A 149-byte one is ignored, the same as a
    // missing one.
    const Case cases[] = {
        {"150 bytes: the state file", 150, "", ""},
        {"149 bytes: the shipped index", 149, "shipped", "c:\\kits\\k1"},
        {"no state file: the shipped index", -1, "shipped", "c:\\kits\\k1"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        // Each case starts without a state file, so a case that writes none cannot see the
        // previous case's file.
        sys::deleteFile("c:\\WINDOWS\\d_Yaxo3.inf");
        std::string x;
        if (f.stateBytes >= 0) {
            // The settings are padded with 'x' so the whole file is exactly stateBytes long; for
            // 150 that is 80 characters.
            x = std::string(static_cast<size_t>(f.stateBytes - 70), 'x');
            const std::string fileText = header(x);
            ASSERT_EQ(static_cast<int>(fileText.size()), f.stateBytes);
            testing::writeFile("c:\\WINDOWS\\d_Yaxo3.inf", fileText);
        }
        auto ctx = ctxRef();
        LoadZULs(*ctx, "aktiv");
        // An empty expected settings value marks the state-file case. There the settings equal the
        // padding, the kit path is empty and row 2000 has state 0, since the state file has no
        // rows.
        const bool zustand = std::string(f.settings).empty();
        EXPECT_EQ(ctx->LibHeader.Einstellungen, zustand ? x : f.settings);
        EXPECT_EQ(ctx->LibHeader.KitArchivPfad1, f.kit1);
        EXPECT_EQ(ctx->library.zustand(2000), zustand ? 0 : 2);
        // Loading alone must not mark the library changed.
        EXPECT_FALSE(ctx->BibliothekGeaendert);
    }
}

TEST_F(SampleLibraryTest, AChangeSavedAtShutDownIsReadAtTheNextStart) {
    testing::writeFile("c:\\Yaxo\\zul\\rilo30.inf", header(std::string(100, 's')) + rowIndex(2000, 2, 0, 9, "shipped row"));
    {
        auto ctx = ctxRef();
        LoadZULs(*ctx);
        RenameRow(*ctx, 2000, "renamed", "");
        EXPECT_TRUE(ctx->BibliothekGeaendert);
        // The rename is written to the state file, and the fresh context below must read it
        // instead of the shipped index.
        ASSERT_TRUE(BibliothekSpeichern(*ctx, StateFilePath(*ctx)));
    }
    auto ctx = ctxRef();
    LoadZULs(*ctx);
    EXPECT_EQ(ctx->library.Name[2000], "renamed");
}

TEST_F(SampleLibraryTest, RowRulesAndWidths) {
    auto ctx = ctxRef();
    Bibliothek& b = ctx->library;
    // Rows 0 and 5 get identical content, so deleting each one shows how row 0 is treated
    // differently.
    for (int32_t i : {0, 5}) {
        b.Datei[i] = "D";
        b.Offset[i] = 11;
        b.Groesse[i] = 12;
        b.Name[i] = b.Name2[i] = b.Pfad[i] = "n";
        b.Takte[i] = 4;
        b.Gruppe[i] = 3;
        b.Herkunft[i] = 2;
        b.setLibraryState(i, 2);
    }
    b.Takte[6] = 1 << 30;
    // Row 0 and row 5 have 4 bars each, and with 40 as the argument both are expected to be 160
    // wide.
    RecomputeWidths(*ctx, 40);
    EXPECT_EQ(b.Breite[0], 160);
    EXPECT_EQ(b.Breite[5], 160);
    EXPECT_EQ(b.Breite[6], 0);  // does not fit: hidden

    DeleteRow(*ctx, 0);  // the scratch row is not the user's
    EXPECT_FALSE(ctx->BibliothekGeaendert);
    EXPECT_EQ(b.zustand(0), 2);
    // Deleting a user row clears its display fields and its state and marks the library changed.
    // Datei, Offset and Groesse keep pointing at the row's bytes.
    DeleteRow(*ctx, 5);
    EXPECT_TRUE(ctx->BibliothekGeaendert);
    EXPECT_EQ(b.zustand(5), 0);
    EXPECT_EQ(b.Breite[5] + b.Takte[5] + b.Gruppe[5] + b.Herkunft[5], 0);
    EXPECT_EQ(b.Name[5] + b.Name2[5] + b.Pfad[5], "");
    EXPECT_EQ(b.Datei[5], "D");
    EXPECT_EQ(b.Offset[5], 11);
    EXPECT_EQ(b.Groesse[5], 12);

    // The flag is reset so the next steps show that only enabling quick help marks the library
    // changed.
    ctx->BibliothekGeaendert = false;
    setQuickHelp(*ctx, false);
    EXPECT_FALSE(ctx->BibliothekGeaendert);
    setQuickHelp(*ctx, true);
    EXPECT_TRUE(ctx->BibliothekGeaendert);

    // stateCell returns the address of a row's state, and indices -1 and 21501 give nullptr.
    EXPECT_EQ(stateCell(*ctx, 5), b.libraryStateAddress(5));
    EXPECT_EQ(stateCell(*ctx, -1), nullptr);
    EXPECT_EQ(stateCell(*ctx, 21501), nullptr);
}

// Records every open and close; files "exist" by name, with a kind.
class FakeFiles : public ArchiveFiles {
  public:
    // The arguments of one openArchive call, kept in call order for the tests to inspect.
    struct Opening {
        std::string path;
        uint32_t access, parts;
        sys::Disposition disp;
        bool sequential;
    };
    // Succeeds for a path known as Datei, or for any other path when the disposition is OpenAlways
    // and creatable is set. Write access fails whenever onlyReadable is set, and that check comes
    // before a new path is recorded as Datei. Handles count up from 1, and 0 means failure.
    sys::FileHandle openArchive(std::string_view path, uint32_t access, uint32_t parts, sys::Disposition disp,
                            bool sequential) override {
        openings.push_back({std::string(path), access, parts, disp, sequential});
        auto it = kinds.find(std::string(path));
        const bool da = it != kinds.end() && it->second == Art::Datei;
        if (!da && !(disp == sys::Disposition::OpenAlways && creatable)) return 0;
        if ((access & sys::kWrite) && onlyReadable) return 0;
        if (!da) kinds[std::string(path)] = Art::Datei;
        return ++next;
    }
    // closeCount holds the closed handles themselves; its size is the number of closes.
    void closeArchive(sys::FileHandle h) override { closeCount.push_back(h); }
    Art art(std::string_view path) override {
        auto it = kinds.find(std::string(path));
        return it == kinds.end() ? Art::Missing : it->second;
    }
    std::map<std::string, Art> kinds;
    std::vector<Opening> openings;
    std::vector<sys::FileHandle> closeCount;
    bool creatable = true, onlyReadable = false;
    sys::FileHandle next = 0;
};

// The handles one case puts into AltArchiv, HauptArchiv and ZweitArchiv.
struct Slots {
    sys::FileHandle alt, mainArchive, secondPart;
};

TEST_F(SampleLibraryTest, HandleRuleByStateAndPurpose) {
    auto ctx = ctxRef();
    ArchiveTable& a = ctx->Archive;
    a.KitArchiv1 = 31, a.KitArchiv2 = 32, a.KitArchiv3 = 33, a.ExtraArchiv = 39;
    Bibliothek& b = ctx->library;
    b.Offset[7] = 1000;
    b.Groesse[7] = 50;
    b.Pfad[7] = "c:\\own.wav";
    struct Case {
        int16_t zustand;
        Slots slots;
        sys::FileHandle playbackState, measure;  // 0: nothing; -1: the own file
    };
    // State 1 uses AltArchiv, 2 the main archive, 3 to 5 the three kit archives, 6 the second part
    // and otherwise the main archive, 9 the extra archive, and 99 the row's own file. Any other
    // state gives nothing.
    const Case cases[] = {
        {1, {11, 12, 16}, 11, 11}, {1, {0, 12, 16}, 12, 0}, {1, {0, 0, 16}, 0, 0},
        {2, {11, 12, 16}, 12, 12}, {2, {11, 0, 16}, 0, 0},
        {3, {11, 12, 16}, 31, 31}, {4, {11, 12, 16}, 32, 32}, {5, {11, 12, 16}, 33, 33},
        {6, {11, 12, 16}, 16, 16}, {6, {11, 12, 0}, 12, 12}, {6, {11, 0, 0}, 0, 0},
        {9, {11, 12, 16}, 39, 39},
        {99, {11, 12, 16}, -1, -1},
        {42, {11, 12, 16}, 0, 0}, {0, {11, 12, 16}, 0, 0}, {10, {11, 12, 16}, 0, 0},
    };
    for (const Case& f : cases) {
        a.AltArchiv = f.slots.alt, a.HauptArchiv = f.slots.mainArchive, a.ZweitArchiv = f.slots.secondPart;
        b.setLibraryState(7, f.zustand);
        // Both purposes are checked for every case. They differ only for state 1 without
        // AltArchiv: playback falls back to the main archive, while measuring gets nothing.
        for (auto [use, should] : {std::pair{ArchivePurpose::Playback, f.playbackState}, std::pair{ArchivePurpose::Measure, f.measure}}) {
            SCOPED_TRACE(::testing::Message() << "state " << f.zustand << " alt " << f.slots.alt << " main "
                                              << f.slots.mainArchive << " second " << f.slots.secondPart << " purpose "
                                              << static_cast<int>(use));
            auto place = ArchiveForRow(*ctx, 7, use);
            if (should == 0) {
                EXPECT_FALSE(place.has_value());
            } else if (should == -1) {
                ASSERT_TRUE(place.has_value());
                EXPECT_EQ(place->handle, 0);
                EXPECT_EQ(place->offset, 0);
                EXPECT_EQ(place->byteSize, 0);
                EXPECT_EQ(place->path, "c:\\own.wav");
            } else {
                ASSERT_TRUE(place.has_value());
                EXPECT_EQ(place->handle, should);
                EXPECT_EQ(place->offset, 1000);
                EXPECT_EQ(place->byteSize, 50);
                EXPECT_TRUE(place->path.empty());
            }
        }
    }
    // Row 21501 gets no place at all.
    EXPECT_FALSE(ArchiveForRow(*ctx, 21501, ArchivePurpose::Playback).has_value());
}

// Each test gets a fresh FakeFiles, and withFake installs it as the context's fileList so that
// ArchiveOeffnen uses it.
class ArchiveOpenTest : public SampleLibraryTest {
  protected:
    void SetUp() override {
        SampleLibraryTest::SetUp();
        fake = std::make_shared<FakeFiles>();
    }
    std::unique_ptr<SongContext> withFake(EditionKind art = EditionKind::Rilo3) {
        auto ctx = ctxRef(art);
        ctx->Archive.fileList = fake;
        return ctx;
    }
    std::shared_ptr<FakeFiles> fake;
};

TEST_F(ArchiveOpenTest, MainArchiveIsCreatedOrFallsBackToReadOnly) {
    auto ctx = withFake();
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    ASSERT_EQ(fake->openings.size(), 1u);  // empty second, kit and extra paths: no attempt
    const auto& o = fake->openings[0];
    // The main archive is first opened read-write, shared for reading and writing, sequential, and
    // with OpenAlways so it is created when missing.
    EXPECT_EQ(o.access, sys::kReadWrite);
    EXPECT_EQ(o.parts, sys::kShareReadWrite);
    EXPECT_EQ(o.disp, sys::Disposition::OpenAlways);
    EXPECT_TRUE(o.sequential);
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
    EXPECT_EQ(ctx->Archive.ZweitArchiv, 0);
    EXPECT_EQ(ctx->Archive.HauptArchivPfad, "c:\\Yaxo\\zul\\rilo30");
    EXPECT_EQ(ctx->Archive.ZweitArchivPfad, "");

    // A read-only medium: the archive exists, the read-write open fails.
    fake->onlyReadable = true;
    fake->openings.clear();
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    // The failed read-write open is followed by a read-only attempt with read sharing, which
    // succeeds.
    ASSERT_EQ(fake->openings.size(), 2u);
    EXPECT_EQ(fake->openings[1].access, sys::kRead);
    EXPECT_EQ(fake->openings[1].parts, sys::kShareRead);
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);

    // Read-only and missing: nothing, and no read-only attempt.
    fake->openings.clear();
    fake->creatable = false;
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\other");
    // Only the read-write attempt is made and the main handle stays 0.
    EXPECT_EQ(fake->openings.size(), 1u);
    EXPECT_EQ(ctx->Archive.HauptArchiv, 0);
}

TEST_F(ArchiveOpenTest, PreviousEditionArchiveByEdition) {
    struct Case {
        EditionKind art;
        std::vector<const char*> present;
        const char* archiv;  // nullptr: nothing opened
    };
    // Which state files exist in c:\WINDOWS decides the folder of the previous edition's archive.
    // For Vimsa, t_yaxo2.inf or r_yaxo2.inf wins over t_yaxo.inf, Kolbo uses h_yaxo2.inf, and both
    // Rilo editions use d_yaxo2.inf. Rilo3 with only h_yaxo2.inf opens nothing.
    const Case cases[] = {
        {EditionKind::Vimsa, {"t_yaxo2.inf", "t_yaxo.inf"}, "c:\\old2\\vimsa20"},
        {EditionKind::Vimsa, {"r_yaxo2.inf", "t_yaxo.inf"}, "c:\\old1\\vimsa20"},
        {EditionKind::Vimsa, {"t_yaxo.inf"}, "c:\\old3\\vimsa20"},
        {EditionKind::Kolbo, {"h_yaxo2.inf", "d_yaxo2.inf"}, "c:\\old5\\kolbo20"},
        {EditionKind::Rilo3, {"d_yaxo2.inf"}, "c:\\old4\\rilo20"},
        {EditionKind::Rilo4, {"d_yaxo2.inf"}, "c:\\old4\\rilo20"},
        {EditionKind::Rilo3, {"h_yaxo2.inf"}, nullptr},
    };
    const std::map<std::string, std::string> ordner = {{"r_yaxo2.inf", "c:\\old1\\"}, {"t_yaxo2.inf", "c:\\old2\\"},
                                                       {"t_yaxo.inf", "c:\\old3\\"}, {"d_yaxo2.inf", "c:\\old4\\"},
                                                       {"h_yaxo2.inf", "c:\\old5\\"}};
    for (const Case& f : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(f.art) << " " << f.present[0]);
        for (const auto& [name, o] : ordner) sys::deleteFile("c:\\WINDOWS\\" + name);
        fake = std::make_shared<FakeFiles>();
        for (const char* name : f.present) {
            // The first quoted field is the folder, and the archive path is that folder plus the
            // edition's archive name, for example "c:\old4\" plus "rilo20".
            testing::writeFile(std::string("c:\\WINDOWS\\") + name, "\"" + ordner.at(name) + "\",\"c:\\m.mix\"\r\n");
            fake->kinds["c:\\WINDOWS\\" + std::string(name)] = ArchiveFiles::Art::Datei;
        }
        // Every folder holds all three archive names, so only the choice of state file decides
        // which archive opens.
        for (const auto& [name, o] : ordner)
            for (const char* w : {"vimsa20", "kolbo20", "rilo20"}) fake->kinds[o + w] = ArchiveFiles::Art::Datei;
        auto ctx = withFake(f.art);
        ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\x");
        std::vector<std::string> readBack;
        // Every open other than the main archive must be the single previous-edition archive,
        // opened read-only.
        for (const auto& o : fake->openings)
            if (o.path != "c:\\Yaxo\\zul\\x") {
                readBack.push_back(o.path);
                EXPECT_EQ(o.access, sys::kRead);
            }
        if (f.archiv) {
            EXPECT_EQ(readBack, std::vector<std::string>{f.archiv});
            EXPECT_NE(ctx->Archive.AltArchiv, 0);
        } else {
            EXPECT_TRUE(readBack.empty());
            EXPECT_EQ(ctx->Archive.AltArchiv, 0);
        }
    }
}

TEST_F(ArchiveOpenTest, KitPathsOpenOnlyRegularFilesReadOnly) {
    auto ctx = withFake();
    ctx->LibHeader.KitArchivPfad1 = "c:\\kits\\one";
    ctx->LibHeader.KitArchivPfad2 = "c:\\kits\\folder";
    ctx->LibHeader.KitArchivPfad3 = "c:\\kits\\missing";
    ctx->LibHeader.ExtraArchivPfad = "c:\\kits\\fifo";
    fake->kinds["c:\\kits\\one"] = ArchiveFiles::Art::Datei;
    fake->kinds["c:\\kits\\folder"] = ArchiveFiles::Art::Other;
    fake->kinds["c:\\kits\\fifo"] = ArchiveFiles::Art::Other;
    fake->kinds["c:\\second\\rilo30"] = ArchiveFiles::Art::Datei;
    ArchiveOeffnen(*ctx, "c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30");
    std::vector<std::string> pathSet;
    for (const auto& o : fake->openings) pathSet.push_back(o.path);
    // Only regular files are opened. The folder and fifo paths are Other and the third kit path is
    // missing, so just the second part, the main archive and the first kit archive open, in that
    // order.
    EXPECT_EQ(pathSet, (std::vector<std::string>{"c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30", "c:\\kits\\one"}));
    // The second part and the kit archive open read-only, unlike the main archive.
    EXPECT_EQ(fake->openings[0].access, sys::kRead);
    EXPECT_EQ(fake->openings[2].access, sys::kRead);
    EXPECT_EQ(fake->openings[2].parts, sys::kShareRead);
    EXPECT_TRUE(fake->openings[2].sequential);
    EXPECT_NE(ctx->Archive.ZweitArchiv, 0);
    EXPECT_NE(ctx->Archive.KitArchiv1, 0);
    EXPECT_EQ(ctx->Archive.KitArchiv2 + ctx->Archive.KitArchiv3 + ctx->Archive.ExtraArchiv, 0);

    // A second call first closes everything that is open.
    ArchiveOeffnen(*ctx, "c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30");
    // The first call left three handles open, so the second call closes three. ArchiveSchliessen
    // then closes the three opened by the second call.
    EXPECT_EQ(fake->closeCount.size(), 3u);
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->closeCount.size(), 6u);
    EXPECT_EQ(ctx->Archive.HauptArchiv + ctx->Archive.ZweitArchiv + ctx->Archive.KitArchiv1, 0);
}

TEST_F(ArchiveOpenTest, SharedMainHandleIsClosedOnce) {
    auto ctx = withFake();
    // Main and second part share handle 7, which is closed only once. The second ArchiveSchliessen
    // closes nothing, since the slots are already cleared.
    ctx->Archive.HauptArchiv = 7;
    ctx->Archive.ZweitArchiv = 7;
    ctx->Archive.ExtraArchiv = 8;
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->closeCount, (std::vector<sys::FileHandle>{7, 8}));
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->closeCount.size(), 2u);
}

TEST_F(SampleLibraryTest, RealOpenerRefusesFoldersAndFifos) {
    auto ctx = ctxRef();
    sys::createFolderTree("c:\\kits\\folder\\");
    testing::writeFile("c:\\kits\\one", "abc");
    // Creates a real FIFO at the native path behind "c:\kits\fifo".
    ASSERT_EQ(::mkfifo(root_.native("kits/fifo").c_str(), 0600), 0);
    ctx->LibHeader.KitArchivPfad1 = "c:\\kits\\one";
    ctx->LibHeader.KitArchivPfad2 = "c:\\kits\\folder";
    ctx->LibHeader.KitArchivPfad3 = "c:\\kits\\fifo";
    // With the real file layer, the folder and the FIFO are refused as kit archives and the FIFO
    // also as the second part, while the missing main archive is created.
    ArchiveOeffnen(*ctx, "c:\\kits\\fifo", "c:\\Yaxo\\zul\\rilo30");
    EXPECT_NE(ctx->Archive.KitArchiv1, 0);
    EXPECT_EQ(ctx->Archive.KitArchiv2, 0);
    EXPECT_EQ(ctx->Archive.KitArchiv3, 0);
    EXPECT_EQ(ctx->Archive.ZweitArchiv, 0);
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
    EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\zul\\rilo30"));  // created empty
    ArchiveSchliessen(*ctx);
}

#ifndef NDEBUG
TEST_F(ArchiveOpenTest, ReopeningWhileTheEnginePlaysIsCaughtInDebugBuilds) {
    auto ctx = withFake();
    bool stopped = false;
    // While engineStopped returns false, both calls must fail a debug check naming engineStopped.
    // Once it returns true, the open goes ahead.
    ctx->Archive.engineStopped = [&] { return stopped; };
    EXPECT_DEATH(ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30"), "engineStopped");
    EXPECT_DEATH(ArchiveSchliessen(*ctx), "engineStopped");
    stopped = true;
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
}
#endif

// The shipped index and a main archive of two entries, loaded with no state file.
TEST_F(SampleLibraryTest, ShippedLibraryServesEachEntrysBytes) {
    const std::string first = "first entry bytes";
    // The second entry, 5000 bytes of 0x7F, starts where the 17-byte first entry ends. Its state 6
    // falls back to the main archive, since no second part is opened.
    const std::string second(5000, '\x7F');
    testing::writeFile("c:\\Yaxo\\zul\\rilo30", first + second);
    testing::writeFile("c:\\Yaxo\\zul\\rilo30.inf",
                            header("s") + rowIndex(2000, 2, 0, static_cast<int>(first.size()), "one") +
                                rowIndex(2001, 6, static_cast<int>(first.size()), static_cast<int>(second.size()), "two"));
    auto ctx = ctxRef();
    ASSERT_EQ(LoadZULs(*ctx).status, LoadStatus::Complete);
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    for (auto [nr, should] : {std::pair{2000, first}, std::pair{2001, second}}) {
        auto place = ArchiveForRow(*ctx, nr, ArchivePurpose::Playback);
        ASSERT_TRUE(place.has_value());
        // byteSize bytes are read at the place's offset straight from its handle, and the count
        // read must equal the entry size.
        std::string readBack(static_cast<size_t>(place->byteSize), '\0');
        EXPECT_EQ(sys::fileReadAt(place->handle, static_cast<uint64_t>(place->offset), readBack.data(), readBack.size()),
                  static_cast<int64_t>(should.size()));
        EXPECT_EQ(readBack, should);
    }
    RenameRow(*ctx, 2001, "two renamed", "");
    // The archives are closed before saving. The reloaded library must then render the same
    // LibraryText as the edited one.
    ArchiveSchliessen(*ctx);
    ASSERT_TRUE(BibliothekSpeichern(*ctx, StateFilePath(*ctx)));

    auto afterwards = ctxRef();
    ASSERT_EQ(LoadZULs(*afterwards).status, LoadStatus::Complete);
    EXPECT_EQ(afterwards->library.Name[2001], "two renamed");
    EXPECT_EQ(LibraryText(*afterwards), LibraryText(*ctx));
}

}  // namespace
}  // namespace yx::song
