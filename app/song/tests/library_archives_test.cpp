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

using testing::BibliothekTest;

// Header of 70 + n bytes whose settings item is n times 'x' (or the given text).
std::string header(std::string einstellungen, std::string kit1 = "") {
    std::string s = "\"\"\r\n\"\"\r\n#FALSE#\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"" + kit1 + "\"\r\n";
    for (int i = 0; i < 4; ++i) s += "\"\"\r\n";
    return s + "\"" + einstellungen + "\"\r\n\"[SAMPLES]\"\r\n";
}

std::string rowIndex(int nr, int zustand, int offset, int byteSize, std::string name) {
    return std::to_string(nr) + "\r\n" + std::to_string(zustand) + "\r\n\"K\"\r\n" + std::to_string(offset) + "\r\n" +
           std::to_string(byteSize) + "\r\n\"" + name + "\"\r\n\"\"\r\n2\r\n1\r\n\"\"\r\n0\r\n\"\"\r\n";
}

TEST_F(BibliothekTest, LoadChoosesStateFileOnlyAbove149Bytes) {
    testing::dateiSchreiben("c:\\Yaxo\\zul\\rilo30.inf", header("shipped", "c:\\kits\\k1") + rowIndex(2000, 2, 0, 9, "shipped row"));
    struct Case {
        const char* name;
        int zustandsBytes;  // -1: no state file
        const char* einstellungen;
        const char* kit1;
    };
    const Case cases[] = {
        {"150 bytes: the state file", 150, "", ""},
        {"149 bytes: the shipped index", 149, "shipped", "c:\\kits\\k1"},
        {"no state file: the shipped index", -1, "shipped", "c:\\kits\\k1"},
    };
    for (const Case& f : cases) {
        SCOPED_TRACE(f.name);
        sys::deleteFile("c:\\WINDOWS\\d_Yaxo3.inf");
        std::string x;
        if (f.zustandsBytes >= 0) {
            x = std::string(static_cast<size_t>(f.zustandsBytes - 70), 'x');
            const std::string fileText = header(x);
            ASSERT_EQ(static_cast<int>(fileText.size()), f.zustandsBytes);
            testing::dateiSchreiben("c:\\WINDOWS\\d_Yaxo3.inf", fileText);
        }
        auto ctx = kontext();
        LoadZULs(*ctx, "aktiv");
        const bool zustand = std::string(f.einstellungen).empty();
        EXPECT_EQ(ctx->BibKopf.Einstellungen, zustand ? x : f.einstellungen);
        EXPECT_EQ(ctx->BibKopf.KitArchivPfad1, f.kit1);
        EXPECT_EQ(ctx->Bib.zustand(2000), zustand ? 0 : 2);
        EXPECT_EQ(ctx->BibliothekGeaendert, 0);
    }
}

TEST_F(BibliothekTest, AChangeSavedAtShutDownIsReadAtTheNextStart) {
    testing::dateiSchreiben("c:\\Yaxo\\zul\\rilo30.inf", header(std::string(100, 's')) + rowIndex(2000, 2, 0, 9, "shipped row"));
    {
        auto ctx = kontext();
        LoadZULs(*ctx);
        ZeileUmbenennen(*ctx, 2000, "renamed", "");
        EXPECT_EQ(ctx->BibliothekGeaendert, -1);
        ASSERT_TRUE(BibliothekSpeichern(*ctx, ZustandsDateiPfad(*ctx)));
    }
    auto ctx = kontext();
    LoadZULs(*ctx);
    EXPECT_EQ(ctx->Bib.Name[2000], "renamed");
}

TEST_F(BibliothekTest, RowRulesAndWidths) {
    auto ctx = kontext();
    Bibliothek& b = ctx->Bib;
    for (int32_t i : {0, 5}) {
        b.Datei[i] = "D";
        b.Offset[i] = 11;
        b.Groesse[i] = 12;
        b.Name[i] = b.Name2[i] = b.Pfad[i] = "n";
        b.Takte[i] = 4;
        b.Gruppe[i] = 3;
        b.Herkunft[i] = 2;
        b.setZustand(i, 2);
    }
    b.Takte[6] = 1 << 30;
    BreitenNeuBerechnen(*ctx, 40);
    EXPECT_EQ(b.Breite[0], 160);
    EXPECT_EQ(b.Breite[5], 160);
    EXPECT_EQ(b.Breite[6], 0);  // does not fit: hidden

    ZeileLoeschen(*ctx, 0);  // the scratch row is not the user's
    EXPECT_EQ(ctx->BibliothekGeaendert, 0);
    EXPECT_EQ(b.zustand(0), 2);
    ZeileLoeschen(*ctx, 5);
    EXPECT_EQ(ctx->BibliothekGeaendert, -1);
    EXPECT_EQ(b.zustand(5), 0);
    EXPECT_EQ(b.Breite[5] + b.Takte[5] + b.Gruppe[5] + b.Herkunft[5], 0);
    EXPECT_EQ(b.Name[5] + b.Name2[5] + b.Pfad[5], "");
    EXPECT_EQ(b.Datei[5], "D");
    EXPECT_EQ(b.Offset[5], 11);
    EXPECT_EQ(b.Groesse[5], 12);

    ctx->BibliothekGeaendert = 0;
    SchnellHilfeSetzen(*ctx, false);
    EXPECT_EQ(ctx->BibliothekGeaendert, 0);
    SchnellHilfeSetzen(*ctx, true);
    EXPECT_EQ(ctx->BibliothekGeaendert, -1);

    EXPECT_EQ(ZustandCell(*ctx, 5), b.zustandAdresse(5));
    EXPECT_EQ(ZustandCell(*ctx, -1), nullptr);
    EXPECT_EQ(ZustandCell(*ctx, 21501), nullptr);
}

// Records every open and close; files "exist" by name, with a kind.
class FakeDateien : public ArchivDateien {
  public:
    struct Oeffnung {
        std::string pfad;
        uint32_t zugriff, teilen;
        sys::Disposition disp;
        bool sequentiell;
    };
    sys::FileHandle oeffnen(std::string_view pfad, uint32_t zugriff, uint32_t teilen, sys::Disposition disp,
                            bool sequentiell) override {
        oeffnungen.push_back({std::string(pfad), zugriff, teilen, disp, sequentiell});
        auto it = arten.find(std::string(pfad));
        const bool da = it != arten.end() && it->second == Art::Datei;
        if (!da && !(disp == sys::Disposition::OpenAlways && erstellbar)) return 0;
        if ((zugriff & sys::kWrite) && nurLesbar) return 0;
        if (!da) arten[std::string(pfad)] = Art::Datei;
        return ++naechster;
    }
    void schliessen(sys::FileHandle h) override { schliessungen.push_back(h); }
    Art art(std::string_view pfad) override {
        auto it = arten.find(std::string(pfad));
        return it == arten.end() ? Art::Fehlt : it->second;
    }
    std::map<std::string, Art> arten;
    std::vector<Oeffnung> oeffnungen;
    std::vector<sys::FileHandle> schliessungen;
    bool erstellbar = true, nurLesbar = false;
    sys::FileHandle naechster = 0;
};

struct Slots {
    sys::FileHandle alt, haupt, zweit;
};

TEST_F(BibliothekTest, HandleRuleByStateAndPurpose) {
    auto ctx = kontext();
    ArchivTabelle& a = ctx->Archive;
    a.KitArchiv1 = 31, a.KitArchiv2 = 32, a.KitArchiv3 = 33, a.ExtraArchiv = 39;
    Bibliothek& b = ctx->Bib;
    b.Offset[7] = 1000;
    b.Groesse[7] = 50;
    b.Pfad[7] = "c:\\own.wav";
    struct Case {
        int16_t zustand;
        Slots slots;
        sys::FileHandle wiedergabe, messen;  // 0: nothing; -1: the own file
    };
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
        a.AltArchiv = f.slots.alt, a.HauptArchiv = f.slots.haupt, a.ZweitArchiv = f.slots.zweit;
        b.setZustand(7, f.zustand);
        for (auto [zweck, soll] : {std::pair{ArchivePurpose::Playback, f.wiedergabe}, std::pair{ArchivePurpose::Messen, f.messen}}) {
            SCOPED_TRACE(::testing::Message() << "state " << f.zustand << " alt " << f.slots.alt << " main "
                                              << f.slots.haupt << " second " << f.slots.zweit << " purpose "
                                              << static_cast<int>(zweck));
            auto place = ArchiveForRow(*ctx, 7, zweck);
            if (soll == 0) {
                EXPECT_FALSE(place.has_value());
            } else if (soll == -1) {
                ASSERT_TRUE(place.has_value());
                EXPECT_EQ(place->handle, 0);
                EXPECT_EQ(place->offset, 0);
                EXPECT_EQ(place->byteSize, 0);
                EXPECT_EQ(place->pfad, "c:\\own.wav");
            } else {
                ASSERT_TRUE(place.has_value());
                EXPECT_EQ(place->handle, soll);
                EXPECT_EQ(place->offset, 1000);
                EXPECT_EQ(place->byteSize, 50);
                EXPECT_TRUE(place->pfad.empty());
            }
        }
    }
    EXPECT_FALSE(ArchiveForRow(*ctx, 21501, ArchivePurpose::Playback).has_value());
}

class ArchivOeffnenTest : public BibliothekTest {
  protected:
    void SetUp() override {
        BibliothekTest::SetUp();
        fake = std::make_shared<FakeDateien>();
    }
    std::unique_ptr<SongContext> mitFake(EditionArt art = EditionArt::Rilo3) {
        auto ctx = kontext(art);
        ctx->Archive.dateien = fake;
        return ctx;
    }
    std::shared_ptr<FakeDateien> fake;
};

TEST_F(ArchivOeffnenTest, MainArchiveIsCreatedOrFallsBackToReadOnly) {
    auto ctx = mitFake();
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    ASSERT_EQ(fake->oeffnungen.size(), 1u);  // empty second, kit and extra paths: no attempt
    const auto& o = fake->oeffnungen[0];
    EXPECT_EQ(o.zugriff, sys::kReadWrite);
    EXPECT_EQ(o.teilen, sys::kShareReadWrite);
    EXPECT_EQ(o.disp, sys::Disposition::OpenAlways);
    EXPECT_TRUE(o.sequentiell);
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
    EXPECT_EQ(ctx->Archive.ZweitArchiv, 0);
    EXPECT_EQ(ctx->Archive.HauptArchivPfad, "c:\\Yaxo\\zul\\rilo30");
    EXPECT_EQ(ctx->Archive.ZweitArchivPfad, "");

    // A read-only medium: the archive exists, the read-write open fails.
    fake->nurLesbar = true;
    fake->oeffnungen.clear();
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    ASSERT_EQ(fake->oeffnungen.size(), 2u);
    EXPECT_EQ(fake->oeffnungen[1].zugriff, sys::kRead);
    EXPECT_EQ(fake->oeffnungen[1].teilen, sys::kShareRead);
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);

    // Read-only and missing: nothing, and no read-only attempt.
    fake->oeffnungen.clear();
    fake->erstellbar = false;
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\other");
    EXPECT_EQ(fake->oeffnungen.size(), 1u);
    EXPECT_EQ(ctx->Archive.HauptArchiv, 0);
}

TEST_F(ArchivOeffnenTest, PreviousEditionArchiveByEdition) {
    struct Case {
        EditionArt art;
        std::vector<const char*> present;
        const char* archiv;  // nullptr: nothing opened
    };
    const Case cases[] = {
        {EditionArt::Vimsa, {"t_yaxo2.inf", "t_yaxo.inf"}, "c:\\old2\\vimsa20"},
        {EditionArt::Vimsa, {"r_yaxo2.inf", "t_yaxo.inf"}, "c:\\old1\\vimsa20"},
        {EditionArt::Vimsa, {"t_yaxo.inf"}, "c:\\old3\\vimsa20"},
        {EditionArt::Kolbo, {"h_yaxo2.inf", "d_yaxo2.inf"}, "c:\\old5\\kolbo20"},
        {EditionArt::Rilo3, {"d_yaxo2.inf"}, "c:\\old4\\rilo20"},
        {EditionArt::Rilo4, {"d_yaxo2.inf"}, "c:\\old4\\rilo20"},
        {EditionArt::Rilo3, {"h_yaxo2.inf"}, nullptr},
    };
    const std::map<std::string, std::string> ordner = {{"r_yaxo2.inf", "c:\\old1\\"}, {"t_yaxo2.inf", "c:\\old2\\"},
                                                       {"t_yaxo.inf", "c:\\old3\\"}, {"d_yaxo2.inf", "c:\\old4\\"},
                                                       {"h_yaxo2.inf", "c:\\old5\\"}};
    for (const Case& f : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(f.art) << " " << f.present[0]);
        for (const auto& [name, o] : ordner) sys::deleteFile("c:\\WINDOWS\\" + name);
        fake = std::make_shared<FakeDateien>();
        for (const char* name : f.present) {
            testing::dateiSchreiben(std::string("c:\\WINDOWS\\") + name, "\"" + ordner.at(name) + "\",\"c:\\m.mix\"\r\n");
            fake->arten["c:\\WINDOWS\\" + std::string(name)] = ArchivDateien::Art::Datei;
        }
        for (const auto& [name, o] : ordner)
            for (const char* w : {"vimsa20", "kolbo20", "rilo20"}) fake->arten[o + w] = ArchivDateien::Art::Datei;
        auto ctx = mitFake(f.art);
        ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\x");
        std::vector<std::string> gelesen;
        for (const auto& o : fake->oeffnungen)
            if (o.pfad != "c:\\Yaxo\\zul\\x") {
                gelesen.push_back(o.pfad);
                EXPECT_EQ(o.zugriff, sys::kRead);
            }
        if (f.archiv) {
            EXPECT_EQ(gelesen, std::vector<std::string>{f.archiv});
            EXPECT_NE(ctx->Archive.AltArchiv, 0);
        } else {
            EXPECT_TRUE(gelesen.empty());
            EXPECT_EQ(ctx->Archive.AltArchiv, 0);
        }
    }
}

TEST_F(ArchivOeffnenTest, KitPathsOpenOnlyRegularFilesReadOnly) {
    auto ctx = mitFake();
    ctx->BibKopf.KitArchivPfad1 = "c:\\kits\\one";
    ctx->BibKopf.KitArchivPfad2 = "c:\\kits\\folder";
    ctx->BibKopf.KitArchivPfad3 = "c:\\kits\\missing";
    ctx->BibKopf.ExtraArchivPfad = "c:\\kits\\fifo";
    fake->arten["c:\\kits\\one"] = ArchivDateien::Art::Datei;
    fake->arten["c:\\kits\\folder"] = ArchivDateien::Art::Anderes;
    fake->arten["c:\\kits\\fifo"] = ArchivDateien::Art::Anderes;
    fake->arten["c:\\second\\rilo30"] = ArchivDateien::Art::Datei;
    ArchiveOeffnen(*ctx, "c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30");
    std::vector<std::string> pfade;
    for (const auto& o : fake->oeffnungen) pfade.push_back(o.pfad);
    EXPECT_EQ(pfade, (std::vector<std::string>{"c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30", "c:\\kits\\one"}));
    EXPECT_EQ(fake->oeffnungen[0].zugriff, sys::kRead);
    EXPECT_EQ(fake->oeffnungen[2].zugriff, sys::kRead);
    EXPECT_EQ(fake->oeffnungen[2].teilen, sys::kShareRead);
    EXPECT_TRUE(fake->oeffnungen[2].sequentiell);
    EXPECT_NE(ctx->Archive.ZweitArchiv, 0);
    EXPECT_NE(ctx->Archive.KitArchiv1, 0);
    EXPECT_EQ(ctx->Archive.KitArchiv2 + ctx->Archive.KitArchiv3 + ctx->Archive.ExtraArchiv, 0);

    // A second call first closes everything that is open.
    ArchiveOeffnen(*ctx, "c:\\second\\rilo30", "c:\\Yaxo\\zul\\rilo30");
    EXPECT_EQ(fake->schliessungen.size(), 3u);
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->schliessungen.size(), 6u);
    EXPECT_EQ(ctx->Archive.HauptArchiv + ctx->Archive.ZweitArchiv + ctx->Archive.KitArchiv1, 0);
}

TEST_F(ArchivOeffnenTest, SharedMainHandleIsClosedOnce) {
    auto ctx = mitFake();
    ctx->Archive.HauptArchiv = 7;
    ctx->Archive.ZweitArchiv = 7;
    ctx->Archive.ExtraArchiv = 8;
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->schliessungen, (std::vector<sys::FileHandle>{7, 8}));
    ArchiveSchliessen(*ctx);
    EXPECT_EQ(fake->schliessungen.size(), 2u);
}

TEST_F(BibliothekTest, RealOpenerRefusesFoldersAndFifos) {
    auto ctx = kontext();
    sys::createFolderTree("c:\\kits\\folder\\");
    testing::dateiSchreiben("c:\\kits\\one", "abc");
    ASSERT_EQ(::mkfifo(root_.native("kits/fifo").c_str(), 0600), 0);
    ctx->BibKopf.KitArchivPfad1 = "c:\\kits\\one";
    ctx->BibKopf.KitArchivPfad2 = "c:\\kits\\folder";
    ctx->BibKopf.KitArchivPfad3 = "c:\\kits\\fifo";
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
TEST_F(ArchivOeffnenTest, ReopeningWhileTheEnginePlaysIsCaughtInDebugBuilds) {
    auto ctx = mitFake();
    bool gestoppt = false;
    ctx->Archive.engineGestoppt = [&] { return gestoppt; };
    EXPECT_DEATH(ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30"), "engineGestoppt");
    EXPECT_DEATH(ArchiveSchliessen(*ctx), "engineGestoppt");
    gestoppt = true;
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
}
#endif

// The shipped index and a main archive of two entries, loaded with no state file.
TEST_F(BibliothekTest, ShippedLibraryServesEachEntrysBytes) {
    const std::string eins = "first entry bytes";
    const std::string zwei(5000, '\x7F');
    testing::dateiSchreiben("c:\\Yaxo\\zul\\rilo30", eins + zwei);
    testing::dateiSchreiben("c:\\Yaxo\\zul\\rilo30.inf",
                            header("s") + rowIndex(2000, 2, 0, static_cast<int>(eins.size()), "one") +
                                rowIndex(2001, 6, static_cast<int>(eins.size()), static_cast<int>(zwei.size()), "two"));
    auto ctx = kontext();
    ASSERT_EQ(LoadZULs(*ctx).status, LadeStatus::Vollstaendig);
    ArchiveOeffnen(*ctx, "", "c:\\Yaxo\\zul\\rilo30");
    for (auto [nr, soll] : {std::pair{2000, eins}, std::pair{2001, zwei}}) {
        auto place = ArchiveForRow(*ctx, nr, ArchivePurpose::Playback);
        ASSERT_TRUE(place.has_value());
        std::string gelesen(static_cast<size_t>(place->byteSize), '\0');
        EXPECT_EQ(sys::fileReadAt(place->handle, static_cast<uint64_t>(place->offset), gelesen.data(), gelesen.size()),
                  static_cast<int64_t>(soll.size()));
        EXPECT_EQ(gelesen, soll);
    }
    ZeileUmbenennen(*ctx, 2001, "two renamed", "");
    ArchiveSchliessen(*ctx);
    ASSERT_TRUE(BibliothekSpeichern(*ctx, ZustandsDateiPfad(*ctx)));

    auto danach = kontext();
    ASSERT_EQ(LoadZULs(*danach).status, LadeStatus::Vollstaendig);
    EXPECT_EQ(danach->Bib.Name[2001], "two renamed");
    EXPECT_EQ(BibliothekText(*danach), BibliothekText(*ctx));
}

}  // namespace
}  // namespace yx::song
