/*
 * Runs the Services layer against World, a fake platform whose clock moves only when the code
 * pauses, so retry timing, temp names, free space, browser launches, library probes, export names
 * and the system folder are checked without touching the real machine. Every ServicePlatform hook
 * is a lambda over World's fields, so each test arranges fields, calls a service and then reads
 * back what the hooks recorded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "app/song/services/song_services.h"
#include "platform/kit/required.h"

using namespace yx::song;
using yx::sys::DriveType;

namespace {

// A fake file system and clock: sleeping advances the clock, files can be made undeletable.
struct World {
    // Milliseconds; only the pauses hook advances it.
    int64_t clockSvc = 0;
    std::vector<int64_t> sleeps;
    // Files that exist; remove erases from here unless the name is also in locked.
    std::set<std::string> fileList;
    std::set<std::string> locked;
    // Counts every remove call, whether it succeeds or not.
    int deleteTries = 0;
    // Drive letters missing from this map report NoRootDir, and from freeSpace report no free
    // bytes.
    std::map<char, DriveType> types{{'c', DriveType::Fixed}};
    std::map<char, uint64_t> freeSpace{{'c', 100ull << 20}};
    // Each argv passed to launch, in call order.
    std::vector<std::vector<std::string>> gestartet;
    // Each (library, entry) pair probed, in call order.
    std::vector<std::pair<std::string, std::string>> samples;
    // Libraries whose probe fails.
    std::set<std::string> missingLibs;
    std::vector<std::string> warnings, log;

    ServicePlatform platformSvc() {
        ServicePlatform p;
        p.now = [this] { return clockSvc; };
        // Records the pause and advances the clock by it, so waiting loops end in fake time.
        p.pauses = [this](int64_t ms) {
            sleeps.push_back(ms);
            clockSvc += ms;
        };
        p.fileThere = [this](std::string_view f) { return fileList.count(std::string(f)) > 0; };
        p.remove = [this](std::string_view f) {
            ++deleteTries;
            if (locked.count(std::string(f))) return false;
            return fileList.erase(std::string(f)) > 0;
        };
        p.driveKind = [this](char l) { return types.count(l) ? types[l] : DriveType::NoRootDir; };
        p.freeBytes = [this](char l) -> std::optional<uint64_t> {
            if (!freeSpace.count(l)) return std::nullopt;
            return freeSpace[l];
        };
        p.tempFolderOf = [] { return std::string("c:\\tmp-1"); };
        p.systemFolderOf = [] { return std::string("c:\\Windows\\System"); };
        p.launch = [this](const std::vector<std::string>& argv) {
            gestartet.push_back(argv);
            return true;
        };
        p.probe = [this](std::string_view lib, std::string_view entry) {
            samples.emplace_back(lib, entry);
            return !missingLibs.count(std::string(lib));
        };
        p.logFile = [this](std::string_view s) { log.emplace_back(s); };
        p.warning = [this](std::string_view s) { warnings.emplace_back(s); };
        return p;
    }
};

}  // namespace

// Services built on a platform that lacks a member they call are refused by its name.
TEST(Services, RefuseAPlatformWithAMissingMember) {
    World w;
    const std::pair<const char*, std::function<void(ServicePlatform&)>> cases[] = {
        {"now", [](ServicePlatform& p) { p.now = nullptr; }},
        {"pauses", [](ServicePlatform& p) { p.pauses = nullptr; }},
        {"fileThere", [](ServicePlatform& p) { p.fileThere = nullptr; }},
        {"remove", [](ServicePlatform& p) { p.remove = nullptr; }},
        {"driveKind", [](ServicePlatform& p) { p.driveKind = nullptr; }},
        {"freeBytes", [](ServicePlatform& p) { p.freeBytes = nullptr; }},
        {"tempFolderOf", [](ServicePlatform& p) { p.tempFolderOf = nullptr; }},
        {"systemFolderOf", [](ServicePlatform& p) { p.systemFolderOf = nullptr; }},
        {"launch", [](ServicePlatform& p) { p.launch = nullptr; }},
        {"probe", [](ServicePlatform& p) { p.probe = nullptr; }},
        {"logFile", [](ServicePlatform& p) { p.logFile = nullptr; }},
        {"warning", [](ServicePlatform& p) { p.warning = nullptr; }},
    };
    // Each case clears one hook on a fresh platform; building Services must then throw UnboundHook
    // naming that hook.
    for (const auto& [missing, clear] : cases) {
        ServicePlatform p = w.platformSvc();
        clear(p);
        try {
            Services refused(p);
            ADD_FAILURE() << missing << " was accepted";
        } catch (const yx::kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), "ServicePlatform." + std::string(missing) + " is not connected");
        }
    }
}

TEST(DateiLoeschen, MissingFileReturnsAtOnceLockedFileAfter800Ms) {
    World w;
    Services d(w.platformSvc());
    // A file that is not there is not even tried and costs no wait.
    d.DateiLoeschen("c:\\nichts.tmp");
    EXPECT_EQ(w.clockSvc, 0);
    EXPECT_EQ(w.deleteTries, 0);

    w.fileList = {"c:\\a.tmp", "c:\\fest.tmp"};
    d.DateiLoeschen("c:\\a.tmp");
    EXPECT_FALSE(w.fileList.count("c:\\a.tmp"));
    EXPECT_EQ(w.clockSvc, 0);

    w.locked = {"c:\\fest.tmp"};
    // A file that cannot be removed is retried every 10 ms until just over 800 ms have passed,
    // more than 50 tries, and is left in place.
    d.DateiLoeschen("c:\\fest.tmp");
    EXPECT_TRUE(w.fileList.count("c:\\fest.tmp"));
    EXPECT_GT(w.clockSvc, 800);
    EXPECT_LE(w.clockSvc, 810);
    EXPECT_GT(w.deleteTries, 50);
    for (int64_t s : w.sleeps) EXPECT_EQ(s, 10);
}

TEST(TempDateiName, PrivateFolderDeletesOldFileAndWarnsOnLittleSpace) {
    World w;
    // An older file under the name about to be handed out is removed first.
    w.fileList = {"c:\\tmp-1\\_s_mall3.tmp"};
    Services d(w.platformSvc());
    EXPECT_EQ(d.TempDateiName(3), "c:\\tmp-1\\_s_mall3.tmp");
    EXPECT_TRUE(w.fileList.empty());
    EXPECT_TRUE(w.warnings.empty());

    // Little space never moves the files to a drive root: only a warning.
    w.freeSpace['c'] = 21ull << 20;
    // Drive d has far more room, yet the name stays in the private folder on c; 21 MB free on c is
    // low enough for one warning.
    w.types['d'] = DriveType::Fixed;
    w.freeSpace['d'] = 1000ull << 20;
    EXPECT_EQ(d.TempDateiName(12), "c:\\tmp-1\\_s_mall12.tmp");
    EXPECT_EQ(w.warnings.size(), 1u);
}

TEST(FreierPlatzMB, OnlyFixedDrivesCount) {
    World w;
    // Free space is bytes / 2^20 rounded half to even: d holds 21.5 MB, which rounds to 22.
    w.freeSpace = {{'c', 21ull << 20}, {'n', 500ull << 20}, {'r', 500ull << 20}, {'d', (21ull << 20) + (1 << 19)}};
    w.types = {{'c', DriveType::Fixed}, {'n', DriveType::Remote}, {'r', DriveType::Removable}, {'d', DriveType::Fixed}};
    Services d(w.platformSvc());
    EXPECT_EQ(d.FreierPlatzMB("c:\\x"), 21);
    // Network and removable drives, unknown drive letters and a path without a drive all give 0.
    EXPECT_EQ(d.FreierPlatzMB("n:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("r:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("d:\\"), 22);  // 21.5 rounds to even
    EXPECT_EQ(d.FreierPlatzMB("q:\\"), 0);
    EXPECT_EQ(d.FreierPlatzMB("x"), 0);
    // 2^60 bytes are 2^40 MB, which saturates to INT32_MAX.
    w.freeSpace['c'] = 1ull << 60;
    EXPECT_EQ(d.FreierPlatzMB("c:\\"), INT32_MAX);
}

TEST(WebSeiteOeffnen, ValidAddressesStartTheOpenerWithArgvOthersNothing) {
    World w;
    Services d(w.platformSvc());
    EXPECT_TRUE(d.WebSeiteOeffnen("www.example.org/x"));
    // Port, query and fragment characters are accepted.
    EXPECT_TRUE(d.WebSeiteOeffnen("host:8080/a?b=c&d=e#f"));
    ASSERT_EQ(w.gestartet.size(), 2u);
    EXPECT_EQ(w.gestartet[0], (std::vector<std::string>{"xdg-open", "http://www.example.org/x"}));
    // Spaces, quotes, shell characters, a leading dash, an empty address and a non-ASCII byte are
    // refused: nothing is launched, and each refusal adds one warning.
    for (const char* evil : {"www.example.org/a b", "www.example.org/\"x", "a;rm -rf", "x$(id)", "", "-x",
                              "a`b`", "a\nb", "a|b", "a'b", "\xE4.de"}) {
        EXPECT_FALSE(d.WebSeiteOeffnen(evil)) << evil;
    }
    EXPECT_EQ(w.gestartet.size(), 2u);
    EXPECT_EQ(w.warnings.size(), 11u);
}

TEST(ZusatzDllsPruefen, AllThreeProbesDecide) {
    World w;
    Services d(w.platformSvc());
    // All three libraries present give -1, which is also stored in Mp3Verfuegbar; the probes run
    // in the order listed below.
    EXPECT_EQ(d.ZusatzDllsPruefen(), -1);
    EXPECT_EQ(d.Mp3Verfuegbar, -1);
    EXPECT_EQ(w.samples, (std::vector<std::pair<std::string, std::string>>{
                            {"zulmp3enc", "mp3encStop"}, {"zul_kom", "SoundGetError"}, {"bassdec", "BASSDEC_Free"}}));
    World bare;
    // With the second library missing the check gives 0 and stops probing, so the third is never
    // asked for.
    bare.missingLibs = {"zul_kom"};
    Services d2(bare.platformSvc());
    EXPECT_EQ(d2.ZusatzDllsPruefen(), 0);
    EXPECT_EQ(d2.Mp3Verfuegbar, 0);
    EXPECT_EQ(bare.samples.size(), 2u);
}

TEST(ExportNameUndRate, RateOnlyWithMp3) {
    World w;
    Services d(w.platformSvc());
    // Before the library check the rate stays 0, while the extension is still cut off.
    EXPECT_EQ(d.ExportNameUndRate("Song.MB3"), "Song");
    EXPECT_EQ(d.Mp3Rate, 0);
    d.ZusatzDllsPruefen();
    struct Case { const char* pfad; const char* name; int32_t rate; };
    // After it the letter before the final 3 chooses the rate in either case: a 256, b 128, c 64,
    // d 32; other three-letter extensions are cut with rate 0, and a one-letter extension or none
    // leaves the name whole.
    const Case cases[] = {{"Song.MB3", "Song", 128}, {"x.ma3", "x", 256}, {"c:\\a.MC3", "c:\\a", 64},
                           {"t.md3", "t", 32},        {"song.wav", "song", 0}, {"ab.c", "ab.c", 0},
                           {"lied.abc", "lied", 0},   {"lied", "lied", 0}};
    for (const auto& f : cases) {
        EXPECT_EQ(d.ExportNameUndRate(f.pfad), f.name) << f.pfad;
        EXPECT_EQ(d.Mp3Rate, f.rate) << f.pfad;
    }
}

TEST(SystemPfadHolen, UpperCaseWithBackslashOnce) {
    World w;
    Services d(w.platformSvc());
    // The system folder is upper-cased and given one trailing backslash.
    d.SystemPfadHolen();
    EXPECT_EQ(d.SystemOrdner, "C:\\WINDOWS\\SYSTEM\\");
    // A folder that is already set is left as it is.
    d.SystemOrdner = "X\\";
    d.SystemPfadHolen();
    EXPECT_EQ(d.SystemOrdner, "X\\");
    // LogSchreiben passes the line unchanged to the logFile hook.
    d.LogSchreiben("zeile");
    EXPECT_EQ(w.log, (std::vector<std::string>{"zeile"}));
}
