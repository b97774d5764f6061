// The robot voice with the real speech control, created by its ProgID from a registered
// component folder and hosted on its hidden form: a text spoken into the file ends with
// exactly one report to the host and a wave with sound in it.
#include <cmath>
#include <filesystem>

#include "modules/voices/tests/robot_fixture.h"
#include "platform/com/classes.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/eventually.h"

namespace yx::voices::testing {
namespace {

class RobotSpeech : public RobotFixture {
  protected:
    RobotSpeech() {
        sys::regReload();
        com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
        sys::createFolderTree(sys::programFolder());
        const std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(YX_DIRECTSS_LIBRARY, std::filesystem::path(folder) / "libDirectSS.so",
                                   std::filesystem::copy_options::overwrite_existing);
        registered_ = com::registerLibrary(sys::withTrailingBackslash(sys::programFolder()) + "DirectSS.dll").isOk();
        VoiceToolParts hosted;
        hosted.drawing = &fake_;
        hosted.vocoder = &linkedVocoder();
        hosted.scrollerPercent = ownHeadPositions(ctx_);
        hosted.robot = hostedRobotVoiceParts();
        install(std::move(hosted));  // the hosted controls of the running program
    }
    void step() {
        gui::pumpOnce();
        clock_.advance(100);
        scenes_.SzenenTick();
    }
    bool registered_ = false;
};

TEST_F(RobotSpeech, TextSpokenIntoTheFileEndsWithOneReportAndAWaveWithSound) {
    ASSERT_TRUE(registered_);
    ASSERT_TRUE(robot_->FuelleStimmListe("ROBOT_VOICELIST").isOk());
    ASSERT_GT(list_->listCount(), 0);
    EXPECT_FALSE(list_->entry(0).empty());
    list_->index = 0;
    text_->value = "hello";
    setState("ROBOT_WAVE", "active");
    command("savespeak");
    ASSERT_TRUE(scenes_.SprachausgabeLaeuft);
    const std::string file = std::string(kVoiceModuleFolder) + "\\voice.wav";
    auto reports = [this, &file] {
        const auto e = events();
        return std::count(e.begin(), e.end(), "YaxoBefehl|savespeak|" + file);
    };
    // The AudioStop is posted to the control's window and raised on this thread.
    ASSERT_TRUE(yx::testing::eventually([&] {
        step();
        return reports() > 0;
    }));
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(reports(), 1);
    EXPECT_FALSE(scenes_.SprachausgabeLaeuft);
    const auto bytes = sys::readWholeFile(file);
    ASSERT_TRUE(bytes);
    const auto samples = snd::decodeMono(*bytes, 44100);
    ASSERT_TRUE(samples);
    double energy = 0;
    for (float s : *samples) energy += static_cast<double>(s) * s;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(samples->size())), 0.01);
    EXPECT_GT(samples->size(), 44100u / 5);
    EXPECT_LT(samples->size(), 44100u * 2);
}

}  // namespace
}  // namespace yx::voices::testing
