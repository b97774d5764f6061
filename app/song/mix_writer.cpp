// The mix writer.
#include <algorithm>

#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace {

// The pads' rendered waves are work files in the private temp folder, made again in every
// session: a mix is read by other users and later sessions, so it stores no such path.
std::string storedPadPath(const SongContext& ctx, const std::string& path) {
    // A path inside the session's temp folder or the system temp folder is stored as empty. The
    // prefix is compared with kit::equalText.
    for (const std::string& temp : {ctx.TempOrdner, sys::tempFolder()}) {
        if (temp.empty() || path.size() < temp.size()) continue;
        if (kit::equalText(std::string_view(path).substr(0, temp.size()), temp)) return {};
    }
    return path;
}

// Collects the mix in little-endian bytes. Once a text fails, ok stays false.
struct Buffer {
    std::vector<uint8_t> b;
    bool ok = true;
    void u8(uint8_t v) { b.push_back(v); }
    // Keeps only the low 16 bits of v. i32 below keeps the low 32.
    void i16(int32_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void i32(int64_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Overwrites four bytes already written, for the block length that is known only at the end.
    void setI32(size_t at, uint32_t u) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
    }
    void text(std::string_view s) { ok = MixTextSchreiben(b, s) && ok; }
    // Record strings carry a u16 length; longer texts are cut to fit.
    void record(std::string_view s) {
        // For example, a 70000-byte text is stored as its first 65535 bytes.
        s = s.substr(0, std::min<size_t>(s.size(), 0xFFFF));
        i16(static_cast<int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};

// Returns 0 up to the end of range 0, 1 inside range 1, 2 inside range 2, and 3 otherwise. The
// readers treat only 1 and 2 as special.
int classOf(const SongContext& ctx, int32_t nr) {
    const auto& sb = ctx.SampleBereiche;
    if (nr <= sb[0].Bis) return 0;
    if (nr >= sb[1].Von && nr <= sb[1].Bis) return 1;
    if (nr >= sb[2].Von && nr <= sb[2].Bis) return 2;
    return 3;
}

// Builds one character per kit 10 to 16, set to '1' when any placement on any track uses that kit.
// For example, kits 10 and 12 give "1010000".
std::string kitId(const SongContext& ctx) {
    std::string flags(7, '0');
    for (int32_t t = 0; t <= ctx.ed().LetzteSpur; ++t) {
        const Spur& s = ctx.Spuren[t];
        for (int32_t i = 0; i < std::clamp(s.Anzahl, 0, kMaxPlacements); ++i) {
            int k = ctx.kitFrom(s.Slots[i].SampleNr);
            if (k >= 10) flags[k - 10] = '1';
        }
    }
    return flags;
}

bool copySample(ByteSink& sinkRef, const std::string& pfad, Buffer& header) {
    FileSource q(pfad);
    uint64_t byteSize = q.isOpen() ? q.byteSize() : 0;
    if (byteSize > INT32_MAX) byteSize = 0;  // cannot be described by the format
    // The header, made of the path text and the i32 size, goes out before the data. A missing file
    // is written with size 0.
    header.text(pfad);
    header.i32(static_cast<int64_t>(byteSize));
    if (!header.ok || !sinkRef.writeOut(header.b.data(), header.b.size())) return false;
    if (byteSize == 0 && !q.isOpen()) sys::debugLog("mix save: sample file missing, written empty: " + pfad);
    // Data is copied in pieces of 1 MiB.
    std::vector<uint8_t> piece(1 << 20);
    for (uint64_t pos = 0; pos < byteSize;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), byteSize - pos));
        if (q.readFrom(pos, piece.data(), n) != n) return false;  // a half-copied sample fails the save
        if (!sinkRef.writeOut(piece.data(), n)) return false;
        pos += n;
    }
    return true;
}

}  // namespace

bool writeMixTo(SongContext& ctx, ByteSink& sinkRef, int16_t mitSamples) {
    const Edition& ed = ctx.ed();
    Buffer p;
    // The readers take these four bytes as the u16 id followed by a u16 that must be 0.
    p.i32(ed.MixFormatId);
    p.i32(ctx.MixLaengeSekunden());
    p.i16(ed.BasisTempo);
    p.i32(ctx.Header.Tempo);
    std::string titel = ctx.Header.Titel.empty() ? "-" : ctx.Header.Titel;
    std::string autor = ctx.Header.Autor.empty() ? "-" : ctx.Header.Autor;
    // The reader keeps only the part before the NUL as the title.
    p.text(titel + std::string(1, '\0') + "#SKKENNUNG#:" + kitId(ctx));
    // The reader restores the store from the text after the NUL when it holds at least 7
    // characters.
    p.text(autor + std::string(1, '\0') + ctx.Store->wholeText());
    for (int32_t n = 0; n <= ed.SpurenMax + 1; ++n) {
        p.i16(ctx.Header.Pan[n]);
        p.i16(ctx.Header.Lautstaerke[n]);
        p.i16(ctx.Header.Mute[n]);
        p.i16(ctx.Header.Solo[n]);
    }
    p.i16(mitSamples != 0 ? -1 : 0);
    p.text(ctx.svc.creatorText);
    // The highest kit index. readKitList reads this number plus one entries, which matches kits 10
    // to 19.
    p.i16(9);
    for (int k = 10; k <= 19; ++k) {
        p.i32(ctx.SampleBereiche[k].Von);
        p.i32(ctx.SampleBereiche[k].Bis);
        p.text(ctx.SampleBereiche[k].Name);
    }
    for (const Pad& pad : ctx.PadTabelle) {
        p.record(pad.Name);
        p.i16(pad.Sample);
        p.record(pad.SampleName);
        p.i16(pad.Pitch);
        p.i16(pad.Pan);
        p.i16(pad.Reverse);
        p.i16(pad.Volume);
        const std::string rendered = storedPadPath(ctx, pad.RenderPath);
        p.record(rendered);
        p.record(storedPadPath(ctx, pad.Second));
        // A pad rendered into a work file of this session is stored as not rendered, as the
        // file names no rendered wave: a save does not depend on which pads were played.
        p.i16(rendered.empty() && !pad.RenderPath.empty() ? 0 : pad.Gerendert);
        p.i16(pad.Geaendert);
        p.i32(pad.Reserved);
    }
    const DrumEinstellungen& d = ctx.Drums;
    for (int16_t v : {d.FilterLed, d.CutOff, d.Resonanz, d.EchoLed, d.EchoZeit, d.Feedback}) p.i16(v);
    p.u8(d.DistortionLed);
    p.u8(d.Loop);
    p.i16(d.Distortion);
    p.i16(d.DrumVolume);

    // A zero placeholder is written here and patched once the track blocks are written.
    size_t blockPos = p.b.size();
    p.i32(0);
    std::vector<std::string> embed;
    for (int32_t t = 0; t <= ed.LetzteSpur; ++t) {
        const Spur& s = ctx.Spuren[t];
        int32_t anzahl = std::clamp(s.Anzahl, 0, kMaxPlacements);
        p.u8(static_cast<uint8_t>(t + 1));
        p.i32(anzahl);
        for (int32_t i = 0; i < anzahl; ++i) {
            const Platzierung& pl = s.Slots[i];
            int32_t nr = pl.SampleNr;
            int className = classOf(ctx, nr);
            p.u8(static_cast<uint8_t>(className));
            // Negative positions are saved as 0. This keeps ~pos negative for the short form, so
            // the reader can tell the two forms apart by the sign alone.
            int32_t pos = std::max(pl.Pos, 0);
            if (pl.Links == 0 && pl.Rechts == 0 && pl.Volume == 0) {
                p.i32(~pos);
                p.i16(nr);
            } else {
                p.i32(pos);
                p.i16(nr);
                p.i32(pl.Links);
                p.i32(pl.Rechts);
                p.i16(pl.Volume);
            }
            if (className == 1) {
                const auto& b = ctx.library;
                p.text(b.Pfad[nr]);
                p.text(b.Name[nr]);
                p.text(b.Name2[nr]);
                p.i16(b.Gruppe[nr]);
                p.i32(b.Takte[nr]);
                p.i16(b.Herkunft[nr]);
                // Each user-sample path is listed once, compared with kit::equalText, in order of
                // first use.
                bool already = std::any_of(embed.begin(), embed.end(),
                                         [&](const std::string& e) { return kit::equalText(e, b.Pfad[nr]); });
                if (!already) embed.push_back(b.Pfad[nr]);
            } else if (className == 2) {
                for (int16_t z : ctx.GrooveZellen[nr - kDrumFrom]) p.i16(z);
                p.text(ctx.library.Name[nr]);
                p.text(ctx.library.Name2[nr]);
            }
        }
    }
    // The length counts from the length field to the end of the track blocks. readers use it to
    // find the embedded-sample list after the end marker.
    p.setI32(blockPos, static_cast<uint32_t>(p.b.size() - blockPos));
    p.i32(kEndMarker);
    if (!p.ok) return false;  // a string too long to read back would shift everything after it
    if (!sinkRef.writeOut(p.b.data(), p.b.size())) return false;
    // Without embedded samples, the file ends at the end marker.
    if (mitSamples == 0) return true;

    Buffer anzahl;
    // The sample count is written first, followed by each sample with its header and data.
    anzahl.i32(static_cast<int64_t>(embed.size()));
    if (!sinkRef.writeOut(anzahl.b.data(), anzahl.b.size())) return false;
    for (const std::string& pfad : embed) {
        Buffer header;
        if (!copySample(sinkRef, pfad, header)) return false;
    }
    return true;
}

bool MixDateiSchreiben(SongContext& ctx, std::string_view path, int16_t mitSamples) {
    // The whole mix is written through the sink made for the handle. A failure of atomicReplace,
    // of the sink or of the write is logged and returned as false.
    bool ok = sys::atomicReplace(path, [&](sys::FileHandle h) {
        std::unique_ptr<ByteSink> sinkRef = ctx.svc.fileSink(h);
        return sinkRef && writeMixTo(ctx, *sinkRef, mitSamples);
    });
    if (!ok) sys::debugLog("mix save failed: " + std::string(path));
    return ok;
}

}  // namespace yx::song
