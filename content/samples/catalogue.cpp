// The catalogue table.
#include "content/samples/catalogue.h"

#include <algorithm>
#include <cstdio>

#include "content/samples/synth.h"

namespace yx::demo {

// One display name per pad, indexed by pad number. Kit entries combine it with a kit number or a
// kit name prefix.
const char* const kPadNames[kPadCount] = {"Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Ride", "Crash",
                                          "Low Tom", "Mid Tom", "High Tom", "Rim", "Shaker", "Cowbell",
                                          "Conga", "Bongo", "Snap"};

// Each style has a number, a name, a tempo, its own key prefix and a shared key prefix. Styles 1
// and 3 share "SA" (140 BPM loops) and 2 and 5 share "SB" (90 BPM). Style 4 has no shared prefix
// and gets its own 125 BPM loops instead.
const Style kStyles[5] = {{1, "Dance", 140, "S1", "SA"},
                          {2, "HipHop", 90, "S2", "SB"},
                          {3, "Techno", 140, "S3", "SA"},
                          {4, "House", 125, "S4", ""},
                          {5, "Drum'N'Bass", 90, "S5", "SB"}};

namespace {

// One sound before it is numbered. variant picks the recipe's version; phrase, when set, is the
// spoken text and also the source of the entry's name.
struct Row {
    const char* name;
    int bars;
    Recipe recipe;
    int variant;
    Family family;
    const char* phrase = nullptr;
    bool oneShot = false;
};

// Short names that keep the row tables compact.
constexpr Family A = Family::Am, E = Family::Em, N = Family::None;

// Each series: first number, group, key prefix, rows.
struct Series {
    // Entries are numbered from first in row order, so inserting a row shifts the number and key
    // of every later row in the series.
    int first;
    // Every entry made from this series is given this group.
    int16_t group;
    const char* prefix;
    std::vector<Row> rows;
};

// Every row of a tonal kind in both families, once per length.
void bothFamilies(Series& s, const char* name, Recipe r, int variant, std::initializer_list<int> lengths) {
    // Lists all lengths for A minor before any for E minor; lengths {2, 4} give rows A2, A4, E2,
    // E4.
    for (Family f : {A, E})
        for (int t : lengths) s.rows.push_back({name, t, r, variant, f});
}

// The drum group's single hits, by pad.
const char* const kHitNames[kPadCount] = {"Kick Hit",  "Snare Hit",  "Clap Hit", "Closed Hat Hit", "Open Hat Hit",
                                          "Ride Hit",  "Crash Hit",  "Low Tom Hit", "Mid Tom Hit", "High Tom Hit",
                                          "Rim Hit",   "Shaker Hit", "Cowbell Hit", "Conga Hit",  "Bongo Hit",
                                          "Snap Hit"};

// Builds the nine main series in display order. Each block fixes a series' first number, group and
// key prefix, and its row order decides the numbers and keys of its entries.
std::vector<Series> mainSeries() {
    using R = Recipe;
    std::vector<Series> s;
    // Drums: percussion loops and drum beats sequenced from the kit's one-shots.
    {
        // The drum series has 12 percussion loops, 30 beats, 6 long loops and 45 hits, 93 rows in
        // all, so it takes numbers 1 to 93, below the bass series at 100.
        Series d{1, kDrums, "DR", {}};
        const char* perc[] = {"Shaker Loop", "Conga Loop", "Bongo Loop", "Cowbell Loop", "Rim Loop", "Perc Loop"};
        for (int v = 0; v < 6; ++v)
            for (int t : {1, 2}) d.rows.push_back({perc[v], t, R::PercLoop, v, N});
        const char* styles[] = {"House Beat", "Break Beat", "Halftime Beat", "Techno Beat", "Fast Snare Beat",
                                "Fill Beat"};
        for (int v = 0; v < 6; ++v)
            for (int k = 0; k < 5; ++k) {
                // For the first five styles, k = 0 and 1 give one bar, k = 2 and 3 two bars and k
                // = 4 four bars; the fill beat is always one bar. The variant v × 8 + k makes
                // Techno Beat k = 2 variant 26.
                const int bars = v == 5 ? 1 : (k < 2 ? 1 : (k < 4 ? 2 : 4));
                d.rows.push_back({styles[v], bars, R::Beat, v * 8 + k, N});
            }
        // Long percussion loops and single hits of three kits' sounds: the group holds more
        // rows than the sample list shows at once, so the list scrolls.
        for (int v = 0; v < 6; ++v) d.rows.push_back({perc[v], 4, R::PercLoop, v, N});
        // Only pads 0 to 14 of each set are added, so the last pad has no hit row here. The
        // variant set × kPadCount + p uses the same formula as the kit entries.
        for (int set : {kAcoustic2, kBoom, kLoFi})
            for (int p = 0; p < 15; ++p)
                d.rows.push_back({kHitNames[p], 1, R::DrumHit, set * int(kPadCount) + p, N, nullptr, true});
        s.push_back(d);
    }
    // Bass lines.
    {
        // 4 kinds × 2 families × 3 rows make 24 rows, numbers 100 to 123. The third row of each
        // kind and family is a 4-bar take with variant v + 4.
        Series b{100, kBass, "BS", {}};
        const char* kinds[] = {"Deep Bass", "Saw Bass", "Square Bass", "Glide Bass"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int k = 0; k < 3; ++k) b.rows.push_back({kinds[v], k ? 4 : 1, R::Bass, v + (k == 2 ? 4 : 0), f});
        s.push_back(b);
    }
    // Guitars.
    {
        Series g{200, kGuitar, "GT", {}};
        const char* kinds[] = {"Strum Guitar", "Mute Guitar", "Picked Guitar", "Offbeat Guitar"};
        // 4 kinds × 2 families × 2 lengths make 16 guitar rows.
        for (int v = 0; v < 4; ++v) bothFamilies(g, kinds[v], R::Guitar, v, {2, 4});
        s.push_back(g);
    }
    // Keys.
    {
        Series k{300, kKeys, "KY", {}};
        const char* kinds[] = {"E-Piano", "Organ Stabs", "Piano Comp", "E-Piano Stabs"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int j = 0; j < 3; ++j) k.rows.push_back({kinds[v], j ? 4 : 1, R::Keys, v + (j == 2 ? 4 : 0), f});
        s.push_back(k);
    }
    // Synths: sequences, then stabs and bells as one-shots.
    {
        Series q{400, kSynth, "SY", {}};
        const char* kinds[] = {"Synth Arp", "Sweep Arp", "Gate Seq", "Pluck Seq"};
        for (int v = 0; v < 4; ++v) bothFamilies(q, kinds[v], R::Sequence, v, {2, 4});
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 4; ++k)
                q.rows.push_back({v ? "Synth Bell" : "Synth Stab", 1, R::Extra, v * 4 + k, k % 2 ? E : A, nullptr, true});
        s.push_back(q);
    }
    // Pads.
    {
        Series p{500, kPads, "PD", {}};
        const char* kinds[] = {"Saw Pad", "Dark Pad", "Choir Pad", "Warm Pad"};
        for (int v = 0; v < 4; ++v) bothFamilies(p, kinds[v], R::Layer, v, {2, 4});
        s.push_back(p);
    }
    // Vocals: rap on the beat grid, spoken hooks, sung vowels, robot words.
    {
        Series v{600, kVocals, "VC", {}};
        const char* phrases[] = {"check it out", "here we go", "make some noise", "one two", "turn it up",
                                 "hands in the air", "feel the beat", "come on", "let me hear you", "move your feet"};
        for (int p = 0; p < 10; ++p)
            for (int k = 0; k < 2; ++k) v.rows.push_back({phrases[p], k ? 2 : 1, R::Rap, p * 2 + k, N, phrases[p]});
        const char* hooks[] = {"yeah", "oh yeah", "hey", "alright", "uh", "wow"};
        for (int k = 0; k < 6; ++k) v.rows.push_back({hooks[k], 1, R::Voice, k, N, hooks[k], true});
        for (int k = 0; k < 8; ++k)
            v.rows.push_back({k % 2 ? "Ooh Vocal" : "Aah Vocal", k < 4 ? 2 : 4, R::Voice, 10 + k, k < 4 ? A : E});
        const char* robot[] = {"robot", "system on", "computer", "digital", "activate", "power"};
        for (int k = 0; k < 6; ++k) v.rows.push_back({robot[k], 1, R::Voice, 20 + k, N, robot[k], true});
        s.push_back(v);
    }
    // Effects.
    {
        Series f{700, kEffects, "FX", {}};
        // An effect's variant is its kind (0 to 7) plus 10 for each further copy; the third Impact
        // is 3 + 20 = 23.
        for (int t : {2, 4, 8}) f.rows.push_back({"Noise Riser", t, R::Effect, 0, N});
        for (int t : {2, 4, 8}) f.rows.push_back({"Pitch Riser", t, R::Effect, 1, N});
        for (int t : {2, 4}) f.rows.push_back({"Downlifter", t, R::Effect, 2, N});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Impact", 1, R::Effect, 3 + 10 * k, N, nullptr, true});
        for (int t : {1, 2}) f.rows.push_back({"Reverse Cymbal", t, R::Effect, 4, N});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Zap", 1, R::Effect, 5 + 10 * k, N, nullptr, true});
        for (int k = 0; k < 2; ++k) f.rows.push_back({"Tape Stop", 1, R::Effect, 6 + 10 * k, k ? E : A});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Sweep", 1, R::Effect, 7 + 10 * k, N});
        for (int v = 2; v < 4; ++v)
            for (int k = 0; k < 4; ++k)
                f.rows.push_back({v == 2 ? "Big Hit" : "Sub Drop", 1, R::Extra, v * 4 + k, k % 2 ? E : A, nullptr, true});
        s.push_back(f);
    }
    // Loops: small band loops (drums, bass and keys together).
    {
        Series l{800, kLoops, "LP", {}};
        const char* band[] = {"House Loop", "Funk Loop", "Deep Loop", "Drive Loop"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E}) l.rows.push_back({band[v], 4, R::BandLoop, v, f});
        // Intro loops run 1, 2, 1, 2 bars and reuse band variants 0 to 3; the first two are A
        // minor, the last two E minor.
        for (int v = 0; v < 4; ++v) l.rows.push_back({"Intro Loop", v % 2 + 1, R::BandLoop, v, v < 2 ? A : E});
        // Groove loops use band variants 4 to 7, so they differ from the band loops above.
        for (int v = 0; v < 4; ++v) l.rows.push_back({"Groove Loop", 2, R::BandLoop, v + 4, v % 2 ? E : A});
        s.push_back(l);
    }
    // Strings: an ensemble, pizzicato, stabs, a cello and a violin line.
    {
        Series t{900, kStrings, "ST", {}};
        bothFamilies(t, "Strings", R::Strings, 0, {2, 4});
        bothFamilies(t, "Pizzicato Strings", R::Strings, 1, {2, 4});
        for (int k = 0; k < 4; ++k) t.rows.push_back({"String Stab", 1, R::Strings, 2, k % 2 ? E : A, nullptr, true});
        bothFamilies(t, "Cello", R::Strings, 3, {4});
        bothFamilies(t, "Violin", R::Strings, 4, {4});
        s.push_back(t);
    }
    return s;
}

// Gives e.g. "Am 140", or just "90" for rows with no family.
std::string family2(Family f, int bpm) {
    const char* fam = f == Family::Am ? "Am" : f == Family::Em ? "Em" : "";
    char b[32];
    if (*fam) std::snprintf(b, sizeof b, "%s %d", fam, bpm);
    else std::snprintf(b, sizeof b, "%d", bpm);
    return b;
}

// Step masks: bit s = sixteenth s.
int16_t steps(std::initializer_list<int> s) {
    uint16_t m = 0;
    // Sets bit i for each step; {4, 12} gives 0x1010. Step 15 sets the sign bit of the returned
    // int16_t.
    for (int i : s) m = uint16_t(m | (1u << i));
    return int16_t(m);
}

}  // namespace

// Builds a 16-step pattern for each of the 16 pad slots. n / 8 picks the style and the three bits
// of n % 8 each add or replace one layer; n = 13 is breakbeat with bits 1 and 4, giving an extra
// kick at step 6 and an open hat at 14. Pads not set stay 0, which means silent, and n / 8 of 7 or
// more takes the default style.
std::array<int16_t, 16> grooveCells(int n) {
    std::array<int16_t, 16> c{};
    const int style = n / 8, v = n % 8;
    // With bit s as sixteenth s: 0x1111 sets steps 0, 4, 8 and 12 (quarters), 0x4444 sets 2, 6, 10
    // and 14 (off-beat eighths), 0x5555 sets every even step, and -1 sets all 16.
    const int16_t four = 0x1111, offHat = 0x4444, allHat = -1, eighths = 0x5555;
    switch (style) {
        case 0:  // house
            c[kKick] = four; c[kOpenHat] = offHat; c[kClap] = steps({4, 12});
            if (v & 1) c[kClosedHat] = eighths;
            if (v & 2) c[kShaker] = allHat;
            if (v & 4) c[kConga] = steps({3, 7, 10, 14});
            break;
        case 1:  // breakbeat
            c[kKick] = steps({0, 10}); c[kSnare] = steps({4, 12}); c[kClosedHat] = eighths;
            if (v & 1) c[kKick] = steps({0, 6, 10});
            if (v & 2) c[kSnare] = steps({4, 7, 12});
            if (v & 4) c[kOpenHat] = steps({14});
            break;
        case 2:  // half-time
            c[kKick] = steps({0, 3}); c[kSnare] = steps({8}); c[kClosedHat] = eighths;
            if (v & 1) c[kRim] = steps({6, 14});
            if (v & 2) c[kKick] = steps({0, 3, 11});
            if (v & 4) c[kShaker] = allHat;
            break;
        case 3:  // techno
            c[kKick] = four; c[kClosedHat] = offHat; c[kRide] = eighths;
            if (v & 1) c[kClap] = steps({4, 12});
            if (v & 2) c[kRim] = steps({3, 11, 14});
            if (v & 4) c[kCowbell] = steps({2, 10});
            break;
        case 4:  // fast snare
            c[kKick] = steps({0, 8}); c[kSnare] = steps({4, 12, 14, 15}); c[kClosedHat] = allHat;
            if (v & 1) c[kSnare] = steps({4, 10, 12, 13, 14, 15});
            if (v & 2) c[kOpenHat] = steps({6});
            if (v & 4) c[kKick] = steps({0, 6, 8});
            break;
        case 5:  // latin
            c[kKick] = four; c[kConga] = steps({2, 6, 10, 14}); c[kBongo] = steps({1, 5, 9, 13}); c[kShaker] = eighths;
            if (v & 1) c[kCowbell] = steps({0, 6, 12});
            if (v & 2) c[kClap] = steps({4, 12});
            if (v & 4) c[kSnap] = steps({4, 12});
            break;
        case 6:  // fills
            c[kKick] = steps({0});
            c[kSnare] = v & 1 ? steps({4, 8, 10, 12, 13, 14, 15}) : steps({8, 9, 10, 11});
            c[kHighTom] = steps({12, 13}); c[kMidTom] = steps({14}); c[kLowTom] = steps({15});
            if (v & 2) c[kCrash] = steps({0});
            if (v & 4) c[kClosedHat] = eighths;
            break;
        default:  // sparse and crash starts
            c[kKick] = four; c[kCrash] = steps({0}); c[kClosedHat] = offHat;
            if (v & 1) c[kSnare] = steps({4, 12});
            if (v & 2) c[kRide] = eighths;
            if (v & 4) c[kSnap] = steps({12});
            break;
    }
    return c;
}

namespace {

// Indexed by groove number / 8, the same split as grooveCells.
const char* kGrooveStyles[8] = {"House", "Break", "Halftime", "Techno", "Fast", "Latin", "Fill", "Crash"};

struct Kit {
    int number;      // 1..6 as the pad page counts them
    KitSet set;      // the sounds (kit 3 is the electronic kit)
    const char* name;
};
// Kit 3 names the same sound set as kit 1, but buildCatalogue gives it the ElectroHit recipe
// instead. Name prefixes are used only for kits 3 to 6; kits 1 and 2 are told apart by number.
const Kit kKits[kKitCount] = {{1, kAcoustic1, ""},      {2, kAcoustic2, ""},     {3, kAcoustic1, "Electro "},
                              {4, kBoom, "Boom "},      {5, kLoFi, "Lo-Fi "},    {6, kHandPerc, "Hand "}};

// The rows of a series, named by stem: "Deep Bass 1", "Deep Bass 2" ...; speech rows by
// their phrase ("Check it out", "Check it out 2").
std::vector<Entry> seriesEntries(const Series& s, int bpm) {
    std::vector<Entry> out;
    char key[16];
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const Row& r = s.rows[i];
        int k = 1;
        // k is the 1-based count of rows so far with the same name, so the six Deep Bass rows
        // become Deep Bass 1 to 6.
        for (size_t j = 0; j < i; ++j)
            if (std::string(s.rows[j].name) == r.name) ++k;
        Entry e;
        e.nr = s.first + int(i);
        // The key is the prefix plus the 1-based row position in three digits; the first bass row
        // gets "BS001".
        std::snprintf(key, sizeof key, "%s%03d", s.prefix, int(i) + 1);
        e.key = key;
        e.group = s.group;
        e.name = std::string(r.name) + " " + std::to_string(k);
        if (r.phrase) {
            e.name = r.name;
            // Speech rows are named by their phrase with the first letter raised by ASCII
            // arithmetic, which needs a lowercase first letter. The first take has no number:
            // "Check it out", then "Check it out 2".
            e.name[0] = char(e.name[0] - 'a' + 'A');
            if (k > 1) e.name += " " + std::to_string(k);
        }
        e.name2 = family2(r.family, bpm);
        e.bars = r.bars;
        e.oneShot = r.oneShot;
        e.recipe = r.recipe;
        e.variant = r.variant;
        e.family = r.family;
        e.phrase = r.phrase;
        e.bpm = bpm;
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

// Kits 1 and 2 are consecutive blocks from kKit0First, and kit 3 has its own block at kKit1First.
// Kits 4 to 6 continue after kit 2, so kit 4 starts at kKit0First + 2 × kPadCount.
int kitFirst(int kit) {
    switch (kit) {
        case 1: return kKit0First;
        case 2: return kKit0First + kPadCount;
        case 3: return kKit1First;
        default: return kKit0First + (kit - 2) * kPadCount;  // kits 4, 5, 6 after kit 2
    }
}

// Only kit 3's entries are given this state in buildCatalogue.
bool inKitArchive1(const Entry& e) { return e.state == kKitArchive1; }
// Groove rows carry only step masks in cells; every other recipe is rendered to sound.
bool hasAudio(const Entry& e) { return e.recipe != Recipe::Groove; }
bool usesSpeech(const Entry& e) { return e.phrase != nullptr; }

std::vector<Entry> buildCatalogue(const CatalogueOptions& opt) {
    std::vector<Entry> out;
    // Every entry gets its tempo and a seed derived from its key and tempo, so the same key
    // renders differently at 90 and at 140 BPM.
    auto add = [&](Entry e) {
        e.bpm = opt.bpm;
        e.seed = seedFromKey(e.key.c_str(), uint64_t(opt.bpm));
        out.push_back(std::move(e));
    };
    for (const Series& s : mainSeries())
        for (Entry& e : seriesEntries(s, opt.bpm)) add(std::move(e));
    char key[16];
    // The kits: sixteen pad sounds each, kit 3 in kit archive 1.
    std::vector<Entry> kits;
    for (const Kit& k : kKits)
        for (int p = 0; p < kPadCount; ++p) {
            Entry e;
            e.nr = kitFirst(k.number) + p;
            std::snprintf(key, sizeof key, "%s%03d", k.number == 3 ? "EK" : "DK",
                          k.number == 3 ? p + 1 : e.nr - kKit0First + 1);
            e.key = key;
            e.group = kitGroup(k.number);
            // Kits 1 and 2 give "Kick 1" and "Kick 2"; the others give e.g. "Boom Kick".
            e.name = k.number <= 2 ? std::string(kPadNames[p]) + " " + std::to_string(k.number)
                                   : std::string(k.name) + kPadNames[p];
            e.name2 = "Kit " + std::to_string(k.number);
            e.oneShot = true;
            if (k.number == 3) {
                e.state = kKitArchive1;
                e.recipe = Recipe::ElectroHit;
                e.variant = p;
            } else {
                e.recipe = Recipe::DrumHit;
                e.variant = int(k.set) * int(kPadCount) + p;
            }
            kits.push_back(std::move(e));
        }
    // Kit 3's block is not next to the others, so the kit entries are put in number order before
    // they are added.
    std::sort(kits.begin(), kits.end(), [](const Entry& a, const Entry& b) { return a.nr < b.nr; });
    for (Entry& e : kits) add(std::move(e));
    const std::string tempo = std::to_string(opt.bpm);
    for (int g = 0; g < kGrooveCount; ++g) {
        Entry e;
        e.nr = kGrooveFirst + g;
        std::snprintf(key, sizeof key, "GR%03d", g + 1);
        e.key = key;
        e.state = kGrooveRow;
        e.group = kGroove;
        // Groove g is named by style and variation; g = 9 gives "Break Groove 2".
        e.name = std::string(kGrooveStyles[g / 8]) + " Groove " + std::to_string(g % 8 + 1);
        e.name2 = "Groove " + tempo;
        e.recipe = Recipe::Groove;
        e.variant = g;
        e.cells = grooveCells(g);
        add(e);
    }
    for (int h = 0; h < 8; ++h) {
        Entry e;
        e.nr = kHyperFirst + h;
        // Hyper keys have a two-digit number after kHyperPrefix.
        std::snprintf(key, sizeof key, "%s%02d", kHyperPrefix, h + 1);
        e.key = key;
        e.group = kGroove;  // hidden from the groove page, found by key
        e.name = "Hyper " + std::to_string(h + 1);
        e.name2 = "Hyper " + tempo;
        e.oneShot = true;
        e.recipe = Recipe::Hyper;
        e.variant = h;
        add(e);
    }
    {
        Entry e;
        // The scratch sample has a fixed number and a fixed key instead of a series position.
        e.nr = kScratchSample;
        e.key = "VCFRS";
        e.group = kVocals;
        e.name = "Fresh";
        e.name2 = "Scratch " + tempo;
        e.oneShot = true;
        e.recipe = Recipe::Scratch;
        e.phrase = "fresh";
        add(e);
    }
    return out;
}

// ---- the special edition ----------------------------------------------------------------

namespace {

// A style's own sounds, made at its tempo.
std::vector<Row> styleRows(int style) {
    using R = Recipe;
    // Each style's own rows, eight per style. Any style other than 1, 2 or 3 gets the DnB rows;
    // the caller never asks for style 4.
    switch (style) {
        case 1:
            return {{"Dance Beat", 1, R::Beat, 5, N},    {"Dance Beat", 2, R::Beat, 6, N},
                    {"Dance Beat", 4, R::Beat, 7, N},    {"Dance Bass", 4, R::Bass, 1, A},
                    {"Dance Bass", 4, R::Bass, 1, E},    {"Dance Organ", 4, R::Keys, 1, A},
                    {"Dance Organ", 4, R::Keys, 1, E},   {"Dance Arp", 4, R::Sequence, 0, A}};
        case 2:
            return {{"HipHop Beat", 1, R::Beat, 17, N},  {"HipHop Beat", 2, R::Beat, 19, N},
                    {"HipHop Beat", 4, R::Beat, 21, N},  {"HipHop Bass", 4, R::Bass, 3, A},
                    {"HipHop Bass", 4, R::Bass, 3, E},   {"HipHop Piano", 4, R::Keys, 2, A},
                    {"HipHop Piano", 4, R::Keys, 2, E},  {"HipHop Guitar", 2, R::Guitar, 1, A}};
        case 3:
            return {{"Techno Beat", 1, R::Beat, 28, N},  {"Techno Beat", 2, R::Beat, 29, N},
                    {"Techno Beat", 4, R::Beat, 30, N},  {"Acid Bass", 4, R::Bass, 5, A},
                    {"Acid Bass", 4, R::Bass, 5, E},     {"Techno Seq", 4, R::Sequence, 2, A},
                    {"Techno Seq", 4, R::Sequence, 2, E}, {"Techno Stab", 1, R::Extra, 1, A, nullptr, true}};
        default:
            return {{"DnB Break", 1, R::Beat, 48, N},    {"DnB Break", 2, R::Beat, 49, N},
                    {"DnB Break", 4, R::Beat, 50, N},    {"Reese Bass", 4, R::Bass, 0, A},
                    {"Reese Bass", 4, R::Bass, 0, E},    {"DnB Pad", 4, R::Layer, 1, A},
                    {"DnB Arp", 4, R::Sequence, 3, A},   {"DnB Arp", 4, R::Sequence, 3, E}};
    }
}

// Sounds that do not follow the tempo: shown in every style.
bool tempoFree(const Entry& e) { return e.oneShot || e.recipe == Recipe::Groove; }

// Style 4's loops at 125 BPM: enough of each group that, with the one-shots every style
// shows, it holds a dozen sounds or more: the A minor family, every guitar, band loop and
// string part, the drum loops of two bars and more; no pads (the pad group shows every
// style's) and no rap or effect loops (the one-shots fill those groups).
bool madeForHouse(const Entry& e) {
    switch (e.group) {
        // Only drum loops of two bars or more; bass, keys and synth rows only when not in E minor.
        case kDrums: return e.bars >= 2;
        case kGuitar: case kLoops: case kStrings: return true;
        case kPads: case kEffects: return false;
        // Rap is left out; the remaining vocal loops (Aah and Ooh) are kept unless they are in E
        // minor.
        case kVocals: return e.recipe != Recipe::Rap && e.family != Family::Em;
        default: return e.family != Family::Em;
    }
}

}  // namespace

std::vector<SpecialEntry> buildSpecialCatalogue(const std::vector<Entry>& at140, const std::vector<Entry>& at90) {
    std::vector<SpecialEntry> out;
    // Copies an entry under a new number and prefixed key. Grooves keep their own state and
    // sharedFrom, since they have no audio to share; every other entry records its source number
    // and the archive it comes from.
    auto shared = [&](const Entry& from, const char* prefix, int nr, int16_t state) {
        SpecialEntry s;
        s.entry = from;
        s.entry.nr = nr;
        s.entry.key = prefix + from.key;
        if (from.recipe != Recipe::Groove) {
            s.entry.state = state;
            s.sharedFrom = from.nr;
        }
        out.push_back(std::move(s));
    };
    // Style 1 and 3 share the 140 BPM loops, 2 and 5 the 90 BPM ones, under their own numbers
    // (the 90 BPM ones 1000 higher); every style shows the one-shots, kits and grooves.
    for (const Entry& e : at140) {
        // Hyper rows are left out of every part of this edition.
        if (e.recipe == Recipe::Hyper) continue;  // no Hyper in this edition
        // One-shots and grooves are added once, from the 140 BPM list, under the prefix every
        // style sees. Kit 3's hits keep their kit archive state.
        if (tempoFree(e)) shared(e, kEveryStylePrefix, e.nr, e.state == kKitArchive1 ? kKitArchive1 : kSharedArchive140);
        else shared(e, kStyles[0].shared, e.nr, kSharedArchive140);
    }
    // Only tempo-bound 90 BPM entries are added, numbered 1000 higher. Their tempo-free
    // counterparts were already added from the 140 BPM list.
    for (const Entry& e : at90)
        if (e.recipe != Recipe::Hyper && !tempoFree(e)) shared(e, kStyles[1].shared, e.nr + 1000, kSharedArchive90);
    // Style 4's loops at 125 BPM, in the extended part (numbers 13000 + the 140 BPM entry's).
    const Style& house = kStyles[3];
    for (const Entry& e : at140) {
        // Only main-series loops below the kit numbers that pass madeForHouse are used.
        if (e.recipe == Recipe::Hyper || tempoFree(e) || e.nr >= kKit0First || !madeForHouse(e)) continue;
        SpecialEntry s;
        s.entry = e;
        s.entry.nr = kHyperFirst + e.nr;
        // The house prefix makes the key new, and the seed below is derived from it at 125 BPM, so
        // these loops render differently from their 140 BPM sources.
        s.entry.key = house.own + e.key;
        s.entry.bpm = house.bpm;
        s.entry.state = kMainArchive;
        // The tempo in the second name is rewritten to 125.
        s.entry.name2 = family2(e.family, house.bpm);
        s.entry.seed = seedFromKey(s.entry.key.c_str(), uint64_t(house.bpm));
        out.push_back(std::move(s));
    }
    // Each style's own sounds, from 14000 + 100 x style.
    for (const Style& st : kStyles) {
        if (st.number == house.number) continue;
        // Numbers run from 14000 + 100 × style; style 2's rows take 14200 to 14207. Group 0 and
        // the empty prefix are placeholders, replaced below.
        Series series{14000 + 100 * st.number, 0, "", styleRows(st.number)};
        std::vector<Entry> rows = seriesEntries(series, st.bpm);
        for (size_t i = 0; i < rows.size(); ++i) {
            Entry& e = rows[i];
            char key[16];
            // The key takes the style's own prefix, e.g. "S2001" for style 2's first row.
            std::snprintf(key, sizeof key, "%s%03d", st.own, int(i) + 1);
            e.key = key;
            switch (e.recipe) {
                case Recipe::Beat: e.group = kDrums; break;
                case Recipe::Bass: e.group = kBass; break;
                case Recipe::Keys: e.group = kKeys; break;
                case Recipe::Guitar: e.group = kGuitar; break;
                case Recipe::Layer: e.group = kPads; break;
                // Sequences and Extra rows, the only other recipes in styleRows, go to the synth
                // group.
                default: e.group = kSynth; break;
            }
            // The seed is derived again from the new key.
            e.seed = seedFromKey(e.key.c_str(), uint64_t(st.bpm));
            // A sharedFrom of 0 marks the style's own sounds, which are not copies of a catalogue
            // entry.
            out.push_back({std::move(e), 0});
        }
    }
    // All parts are merged into one list ordered by entry number.
    std::sort(out.begin(), out.end(), [](const SpecialEntry& a, const SpecialEntry& b) { return a.entry.nr < b.entry.nr; });
    return out;
}

}  // namespace yx::demo
