/*
 * Turns files the host names into colour tables, a picture layer and a blend mask, then uses them
 * on the frame. Colour tables take whole three-byte entries from files read up to a fixed byte
 * limit. Pictures and masks are read whole by readPictureFile, up to kMaxPictureFileBytes.
 * loadPicture fits and bilinearly resamples a picture into buffer C and records its size in the
 * layer, which is what layPictureOver later centres over frame A. loadBlendMask fills the mask
 * that blendFrame needs; with a mask smaller than the frame, blendFrame leaves the output
 * untouched.
 */
#include "visualiser/core/pictures.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/gui/draw/image_io.h"
#include "platform/sys/files.h"

namespace yx::vis {

namespace {

enum class ColourFileOutcome { Read, CannotOpen, ReadFailed };

struct ColourFileRead {
    ColourFileOutcome outcome = ColourFileOutcome::Read;
    int64_t bytesRead = 0;
};

// Reads at most `limit` bytes into bytes.
ColourFileRead readColourFile(const std::string& path, int limit, std::vector<uint8_t>& bytes) {
    // The file is opened for reading while other handles may still read or write it.
    const sys::FileHandle h = sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!h) return {ColourFileOutcome::CannotOpen};
    // The buffer is zeroed up to the limit, so bytes past the end of a short file stay 0; only
    // bytesRead says how many are real.
    bytes.assign(size_t(limit), 0);
    int64_t total = 0;
    // fileRead may return fewer bytes than asked, so reads repeat until the limit, end of file (0)
    // or an error.
    while (total < limit) {
        const int64_t n = sys::fileRead(h, bytes.data() + total, size_t(limit - total));
        // On a failed read the handle is closed before returning, and the table is left as it was.
        if (n < 0) {
            sys::fileClose(h);
            return {ColourFileOutcome::ReadFailed};
        }
        if (n == 0) break;
        total += n;
    }
    sys::fileClose(h);
    return {ColourFileOutcome::Read, total};
}

void fillTable(ColourTable& table, const std::vector<uint8_t>& bytes, int64_t n) {
    // Only whole three-byte entries count, capped by the table size: 768 bytes give 256 entries,
    // 770 bytes also give 256, and 5 bytes give 1.
    const int64_t entries = std::min<int64_t>(n / 3, int64_t(table.entries.size()));
    for (int64_t i = 0; i < entries; ++i)
        table.entries[size_t(i)] = pixelOf(bytes[size_t(3 * i)], bytes[size_t(3 * i + 1)], bytes[size_t(3 * i + 2)]);
    // The count becomes the number of entries read, so a short file shortens the table and an
    // empty file gives count 0.
    table.count = static_cast<int>(entries);
}

// `reports` controls only the open-failure message; a read error always sets kMessageColourRead.
void loadTable(const std::string& path, int limit, bool reports, ColourTable& table, std::string& message) {
    std::vector<uint8_t> bytes;
    const ColourFileRead read = readColourFile(path, limit, bytes);
    if (read.outcome == ColourFileOutcome::CannotOpen) {
        if (reports) message = kMessageColourOpen;
        return;  // the default stays, with its full count
    }
    if (read.outcome == ColourFileOutcome::ReadFailed) {
        message = kMessageColourRead;
        return;
    }
    fillTable(table, bytes, read.bytesRead);
}

}  // namespace

void loadColourSet(const std::string& baseName, bool withLights, ColourTables& tables, std::string& message) {
    // Each table is reset to its default first, so nothing from an earlier set remains; an empty
    // base name keeps only the defaults.
    const ColourTables defaults;
    tables.spectrum = defaults.spectrum;
    tables.oscilloscope = defaults.oscilloscope;
    if (baseName.empty()) return;
    // A missing spectrum file keeps its default silently; its count is always the full 256.
    loadTable(baseName + "_spec.act", kSpectrumFileBytes, false, tables.spectrum, message);
    // The spectrum table always counts its full kSpectrumEntries, so entries a short file did not
    // reach keep their default colours.
    tables.spectrum.count = kSpectrumEntries;
    loadTable(baseName + "_oszi.act", kTableFileBytes, true, tables.oscilloscope, message);
    // Without lights the light tables are neither reset nor loaded and keep their current
    // contents.
    if (!withLights) return;
    for (int j = 0; j < 4; ++j) {
        tables.lights[j] = defaults.lights[j];
        loadTable(baseName + "_l" + char('0' + j) + ".act", kTableFileBytes, true, tables.lights[j], message);
    }
}

PictureFit fitPicture(int w, int h, int pw, int ph) {
    PictureFit fit;
    // The fit divides by each side - 1: a side below 2 shows no picture.
    if (w < 2 || h < 2 || pw < 2 || ph < 2) return fit;
    // The ratios compare picture to frame per side in 1/4096. For a 640 x 480 frame and a 1024 x
    // 768 picture they are 6558 (height) and 6557 (width), so the height side limits the fit.
    const int64_t heightRatio = int64_t(ph - 1) * 4096 / (h - 1), widthRatio = int64_t(pw - 1) * 4096 / (w - 1);
    const bool widthLimits = heightRatio < widthRatio;
    // The limiting frame side (minus 1) times 2700/4096, rounded: (479 * 2700 + 2048) / 4096 = 316
    // in the example.
    const int64_t target = ((int64_t(widthLimits ? w : h) - 1) * 2700 + 2048) / 4096;
    if (target < 1) return fit;
    // The step is source pixels per output pixel in 1/4096: 767 * 4096 / 316 = 9941, giving a
    // fitted size of 421 x 316.
    fit.step = int64_t(widthLimits ? pw - 1 : ph - 1) * 4096 / target;
    if (fit.step < 1) return fit;
    // The other side follows from the same step and is capped at the frame size.
    fit.width = static_cast<int>(std::min<int64_t>(w, int64_t(pw - 1) * 4096 / fit.step));
    fit.height = static_cast<int>(std::min<int64_t>(h, int64_t(ph - 1) * 4096 / fit.step));
    return fit;
}

namespace {

// A picture file's bytes, nullopt when it cannot be opened or is longer than the limit
// (read in blocks up to one byte past it, whatever size the file claims). `refusedAsLink`
// says whether an open beneath `folder` failed because of a link.
std::optional<std::vector<uint8_t>> readPictureFile(const std::string& path, const std::string& folder,
                                                    bool& refusedAsLink) {
    // Cleared first, so a later load reports no refusal left over from an earlier one.
    refusedAsLink = false;
    if (path.empty()) return std::nullopt;
    const sys::FileHandle f =
        folder.empty()
            ? sys::fileOpen(path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting)
            : sys::fileOpenBeneath(folder, path, sys::kRead, sys::kShareReadWrite, sys::Disposition::OpenExisting);
    if (!f) {
        // errno is read straight after the failed open, and only an open beneath a folder can
        // count as refused.
        refusedAsLink = !folder.empty() && sys::refusedBeneath(errno);
        return std::nullopt;
    }
    constexpr size_t kBlock = size_t(1) << 16;
    std::vector<uint8_t> bytes;
    for (;;) {
        const size_t have = bytes.size();
        // Each read asks for at most what brings the total to the limit plus one, so an over-long
        // file shows without being read to its end.
        const size_t want = std::min(kBlock, kMaxPictureFileBytes + 1 - have);
        bytes.resize(have + want);
        const int64_t n = sys::fileRead(f, bytes.data() + have, want);
        // A negative read counts as zero bytes, which also makes it a short read that ends the
        // loop.
        bytes.resize(have + size_t(std::max<int64_t>(n, 0)));
        if (n < int64_t(want) || bytes.size() > kMaxPictureFileBytes) break;
    }
    sys::fileClose(f);
    if (bytes.size() > kMaxPictureFileBytes) return std::nullopt;
    return bytes;
}

}  // namespace

bool loadPicture(const std::string& path, const FrameView& c, PictureLayer& layer, std::string& message,
                 const std::string& folder) {
    bool refused = false;
    const auto bytes = readPictureFile(path, folder, refused);
    // The layer names the refused path, or is cleared, before any other outcome, so it always
    // reflects this load.
    layer.refusedAsLink = refused ? path : std::string();
    if (!bytes) return false;  // cannot be opened (or too long): nothing happens
    const gdi::SurfacePtr picture = gdi::readPicture(bytes->data(), bytes->size());
    if (!picture) {
        message = kMessagePicture;
        return false;
    }
    const PictureFit fit = fitPicture(c.width, c.height, picture->width, picture->height);
    // An unfitting picture returns false without a message, and buffer C and the layer size stay
    // as they were.
    if (!fit.fits()) return false;
    const gdi::Surface& p = *picture;
    // Coordinates are clamped to the last column and row, so the right and bottom neighbours at an
    // edge repeat the edge pixel.
    const auto source = [&](int64_t x, int64_t y) {
        return p.getRaw(int32_t(std::min<int64_t>(x, p.width - 1)), int32_t(std::min<int64_t>(y, p.height - 1)));
    };
    for (int y = 0; y < fit.height; ++y) {
        const int64_t sy = int64_t(y) * fit.step;
        // The source position splits into a whole pixel and a 1/4096 fraction: with step 9941,
        // output row 1 reads source row 2 at fraction 1749.
        const int64_t y0 = sy >> 12, fy = sy & 4095;
        for (int x = 0; x < fit.width; ++x) {
            const int64_t sx = int64_t(x) * fit.step;
            const int64_t x0 = sx >> 12, fx = sx & 4095;
            const uint32_t q[4] = {source(x0, y0), source(x0 + 1, y0), source(x0, y0 + 1), source(x0 + 1, y0 + 1)};
            uint32_t out = 0;
            // Shifts 0, 8 and 16 cover the three low channels; the top byte of each output pixel
            // stays 0.
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto ch = [&](int i) { return int64_t((q[i] >> shift) & 255); };
                const int64_t top = ch(0) * (4096 - fx) + ch(1) * fx, bottom = ch(2) * (4096 - fx) + ch(3) * fx;
                // The four weights sum to 4096 * 4096 = 2^24, so shifting by 24 brings the result
                // back to 0..255.
                out |= uint32_t(((top * (4096 - fy) + bottom * fy) >> 24) & 255) << shift;
            }
            c.at(x, y) = out;
        }
    }
    // The layer size changes only after a successful resample.
    layer.width = fit.width;
    layer.height = fit.height;
    return true;
}

void layPictureOver(const FrameView& a, const FrameView& c, const PictureLayer& layer) {
    const int w = std::min(layer.width, a.width), h = std::min(layer.height, a.height);
    // The picture is clipped to frame A and centred: a 421-pixel-wide layer in a 640-wide frame
    // starts at column 109.
    const int ox = (a.width - w) / 2, oy = (a.height - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& d = a.at(ox + x, oy + y);
            const uint32_t s = c.at(x, y);
            d = pixelOf(std::max(redOfPixel(d), redOfPixel(s)), std::max(greenOfPixel(d), greenOfPixel(s)),
                        std::max(blueOfPixel(d), blueOfPixel(s)));
        }
}

bool loadBlendMask(const std::string& path, int w, int h, std::vector<uint8_t>& mask, std::string& message) {
    bool refused = false;  // a mask is the host's own file, never read beneath a folder
    const auto bytes = readPictureFile(path, {}, refused);
    if (!bytes) return false;
    gdi::BmpHeader header;
    // The info header follows the 14-byte file header; the bit depth is checked before decoding,
    // so any depth other than 24 gets the depth message.
    if (bytes->size() < 14 || !gdi::parseBmpInfoHeader(bytes->data() + 14, bytes->size() - 14, header) ||
        header.bitCount != 24) {
        message = kMessageMaskDepth;
        return false;
    }
    const gdi::SurfacePtr picture = gdi::readBmp(bytes->data(), bytes->size());
    if (!picture) {
        message = kMessageMaskDepth;
        return false;
    }
    // A size mismatch only sets the message; the mask is still loaded where picture and frame
    // overlap.
    if (picture->width != w || picture->height != h) message = kMessageMaskSize;
    // The file's rows run bottom-up and the frame's top-down: frame row y takes the file's
    // row (height - 1 - y), which is the reader's visual row y.
    mask.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    for (int y = 0; y < std::min(h, picture->height); ++y)
        for (int x = 0; x < std::min(w, picture->width); ++x)
            mask[size_t(y) * size_t(w) + size_t(x)] = uint8_t(picture->getRaw(x, y) & 255);
    return true;
}

void blendFrame(const FrameView& a, const FrameView& b, const std::vector<uint8_t>& mask, const uint8_t* background,
                int32_t backgroundRowBytes) {
    // A mask smaller than the frame leaves b unchanged.
    if (mask.size() < size_t(a.width) * size_t(a.height)) return;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int m = mask[size_t(y) * size_t(a.width) + size_t(x)];
            const uint32_t f = a.at(x, y);
            uint32_t bg = 0;
            if (background) {
                // Background rows are three bytes per pixel with the caller's row stride; bytes 2,
                // 1 and 0 supply red, green and blue.
                const uint8_t* px = background + size_t(y) * size_t(backgroundRowBytes) + 3 * size_t(x);
                bg = pixelOf(px[2], px[1], px[0]);
            }
            // 255 and 0 copy exactly: the general formula at 255 would give (f * 255 + bg) / 256,
            // slightly less than f.
            if (m == 255) {
                b.at(x, y) = f;
            } else if (m == 0) {
                b.at(x, y) = bg;
            } else {
                // Each channel is weighted m/256 against the background: at m = 128 it is the
                // truncated average of the two.
                const auto ch = [&](int fc, int bc) { return (fc * m + bc * (256 - m)) / 256; };
                b.at(x, y) = pixelOf(ch(redOfPixel(f), redOfPixel(bg)), ch(greenOfPixel(f), greenOfPixel(bg)),
                                     ch(blueOfPixel(f), blueOfPixel(bg)));
            }
        }
}

}  // namespace yx::vis
