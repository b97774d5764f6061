// The time-stretch page in the running program, headless on the demo stage, as a user works
// it: a keyboard sample of the sound-group page is dragged onto the time-stretch button, which
// measures its tempo and opens the page; the target tempo is typed into the tempo dialog and
// the stretched sound is kept as a new sample. A take at the measured tempo and one at 120 BPM
// are compared: the second is as much longer as the tempos say, at the same pitch (within 5
// cents), it plays and its tile says 120 BPM. Then the "Stretch to" slider is clicked on the
// right of its knob, one BPM a click, up to 128 BPM, and that take too is as long as the
// tempos say at the same pitch. Opened without a sample, the page says how to choose one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/core/element_ids.h"
#include "app/core/text_slots.h"
#include "app/main/arranger_binding.h"
#include "app/main/input_binding.h"
#include "app/main/page_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/sample_drag_binding.h"
#include "app/main/sample_list_binding.h"
#include "app/main/tests/demo_sound_run.h"
#include "app/main/tests/playback_reach.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/tool_program.h"
#include "app/main/tests/window_watcher.h"
#include "app/song/song_model.h"
#include "app/song/ui/arranger_view.h"
#include "app/song/ui/sample_list.h"
#include "app/song/ui/sample_takes.h"
#include "app/ui/draw/element_drawing.h"
#include "app/ui/start/start_context.h"
#include "app/ui/windows/tempo_dialog.h"
#include "engine/stretch/tests/spectrum.h"
#include "platform/gui/headless.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/paths.h"

namespace yx::app {
namespace {

using core::Element;
using core::elementNumber;
constexpr int32_t kKeysGroup = 4;       // the sound group of the keyboards
constexpr int32_t kTargetTempo = 120;

std::vector<float> waveOf(const std::string& windowsPath) {
    const std::optional<std::string> native = sys::toNative(windowsPath);
    if (!native) return {};
    std::ifstream in(*native, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return snd::decodeMono(bytes, 44100).value_or(std::vector<float>{});
}

// The strongest frequency between 100 and 2000 Hz over the middle of a sound, to a small
// fraction of a hertz.
constexpr size_t kWindow = 32768;
double dominantFrequency(const std::vector<float>& s) {
    if (s.size() < kWindow) return 0;
    return stretch::test::Spectrum(s, (s.size() - kWindow) / 2, kWindow).strongest(100.0, 2000.0);
}
// The same note's frequency in another take: the strongest peak within 50 cents of hz.
double frequencyNear(const std::vector<float>& s, double hz) {
    if (s.size() < kWindow) return 0;
    return stretch::test::Spectrum(s, (s.size() - kWindow) / 2, kWindow).peakNear(hz).first;
}

// The pointer on the right end of a slider's track: right of its knob until the knob is there.
gui::Point rightOfKnob(ui::StartContext& k, int32_t onr) {
    auto& pages = static_cast<PageBinding&>(*k.pages);
    const ui::pages::ElementEintrag* e = pages.pages().element(onr);
    if (!e) return {-1, -1};
    return {k.config.layout.LayoutX + e->ZielX() + e->Breite() - 2, k.config.layout.LayoutY + e->ZielY() + e->Hoehe() / 2};
}
constexpr int32_t kSliderTempo = 128;

class TimeStretchProgram : public testing::DemoSoundRun {};

TEST_F(TimeStretchProgram, ADroppedKeysSampleKeptAt120BpmIsLongerByTheTempoRatioAtItsPitch) {
    SampleListBinding* listBinding = nullptr;
    InputBinding* input = nullptr;
    hooks.sampleList.subscribe([&](SampleListBinding& b) { listBinding = &b; });
    hooks.input.subscribe([&](InputBinding& b) { input = &b; });
    testing::WindowWatcher watcher;

    enum class Step { Groups, Pressed, Moved, Dropped, KeepSame, Retempo, KeepSlower, Play, Slide, KeepSlid, Done } step = Step::Groups;
    std::string failure, sameFile, slowerFile, slowerName2, slidFile;
    std::vector<int32_t> slid;  // the target tempo after each click on the slider
    int32_t sample = 0, sourceBpm = 0, tile = -1, moveX = 0, moveY = 0, wait = 0;
    std::vector<int16_t> heard;  // what the device played after the new sample's preview
    int64_t pacedAtPreview = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            ui::Schluss(k);
        };
        if (step == Step::Done) return;
        if (std::chrono::steady_clock::now() > giveUp) return end("gave up at step " + std::to_string(int(step)));
        if (!k.startup.StartFertig) return;
        auto* player = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        ArrangerBinding* arranger = partsMade(player) ? &reach(player).arranger() : nullptr;
        song::ui::SampleList* list = listBinding ? &listBinding->list() : nullptr;
        song::ui::SampleTakes* takes = partsMade(player) ? &reach(player).sampleTakes() : nullptr;
        if (!arranger || !list || !takes || !input) return end("no arranger, list, takes or input");
        auto& pages = static_cast<PageBinding&>(*k.pages);
        const song::ui::SpurenAnsicht& a = arranger->view().trackView();
        const int32_t lx = k.config.layout.LayoutX, ly = k.config.layout.LayoutY;
        // The take the keep button filed: the sample the takes made last.
        auto keptFile = [&]() -> std::string {
            const song::Bibliothek& bib = arranger->song().library;
            const int32_t n = takes->VorhoerSample;
            return n > 0 && bib.valid(n) && n != sample ? bib.Pfad[static_cast<size_t>(n)] : std::string();
        };
        switch (step) {
            case Step::Groups: {
                // The keyboards' group button, as a user chooses it.
                const int32_t groupButton = core::elementNumber(core::Element::SoundGroupFirst) - 1 + kKeysGroup;
                input->commands().OKlick(groupButton);
                if (list->KachelAnzahl <= 0) return end("the keys group shows no tiles");
                tile = 0;
                sample = list->KachelSample[0];
                const int32_t x = lx + list->KachelX[0] + 10, y = ly + list->KachelY[0] + testing::kSampleTileHeight / 2;
                gui::headless::mouseButton(1, true, x, y);
                gui::headless::mouseMove(x + 40, y);
                moveX = x + 40;
                moveY = y;
                step = Step::Pressed;
                return;
            }
            case Step::Pressed: {
                if (!a.Sampi || !a.Sampi->visible()) return end("the drag picture is not shown");
                // The picture's centre onto the time-stretch button.
                const ui::pages::ElementEintrag* e = pages.pages().element(elementNumber(Element::TimeStretchButton));
                if (!e) return end("no time-stretch button");
                const gdi::Rect r = a.Sampi->rect();
                moveX += lx + e->ZielX() + e->Breite() / 2 - (r.left + r.width() / 2);
                moveY += ly + e->ZielY() + e->Hoehe() / 2 - (r.top + r.height() / 2);
                gui::headless::mouseMove(moveX, moveY);
                step = Step::Moved;
                return;
            }
            case Step::Moved:
                if (++wait < 3) return;
                wait = 0;
                gui::headless::mouseButton(1, false, moveX, moveY);
                step = Step::Dropped;
                return;
            case Step::Dropped: {
                if (++wait < 3) return;
                wait = 0;
                if (!pages.scene().SeiteAktiv(core::pageBitNumber(core::PageBit::TimeStretch)))
                    return end("the time-stretch page did not open");
                if (takes->ZeitQuelle != sample) return end("the dropped sample is not under time-stretch");
                sourceBpm = k.playbackState.stretch.SourceBPM;
                // Kept at its own tempo first: the reference take.
                watcher.start("TimeStretch", [&](gui::HWND w) {
                    gui::widgets::setText(testing::childWithId(w, ui::windows::TimeStretch::kZielBPM),
                                          std::to_string(sourceBpm));
                    gui::headless::pressKey(gui::VK_RETURN);
                });
                input->commands().OKlick(elementNumber(Element::StretchTargetTempo));
                input->commands().OKlick(elementNumber(Element::StretchKeep));
                step = Step::KeepSame;
                return;
            }
            case Step::KeepSame:
                sameFile = keptFile();
                if (sameFile.empty()) return ++wait < 200 ? void() : end("the first take was not kept");
                wait = 0;
                // The sample again onto the page, now at 120 BPM.
                input->releases().OUpKlick(core::elementNumber(core::Element::NoElement), {});
                input->commands().OKlick(elementNumber(Element::TimeStretchButton));
                takes->ZeitQuelle = static_cast<int16_t>(sample);
                watcher.start("TimeStretch", [&](gui::HWND w) {
                    gui::widgets::setText(testing::childWithId(w, ui::windows::TimeStretch::kZielBPM),
                                          std::to_string(kTargetTempo));
                    gui::headless::pressKey(gui::VK_RETURN);
                });
                input->commands().OKlick(elementNumber(Element::StretchTargetTempo));
                step = Step::Retempo;
                return;
            case Step::Retempo:
                if (k.playbackState.stretch.ZielBPM != kTargetTempo) return end("the dialog did not set the target tempo");
                takes->VorhoerSample = 0;
                input->commands().OKlick(elementNumber(Element::StretchKeep));
                step = Step::KeepSlower;
                return;
            case Step::KeepSlower:
                slowerFile = keptFile();
                if (slowerFile.empty()) return ++wait < 200 ? void() : end("the second take was not kept");
                slowerName2 = arranger->song().library.Name2[static_cast<size_t>(takes->VorhoerSample)];
                // The new sample plays.
                (void)snd::virtualBackend().takeRecorded();
                pacedAtPreview = pacer.pacedMs();
                playbackOf(k)->selectPreviewSample(takes->VorhoerSample);
                reach(playbackOf(k)).previews().SampleVorhoeren();
                step = Step::Play;
                return;
            case Step::Play: {
                std::vector<int16_t> more = snd::virtualBackend().takeRecorded();
                heard.insert(heard.end(), more.begin(), more.end());
                if (pacer.pacedMs() - pacedAtPreview < 1000) return;
                // Back on the page (a keep closes it) with the sample, the target slider from
                // 120 BPM up.
                if (!testing::clickElement(k, elementNumber(Element::TimeStretchButton))) return end("no time-stretch button");
                takes->ZeitQuelle = static_cast<int16_t>(sample);
                slid = {k.playbackState.stretch.ZielBPM};
                wait = 0;
                step = Step::Slide;
                return;
            }
            case Step::Slide: {
                if (!pages.scene().SeiteAktiv(core::pageBitNumber(core::PageBit::TimeStretch)))
                    return ++wait < 400 ? void() : end("the time-stretch page did not open again");
                if (slid.back() != k.playbackState.stretch.ZielBPM) slid.push_back(k.playbackState.stretch.ZielBPM);
                if (slid.back() == kSliderTempo || slid.size() > 20) {
                    takes->VorhoerSample = 0;
                    input->commands().OKlick(elementNumber(Element::StretchKeep));
                    wait = 0;
                    step = Step::KeepSlid;
                    return;
                }
                if (++wait % 3 != 0) return;  // a click, then the passes that serve it
                if (wait > 600) return end("the slider does not move the target tempo");
                const gui::Point p = rightOfKnob(k, elementNumber(Element::StretchTargetSlider));
                if (p.x < 0) return end("no target slider");
                gui::headless::click(p.x, p.y);
                return;
            }
            case Step::KeepSlid:
                slidFile = keptFile();
                if (slidFile.empty()) return ++wait < 200 ? void() : end("the take at the slider's tempo was not kept");
                step = Step::Done;
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(sourceBpm, 140) << "a loop of the demo library is made at the base tempo";
    const std::vector<float> same = waveOf(sameFile), slower = waveOf(slowerFile);
    ASSERT_GT(same.size(), 44100u) << sameFile;
    ASSERT_GT(slower.size(), 44100u) << slowerFile;
    const double ratio = static_cast<double>(slower.size()) / static_cast<double>(same.size());
    EXPECT_NEAR(ratio, 140.0 / kTargetTempo, 0.03) << "stretched by the tempo ratio";
    const double f0 = dominantFrequency(same), f1 = frequencyNear(slower, f0);
    ASSERT_GT(f0, 0);
    RecordProperty("120 BPM take cents", int(std::lround(stretch::test::cents(f1, f0) * 10)));
    EXPECT_NEAR(stretch::test::cents(f1, f0), 0.0, 5.0) << f0 << " Hz became " << f1 << " Hz";
    EXPECT_TRUE(testing::soundsFrom(heard, 0)) << "the new sample plays";
    // The new tile says the tempo it was stretched to.
    EXPECT_NE(slowerName2.find(std::to_string(kTargetTempo)), std::string::npos) << slowerName2;
    EXPECT_EQ(slowerName2.find("140"), std::string::npos) << slowerName2;
    // The slider: one BPM a click to the right, from 120 up to 128.
    std::vector<int32_t> oneByOne;
    for (int32_t t = kTargetTempo; t <= kSliderTempo; ++t) oneByOne.push_back(t);
    EXPECT_EQ(slid, oneByOne);
    const std::vector<float> slidTake = waveOf(slidFile);
    ASSERT_GT(slidTake.size(), 44100u) << slidFile;
    EXPECT_NEAR(static_cast<double>(slidTake.size()) / static_cast<double>(same.size()), 140.0 / kSliderTempo, 0.01);
    const double f2 = frequencyNear(slidTake, f0);
    RecordProperty("128 BPM take cents", int(std::lround(stretch::test::cents(f2, f0) * 10)));
    EXPECT_NEAR(stretch::test::cents(f2, f0), 0.0, 5.0) << f0 << " Hz became " << f2 << " Hz";
}

// The time-stretch button clicked with no sample dropped on it opens the page, whose tempo
// field tells how a sample is chosen.
TEST_F(TimeStretchProgram, WithoutASampleThePageSaysHowToChooseOne) {
    enum class Step { Click, Shown, Done } step = Step::Click;
    std::string failure = "the program never started", shown, hint;
    int wait = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        auto end = [&](std::string why) {
            failure = std::move(why);
            step = Step::Done;
            ui::Schluss(k);
        };
        if (step == Step::Done || !testing::startSettled(k)) return;
        auto& pages = static_cast<PageBinding&>(*k.pages);
        switch (step) {
            case Step::Click:
                if (!testing::clickElement(k, elementNumber(Element::TimeStretchButton))) return end("no time-stretch button");
                step = Step::Shown;
                return;
            case Step::Shown:
                if (!pages.scene().SeiteAktiv(core::pageBitNumber(core::PageBit::TimeStretch)))
                    return ++wait < 400 ? void() : end("the time-stretch page did not open");
                shown = pages.drawing().shownText(elementNumber(Element::StretchSourceTempo));
                hint = k.texts->textSlot(core::slotNumber(core::TextSlot::StretchChooseHint));
                return end("");
            case Step::Done: return;
        }
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_EQ(failure, "");
    EXPECT_FALSE(hint.empty()) << "the language file has no such text";
    EXPECT_EQ(shown, hint);
}

}  // namespace
}  // namespace yx::app
