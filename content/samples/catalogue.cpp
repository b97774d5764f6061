// The catalogue table.
#include "content/samples/catalogue.h"

#include <cstdio>

#include "content/samples/synth.h"

namespace yx::demo {

const char* const kPadNames[kPadCount] = {"Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Ride", "Crash",
                                          "Low Tom", "Mid Tom", "High Tom", "Rim", "Shaker", "Cowbell",
                                          "Conga", "Bongo", "Snap"};

namespace {

struct Row {
    const char* name;
    int takte;
    Recipe recipe;
    int variant;
    Family family;
    const char* phrase = nullptr;
    bool oneShot = false;
};

constexpr Family A = Family::Am, E = Family::Em, N = Family::None;

// Each series: first number, group, key prefix, rows.
struct Series {
    int first;
    int16_t gruppe;
    const char* prefix;
    std::vector<Row> rows;
};

std::vector<Series> mainSeries() {
    using R = Recipe;
    std::vector<Series> s;
    // Loops: percussion loops and small band loops.
    {
        Series l{1, kLoop, "LP", {}};
        const char* perc[] = {"Shaker Loop", "Conga Loop", "Bongo Loop", "Cowbell Loop", "Rim Loop", "Perc Loop"};
        for (int v = 0; v < 6; ++v)
            for (int t : {1, 2}) l.rows.push_back({perc[v], t, R::PercLoop, v, N});
        const char* band[] = {"House Loop", "Funk Loop", "Deep Loop", "Drive Loop"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E}) l.rows.push_back({band[v], 4, R::BandLoop, v, f});
        for (int v = 0; v < 4; ++v) l.rows.push_back({"Intro Loop", v % 2 + 1, R::BandLoop, v, v < 2 ? A : E});
        s.push_back(l);
    }
    // Drum beats sequenced from the one-shots.
    {
        Series b{100, kDrum, "DB", {}};
        const char* styles[] = {"House Beat", "Break Beat", "Halftime Beat", "Techno Beat", "Fast Snare Beat",
                                "Fill"};
        for (int v = 0; v < 6; ++v)
            for (int k = 0; k < 5; ++k) {
                const int takte = v == 5 ? 1 : (k < 2 ? 1 : (k < 4 ? 2 : 4));
                b.rows.push_back({styles[v], takte, R::Beat, v * 8 + k, N});
            }
        s.push_back(b);
    }
    // Bass lines.
    {
        Series b{200, kBass, "BS", {}};
        const char* kinds[] = {"Deep Bass", "Saw Bass", "Square Bass", "Glide Bass"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int k = 0; k < 3; ++k) b.rows.push_back({kinds[v], k ? 4 : 1, R::Bass, v + (k == 2 ? 4 : 0), f});
        s.push_back(b);
    }
    // Keys.
    {
        Series k{300, kKey, "KY", {}};
        const char* kinds[] = {"E-Piano", "Organ Stabs", "Piano Comp", "E-Piano Stabs"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int j = 0; j < 3; ++j) k.rows.push_back({kinds[v], j ? 4 : 1, R::Keys, v + (j == 2 ? 4 : 0), f});
        s.push_back(k);
    }
    // Sequences.
    {
        Series q{400, kSequence, "SQ", {}};
        const char* kinds[] = {"Arp", "Sweep Arp", "Gate Seq", "Pluck Seq"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int t : {2, 4}) q.rows.push_back({kinds[v], t, R::Sequence, v, f});
        s.push_back(q);
    }
    // Guitars.
    {
        Series g{450, kSequence, "GT", {}};
        const char* kinds[] = {"Strum Guitar", "Mute Guitar", "Picked Guitar", "Offbeat Guitar"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int t : {2, 4}) g.rows.push_back({kinds[v], t, R::Guitar, v, f});
        s.push_back(g);
    }
    // Layers.
    {
        Series l{500, kLayer, "LY", {}};
        const char* kinds[] = {"Saw Pad", "Strings", "Choir", "Warm Pad"};
        for (int v = 0; v < 4; ++v)
            for (Family f : {A, E})
                for (int t : {2, 4}) l.rows.push_back({kinds[v], t, R::Layer, v, f});
        s.push_back(l);
    }
    // Extras: one-shots.
    {
        Series x{550, kLayer, "XT", {}};
        const char* kinds[] = {"Stab", "Bell", "Big Hit", "Sub Drop"};
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 4; ++k) x.rows.push_back({kinds[v], 1, R::Extra, v * 4 + k, k % 2 ? E : A, nullptr, true});
        s.push_back(x);
    }
    // Rap: words on the beat grid.
    {
        Series r{600, kRap, "RP", {}};
        const char* phrases[] = {"check it out", "here we go", "make some noise", "one two", "turn it up",
                                 "hands in the air", "feel the beat", "come on", "let me hear you", "move your feet"};
        for (int v = 0; v < 10; ++v)
            for (int k = 0; k < 2; ++k) {
                r.rows.push_back({phrases[v], k ? 2 : 1, R::Rap, v * 2 + k, N, phrases[v]});
            }
        s.push_back(r);
    }
    // Voices: spoken hooks, formant vowels, robot words.
    {
        Series v{700, kVoice, "VO", {}};
        const char* hooks[] = {"yeah", "oh yeah", "hey", "alright", "uh", "wow"};
        for (int k = 0; k < 6; ++k) v.rows.push_back({hooks[k], 1, R::Voice, k, N, hooks[k], true});
        for (int k = 0; k < 8; ++k) v.rows.push_back({k % 2 ? "Ooh" : "Aah", k < 4 ? 2 : 4, R::Voice, 10 + k, k < 4 ? A : E});
        const char* robot[] = {"robot", "system on", "computer", "digital", "activate", "power"};
        for (int k = 0; k < 6; ++k) v.rows.push_back({robot[k], 1, R::Voice, 20 + k, N, robot[k], true});
        s.push_back(v);
    }
    // Effects.
    {
        Series f{800, kEffect, "FX", {}};
        for (int t : {2, 4, 8}) f.rows.push_back({"Noise Riser", t, R::Effect, 0, N});
        for (int t : {2, 4, 8}) f.rows.push_back({"Pitch Riser", t, R::Effect, 1, N});
        for (int t : {2, 4}) f.rows.push_back({"Downlifter", t, R::Effect, 2, N});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Impact", 1, R::Effect, 3 + 10 * k, N, nullptr, true});
        for (int t : {1, 2}) f.rows.push_back({"Reverse Cymbal", t, R::Effect, 4, N});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Zap", 1, R::Effect, 5 + 10 * k, N, nullptr, true});
        for (int k = 0; k < 2; ++k) f.rows.push_back({"Tape Stop", 1, R::Effect, 6 + 10 * k, k ? E : A});
        for (int k = 0; k < 4; ++k) f.rows.push_back({"Sweep", 1, R::Effect, 7 + 10 * k, N});
        s.push_back(f);
    }
    return s;
}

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
    for (int i : s) m = uint16_t(m | (1u << i));
    return int16_t(m);
}

}  // namespace

std::array<int16_t, 16> grooveCells(int n) {
    std::array<int16_t, 16> c{};
    const int style = n / 8, v = n % 8;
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

const char* kGrooveStyles[8] = {"House", "Break", "Halftime", "Techno", "Fast", "Latin", "Fill", "Crash"};

}  // namespace

bool inKitArchive1(const Entry& e) { return e.zustand == kKitArchive1; }
bool hasAudio(const Entry& e) { return e.recipe != Recipe::Groove; }
bool usesSpeech(const Entry& e) { return e.phrase != nullptr; }

std::vector<Entry> buildCatalogue(const CatalogueOptions& opt) {
    std::vector<Entry> out;
    auto add = [&](Entry e) {
        e.seed = seedFromKey(e.key.c_str(), uint64_t(opt.bpm));
        out.push_back(std::move(e));
    };
    const std::string tempo = std::to_string(opt.bpm);
    char key[16];
    for (const Series& s : mainSeries()) {
        int count = 0;
        for (size_t i = 0; i < s.rows.size(); ++i) {
            const Row& r = s.rows[i];
            // Names count up per stem, so "Deep Bass 1", "Deep Bass 2" ...
            int k = 1;
            for (size_t j = 0; j < i; ++j)
                if (std::string(s.rows[j].name) == r.name) ++k;
            Entry e;
            e.nr = s.first + count++;
            std::snprintf(key, sizeof key, "%s%03d", s.prefix, e.nr - s.first + 1);
            e.key = key;
            e.gruppe = s.gruppe;
            e.name = std::string(r.name) + " " + std::to_string(k);
            if (r.phrase) {
                e.name = r.name;
                e.name[0] = char(e.name[0] - 'a' + 'A');
                if (k > 1) e.name += " " + std::to_string(k);
            }
            e.name2 = family2(r.family, opt.bpm);
            e.takte = r.takte;
            e.oneShot = r.oneShot;
            e.recipe = r.recipe;
            e.variant = r.variant;
            e.family = r.family;
            e.phrase = r.phrase;
            add(e);
        }
    }
    // Kit 0: two sets of the sixteen pad sounds; kit 1: electronic one-shots.
    for (int set = 0; set < 2; ++set)
        for (int p = 0; p < kPadCount; ++p) {
            Entry e;
            e.nr = kKit0First + set * kPadCount + p;
            std::snprintf(key, sizeof key, "DK%03d", e.nr - kKit0First + 1);
            e.key = key;
            e.gruppe = set == 0 ? kKitSet1 : kKitSet2;
            e.name = std::string(kPadNames[p]) + " " + std::to_string(set + 1);
            e.name2 = "Kit " + tempo;
            e.oneShot = true;
            e.recipe = Recipe::DrumHit;
            e.variant = set * kPadCount + p;
            add(e);
        }
    for (int p = 0; p < kPadCount; ++p) {
        Entry e;
        e.nr = kKit1First + p;
        std::snprintf(key, sizeof key, "EK%03d", p + 1);
        e.key = key;
        e.zustand = kKitArchive1;
        e.gruppe = kElectroKit;
        e.name = std::string("Electro ") + kPadNames[p];
        e.name2 = "SK1 " + tempo;
        e.oneShot = true;
        e.recipe = Recipe::ElectroHit;
        e.variant = p;
        add(e);
    }
    for (int g = 0; g < kGrooveCount; ++g) {
        Entry e;
        e.nr = kGrooveFirst + g;
        std::snprintf(key, sizeof key, "GR%03d", g + 1);
        e.key = key;
        e.zustand = kGrooveRow;
        e.gruppe = kGroove;
        e.name = std::string(kGrooveStyles[g / 8]) + " Groove " + std::to_string(g % 8 + 1);
        e.name2 = "Groove " + tempo;
        e.recipe = Recipe::Groove;
        e.variant = g;
        e.cells = grooveCells(g);
        add(e);
    }
    const int hyperSets = opt.rilo4HyperKeys ? 2 : 1;
    for (int set = 0; set < hyperSets; ++set)
        for (int h = 0; h < 8; ++h) {
            Entry e;
            e.nr = kHyperFirst + set * 8 + h;
            std::snprintf(key, sizeof key, "%s%02d", set ? kHyperPrefixRilo4 : kHyperPrefix, h + 1);
            e.key = key;
            e.gruppe = kGroove;  // hidden from the groove page, found by key
            e.name = "Hyper " + std::to_string(h + 1);
            e.name2 = "Hyper " + tempo;
            e.oneShot = true;
            e.recipe = Recipe::Hyper;
            e.variant = h;
            add(e);
        }
    {
        Entry e;
        e.nr = kScratchSample;
        e.key = "VOFRS";
        e.gruppe = kVoice;
        e.name = "Fresh";
        e.name2 = "Scratch " + tempo;
        e.oneShot = true;
        e.recipe = Recipe::Scratch;
        e.phrase = "fresh";
        add(e);
    }
    return out;
}

}  // namespace yx::demo
