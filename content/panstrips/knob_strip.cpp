/*
 * Renders pan-knob frames and packs them into one BMP strip. knobAt gives the colour of a single
 * point: pointer, cap, ring or ground. knobFrame averages 4×4 such samples per pixel for one
 * pointer angle, knobStripFile copies every frame into a tall surface and encodes it, and
 * writeKnobStrip puts those bytes on disk through a sibling file. Each entry point checks
 * knobStripSizeValid first, so sizes outside the range give null, empty or false rather than
 * partial output.
 */
#include "content/panstrips/knob_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/image_io.h"

namespace yx::content {
namespace {

constexpr int kSamples = 4;  // per axis, for smooth edges
// The pointer travels 270 degrees centred on straight up, from -135° at frame 0 to +135° at the
// last frame.
constexpr double kSweep = 270.0 * std::numbers::pi / 180.0;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kGround{48, 52, 58};
constexpr Rgb kRing{150, 156, 166};
constexpr Rgb kCap{86, 92, 102};
constexpr Rgb kPointer{240, 196, 64};

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    // t projects the point onto the segment and is clamped, so points past either end measure to
    // the nearest endpoint.
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// The colour at one point of a knob whose pointer stands at `angle` (0 = straight up).
Rgb knobAt(double x, double y, double size, double angle) {
    const double c = size / 2, radius = size * 0.45;
    const double d = std::hypot(x - c, y - c);
    const double tipX = c + std::sin(angle) * radius * 0.9, tipY = c - std::cos(angle) * radius * 0.9;
    // This test comes first so the pointer is drawn over cap and ring; its half-width is 6% of the
    // frame.
    if (distanceToSegment(x, y, c, c, tipX, tipY) <= size * 0.06) return kPointer;
    // The cap fills the inner 80% of the radius and the ring the outer 20%; anything beyond is
    // ground.
    if (d <= radius * 0.8) return kCap;
    if (d <= radius) return kRing;
    return kGround;
}

}  // namespace

bool knobStripSizeValid(int frames, int frameSize) {
    // Total rows must stay within 32767: 127 × 256 = 32512 passes, while 128 × 256 = 32768 fails.
    return frames >= 1 && frames <= 1000 && frameSize >= 8 && frameSize <= 256 &&
           static_cast<int64_t>(frames) * frameSize <= 32767;
}

gdi::SurfacePtr knobFrame(int frame, int frames, int frameSize) {
    if (!knobStripSizeValid(frames, frameSize) || frame < 0 || frame >= frames) return nullptr;
    gdi::SurfacePtr s = gdi::makeSurface(frameSize, frameSize, 32);
    if (!s) return nullptr;
    // position runs 0..1 across the frames, and a single frame sits at 0.5, the centre. Example:
    // with 61 frames, frame 15 gives 0.25, so the angle is (0.25 - 0.5) × 270° = -67.5°.
    const double position = frames == 1 ? 0.5 : static_cast<double>(frame) / (frames - 1);
    const double angle = (position - 0.5) * kSweep;
    for (int y = 0; y < frameSize; ++y)
        for (int x = 0; x < frameSize; ++x) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Sample points sit at the centres of a 4×4 grid inside the pixel (offsets
                    // 0.125, 0.375, 0.625, 0.875), and the mean of the 16 colours gives smooth
                    // edges.
                    const Rgb p = knobAt(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, frameSize, angle);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
                }
            constexpr double n = kSamples * kSamples;
            s->setColor(x, y, gdi::rgb(static_cast<int>(std::lround(sum.r / n)), static_cast<int>(std::lround(sum.g / n)),
                                       static_cast<int>(std::lround(sum.b / n))));
        }
    return s;
}

std::vector<uint8_t> knobStripFile(int frames, int frameSize) {
    if (!knobStripSizeValid(frames, frameSize)) return {};
    gdi::SurfacePtr strip = gdi::makeSurface(frameSize, frames * frameSize, 32);
    if (!strip) return {};
    for (int k = 0; k < frames; ++k) {
        gdi::SurfacePtr f = knobFrame(k, frames, frameSize);
        if (!f) return {};
        // Frame k fills rows k×frameSize to (k+1)×frameSize-1, so frame 0 is at the top.
        gdi::copySurface(*strip, 0, k * frameSize, *f, gdi::Rect{0, 0, frameSize, frameSize});
    }
    return gdi::writeBmp24(*strip);
}

bool writeKnobStrip(const std::string& nativePath, int frames, int frameSize) {
    const std::vector<uint8_t> bytes = knobStripFile(frames, frameSize);
    if (bytes.empty()) return false;
    const std::filesystem::path target(nativePath);
    std::string siblingName = target.filename().string();
    // The sibling is named ".name.new" in the same folder, e.g. "yaxo30a.bmp" becomes
    // ".yaxo30a.bmp.new".
    siblingName.insert(0, 1, '.');
    siblingName.append(".new");
    const std::filesystem::path sibling = target.parent_path() / siblingName;
    {
        std::ofstream out(sibling, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // close() runs before the check so that a failure while flushing counts too; on failure
        // the partial sibling is removed.
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(sibling, ec);
            return false;
        }
    }
    std::error_code ec;
    // Replaces the target with the finished sibling; a rename error makes the call return false.
    std::filesystem::rename(sibling, target, ec);
    return !ec;
}

}  // namespace yx::content
