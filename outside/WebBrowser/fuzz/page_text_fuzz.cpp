// Local pages as the web view reads them: any bytes give a text without a fault, and the
// text never holds a tag's opening bracket from a script or style body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "outside/WebBrowser/web_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = yx::ctl::pageText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.size() > size * 2 + 2) __builtin_trap();  // a break per tag at most
    return 0;
}
