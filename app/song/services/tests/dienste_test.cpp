/*
 * Tests Dienste against Welt, an in-memory world whose hooks record every call. Its clock moves
 * only when a pause is requested, and deletes of locked files fail. Drives, free space and missing
 * libraries are set per test, and launched argv lists, probes, warnings and log lines are
 * collected for checking. Each test builds its own Welt and a Dienste on its plattform(), then
 * inspects both.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/song/services/dienste.h"

using namespace yx::song;
using yx::sys::DriveType;

namespace {

// A fake file system and clock: sleeping advances the clock, files can be made undeletable.
struct Welt {
    // Milliseconds; the clock starts at 0 and advances only through pauses, so elapsed time equals
    // the sum of the pauses requested.
    int64_t uhr = 0;
    std::vector<int64_t> schlaefe;
    std::set<std::string> dateien;
    // Files that loeschen refuses to remove, so they stay in dateien.
    std::set<std::string> gesperrt;
    int loeschVersuche = 0;
    // By default only drive c is known, as a fixed disk; every other letter reads as NoRootDir.
    std::map<char, DriveType> typen{{'c', DriveType::Fixed}};
    // Drive c starts with 100 MB free, well above the 21 MB warning threshold.
    std::map<char, uint64_t> freeSpace{{'c', 100ull << 20}};
    std::vector<std::vector<std::string>> gestartet;
    std::vector<std::pair<std::string, std::string>> proben;
    std::set<std::string> fehlendeLibs;
    std::vector<std::string> warnungen, log;

    // The lambdas capture this, so the Welt must outlive any Dienste built on the returned
    // platform.
    DienstPlattform plattform() {
        DienstPlattform p;
        p.jetzt = [this] { return uhr; };
        p.pauses = [this](int64_t ms) {
            schlaefe.push_back(ms);
            uhr += ms;
        };
        p.dateiDa = [this](std::string_view f) { return dateien.count(std::string(f)) > 0; };
        p.loeschen = [this](std::string_view f) {
            ++loeschVersuche;
            if (gesperrt.count(std::string(f))) return false;
            return dateien.erase(std::string(f)) > 0;
        };
        p.laufwerkTyp = [this](char l) { return typen.count(l) ? typen[l] : DriveType::NoRootDir; };
        p.freieBytes = [this](char l) -> std::optional<uint64_t> {
            if (!freeSpace.count(l)) return std::nullopt;
            return freeSpace[l];
        };
        p.tempOrdner = [] { return std::string("c:\\tmp-1"); };
        p.systemOrdner = [] { return std::string("c:\\Windows\\System"); };
        p.starten = [this](const std::vector<std::string>& argv) {
            gestartet.push_back(argv);
            return true;
        };
        p.probe = [this](std::string_view lib, std::string_view entry) {
            proben.emplace_back(lib, entry);
            // A probe is recorded even when it fails, so a test can count how far the chain got.
            return !fehlendeLibs.count(std::string(lib));
        };
        p.logDatei = [this](std::string_view s) { log.emplace_back(s); };
        p.warnung = [this](std::string_view s) { warnungen.emplace_back(s); };
        return p;
    }
};

}  // namespace

TEST(DateiLoeschen, MissingFileReturnsAtOnceLockedFileAfter800Ms) {
    Welt w;
    Dienste d(w.plattform());
    // A missing file returns before any delete attempt or pause.
    d.DateiLoeschen("c:\\nichts.tmp");
    EXPECT_EQ(w.uhr, 0);
    EXPECT_EQ(w.loeschVersuche, 0);

    w.dateien = {"c:\\a.tmp", "c:\\fest.tmp"};
    d.DateiLoeschen("c:\\a.tmp");
    EXPECT_FALSE(w.dateien.count("c:\\a.tmp"));
    EXPECT_EQ(w.uhr, 0);

    w.gesperrt = {"c:\\fest.tmp"};
    // The locked file is retried at 0, 10, ..., 810 ms: 82 attempts, with the clock ending at 810,
    // just past the 800 ms limit.
    d.DateiLoeschen("c:\\fest.tmp");
    EXPECT_TRUE(w.dateien.count("c:\\fest.tmp"));
    EXPECT_GT(w.uhr, 800);
    EXPECT_LE(w.uhr, 810);
    EXPECT_GT(w.loeschVersuche, 50);
    for (int64_t s : w.schlaefe) EXPECT_EQ(s, 10);
}

TEST(TempDateiName, PrivateFolderDeletesOldFileAndWarnsOnLittleSpace) {
    Welt w;
    w.dateien = {"c:\\tmp-1\\_s_mall3.tmp"};
    Dienste d(w.plattform());
    EXPECT_EQ(d.TempDateiName(3), "c:\\tmp-1\\_s_mall3.tmp");
    EXPECT_TRUE(w.dateien.empty());
    EXPECT_TRUE(w.warnungen.empty());

    // Little space never moves the files to a drive root: only a warning.
    w.freeSpace['c'] = 21ull << 20;
    w.typen['d'] = DriveType::Fixed;
    w.freeSpace['d'] = 1000ull << 20;
    EXPECT_EQ(d.TempDateiName(12), "c:\\tmp-1\\_s_mall12.tmp");
    EXPECT_EQ(w.warnungen.size(), 1u);
}

TEST(FreierPlatzMB, OnlyFixedDrivesCount) {
    Welt w;
    // d holds 21 MB plus 1 << 19 bytes, that is 21.5 MB.
    w.freeSpace = {{'c', 21ull << 20}, {'n', 500ull << 20}, {'r', 500ull << 20}, {'d', (21ull << 20) + (1 << 19)}};
    w.typen = {{'c', DriveType::Fixed}, {'n', DriveType::Remote}, {'r', DriveType::Removable}, {'d', DriveType::Fixed}};
    Dienste d(w.plattform());
    EXPECT_EQ(d.FreierPlatzMB("c:\\x"), 21);
    EXPECT_EQ(d.FreierPlatzMB("n:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("r:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("d:\\"), 22);  // 21.5 rounds to even
    // q has no entry in typen and reads as NoRootDir; x is too short to carry a drive letter.
    EXPECT_EQ(d.FreierPlatzMB("q:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("x"), 0);
    // 2^60 bytes are 2^40 MB, past INT32_MAX, so the result is clamped.
    w.freeSpace['c'] = 1ull << 60;
    EXPECT_EQ(d.FreierPlatzMB("c:\\"), INT32_MAX);
}

TEST(WebSeiteOeffnen, ValidAddressesStartTheOpenerWithArgvOthersNothing) {
    Welt w;
    Dienste d(w.plattform());
    EXPECT_TRUE(d.WebSeiteOeffnen("www.example.org/x"));
    EXPECT_TRUE(d.WebSeiteOeffnen("host:8080/a?b=c&d=e#f"));
    ASSERT_EQ(w.gestartet.size(), 2u);
    EXPECT_EQ(w.gestartet[0], (std::vector<std::string>{"xdg-open", "http://www.example.org/x"}));
    // Spaces, quotes, shell characters, a newline, an empty text, a leading dash and a byte of
    // 0x80 or above must all be refused.
    for (const char* boese : {"www.example.org/a b", "www.example.org/\"x", "a;rm -rf", "x$(id)", "", "-x",
                              "a`b`", "a\nb", "a|b", "a'b", "\xE4.de"}) {
        EXPECT_FALSE(d.WebSeiteOeffnen(boese)) << boese;
    }
    EXPECT_EQ(w.gestartet.size(), 2u);
    // Each of the 11 refused addresses logs exactly one warning, and the two valid ones log none.
    EXPECT_EQ(w.warnungen.size(), 11u);
}

TEST(ZusatzDllsPruefen, AllThreeProbesDecide) {
    Welt w;
    Dienste d(w.plattform());
    EXPECT_EQ(d.ZusatzDllsPruefen(), -1);
    EXPECT_EQ(d.Mp3Verfuegbar, -1);
    EXPECT_EQ(w.proben, (std::vector<std::pair<std::string, std::string>>{
                            {"zulmp3enc", "mp3encStop"}, {"zul_kom", "SoundGetError"}, {"bassdec", "BASSDEC_Free"}}));
    Welt ohne;
    // With zul_kom missing, the chain stops after its probe and bassdec is never tried.
    ohne.fehlendeLibs = {"zul_kom"};
    Dienste d2(ohne.plattform());
    EXPECT_EQ(d2.ZusatzDllsPruefen(), 0);
    EXPECT_EQ(d2.Mp3Verfuegbar, 0);
    EXPECT_EQ(ohne.proben.size(), 2u);
}

TEST(ExportNameUndRate, RateOnlyWithMp3) {
    Welt w;
    Dienste d(w.plattform());
    // Before ZusatzDllsPruefen the rate stays 0 even for a rate extension, while the name is still
    // cut.
    EXPECT_EQ(d.ExportNameUndRate("Song.MB3"), "Song");
    EXPECT_EQ(d.Mp3Rate, 0);
    d.ZusatzDllsPruefen();
    struct Case { const char* pfad; const char* name; int32_t rate; };
    // Extensions match without regard to case. ab.c is kept because it is only 4 characters long,
    // while lied.abc loses its dot and three letters.
    const Case cases[] = {{"Song.MB3", "Song", 128}, {"x.ma3", "x", 256}, {"c:\\a.MC3", "c:\\a", 64},
                           {"t.md3", "t", 32},        {"song.wav", "song", 0}, {"ab.c", "ab.c", 0},
                           {"lied.abc", "lied", 0},   {"lied", "lied", 0}};
    for (const auto& f : cases) {
        EXPECT_EQ(d.ExportNameUndRate(f.pfad), f.name) << f.pfad;
        EXPECT_EQ(d.Mp3Rate, f.rate) << f.pfad;
    }
}

TEST(SystemPfadHolen, UpperCaseWithBackslashOnce) {
    Welt w;
    Dienste d(w.plattform());
    d.SystemPfadHolen();
    EXPECT_EQ(d.SystemOrdner, "C:\\WINDOWS\\SYSTEM\\");
    // A second call leaves a SystemOrdner that is already set unchanged.
    d.SystemOrdner = "X\\";
    d.SystemPfadHolen();
    EXPECT_EQ(d.SystemOrdner, "X\\");
    d.LogSchreiben("zeile");
    EXPECT_EQ(w.log, (std::vector<std::string>{"zeile"}));
}
