// Song scripts of the demo mixes.
#include "content/samples/mixes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace yx::demo {

namespace {

constexpr int32_t kBar = song::kTicksPerBar;
constexpr int16_t kPadVolume = 24000;
// Track volumes leave the sum of a dozen tracks some headroom (gain 0.75).
constexpr int16_t kTrackVolume = 18500;

// The mix-side defaults of the song store.
void storeDefaults(song::MixParameterStore& s) {
    s.SetMixParameter("BOOU", "1");
    for (int i = 0; i <= 9; ++i) {
        s.SetMixParameter("BOOU1_" + std::to_string(i), "50");
        s.SetMixParameter("BOOU2_" + std::to_string(i), "50");
    }
    for (int i = 0; i <= 9; ++i) s.SetMixParameter("BoostEQ_" + std::to_string(i), "50");
    for (const char* k : {"BoostCompressorSpeed", "BoostCompressorGain", "BoostCompressorDrive", "BoostStereoWide"})
        s.SetMixParameter(k, "16384");
}

class Script {
  public:
    Script(const Library& lib, song::SongContext& ctx, std::string& error) : lib_(lib), ctx_(ctx), error_(error) {}

    // Sample number by its catalogue name and second name ("Saw Pad 2", "Am").
    int32_t nr(const std::string& name, const std::string& fam = "") {
        for (const LibraryRow& r : lib_.rows)
            if (r.entry.name == name && (fam.empty() || r.entry.name2.rfind(fam, 0) == 0)) return r.entry.nr;
        if (error_.empty()) error_ = "the demo mix names a sample the catalogue lacks: " + name;
        return 0;
    }
    // Places sample every `every` bars from bar `from` up to (not including) bar `to`.
    void place(int t, int32_t sample, int from, int to, int every) {
        if (sample <= 0) return;
        for (int bar = from; bar < to; bar += every) ctx_.PlatzierungEinfuegen(t, bar * kBar, sample);
    }
    void hit(int t, int32_t sample, int bar, int sixteenth = 0) {
        if (sample > 0) ctx_.PlatzierungEinfuegen(t, bar * kBar + sixteenth * 8, sample);
    }
    void grooves(int from, int to, int first, int fillEvery, int fill) {
        for (int bar = from; bar < to; ++bar) {
            const bool isFill = fillEvery > 0 && bar % fillEvery == fillEvery - 1;
            ctx_.PlatzierungEinfuegen(ctx_.ed().DrumSpur, bar * kBar,
                                      kGrooveFirst + (isFill ? fill : first + (bar / 2) % 2));
        }
    }
    // Trim and placement volume (long-form entries).
    void shape(int t, int32_t tick, int32_t leftCh, int32_t rightCh, int16_t volume) {
        const int32_t i = ctx_.PlatzierungGenau(t, tick);
        if (i < 0) return;
        auto& p = ctx_.Spuren[size_t(t)].Slots[size_t(i)];
        p.Links = leftCh;
        p.Rechts = rightCh;
        p.Volume = volume;
    }
    void volume(int t, int16_t v) { ctx_.Header.Lautstaerke[size_t(t)] = v; }

  private:
    const Library& lib_;
    song::SongContext& ctx_;
    std::string& error_;
};

std::unique_ptr<song::SongContext> newSong(const Library& lib, const song::Edition& ed, const std::string& title,
                                           int tempo) {
    auto ctx = std::make_unique<song::SongContext>(ed);
    libraryIntoSong(lib, *ctx);
    ctx->Header.Tempo = tempo;
    ctx->Header.Titel = title;
    ctx->Header.Autor = "Demo";
    for (int t = 0; t <= ed.LetzteSpur; ++t) ctx->Header.Lautstaerke[size_t(t)] = kTrackVolume;
    storeDefaults(*ctx->Store);
    for (int p = 1; p <= 16; ++p) {
        song::Pad& pad = ctx->PadTabelle[size_t(p)];
        const int32_t s = kKit0First + p - 1;
        pad.Name = kPadNames[p - 1];
        pad.Sample = int16_t(s);
        pad.SampleName = ctx->Bib.Name[size_t(s)];
        pad.Volume = kPadVolume;
    }
    return ctx;
}

void startMix(Script& s) {
    // Intro 0-7: pad, filtered arpeggio, a four-bar riser at bar 4.
    s.place(0, s.nr("Saw Pad 2"), 0, 8, 4);
    s.place(0, s.nr("Saw Pad 2"), 24, 48, 4);
    s.place(1, s.nr("Sweep Arp 2"), 0, 8, 4);
    s.place(1, s.nr("Sweep Arp 2"), 44, 48, 4);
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
    s.place(9, s.nr("Arp 2"), 24, 40, 4);
    s.place(10, kKit0First + kCrash, 24, 40, 8);
    s.place(11, s.nr("Impact 1"), 24, 40, 8);
    s.place(4, s.nr("Organ Stabs 2"), 24, 40, 4);
    // Break 40-43 with a riser, outro 44-47.
    s.place(2, s.nr("Noise Riser 2"), 40, 41, 4);
    s.grooves(44, 48, 0, 0, 0);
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
        for (int b = 0; b < 4; ++b) s.hit(4, kKit1First + kKick, bar, b * 4);
        s.hit(5, kKit1First + kClap, bar, 4);
        s.hit(5, kKit1First + kClap, bar, 12);
    }
    // Trims and placement volumes.
    const int32_t riser = s.nr("Pitch Riser 2");
    s.place(6, riser, 24, 25, 1);
    s.shape(6, 24 * kBar, 32, 64, -2000);
    s.place(7, s.nr("Digital"), 8, 32, 8);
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
    s.place(2, s.nr("Choir 2"), 8, 24, 4);
    s.place(3, s.nr("Picked Guitar 2"), 16, 32, 4);
    s.place(4, s.nr("Bongo Loop 2"), 8, 32, 2);
    s.place(5, s.nr("Yeah"), 15, 32, 8);
    // A synthesised user sample from the user range, embedded in the file.
    ctx.Bib.setZustand(song::kUserFrom, 99);
    ctx.Bib.Pfad[song::kUserFrom] = userWav;
    ctx.Bib.Name[song::kUserFrom] = "Sunday Keys";
    ctx.Bib.Name2[song::kUserFrom] = "Own";
    ctx.Bib.Takte[song::kUserFrom] = 1;
    ctx.Bib.Gruppe[song::kUserFrom] = kOwn;
    ctx.Bib.Breite[song::kUserFrom] = ctx.TaktBreite;
    ctx.Bib.Herkunft[song::kUserFrom] = 0;
    s.place(6, song::kUserFrom, 24, 32, 2);
    s.volume(6, 16200);
}

}  // namespace

std::vector<DemoMix> buildDemoMixes(const Library& lib, const song::Edition& ed, const std::string& userWavPath,
                                    std::string& error) {
    std::vector<DemoMix> out;
    const bool kolbo = ed.Kolbo();
    {
        DemoMix m{"Start.mix", "Start", 0, newSong(lib, ed, "Start", kolbo ? ed.BasisTempo : 140)};
        Script s(lib, *m.song, error);
        startMix(s);
        out.push_back(std::move(m));
    }
    if (!kolbo) {
        DemoMix m{"NightDrive.mix", "Night Drive", 0, newSong(lib, ed, "Night Drive", 128)};
        Script s(lib, *m.song, error);
        nightDrive(s);
        out.push_back(std::move(m));
        DemoMix g{"SundayGroove.mix", "Sunday Groove", -1, newSong(lib, ed, "Sunday Groove", 124)};
        Script sg(lib, *g.song, error);
        sundayGroove(sg, *g.song, userWavPath);
        out.push_back(std::move(g));
    }
    for (auto& m : out) m.song->MixGeaendert = 0;
    if (!error.empty()) out.clear();
    return out;
}

double trackGain(int32_t value) {
    double g = double(value) / 32767.0 * 1.33;
    return g > 1.0 ? g * g * g : g;
}

RenderResult renderOffline(const song::SongContext& ctx, const Frame& f,
                           const std::function<const std::vector<int16_t>*(int32_t nr)>& sampleOf) {
    const double perTick = double(f.samplesPerBar) / kBar;
    int32_t endTick = 0;
    for (int t = 0; t <= ctx.ed().LetzteSpur; ++t) {
        const song::Spur& sp = ctx.Spuren[size_t(t)];
        for (int32_t i = 0; i < sp.Anzahl; ++i)
            endTick = std::max(endTick, sp.Slots[size_t(i)].Pos + ctx.lengthTicks(sp.Slots[size_t(i)].SampleNr));
    }
    std::vector<double> acc(size_t(endTick * perTick) + 1, 0.0);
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
            if (i + 1 < sp.Anzahl) len = std::min(len, sp.Slots[size_t(i + 1)].Pos - p.Pos);
            if (len <= 0) continue;
            const double eg = std::nearbyint((p.Volume + 16384) / 64.0) / 256.0;
            mixIn(*s, size_t(p.Pos * perTick), size_t(p.Links * perTick), size_t(len * perTick), 0.5 * tg * eg);
        }
    }
    RenderResult r;
    r.mono.resize(acc.size());
    for (size_t i = 0; i < acc.size(); ++i) {
        const double v = std::round(acc[i]);
        if (v > 32767 || v < -32768) ++r.saturated;
        r.mono[i] = int16_t(std::clamp(v, -32768.0, 32767.0));
    }
    return r;
}

}  // namespace yx::demo
