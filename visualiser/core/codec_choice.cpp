#include "visualiser/core/codec_choice.h"

#include <atomic>

#include "platform/gui/widgets.h"
#include "platform/sys/registry.h"

namespace yx::vis {

namespace {
// The last choice (an index into the choices): kept in the user's settings, so a visualiser
// loaded again, or the next start, offers it again; in this process when they cannot be
// written.
constexpr std::string_view kSettingsKey = "Software\\Yaxo\\Video export";
constexpr std::string_view kFormatValue = "Format";
std::atomic<int> lastChoice{0};

int rememberedChoice() {
    if (const std::optional<uint32_t> v = sys::regGetDword(sys::Hive::CurrentUser, kSettingsKey, kFormatValue); v && *v <= 1)
        return static_cast<int>(*v);
    return lastChoice.load();
}

void remember(int choice) {
    lastChoice.store(choice);
    if (sys::regCreateKey(sys::Hive::CurrentUser, kSettingsKey))
        (void)sys::regSetDword(sys::Hive::CurrentUser, kSettingsKey, kFormatValue, static_cast<uint32_t>(choice));
}
}  // namespace

std::optional<avi::VideoCodec> askVideoCodec(gui::HWND owner) {
    if (!gui::initialized()) return std::nullopt;
    gui::widgets::ChoiceQuestion question;
    question.title = kCodecQuestion;
    question.choices = {kCodecUncompressed, kCodecMotionJpeg};
    question.preselected = rememberedChoice();
    const int chosen = gui::widgets::askChoice(owner, question);
    if (chosen < 0 || chosen > 1) return std::nullopt;
    remember(chosen);
    return chosen == 0 ? avi::VideoCodec::Uncompressed : avi::VideoCodec::MotionJpeg;
}

}  // namespace yx::vis
