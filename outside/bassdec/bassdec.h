// bassdec: the decoder library the program probes before it offers MP3 files. The program
// uses only BASSDEC_Free, which releases the decoder state the library holds (the state of
// the last stream it decoded: its frame buffer). Nothing is held at first; freeing twice is
// harmless. Returns 1 (true).
#pragma once

#include <cstdint>

#if defined(BASSDEC_BUILD)
#define BASSDEC_API extern "C" __attribute__((visibility("default")))
#else
#define BASSDEC_API extern "C"
#endif

BASSDEC_API int32_t BASSDEC_Free();
// How many bytes of decoder state the library holds now (0 after BASSDEC_Free).
BASSDEC_API int32_t BASSDEC_StateBytes();
