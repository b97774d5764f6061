// Flushes denormal floats to zero for the duration of a render: decaying filter and reverb
// tails would otherwise slow the arithmetic down by orders of magnitude near silence. The
// floating-point mode is per thread; the previous mode is restored on leaving the scope.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace yx::kit {

class FlushDenormals {
  public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }  // FTZ | DAZ
    ~FlushDenormals() { _mm_setcsr(saved_); }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

  private:
    unsigned saved_;
#endif
};

}  // namespace yx::kit
