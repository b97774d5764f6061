// Export macro of the engine library. Put YX_ENGINE_API in front of every extern "C"
// function that zul32d5 exports: extern "C" YX_ENGINE_API int32_t AInit(); everything else
// stays hidden (the engine compiles with -fvisibility=hidden).
#pragma once

#define YX_ENGINE_API __attribute__((visibility("default")))
