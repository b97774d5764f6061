/*
 * Exports the C entry point Stretcher, which passes its arguments straight to runStretchJob and
 * returns that job's 0 or -1.
 */
#include "engine/stretch/stretcher.h"

#include "engine/stretch/stretch_job.h"

extern "C" YX_ENGINE_API int Stretcher(const char* srcWav, const char* dstWav, float factor,
                                       const char* tableFile) {
    return yx::stretch::runStretchJob(srcWav, dstWav, factor, tableFile);
}
