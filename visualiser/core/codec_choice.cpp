#include "visualiser/core/codec_choice.h"

#include <atomic>

#include "platform/gui/widgets.h"

namespace yx::vis {

namespace {
std::atomic<int> lastChoice{0};  // index into the choices
}

std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner) {
    if (!gui::initialized()) return std::nullopt;
    gui::widgets::ChoiceQuestion question;
    question.title = kCodecQuestion;
    question.choices = {kCodecUncompressed, kCodecMotionJpeg};
    question.preselected = lastChoice.load();
    const int chosen = gui::widgets::askChoice(owner, question);
    if (chosen < 0 || chosen > 1) return std::nullopt;
    lastChoice.store(chosen);
    return chosen == 0 ? avi::VideoCodec::Uncompressed : avi::VideoCodec::MotionJpeg;
}

}  // namespace yx::vis
