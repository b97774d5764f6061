// The demo library's catalogue: every entry with its number, key, group, names, length,
// recipe and seed, and the groove patterns of the drum range. The catalogue is a table in
// code; the same table drives the archives, the index, the tests and the demo mixes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace yx::demo {

// Sound groups of the sample list, as the group buttons name them: the button of group g is
// element 70 + g (71 "Drums" .. 80 "Strings"); 11 is the groove page, 12 the user's own
// samples (imports and takes, never shipped), 13 to 18 the pad page's kits "kit 1" .. "kit 6".
enum Gruppe : int16_t {
    kDrums = 1, kBass = 2, kGuitar = 3, kKeys = 4, kSynth = 5, kPads = 6, kVocals = 7, kEffects = 8,
    kLoops = 9, kStrings = 10, kGroove = 11, kOwn = 12, kFirstKitGroup = 13, kLastKitGroup = 18
};

// Where an entry's data lies (the library's Zustand).
inline constexpr int16_t kMainArchive = 2;
inline constexpr int16_t kKitArchive1 = 3;
// Kit archive slots 2 and 3 of the index header, which the special edition's index points at
// the 140 and 90 BPM libraries' main archives: its shared styles read their sounds there.
inline constexpr int16_t kSharedArchive140 = 4;
inline constexpr int16_t kSharedArchive90 = 5;
inline constexpr int16_t kGrooveRow = 10;

// The pad layout every groove and demo mix assumes (pad k + 1 = groove cell k).
enum Pad : int {
    kKick, kSnare, kClap, kClosedHat, kOpenHat, kRide, kCrash, kLowTom, kMidTom, kHighTom,
    kRim, kShaker, kCowbell, kConga, kBongo, kSnap, kPadCount
};
extern const char* const kPadNames[kPadCount];

// Constants other parts of the program rely on.
inline constexpr const char* kHyperPrefix = "HYP";             // keys of the Hyper sounds
inline constexpr const char* kHyperPrefixRilo4 = "DAH";
inline constexpr int kKit0First = 2000;     // kit 1: pads 1..16 = 2000..2015; kits 2, 4, 5, 6 follow
inline constexpr int kKit1First = 3400;     // kit 3, the electronic kit in kit archive 1
inline constexpr int kKitCount = 6;
inline constexpr int kGrooveFirst = 7200;
inline constexpr int kGrooveCount = 64;
inline constexpr int kHyperFirst = 13000;
inline constexpr int kScratchSample = 16029;

// First sample number of kit k (1..6, as the pad page's buttons count them) and its group.
int kitFirst(int kit);
inline int16_t kitGroup(int kit) { return int16_t(kFirstKitGroup + kit - 1); }

enum class Recipe {
    DrumHit, ElectroHit, PercLoop, BandLoop, Beat, Bass, Keys, Sequence, Guitar, Layer, Strings, Extra,
    Rap, Voice, Effect, Hyper, Scratch, Groove
};
enum class Family { None, Am, Em };

// Drum kit sounds (Recipe::DrumHit variant = set x 16 + pad).
enum KitSet : int { kAcoustic1, kAcoustic2, kBoom, kLoFi, kHandPerc, kKitSetCount };

struct Entry {
    int nr = 0;
    std::string key;   // Datei
    int16_t state = kMainArchive;
    int16_t group = 0;
    std::string name, name2;
    int bars = 1;
    bool oneShot = false;  // at most one bar, trimmed to the sound; otherwise exactly `bars` bars
    Recipe recipe = Recipe::DrumHit;
    int variant = 0;
    Family family = Family::None;
    uint64_t seed = 0;
    int bpm = 140;                         // the tempo the entry is made at
    const char* phrase = nullptr;          // speech entries
    std::array<int16_t, 16> cells{};       // grooves
};

struct CatalogueOptions {
    int bpm = 140;
};

// The library every edition but the special one ships, in ascending number order.
std::vector<Entry> buildCatalogue(const CatalogueOptions& opt);

// The sixteen step masks of groove n (0 .. kGrooveCount - 1).
std::array<int16_t, 16> grooveCells(int n);

// Which part of the archives an entry lives in.
bool inKitArchive1(const Entry& e);
bool hasAudio(const Entry& e);
bool usesSpeech(const Entry& e);

// ---- the special edition ----------------------------------------------------------------

// Its five styles: the style buttons choose one, the base tempo follows it, and the sample
// list shows the entries whose keys begin with one of the style's prefixes.
struct Style {
    int number;          // 1..5, the style button 1869 + number
    const char* name;    // its start mix is "mix\<name>.mix"
    int bpm;
    const char* own;     // the style's own prefix
    const char* shared;  // the prefix it shares with the other style of its tempo ("" for none)
};
extern const Style kStyles[5];
inline constexpr const char* kEveryStylePrefix = "SX";  // kits, grooves and one-shots

// The special edition's entries: the shared 140 and 90 BPM loops as rows of those libraries'
// main archives (states 4 and 5, their number and offsets taken from `at140` / `at90` by the
// caller), every one-shot, kit and groove once for every style, the 125 BPM loops of style 4
// and a few sounds of each style's own, made at the style's tempo (state 2).
struct SpecialEntry {
    Entry entry;
    int sharedFrom = 0;  // the number of the row of the 140 / 90 BPM library it shares (0: made here)
};
std::vector<SpecialEntry> buildSpecialCatalogue(const std::vector<Entry>& at140, const std::vector<Entry>& at90);

}  // namespace yx::demo
