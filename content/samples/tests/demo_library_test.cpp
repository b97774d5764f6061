// Checks of the generated demo library in the stage tree: the shipped index, the archives,
// every entry through the product decoder, levels, the metronome, the demo mixes read back
// by the product reader, an offline render of each mix, the Kolbo tree and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/song/mix_file.h"
#include "content/samples/catalogue.h"
#include "content/samples/mixes.h"
#include "content/samples/synth.h"
#include "content/samples/tests/stage_library.h"
#include "engine/codec/sample_file.h"
#include "engine/codec/zul_codec.h"
#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace fs = std::filesystem;
using namespace yx;

namespace {

const fs::path kStage = YX_DEMO_STAGE;
const std::string kKolboStage = YX_DEMO_KOLBO_STAGE;

using demo::testing::entryBytes;
using demo::testing::openStage;
using demo::testing::readBytes;
using demo::testing::Row;
using demo::testing::StageLibrary;

StageLibrary& stageLibrary() {
    static StageLibrary s = openStage(kStage, song::EditionArt::Rilo3);
    return s;
}

// The build may also carry the Hyper sounds under the Rilo4 keys.
constexpr bool kRilo4Keys = YX_DEMO_RILO4 != 0;

std::vector<demo::Entry> catalogue(int bpm = 140) {
    demo::CatalogueOptions o;
    o.bpm = bpm;
    o.rilo4HyperKeys = kRilo4Keys && bpm == 140;
    return demo::buildCatalogue(o);
}

// Decoded samples of a row (N samples, unreached ones 0).
struct Decoded {
    engine::ZulHeader header;
    std::vector<int16_t> pcm;
    int32_t waveLength = 0;  // the length sniffer's answer for the entry
};
Decoded decodeRow(const song::SongContext& ctx, const Row& r) {
    Decoded d;
    const std::vector<uint8_t> img = entryBytes(ctx, r.nr);
    if (img.empty() || !engine::zulParseHeader(img, d.header)) return d;
    d.pcm = engine::zulDecodeFile(img);
    d.pcm.resize(d.header.sampleCount, 0);
    d.waveLength = engine::waveLengthFromHead(std::span<const uint8_t>(img).first(std::min<size_t>(img.size(), engine::kWaveHeadBytes)),
                                              int64_t(img.size()));
    return d;
}

// Every entry of the stage decoded once (shared by the level and render checks).
const std::map<int, Decoded>& stageDecoded() {
    static const std::map<int, Decoded> all = [] {
        std::map<int, Decoded> m;
        const StageLibrary& s = stageLibrary();
        for (const Row& r : s.rows)
            if (r.zustand != demo::kGrooveRow) m[r.nr] = decodeRow(*s.ctx, r);
        return m;
    }();
    return all;
}

bool isOneShot(const std::vector<demo::Entry>& cat, int nr) {
    for (const auto& e : cat)
        if (e.nr == nr) return e.oneShot;
    return false;
}

}  // namespace

// The header as the shipped index must carry it: quick help off, the kit archive path as
// item 8, the section word as item 14 and everything else empty.
std::string shippedHeader(const std::string& dataWord) {
    std::string h = "\"\"\r\n\"\"\r\n#FALSE#\r\n";
    for (int i = 4; i <= 13; ++i) h += i == 8 ? "\"C:\\Yaxo\\zul\\" + dataWord + "sk1\"\r\n" : "\"\"\r\n";
    return h + "\"[SAMPLES]\"\r\n";
}

TEST(DemoIndex, HeaderAndLayout) {
    const StageLibrary& ix = stageLibrary();
    ASSERT_TRUE(ix.ok);
    EXPECT_EQ(ix.load.lineList, int32_t(ix.rows.size()));
    const song::LibraryHeader& k = ix.ctx->LibHeader;
    EXPECT_FALSE(k.SchnellHilfe);
    EXPECT_EQ(k.KitArchivPfad1, "C:\\Yaxo\\zul\\rilo30sk1");
    EXPECT_NE(ix.ctx->Archive.KitArchiv1, 0) << "the kit archive named in the header opens";
    EXPECT_NE(ix.ctx->Archive.HauptArchiv, 0);
    // CR LF only, plain ASCII, and the flag written without quotes.
    const std::vector<uint8_t> b = readBytes(kStage / "Yaxo/zul/rilo30.inf");
    for (size_t i = 0; i < b.size(); ++i) {
        ASSERT_LT(b[i], 0x80) << "at byte " << i;
        ASSERT_TRUE(b[i] != '\n' || (i > 0 && b[i - 1] == '\r')) << "lone LF at byte " << i;
        ASSERT_TRUE(b[i] != '\r' || (i + 1 < b.size() && b[i + 1] == '\n')) << "lone CR at byte " << i;
    }
    const std::string text(b.begin(), b.end());
    EXPECT_EQ(text.rfind(shippedHeader("rilo30"), 0), 0u);
}

TEST(DemoIndex, RowsFollowTheCatalogueAndTheRanges) {
    const StageLibrary& ix = stageLibrary();
    ASSERT_TRUE(ix.ok);
    const auto cat = catalogue();
    ASSERT_EQ(ix.rows.size(), cat.size());
    std::set<std::string> keys;
    int prev = 0;
    for (size_t i = 0; i < ix.rows.size(); ++i) {
        const Row& r = ix.rows[i];
        SCOPED_TRACE("row " + std::to_string(r.nr) + " " + r.fileText);
        EXPECT_EQ(r.nr, cat[i].nr);
        EXPECT_EQ(r.fileText, cat[i].key);
        EXPECT_GT(r.nr, prev);
        prev = r.nr;
        EXPECT_FALSE(r.nr >= 10200 && r.nr <= 12999) << "the user range stays empty";
        EXPECT_NE(r.nr, 0);
        EXPECT_TRUE(keys.insert(r.fileText).second) << "duplicate key";
        EXPECT_EQ(r.fileText.rfind("H", 0) == 0, r.nr >= demo::kHyperFirst && r.nr < demo::kHyperFirst + 8);
        EXPECT_GE(r.takte, 1);
        EXPECT_LE(r.takte, 8);
        EXPECT_TRUE(r.pfad.empty());
        EXPECT_EQ(r.herkunft, 0);
        for (const std::string* s : {&r.fileText, &r.name, &r.name2})
            EXPECT_EQ(s->find_first_of("\",\r\n"), std::string::npos) << *s;
        EXPECT_FALSE(r.name.empty());
        if (r.nr >= 7200 && r.nr <= 10199) {
            EXPECT_EQ(r.zustand, 10);
            EXPECT_EQ(r.gruppe, 11);
            EXPECT_EQ(r.takte, 1);
            EXPECT_TRUE(std::any_of(r.cells.begin(), r.cells.end(), [](int16_t c) { return c != 0; }));
        } else {
            EXPECT_TRUE(r.zustand == 2 || r.zustand == 3);
            EXPECT_GE(r.gruppe, 1);
            if (r.nr >= 2000 && r.nr <= 7199) {
                // The kits lie in the pad page's kit groups.
                EXPECT_GE(r.gruppe, 13);
                EXPECT_LE(r.gruppe, 18);
            } else {
                EXPECT_LE(r.gruppe, 11);
            }
            EXPECT_EQ(r.zustand == 3, r.nr >= 3400 && r.nr <= 3899) << "kit 1 rows lie in kit archive 1";
        }
        if (r.nr >= 5700 && r.nr <= 5799) ADD_FAILURE() << "numbers 5700-5799 lie in no kit";
    }
    // Every group of the sample list except 10 and 12 is shipped, and the first three kit
    // groups of the pad page; the scratch default is a voice.
    std::set<int> groups;
    for (const Row& r : ix.rows) groups.insert(r.gruppe);
    EXPECT_EQ(groups, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15}));
    // The Rilo4 edition finds the same Hyper sounds by "DAH" keys.
    for (int h = 0; h < 8 && kRilo4Keys; ++h) {
        auto dah = std::find_if(ix.rows.begin(), ix.rows.end(), [&](const Row& r) { return r.nr == demo::kHyperFirst + 8 + h; });
        ASSERT_NE(dah, ix.rows.end());
        EXPECT_EQ(dah->fileText.rfind("DAH", 0), 0u);
        EXPECT_EQ(dah->name, ix.rows[size_t(dah - ix.rows.begin() - 8)].name);
    }
    auto scratch = std::find_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr == 16029; });
    ASSERT_NE(scratch, ix.rows.end());
    EXPECT_EQ(scratch->gruppe, 8);
    EXPECT_EQ(std::count_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr >= 2000 && r.nr <= 2031; }), 32);
    EXPECT_EQ(std::count_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr >= 7200 && r.nr <= 7263; }), 64);
}

TEST(DemoArchives, EntriesAreContiguousAndNamedByKey) {
    const StageLibrary& ix = stageLibrary();
    ASSERT_TRUE(ix.ok);
    const song::ArchiveTable& a = ix.ctx->Archive;
    for (int zustand : {int(demo::kMainArchive), int(demo::kKitArchive1)}) {
        SCOPED_TRACE("archive of state " + std::to_string(zustand));
        const sys::FileHandle h = zustand == demo::kKitArchive1 ? a.KitArchiv1 : a.HauptArchiv;
        ASSERT_NE(h, 0);
        const int64_t fileSize = int64_t(sys::fileSize(h).value_or(0));
        std::vector<const Row*> rows;
        for (const Row& r : ix.rows)
            if (r.zustand == zustand) rows.push_back(&r);
        std::sort(rows.begin(), rows.end(), [](const Row* x, const Row* y) { return x->offset < y->offset; });
        ASSERT_FALSE(rows.empty());
        int64_t end = 0;
        for (const Row* r : rows) {
            EXPECT_EQ(r->offset, end) << r->fileText << ": entries lie back to back without gaps or overlaps";
            ASSERT_GT(r->byteSize, 12);
            ASSERT_LE(int64_t(r->offset) + r->byteSize, fileSize);
            const auto place = song::ArchiveForRow(*ix.ctx, r->nr, song::ArchivePurpose::Playback);
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(place->handle, h);
            const std::vector<uint8_t> img = entryBytes(*ix.ctx, r->nr);
            ASSERT_EQ(img.size(), size_t(r->byteSize));
            EXPECT_EQ(std::string(img.begin(), img.begin() + 4), "tZuL");
            engine::ZulHeader zh;
            ASSERT_TRUE(engine::zulParseHeader(img, zh));
            EXPECT_EQ(zh.info, r->fileText) << "the info text is the key, never a build path";
            end = int64_t(r->offset) + r->byteSize;
        }
        EXPECT_EQ(end, fileSize);
    }
}

// Decoding, lengths, tempo and levels of every entry, through the product decoder.
TEST(DemoArchives, EveryEntryDecodesAtTheBaseTempoAndLevel) {
    const StageLibrary& ix = stageLibrary();
    ASSERT_TRUE(ix.ok);
    const auto cat = catalogue();
    const double peakLimit = 32768.0 * std::pow(10.0, -1.0 / 20.0);
    int checked = 0;
    for (const Row& r : ix.rows) {
        if (r.zustand == 10) continue;
        SCOPED_TRACE(r.fileText + " (" + r.name + ")");
        const Decoded& d = stageDecoded().at(r.nr);
        ASSERT_FALSE(d.pcm.empty());
        const size_t n = d.pcm.size();
        const bool oneShot = isOneShot(cat, r.nr);
        if (oneShot) {
            EXPECT_LE(n, 75600u);
            EXPECT_EQ(r.takte, 1);
        } else {
            EXPECT_EQ(n, size_t(r.takte) * 75600u);
            if (r.takte == 1 || r.takte == 2 || r.takte == 4) {
                // The import's tempo rule: bytes per bar f, tempo = 140 x 302400 / f.
                const int64_t f = int64_t(d.waveLength) / r.takte;
                EXPECT_EQ(f, 302400);
            }
        }
        EXPECT_EQ(d.waveLength, int32_t(4 * n));
        EXPECT_EQ(n % 2, 0u);

        double peak = 0, sum = 0;
        size_t run = 0, longestRun = 0;
        std::vector<int32_t> steps;
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::fabs(double(d.pcm[i])));
            sum += d.pcm[i];
            // The decoder's ceiling is 8191 x 4: two samples there in a row are a clip.
            run = std::abs(d.pcm[i]) >= 32760 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (i > 0) steps.push_back(std::abs(int32_t(d.pcm[i]) - d.pcm[i - 1]));
        }
        EXPECT_LE(peak, peakLimit);
        EXPECT_LT(longestRun, 2u) << "clipped run";
        EXPECT_GE(demo::activeRmsDb(d.pcm), -36.0) << "nothing is silent";
        EXPECT_LT(std::fabs(sum / double(n)), 0.005 * 32768) << "DC";
        if (!oneShot) {
            auto at = steps.begin() + long(double(steps.size() - 1) * 0.999);
            std::nth_element(steps.begin(), at, steps.end());
            const int32_t p999 = *at;
            EXPECT_LE(std::abs(int32_t(d.pcm[n - 1]) - d.pcm[0]), p999) << "seam of the loop";
        }
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

// The start jingle the splash plays: a mono 16-bit wave of about two seconds that starts at
// once, stays below full scale and fades out.
TEST(DemoLogo, AShortMonoJingleThatStartsAtOnceAndFadesOut) {
    const std::vector<uint8_t> img = readBytes(kStage / "Yaxo/Yaxo/logo.wav");
    const wav::HeaderInfo h = wav::readHeader(img);
    ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(h.format, wav::pcmFormat(44100, 1, 16));
    ASSERT_LE(h.dataOffset + h.dataSize, img.size());
    std::vector<int16_t> pcm(h.dataSize / 2);
    std::memcpy(pcm.data(), img.data() + h.dataOffset, pcm.size() * 2);
    EXPECT_GT(pcm.size(), 44100u);
    EXPECT_LT(pcm.size(), 4u * 44100u);
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
    const auto loudest = [&](size_t from, size_t to) {
        int m = 0;
        for (size_t i = from; i < std::min(to, pcm.size()); ++i) m = std::max(m, std::abs(int(pcm[i])));
        return m;
    };
    EXPECT_GT(loudest(0, 2205), 1000) << "heard within 50 ms";
    EXPECT_LT(loudest(pcm.size() - 441, pcm.size()), 500) << "faded out";
}

TEST(DemoMetronome, OneBarWithFourClicksAccentFirst) {
    const std::vector<uint8_t> img = readBytes(kStage / "Yaxo/Yaxo/metro.zul");
    engine::ZulHeader h;
    ASSERT_TRUE(engine::zulParseHeader(img, h));
    ASSERT_EQ(h.sampleCount, 75600u);
    std::vector<int16_t> pcm = engine::zulDecodeFile(img);
    pcm.resize(75600, 0);
    const size_t beats[4] = {0, 18900, 37800, 56700};
    double peaks[4] = {};
    for (int b = 0; b < 4; ++b) {
        // The click starts within 64 samples of its beat and is over within 30 ms.
        size_t onset = beats[b] > 200 ? beats[b] - 200 : 0;
        while (onset < pcm.size() && std::abs(pcm[onset]) < 1000) ++onset;
        EXPECT_LE(onset > beats[b] ? onset - beats[b] : beats[b] - onset, 64u) << "beat " << b;
        for (size_t i = beats[b]; i < beats[b] + 1400; ++i) peaks[b] = std::max(peaks[b], std::fabs(double(pcm[i])));
        const size_t quietTo = b == 3 ? pcm.size() - 2 : beats[b + 1] - 64;
        for (size_t i = beats[b] + 1400; i < quietTo; ++i) ASSERT_LT(std::abs(pcm[i]), 64) << "silence at " << i;
    }
    for (int b = 1; b < 4; ++b) EXPECT_GT(peaks[0], peaks[b] * 1.3);
}

// ---- the mixes -------------------------------------------------------------------------------

namespace {

demo::Library libraryFromIndex(const StageLibrary& ix, int bpm) {
    demo::Library lib;
    lib.frame = demo::frameForTempo(bpm);
    const auto cat = catalogue(bpm);
    for (const Row& r : ix.rows) {
        demo::LibraryRow lr;
        for (const auto& e : cat)
            if (e.nr == r.nr) lr.entry = e;
        lr.offset = uint32_t(r.offset);
        lr.size = uint32_t(r.byteSize);
        lib.rows.push_back(lr);
    }
    return lib;
}

class DemoMixes : public sys::testing::TestRootFixture {
  protected:
    std::unique_ptr<song::SongContext> context(song::EditionArt art) {
        auto ctx = std::make_unique<song::SongContext>(demo::editionFor(art));
        ctx->svc.waveDauer = [](const std::string& path) {
            const auto b = sys::readWholeFile(path).value_or(std::vector<uint8_t>{});
            return engine::waveLengthFromHead(std::span<const uint8_t>(b).first(std::min<size_t>(b.size(), 270)),
                                              int64_t(b.size()));
        };
        ctx->svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        ctx->svc.messageBox = [this](const song::Message& m) { messages_.push_back(m.text); };
        ctx->MixWavesOrdner = "c:\\MIXWAVES\\";
        sys::createFolderTree("c:\\MIXWAVES");
        // The generated index, read by the program's library loader.
        const auto inf = readBytes(kStage / "Yaxo/zul/rilo30.inf");
        EXPECT_EQ(song::LibraryFromText(*ctx, std::string(inf.begin(), inf.end())).status,
                  song::LoadStatus::Complete);
        return ctx;
    }
    std::string copyMix(const std::string& file) {
        const auto b = readBytes(kStage / "mix" / file);
        root_.writeNative("mix/" + file, std::string(b.begin(), b.end()));
        return "c:\\mix\\" + file;
    }
    // What the scripts place, built again from the catalogue.
    std::vector<demo::DemoMix> scripted(const song::Edition& ed) {
        std::string err;
        auto m = demo::buildDemoMixes(libraryFromIndex(stageLibrary(), 140), ed, "d:\\SundayKeys.wav", err);
        EXPECT_EQ(err, "");
        return m;
    }
    std::vector<std::string> messages_;
};

}  // namespace

TEST_F(DemoMixes, EachReadsCompleteWithItsPlacementsAndInfo) {
    const song::Edition ed = demo::editionFor(song::EditionArt::Rilo3);
    const auto scripts = scripted(ed);
    ASSERT_EQ(scripts.size(), 3u);
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.file);
        const std::string path = copyMix(s.file);
        auto ctx = context(song::EditionArt::Rilo3);
        const song::ReadResult r = song::MixDateiLesen(*ctx, path, "");
        EXPECT_EQ(r.outcome, -1);
        EXPECT_EQ(r.status, song::ReadStatus::Complete);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        EXPECT_EQ(song::MixTitelLesen(path), s.title);
        EXPECT_EQ(song::MixAutorLesen(path), "Demo");
        EXPECT_EQ(ctx->Header.Tempo, s.song->Header.Tempo);
        EXPECT_GE(ctx->Header.Tempo, 120);
        EXPECT_LE(ctx->Header.Tempo, 160);
        const auto id = readBytes(kStage / "mix" / s.file);
        EXPECT_EQ(id[0] | id[1] << 8, 9585);
        for (int t = 0; t <= ed.LetzteSpur; ++t) {
            const auto& got = ctx->Spuren[size_t(t)];
            const auto& want = s.song->Spuren[size_t(t)];
            ASSERT_EQ(got.Anzahl, want.Anzahl) << "track " << t;
            for (int i = 0; i < got.Anzahl; ++i) {
                const auto& g = got.Slots[size_t(i)];
                const auto& w = want.Slots[size_t(i)];
                EXPECT_EQ(g.Pos, w.Pos);
                EXPECT_EQ(g.Links, w.Links);
                EXPECT_EQ(g.Rechts, w.Rechts);
                EXPECT_EQ(g.Volume, w.Volume);
                EXPECT_GE(ctx->Bib.zustand(g.SampleNr), 1) << "sample " << g.SampleNr << " is present";
                if (w.SampleNr != song::kUserFrom) {
                    EXPECT_EQ(g.SampleNr, w.SampleNr);
                }
            }
        }
        EXPECT_GT(ctx->Spuren[size_t(ed.DrumSpur)].Anzahl, 0) << "the drum track holds grooves";
        for (int p = 1; p <= 16; ++p) EXPECT_EQ(ctx->PadTabelle[size_t(p)].Sample, demo::kKit0First + p - 1);
    }
}

TEST_F(DemoMixes, NightDriveUsesKitOneAndLongEntries) {
    const auto b = readBytes(kStage / "mix/NightDrive.mix");
    const std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("#SKKENNUNG#:0100000"), std::string::npos);
    const auto s = scripted(demo::editionFor(song::EditionArt::Rilo3));
    int longForm = 0;
    for (const auto& sp : s[1].song->Spuren)
        for (int i = 0; i < sp.Anzahl; ++i) {
            const auto& p = sp.Slots[size_t(i)];
            longForm += (p.Links || p.Rechts || p.Volume) ? 1 : 0;
        }
    EXPECT_GE(longForm, 3);
}

TEST_F(DemoMixes, SundayGrooveExtractsItsUserSample) {
    const std::string path = copyMix("SundayGroove.mix");
    auto ctx = context(song::EditionArt::Rilo3);
    ASSERT_EQ(song::MixDateiLesen(*ctx, path, "").outcome, -1);
    EXPECT_TRUE(root_.existsNative("MIXWAVES/SundayKeys.wav"));
    int userRows = 0;
    for (const auto& sp : ctx->Spuren)
        for (int i = 0; i < sp.Anzahl; ++i) {
            const int nr = sp.Slots[size_t(i)].SampleNr;
            if (nr < song::kUserFrom || nr > song::kUserTo) continue;
            ++userRows;
            EXPECT_EQ(ctx->Bib.zustand(nr), 99);
            EXPECT_EQ(ctx->Bib.Gruppe[size_t(nr)], 12);
            EXPECT_TRUE(sys::namesEqualNoCase(sys::fileNameOf(ctx->Bib.Pfad[size_t(nr)]), "SundayKeys.wav"));
        }
    EXPECT_GT(userRows, 0);
}

TEST_F(DemoMixes, Rilo4ReadsTheStartMixWithItsDrumTrackOn48) {
    const std::string path = copyMix("Start.mix");
    auto ctx = context(song::EditionArt::Rilo4);
    ASSERT_EQ(song::MixDateiLesen(*ctx, path, "").outcome, -1);
    const auto s = scripted(demo::editionFor(song::EditionArt::Rilo3));
    EXPECT_EQ(ctx->Spuren[48].Anzahl, s[0].song->Spuren[32].Anzahl);
    EXPECT_EQ(ctx->Spuren[32].Anzahl, 0);
}

TEST_F(DemoMixes, OfflineRenderIsNeitherSilentNorSaturated) {
    const auto& decoded = stageDecoded();
    for (const char* file : {"Start.mix", "NightDrive.mix", "SundayGroove.mix"}) {
        SCOPED_TRACE(file);
        auto ctx = context(song::EditionArt::Rilo3);
        ASSERT_EQ(song::MixDateiLesen(*ctx, copyMix(file), "").outcome, -1);
        std::map<int32_t, std::vector<int16_t>> own;
        const auto rr = demo::renderOffline(*ctx, demo::frameForTempo(140), [&](int32_t nr) -> const std::vector<int16_t>* {
            if (auto it = decoded.find(nr); it != decoded.end()) return &it->second.pcm;
            if (ctx->Bib.valid(nr) && ctx->Bib.zustand(nr) == 99) {
                // An extracted user WAV: 16-bit mono after its 44-byte header.
                const auto b = sys::readWholeFile(ctx->Bib.Pfad[size_t(nr)]).value_or(std::vector<uint8_t>{});
                auto& v = own[nr];
                for (size_t i = 44; i + 1 < b.size(); i += 2) v.push_back(int16_t(b[i] | b[i + 1] << 8));
                return &v;
            }
            return nullptr;
        });
        ASSERT_FALSE(rr.mono.empty());
        EXPECT_LE(double(rr.saturated), 0.001 * double(rr.mono.size()));
        const double rms = demo::activeRmsDb(rr.mono);
        EXPECT_GE(rms, -20.0);
        EXPECT_LE(rms, -8.0);
    }
}

// ---- Kolbo and determinism -------------------------------------------------------------------

TEST(DemoKolbo, NinetyBeatsPerMinuteTree) {
    if (kKolboStage.empty()) GTEST_SKIP() << "the Kolbo content is switched off in this build";
    const fs::path k = kKolboStage;
    const StageLibrary ix = openStage(k, song::EditionArt::Kolbo);
    ASSERT_TRUE(ix.ok);
    EXPECT_EQ(ix.ctx->LibHeader.KitArchivPfad1, "C:\\Yaxo\\zul\\kolbo30sk1");
    const auto inf = readBytes(k / "Yaxo/zul/kolbo30.inf");
    EXPECT_EQ(std::string(inf.begin(), inf.end()).rfind(shippedHeader("kolbo30"), 0), 0u);
    const auto cat = catalogue(90);
    EXPECT_EQ(ix.rows.size(), cat.size());
    for (const Row& r : ix.rows) {
        if (r.zustand != demo::kMainArchive || isOneShot(cat, r.nr)) continue;
        engine::ZulHeader h;
        ASSERT_TRUE(engine::zulParseHeader(entryBytes(*ix.ctx, r.nr), h)) << r.fileText;
        EXPECT_EQ(h.sampleCount, uint32_t(r.takte) * 117600u) << r.fileText;
    }
    song::ArchiveSchliessen(*ix.ctx);
    engine::ZulHeader m;
    ASSERT_TRUE(engine::zulParseHeader(readBytes(k / "Yaxo/Yaxo/metro.zul"), m));
    EXPECT_EQ(m.sampleCount, 117600u);
    const auto mix = readBytes(k / "mix/Start.mix");
    ASSERT_GT(mix.size(), 14u);
    EXPECT_EQ(mix[0] | mix[1] << 8, 9587);
    EXPECT_EQ(mix[10] | mix[11] << 8, 90);
}

TEST(DemoDeterminism, ASecondRunWritesTheSameBytes) {
    const fs::path tmp = fs::temp_directory_path() / ("demo_again_" + std::to_string(::getpid()));
    const std::string cmd = std::string("\"") + YX_DEMO_GENERATOR + "\" --stage \"" + (tmp / "stage").string() +
                            "\" --work \"" + (tmp / "work").string() + "\" --jobs 3" + std::string(kRilo4Keys ? " --rilo4" : "") + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* f : {"Yaxo/zul/rilo30", "Yaxo/zul/rilo30.inf", "Yaxo/zul/rilo30sk1", "Yaxo/Yaxo/metro.zul",
                          "mix/Start.mix", "mix/NightDrive.mix", "mix/SundayGroove.mix"})
        EXPECT_TRUE(readBytes(kStage / f) == readBytes(tmp / "stage" / f)) << f;
    std::error_code ec;
    fs::remove_all(tmp, ec);
}

// ---- the index on a small library -----------------------------------------------------------

// The generator fills the program's library table and lets the program's writer write it:
// the same bytes as a table filled by hand the way the program fills it, read back whole.
TEST(DemoIndexWriter, WritesWhatTheProgramWritesForTheSameTable) {
    demo::Library lib;
    lib.dataWord = "rilo30";
    auto row = [](int nr, const char* key, int16_t zustand, int16_t gruppe, const char* name, const char* name2,
                  uint32_t offset, uint32_t size) {
        demo::LibraryRow r;
        r.entry.nr = nr, r.entry.key = key, r.entry.zustand = zustand, r.entry.gruppe = gruppe;
        r.entry.name = name, r.entry.name2 = name2;
        r.offset = offset, r.size = size;
        return r;
    };
    const demo::LibraryRow bass = row(200, "BS001", demo::kMainArchive, demo::kBass, "Deep Bass 1", "Am 140", 1234, 5678);
    const demo::LibraryRow kick = row(3400, "SK001", demo::kKitArchive1, demo::kDrum, "SK1 Kick", "Kit 1", 0, 900);
    demo::LibraryRow groove = row(7200, "GR001", demo::kGrooveRow, demo::kGroove, "House Groove 1", "Groove 140", 0, 0);
    groove.entry.cells = {0x1111, 0, 0, -1};
    lib.rows = {bass, kick, groove};
    const song::Edition ed = demo::editionFor(song::EditionArt::Rilo3);
    const std::string text = demo::indexText(lib, ed);

    song::SongContext byHand(ed);
    byHand.LibHeader.KitArchivPfad1 = "C:\\Yaxo\\zul\\rilo30sk1";
    for (const demo::LibraryRow& r : lib.rows) {
        const size_t n = size_t(r.entry.nr);
        byHand.Bib.Datei[n] = r.entry.key;
        byHand.Bib.Offset[n] = int32_t(r.offset);
        byHand.Bib.Groesse[n] = int32_t(r.size);
        byHand.Bib.Name[n] = r.entry.name;
        byHand.Bib.Name2[n] = r.entry.name2;
        byHand.Bib.Takte[n] = 1;
        byHand.Bib.Gruppe[n] = r.entry.gruppe;
        byHand.Bib.setZustand(r.entry.nr, r.entry.zustand);
    }
    byHand.GrooveZellen[0] = {0x1111, 0, 0, -1};
    EXPECT_EQ(text, song::LibraryText(byHand));
    EXPECT_EQ(text.rfind(shippedHeader("rilo30"), 0), 0u);
    EXPECT_NE(text.find("\r\n4369,0,0,-1,0,0,0,0,0,0,0,0,0,0,0,0\r\n"), std::string::npos) << "the groove's cells";

    song::SongContext back(ed);
    const song::LoadResult r = song::LibraryFromText(back, text);
    EXPECT_EQ(r.status, song::LoadStatus::Complete);
    EXPECT_EQ(r.lineList, 3);
    EXPECT_EQ(back.Bib.zustand(3400), demo::kKitArchive1);
    EXPECT_EQ(back.Bib.Offset[200], 1234);
    EXPECT_EQ(back.GrooveZellen[0][3], -1);
    EXPECT_EQ(back.LibHeader.KitArchivPfad1, "C:\\Yaxo\\zul\\rilo30sk1");

    // A number outside the table is refused rather than dropped from the index.
    demo::Library tooHigh = lib;
    tooHigh.rows[0].entry.nr = ed.SampleTabelleMax + 1;
    EXPECT_EQ(demo::indexText(tooHigh, ed), "");
}
