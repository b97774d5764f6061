// Fuzz target: arbitrary bytes as a stretch job's input file, run through the job itself
// (the header parse, any stored period table, the analysis, the synthesis and the output
// file). The last byte picks the factor: 0.25 .. 4 in steps of 0.25, or, for a value of
// 0 or 1 mod 17, the table mode with a table file (the input itself) or with plain
// resampling. A job that succeeds leaves an output whose header gives the length the job
// promises and whose file holds exactly that.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/stretch/stretch_job.h"
#include "fuzz/harness_files.h"

using namespace yx::stretch;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "stretch fuzz: %s\n", what);
        std::abort();
    }
}

uint32_t u32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    yx::fuzzing::harnessRoot("stretch_fuzz", {"c:\\stretch"});
    const char* src = "c:\\stretch\\in.wav";
    const char* dst = "c:\\stretch\\out.wav";
    yx::fuzzing::placeInput(src, data, size);
    if (yx::sys::fileExists(dst) && !yx::sys::deleteFile(dst)) yx::fuzzing::harnessFailed(dst);

    const int pick = data[size - 1] % 17;
    const float factor = pick <= 1 ? 0.0f : static_cast<float>(pick - 1) * 0.25f;
    const char* table = pick == 0 ? src : "c:\\stretch\\hql";
    const int r = runStretchJob(src, dst, factor, table);

    const auto in = parseWavInput(data, size);
    if (!in) {
        check(r == -1, "a file the parse refuses was stretched");
        return 0;
    }
    if (r != 0) return 0;
    const float f = pick <= 1 ? 16.0f / 15.0f : factor;
    const int64_t outOffset = in->dataChunkFound ? in->dataOffset : 44;
    const auto m = outputLength(in->length, f, outOffset);
    check(m.has_value(), "a job without an output length succeeded");
    const auto out = yx::sys::readWholeFile(dst);
    check(out && static_cast<int64_t>(out->size()) == outOffset + *m, "the output's size is not its header and data");
    check(out->size() >= 44 && (*out)[0] == 'R' && (*out)[1] == 'I', "the output lost its header");
    check(u32(out->data() + outOffset - 4) == static_cast<uint32_t>(*m), "the data size field is not the length");
    check(u32(out->data() + 4) == static_cast<uint32_t>(outOffset + *m - 8), "the RIFF size field is wrong");
    const JobReport rep = lastJobReport();
    check(rep.resampled == (pick == 1), "plain resampling taken or missed");
    return 0;
}
