#include "engine/stretch/stretch_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "engine/stretch/period_stream.h"
#include "engine/stretch/stretch_analysis.h"
#include "engine/stretch/stretch_core.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace yx::stretch {
namespace {

constexpr int64_t kHeaderBytes = 200;
constexpr int64_t kChunkSamples = 32768;  // samples made and written at a time

uint32_t u32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
bool tagAt(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

std::mutex& jobLock() {
    static std::mutex m;
    return m;
}
JobReport& report() {
    static JobReport r;
    return r;
}

// A mapping that is released on every way out.
struct MappedFile {
    sys::Mapping map;
    ~MappedFile() {
        if (map.id) sys::unmap(map);
    }
};

// The output file's handle, closed on every way out.
struct OutputFile {
    sys::FileHandle handle = 0;
    void close() {
        if (handle) sys::fileClose(handle);
        handle = 0;
    }
    ~OutputFile() { close(); }
};

// Analysis of a sample without a stored table: periods, then attack marking. A working
// array that cannot be had leaves its step out (blocks of 1000, or no marking), as a scratch
// file that cannot be made would.
void analyse(const int16_t* x, int32_t n, float factor, std::vector<int16_t>& table, std::vector<int32_t>& attacks,
             JobReport& rep) {
    StretchAnalysis a = analyseForStretch(x, n, attacksKeptOnceAt(factor));
    if (!a.analysed) return;
    table.swap(a.table);
    attacks.swap(a.attacks);
    rep.analysed = true;
    rep.markShare = a.markShare;
}

void tellIfRefused(const char* what, std::string_view path, int error) {
    if (sys::refusedBeneath(error))
        sys::debugLog(std::string("stretch: ") + what + " not used, it is reached through a link or a name leading out of " +
                      "its folder: " + std::string(path));
}

// The table file is named from elsewhere, as a sample is: read beneath its drive's folder,
// never out through a link. A file that cannot be read gives nothing.
std::optional<std::vector<uint8_t>> readTableFile(std::string_view path) {
    const sys::FileHandle h = sys::fileOpenWithinDrive(path, sys::kShareReadWrite);
    if (h == 0) {
        tellIfRefused("period table", path, errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(sys::fileSize(h).value_or(0)));
    const int64_t got = bytes.empty() ? 0 : sys::fileReadAt(h, 0, bytes.data(), bytes.size());
    sys::fileClose(h);
    if (got != static_cast<int64_t>(bytes.size())) return std::nullopt;
    return bytes;
}

// The output, created or emptied beneath its own folder: a link standing at its name is
// refused, never written through (what it names stays as it was).
sys::FileHandle createOutput(std::string_view path) {
    const std::optional<std::string> full = sys::absoluteWindowsPath(path);
    if (!full) return 0;
    const sys::FileHandle h = sys::fileOpenBeneath(sys::folderOf(*full), *full, sys::kWrite,
                                                   sys::kShareRead, sys::Disposition::CreateAlways);
    if (h == 0) {
        const int error = errno;
        tellIfRefused("output", path, error);
        errno = error;  // for the caller, after the log's own file calls
    }
    return h;
}

int runJob(const char* srcWav, const char* dstWav, float factor, const char* tableFile) {
    JobReport& rep = report();
    rep = JobReport{};
    if (!srcWav || !*srcWav || !dstWav || !*dstWav) return -1;

    MappedFile input;
    // The source is a sample of the library: read beneath its drive's folder, never out
    // through a link.
    input.map = sys::mapReadOnlyWithinDrive(srcWav);
    if (!input.map.id) {
        if (sys::refusedBeneath(errno))
            sys::debugLog(std::string("stretch: sample not read, it is reached through a link or a name leading out "
                                      "of its drive's folder: ") + srcWav);
        return -1;
    }
    const uint8_t* file = input.map.data;
    const size_t fileSize = input.map.size;
    const auto in = parseWavInput(file, fileSize);
    if (!in) return -1;
    const int32_t n = static_cast<int32_t>(in->length / 2);

    const bool factorMode = static_cast<double>(factor) > 0.1;
    const float f = factorMode ? factor : 16.0f / 15.0f;
    const int64_t outOffset = in->dataChunkFound ? in->dataOffset : 44;
    const auto m = outputLength(in->length, f, outOffset);
    if (!m) return -1;

    auto stored = storedPeriodTable(file, fileSize, *in);
    const bool hasStoredTable = stored.has_value();
    std::vector<int16_t> table = hasStoredTable ? std::move(*stored) : blockTable(n);

    // Samples at an odd offset cannot be read as 16-bit values in place.
    std::vector<int16_t> aligned;
    const int16_t* x = nullptr;
    if (in->dataOffset % 2 == 0) {
        x = reinterpret_cast<const int16_t*>(file + in->dataOffset);
    } else {
        aligned.resize(static_cast<size_t>(n));
        // No samples: the empty vector has no buffer to copy into.
        if (n > 0) std::memcpy(aligned.data(), file + in->dataOffset, static_cast<size_t>(n) * 2);
        x = aligned.data();
    }

    bool resample = false;
    std::vector<int32_t> attacks;
    if (factorMode) {
        if (!hasStoredTable) analyse(x, n, factor, table, attacks, rep);
    } else {
        const std::string tablePath = tableFile ? tableFile : "";
        if (namesPlainResampling(tablePath)) {
            resample = true;
        } else if (auto bytes = readTableFile(tablePath); bytes && bytes->size() >= 2) {
            table.resize(bytes->size() / 2);
            std::memcpy(table.data(), bytes->data(), table.size() * 2);
        }
    }
    rep.resampled = resample;
    rep.tableEntries = table.size();
    rep.table = table;
    rep.attacks = attacks;

    // The header first, then the samples a chunk at a time: written, not stored through a
    // mapping of the new file (every page of which faulted in and was cleaned again on the
    // flush), and a full disk is a failed write rather than a fault.
    std::vector<uint8_t> header(static_cast<size_t>(outOffset));
    if (in->dataChunkFound) {
        std::memcpy(header.data(), file, static_cast<size_t>(in->dataOffset));
        put32(header.data() + 4, static_cast<uint32_t>(in->dataOffset + *m - 8));
        put32(header.data() + in->dataOffset - 4, static_cast<uint32_t>(*m));
    } else {
        // The input had no "data" chunk to copy from: the canonical header, mono 16 bits.
        const wav::CanonicalHeader canonical =
            wav::canonicalHeader(wav::pcmFormat(static_cast<uint32_t>(in->rate), 1, 16), static_cast<uint32_t>(*m));
        std::memcpy(header.data(), canonical.data(), canonical.size());
    }
    const int64_t wanted = *m / 2;
    std::vector<int16_t> chunk(static_cast<size_t>(std::min<int64_t>(wanted, kChunkSamples)));
    std::vector<int16_t> resampled;
    if (resample) {
        resampled.resize(static_cast<size_t>(wanted));
        resampleBy16To15(x, n, resampled.data(), wanted);
    }
    PeriodStream stream;
    stream.setFactor(f);
    stream.setSource(x, n, table.data(), static_cast<int32_t>(table.size()));
    stream.setAttacks(attacks.data(), static_cast<int32_t>(attacks.size()));

    // Refused when the output is the input itself (the input's mapping keeps it from being
    // cut), a folder that is missing, a read-only file or a link.
    const bool existed = sys::fileExists(dstWav);
    OutputFile output{createOutput(dstWav)};
    if (!output.handle) {
        if (!existed && !sys::refusedBeneath(errno)) sys::deleteFile(dstWav);
        return -1;
    }
    bool written = sys::fileWrite(output.handle, header.data(), header.size()) == static_cast<int64_t>(header.size());
    for (int64_t done = 0; written && done < wanted;) {
        const int32_t a = static_cast<int32_t>(std::min<int64_t>(wanted - done, kChunkSamples));
        const int16_t* from = resampled.data() + done;
        if (!resample) {
            from = chunk.data();
            written = stream.pull(chunk.data(), a, false) == 0;  // its staging could not grow
        }
        const size_t bytes = static_cast<size_t>(a) * sizeof(int16_t);
        written = written && sys::fileWrite(output.handle, from, bytes) == static_cast<int64_t>(bytes);
        done += a;
    }
    // On the disk before the job reports success, as its callers then read or keep it.
    written = written && sys::fileFlush(output.handle);
    output.close();
    if (!written) {
        sys::deleteFile(dstWav);
        return -1;
    }
    return 0;
}

}  // namespace

std::optional<WavInput> parseWavInput(const uint8_t* file, size_t size) {
    const int64_t avail = std::min<int64_t>(static_cast<int64_t>(size), kHeaderBytes);
    if (!file || avail < 44) return std::nullopt;
    // The fields where the canonical header has them, whatever the chunk walk below finds.
    const wav::Format f = wav::decodeFormat(std::span<const uint8_t, 16>(file + wav::kFormatOffset, 16));
    if (file[0] != 'R' || file[1] != 'I' || f.formatTag != wav::kFormatPcm) return std::nullopt;
    WavInput in;
    int64_t length = u32(file + wav::kRiffSizeOffset);
    int64_t c = u16(file + 16);
    if (c < 16 || c > 64) c = 16;
    in.dataOffset = c + 28;
    for (int64_t h = c + 20; h <= c + 98 && h + 8 <= avail; h += 2) {
        if (!tagAt(file + h, "data")) continue;
        in.dataOffset = h + 8;
        in.dataChunkFound = true;
        const int64_t n = u32(file + h + 4);
        if (3 * n > length && n > 1000 && n + 9000 > length && n < length) length = n;
        break;
    }
    if (f.channels == 2 || f.bitsPerSample == 8) return std::nullopt;  // stereo or 8-bit
    const uint16_t rate = static_cast<uint16_t>(f.sampleRate);  // the low word only, as the converter reads it
    in.rate = (rate == 11025 || rate == 22050) ? rate : 44100;
    // The length is held to what the file holds, in whole samples.
    const int64_t held = std::max<int64_t>(static_cast<int64_t>(size) - in.dataOffset, 0);
    in.length = std::min(length, held) & ~int64_t{1};
    return in;
}

std::optional<std::vector<int16_t>> storedPeriodTable(const uint8_t* file, size_t size, const WavInput& in) {
    const int64_t at = in.dataOffset + in.length;
    const int64_t total = static_cast<int64_t>(size);
    if (at + 40 > total) return std::nullopt;
    const uint8_t* p = file + at;
    if (!tagAt(p, "LIST") || !tagAt(p + 8, "INFO") || !tagAt(p + 12, "ICMT") || !tagAt(p + 20, "Yaxo"))
        return std::nullopt;
    const int64_t s = u32(p + 16);
    if (s < 21) return std::nullopt;
    const int64_t count = (s - 20) / 2;
    // Only a table that lies inside the file is taken.
    if (count == 0 || at + 40 + 2 * count > total) return std::nullopt;
    std::vector<int16_t> table(static_cast<size_t>(count));
    std::memcpy(table.data(), p + 40, static_cast<size_t>(count) * 2);
    return table;
}

bool namesPlainResampling(std::string_view tableFile) {
    size_t cut = tableFile.rfind('\\');
    if (cut == std::string_view::npos) cut = tableFile.rfind('/');
    const std::string_view name = cut == std::string_view::npos ? tableFile : tableFile.substr(cut + 1);
    if (name.size() < 3) return false;
    const char a = name[0], c = name[2];
    return (a == 'h' || a == 'H') && (c == 'l' || c == 'L' || c == 'd' || c == 'D');
}

void resampleBy16To15(const int16_t* x, int32_t n, int16_t* out, int64_t count) {
    int64_t j = 0;
    float u = 0.0f;
    const float step = 15.0f / 16.0f;
    for (int64_t i = 0; i < count; ++i) {
        if (j < static_cast<int64_t>(n) - 1)
            out[i] = static_cast<int16_t>((1.0f - u) * x[j] + u * x[j + 1]);
        else
            out[i] = n > 0 ? x[n - 1] : 0;
        u += step;
        while (u >= 1.0f) {
            u -= 1.0f;
            ++j;
        }
    }
}

std::optional<int64_t> outputLength(int64_t length, float f, int64_t dataOffset) {
    const double m = std::trunc(static_cast<double>(length) * static_cast<double>(f) + 0.5);
    // The RIFF size field (data offset + M - 8) must stay a 32-bit value.
    if (!std::isfinite(m) || m < 0.0 || m > 4294967295.0 - static_cast<double>(dataOffset))
        return std::nullopt;
    return static_cast<int64_t>(m) & ~int64_t{1};
}

int runStretchJob(const char* srcWav, const char* dstWav, float factor, const char* tableFile) {
    std::lock_guard lock(jobLock());
    try {
        return runJob(srcWav, dstWav, factor, tableFile);
    } catch (...) {
        // Only an allocation can fail here; every mapping has been released on the way out.
        return -1;
    }
}

JobReport lastJobReport() {
    std::lock_guard lock(jobLock());
    return report();
}

}  // namespace yx::stretch
