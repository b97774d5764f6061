// Checks of the generated demo libraries in the stage tree, every edition's side by side: the
// shipped indexes, the archives, the sound groups and what they hold, every entry of the 140
// BPM library through the product decoder, levels, the metronome, every edition's demo mixes
// read back by the product reader in that edition, an offline render of each, and determinism.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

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

#include "app/core/edition.h"
#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/mix_file.h"
#include "app/song/testing/complete_services.h"
#include "content/samples/catalogue.h"
#include "content/samples/mixes.h"
#include "content/samples/speech.h"
#include "content/samples/synth.h"
#include "content/samples/tests/stage_library.h"
#include "content/start_mixes.h"
#include "engine/codec/sample_file.h"
#include "engine/codec/zul_codec.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace fs = std::filesystem;
using namespace yx;

namespace {

const fs::path kStage = YX_DEMO_STAGE;

using demo::testing::entryBytes;
using demo::testing::openStage;
using demo::testing::readBytes;
using demo::testing::Row;
using demo::testing::StageLibrary;
using song::EditionKind;

// Every edition's library on the stage: its data word and the tempo it is made at.
struct EditionStage {
    EditionKind art;
    const char* word;
    int bpm;
};
constexpr EditionStage kEditions[] = {{EditionKind::Rilo3, "rilo30", 140},
                                      {EditionKind::Vimsa, "vimsa30", 140},
                                      {EditionKind::Rilo4, "rilo40", 140},
                                      {EditionKind::Kolbo, "kolbo30", 90},
                                      {EditionKind::Special, "syaxo20", 140}};

// The stage's library of an edition, loaded by the program's loader with its archives open.
// One edition's archives are open at a time, as in the program: the main archive is opened
// for writing, so another edition's read-only open of it (the special edition's shared
// styles) is refused while it is open.
StageLibrary& stageLibrary(EditionKind art = EditionKind::Rilo3) {
    static std::map<EditionKind, StageLibrary> loaded;
    static EditionKind openArt = EditionKind::Rilo3;
    static bool anyOpen = false;
    auto it = loaded.find(art);
    if (it != loaded.end() && anyOpen && openArt == art) return it->second;
    if (anyOpen) song::ArchiveSchliessen(*loaded[openArt].ctx);
    if (it == loaded.end()) it = loaded.emplace(art, StageLibrary{}).first;
    it->second = openStage(kStage, art);
    openArt = art;
    anyOpen = true;
    return it->second;
}

std::vector<demo::Entry> catalogue(int bpm = 140) {
    demo::CatalogueOptions o;
    o.bpm = bpm;
    return demo::buildCatalogue(o);
}

// What each row of an edition's library was made as, by key.
std::map<std::string, demo::Entry> entriesByKey(EditionKind art) {
    std::map<std::string, demo::Entry> out;
    const auto at140 = catalogue(140), at90 = catalogue(90);
    if (art == EditionKind::Special) {
        for (const demo::SpecialEntry& s : demo::buildSpecialCatalogue(at140, at90)) out[s.entry.key] = s.entry;
        return out;
    }
    for (const demo::Entry& e : art == EditionKind::Kolbo ? at90 : at140) {
        std::string key = e.key;
        if (art == EditionKind::Rilo4 && e.recipe == demo::Recipe::Hyper) key = demo::kHyperPrefixRilo4 + key.substr(3);
        out[key] = e;
    }
    return out;
}

// Decoded samples of a row (N samples, unreached ones 0).
struct Decoded {
    engine::ZulHeader header;
    std::vector<int16_t> pcm;
    int32_t waveLength = 0;  // the length sniffer's answer for the entry
};
Decoded decodeRow(const song::SongContext& ctx, int nr) {
    Decoded d;
    const std::vector<uint8_t> img = entryBytes(ctx, nr);
    if (img.empty() || !engine::zulParseHeader(img, d.header)) return d;
    d.pcm = engine::zulDecodeFile(img);
    d.pcm.resize(d.header.sampleCount, 0);
    d.waveLength = engine::waveLengthFromHead(std::span<const uint8_t>(img).first(std::min<size_t>(img.size(), engine::kWaveHeadBytes)),
                                              int64_t(img.size()));
    return d;
}

// Rows of an edition decoded on demand and kept (shared by the level and render checks).
const Decoded& decoded(EditionKind art, int nr) {
    static std::map<std::pair<EditionKind, int>, Decoded> all;
    const auto key = std::pair{art, nr};
    auto it = all.find(key);
    if (it == all.end()) it = all.emplace(key, decodeRow(*stageLibrary(art).ctx, nr)).first;
    return it->second;
}

bool isOneShot(const std::vector<demo::Entry>& cat, int nr) {
    for (const auto& e : cat)
        if (e.nr == nr) return e.oneShot;
    return false;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// The header as a shipped index must carry it: quick help off, the kit archive paths as items
// 8 to 10, the section word as item 14 and everything else empty.
std::string shippedHeader(const std::string& dataWord, const std::string& kit2 = "", const std::string& kit3 = "") {
    std::string h = "\"\"\r\n\"\"\r\n#TRUE#\r\n";
    auto path = [](const std::string& name) { return name.empty() ? std::string() : "C:\\Yaxo\\zul\\" + name; };
    for (int i = 4; i <= 13; ++i)
        h += "\"" + (i == 8 ? path(dataWord + "sk1") : i == 9 ? path(kit2) : i == 10 ? path(kit3) : std::string()) + "\"\r\n";
    return h + "\"[SAMPLES]\"\r\n";
}

// Every edition's index lies beside the others under its data word, with its main archive and
// its kit archive (the editions at 140 BPM read one library under their own words).
TEST(DemoIndex, EachEditionShipsItsIndexAndArchives) {
    for (const EditionStage& e : kEditions) {
        SCOPED_TRACE(e.word);
        const StageLibrary& ix = stageLibrary(e.art);
        ASSERT_TRUE(ix.ok);
        EXPECT_EQ(ix.load.lineList, int32_t(ix.rows.size()));
        EXPECT_GT(ix.rows.size(), 400u);
        const song::LibraryHeader& k = ix.ctx->LibHeader;
        EXPECT_TRUE(k.SchnellHilfe) << "quick help is on in the shipped library";
        EXPECT_EQ(k.KitArchivPfad1, "C:\\Yaxo\\zul\\" + std::string(e.word) + "sk1");
        EXPECT_NE(ix.ctx->Archive.KitArchiv1, 0) << "the kit archive named in the header opens";
        EXPECT_NE(ix.ctx->Archive.HauptArchiv, 0);
        const bool special = e.art == EditionKind::Special;
        EXPECT_EQ(ix.ctx->Archive.KitArchiv2 != 0, special) << "the 140 BPM library's archive, for the shared styles";
        EXPECT_EQ(ix.ctx->Archive.KitArchiv3 != 0, special) << "the 90 BPM library's archive";
        // CR LF only, plain ASCII, and the flag written without quotes.
        const std::vector<uint8_t> b = readBytes(kStage / "Yaxo/zul" / (std::string(e.word) + ".inf"));
        for (size_t i = 0; i < b.size(); ++i) {
            ASSERT_LT(b[i], 0x80) << "at byte " << i;
            ASSERT_TRUE(b[i] != '\n' || (i > 0 && b[i - 1] == '\r')) << "lone LF at byte " << i;
            ASSERT_TRUE(b[i] != '\r' || (i + 1 < b.size() && b[i + 1] == '\n')) << "lone CR at byte " << i;
        }
        const std::string text(b.begin(), b.end());
        EXPECT_EQ(text.rfind(special ? shippedHeader(e.word, "rilo30", "kolbo30") : shippedHeader(e.word), 0), 0u);
    }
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
        EXPECT_GE(r.bars, 1);
        EXPECT_LE(r.bars, 8);
        EXPECT_TRUE(r.path.empty());
        EXPECT_EQ(r.origin, 0);
        for (const std::string* s : {&r.fileText, &r.name, &r.name2})
            EXPECT_EQ(s->find_first_of("\",\r\n"), std::string::npos) << *s;
        EXPECT_FALSE(r.name.empty());
        if (r.nr >= 7200 && r.nr <= 10199) {
            EXPECT_EQ(r.state, 10);
            EXPECT_EQ(r.group, 11);
            EXPECT_EQ(r.bars, 1);
            EXPECT_TRUE(std::any_of(r.cells.begin(), r.cells.end(), [](int16_t c) { return c != 0; }));
        } else {
            EXPECT_TRUE(r.state == 2 || r.state == 3);
            EXPECT_GE(r.group, 1);
            if (r.nr >= 2000 && r.nr <= 7199) {
                // The kits lie in the pad page's kit groups.
                EXPECT_GE(r.group, 13);
                EXPECT_LE(r.group, 18);
            } else {
                EXPECT_LE(r.group, 11);
            }
            EXPECT_EQ(r.state == 3, r.nr >= 3400 && r.nr <= 3899) << "kit 3 rows lie in kit archive 1";
        }
        if (r.nr >= 5700 && r.nr <= 5799) ADD_FAILURE() << "numbers 5700-5799 lie in no kit";
    }
    // Every group of the sample list but the user's own (12), and the pad page's six kits;
    // the scratch default is a vocal.
    std::set<int> groups;
    for (const Row& r : ix.rows) groups.insert(r.group);
    EXPECT_EQ(groups, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18}));
    auto scratch = std::find_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr == 16029; });
    ASSERT_NE(scratch, ix.rows.end());
    EXPECT_EQ(scratch->group, demo::kVocals);
    EXPECT_EQ(std::count_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr >= 2000 && r.nr <= 2079; }), 80);
    EXPECT_EQ(std::count_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr >= 3400 && r.nr <= 3415; }), 16);
    EXPECT_EQ(std::count_if(ix.rows.begin(), ix.rows.end(), [](const Row& r) { return r.nr >= 7200 && r.nr <= 7263; }), 64);
}

// The Hyper finds its sounds by key: "HYP" in every edition but Rilo4, "DAH" there, the same
// sounds at the same place of the one archive.
TEST(DemoIndex, TheHypersSoundsCarryTheirEditionsKeys) {
    const StageLibrary& rilo3 = stageLibrary(EditionKind::Rilo3);
    const StageLibrary& rilo4 = stageLibrary(EditionKind::Rilo4);
    const StageLibrary& vimsa = stageLibrary(EditionKind::Vimsa);
    ASSERT_TRUE(rilo3.ok && rilo4.ok && vimsa.ok);
    ASSERT_EQ(rilo4.rows.size(), rilo3.rows.size());
    for (size_t i = 0; i < rilo3.rows.size(); ++i) {
        const Row& a = rilo3.rows[i];
        const Row& b = rilo4.rows[i];
        EXPECT_EQ(vimsa.rows[i].fileText, a.fileText);
        EXPECT_EQ(b.offset, a.offset);
        EXPECT_EQ(b.name, a.name);
        const bool hyper = a.nr >= demo::kHyperFirst && a.nr < demo::kHyperFirst + 8;
        EXPECT_EQ(startsWith(a.fileText, demo::kHyperPrefix), hyper) << a.fileText;
        EXPECT_EQ(startsWith(b.fileText, demo::kHyperPrefixRilo4), hyper) << b.fileText;
        if (!hyper) { EXPECT_EQ(b.fileText, a.fileText); }
    }
}

// ---- the sound groups ------------------------------------------------------------------------

namespace {

// What a group holds: the recipes its sounds are made by and words their names carry.
struct GroupFit {
    int group;
    const char* button;
    std::vector<demo::Recipe> recipes;
    std::vector<const char*> words;  // one of them in the name (none: any name)
};

const std::vector<GroupFit>& groupFits() {
    using R = demo::Recipe;
    static const std::vector<GroupFit> fits = {
        {demo::kDrums, "Drums", {R::PercLoop, R::Beat, R::DrumHit}, {"Loop", "Beat", "Break", "Hit"}},
        {demo::kBass, "Bass", {R::Bass}, {"Bass"}},
        {demo::kGuitar, "Guitar", {R::Guitar}, {"Guitar"}},
        {demo::kKeys, "Keys", {R::Keys}, {"Piano", "Organ"}},
        {demo::kSynth, "Synth", {R::Sequence, R::Extra}, {"Arp", "Seq", "Synth", "Stab"}},
        {demo::kPads, "Pads", {R::Layer}, {"Pad"}},
        {demo::kVocals, "Vocals", {R::Rap, R::Voice, R::Scratch}, {}},
        {demo::kEffects, "Effects", {R::Effect, R::Extra},
         {"Riser", "Downlifter", "Impact", "Cymbal", "Zap", "Tape Stop", "Sweep", "Hit", "Drop"}},
        {demo::kLoops, "Loops", {R::BandLoop}, {"Loop"}},
        {demo::kStrings, "Strings", {R::Strings}, {"String", "Pizzicato", "Cello", "Violin"}},
        {demo::kGroove, "Grooves", {R::Groove, R::Hyper}, {"Groove", "Hyper"}},
    };
    return fits;
}

// Whether a row of the special edition shows in a style: its key begins with a prefix of
// the style, except on the pad group's page (5) and the user's own (11).
bool shownInStyle(const Row& r, int style) {
    if (r.group == demo::kPads || r.group == demo::kOwn) return true;
    const auto prefixes = core::stylePrefixes(int16_t(style));
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return startsWith(r.fileText, p); });
}

}  // namespace

// Each group button's group holds at least a dozen sounds that fit its name, in every
// edition and every style of the special edition; the user's own group ships empty (imports
// and takes land there); the pad page's six kits hold sixteen pad sounds each.
TEST(DemoGroups, EveryGroupHoldsADozenSoundsThatFitItsButton) {
    for (const EditionStage& ed : kEditions) {
        const StageLibrary& ix = stageLibrary(ed.art);
        ASSERT_TRUE(ix.ok) << ed.word;
        const auto made = entriesByKey(ed.art);
        const std::string hyperPrefix = ed.art == EditionKind::Rilo4 ? demo::kHyperPrefixRilo4 : demo::kHyperPrefix;
        const int styles = ed.art == EditionKind::Special ? 5 : 1;
        for (int style = 1; style <= styles; ++style) {
            SCOPED_TRACE(std::string(ed.word) + (styles > 1 ? " style " + std::to_string(style) : ""));
            std::map<int, int> count;
            for (const Row& r : ix.rows) {
                if (ed.art == EditionKind::Special && !shownInStyle(r, style)) continue;
                // The groove page leaves out the Hyper's sounds.
                if (r.group == demo::kGroove && startsWith(r.fileText, hyperPrefix)) continue;
                ++count[r.group];
            }
            for (const GroupFit& g : groupFits()) EXPECT_GE(count[g.group], 12) << g.button;
            EXPECT_EQ(count[demo::kOwn], 0) << "the user's own group";
            for (int kit = 1; kit <= demo::kKitCount; ++kit) EXPECT_EQ(count[demo::kitGroup(kit)], 16) << "kit " << kit;
        }
        // Every row's recipe and name fit its group.
        for (const Row& r : ix.rows) {
            SCOPED_TRACE(std::string(ed.word) + " " + r.fileText + " \"" + r.name + "\"");
            const auto m = made.find(r.fileText);
            ASSERT_NE(m, made.end()) << "a row the generator did not make";
            const demo::Entry& e = m->second;
            EXPECT_EQ(e.group, r.group);
            if (r.group >= demo::kFirstKitGroup) {
                const int kit = r.group - demo::kFirstKitGroup + 1;
                EXPECT_TRUE(e.recipe == demo::Recipe::DrumHit || e.recipe == demo::Recipe::ElectroHit);
                EXPECT_EQ(r.name2, "Kit " + std::to_string(kit));
                EXPECT_TRUE(std::any_of(std::begin(demo::kPadNames), std::end(demo::kPadNames),
                                        [&](const char* pad) { return r.name.find(pad) != std::string::npos; }));
                continue;
            }
            const auto fit = std::find_if(groupFits().begin(), groupFits().end(),
                                          [&](const GroupFit& g) { return g.group == r.group; });
            ASSERT_NE(fit, groupFits().end()) << "group " << r.group;
            EXPECT_NE(std::find(fit->recipes.begin(), fit->recipes.end(), e.recipe), fit->recipes.end()) << fit->button;
            if (!fit->words.empty()) {
                EXPECT_TRUE(std::any_of(fit->words.begin(), fit->words.end(),
                                        [&](const char* w) { return r.name.find(w) != std::string::npos; }))
                    << fit->button;
            }
            if (r.group == demo::kVocals) { EXPECT_TRUE(e.phrase != nullptr || r.name.find("Vocal") != std::string::npos); }
        }
    }
}

// The special edition's keys: every row belongs to a style, each style's own sounds are made
// at its tempo, and the shared ones read the library of the style's tempo.
TEST(DemoGroups, TheSpecialEditionsStylesHaveTheirTemposAndPrefixes) {
    const StageLibrary& ix = stageLibrary(EditionKind::Special);
    ASSERT_TRUE(ix.ok);
    const auto made = entriesByKey(EditionKind::Special);
    for (const Row& r : ix.rows) {
        SCOPED_TRACE(r.fileText);
        int styles = 0;
        for (int s = 1; s <= 5; ++s) styles += shownInStyle(r, s) ? 1 : 0;
        EXPECT_GE(styles, 1) << "shown in no style";
        if (startsWith(r.fileText, "SA")) { EXPECT_EQ(r.state, demo::kSharedArchive140); }
        if (startsWith(r.fileText, "SB")) { EXPECT_EQ(r.state, demo::kSharedArchive90); }
        if (r.state == demo::kGrooveRow) continue;
        engine::ZulHeader h;
        ASSERT_TRUE(engine::zulParseHeader(entryBytes(*ix.ctx, r.nr), h));
        // A shared sound is the other library's entry: its info text is that entry's key.
        EXPECT_EQ(h.info, r.state == demo::kMainArchive ? r.fileText : r.fileText.substr(2));
        if (r.state == demo::kMainArchive || r.state == demo::kSharedArchive140 || r.state == demo::kSharedArchive90) {
            const demo::Entry& e = made.at(r.fileText);
            if (!e.oneShot) { EXPECT_EQ(h.sampleCount, uint32_t(r.bars) * demo::frameForTempo(e.bpm).samplesPerBar); }
            for (const demo::Style& st : demo::kStyles) {
                if (startsWith(r.fileText, st.own) || (*st.shared && startsWith(r.fileText, st.shared))) {
                    EXPECT_EQ(e.bpm, st.bpm) << st.name;
                }
            }
        }
    }
}

// ---- the archives ----------------------------------------------------------------------------

TEST(DemoArchives, EntriesAreContiguousAndNamedByKey) {
    for (EditionKind art : {EditionKind::Rilo3, EditionKind::Kolbo, EditionKind::Special}) {
        const StageLibrary& ix = stageLibrary(art);
        ASSERT_TRUE(ix.ok);
        const song::ArchiveTable& a = ix.ctx->Archive;
        for (int state : {int(demo::kMainArchive), int(demo::kKitArchive1)}) {
            // The special edition's kit archive is the 140 BPM library's.
            if (art == EditionKind::Special && state == demo::kKitArchive1) continue;
            SCOPED_TRACE(ix.ctx->ed().DatenWort + ", archive of state " + std::to_string(state));
            const sys::FileHandle h = state == demo::kKitArchive1 ? a.KitArchiv1 : a.HauptArchiv;
            ASSERT_NE(h, 0);
            const int64_t fileSize = int64_t(sys::fileSize(h).value_or(0));
            std::vector<const Row*> rows;
            for (const Row& r : ix.rows)
                if (r.state == state) rows.push_back(&r);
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
}

// Decoding, lengths, tempo and levels of every entry of the 140 BPM library, through the
// product decoder; the lengths of the 90 BPM library's loops.
TEST(DemoArchives, EveryEntryDecodesAtTheBaseTempoAndLevel) {
    const StageLibrary& ix = stageLibrary();
    ASSERT_TRUE(ix.ok);
    const auto cat = catalogue();
    const double peakLimit = 32768.0 * std::pow(10.0, -1.0 / 20.0);
    int checked = 0;
    for (const Row& r : ix.rows) {
        if (r.state == 10) continue;
        SCOPED_TRACE(r.fileText + " (" + r.name + ")");
        const Decoded& d = decoded(EditionKind::Rilo3, r.nr);
        ASSERT_FALSE(d.pcm.empty());
        const size_t n = d.pcm.size();
        const bool oneShot = isOneShot(cat, r.nr);
        if (oneShot) {
            EXPECT_LE(n, 75600u);
            EXPECT_EQ(r.bars, 1);
        } else {
            EXPECT_EQ(n, size_t(r.bars) * 75600u);
            if (r.bars == 1 || r.bars == 2 || r.bars == 4) {
                // The import's tempo rule: bytes per bar f, tempo = 140 x 302400 / f.
                const int64_t f = int64_t(d.waveLength) / r.bars;
                EXPECT_EQ(f, 302400);
            }
        }
        EXPECT_EQ(d.waveLength, int32_t(4 * n));
        EXPECT_EQ(n % 2, 0u);

        double peak = 0, sum = 0;
        size_t run = 0, longestRun = 0;
        // The sizes between neighbouring samples, written into place: an entry has hundreds of
        // thousands, and growing the list one at a time costs more than the whole check.
        std::vector<int32_t> steps(n - 1);
        const int16_t* pcm = d.pcm.data();
        int32_t* step = steps.data();
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::fabs(double(pcm[i])));
            sum += pcm[i];
            // The decoder's ceiling is 8191 x 4: two samples there in a row are a clip.
            run = std::abs(pcm[i]) >= 32760 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (i > 0) step[i - 1] = std::abs(int32_t(pcm[i]) - pcm[i - 1]);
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
    EXPECT_GT(checked, 300);

    const StageLibrary& kolbo = stageLibrary(EditionKind::Kolbo);
    ASSERT_TRUE(kolbo.ok);
    const auto cat90 = catalogue(90);
    for (const Row& r : kolbo.rows) {
        if (r.state != demo::kMainArchive || isOneShot(cat90, r.nr)) continue;
        engine::ZulHeader h;
        ASSERT_TRUE(engine::zulParseHeader(entryBytes(*kolbo.ctx, r.nr), h)) << r.fileText;
        EXPECT_EQ(h.sampleCount, uint32_t(r.bars) * 117600u) << r.fileText;
    }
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

// The library as the song scripts see it, from the stage's index.
demo::Library libraryFromIndex(const StageLibrary& ix) {
    demo::Library lib;
    for (const Row& r : ix.rows) {
        demo::LibraryRow lr;
        lr.entry.nr = r.nr;
        lr.entry.key = r.fileText;
        lr.entry.state = int16_t(r.state);
        lr.entry.group = int16_t(r.group);
        lr.entry.name = r.name;
        lr.entry.name2 = r.name2;
        lr.entry.bars = r.bars;
        lr.entry.cells = r.cells;
        lr.offset = uint32_t(r.offset);
        lr.size = uint32_t(r.byteSize);
        lib.rows.push_back(lr);
    }
    return lib;
}

// Every edition's mixes: the file and the edition that writes and reads it.
struct EditionMix {
    EditionKind art;
    const char* file;
};
constexpr EditionMix kMixes[] = {
    {EditionKind::Rilo3, "Start.mix"},       {EditionKind::Rilo3, "NightDrive.mix"}, {EditionKind::Rilo3, "SundayGroove.mix"},
    {EditionKind::Vimsa, "VimsaStart.mix"},  {EditionKind::Rilo4, "Rilo4Start.mix"}, {EditionKind::Kolbo, "KolboStart.mix"},
    {EditionKind::Special, "Dance.mix"},     {EditionKind::Special, "HipHop.mix"},   {EditionKind::Special, "Techno.mix"},
    {EditionKind::Special, "House.mix"},     {EditionKind::Special, "Drum'N'Bass.mix"}};

class DemoMixes : public sys::testing::TestRootFixture {
  protected:
    std::unique_ptr<song::SongContext> context(EditionKind art, int16_t style = 1) {
        auto ctx = std::make_unique<song::SongContext>(demo::editionFor(art));
        ctx->svc = song::testing::completeServices();
        if (art == EditionKind::Special) ctx->setStyle(style);
        ctx->svc.waveLength = [](const std::string& path) {
            const auto b = sys::readWholeFile(path).value_or(std::vector<uint8_t>{});
            return engine::waveLengthFromHead(std::span<const uint8_t>(b).first(std::min<size_t>(b.size(), 270)),
                                              int64_t(b.size()));
        };
        ctx->svc.freeBytes = [](const std::string&) { return std::optional<uint64_t>(uint64_t{1} << 40); };
        ctx->svc.messageBox = [this](const song::Message& m) { messages_.push_back(m.text); };
        ctx->MixWavesOrdner = "c:\\MIXWAVES\\";
        sys::createFolderTree("c:\\MIXWAVES");
        // The generated index, read by the program's library loader.
        const auto inf = readBytes(kStage / "Yaxo/zul" / (ctx->ed().DatenWort + ".inf"));
        EXPECT_EQ(song::LibraryFromText(*ctx, std::string(inf.begin(), inf.end())).status,
                  song::LoadStatus::Complete);
        return ctx;
    }
    std::string copyMix(const std::string& file) {
        const auto b = readBytes(kStage / "mix" / file);
        root_.writeNative("mix/" + file, std::string(b.begin(), b.end()));
        return "c:\\mix\\" + file;
    }
    // What the scripts place, built again from the stage's library.
    const demo::DemoMix& scripted(EditionKind art, const std::string& file) {
        auto& mixes = scripted_[art];
        if (mixes.empty()) {
            std::string err;
            mixes = demo::buildDemoMixes(libraryFromIndex(stageLibrary(art)), demo::editionFor(art), "d:\\SundayKeys.wav", err);
            EXPECT_EQ(err, "");
        }
        for (const demo::DemoMix& m : mixes)
            if (m.file == file) return m;
        ADD_FAILURE() << "no script writes " << file;
        return mixes.front();
    }
    // The offline render of a song read by the program, its samples decoded from the stage.
    demo::RenderResult render(const song::SongContext& ctx, EditionKind art) {
        std::map<int32_t, std::vector<int16_t>> own;
        return demo::renderOffline(ctx, demo::frameForTempo(ctx.ed().BasisTempo), [&](int32_t nr) -> const std::vector<int16_t>* {
            if (ctx.library.valid(nr) && ctx.library.zustand(nr) == 99) {
                // An extracted user WAV: 16-bit mono after its 44-byte header.
                const auto b = sys::readWholeFile(ctx.library.Pfad[size_t(nr)]).value_or(std::vector<uint8_t>{});
                auto& v = own[nr];
                for (size_t i = 44; i + 1 < b.size(); i += 2) v.push_back(int16_t(b[i] | b[i + 1] << 8));
                return &v;
            }
            const Decoded& d = decoded(art, nr);
            return d.pcm.empty() ? nullptr : &d.pcm;
        });
    }
    std::vector<std::string> messages_;
    std::map<EditionKind, std::vector<demo::DemoMix>> scripted_;
};

int16_t styleOf(const std::string& file) {
    for (const demo::Style& s : demo::kStyles)
        if (file == std::string(s.name) + ".mix") return int16_t(s.number);
    return 1;
}

}  // namespace

// Each mix is read whole by the program's reader of the edition that writes it, with the
// placements the script made, its title, composer and format, and a tempo the edition's
// tempo slider reaches.
TEST_F(DemoMixes, EachReadsCompleteInItsEditionWithItsPlacementsAndInfo) {
    for (const EditionMix& em : kMixes) {
        SCOPED_TRACE(em.file);
        const demo::DemoMix& s = scripted(em.art, em.file);
        const std::string path = copyMix(em.file);
        auto ctx = context(em.art, styleOf(em.file));
        const song::Edition& ed = ctx->ed();
        const song::ReadResult r = song::MixDateiLesen(*ctx, path, "");
        EXPECT_TRUE(r.reachedEnd);
        EXPECT_EQ(r.status, song::ReadStatus::Complete);
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        messages_.clear();
        EXPECT_EQ(song::MixTitelLesen(path), s.title);
        EXPECT_EQ(song::MixAutorLesen(path), "Demo");
        EXPECT_EQ(ctx->Header.Tempo, s.song->Header.Tempo);
        // The tempo slider's range: 120..160 at base 140, 77..103 at 90, 107..143 at 125.
        EXPECT_GE(ctx->Header.Tempo, ed.BasisTempo * 120 / 140);
        EXPECT_LE(ctx->Header.Tempo, (ed.BasisTempo * 160 + 139) / 140);
        const auto id = readBytes(kStage / "mix" / em.file);
        EXPECT_EQ(id[0] | id[1] << 8, ed.MixFormatId);
        EXPECT_EQ(id[8] | id[9] << 8, ed.BasisTempo) << "the base tempo of the edition (and style) that wrote it";
        int placements = 0;
        for (int t = 0; t <= ed.LetzteSpur; ++t) {
            const auto& got = ctx->Spuren[size_t(t)];
            const auto& want = s.song->Spuren[size_t(t)];
            ASSERT_EQ(got.Anzahl, want.Anzahl) << "track " << t;
            placements += got.Anzahl;
            for (int i = 0; i < got.Anzahl; ++i) {
                const auto& g = got.Slots[size_t(i)];
                const auto& w = want.Slots[size_t(i)];
                EXPECT_EQ(g.Pos, w.Pos);
                EXPECT_EQ(g.Links, w.Links);
                EXPECT_EQ(g.Rechts, w.Rechts);
                EXPECT_EQ(g.Volume, w.Volume);
                EXPECT_GE(ctx->library.zustand(g.SampleNr), 1) << "sample " << g.SampleNr << " is present";
                if (w.SampleNr != song::kUserFrom) { EXPECT_EQ(g.SampleNr, w.SampleNr); }
            }
        }
        EXPECT_GT(placements, 20);
        for (int p = 1; p <= 16; ++p) EXPECT_EQ(ctx->PadTabelle[size_t(p)].Sample, demo::kKit0First + p - 1);
    }
}

// What makes each edition's start mix its own.
TEST_F(DemoMixes, EachEditionsStartMixUsesItsEditionsFeatures) {
    // Rilo3 and Rilo4 play grooves on the drum track; Rilo4's reach past the 32 tracks of the
    // others and run two pads through the pad effect rack.
    for (const auto& [art, file] : {std::pair{EditionKind::Rilo3, "Start.mix"}, {EditionKind::Rilo4, "Rilo4Start.mix"}}) {
        auto ctx = context(art);
        ASSERT_TRUE(song::MixDateiLesen(*ctx, copyMix(file), "").reachedEnd) << file;
        EXPECT_GT(ctx->Spuren[size_t(ctx->ed().DrumSpur)].Anzahl, 0) << file << ": the drum track holds grooves";
    }
    {
        auto ctx = context(EditionKind::Rilo4);
        ASSERT_TRUE(song::MixDateiLesen(*ctx, copyMix("Rilo4Start.mix"), "").reachedEnd);
        int above32 = 0;
        for (int t = 33; t < 48; ++t) above32 += ctx->Spuren[size_t(t)].Anzahl;
        EXPECT_GT(above32, 0);
        const std::string store = ctx->Store->wholeText();
        for (const char* fx : {"FX_1#\xB0_#1", "FX_2#\xB0_#1", "DrumHall#\xB0_#1"}) EXPECT_NE(store.find(fx), std::string::npos) << fx;
    }
    {
        // Kolbo: a tempo of its own range above its base, swung grooves and the scratch tool's word.
        auto ctx = context(EditionKind::Kolbo);
        ASSERT_TRUE(song::MixDateiLesen(*ctx, copyMix("KolboStart.mix"), "").reachedEnd);
        EXPECT_EQ(ctx->ed().BasisTempo, 90);
        EXPECT_GE(ctx->Header.Tempo, 77);
        EXPECT_LE(ctx->Header.Tempo, 103);
        EXPECT_NE(ctx->Header.Tempo, 90);
        EXPECT_EQ(ctx->Drums.Loop, 1) << "the swing switch";
        EXPECT_GT(ctx->Spuren[32].Anzahl, 0);
        bool scratch = false;
        for (const auto& sp : ctx->Spuren)
            for (int i = 0; i < sp.Anzahl; ++i) scratch = scratch || sp.Slots[size_t(i)].SampleNr == demo::kScratchSample;
        EXPECT_TRUE(scratch);
    }
    // Vimsa and the special edition mute their drum machine: their beats lie on the tracks.
    for (const EditionMix& em : kMixes) {
        if (em.art != EditionKind::Vimsa && em.art != EditionKind::Special) continue;
        SCOPED_TRACE(em.file);
        const int16_t style = styleOf(em.file);
        auto ctx = context(em.art, style);
        ASSERT_TRUE(song::MixDateiLesen(*ctx, copyMix(em.file), "").reachedEnd);
        bool beats = false;
        for (int t = 0; t <= ctx->ed().LetzteSpur; ++t)
            for (int i = 0; i < ctx->Spuren[size_t(t)].Anzahl; ++i)
                beats = beats || ctx->library.Gruppe[size_t(ctx->Spuren[size_t(t)].Slots[size_t(i)].SampleNr)] == demo::kDrums;
        EXPECT_TRUE(beats);
        if (em.art != EditionKind::Special) continue;
        // A style's mix: its style stored, only sounds its style shows, and a part on each
        // speaker alone (the per-track left and right switches).
        EXPECT_NE(ctx->Store->wholeText().find("Style#\xB0_#" + std::to_string(style) + "%\xB0_%"), std::string::npos);
        EXPECT_EQ(ctx->ed().BasisTempo, demo::kStyles[style - 1].bpm);
        const auto prefixes = core::stylePrefixes(style);
        for (int t = 0; t <= ctx->ed().LetzteSpur; ++t)
            for (int i = 0; i < ctx->Spuren[size_t(t)].Anzahl; ++i) {
                const std::string& key = ctx->library.Datei[size_t(ctx->Spuren[size_t(t)].Slots[size_t(i)].SampleNr)];
                EXPECT_TRUE(std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return startsWith(key, p); }))
                    << key;
            }
        int left = 0, right = 0;
        for (int t = 0; t < 16; ++t) {
            left += ctx->Header.Pan[size_t(t)] == 0 && ctx->Spuren[size_t(t)].Anzahl > 0;
            right += ctx->Header.Pan[size_t(t)] == 255 && ctx->Spuren[size_t(t)].Anzahl > 0;
        }
        EXPECT_GE(left, 1);
        EXPECT_GE(right, 1);
    }
    // The special edition starts on its first style's mix, which its start-up names.
    EXPECT_EQ(content::startMixOf("s_Yaxo2"), "mix\\Dance.mix");
}

TEST_F(DemoMixes, NightDriveUsesKitThreeAndLongEntries) {
    const auto b = readBytes(kStage / "mix/NightDrive.mix");
    const std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("#SKKENNUNG#:0100000"), std::string::npos);
    const demo::DemoMix& s = scripted(EditionKind::Rilo3, "NightDrive.mix");
    int longForm = 0;
    for (const auto& sp : s.song->Spuren)
        for (int i = 0; i < sp.Anzahl; ++i) {
            const auto& p = sp.Slots[size_t(i)];
            longForm += (p.Links || p.Rechts || p.Volume) ? 1 : 0;
        }
    EXPECT_GE(longForm, 3);
}

TEST_F(DemoMixes, SundayGrooveExtractsItsUserSample) {
    const std::string path = copyMix("SundayGroove.mix");
    auto ctx = context(EditionKind::Rilo3);
    ASSERT_TRUE(song::MixDateiLesen(*ctx, path, "").reachedEnd);
    EXPECT_TRUE(root_.existsNative("MIXWAVES/SundayKeys.wav"));
    int userRows = 0;
    for (const auto& sp : ctx->Spuren)
        for (int i = 0; i < sp.Anzahl; ++i) {
            const int nr = sp.Slots[size_t(i)].SampleNr;
            if (nr < song::kUserFrom || nr > song::kUserTo) continue;
            ++userRows;
            EXPECT_EQ(ctx->library.zustand(nr), 99);
            EXPECT_EQ(ctx->library.Gruppe[size_t(nr)], demo::kOwn);
            EXPECT_TRUE(sys::namesEqualNoCase(sys::fileNameOf(ctx->library.Pfad[size_t(nr)]), "SundayKeys.wav"));
        }
    EXPECT_GT(userRows, 0);
}

TEST_F(DemoMixes, Rilo4ReadsTheRilo3StartMixWithItsDrumTrackOn48) {
    const std::string path = copyMix("Start.mix");
    auto ctx = context(EditionKind::Rilo4);
    ASSERT_TRUE(song::MixDateiLesen(*ctx, path, "").reachedEnd);
    const demo::DemoMix& s = scripted(EditionKind::Rilo3, "Start.mix");
    EXPECT_EQ(ctx->Spuren[48].Anzahl, s.song->Spuren[32].Anzahl);
    EXPECT_EQ(ctx->Spuren[32].Anzahl, 0);
}

// Each mix sounds like music: a level around -18 dBFS and no more than a trace of clipping.
TEST_F(DemoMixes, OfflineRenderSitsAroundMinus18WithoutClipping) {
    for (const EditionMix& em : kMixes) {
        SCOPED_TRACE(em.file);
        auto ctx = context(em.art, styleOf(em.file));
        ASSERT_TRUE(song::MixDateiLesen(*ctx, copyMix(em.file), "").reachedEnd);
        const demo::RenderResult rr = render(*ctx, em.art);
        ASSERT_FALSE(rr.mono.empty());
        EXPECT_LE(double(rr.saturated), 0.001 * double(rr.mono.size()));
        const double rms = demo::activeRmsDb(rr.mono);
        EXPECT_GE(rms, -22.0);
        EXPECT_LE(rms, -14.0);
    }
}

// ---- determinism -------------------------------------------------------------------------------

// A spoken sound does not depend on what was spoken before it in the same run (the editions
// a run makes and the sounds it finds already made change that).
TEST(DemoDeterminism, APhraseSoundsTheSameWhateverWasSpokenBeforeIt) {
    ASSERT_TRUE(demo::speechReady());
    const demo::Voice voice{"en+m1", 60, 170};
    const demo::Buffer first = demo::speak("Check it out", voice);
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(demo::speak("Another phrase, at another rate and pitch", demo::Voice{"en+f2", 30, 220}).empty());
    EXPECT_TRUE(demo::speak("Check it out", voice) == first);
}

// A phrase the generator could not speak (here: no descriptors left for the pipe to the
// speaking child) is named, once, instead of leaving a silent gap in a sound that would then
// be kept and written as if it were whole.
TEST(DemoDeterminism, APhraseThatCouldNotBeSpokenIsNamedOnce) {
    ASSERT_TRUE(demo::speechReady());
    ASSERT_EQ(demo::takeSpeechFailure(), "");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const demo::Buffer spoken = demo::speak("Check it out", demo::Voice{"en+m1", 60, 170});
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_TRUE(spoken.empty());
    EXPECT_EQ(demo::takeSpeechFailure().rfind("\"Check it out\" was not spoken: no pipe", 0), 0u);
    EXPECT_EQ(demo::takeSpeechFailure(), "");
    EXPECT_FALSE(demo::speak("Check it out", demo::Voice{"en+m1", 60, 170}).empty());
    EXPECT_EQ(demo::takeSpeechFailure(), "");
}

// A phrase the library gives no sound for is named too: the word would otherwise be a silent
// gap in a sound kept as whole.
TEST(DemoDeterminism, APhraseTheLibraryGivesNoSoundForIsNamed) {
    ASSERT_TRUE(demo::speechReady());
    ASSERT_EQ(demo::takeSpeechFailure(), "");
    EXPECT_TRUE(demo::speak("", demo::Voice{"en+m1", 60, 170}).empty());
    EXPECT_EQ(demo::takeSpeechFailure(), "\"\" was not spoken: the speech library gave no sound for it");
    EXPECT_FALSE(demo::speak("Check it out", demo::Voice{"en+m1", 60, 170}).empty());
    EXPECT_EQ(demo::takeSpeechFailure(), "");
}

// A second run writes the same bytes: made afresh into an empty cache of made sounds, then
// read from it; a kept sound that was damaged is made again.
TEST(DemoDeterminism, ASecondRunWritesTheSameBytesFreshAndFromTheCache) {
    const fs::path tmp = fs::temp_directory_path() / ("demo_again_" + std::to_string(::getpid()));
    const fs::path cache = tmp / "cache";
    auto run = [&] {
        std::error_code ec;
        fs::remove_all(tmp / "stage", ec);
        const std::string cmd = std::string("\"") + YX_DEMO_GENERATOR + "\" --stage \"" + (tmp / "stage").string() +
                                "\" --work \"" + (tmp / "work").string() + "\" --cache \"" + cache.string() +
                                "\" --jobs 3 --editions rilo3 > /dev/null";
        return std::system(cmd.c_str());
    };
    auto compare = [&] {
        for (const char* f : {"Yaxo/zul/rilo30", "Yaxo/zul/rilo30.inf", "Yaxo/zul/rilo30sk1", "Yaxo/Yaxo/metro.zul",
                              "mix/Start.mix", "mix/NightDrive.mix", "mix/SundayGroove.mix"})
            EXPECT_TRUE(readBytes(kStage / f) == readBytes(tmp / "stage" / f)) << f;
    };
    ASSERT_EQ(run(), 0);
    compare();
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(cache)) kept.push_back(e.path());
    ASSERT_GT(kept.size(), 300u) << "every made sound is kept";
    std::sort(kept.begin(), kept.end());
    const std::vector<uint8_t> whole = readBytes(kept.front());
    std::vector<uint8_t> damaged = whole;
    damaged[damaged.size() / 2] ^= 0x5A;
    std::ofstream(kept.front(), std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
    ASSERT_EQ(run(), 0);
    compare();
    EXPECT_TRUE(readBytes(kept.front()) == whole) << "the damaged sound is made and kept again";
    std::error_code ec;
    fs::remove_all(tmp, ec);
}

// ---- the index on a small library -----------------------------------------------------------

// The generator fills the program's library table and lets the program's writer write it:
// the same bytes as a table filled by hand the way the program fills it, read back whole.
TEST(DemoIndexWriter, WritesWhatTheProgramWritesForTheSameTable) {
    demo::Library lib;
    lib.dataWord = "rilo30";
    auto row = [](int nr, const char* key, int16_t state, int16_t group, const char* name, const char* name2,
                  uint32_t offset, uint32_t size) {
        demo::LibraryRow r;
        r.entry.nr = nr, r.entry.key = key, r.entry.state = state, r.entry.group = group;
        r.entry.name = name, r.entry.name2 = name2;
        r.offset = offset, r.size = size;
        return r;
    };
    const demo::LibraryRow bass = row(200, "BS001", demo::kMainArchive, demo::kBass, "Deep Bass 1", "Am 140", 1234, 5678);
    const demo::LibraryRow kick = row(3400, "SK001", demo::kKitArchive1, demo::kDrums, "SK1 Kick", "Kit 1", 0, 900);
    demo::LibraryRow groove = row(7200, "GR001", demo::kGrooveRow, demo::kGroove, "House Groove 1", "Groove 140", 0, 0);
    groove.entry.cells = {0x1111, 0, 0, -1};
    lib.rows = {bass, kick, groove};
    const song::Edition ed = demo::editionFor(EditionKind::Rilo3);
    const std::string text = demo::indexText(lib, ed);

    song::SongContext byHand(ed);
    byHand.LibHeader.KitArchivPfad1 = "C:\\Yaxo\\zul\\rilo30sk1";
    byHand.LibHeader.SchnellHilfe = true;  // the shipped library has the quick help on
    for (const demo::LibraryRow& r : lib.rows) {
        const size_t n = size_t(r.entry.nr);
        byHand.library.Datei[n] = r.entry.key;
        byHand.library.Offset[n] = int32_t(r.offset);
        byHand.library.Groesse[n] = int32_t(r.size);
        byHand.library.Name[n] = r.entry.name;
        byHand.library.Name2[n] = r.entry.name2;
        byHand.library.Takte[n] = 1;
        byHand.library.Gruppe[n] = r.entry.group;
        byHand.library.setLibraryState(r.entry.nr, r.entry.state);
    }
    byHand.GrooveZellen[0] = {0x1111, 0, 0, -1};
    EXPECT_EQ(text, song::LibraryText(byHand));
    EXPECT_EQ(text.rfind(shippedHeader("rilo30"), 0), 0u);
    EXPECT_NE(text.find("\r\n4369,0,0,-1,0,0,0,0,0,0,0,0,0,0,0,0\r\n"), std::string::npos) << "the groove's cells";

    song::SongContext back(ed);
    const song::LoadResult r = song::LibraryFromText(back, text);
    EXPECT_EQ(r.status, song::LoadStatus::Complete);
    EXPECT_EQ(r.lineList, 3);
    EXPECT_EQ(back.library.zustand(3400), demo::kKitArchive1);
    EXPECT_EQ(back.library.Offset[200], 1234);
    EXPECT_EQ(back.GrooveZellen[0][3], -1);
    EXPECT_EQ(back.LibHeader.KitArchivPfad1, "C:\\Yaxo\\zul\\rilo30sk1");

    // A library that shares another's archives names them as kit archives 2 and 3.
    demo::Library shared = lib;
    shared.sharedWord140 = "rilo30";
    shared.sharedWord90 = "kolbo30";
    EXPECT_EQ(demo::indexText(shared, ed).rfind(shippedHeader("rilo30", "rilo30", "kolbo30"), 0), 0u);

    // A number outside the table is refused rather than dropped from the index.
    demo::Library tooHigh = lib;
    tooHigh.rows[0].entry.nr = ed.SampleTabelleMax + 1;
    EXPECT_EQ(demo::indexText(tooHigh, ed), "");
}
