// The program's message box: its kinds (buttons, icon, default button) and answers, as
// the windows layer numbers them (platform/gui/gui.h), plus the icon flags the program adds.
#pragma once

#include <cstdint>

#include "platform/gui/gui.h"

namespace yx::core {

namespace box {
inline constexpr uint32_t Ok = gui::MB_OK;
inline constexpr uint32_t YesNo = gui::MB_YESNO;
inline constexpr uint32_t RetryCancel = gui::MB_RETRYCANCEL;
inline constexpr uint32_t SecondButtonDefault = gui::MB_DEFBUTTON2;
inline constexpr uint32_t IconExclamation = 0x30;
inline constexpr uint32_t ButtonsMask = 0xF;
}  // namespace box

// The kinds the program shows.
inline constexpr uint32_t kExclamationOk = box::Ok | box::IconExclamation;              // 48
inline constexpr uint32_t kYesNoQuestion = box::YesNo;                                  // 4
inline constexpr uint32_t kYesNoExclamation = box::YesNo | box::IconExclamation;        // 52
inline constexpr uint32_t kYesNoSecondDefault = box::YesNo | box::SecondButtonDefault;  // 260
inline constexpr uint32_t kRetryCancelWarning =
    box::RetryCancel | box::IconExclamation | box::SecondButtonDefault;

// The answers.
enum class Answer : int {
    Ok = gui::IDOK,
    Cancel = gui::IDCANCEL,
    Retry = gui::IDRETRY,
    Yes = gui::IDYES,
    No = gui::IDNO
};

constexpr int answerNumber(Answer a) {
    return static_cast<int>(a);
}

}  // namespace yx::core
