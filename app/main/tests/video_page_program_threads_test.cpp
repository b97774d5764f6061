// The exported video shows what the visualiser page shows, in the running program on a copy
// of the demo stage: the start mix (cut to its opening) is exported as an AVI with each codec
// the codec question offers, from the arranger right after the start (the page never shown)
// or after a colour set was chosen on the page. Then the page is shown and the song played;
// at the same second of the song the video's frame, decoded by ffmpeg, has the colours of
// the page's frame: the same hue within 30 degrees and at least half its colourfulness.
// Without ffmpeg the test reports itself skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/song_export_run.h"
#include "app/main/tests/step_wait.h"
#include "app/main/tests/visualiser_picture.h"
#include "app/main/tests/playback_reach.h"
#include "app/playback/song_player.h"
#include "app/song/ui/song_export.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/headless.h"
#include "platform/sys/paths.h"
#include "visualiser/avi/tests/ffprobe_support.h"

namespace yx::app {
namespace {

constexpr int32_t kWidth = 320, kHeight = 240, kFps = 10;
// The song second compared: inside the cut song's opening bars, where its pads sound.
constexpr int64_t kComparedMs = 3000;

// Where a picture's colours lie: the mean of its lit pixels' chroma (each pixel's colour
// scaled to full brightness, on the red / green-blue plane), as a hue in degrees and a
// strength (0 for grey, near 1 for fully saturated colours); and the share of lit pixels.
struct Colours {
    double hue = 0, strength = 0, lit = 0;
};

template <typename RgbAt>
Colours coloursOf(size_t pixels, RgbAt rgbAt) {
    double x = 0, y = 0;
    size_t lit = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const auto [r, g, b] = rgbAt(i);
        const int top = std::max({r, g, b});
        if (top < 48) continue;
        ++lit;
        x += (r - (g + b) / 2.0) / top;
        y += std::sqrt(3.0) / 2.0 * (g - b) / top;
    }
    Colours c;
    if (lit == 0) return c;
    x /= double(lit), y /= double(lit);
    c.hue = std::fmod(std::atan2(y, x) * 180.0 / M_PI + 360.0, 360.0);
    c.strength = std::hypot(x, y);
    c.lit = double(lit) / double(pixels);
    return c;
}

double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

struct Case {
    const char* name;
    int codecAnswer;        // the codec question's answer: 0 full frames, 1 Motion JPEG
    const char* codecName;  // what ffprobe calls it
    int32_t colourButton;   // chosen on the page before the export; 0: the page is not shown first
};

const Case kCases[] = {
    {"FreshStartFullFrames", 0, "rawvideo", 0},
    {"FreshStartMotionJpeg", 1, "mjpeg", 0},
    {"IceChosenOnThePageMotionJpeg", 1, "mjpeg", core::elementNumber(core::Element::ColourSetFirst) + 1},
};

struct VideoRun {
    std::string videoFile;  // native
    std::vector<std::string> captions;
    testing::FormPicture page;
};

// The page's colours, from its COLORREF words.
Colours pageColours(const testing::FormPicture& p) {
    return coloursOf(p.pixels.size(), [&](size_t i) {
        const uint32_t px = p.pixels[i];
        return std::array<int, 3>{int(px & 255), int((px >> 8) & 255), int((px >> 16) & 255)};
    });
}

// The hue of the page's first colour set (red_room), which the page shows until another is chosen.
constexpr double kFirstSetHue = 0;

class VideoShowsThePage : public SongExportProgram, public ::testing::WithParamInterface<Case> {
  protected:
    VideoRun runVideo(const Case& c) {
        enum Step { ShowForChoice, Choose, ChosenShown, Leave, StartExport, Exported, ShowPage, Play, Watch };
        VideoRun r;
        testing::StepWait chosen;
        const auto visualiserButton = [](ui::StartContext& k) {
            const gui::Point p = testing::elementCentre(k, core::elementNumber(core::Element::VisualiserButton));
            gui::headless::click(p.x, p.y);
        };
        const auto pageShown = [](ui::StartContext& k) {
            return k.pages->SeiteAktiv(core::pageBitNumber(core::PageBit::Visualiser)) && k.playbackState.AnimatorAn;
        };
        runExport([&](ui::StartContext& k, PlaybackBinding& binding, int& step) {
            switch (step) {
                case ShowForChoice:
                    if (c.colourButton == 0) {
                        step = StartExport;
                        return;
                    }
                    visualiserButton(k);
                    step = Choose;
                    return;
                case Choose: {
                    if (!pageShown(k)) return;
                    const gui::Point p = testing::elementCentre(k, c.colourButton);
                    gui::headless::click(p.x, p.y);
                    chosen.restart();
                    step = ChosenShown;
                    return;
                }
                case ChosenShown: {
                    // The page shows the chosen set before it is left.
                    const Colours shown = pageColours(testing::formPicture(k));
                    if (shown.lit > 0.01 && hueDistance(shown.hue, kFirstSetHue) > 90) {
                        visualiserButton(k);
                        step = Leave;
                    } else if (chosen.outlasted()) {
                        end(k, testing::StepWait::gaveUp("the page did not show the chosen colour set"));
                    }
                    return;
                }
                case Leave:
                    if (k.playbackState.AnimatorAn) return;
                    step = StartExport;
                    return;
                case StartExport:
                    boxes->answerNext(gui::VK_RETURN);
                    gui::headless::answerChoice(c.codecAnswer);
                    if (!reach(binding).songExport().startAviExport({folder + "clip.avi", kWidth, kHeight, kFps}, [] {}))
                        return end(k, "the AVI export did not start");
                    step = Exported;
                    return;
                case Exported:
                    if (boxes->pending()) return;
                    r.captions = boxes->answered();
                    r.videoFile = sys::toNative(folder + "clip.avi").value_or("");
                    visualiserButton(k);
                    step = ShowPage;
                    return;
                case ShowPage:
                    if (!pageShown(k)) return;
                    reach(binding).songPlayer().placeRedBar(0);
                    reach(binding).songPlayer().PlayInit(core::play_word::Normal);
                    step = Play;
                    return;
                case Play:
                case Watch: {
                    if (k.playbackState.Spielt != playback::PlayState::Playing) return end(k, "the song stopped early");
                    const double playedMs = reach(binding).songPlayer().state().SpielPosition.toDouble() / 176.4;
                    if (playedMs < double(kComparedMs)) return;
                    r.page = testing::formPicture(k);
                    binding.AllStop(core::stop_word::Normal);
                    return finish(k);
                }
                default:
                    return;
            }
        });
        return r;
    }
};

TEST_P(VideoShowsThePage, TheFrameAtASongSecondHasThePagesColours) {
    const std::optional<std::string> ffmpeg = avi::testing::findOnPath("ffmpeg");
    const std::optional<std::string> ffprobe = avi::testing::findFfprobe();
    if (!ffmpeg || !ffprobe) GTEST_SKIP() << "ffmpeg is not installed";
    const Case& c = GetParam();
    const VideoRun r = runVideo(c);
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_EQ(r.captions, std::vector<std::string>{doneTitle});
    ASSERT_FALSE(r.videoFile.empty());

    avi::testing::ProbeResult info = avi::testing::probe(*ffprobe, r.videoFile, stage.root() + "/probe.txt");
    EXPECT_EQ(info["streams.stream.0.codec_name"], c.codecName);
    const int64_t frame = kComparedMs * kFps / 1000;
    const std::vector<uint8_t> rgb =
        avi::testing::decodeFrameRgb(*ffmpeg, r.videoFile, frame, kWidth, kHeight, stage.root() + "/frame.rgb");
    ASSERT_FALSE(rgb.empty()) << "ffmpeg did not decode frame " << frame << " of " << r.videoFile;

    const Colours video = coloursOf(rgb.size() / 3, [&](size_t i) {
        return std::array<int, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    });
    const Colours page = pageColours(r.page);
    SCOPED_TRACE("page: hue " + std::to_string(page.hue) + ", strength " + std::to_string(page.strength) + ", lit " +
                 std::to_string(page.lit) + "; video: hue " + std::to_string(video.hue) + ", strength " +
                 std::to_string(video.strength) + ", lit " + std::to_string(video.lit));
    ASSERT_GT(page.lit, 0.01) << "the page shows nothing at that second";
    ASSERT_GT(page.strength, 0.1) << "the page shows no colour set";
    EXPECT_GT(video.lit, 0.01) << "the video's frame is dark";
    EXPECT_GT(video.strength, page.strength / 2) << "the video's frame is grey";
    EXPECT_LT(hueDistance(video.hue, page.hue), 30.0) << "the video's colours are not the page's";
    if (c.colourButton != 0) {
        EXPECT_GT(hueDistance(page.hue, kFirstSetHue), 90.0) << "the page lost the chosen set";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoShowsThePage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace yx::app
