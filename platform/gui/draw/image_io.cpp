/*
 * Turns picture bytes into 24-bit top-down surfaces and back, and reads the first image of icon
 * and cursor files. readPicture picks the reader by content, expanding an SZDD wrapper once first.
 * parseBmpInfoHeader validates the header for both readBmp and readIconOrCursor. Both readers then
 * lay a non-owning Surface over the file's own pixel bytes so the surface's raw accessors decode
 * every depth. The JPEG paths turn libjpeg errors into a longjmp back to a setjmp in the calling
 * function, with all state kept on the heap.
 */
#include "platform/gui/draw/image_io.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "platform/gui/draw/lz.h"
#include "platform/sys/files.h"

namespace yx::gdi {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to uint32_t before shifting so that p[3] << 24 cannot overflow a signed
// int.
uint32_t le32(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<uint32_t>(p[3]) << 24); }

// Expands a channel given by a bit mask to 8 bits.
int channel(uint32_t v, uint32_t mask) {
    // A zero mask would make the next loop search forever, so it yields 0.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t m = mask >> shift;
    int bits = 0;
    while (bits < 32 - shift && ((m >> bits) & 1)) ++bits;
    uint32_t c = (v & mask) >> shift;
    // Channels of 8 bits or more keep their top 8 bits.
    if (bits >= 8) return static_cast<int>(c >> (bits - 8));
    // Narrower channels are scaled with rounding. For a 5-bit mask (m = 31), c = 31 gives (7905 +
    // 15) / 31 = 255, and c = 16 gives 4095 / 31 = 132.
    return static_cast<int>((c * 255 + (m / 2)) / m);
}

// The product is taken in 64 bits, so 16384 x 16384 is seen as 268M pixels and refused, while
// 16384 x 4096 (exactly 64M) passes.
bool validPicture(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && static_cast<uint64_t>(w * h) <= kMaxPicturePixels;
}

}  // namespace

bool parseBmpInfoHeader(const uint8_t* p, size_t n, BmpHeader& h) {
    if (n < 12) return false;
    h = BmpHeader{};
    h.headerSize = le32(p);
    int planes;
    // The 12-byte core header has 16-bit sizes and 3-byte palette entries; compression stays 0.
    if (h.headerSize == 12) {
        h.width = le16(p + 4);
        h.height = static_cast<int16_t>(le16(p + 6));
        planes = le16(p + 8);
        h.bitCount = le16(p + 10);
        h.paletteEntrySize = 3;
    } else {
        // Sizes above 1024 bytes, or headers longer than the buffer, are refused before any field
        // past byte 12 is read.
        if (h.headerSize < 40 || h.headerSize > 1024 || n < h.headerSize) return false;
        h.width = static_cast<int32_t>(le32(p + 4));
        h.height = static_cast<int32_t>(le32(p + 8));
        planes = le16(p + 12);
        h.bitCount = le16(p + 14);
        h.compression = le32(p + 16);
        h.colorsUsed = le32(p + 32);
        // Headers of 52 bytes or more carry the three channel masks themselves.
        if (h.headerSize >= 52) {
            h.masks[0] = le32(p + 40);
            h.masks[1] = le32(p + 44);
            h.masks[2] = le32(p + 48);
        }
    }
    // INT32_MIN is refused because its negation, needed for top-down height, does not fit.
    if (planes != 1 || h.height == INT32_MIN) return false;
    int b = h.bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) return false;
    if (!validPicture(h.width, h.height < 0 ? -static_cast<int64_t>(h.height) : h.height)) return false;
    if (h.compression == 3) {
        if (b != 16 && b != 32) return false;
    } else if (h.compression != 0) {
        return false;  // run-length and embedded formats are not read
    }
    if (b <= 8) {
        // For example, an 8-bit header with colorsUsed 0 gets 256 entries.
        if (h.colorsUsed == 0) h.colorsUsed = 1u << b;  // 0 means the full table
        if (h.colorsUsed > (1u << b)) return false;
    } else if (h.colorsUsed > 256) {
        return false;
    }
    return true;
}

SurfacePtr readBmp(const uint8_t* data, size_t n) {
    // Requires the 14-byte file header, room for at least the 12-byte core header, and the "BM"
    // signature.
    if (n < 14 + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
    BmpHeader h;
    if (!parseBmpInfoHeader(data + 14, n - 14, h)) return nullptr;
    size_t at = 14 + h.headerSize;
    // A 40-byte header with bit fields keeps its three masks in the 12 bytes right after it.
    if (h.compression == 3 && h.headerSize == 40) {
        if (n < at + 12) return nullptr;
        h.masks[0] = le32(data + at);
        h.masks[1] = le32(data + at + 4);
        h.masks[2] = le32(data + at + 8);
        at += 12;
    }
    std::vector<uint32_t> pal;
    size_t palCount = h.colorsUsed;
    // palCount is at most 256, so this sum cannot overflow.
    if (at + palCount * h.paletteEntrySize > n) return nullptr;
    for (size_t i = 0; i < palCount; ++i) {
        const uint8_t* e = data + at + i * h.paletteEntrySize;
        // Entries are packed in the file's byte order (first byte lowest), the layout colorsUsed
        // quads use.
        pal.push_back(static_cast<uint32_t>(e[0] | (e[1] << 8) | (e[2] << 16)));
    }
    at += palCount * h.paletteEntrySize;
    uint32_t offBits = le32(data + 10);
    // The file's pixel offset is honoured only if it lies past the colour table and inside the
    // buffer; otherwise the pixels are taken to follow the table directly.
    if (offBits >= at && offBits < n) at = offBits;
    int32_t w = h.width, ht = h.height < 0 ? -h.height : h.height;
    size_t stride = dibStride(w, h.bitCount);
    // Dividing instead of multiplying stride by height keeps the size check free of overflow.
    if (stride == 0 || at > n || (n - at) / stride < static_cast<size_t>(ht)) return nullptr;
    auto out = makeSurface(w, ht, 24, true);
    if (!out) return nullptr;
    // A source view over the file's pixels to reuse the raw pixel accessors.
    Surface view;
    view.width = w;
    view.height = ht;
    view.bitCount = h.bitCount;
    view.topDown = h.height < 0;
    view.stride = stride;
    view.bits = const_cast<uint8_t*>(data + at);
    bool fields = h.compression == 3;
    // 16-bit pixels without bit fields use the 5-5-5 layout.
    if (h.bitCount == 16 && !fields) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
        fields = true;
    }
    // Whole rows for the common depths: 24 bits as they stand, 32 bits without their top byte,
    // 8 bits through the colour table (an index past it shows black).
    if (!fields && (h.bitCount == 8 || h.bitCount == 24 || h.bitCount == 32)) {
        // Zero-filled, so entries the file does not supply stay black.
        uint8_t table[256][3] = {};
        for (size_t i = 0; i < pal.size() && i < 256; ++i) {
            table[i][0] = static_cast<uint8_t>(pal[i]);
            table[i][1] = static_cast<uint8_t>(pal[i] >> 8);
            table[i][2] = static_cast<uint8_t>(pal[i] >> 16);
        }
        const auto width = static_cast<size_t>(w);
        for (int32_t y = 0; y < ht; ++y) {
            const uint8_t* s = view.row(y);
            uint8_t* d = out->row(y);
            if (h.bitCount == 24) {
                // 24-bit rows are copied byte for byte into the output rows.
                std::memcpy(d, s, 3 * width);
            } else if (h.bitCount == 32) {
                for (size_t x = 0; x < width; ++x, d += 3, s += 4) std::memcpy(d, s, 3);
            } else {
                for (size_t x = 0; x < width; ++x, d += 3) std::memcpy(d, table[s[x]], 3);
            }
        }
        return out;
    }
    // Every other layout (1 and 4 bits, 16 bits, bit fields) is decoded pixel by pixel.
    for (int32_t y = 0; y < ht; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t raw = view.getRaw(x, y);
            ColorRef c;
            if (h.bitCount <= 8) c = raw < pal.size() ? colorRefFromQuad(pal[raw]) : 0;
            else if (fields) c = rgb(channel(raw, h.masks[0]), channel(raw, h.masks[1]), channel(raw, h.masks[2]));
            else c = colorRefFromQuad(raw & 0xFFFFFF);
            out->setColor(x, y, c);
        }
    return out;
}

namespace {
// mgr must be the first member so the error-manager pointer libjpeg holds can be cast back to the
// whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};
// Replaces libjpeg's exiting error handler with a jump back to the caller's setjmp.
void jpegFail(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(e->jump, 1);
}
// Drops warnings and trace messages.
void jpegQuiet(j_common_ptr, int) {}
}  // namespace

SurfacePtr readJpeg(const uint8_t* data, size_t n) {
    // Checks the JPEG start-of-image marker.
    if (n < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    // Everything a jump must not lose lives behind a pointer set before setjmp.
    struct State {
        jpeg_decompress_struct cinfo;
        JpegError err;
        SurfacePtr out;
        std::vector<uint8_t> line;
    };
    auto st = std::make_unique<State>();
    jpeg_decompress_struct* cinfo = &st->cinfo;
    cinfo->err = jpeg_std_error(&st->err.mgr);
    st->err.mgr.error_exit = jpegFail;
    st->err.mgr.emit_message = jpegQuiet;
    // Nonzero only when jpegFail jumps back here.
    if (setjmp(st->err.jump)) {
        jpeg_destroy_decompress(cinfo);
        return nullptr;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(n));
    // The size is checked before decompression starts and before the surface is allocated.
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || !validPicture(cinfo->image_width, cinfo->image_height)) {
        jpeg_destroy_decompress(cinfo);
        return nullptr;
    }
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    st->out = makeSurface(static_cast<int32_t>(cinfo->output_width), static_cast<int32_t>(cinfo->output_height), 24, true);
    // Refuses any output that is not three components per pixel.
    if (!st->out || cinfo->output_components != 3) {
        jpeg_destroy_decompress(cinfo);
        return nullptr;
    }
    st->line.resize(static_cast<size_t>(cinfo->output_width) * 3);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rowp = st->line.data();
        int32_t y = static_cast<int32_t>(cinfo->output_scanline);
        // A short read stops the loop; rows not yet read keep whatever the new surface started
        // with.
        if (jpeg_read_scanlines(cinfo, &rowp, 1) != 1) break;
        uint8_t* d = st->out->row(y);
        const uint8_t* l = st->line.data();
        for (size_t x = 0; x < cinfo->output_width; ++x) {
            // libjpeg gives R, G, B; each pixel is stored reversed as B, G, R.
            d[3 * x] = l[3 * x + 2];
            d[3 * x + 1] = l[3 * x + 1];
            d[3 * x + 2] = l[3 * x];
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return std::move(st->out);
}

bool encodeJpeg(int32_t width, int32_t height, JpegPixels pixels, int quality, const JpegRowSource& row,
                std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0 || !row) return false;
    // Everything a jump must not lose lives behind a pointer set before setjmp.
    struct State {
        jpeg_compress_struct cinfo;
        JpegError err;
        // Buffer allocated by libjpeg through jpeg_mem_dest; it is released with free.
        unsigned char* mem = nullptr;
        unsigned long size = 0;
    };
    auto st = std::make_unique<State>();
    jpeg_compress_struct* c = &st->cinfo;
    c->err = jpeg_std_error(&st->err.mgr);
    st->err.mgr.error_exit = jpegFail;
    st->err.mgr.emit_message = jpegQuiet;
    // After an error the buffer is freed and out is never touched.
    if (setjmp(st->err.jump)) {
        jpeg_destroy_compress(c);
        free(st->mem);
        return false;
    }
    jpeg_create_compress(c);
    jpeg_mem_dest(c, &st->mem, &st->size);
    c->image_width = static_cast<JDIMENSION>(width);
    c->image_height = static_cast<JDIMENSION>(height);
    c->input_components = pixels == JpegPixels::Rgb24 ? 3 : 4;
    // 32-bit rows are described to libjpeg as B, G, R plus one ignored byte.
    c->in_color_space = pixels == JpegPixels::Rgb24 ? JCS_RGB : JCS_EXT_BGRX;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(c, TRUE);
    // row is called once for each scanline, top to bottom, matching the header's contract.
    while (c->next_scanline < c->image_height) {
        // libjpeg does not write through its input rows.
        auto r = const_cast<JSAMPROW>(row(static_cast<int32_t>(c->next_scanline)));
        jpeg_write_scanlines(c, &r, 1);
    }
    jpeg_finish_compress(c);
    // out is written only after compression has finished.
    out.assign(st->mem, st->mem + st->size);
    jpeg_destroy_compress(c);
    free(st->mem);
    return true;
}

std::vector<uint8_t> writeJpeg(const Surface& s, int quality) {
    if (s.width <= 0 || s.height <= 0 || !s.bits) return {};
    // One line buffer is reused for every row, so each returned pointer stays valid only until the
    // next row is asked for, as encodeJpeg allows.
    std::vector<uint8_t> line(static_cast<size_t>(s.width) * 3);
    const auto rgbRow = [&](int32_t y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const ColorRef col = s.getColor(x, y);
            line[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(redOf(col));
            line[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(greenOf(col));
            line[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(blueOf(col));
        }
        return static_cast<const uint8_t*>(line.data());
    };
    std::vector<uint8_t> out;
    if (!encodeJpeg(s.width, s.height, JpegPixels::Rgb24, quality, rgbRow, out)) return {};
    return out;
}

SurfacePtr readPicture(const uint8_t* data, size_t n) {
    if (isSzdd(data, n)) {
        auto plain = szddExpand(data, n);
        // An SZDD inside an SZDD is refused, so the recursion goes at most one level deep.
        if (!plain || isSzdd(plain->data(), plain->size())) return nullptr;
        return readPicture(plain->data(), plain->size());
    }
    if (n >= 2 && data[0] == 'B' && data[1] == 'M') return readBmp(data, n);
    // Anything else is tried as JPEG; readJpeg refuses data without the start marker.
    return readJpeg(data, n);
}

SurfacePtr loadPictureFile(std::string_view windowsPath) {
    auto bytes = sys::readWholeFile(windowsPath);
    if (!bytes) return nullptr;
    return readPicture(bytes->data(), bytes->size());
}

std::vector<uint8_t> writeBmp24(const Surface& s) {
    size_t stride = dibStride(s.width, 24);
    // 54 is the 14-byte file header plus the 40-byte info header.
    size_t size = 54 + stride * static_cast<size_t>(s.height);
    std::vector<uint8_t> f(size, 0);
    auto put16 = [&](size_t at, uint32_t v) { f[at] = static_cast<uint8_t>(v); f[at + 1] = static_cast<uint8_t>(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(s.width));
    // A positive height marks the rows as bottom-up. Compression and colour-count fields stay 0
    // from the zero fill.
    put32(22, static_cast<uint32_t>(s.height));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<uint32_t>(stride * static_cast<size_t>(s.height)));
    for (int32_t y = 0; y < s.height; ++y) {
        // Rows are written flipped: with height 3, surface row 0 lands in stored row 2.
        uint8_t* r = f.data() + 54 + stride * static_cast<size_t>(s.height - 1 - y);
        for (int32_t x = 0; x < s.width; ++x) {
            ColorRef c = s.getColor(x, y);
            r[3 * x] = static_cast<uint8_t>(blueOf(c));
            r[3 * x + 1] = static_cast<uint8_t>(greenOf(c));
            r[3 * x + 2] = static_cast<uint8_t>(redOf(c));
        }
    }
    return f;
}

namespace {
// Icons (type 1) and cursors (type 2) share one layout; only cursors carry a hot spot.
bool readIconOrCursor(const uint8_t* data, size_t n, uint16_t type, CursorImage& out);
}  // namespace

bool readCursorFile(const uint8_t* data, size_t n, CursorImage& out) { return readIconOrCursor(data, n, 2, out); }
bool readIconFile(const uint8_t* data, size_t n, CursorImage& out) { return readIconOrCursor(data, n, 1, out); }

namespace {
bool readIconOrCursor(const uint8_t* data, size_t n, uint16_t type, CursorImage& out) {
    // Needs the 6-byte directory header and the first 16-byte entry; the reserved word must be 0,
    // the type must match, and the count must be nonzero.
    if (n < 6 + 16 || le16(data) != 0 || le16(data + 2) != type || le16(data + 4) == 0) return false;
    const uint8_t* e = data + 6;
    // The first entry gives the image's byte length at offset 8 and its file offset at offset 12.
    uint32_t bytes = le32(e + 8), offset = le32(e + 12);
    // Written as a subtraction so offset + bytes cannot wrap.
    if (offset >= n || bytes > n - offset) return false;
    BmpHeader h;
    if (!parseBmpInfoHeader(data + offset, bytes, h) || h.headerSize < 40 || h.compression != 0) return false;
    // The stored height covers the colour image and the AND mask, so the real height is half of
    // it.
    int32_t w = h.width, ht = h.height / 2;  // colour image and AND mask stacked
    if (h.height <= 0 || ht <= 0 || w > 256 || ht > 256) return false;
    size_t at = offset + h.headerSize;
    size_t palCount = h.bitCount <= 8 ? h.colorsUsed : 0;
    size_t xorStride = dibStride(w, h.bitCount), andStride = dibStride(w, 1);
    // Sizes are at most 256 and the table at most 256 entries, so this cannot overflow; the whole
    // image must lie inside the entry's byte range.
    size_t need = h.headerSize + palCount * 4 + (xorStride + andStride) * static_cast<size_t>(ht);
    if (need > bytes) return false;
    const uint8_t* pal = data + at;
    const uint8_t* xorBits = pal + palCount * 4;
    const uint8_t* andBits = xorBits + xorStride * static_cast<size_t>(ht);
    Surface xv, av;
    xv.width = av.width = w;
    xv.height = av.height = ht;
    xv.bitCount = h.bitCount;
    av.bitCount = 1;
    // Both the colour and mask rows are stored bottom-up.
    xv.topDown = av.topDown = false;
    xv.stride = xorStride;
    av.stride = andStride;
    xv.bits = const_cast<uint8_t*>(xorBits);
    av.bits = const_cast<uint8_t*>(andBits);
    out.width = w;
    out.height = ht;
    // Cursor hot spots come from entry bytes 4 and 6 and are clamped inside the image.
    out.hotX = type == 2 ? std::min<int32_t>(le16(e + 4), w - 1) : 0;
    out.hotY = type == 2 ? std::min<int32_t>(le16(e + 6), ht - 1) : 0;
    out.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(ht), 0);
    for (int32_t y = 0; y < ht; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t raw = xv.getRaw(x, y);
            uint32_t rgbq;
            // Palette entries are 4-byte quads; an index past the table gives black.
            if (h.bitCount <= 8) rgbq = raw < palCount ? le32(pal + 4 * raw) & 0xFFFFFF : 0;
            else if (h.bitCount == 16) rgbq = quadFromColorRef(xv.rawToColor(raw));
            else rgbq = raw & 0xFFFFFF;
            // A set AND-mask bit makes the pixel fully transparent.
            bool transparent = av.getRaw(x, y) != 0;
            uint32_t alpha = transparent ? 0u : 0xFFu;
            // A 32-bit image with a nonzero alpha byte uses that alpha instead of the mask.
            if (h.bitCount == 32 && (raw >> 24) != 0) alpha = raw >> 24;
            out.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = (alpha << 24) | rgbq;
        }
    return true;
}
}  // namespace

}  // namespace yx::gdi
