// The demo library's catalogue: every entry with its number, key, group, names, length,
// recipe and seed, and the groove patterns of the drum range. The catalogue is a table in
// code; the same table drives the archives, the index, the tests and the demo mixes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace yx::demo {

// Sound groups of the sample list.
enum Gruppe : int16_t {
    kLoop = 1, kDrum = 2, kBass = 3, kKey = 4, kSequence = 5, kLayer = 6, kRap = 7, kVoice = 8,
    kEffect = 9, kGroove = 11, kOwn = 12,
    // The pad page's kit groups (its group buttons Kit1.. show groups 13 and up).
    kKitSet1 = 13, kKitSet2 = 14, kElectroKit = 15
};

// Where an entry's data lies (the library's Zustand).
inline constexpr int16_t kMainArchive = 2;
inline constexpr int16_t kKitArchive1 = 3;
inline constexpr int16_t kGrooveRow = 10;

// The pad layout every groove and demo mix assumes (pad k + 1 = groove cell k).
enum Pad : int {
    kKick, kSnare, kClap, kClosedHat, kOpenHat, kRide, kCrash, kLowTom, kMidTom, kHighTom,
    kRim, kShaker, kCowbell, kConga, kBongo, kSnap, kPadCount
};
extern const char* const kPadNames[kPadCount];

// Constants other parts of the program rely on.
inline constexpr const char* kStartMixName = "mix\\Start.mix";  // relative to the install root
inline constexpr const char* kHyperPrefix = "HYP";             // keys of the Hyper sounds
inline constexpr const char* kHyperPrefixRilo4 = "DAH";
inline constexpr int kKit0First = 2000;     // pads 1..16 = 2000..2015
inline constexpr int kKit1First = 3400;
inline constexpr int kGrooveFirst = 7200;
inline constexpr int kGrooveCount = 64;
inline constexpr int kHyperFirst = 13000;
inline constexpr int kScratchSample = 16029;

enum class Recipe {
    DrumHit, ElectroHit, PercLoop, BandLoop, Beat, Bass, Keys, Sequence, Guitar, Layer, Extra,
    Rap, Voice, Effect, Hyper, Scratch, Groove
};
enum class Family { None, Am, Em };

struct Entry {
    int nr = 0;
    std::string key;   // Datei
    int16_t zustand = kMainArchive;
    int16_t gruppe = 0;
    std::string name, name2;
    int takte = 1;
    bool oneShot = false;  // at most one bar, trimmed to the sound; otherwise exactly takte bars
    Recipe recipe = Recipe::DrumHit;
    int variant = 0;
    Family family = Family::None;
    uint64_t seed = 0;
    const char* phrase = nullptr;          // speech entries
    std::array<int16_t, 16> cells{};       // grooves
};

struct CatalogueOptions {
    int bpm = 140;
    bool rilo4HyperKeys = false;  // also carry the Hyper sounds under "DAH" keys
};

// Every entry in ascending number order.
std::vector<Entry> buildCatalogue(const CatalogueOptions& opt);

// The sixteen step masks of groove n (0 .. kGrooveCount - 1).
std::array<int16_t, 16> grooveCells(int n);

// Which part of the archives an entry lives in.
bool inKitArchive1(const Entry& e);
bool hasAudio(const Entry& e);
bool usesSpeech(const Entry& e);

}  // namespace yx::demo
