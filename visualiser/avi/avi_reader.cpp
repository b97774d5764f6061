/*
 * Parses an AVI file held in memory and checks it strictly against the layout the AVI writer
 * produces. That layout is one RIFF "AVI " and then RIFF "AVIX" segments, a header list of avih,
 * two stream lists and odml, and per segment a movi list of frame, 01wb and ix00/ix01 chunks, with
 * idx1 after the first movi. Walker splits a byte range into chunks and keeps the first error
 * text. readAvi walks the top level, the header list and each movi list in that order, copying
 * frames and sound into AviContents. It then cross-checks idx1, the super and standard indexes and
 * the header counts, returning a message at the first mismatch. decodeFrame turns one stored frame
 * into pixels using the video format's width, height and compression.
 */
#include "visualiser/avi/avi_reader.h"

#include <cstring>
#include <string_view>

#include "platform/gui/draw/image_io.h"
#include "visualiser/avi/riff_bytes.h"

namespace yx::avi {

namespace {

struct Chunk {
    uint32_t id = 0;
    uint64_t at = 0;    // of the header
    // As stored in the header; the pad byte after an odd size is not included.
    uint32_t size = 0;  // of the data
    uint64_t data() const { return at + 8; }
    // Skips the pad byte, e.g. at 12, size 5 gives 12 + 8 + 6 = 26.
    uint64_t next() const { return at + 8 + ((uint64_t(size) + 1) & ~uint64_t(1)); }
};

std::string name(uint32_t id) {
    std::string s(4, ' ');
    // Byte i is bits 8i..8i+7, so the four characters come out in file order.
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(id >> (8 * i));
    return s;
}

struct Walker {
    std::span<const uint8_t> f;
    std::string error;

    bool fail(std::string text) {
        // Only the first error is kept, because nested walks can call fail again on the way out.
        if (error.empty()) error = std::move(text);
        return false;
    }
    // The chunks between `from` and `to`.
    bool chunks(uint64_t from, uint64_t to, std::vector<Chunk>& out) {
        out.clear();
        while (from < to) {
            // Fewer than 8 bytes left cannot hold an id and a size.
            if (to - from < 8) return fail("a chunk header runs past its list at " + std::to_string(from));
            Chunk c{load32(&f[from]), from, load32(&f[from + 4])};
            // The padded end must stay inside the range, so a child can never run past its parent
            // list.
            if (c.next() > to) return fail("chunk " + name(c.id) + " at " + std::to_string(from) + " runs past its list");
            out.push_back(c);
            from = c.next();
        }
        return true;
    }
    bool isList(const Chunk& c, std::string_view type) const {
        // A list's type fourcc is the first 4 bytes of its data, hence size >= 4.
        return c.id == fourcc("LIST") && c.size >= 4 && load32(&f[c.data()]) == fourcc(type);
    }
};

bool readStreamHeaders(Walker& w, const Chunk& strl, AviStreamHeader& out, uint32_t& superAt) {
    std::vector<Chunk> parts;
    // Starts after the "strl" type. Subtracting an odd size's pad byte makes the children end
    // exactly at the list data's end.
    if (!w.chunks(strl.data() + 4, strl.next() - (strl.size & 1), parts)) return false;
    if (parts.size() != 3 || parts[0].id != fourcc("strh") || parts[1].id != fourcc("strf") || parts[2].id != fourcc("indx"))
        return w.fail("a stream list is not strh, strf, indx");
    if (parts[0].size != 56) return w.fail("strh is not 56 bytes");
    // strh fields by offset: type 0, handler 4, scale 20, rate 24, start 28, length 32, buffer 36,
    // sample size 44, frame rectangle 48. Offsets 8..19 and 40 are not read.
    const uint8_t* h = &w.f[parts[0].data()];
    out.type = load32(h);
    out.handler = load32(h + 4);
    out.scale = load32(h + 20);
    out.rate = load32(h + 24);
    out.start = load32(h + 28);
    out.length = load32(h + 32);
    out.suggestedBuffer = load32(h + 36);
    out.sampleSize = load32(h + 44);
    for (int i = 0; i < 4; ++i) out.frame[i] = int16_t(load16(h + 48 + 2 * i));
    out.format.assign(&w.f[parts[1].data()], &w.f[parts[1].data()] + parts[1].size);
    // The indx chunk's header offset, used later to read the super index.
    superAt = uint32_t(parts[2].at);
    return true;
}

}  // namespace

std::string readAvi(std::span<const uint8_t> file, AviContents& out) {
    // Reset first, so a failure leaves only what was filled before it.
    out = AviContents{};
    Walker w{file, {}};
    std::vector<Chunk> riffs;
    // The whole file must split into top-level chunks; the first starts at offset 0, so its form
    // type is at offset 8.
    if (!w.chunks(0, file.size(), riffs)) return w.error;
    if (riffs.empty() || riffs[0].id != fourcc("RIFF") || riffs[0].size < 4 || load32(&file[8]) != fourcc("AVI "))
        return "not a RIFF AVI file";
    for (size_t i = 1; i < riffs.size(); ++i)
        if (riffs[i].id != fourcc("RIFF") || riffs[i].size < 4 || load32(&file[riffs[i].data()]) != fourcc("AVIX"))
            return "segment " + std::to_string(i) + " is not a RIFF AVIX";
    out.segments = int(riffs.size());

    // Header list.
    std::vector<Chunk> top;
    // Header children start at 12, after "RIFF", the size and "AVI ".
    if (!w.chunks(12, riffs[0].next(), top)) return w.error;
    if (top.empty() || !w.isList(top[0], "hdrl")) return "the first list is not hdrl";
    std::vector<Chunk> hdrl;
    if (!w.chunks(top[0].data() + 4, top[0].next(), hdrl)) return w.error;
    if (hdrl.size() != 4 || hdrl[0].id != fourcc("avih") || hdrl[0].size != 56 || !w.isList(hdrl[1], "strl") ||
        !w.isList(hdrl[2], "strl") || !w.isList(hdrl[3], "odml"))
        return "hdrl is not avih, strl, strl, odml";
    // avih offsets: 0 microseconds per frame, 12 flags, 16 first RIFF's frames, 24 streams, 28
    // buffer, 32 width, 36 height.
    const uint8_t* a = &file[hdrl[0].data()];
    out.microSecPerFrame = load32(a);
    out.flags = load32(a + 12);
    out.firstRiffFrames = load32(a + 16);
    out.streams = load32(a + 24);
    out.suggestedBuffer = load32(a + 28);
    out.width = load32(a + 32);
    out.height = load32(a + 36);
    uint32_t superAt[2] = {0, 0};
    if (!readStreamHeaders(w, hdrl[1], out.video, superAt[0]) || !readStreamHeaders(w, hdrl[2], out.audioStream, superAt[1]))
        return w.error;
    std::vector<Chunk> odml;
    if (!w.chunks(hdrl[3].data() + 4, hdrl[3].next(), odml)) return w.error;
    if (odml.size() != 1 || odml[0].id != fourcc("dmlh") || odml[0].size < 4) return "odml holds no dmlh";
    out.totalFrames = load32(&file[odml[0].data()]);
    if (out.video.type != fourcc("vids") || out.audioStream.type != fourcc("auds")) return "stream types are not vids, auds";
    // 40 and 18 are the bitmap and wave format header sizes, so offsets 16 and 20 below are in
    // range.
    if (out.video.format.size() != 40 || out.audioStream.format.size() != 18) return "stream formats have the wrong sizes";
    const uint32_t compression = load32(&out.video.format[16]);
    // Compression 0 means raw rows in "00db" chunks; any other value means "00dc".
    out.frameChunkId = compression == 0 ? fourcc("00db") : fourcc("00dc");

    // Each segment's "movi" list: data chunks, then the standard indexes.
    struct Located {
        uint64_t data;
        uint32_t size;
    };
    // Per stream, per segment: the data offset and size of each chunk, for the index checks below.
    std::vector<std::vector<Located>> perSegment[2];
    std::vector<std::vector<Chunk>> stdIndex(riffs.size());
    for (size_t seg = 0; seg < riffs.size(); ++seg) {
        std::vector<Chunk> lists;
        const uint64_t from = riffs[seg].data() + 4;
        if (!w.chunks(from, riffs[seg].next(), lists)) return w.error;
        // In the first segment hdrl takes child 0, so movi is child 1; in later segments movi is
        // child 0.
        size_t moviAt = seg == 0 ? 1 : 0;
        if (lists.size() <= moviAt || !w.isList(lists[moviAt], "movi"))
            return "segment " + std::to_string(seg) + " has no movi list where expected";
        const Chunk& movi = lists[moviAt];
        std::vector<Chunk> chunks;
        if (!w.chunks(movi.data() + 4, movi.next(), chunks)) return w.error;
        perSegment[0].emplace_back();
        perSegment[1].emplace_back();
        std::vector<Chunk> dataChunks;
        for (const Chunk& c : chunks) {
            if (c.id == out.frameChunkId) {
                perSegment[0].back().push_back({c.data(), c.size});
                out.frames.emplace_back(&file[c.data()], &file[c.data()] + c.size);
                dataChunks.push_back(c);
            } else if (c.id == fourcc("01wb")) {
                // 4 bytes is one 16-bit stereo sample frame.
                if (c.size % 4) return "an audio chunk holds part of a stereo frame";
                perSegment[1].back().push_back({c.data(), c.size});
                out.audio.insert(out.audio.end(), &file[c.data()], &file[c.data()] + c.size);
                out.audioChunkBytes.push_back(c.size);
                dataChunks.push_back(c);
            } else if (c.id == fourcc("ix00") || c.id == fourcc("ix01")) {
                // Standard indexes sit inside movi and are matched to super index entries by
                // offset.
                stdIndex[seg].push_back(c);
            } else {
                return "unexpected chunk " + name(c.id) + " in movi";
            }
        }
        // "idx1" only after the first segment's movi, pointing at each chunk relative to "movi".
        const size_t tail = lists.size() - moviAt - 1;
        if (seg == 0) {
            if (tail != 1 || lists.back().id != fourcc("idx1")) return "the first segment does not end in idx1";
            const Chunk& idx = lists.back();
            // 16 bytes per entry, one per frame and audio chunk in file order.
            if (idx.size != 16 * dataChunks.size()) return "idx1 does not list every chunk of the first segment";
            out.idx1Entries = idx.size / 16;
            for (size_t i = 0; i < dataChunks.size(); ++i) {
                const uint8_t* e = &file[idx.data() + 16 * i];
                // Each entry needs its chunk id, the 0x10 flag, the offset from the "movi" type
                // field to the chunk header, and the size. E.g. the first chunk right after "movi"
                // has offset 4.
                if (load32(e) != dataChunks[i].id || (load32(e + 4) & 0x10) == 0 ||
                    movi.data() + load32(e + 8) != dataChunks[i].at || load32(e + 12) != dataChunks[i].size)
                    return "idx1 entry " + std::to_string(i) + " does not point at its chunk";
            }
        } else if (tail != 0) {
            return "a later segment holds more than its movi list";
        }
    }

    // Super indexes: one entry per segment where the stream has chunks, each at a standard
    // index that lists exactly that segment's chunks of the stream.
    const uint32_t streamChunk[2] = {out.frameChunkId, fourcc("01wb")};
    AviStreamHeader* headers[2] = {&out.video, &out.audioStream};
    for (int s = 0; s < 2; ++s) {
        // Chunk size at superAt + 4; the data starts at + 8.
        const uint32_t superSize = load32(&file[superAt[s] + 4]);
        const uint8_t* x = &file[superAt[s] + 8];
        // Header: 4 dwords per entry, index type 0 (index of indexes), and the stream's chunk id
        // at 8. Entries start at 24.
        if (superSize < 24 || load16(x) != 4 || x[3] != 0 || load32(x + 8) != streamChunk[s])
            return "a super index header is wrong";
        const uint32_t used = load32(x + 4);
        // 64-bit sum, so a huge entry count cannot wrap.
        if (24 + uint64_t(used) * 16 > superSize) return "a super index claims more entries than it holds";
        headers[s]->superIndexEntries = used;
        uint32_t next = 0;
        uint64_t totalDuration = 0;
        for (size_t seg = 0; seg < riffs.size(); ++seg) {
            const auto& located = perSegment[s][seg];
            // Segments without chunks of this stream get no entry.
            if (located.empty()) continue;
            if (next >= used) return "a super index misses a segment";
            const uint8_t* e = x + 24 + 16 * size_t(next++);
            const uint64_t at = load64(e);
            const uint32_t bytes = load32(e + 8), duration = load32(e + 12);
            const Chunk* ix = nullptr;
            for (const Chunk& c : stdIndex[seg])
                if (c.at == at) ix = &c;
            // The entry's size counts the 8-byte chunk header, so it is ix->size + 8.
            if (!ix || ix->id != fourcc(s == 0 ? "ix00" : "ix01") || bytes != ix->size + 8)
                return "a super index entry does not point at its segment's standard index";
            const uint8_t* h = &file[ix->data()];
            // Header: 2 dwords per entry, type 1 (index of chunks), entry count at 4, chunk id at
            // 8, base offset at 12. Entries start at 24.
            if (ix->size < 24 || load16(h) != 2 || h[3] != 1 || load32(h + 8) != streamChunk[s] ||
                load32(h + 4) != located.size() || ix->size != 24 + 8 * located.size())
                return "a standard index header is wrong";
            const uint64_t base = load64(h + 12);
            uint64_t segDuration = 0;
            for (size_t i = 0; i < located.size(); ++i) {
                const uint8_t* en = h + 24 + 8 * i;
                // Base plus entry offset must land on the chunk's data, not its header.
                if (base + load32(en) != located[i].data || load32(en + 4) != located[i].size)
                    return "a standard index entry does not point at its chunk";
                // Video counts one per frame, audio one per 4-byte sample frame.
                segDuration += s == 0 ? 1 : located[i].size / 4;
            }
            if (segDuration != duration) return "a super index entry's duration is wrong";
            totalDuration += duration;
        }
        if (next != used) return "a super index lists more segments than hold chunks";
        // Audio durations in sample frames, times 4, must equal the bytes read.
        if (s == 1 && totalDuration * 4 != out.audio.size()) return "the audio durations do not add up";
    }
    // Segment 0 always has an entry once the loop above ran, so this is its frame count.
    size_t firstFrames = perSegment[0].empty() ? 0 : perSegment[0][0].size();
    if (out.totalFrames != out.frames.size()) return "dmlh does not count every frame";
    if (out.video.length != out.frames.size()) return "the video stream length is wrong";
    if (out.audioStream.length * 4ull != out.audio.size()) return "the audio stream length is wrong";
    if (out.firstRiffFrames != firstFrames) return "avih does not count the first segment's frames";
    // biSizeImage at offset 20 of the bitmap header.
    const uint32_t imageBytes = load32(&out.video.format[20]);
    if (compression == 0)
        for (const auto& f : out.frames)
            if (f.size() != imageBytes) return "an uncompressed frame has the wrong size";
    return {};
}

std::vector<uint32_t> decodeFrame(const AviContents& avi, size_t index) {
    if (index >= avi.frames.size() || avi.video.format.size() < 40) return {};
    const auto& f = avi.frames[index];
    const int32_t w = int32_t(load32(&avi.video.format[4])), h = int32_t(load32(&avi.video.format[8]));
    if (w <= 0 || h <= 0) return {};
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    if (load32(&avi.video.format[16]) == 0) {
        // Rows are padded to 4 bytes, e.g. width 5 gives 16.
        const size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
        if (f.size() < rowBytes * size_t(h)) return {};
        for (int32_t y = 0; y < h; ++y) {
            // Stored rows are bottom-up, so output row y reads stored row h - 1 - y.
            const uint8_t* src = f.data() + rowBytes * size_t(h - 1 - y);
            for (int32_t x = 0; x < w; ++x)
                out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(src[3 * x]) | uint32_t(src[3 * x + 1]) << 8 |
                                                          uint32_t(src[3 * x + 2]) << 16;
        }
        return out;
    }
    const gdi::SurfacePtr s = gdi::readJpeg(f.data(), f.size());
    // A JPEG whose size differs from the format's is refused.
    if (!s || s->width != w || s->height != h) return {};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = gdi::quadFromColorRef(s->getColor(x, y));
    return out;
}

}  // namespace yx::avi
