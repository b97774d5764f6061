// The engine's small services: sample lengths, free space, the dither brush, the
// uninstall entry, and the WAV <-> .zul converters.
#include "engine/codec/sample_file.h"
#include "engine/engine.h"

namespace yx::engine {
namespace {

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Rilo Yaxo3";
// Largest source the converters read into memory.
constexpr size_t kMaxConvertBytes = size_t(1) << 31;

}  // namespace

int32_t Engine::waveLength(std::string_view fileName) {
    uint64_t size = 0;
    auto head = platform_.readFileHead(fileName, kWaveHeadBytes, &size);
    if (!head) return 0;
    return waveLengthFromHead(*head, int64_t(size));
}

int32_t Engine::waveLengthInContainer(int32_t handle, int32_t offset, int32_t length) {
    if (handle == 0 || handle == -1 || offset < 0) return 0;
    std::vector<uint8_t> head(kWaveHeadBytes);
    // Positional read: the host reads the same archive through this handle.
    const int64_t got = platform_.readAt(handle, uint64_t(offset), head.data(), head.size());
    if (got < int64_t(kWaveHeadBytes)) return 0;
    return waveLengthFromHead(head, length);
}

int32_t Engine::freeMegabytes(int32_t drive) {
    if (drive < 0 || drive > 25) return 0;
    return platform_.freeMegabytes(drive);
}

int32_t Engine::createDitherBrush() {
    if (brushExists_) return 0;
    // 8 x 8 checkerboard, rows padded to 16 bits.
    uint8_t rows[16] = {};
    for (int y = 0; y < 8; ++y) rows[2 * y] = (y % 2 == 0) ? 0xAA : 0x55;
    const int32_t bitmap = platform_.createMonoBitmap(8, 8, rows);
    if (bitmap == 0) return 0;
    const int32_t brush = platform_.createPatternBrush(bitmap);
    if (brush == 0) {
        platform_.deleteDrawingObject(bitmap);
        return 0;
    }
    brushBitmap_ = bitmap;
    brush_ = brush;
    brushExists_ = true;
    return brush;
}

int32_t Engine::deleteDitherBrush() {
    if (brushExists_) {
        platform_.deleteDrawingObject(brush_);
        platform_.deleteDrawingObject(brushBitmap_);
        brush_ = brushBitmap_ = 0;
        brushExists_ = false;
    }
    return 1;
}

int32_t Engine::registerUninstall(std::string_view command, std::string_view displayName) {
    // Only our own registry store is written; nothing here runs the stored command.
    if (!platform_.registryCreateKey(kUninstallKey, " ")) return 0;
    const bool ok = platform_.registrySetString(kUninstallKey, "DisplayName", displayName) &&
                    platform_.registrySetString(kUninstallKey, "UninstallString", command);
    return ok ? 1 : 0;
}

int32_t Engine::deleteUninstall() {
    platform_.registryDeleteKey(kUninstallKey);
    return 1;
}

int32_t Engine::wavToZulFile(std::string_view wavName, std::string_view zulName) {
    uint64_t size = 0;
    auto image = platform_.readFileHead(wavName, kMaxConvertBytes, &size);
    if (!image) return 0;
    std::vector<uint8_t> zul;
    if (!wavToZul(*image, zulName, zul)) return 0;  // not a PCM WAV: the target is untouched
    return platform_.writeFileAtomic(zulName, zul) ? 1 : 0;
}

bool Engine::zulToWavFile(std::string_view zulName, std::string_view wavName) {
    uint64_t size = 0;
    auto image = platform_.readFileHead(zulName, kMaxConvertBytes, &size);
    if (!image) return false;
    std::vector<uint8_t> wav;
    return zulToWav(*image, wav) && platform_.writeFileAtomic(wavName, wav);
}

}  // namespace yx::engine
