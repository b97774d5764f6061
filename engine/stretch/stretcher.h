// The engine's time-stretch export. Works without AInit.
//
// Stretcher(srcWav, dstWav, factor, tableFile): srcWav is a mono 16-bit PCM WAV file, dstWav
// the WAV file to write (replaced when present); both are Windows paths (Windows-1252).
// factor > 0.1 stretches to `factor` times the length at the same pitch (tableFile unused);
// factor <= 0.1 stretches by 16/15, with the period table read from tableFile, or by plain
// resampling when tableFile's name is "h?l" or "h?d". Returns 0 when the output file was
// written, -1 on any failure (no output file is made for an unreadable input).
#pragma once

#include "engine/engine_api.h"

extern "C" YX_ENGINE_API int Stretcher(const char* srcWav, const char* dstWav, float factor,
                                       const char* tableFile);
