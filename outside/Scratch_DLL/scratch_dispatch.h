// The dispatch ids of the scratch server "Scratch_DLL.Hyper". The server describes its class
// with them and the scratch host calls through them: one table for both sides. The member
// names stay the interface for a caller that knows only a name.
// Header only, no dependency.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace yx::scratchserver::hyper {

enum Dispatch : int32_t {
    InstanzUebergabe = 1,
    SetComForm,
    HyperInit,
    HyperStart,
    SetHyperFenster,
    GetSizeX,
    GetSizeY,
    InitScratch,
    SetSample,
    HyperSchleife,
    SetFocus,
    keyevent,
    PlayLeft,
    StopLeft,
    SetPitchSpeed,
    GetFaderValueL,
    HyperEnd,
};

inline constexpr Dispatch kFirstMember = InstanzUebergabe;

// The member names in id order; InstanzÜbergabe in Windows-1252.
// clang-format off
inline constexpr std::array<std::string_view, 17> kMemberNames = {
    "Instanz\xDC" "bergabe", "SetComForm", "HyperInit", "HyperStart",    "SetHyperFenster", "GetSizeX",
    "GetSizeY",             "InitScratch", "SetSample", "HyperSchleife", "SetFocus",        "keyevent",
    "PlayLeft",             "StopLeft",    "SetPitchSpeed", "GetFaderValueL", "HyperEnd"};
// clang-format on
static_assert(kMemberNames.size() == HyperEnd - kFirstMember + 1);

// The name of member `id`.
constexpr std::string_view nameOf(Dispatch id) {
    return kMemberNames[static_cast<std::size_t>(id - kFirstMember)];
}
static_assert(nameOf(HyperSchleife) == "HyperSchleife" && nameOf(HyperEnd) == "HyperEnd");

}  // namespace yx::scratchserver::hyper
