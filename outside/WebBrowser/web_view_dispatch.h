// The dispatch ids of the web view control "WebBrowser.WebView". The control describes its
// class with them and its hosts call through them: one table for both sides. hWnd is the
// framework's stock id.
// Header only, no dependency.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yx::ctl::web_view {

inline constexpr const char* kProgId = "WebBrowser.WebView";

enum Dispatch : int32_t {
    SetURL = 1,
    SetWidth = 2,
    SetHeigth = 3,
    Width = 4,
    Height = 5,
    Text = 6,
    LocationURL = 7,
    Folder = 8,
    Click = 9,
};

// The member names in id order (id 1 first).
// clang-format off
inline constexpr std::array<std::string_view, 9> kMemberNames = {
    "SetURL", "SetWidth", "SetHeigth", "Width", "Height", "Text", "LocationURL", "Folder", "Click"};
// clang-format on
static_assert(kMemberNames.size() == Click);

// Event ids.
enum Event : int32_t {
    BeforeNavigate2 = 250,
    NavigateComplete2 = 252,
};

}  // namespace yx::ctl::web_view
