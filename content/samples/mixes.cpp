// Song scripts of the demo mixes.
#include "content/samples/mixes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace yx::demo {

namespace {

// hit() and the drum branch of renderOffline both step in sixteenths of 8 ticks inside a bar of
// kBar ticks, so sixteenth 12 of bar 5 lands at 5 * kBar + 96.
constexpr int32_t kBar = song::kTicksPerBar;
// newSong gives each of the 16 pads this volume; renderOffline scales each pad hit by Volume /
// 32767, so 24000 plays at about 0.73 of the pad's sample.
constexpr int16_t kPadVolume = 24000;
// Track volumes leave the sum of a dozen tracks some headroom (gain 0.75).
constexpr int16_t kTrackVolume = 18500;

// The mix-side defaults of the song store.
void storeDefaults(song::MixParameterStore& s) {
    s.SetMixParameter("BOOU", "1");
    // Ten indices, 0 to 9, for each of the two key families; the store takes every value as text.
    for (int i = 0; i <= 9; ++i) {
        s.SetMixParameter("BOOU1_" + std::to_string(i), "50");
        s.SetMixParameter("BOOU2_" + std::to_string(i), "50");
    }
    for (int i = 0; i <= 9; ++i) s.SetMixParameter("BoostEQ_" + std::to_string(i), "50");
    for (const char* k : {"BoostCompressorSpeed", "BoostCompressorGain", "BoostCompressorDrive", "BoostStereoWide"})
        s.SetMixParameter(k, "16384");
}

// Turns sample names into library numbers and writes placements, track volumes, pans and store
// entries into one song context. A name the library lacks does not throw: the first such name goes
// into the shared error string and nr() returns 0, which place() and hit() skip, so a script
// always runs to its end.
class Script {
  public:
    // Keeps references only: the library, the context and the error string must outlive the
    // Script, which buildDemoMixes keeps for the building of one song.
    Script(const Library& lib, song::SongContext& ctx, std::string& error) : lib_(lib), ctx_(ctx), error_(error) {}

    // Sample number by its catalogue name and second name ("Saw Pad 2", "Am"), among the
    // entries whose keys begin with one of the script's prefixes (all when none are set).
    int32_t nr(const std::string& name, const std::string& fam = "") {
        // Linear scan in row order, so the first matching row wins. fam must be a prefix of name2
        // ("A" matches "Am"); an empty fam accepts any second name.
        for (const LibraryRow& r : lib_.rows)
            if (r.entry.name == name && (fam.empty() || r.entry.name2.rfind(fam, 0) == 0) && keyed(r.entry.key))
                return r.entry.nr;
        // Only the first missing name is kept; later misses leave the message as it is.
        if (error_.empty()) error_ = "the demo mix names a sample the library lacks: " + name;
        return 0;
    }
    // Replaces the prefix list; it filters only the nr() calls made after it.
    void onlyKeys(std::vector<std::string> prefixes) { prefixes_ = std::move(prefixes); }
    // Places sample every `every` bars from bar `from` up to (not including) bar `to`.
    void place(int t, int32_t sample, int from, int to, int every) {
        // Skips the 0 that nr() returns for a missing name.
        if (sample <= 0) return;
        // place(0, x, 0, 8, 4) puts x at bars 0 and 4; from >= to places nothing.
        for (int bar = from; bar < to; bar += every) ctx_.PlatzierungEinfuegen(t, bar * kBar, sample);
    }
    void hit(int t, int32_t sample, int bar, int sixteenth = 0) {
        // hit(4, x, 16, 10) puts x at tick 16 * kBar + 80.
        if (sample > 0) ctx_.PlatzierungEinfuegen(t, bar * kBar + sixteenth * 8, sample);
    }
    // Writes one groove placement per bar on the edition's drum track, numbered from kGrooveFirst.
    void grooves(int from, int to, int first, int fillEvery, int fill) {
        for (int bar = from; bar < to; ++bar) {
            // A fill takes the last bar of each group of fillEvery bars; fillEvery 0 turns fills
            // off. With fillEvery 4, bars 11, 15, 19 and 23 are fills.
            const bool isFill = fillEvery > 0 && bar % fillEvery == fillEvery - 1;
            // Outside fills the groove alternates every two bars between first and first + 1: bars
            // 8 and 9 get kGrooveFirst + first, bars 10 and 11 get kGrooveFirst + first + 1.
            ctx_.PlatzierungEinfuegen(ctx_.ed().DrumSpur, bar * kBar,
                                      kGrooveFirst + (isFill ? fill : first + (bar / 2) % 2));
        }
    }
    // Trim and placement volume (long-form entries).
    void shape(int t, int32_t tick, int32_t leftCh, int32_t rightCh, int16_t volume) {
        // Looks up the slot index for tick through PlatzierungGenau, so shape() must follow the
        // place() or hit() that set a slot at that tick; a negative index makes the call do
        // nothing.
        const int32_t i = ctx_.PlatzierungGenau(t, tick);
        if (i < 0) return;
        auto& p = ctx_.Spuren[size_t(t)].Slots[size_t(i)];
        // renderOffline skips Links ticks at the start of the sample and takes Links + Rechts off
        // its length.
        p.Links = leftCh;
        p.Rechts = rightCh;
        p.Volume = volume;
    }
    // Scales by the ratio that loudness() set: after loudness(25000), volume(0, 16200) stores
    // 16200 * 25000 / 18500, rounded to 21892. loudness() must come first, since it overwrites
    // every track.
    void volume(int t, int16_t v) { ctx_.Header.Lautstaerke[size_t(t)] = int16_t(std::lround(v * scale_)); }
    // Every track's volume from the given one instead of kTrackVolume (the songs of few
    // tracks sit higher); volume() keeps its tracks' proportions to it.
    void loudness(int16_t v) {
        // houseStyle's loudness(17500) gives a ratio below 1, so its volume(5, 15400) stores
        // 14568.
        scale_ = double(v) / kTrackVolume;
        for (int t = 0; t <= ctx_.ed().LetzteSpur; ++t) ctx_.Header.Lautstaerke[size_t(t)] = v;
    }
    // A track on one speaker only: pan 0 is the left, 255 the right (the special edition's
    // per-track left and right switches show it).
    void pan(int t, int16_t p) { ctx_.Header.Pan[size_t(t)] = p; }
    // A pad's sound through the pad effect rack (the Rilo4 and Kolbo editions).
    void padEffects(int pad) { ctx_.Store->SetMixParameter("FX_" + std::to_string(pad - 1), "1"); }
    // Writes one mix parameter as text, the way storeDefaults does.
    void store(const std::string& key, const std::string& value) { ctx_.Store->SetMixParameter(key, value); }

  private:
    // A key passes when it begins with any prefix, or when no prefixes are set.
    bool keyed(const std::string& key) const {
        if (prefixes_.empty()) return true;
        for (const std::string& p : prefixes_)
            if (key.rfind(p, 0) == 0) return true;
        return false;
    }
    const Library& lib_;
    song::SongContext& ctx_;
    std::string& error_;
    std::vector<std::string> prefixes_;
    // Stays 1.0 until loudness() runs, so the mixes that never call it store volume() values
    // unchanged.
    double scale_ = 1.0;
};

// Builds one song context for the edition, fills its library through libraryIntoSong, sets tempo
// and title, puts every track at kTrackVolume, writes the store defaults and loads pads 1 to 16
// from kit 0.
std::unique_ptr<song::SongContext> newSong(const Library& lib, const song::Edition& ed, const std::string& title,
                                           int tempo) {
    auto ctx = std::make_unique<song::SongContext>(ed);
    libraryIntoSong(lib, *ctx);
    ctx->Header.Tempo = tempo;
    ctx->Header.Titel = title;
    ctx->Header.Autor = "Demo";
    // Tracks run from 0 to LetzteSpur inclusive, the same range that loudness() and renderOffline
    // walk.
    for (int t = 0; t <= ed.LetzteSpur; ++t) ctx->Header.Lautstaerke[size_t(t)] = kTrackVolume;
    storeDefaults(*ctx->Store);
    // Pads are numbered from 1, so pad p gets sample kKit0First + p - 1: pad 1 takes kKit0First
    // and pad 16 takes kKit0First + 15. Slot 0 of PadTabelle is left as the context made it.
    for (int p = 1; p <= 16; ++p) {
        song::Pad& pad = ctx->PadTabelle[size_t(p)];
        const int32_t s = kKit0First + p - 1;
        pad.Name = kPadNames[p - 1];
        pad.Sample = int16_t(s);
        // Reads the library names, so libraryIntoSong must run before this loop.
        pad.SampleName = ctx->library.Name[size_t(s)];
        pad.Volume = kPadVolume;
    }
    return ctx;
}

// A 48-bar song over tracks 0 to 11 with grooves on the drum track.
void startMix(Script& s) {
    // Intro 0-7: pad, filtered arpeggio, a four-bar riser at bar 4.
    s.place(0, s.nr("Saw Pad 2"), 0, 8, 4);
    s.place(0, s.nr("Saw Pad 2"), 24, 48, 4);
    s.place(1, s.nr("Sweep Arp 2"), 0, 8, 4);
    s.place(1, s.nr("Sweep Arp 2"), 44, 48, 4);
    // The span of one bar, 4 to 5, gives a single riser at bar 4.
    s.place(2, s.nr("Noise Riser 2"), 4, 5, 4);
    // Verse 8-23: grooves with fills, bass, keys, percussion, rap at 12 and 20.
    s.grooves(8, 24, 0, 4, 48);
    s.place(3, s.nr("Deep Bass 2"), 8, 40, 4);
    s.place(4, s.nr("E-Piano 2"), 8, 24, 4);
    s.place(5, s.nr("Shaker Loop 2"), 8, 40, 2);
    s.place(6, s.nr("Check it out 2"), 12, 13, 1);
    s.place(6, s.nr("Make some noise 2"), 20, 21, 1);
    // Chorus 24-39: guitar, vocal hooks, lead sequence, crash and impact at 24 and 32.
    s.grooves(24, 40, 24, 8, 49);
    s.place(7, s.nr("Strum Guitar 2"), 24, 40, 4);
    s.place(8, s.nr("Oh yeah"), 24, 40, 4);
    s.place(9, s.nr("Synth Arp 2"), 24, 40, 4);
    // The crash is taken by number from kit 0 (the sample of pad kCrash + 1), not through nr(), so
    // no name lookup or key filter applies; it lands at bars 24 and 32.
    s.place(10, kKit0First + kCrash, 24, 40, 8);
    s.place(11, s.nr("Impact 1"), 24, 40, 8);
    // Track 4 is free again here because the E-Piano stops at bar 24.
    s.place(4, s.nr("Organ Stabs 2"), 24, 40, 4);
    // Break 40-43 with a riser, outro 44-47.
    s.place(2, s.nr("Noise Riser 2"), 40, 41, 4);
    // fillEvery 0 means no fills: bars 44 and 45 use kGrooveFirst, bars 46 and 47 use kGrooveFirst
    // + 1.
    s.grooves(44, 48, 0, 0, 0);
    // No loudness() call precedes these, so the values are stored as given.
    s.volume(0, 17000);
    s.volume(1, 15400);
    s.volume(2, 13800);
    s.volume(6, 19400);
    s.volume(8, 17000);
    s.volume(9, 13800);
}

void nightDrive(Script& s) {
    s.place(0, s.nr("Warm Pad 4"), 0, 32, 4);
    s.place(1, s.nr("Pluck Seq 4"), 8, 32, 4);
    s.place(2, s.nr("Saw Bass 5"), 4, 28, 4);
    s.place(3, s.nr("Mute Guitar 4"), 16, 28, 4);
    s.grooves(4, 28, 24, 8, 50);
    // Electronic kit one-shots on a normal track: kicks on the beat, claps on 2 and 4.
    for (int bar = 28; bar < 32; ++bar) {
        // Four kicks per bar, at sixteenths 0, 4, 8 and 12.
        for (int b = 0; b < 4; ++b) s.hit(4, kKit1First + kKick, bar, b * 4);
        s.hit(5, kKit1First + kClap, bar, 4);
        s.hit(5, kKit1First + kClap, bar, 12);
    }
    // Trims and placement volumes.
    const int32_t riser = s.nr("Pitch Riser 2");
    s.place(6, riser, 24, 25, 1);
    // Matches the riser placed at bar 24: 32 ticks off its start, 64 off its end, and volume
    // -2000, which renderOffline turns into a factor of 225 / 256.
    s.shape(6, 24 * kBar, 32, 64, -2000);
    s.place(7, s.nr("Digital"), 8, 32, 8);
    // Hits the placements at bars 8, 16 and 24 from the line above.
    for (int bar = 8; bar < 32; bar += 8) s.shape(7, bar * kBar, 0, 16, 3000);
    s.place(8, s.nr("Sweep 1"), 16, 17, 1);
    s.shape(8, 16 * kBar, 8, 0, -4000);
    s.volume(0, 16200);
    s.volume(7, 17000);
}

void sundayGroove(Script& s, song::SongContext& ctx, const std::string& userWav) {
    s.grooves(0, 32, 16, 8, 50);
    s.place(0, s.nr("Piano Comp 2"), 0, 32, 4);
    s.place(1, s.nr("Deep Bass 3"), 4, 32, 4);
    s.place(2, s.nr("Choir Pad 2"), 8, 24, 4);
    s.place(3, s.nr("Picked Guitar 2"), 16, 32, 4);
    s.place(4, s.nr("Bongo Loop 2"), 8, 32, 2);
    // Every 8 bars from bar 15 gives bars 15, 23 and 31.
    s.place(5, s.nr("Yeah"), 15, 32, 8);
    // A synthesised user sample from the user range, embedded in the file.
    ctx.library.setLibraryState(song::kUserFrom, 99);
    ctx.library.Pfad[song::kUserFrom] = userWav;
    ctx.library.Name[song::kUserFrom] = "Sunday Keys";
    ctx.library.Name2[song::kUserFrom] = "Own";
    ctx.library.Takte[song::kUserFrom] = 1;
    ctx.library.Gruppe[song::kUserFrom] = kOwn;
    ctx.library.Breite[song::kUserFrom] = ctx.TaktBreite;
    ctx.library.Herkunft[song::kUserFrom] = 0;
    // The user sample plays at bars 24, 26, 28 and 30.
    s.place(6, song::kUserFrom, 24, 32, 2);
    s.volume(6, 16200);
}

// The Vimsa edition plays no grooves (its drum machine is muted): beats lie on the tracks.
// Its robot voice and Hyper sounds answer each other over a dark pad.
void vimsaStart(Script& s) {
    // Raises every track before the volume() calls below, which are then scaled by 25000 / 18500.
    s.loudness(25000);
    s.place(0, s.nr("Dark Pad 2"), 0, 32, 4);
    s.place(1, s.nr("House Beat 5"), 4, 28, 4);
    // A fill at bar 28, then the house beat again for bar 29 alone.
    s.place(1, s.nr("Fill Beat 3"), 28, 29, 1);
    s.place(1, s.nr("House Beat 5"), 29, 30, 1);
    s.place(2, s.nr("Glide Bass 2"), 8, 28, 4);
    s.place(3, s.nr("Synth Arp 2"), 12, 28, 4);
    for (int bar = 16; bar < 24; ++bar) {
        // Two Hyper sounds per bar that answer each other: bar 16 plays Hyper 1 at sixteenth 0 and
        // Hyper 3 at sixteenth 10, and bar 17 plays Hyper 2 and Hyper 4.
        s.hit(4, s.nr("Hyper " + std::to_string(bar % 4 + 1)), bar, 0);
        s.hit(4, s.nr("Hyper " + std::to_string((bar + 2) % 4 + 1)), bar, 10);
    }
    // With no sixteenth given, each voice sits on the first tick of its bar.
    s.hit(5, s.nr("Robot"), 8);
    s.hit(5, s.nr("System on"), 12);
    s.hit(5, s.nr("Computer"), 16);
    s.hit(5, s.nr("Digital"), 20);
    s.hit(5, s.nr("Activate"), 24);
    s.place(6, s.nr("Strings 2"), 20, 28, 4);
    s.place(7, s.nr("Noise Riser 2"), 4, 5, 1);
    s.place(7, s.nr("Noise Riser 2"), 24, 25, 1);
    s.hit(8, s.nr("Impact 1"), 8);
    s.hit(8, s.nr("Impact 2"), 16);
    s.hit(8, s.nr("Impact 1"), 28);
    s.volume(0, 16200);
    s.volume(4, 14600);
    s.volume(5, 19400);
    s.volume(7, 13800);
}

// Rilo4: grooves through the pad effect rack (snare and clap in its hall) and the tracks above
// the 32 of the other editions.
void rilo4Start(Script& s) {
    s.grooves(0, 32, 8, 8, 50);
    // padEffects takes a pad number counted from 1, so kSnare + 1 writes the key FX_ followed by
    // kSnare.
    s.padEffects(kSnare + 1);
    s.padEffects(kClap + 1);
    for (const auto& [key, value] : {std::pair{"DrumHall", "1"}, {"DrumRevNum", "2"}, {"DrumK_SFX_REVERBTIME", "20000"},
                                     {"DrumK_SFX_REVERBPRE", "4000"}, {"DrumK_SFX_REVERBVOLUME", "12000"}})
        s.store(key, value);
    s.place(0, s.nr("Saw Pad 4"), 0, 32, 4);
    s.place(1, s.nr("Saw Bass 5"), 4, 32, 4);
    s.place(2, s.nr("Pluck Seq 4"), 8, 32, 4);
    s.place(3, s.nr("Offbeat Guitar 4"), 12, 32, 4);
    s.place(4, s.nr("E-Piano Stabs 5"), 16, 32, 4);
    // Track numbers up to 47 hold only where the edition's LetzteSpur reaches 47; loudness() and
    // renderOffline walk tracks only up to LetzteSpur.
    s.place(32, s.nr("Violin 2"), 16, 32, 4);
    s.place(33, s.nr("Cello 2"), 8, 32, 4);
    // bar % 8 + 1 runs bars 20 to 27 through Hyper 5, 6, 7, 8, 1, 2, 3 and 4, each at sixteenth 6.
    for (int bar = 20; bar < 28; ++bar) s.hit(40, s.nr("Hyper " + std::to_string(bar % 8 + 1)), bar, 6);
    s.hit(47, s.nr("Zap 1"), 8);
    s.hit(47, s.nr("Zap 2"), 16);
    s.hit(47, s.nr("Zap 3"), 24);
    s.volume(0, 15400);
    s.volume(2, 15400);
    s.volume(40, 13800);
    s.volume(47, 13800);
}

// Kolbo: a laid-back song above its base tempo, the pads' snare through the effect rack, the
// grooves swung, and the scratch tool's word on the beat.
void kolboStart(Script& s, song::SongContext& ctx) {
    s.loudness(24000);
    // Scaled by 24000 / 18500, the drum track stores 19978.
    s.volume(ctx.ed().DrumSpur, 15400);
    // Fills land on bars 7, 15, 23 and 31 with kGrooveFirst + 49.
    s.grooves(4, 32, 16, 8, 49);
    ctx.Drums.Loop = 1;  // the swing switch
    s.padEffects(kSnare + 1);
    for (const auto& [key, value] : {std::pair{"DrumEcho", "1"}, {"DrumEchoType", "1"}, {"DrumK_SFX_ECHOTIME", "12000"},
                                     {"DrumK_SFX_ECHOFEEDBACK", "9000"}, {"DrumK_SFX_ECHOVOLUME", "9000"}})
        s.store(key, value);
    s.place(0, s.nr("Warm Pad 2"), 0, 32, 4);
    s.place(1, s.nr("Glide Bass 2"), 4, 32, 4);
    s.place(2, s.nr("Piano Comp 2"), 8, 32, 4);
    s.place(3, s.nr("Picked Guitar 2"), 16, 32, 4);
    s.place(4, s.nr("Check it out 2"), 8, 9, 1);
    s.place(4, s.nr("Turn it up 2"), 16, 17, 1);
    s.place(4, s.nr("Check it out 2"), 24, 25, 1);
    // The scratch sample goes by number at bars 12, 16, 20, 24 and 28, on sixteenth 12.
    for (int bar = 12; bar < 32; bar += 4) s.hit(5, kScratchSample, bar, 12);
    s.place(6, s.nr("Pizzicato Strings 2"), 20, 32, 4);
    s.volume(0, 16200);
    s.volume(5, 15400);
}

// The special edition's styles: each song uses its style's own sounds and the shared ones,
// plays its beats on the tracks (its drum machine is muted) and puts two parts on one
// speaker each.
void danceStyle(Script& s) {
    s.loudness(23000);
    s.volume(0, 15400);
    s.place(0, s.nr("Dance Beat 3"), 4, 32, 4);
    s.place(1, s.nr("Dance Bass 1"), 8, 32, 4);
    s.place(2, s.nr("Dance Organ 1"), 8, 32, 4);
    s.place(3, s.nr("Dance Arp 1"), 16, 32, 4);
    s.place(4, s.nr("Saw Pad 2"), 0, 32, 4);
    s.place(5, s.nr("Strum Guitar 2"), 16, 32, 4);
    s.place(6, s.nr("Offbeat Guitar 2"), 16, 32, 4);
    // Pan 0 and 255 split the two guitars between the speakers.
    s.pan(5, 0);
    s.pan(6, 255);
    s.place(7, s.nr("Noise Riser 2"), 4, 5, 1);
    // Hits at bars 8, 16 and 24.
    for (int bar = 8; bar < 32; bar += 8) s.hit(8, s.nr("Yeah"), bar);
    s.volume(4, 15400);
    s.volume(7, 13800);
}

void hipHopStyle(Script& s) {
    s.loudness(25500);
    s.volume(0, 15400);
    s.place(0, s.nr("HipHop Beat 3"), 0, 32, 4);
    s.place(1, s.nr("HipHop Bass 1"), 4, 32, 4);
    s.place(2, s.nr("HipHop Piano 1"), 0, 32, 4);
    s.place(3, s.nr("HipHop Guitar 1"), 8, 32, 2);
    s.place(4, s.nr("Mute Guitar 2"), 8, 32, 4);
    s.pan(3, 0);
    s.pan(4, 255);
    s.place(5, s.nr("Check it out 2"), 8, 9, 1);
    s.place(5, s.nr("Turn it up 2"), 16, 17, 1);
    s.place(5, s.nr("Check it out 2"), 24, 25, 1);
    s.place(6, s.nr("Warm Pad 2"), 16, 32, 4);
    s.volume(6, 15400);
}

void technoStyle(Script& s) {
    s.loudness(21500);
    s.volume(0, 14600);
    s.volume(4, 14600);
    s.place(0, s.nr("Techno Beat 3"), 0, 32, 4);
    s.place(1, s.nr("Acid Bass 1"), 8, 32, 4);
    s.place(2, s.nr("Techno Seq 1"), 12, 32, 4);
    s.place(3, s.nr("Gate Seq 2"), 16, 32, 4);
    s.pan(2, 0);
    s.pan(3, 255);
    // Stabs on the last sixteenth of every second bar from 16 to 30.
    for (int bar = 16; bar < 32; bar += 2) s.hit(4, s.nr("Techno Stab 1"), bar, 14);
    s.place(5, s.nr("Dark Pad 2"), 0, 32, 4);
    s.place(6, s.nr("Sweep 1"), 15, 16, 1);
    s.place(6, s.nr("Sweep 2"), 23, 24, 1);
    s.volume(2, 15400);
    s.volume(3, 15400);
}

void houseStyle(Script& s) {
    s.loudness(17500);
    s.place(0, s.nr("House Beat 5"), 0, 32, 4);
    s.place(1, s.nr("Deep Bass 2"), 4, 32, 4);
    s.place(2, s.nr("Organ Stabs 2"), 8, 32, 4);
    s.place(3, s.nr("Piano Comp 2"), 16, 32, 4);
    s.place(4, s.nr("E-Piano 2"), 16, 32, 4);
    s.pan(3, 0);
    s.pan(4, 255);
    s.place(5, s.nr("Strings 2"), 8, 32, 4);
    for (int bar = 8; bar < 32; bar += 8) s.hit(6, s.nr("Oh yeah"), bar);
    s.volume(5, 15400);
}

void drumAndBassStyle(Script& s) {
    s.loudness(24600);
    s.place(0, s.nr("DnB Break 3"), 4, 32, 4);
    s.place(1, s.nr("Reese Bass 1"), 8, 32, 4);
    s.place(2, s.nr("DnB Pad 1"), 0, 32, 4);
    s.place(3, s.nr("DnB Arp 1"), 16, 32, 4);
    s.place(4, s.nr("Pluck Seq 2"), 16, 32, 4);
    s.pan(3, 0);
    s.pan(4, 255);
    s.place(5, s.nr("Noise Riser 2"), 0, 1, 1);
    // bar / 4 % 4 + 1 gives Zap 3, 4, 1, 2, 3, 4 for bars 8 to 28.
    for (int bar = 8; bar < 32; bar += 4) s.hit(6, s.nr("Zap " + std::to_string(bar / 4 % 4 + 1)), bar);
    s.volume(2, 15400);
    s.volume(6, 13800);
}

}  // namespace

std::vector<DemoMix> buildDemoMixes(const Library& lib, const song::Edition& ed, const std::string& userWavPath,
                                    std::string& error) {
    std::vector<DemoMix> out;
    // Each mix gets its own context and Script, but all Scripts share the one error string.
    auto song = [&](const std::string& file, const std::string& title, int tempo, auto script) {
        DemoMix m{file, title, 0, newSong(lib, ed, title, tempo)};
        Script s(lib, *m.song, error);
        script(s, *m.song);
        out.push_back(std::move(m));
    };
    switch (ed.Kind) {
        case song::EditionKind::Vimsa:
            song("VimsaStart.mix", "Vimsa Start", 136, [](Script& s, song::SongContext&) { vimsaStart(s); });
            break;
        case song::EditionKind::Rilo4:
            song("Rilo4Start.mix", "Rilo4 Start", 142, [](Script& s, song::SongContext&) { rilo4Start(s); });
            break;
        case song::EditionKind::Kolbo:
            song("KolboStart.mix", "Kolbo Start", 96, [](Script& s, song::SongContext& c) { kolboStart(s, c); });
            break;
        case song::EditionKind::Special: {
            // Indexed by st.number - 1, so style numbers 1 to 5 map in order to these scripts and
            // to the tempos below.
            static void (*const kScripts[5])(Script&) = {danceStyle, hipHopStyle, technoStyle, houseStyle,
                                                        drumAndBassStyle};
            static const int kTempo[5] = {140, 92, 140, 124, 87};
            for (const Style& st : kStyles) {
                DemoMix m{std::string(st.name) + ".mix", st.name, 0, newSong(lib, ed, st.name, kTempo[st.number - 1])};
                // The style is set, and recorded in the store, before the script runs.
                m.song->setStyle(int16_t(st.number));
                m.song->Store->SetMixParameter("Style", std::to_string(st.number));
                Script s(lib, *m.song, error);
                // The script then finds samples only under the style's own prefix, the prefix
                // shared by every style and, when st.shared is not empty, that prefix as well.
                std::vector<std::string> keys = {st.own, kEveryStylePrefix};
                if (*st.shared) keys.push_back(st.shared);
                s.onlyKeys(keys);
                kScripts[st.number - 1](s);
                out.push_back(std::move(m));
            }
            break;
        }
        case song::EditionKind::Rilo3:
            song("Start.mix", "Start", 140, [](Script& s, song::SongContext&) { startMix(s); });
            song("NightDrive.mix", "Night Drive", 128, [](Script& s, song::SongContext&) { nightDrive(s); });
            song("SundayGroove.mix", "Sunday Groove", 124,
                 [&](Script& s, song::SongContext& c) { sundayGroove(s, c, userWavPath); });
            // out.back() is the Sunday Groove mix just pushed, so this line must stay right after
            // that song() call.
            out.back().mitSamples = -1;
            break;
    }
    for (auto& m : out) m.song->MixGeaendert = 0;
    // Any error drops every mix, so a caller gets an empty vector and the message. The error
    // string must come in empty, or every mix is dropped.
    if (!error.empty()) out.clear();
    return out;
}

double trackGain(int32_t value) {
    // The scale reaches 1.0 near a value of 24637; above that the gain is cubed, with no jump at
    // the join. 18500 gives about 0.751, and 25000 gives 1.015 cubed, about 1.045.
    double g = double(value) / 32767.0 * 1.33;
    return g > 1.0 ? g * g * g : g;
}

RenderResult renderOffline(const song::SongContext& ctx, const Frame& f,
                           const std::function<const std::vector<int16_t>*(int32_t nr)>& sampleOf) {
    // Converts ticks to output samples for the frame's bar length.
    const double perTick = double(f.samplesPerBar) / kBar;
    // The buffer is sized from each slot's untrimmed length, so trims never make it too short.
    int32_t endTick = 0;
    for (int t = 0; t <= ctx.ed().LetzteSpur; ++t) {
        const song::Spur& sp = ctx.Spuren[size_t(t)];
        for (int32_t i = 0; i < sp.Anzahl; ++i)
            endTick = std::max(endTick, sp.Slots[size_t(i)].Pos + ctx.lengthTicks(sp.Slots[size_t(i)].SampleNr));
    }
    std::vector<double> acc(size_t(endTick * perTick) + 1, 0.0);
    // Copies stop at the end of the source sample or the buffer, whichever comes first; nothing is
    // written past either.
    auto mixIn = [&](const std::vector<int16_t>& s, size_t from, size_t skip, size_t len, double gain) {
        for (size_t i = 0; i < len && skip + i < s.size() && from + i < acc.size(); ++i)
            acc[from + i] += s[skip + i] * gain;
    };
    for (int t = 0; t <= ctx.ed().LetzteSpur; ++t) {
        const song::Spur& sp = ctx.Spuren[size_t(t)];
        const double tg = trackGain(ctx.Header.Lautstaerke[size_t(t)]);
        for (int32_t i = 0; i < sp.Anzahl; ++i) {
            const song::Platzierung& p = sp.Slots[size_t(i)];
            if (t == ctx.ed().DrumSpur) {
                // The drum track: the pads' one-shots on the groove's steps.
                if (p.SampleNr < song::kDrumFrom || p.SampleNr > song::kDrumTo) continue;
                const auto& cells = ctx.GrooveZellen[size_t(p.SampleNr - song::kDrumFrom)];
                for (int pad = 0; pad < 16; ++pad) {
                    const song::Pad& pd = ctx.PadTabelle[size_t(pad + 1)];
                    const std::vector<int16_t>* s = sampleOf(pd.Sample);
                    if (!s) continue;
                    // Each pad's cell is a 16-bit mask: bit n plays the pad's whole one-shot at
                    // sixteenth n, 8 ticks apart. With kPadVolume and tg 0.751 the gain is 0.5 *
                    // 0.751 * 24000 / 32767, about 0.275.
                    for (int step = 0; step < 16; ++step)
                        if (uint16_t(cells[size_t(pad)]) & (1u << step))
                            mixIn(*s, size_t((p.Pos + step * 8) * perTick), 0, s->size(),
                                  0.5 * tg * pd.Volume / 32767.0);
                }
                continue;
            }
            const std::vector<int16_t>* s = sampleOf(p.SampleNr);
            if (!s) continue;
            int32_t len = ctx.lengthTicks(p.SampleNr) - p.Links - p.Rechts;
            // A placement stops where the next slot on its track begins: a four-bar sample placed
            // every two bars plays two bars.
            if (i + 1 < sp.Anzahl) len = std::min(len, sp.Slots[size_t(i + 1)].Pos - p.Pos);
            // Trims longer than the sample, or two slots on one tick, leave nothing to play.
            if (len <= 0) continue;
            // Volume 0 gives 256 / 256, which is unity. Volume 3000 gives 303 / 256, about 1.18,
            // and -2000 gives 225 / 256.
            const double eg = std::nearbyint((p.Volume + 16384) / 64.0) / 256.0;
            mixIn(*s, size_t(p.Pos * perTick), size_t(p.Links * perTick), size_t(len * perTick), 0.5 * tg * eg);
        }
    }
    RenderResult r;
    r.mono.resize(acc.size());
    for (size_t i = 0; i < acc.size(); ++i) {
        const double v = std::round(acc[i]);
        // saturated counts the output samples that were clipped to the 16-bit range.
        if (v > 32767 || v < -32768) ++r.saturated;
        r.mono[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    return r;
}

}  // namespace yx::demo
