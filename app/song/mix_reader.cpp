// The two mix readers. Every value from the file is checked before it is used: a damaged
// or truncated file stops the read with what was read so far and a partial status.
#include <algorithm>

#include "app/core/message_box.h"
#include "app/core/mix_format_ids.h"
#include "app/core/text_slots.h"
#include "app/song/mix_file.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::song {

namespace mix_format = core::mix_format;

using core::slotNumber;
using core::TextSlot;

namespace {

// Packs the text slots the text was built from, the text, the title slot and the icon into one
// Message and passes it to sendMessage.
void messageBox(SongContext& ctx, std::vector<int> slots, std::string text, int titel, int icon) {
    Message m;
    m.slots = std::move(slots);
    m.text = std::move(text);
    m.titleSlot = titel;
    m.icon = icon;
    sendMessage(ctx, m);
}

std::string slotText(const SongContext& ctx, int slot) {
    return ctx.svc.textSlot(slot);
}

// Shows the unreadable-mix text under the program title. finish calls it when the end marker is
// not reached, and the public readers call it when the file's id is refused.
void reportDamaged(SongContext& ctx) {
    messageBox(ctx, {slotNumber(TextSlot::MixUnreadable)}, slotText(ctx, slotNumber(TextSlot::MixUnreadable)),
               slotNumber(TextSlot::ProgramTitle), static_cast<int>(core::box::IconExclamation));
}

// Holds the state of one read. The read functions advance the shared MixReader in file order and
// collect their drops in partialOnes. Every exit from readCurrent and readOld goes through finish,
// which turns that state into the result.
struct Reading {
    Reading(SongContext& c, MixReader& reader, bool oldGeneration) : ctx(c), r(reader), alt(oldGeneration) {}
    SongContext& ctx;
    MixReader& r;
    bool alt = false;             // previous generation
    bool partialOnes = false;       // something was dropped as damaged or could not be placed
    // Set by embeddingAndBlocks when the file's flag is -1. From then on, readTrack looks up
    // user-sample paths in nameMap.
    bool embeddedOnes = false;
    std::string ordner;           // extraction folder
    EmbeddingMap nameMap;
    // Holds one flag for each of the kits 10 to 16. A flag is set when a placement names an empty
    // library row inside that kit, and kitMessage lists every kit that is set.
    std::array<bool, 7> kitMissing{};

    // Returns an in-use drum row with both names equal whose first compare cells match. Failing
    // that, it fills a free groove entry. For an old-generation file compare is 10, so cells 10 to
    // 15 of cellList are still 0, and a new row stores them as 0.
    int32_t findGroove(const std::array<int16_t, 16>& cellList, int compare, const std::string& name,
                         const std::string& name2) {
        Bibliothek& b = ctx.library;
        for (int32_t n = kDrumFrom; n <= kDrumTo; ++n) {
            // Rows whose state is below 1 are not in use and are skipped.
            if (b.zustand(n) < 1 || !kit::equalText(b.Name[n], name) || !kit::equalText(b.Name2[n], name2)) continue;
            const auto& z = ctx.GrooveZellen[n - kDrumFrom];
            if (std::equal(z.begin(), z.begin() + compare, cellList.begin())) return n;
        }
        // A new groove may take any row of the drum range, the last one too: the search above
        // finds it there, and a full range below it must not drop a groove while a row is free.
        if (const int32_t n = freeGrooveEntry(ctx); n != 0) {
            // A new row gets one bar of the current bar width, no path, origin 0, group 11 and
            // state 10. The library is then marked changed.
            b.Breite[n] = ctx.TaktBreite;
            b.Takte[n] = 1;
            b.Pfad[n].clear();
            b.Name[n] = name;
            b.Name2[n] = name2;
            b.Herkunft[n] = 0;
            b.Gruppe[n] = 11;
            ctx.GrooveZellen[n - kDrumFrom] = cellList;
            b.setLibraryState(n, 10);
            ctx.BibliothekGeaendert = true;
            return n;
        }
        return 0;  // every groove entry is in use: nothing is overwritten
    }

    // Reads one track block into track t. False when the file ended or is damaged.
    bool readTrack(int32_t t) {
        // The writer stores the track number plus one here. The reader skips it and fills the
        // track its caller chose.
        r.u8();
        int32_t anzahl = r.i32();
        if (r.broken()) return false;
        // A negative count cannot come from the writer, so the reader is marked broken.
        if (anzahl < 0) {
            r.setBroken();
            return false;
        }
        std::vector<Platzierung> kept;
        // kept never holds more than kMaxPlacements entries, so the reservation is capped there
        // instead of trusting the count in the file.
        kept.reserve(static_cast<size_t>(std::min(anzahl, kMaxPlacements)));
        // Starts below every position, so the first entry is never taken as a repeat.
        int64_t earlier = INT64_MIN;
        for (int32_t m = 0; m < anzahl; ++m) {
            // The writer stores 1 for user samples and 2 for grooves. Any other class uses the
            // stored sample number directly.
            uint8_t className = r.u8();
            int32_t firstOne = r.i32();
            Platzierung p;
            p.SampleNr = r.i16();
            // A negative value marks the short form that the writer uses when Links, Rechts and
            // Volume are all 0. For example, position 480 is stored as -481, and ~(-481) gives 480
            // again.
            if (firstOne < 0) {
                p.Pos = ~firstOne;
            } else {
                p.Pos = firstOne;
                p.Links = r.i32();
                p.Rechts = r.i32();
                p.Volume = r.i16();
            }
            std::string pfad, name, name2;
            int16_t gruppe = 0, herkunft = 0;
            std::array<int16_t, 16> cellList{};
            // Old-generation grooves store 10 cells and current ones store 16. The same count
            // limits the compare in findGroove.
            int compare = alt ? 10 : 16;
            if (className == 1) {
                pfad = MixTextLesen(r);
                name = MixTextLesen(r);
                name2 = MixTextLesen(r);
                gruppe = r.i16();
                // This is the bar count. It is read and thrown away, because the import works the
                // bars out again from the file's length.
                r.i32();
                herkunft = r.i16();
            } else if (className == 2) {
                for (int z = 0; z < compare; ++z) cellList[z] = r.i16();
                name = MixTextLesen(r);
                name2 = MixTextLesen(r);
            }
            // A half-read entry is never used. The entries kept so far are still stored below, and
            // the false result stops the read.
            if (r.broken()) break;
            // Computed before the drop check, so a dropped entry still counts as the previous
            // position. Only neighbours are caught here; repeats that are not neighbours go at the
            // unique step.
            bool equalBefore = p.Pos == earlier;
            earlier = p.Pos;
            // Entries past 2500 are parsed so the next track stays in step, then dropped.
            if (m >= kMaxPlacements || p.Pos > kMaxTick) {
                partialOnes = true;
                continue;
            }
            // Repeated positions are dropped without marking the song partial.
            if (equalBefore) continue;
            if (className == 1) {
                if (embeddedOnes) {
                    // An embedded sample whose path is in nameMap is imported from the extraction
                    // folder under its mapped file name. Otherwise the stored path is used.
                    if (const std::string* fileText = nameMap.locate(pfad)) pfad = sys::withTrailingBackslash(ordner) + *fileText;
                }
                int16_t nr = SampleImportieren(ctx, pfad, name, name2, herkunft, gruppe);
                // When the import returns no row, the placement is dropped.
                if (nr < 1) continue;
                p.SampleNr = nr;
            } else if (className == 2) {
                int32_t nr = findGroove(cellList, compare, name, name2);
                if (nr < 1) {
                    partialOnes = true;
                    continue;
                }
                p.SampleNr = static_cast<int16_t>(nr);
            } else {
                // Row 0 is the preview row; numbers past the table do not exist.
                if (p.SampleNr <= 0 || p.SampleNr > ctx.library.max()) {
                    partialOnes = true;
                    continue;
                }
                // An empty row drops the placement. If the row lies in a kit, that kit is flagged
                // instead of marking the song partial. For example, kit 12 sets kitMissing[2].
                if (ctx.library.zustand(p.SampleNr) == 0) {
                    int k = ctx.kitFrom(p.SampleNr);
                    if (k >= 10) kitMissing[k - 10] = true;
                    continue;
                }
            }
            p.Markiert = false;
            kept.push_back(p);
        }
        // Crafted files may hold positions out of order: sort and keep the first of equals.
        if (!std::is_sorted(kept.begin(), kept.end(),
                            [](const Platzierung& a, const Platzierung& b) { return a.Pos < b.Pos; })) {
            // The stable sort keeps file order among equal positions, so unique below keeps the
            // first of them.
            std::stable_sort(kept.begin(), kept.end(),
                             [](const Platzierung& a, const Platzierung& b) { return a.Pos < b.Pos; });
            partialOnes = true;
        }
        // Removes neighbours with equal positions. After the sort, this leaves one placement per
        // position.
        auto newEnd = std::unique(kept.begin(), kept.end(),
                                [](const Platzierung& a, const Platzierung& b) { return a.Pos == b.Pos; });
        kept.erase(newEnd, kept.end());
        Spur& s = ctx.Spuren[t];
        std::copy(kept.begin(), kept.end(), s.Slots.begin());
        s.Anzahl = static_cast<int32_t>(kept.size());
        // An empty placement is written after the last one kept.
        s.Slots[s.Anzahl] = Platzierung{};
        ctx.SpurNeu[t] = -1;
        if (t == ctx.ed().DrumSpur) ctx.DrumSpurGeaendert = true;
        // False when the file broke, even though the entries read so far are already in the track.
        return !r.broken();
    }

    // Reads the highest kit index k and then k + 1 entries, all of which are discarded. The writer
    // stores 9, so ten entries follow. A k outside 0 to 99 marks the reader broken.
    bool readKitList() {
        int16_t k = r.i16();
        if (r.broken()) return false;
        if (k < 0 || k > 99) {
            r.setBroken();
            return false;
        }
        for (int i = 0; i <= k && !r.broken(); ++i) {
            r.i32();
            r.i32();
            MixTextLesen(r);
        }
        return !r.broken();
    }

    bool readDrums() {
        // The values are filled into a local copy. ctx.Drums changes only when the whole block was
        // read.
        DrumEinstellungen d;
        d.FilterLed = r.i16();
        d.CutOff = r.i16();
        d.Resonanz = r.i16();
        d.EchoLed = r.i16();
        d.EchoZeit = r.i16();
        d.Feedback = r.i16();
        d.DistortionLed = r.u8();
        d.Loop = r.u8();
        d.Distortion = r.i16();
        d.DrumVolume = r.i16();
        if (r.broken()) return false;
        ctx.Drums = d;
        return true;
    }

    // Block length, extraction, then back to the track blocks.
    bool embeddingAndBlocks(int16_t flag) {
        // The writer stores, in this length field, the byte count from the field itself to the end
        // of the track blocks. After those blocks come the four-byte end marker and then the
        // embedded-sample list, which gives listPos.
        uint64_t p = r.pos();
        int32_t b = r.i32();
        if (r.broken()) return false;
        embeddedOnes = flag == -1;
        if (embeddedOnes) {
            uint64_t listPos = p + static_cast<uint64_t>(b) + 4;
            // A negative length or a list past the end skips extraction, as does a failed
            // extraction. Either way the song is marked partial.
            if (b < 0 || listPos > r.quelle().byteSize() ||
                !MixSamplesAuspacken(ctx, r.quelle(), listPos + 1, ordner, nameMap))
                partialOnes = true;
            // Whatever the extraction did, the reader goes back to the length field and reads past
            // it, so it stands at the first track block.
            r.setPos(p);
            r.i32();
        }
        return !r.broken();
    }

    void kitMessage() {
        if (std::none_of(kitMissing.begin(), kitMissing.end(), [](bool b) { return b; })) return;
        // For an old-generation read in the Kolbo edition, no missing-kit message is shown.
        if (alt && ctx.ed().Kolbo()) return;
        std::string text = slotText(ctx, slotNumber(TextSlot::MissingKitsBefore)) + "\r\n";
        for (int k = 0; k < 7; ++k)
            if (kitMissing[k]) text += ctx.SampleBereiche[10 + k].Name + "\r\n";
        text += "\r\n" + slotText(ctx, slotNumber(TextSlot::MissingKitsAfter));
        messageBox(ctx, {slotNumber(TextSlot::MissingKitsBefore), slotNumber(TextSlot::MissingKitsAfter)},
                   text, slotNumber(TextSlot::MissingKitsTitle),
                   static_cast<int>(core::box::IconExclamation));
    }

    // The end marker is read only when toEnd is true, so an early exit never reads past the point
    // of failure. A missing marker shows the damaged message and makes the result partial.
    // reachedEnd tells the file-path reader whether to record the file.
    ReadResult finish(bool toEnd) {
        kitMessage();
        bool marker = toEnd && r.u32() == kEndMarker && !r.broken();
        if (!marker) {
            reportDamaged(ctx);
            partialOnes = true;
        }
        // A partly read song is not the file: it stays marked changed.
        if (partialOnes) ctx.MixGeaendert = true;
        return {marker, partialOnes ? ReadStatus::Partial : ReadStatus::Complete};
    }
};

// Keeps the text before the first NUL, or the whole text when there is none.
std::string toNull(const std::string& s) { return s.substr(0, s.find('\0')); }

void clearPads(SongContext& ctx) {
    for (Pad& p : ctx.PadTabelle) p = Pad{};
}

// Empties the store and sets BOOU to 1, plus the three values to 50 for each index 0 to 9. It is
// used when the file holds no store text.
void storeDefaults(SongContext& ctx) {
    ctx.Store->setWholeText("");
    ctx.Store->SetMixParameter("BOOU", "1");
    for (int i = 0; i <= 9; ++i) {
        ctx.Store->SetMixParameter("BOOU1_" + std::to_string(i), "50");
        ctx.Store->SetMixParameter("BOOU2_" + std::to_string(i), "50");
        ctx.Store->SetMixParameter("DrumEQ" + std::to_string(i), "50");
    }
}

// Reads fields in the order writeMixTo wrote them. The two values skipped at the start are the
// length in seconds and the base tempo.
ReadResult readCurrent(SongContext& ctx, MixReader& r, bool rilo3InRilo4) {
    const Edition& ed = ctx.ed();
    Reading l(ctx, r, false);
    l.ordner = ctx.MixWavesOrdner;
    // The tracks are emptied before anything is read, so a failed read leaves empty tracks beside
    // whatever was read.
    ctx.SpurenLeeren();
    r.i32();
    r.i16();
    int32_t tempo = r.i32();
    if (r.broken()) return l.finish(false);
    ctx.Header.Tempo = tempo;
    // s1 holds the title, a NUL and the kit id text. s2 holds the author, a NUL and the store
    // text.
    std::string s1 = MixTextLesen(r);
    std::string s2 = MixTextLesen(r);
    if (r.broken()) return l.finish(false);
    ctx.Header.Titel = toNull(s1);
    size_t null = s2.find('\0');
    ctx.Header.Autor = null == std::string::npos ? "-" : s2.substr(0, null);
    // The store text is taken only when at least 7 characters follow the NUL. For example, "Me"
    // plus a NUL plus 10 characters gives 13 - 2 - 1 = 10.
    if (null != std::string::npos && s2.size() - null - 1 >= 7)
        ctx.Store->setWholeText(s2.substr(null + 1));
    else
        storeDefaults(ctx);

    // The current layout has channels 0 to SpurenMax + 1. A 32-track file has channels 0 to 33.
    int32_t lastChannel = rilo3InRilo4 ? 33 : ed.SpurenMax + 1;
    for (int32_t n = 0; n <= lastChannel; ++n) {
        int16_t pan = r.i16(), loud = r.i16(), mute = r.i16(), solo = r.i16();
        if (r.broken()) return l.finish(false);
        // The 32-track layout's drum and pad channels sit at 32 and 33.
        int32_t k = rilo3InRilo4 && n >= 32 ? n - 32 + ed.DrumSpur : n;
        ctx.Header.Pan[k] = pan;
        ctx.Header.Lautstaerke[k] = loud;
        ctx.Header.Mute[k] = mute;
        ctx.Header.Solo[k] = solo;
    }
    // -1 means samples are embedded. The text after the flag, which is the creator text, is
    // skipped.
    int16_t flag = r.i16();
    MixTextLesen(r);
    if (r.broken() || !l.readKitList()) return l.finish(false);

    // Pads are cleared first, so the pads after a failed one stay empty.
    clearPads(ctx);
    for (Pad& pad : ctx.PadTabelle) {
        // Each pad is read into a local and stored only once every field has been read. The field
        // order is the writer's.
        Pad p;
        // Pad strings carry a u16 length, not the text format of MixTextLesen.
        p.Name = r.text(r.u16());
        p.Sample = r.i16();
        p.SampleName = r.text(r.u16());
        p.Pitch = r.i16();
        p.Pan = r.i16();
        p.Reverse = r.i16();
        p.Volume = r.i16();
        // Both path strings are dropped: shut-down deletes and the renderer overwrites them.
        r.text(r.u16());
        r.text(r.u16());
        p.Gerendert = r.i16();
        p.Geaendert = r.i16();
        p.Reserved = r.i32();
        if (r.broken()) return l.finish(false);
        pad = p;
    }
    // The render paths were dropped, so pads 1 to 16 are marked not rendered.
    for (int i = 1; i <= 16; ++i) ctx.PadTabelle[i].Gerendert = 0;
    if (!l.readDrums() || !l.embeddingAndBlocks(flag)) return l.finish(false);

    int32_t lastFileTrack = rilo3InRilo4 ? 32 : ed.LetzteSpur;
    for (int32_t ft = 0; ft <= lastFileTrack; ++ft) {
        // In a 32-track file, track 32 is the drum track.
        int32_t t = rilo3InRilo4 && ft == 32 ? ed.DrumSpur : ft;
        if (!l.readTrack(t)) return l.finish(false);
    }
    return l.finish(true);
}

bool oldId(const Edition& ed, uint32_t id) {
    return (ed.Vimsa() && id == mix_format::VimsaYaxo2) || (ed.Kolbo() && id == mix_format::KolboYaxo2) ||
           ((ed.Rilo3() || ed.Rilo4()) && id == mix_format::RiloYaxo2);
}

// Reads the previous generation: 18 channels, 10 pads and 17 tracks. Embedded samples are unpacked
// into MIXWAVES under folderIn.
ReadResult readOld(SongContext& ctx, MixReader& r, std::string_view folderIn) {
    const Edition& ed = ctx.ed();
    Reading l(ctx, r, true);
    l.ordner = sys::joinPath(folderIn, "MIXWAVES\\");
    ctx.svc.mixDelete();
    ctx.SpurenLeeren();
    r.i32();
    r.i16();
    int32_t tempo = r.i32();
    std::string titel = MixTextLesen(r);
    std::string autor = MixTextLesen(r);
    if (r.broken()) return l.finish(false);
    ctx.Header.Tempo = tempo;
    ctx.Header.Titel = toNull(titel);
    ctx.Header.Autor = toNull(autor);
    for (int e = 0; e < 18; ++e) {
        int16_t code = r.i16(), loud = r.i16();
        if (r.broken()) return l.finish(false);
        // Pan codes 0, 1 and 2 stand for 128, 0 and 255. Any other value is the pan itself.
        int16_t pan = code == 0 ? 128 : code == 1 ? 0 : code == 2 ? 255 : code;
        ctx.Header.Pan[e] = pan;
        // Loudness 0 to 15 goes to the tracks and 16 goes to the drum track. The loudness of entry
        // 17 is read and ignored.
        if (e < 16) ctx.Header.Lautstaerke[e] = loud;
        if (e == 16) ctx.Header.Lautstaerke[ed.DrumSpur] = loud;
    }
    int16_t flag = r.i16();
    MixTextLesen(r);
    if (r.broken() || !l.readKitList()) return l.finish(false);
    // Only pads 1 to 10 are read, with text strings.
    for (int i = 1; i <= 10; ++i) {
        std::string name = MixTextLesen(r);
        int16_t sample = r.i16();
        std::string sampleName = MixTextLesen(r);
        int16_t pitch = r.i16(), reverse = r.i16(), volume = r.i16(), pan = r.i16();
        if (r.broken()) return l.finish(false);
        Pad& p = ctx.PadTabelle[i];
        p.Name = name;
        p.Sample = sample;
        p.SampleName = sampleName;
        p.Pitch = pitch;
        p.Reverse = reverse;
        p.Volume = volume;
        p.Pan = pan;
        p.Gerendert = 0;
    }
    if (!l.readDrums() || !l.embeddingAndBlocks(flag)) return l.finish(false);
    for (int32_t ft = 0; ft <= 16; ++ft) {
        // The 17th track block goes to the drum track unless the edition is Vimsa.
        int32_t t = ft == 16 && !ed.Vimsa() ? ed.DrumSpur : ft;
        if (!l.readTrack(t)) return l.finish(false);
    }
    return l.finish(true);
}

}  // namespace

bool MixFormatReadable(const Edition& ed, ByteSource& q) {
    MixReader r(q);
    // The writer's four-byte id is read as a u16 id followed by a u16 that must be 0.
    const uint16_t id = r.u16(), up = r.u16();
    return !r.broken() && up == 0 &&
           (id == ed.MixFormatId || (ed.Rilo4() && id == mix_format::RiloYaxo3) || oldId(ed, id));
}

bool MixFormatReadable(const Edition& ed, std::string_view path) {
    FileSource q(path);
    return MixFormatReadable(ed, static_cast<ByteSource&>(q));
}

ReadResult MixDateiLesen(SongContext& ctx, ByteSource& q, std::string_view ordner) {
    const Edition& ed = ctx.ed();
    MixReader r(q);
    // Only the id is looked at to choose the reader. readCurrent goes on from here, while the old
    // reader starts again from the beginning of q.
    uint16_t id = r.u16();
    uint16_t up = r.u16();
    bool own = !r.broken() && up == 0 && id == ed.MixFormatId;
    bool rilo3InRilo4 = !r.broken() && up == 0 && ed.Rilo4() && id == mix_format::RiloYaxo3;
    if (own || rilo3InRilo4) return readCurrent(ctx, r, rilo3InRilo4);
    if (!r.broken() && up == 0 && oldId(ed, id)) return AlteMixDateiLesen(ctx, q, ordner);
    // A first-generation file is refused without reading. The message names its title.
    if (id >= mix_format::VimsaYaxo1 && id <= mix_format::FirstGenerationLast && q.byteSize() >= 2) {
        std::string titel(kit::trim(firstGenerationTitle(q)));
        messageBox(ctx, {slotNumber(TextSlot::OldMixBefore), slotNumber(TextSlot::OldMixAfter)},
                   slotText(ctx, slotNumber(TextSlot::OldMixBefore)) + titel +
                       slotText(ctx, slotNumber(TextSlot::OldMixAfter)),
                   slotNumber(TextSlot::OldMixTitle), static_cast<int>(core::box::IconExclamation));
        return {false, ReadStatus::Refused};
    }
    reportDamaged(ctx);
    return {false, ReadStatus::Refused};
}

ReadResult MixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner) {
    FileSource q(path);
    // A file that cannot be opened is Missing, not Refused. The path is recorded as the current
    // mix only when the end marker was reached.
    if (!q.isOpen()) return {false, ReadStatus::Missing};
    ReadResult r = MixDateiLesen(ctx, q, ordner);
    if (r.reachedEnd) ctx.currentMixFile = std::string(path);
    return r;
}

ReadResult AlteMixDateiLesen(SongContext& ctx, ByteSource& q, std::string_view ordner) {
    MixReader r(q);
    uint32_t id = r.u32();
    // The id is read here as one u32. All three old ids are accepted, whatever the edition.
    if (r.broken() || (id != mix_format::VimsaYaxo2 && id != mix_format::RiloYaxo2 && id != mix_format::KolboYaxo2)) {
        reportDamaged(ctx);
        return {false, ReadStatus::Refused};
    }
    return readOld(ctx, r, ordner);
}

ReadResult AlteMixDateiLesen(SongContext& ctx, std::string_view path, std::string_view ordner) {
    FileSource q(path);
    if (!q.isOpen()) return {false, ReadStatus::Missing};
    return AlteMixDateiLesen(ctx, q, ordner);
}

}  // namespace yx::song
