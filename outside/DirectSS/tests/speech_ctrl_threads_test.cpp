// The speech control hosted on the headless windows layer: settings from the ids and the
// control texts, speaking into a wave file, stopping an output on the sound card, and the
// end of every output reported once on the user-interface thread, never after release.
#include "outside/DirectSS/speech_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "outside/speech/speech.h"
#include "platform/com/tests/hosted_control.h"
#include "platform/gui/gui.h"
#include "platform/sound/device.h"
#include "platform/sound/virtual_backend.h"
#include "platform/sys/tests/testroot_support.h"
#include "platform/wav/wav_header.h"

namespace yx::ctl {
namespace {

class SpeechCtrlHosted : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        if (!speech::ready()) GTEST_SKIP() << "espeak-ng is not available";
        snd::selectBackend(snd::BackendKind::Virtual);
        ASSERT_TRUE(snd::virtualBackend().reset());
        ASSERT_TRUE(hosted_.start(com::makeRef<SpeechCtrl>()));
        host_->on("AudioStop", [this](std::span<com::Value>) {
            ++stops_;
            allOnUi_ = allOnUi_ && std::this_thread::get_id() == ui_;
        });
    }
    void TearDown() override {
        hosted_.stop();
        snd::virtualBackend().reset();
    }
    com::Status put(com::DispId id, com::Value v) {
        return ctrl_->invoke(id, com::PropertyPut, std::span<com::Value>(&v, 1), nullptr);
    }
    int32_t longOf(com::DispId id) {
        com::Value r;
        EXPECT_TRUE(host_->call(id, &r).isOk()) << id;
        int32_t n = -99999;
        EXPECT_TRUE(com::detail::fromValue(r, n).isOk());
        return n;
    }
    com::testing::HostedControl<SpeechCtrl> hosted_;
    std::unique_ptr<com::ControlHost>& host_ = hosted_.host;
    com::Ref<SpeechCtrl>& ctrl_ = hosted_.ctrl;
    int stops_ = 0;
    bool allOnUi_ = true;
    std::thread::id ui_ = std::this_thread::get_id();
};

TEST_F(SpeechCtrlHosted, RangesVoicesAndControlTexts) {
    // Top and bottom of each range, as the tool reads them.
    const std::pair<com::DispId, int32_t> ranges[] = {{8, 99}, {9, 0}, {11, 390}, {12, 80}, {14, 0}, {15, 100}, {73, 0}, {74, 200}};
    for (auto [id, v] : ranges) EXPECT_EQ(longOf(id), v) << id;
    const int32_t voices = longOf(18);
    ASSERT_GT(voices, 0);
    com::Value name;
    ASSERT_TRUE(host_->call(19, &name, int32_t{1}).isOk());
    EXPECT_EQ(name.variant().textOr(""), speech::voices()[0]);
    ASSERT_TRUE(host_->call(19, &name, int32_t{voices + 1}).isOk());
    EXPECT_EQ(name.variant().textOr("x"), "");

    ASSERT_TRUE(host_->call(16, nullptr, int32_t{2}).isOk());
    ASSERT_TRUE(put(10, int32_t{150}).isOk());
    ASSERT_TRUE(put(7, int32_t{500}).isOk());  // clamped to the top
    EXPECT_EQ(ctrl_->settings().voice, 2);
    EXPECT_EQ(ctrl_->settings().speed, 150);
    EXPECT_EQ(ctrl_->settings().pitch, 99);
    ASSERT_TRUE(host_->call(38, nullptr, std::string("\\spd=200")).isOk());
    ASSERT_TRUE(host_->call(38, nullptr, std::string("\\pit=7 \\vol=180 \\rst \\spd=x")).isOk());
    EXPECT_EQ(ctrl_->settings().speed, 200);
    EXPECT_EQ(ctrl_->settings().pitch, 7);
    EXPECT_EQ(ctrl_->settings().volume1, 180);
    ASSERT_TRUE(host_->call(16, nullptr, int32_t{voices + 5}).isOk());
    EXPECT_EQ(ctrl_->settings().voice, 0);
}

TEST_F(SpeechCtrlHosted, SpeaksIntoAWaveFileAndReportsTheEndOnce) {
    ASSERT_TRUE(put(68, std::string("c:\\voice.wav")).isOk());
    ASSERT_TRUE(put(39, com::Value::boolean(true)).isOk());
    ASSERT_TRUE(host_->call(6, nullptr, std::string("hello robot")).isOk());
    EXPECT_TRUE(gui::runModal([&] { return stops_ >= 1; }));
    const std::string out = root_.readNative("voice.wav");
    const wav::HeaderInfo h = wav::readHeader(std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
    ASSERT_EQ(h.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(h.format, wav::pcmFormat(44100, 2, 16));
    EXPECT_GT(h.dataSize, 44100u);  // more than a quarter second
    EXPECT_EQ(out.size(), 44u + h.dataSize);
    gui::runModal([] { return true; });
    EXPECT_EQ(stops_, 1);
    EXPECT_TRUE(allOnUi_);
}

TEST_F(SpeechCtrlHosted, AStoppedOutputEndsOnceAndNothingComesAfterRelease) {
    // The sound card: the virtual device is not moved, so the output plays until stopped.
    ASSERT_TRUE(host_->call(6, nullptr, std::string("a long text to say")).isOk());
    ASSERT_TRUE(host_->call(36, nullptr).isOk());
    EXPECT_FALSE(ctrl_->speaking());
    EXPECT_TRUE(gui::runModal([&] { return stops_ >= 1; }));
    // A second output replaces a running one: each ends once.
    ASSERT_TRUE(host_->call(6, nullptr, std::string("one")).isOk());
    ASSERT_TRUE(host_->call(6, nullptr, std::string("two")).isOk());
    ASSERT_TRUE(host_->call(36, nullptr).isOk());
    EXPECT_TRUE(gui::runModal([&] { return stops_ >= 3; }));
    EXPECT_EQ(stops_, 3);
    // Released while speaking: no event reaches the host afterwards.
    ASSERT_TRUE(host_->call(6, nullptr, std::string("three")).isOk());
    host_.reset();
    ctrl_.reset();
    gui::runModal([] { return true; });
    EXPECT_EQ(stops_, 3);
    EXPECT_TRUE(allOnUi_);
}

}  // namespace
}  // namespace yx::ctl
