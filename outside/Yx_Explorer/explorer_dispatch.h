// The dispatch ids of the file explorer control Yx_Explorer and of its Filters collection.
// The control describes its classes with them and its hosts call through them: one table for
// both sides. BackColor and hWnd are the framework's stock ids.
// Header only, no dependency.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yx::ctl::explorer {

inline constexpr const char* kProgId = "Yx_Explorer.YxExplorer";

enum Dispatch : int32_t {
    Filters = 1,
    Width = 2,
    Height = 3,
    ListBackColor = 4,
    DataRoot = 5,
    SetPath = 6,
    Path = 7,
    ItemCount = 8,
    Item = 9,
    DblClickItem = 10,
    NoteShown = 11,
    HideNote = 12,
};

// The member names in id order (id 1 first).
// clang-format off
inline constexpr std::array<std::string_view, 12> kMemberNames = {
    "Filters", "Width", "Height", "ListBackColor", "DataRoot", "SetPath", "Path", "ItemCount", "Item", "DblClickItem",
    "NoteShown", "HideNote"};
// clang-format on
static_assert(kMemberNames.size() == HideNote);

// Event ids.
enum Event : int32_t {
    ItemDblClick = 1,
};

// The Filters collection: its default member Item, then Add, Count and Clear.
namespace filters {
enum Dispatch : int32_t {
    Item = 0,
    Add = 1,
    Count = 2,
    Clear = 3,
};
// clang-format off
inline constexpr std::array<std::string_view, 4> kMemberNames = {"Item", "Add", "Count", "Clear"};
// clang-format on
}  // namespace filters

}  // namespace yx::ctl::explorer
