// Dispatch ids of the XML document stand-in ("microsoft.xmldom"), shared by the library and
// by the typed wrapper its callers use, so that no call site spells a bare number.
#pragma once
#include <cstdint>

namespace yx::xmldom {

inline constexpr const char* kProgId = "microsoft.xmldom";

// The document.
inline constexpr int32_t kIdAsync = 1;                 // property: Boolean
inline constexpr int32_t kIdLoad = 2;                  // load(path) -> Boolean
inline constexpr int32_t kIdGetElementsByTagName = 3;  // getElementsByTagName(name) -> node list
// A node list.
inline constexpr int32_t kIdLength = 10;  // Length -> Long
inline constexpr int32_t kIdItem = 11;    // item(i) -> node, nothing past the end
// A node (element or attribute).
inline constexpr int32_t kIdChildNodes = 20;    // element children only
inline constexpr int32_t kIdBaseName = 21;      // the name without a prefix
inline constexpr int32_t kIdGetAttribute = 22;  // text, or Empty when absent
inline constexpr int32_t kIdAttributes = 23;    // the attribute nodes
inline constexpr int32_t kIdNodeValue = 24;     // an attribute's text; Empty on an element

}  // namespace yx::xmldom
