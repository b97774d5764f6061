// The player driving the real engine library: a 7-bar song of own WAV files on three
// tracks, played tick by tick from bar 0. The output stage is a capturing stand-in that
// takes a ring part whenever the engine has rendered it, so the test needs no clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "app/playback/ports_real.h"
#include "app/playback/tests/fixture.h"
#include "engine/zul32d5.h"
#include "platform/sound/device.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback {
namespace {

// Mono 16-bit 44100 Hz WAV of `frames` frames of a square tone of the given half period.
std::vector<uint8_t> wav(uint32_t frames, int halbePeriode, int16_t pegel) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    const uint32_t daten = frames * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    u32(36 + daten);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(daten);
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(((i / uint32_t(halbePeriode)) % 2) ? pegel : -pegel));
    return b;
}

class EngineIntegration : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("yx_playback_int_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(sys::configureRoot(root_.string()));
        snd::selectBackend(snd::BackendKind::Virtual);
        ATyp(4);
        AInit(0);
    }
    void TearDown() override {
        AStop();
        AExit();
        AEnd();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
};

// The output stage stand-in: keeps what it is handed (parts while playing, export values
// during a WAV export).
class Mitschnitt : public fake::Endstufe {
  public:
    void AddPlaybackBuffer(intptr_t address) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        aufnahme.insert(aufnahme.end(), p, p + 226800);
    }
    void ExportFileNext(intptr_t address, int32_t values) override {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        exportDaten.insert(exportDaten.end(), p, p + size_t(values) * 2);
    }
    std::vector<uint8_t> aufnahme, exportDaten;
};

constexpr int32_t kTakt = 302400;
constexpr int32_t kSongEnde = 7 * kTakt;

// A square tone of the given half period, at +-8000.
int16_t ton(int halb, uint32_t i) { return ((i / uint32_t(halb)) % 2) ? 8000 : -8000; }

struct Referenz {
    std::vector<int16_t> links, rechts;
};

// The whole song mixed by the engine's documented rules: WAV at half level, track gain
// v / 32767 x 1.33 (cubed above 1) x 65536 truncated, the event gain (256 here), the floor
// of the product / 65536 added with saturation; centre tracks copied right; pan 64 takes
// the right gain x 128 / 256.
Referenz referenz() {
    const size_t frames = size_t(kSongEnde) / 4;
    std::vector<int32_t> l(frames, 0), r(frames, 0);
    auto spurGain = [](int v) {
        double f = v / 32767.0 * 1.33;
        if (f > 1) f = f * f * f;
        return int64_t(f * 65536);
    };
    struct E {
        int halb, track;
        int32_t start, laenge, skip, pan, lautstaerke;
    };
    const E events[] = {{50, 0, 0, 529200, 75600, 128, 26214},
                        {80, 1, 302400, 604800, 0, 64, 16384},
                        {20, 1, 907200, 302400, 0, 64, 16384},
                        {20, 2, 1814400, 302400, 0, 128, 26214}};
    for (const E& e : events) {
        const int64_t g = spurGain(e.lautstaerke) * 256 / 256;
        const int64_t gr = e.pan == 64 ? g * 128 / 256 : g;
        const uint32_t skipFrames = uint32_t(((e.skip / 2) & ~15) / 2);  // the engine skips whole 16-byte steps
        for (int32_t j = 0; j < e.laenge / 4 && size_t(e.start / 4 + j) < frames; ++j) {
            const int64_t v = ton(e.halb, skipFrames + uint32_t(j)) / 2;
            const size_t f = size_t(e.start / 4 + j);
            l[f] = std::clamp<int32_t>(l[f] + int32_t(std::floor(double(v * g) / 65536)), -32768, 32767);
            r[f] = std::clamp<int32_t>(r[f] + int32_t(std::floor(double(v * gr) / 65536)), -32768, 32767);
        }
    }
    return {std::vector<int16_t>(l.begin(), l.end()), std::vector<int16_t>(r.begin(), r.end())};
}

// Compares captured stereo bytes with reference frames [von, von + n).
void vergleichen(const std::vector<uint8_t>& bytes, size_t abByte, const Referenz& ref, size_t von, size_t n,
                 const char* was) {
    ASSERT_GE(bytes.size(), abByte + n * 4) << was;
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data() + abByte);
    int falsch = 0;
    for (size_t f = 0; f < n && falsch < 5; ++f) {
        if (pcm[2 * f] != ref.links[von + f] || pcm[2 * f + 1] != ref.rechts[von + f]) {
            ADD_FAILURE() << was << " frame " << von + f << ": (" << pcm[2 * f] << ", " << pcm[2 * f + 1]
                          << ") reference (" << ref.links[von + f] << ", " << ref.rechts[von + f] << ")";
            ++falsch;
        }
    }
}

class Lauf {
  public:
    Lauf() : song(song::EditionBauen(song::EditionArt::Rilo3)) {
        ab = std::make_unique<Abspieler>(song, z, Nachbarn{engine, stufe, f.visualiser, f.effektStudio, f.songSeite, f.ui});
        f.songSeite.beiStop = [this](std::string_view) {
            ab->stopUndExportKern();
            ab->ExportAktiv = false;  // the export's own stop finishes the file
        };
        ab->loopTabelleUebergeben();
        std::filesystem::create_directories(sys::toNative("c:\\").value_or("") + "/waves");
        const struct {
            int n, takte, halb;
        } samples[] = {{10200, 2, 50}, {10201, 3, 80}, {10202, 1, 20}};
        for (const auto& s : samples) {
            const std::string pfad = "c:\\waves\\t" + std::to_string(s.n) + ".wav";
            const auto bytes = wav(uint32_t(s.takte) * kTakt / 4, s.halb, 8000);
            EXPECT_TRUE(sys::writeFileAtomic(pfad, bytes.data(), bytes.size()));
            song.Bib.Takte[size_t(s.n)] = s.takte;
            song.Bib.Pfad[size_t(s.n)] = pfad;
            song.Bib.setZustand(s.n, 99);
        }
        song.Kopf.Pan[1] = 64;
        song.Kopf.Lautstaerke[0] = 26214;
        song.Kopf.Lautstaerke[1] = 16384;
        song.Kopf.Lautstaerke[2] = 26214;
        platz(0, 0, 10200, 32);  // trimmed
        platz(1, 128, 10201);    // cut by the next
        platz(1, 384, 10202);
        platz(2, 768, 10202);    // starts after bar 5; the song ends at bar 7
    }
    void platz(int t, int pos, int n, int links = 0) {
        auto& s = song.Spuren[size_t(t)];
        auto& p = s.Slots[size_t(s.Anzahl++)];
        p.Pos = pos;
        p.SampleNr = int16_t(n);
        p.Links = links;
    }
    // The main loop's tick until playback stops (or `bisBytes` are captured); the stand-in
    // stage takes both halves at the start and then one part per half played, and plays
    // 2940 bytes per tick of what it holds. Returns the ticks played after the song end.
    int spielen(size_t bisBytes = 0) {
        ab->PlayInit("Normal");
        EXPECT_EQ(z.Spielt, -1);
        int nachEnde = 0;
        for (int tick = 0; z.Spielt != 0 && tick < 200000; ++tick) {
            ab->PlayBufferUpdate();
            engine.DPlayUpdate();
            const int32_t k = ab->RingTeilZaehler.load();
            if (!ab->ExportAktiv && ab->FeedAktiv) {
                if (engine.REffekt("GetPlayFertig", 0) >= int64_t(k + 1) * 226800 && k < 2 + stufe.spielZeit / 226800)
                    stufe.feuernAufWorker(1);
                if (k >= 2) stufe.spielZeit = std::min<int32_t>(stufe.spielZeit + 2940, k * 226800);
            }
            const int32_t gespielt = ab->ExportAktiv ? ab->ExportBytes : stufe.spielZeit.load();
            if (gespielt >= kSongEnde - int32_t(ab->StartBytes.units() / 10000)) ++nachEnde;
            if (z.Spielt != 0) ab->PlayUpdate(0);
            if (bisBytes > 0 && stufe.aufnahme.size() >= bisBytes) ab->AllStop("Normal");
            // The engine thread refills the file streams between ticks, as it has a whole
            // tick to do so in the program; give it a moment (nothing here measures time).
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_EQ(z.Spielt, 0);
        return nachEnde;
    }

    Zul32d5Maschine engine;
    Mitschnitt stufe;
    fake::Alle f;
    song::SongContext song;
    WiedergabeZustand z;
    std::unique_ptr<Abspieler> ab;
};

TEST_F(EngineIntegration, SongPlaysFromBarZeroToItsEndAndEqualsTheReferenceMix) {
    const Referenz ref = referenz();
    Lauf l;
    EXPECT_LE(l.spielen(), 1);  // stopped within one tick of the song end
    EXPECT_TRUE(l.ab->SongEndeErreicht);
    EXPECT_EQ(l.ab->Unterlaeufe.load(), 0);
    vergleichen(l.stufe.aufnahme, 0, ref, 0, ref.links.size(), "from bar 0");
    size_t laut = 0;
    for (int16_t v : ref.links) laut += v != 0;
    EXPECT_GT(laut, ref.links.size() / 2);
    EXPECT_LT(laut, ref.links.size() * 4 / 5);  // the gap between bars 4 and 6 is silent
}

TEST_F(EngineIntegration, StartAtBarTwoPlaysAPlacementFromItsMiddle) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->RotTakt = 2;
    EXPECT_LE(l.spielen(), 1);
    vergleichen(l.stufe.aufnahme, 0, ref, 2 * kTakt / 4, ref.links.size() - 2 * kTakt / 4, "from bar 2");
}

TEST_F(EngineIntegration, TwoBarLoopRangeRepeatsThreeTimes) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->LoopSchalter = true;
    l.ab->LoopLinks = 3;
    l.ab->LoopRechts = 4;
    l.spielen(size_t(6 * kTakt));
    EXPECT_EQ(l.ab->Unterlaeufe.load(), 0);
    for (int pass = 0; pass < 3; ++pass)
        vergleichen(l.stufe.aufnahme, size_t(pass) * 2 * kTakt, ref, 2 * kTakt / 4, 2 * kTakt / 4, ("loop pass " + std::to_string(pass)).c_str());
}

TEST_F(EngineIntegration, WavExportIsWrittenTickByTick) {
    const Referenz ref = referenz();
    Lauf l;
    l.ab->ExportAktiv = true;
    l.ab->ExportLaenge = kSongEnde;
    l.spielen();
    EXPECT_TRUE(l.ab->SongEndeErreicht);
    EXPECT_EQ(l.stufe.exportDaten.size(), size_t(kSongEnde));
    vergleichen(l.stufe.exportDaten, 0, ref, 0, ref.links.size(), "export");
    EXPECT_TRUE(l.stufe.aufnahme.empty());  // nothing went to the stage's player
}

}  // namespace
}  // namespace yx::playback
