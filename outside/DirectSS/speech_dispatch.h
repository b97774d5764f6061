// The events of the speech control DirectSS as its hosts bind them, shared by the control and
// its hosts. Header only, no dependency.
#pragma once

#include <cstdint>

namespace yx::ctl::directss {

enum Event : int32_t {
    AudioStop = 1,        // once per started output, a stopped one included
    TextDataStarted = 2,  // the synthesiser took the text
    TextDataDone = 3,     // the synthesiser has made the whole text
};

}  // namespace yx::ctl::directss
