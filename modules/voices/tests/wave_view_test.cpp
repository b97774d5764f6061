// The wave views: independent pictures, redraw only on restart, the drawing colour, the
// mouse and key handlers, and the real scratch library's pictures.
#include "modules/voices/tests/voice_fixture.h"
#include "outside/scratch/scratch.h"
#include "platform/gui/draw/gdi.h"
#include "platform/sys/files.h"

namespace yx::voices::testing {
namespace {

class WaveViews : public VoiceFixture {
  protected:
    WaveViews() {
        addElement(ctx_.store, "YX_WAVESHOW1", "Yx_WaveShow", 10, 20, 200, 60, {{"forecolorrgb", "FF8000"}});
        addElement(ctx_.store, "YX_WAVESHOW2", "Yx_WaveShow", 10, 100, 200, 60);
        writeTone("c:\\Yaxo\\a.wav", 0.5, 440, 0.9);
        writeTone("c:\\Yaxo\\b.wav", 0.5, 220, 0.9);
    }
};

TEST_F(WaveViews, EachViewRedrawsOnlyItsOwnPictureAndOnlyOnRestart) {
    WaveView& one = showView("YX_WAVESHOW1", fake_);
    WaveView& two = showView("YX_WAVESHOW2", fake_);
    EXPECT_EQ(waveViewOf(scenes_, "yx_waveshow1"), &one);
    EXPECT_EQ(waveViewOf(scenes_, "YX_WAVESHOW2"), &two);
    EXPECT_EQ(gui::windowRect(two.hwnd()).top - gui::windowRect(scene_).top, 100);
    EXPECT_NE(one.hwnd(), two.hwnd());
    const int32_t twoPicture = two.pictureDC();
    log_.clear();

    one.SetWavFile("c:\\Yaxo\\a.wav");
    EXPECT_TRUE(log_.empty());  // nothing is drawn yet
    one.CloseScratchRestart();
    const std::string p = std::to_string(one.pictureDC());
    EXPECT_EQ(log_, (CallLog{"RGB 0,128,255", "Delete 1001", "Create 200x60 " + p, "LoadWave c:\\Yaxo\\a.wav into " + p,
                             "DrawWave " + p}));
    EXPECT_EQ(two.pictureDC(), twoPicture);
    EXPECT_TRUE(fake_.alive.count(twoPicture));

    // The current picture is the first view's; the second view's delete still frees its own.
    two.Ende();
    EXPECT_FALSE(fake_.alive.count(twoPicture));
    EXPECT_TRUE(fake_.alive.count(one.pictureDC()));
    // A missing file leaves the new picture empty.
    log_.clear();
    one.SetWavFile("c:\\Yaxo\\missing.wav");
    one.CloseScratchRestart();
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(WaveViews, OnlySixCharactersSetTheColourAndBadPairsCountZero) {
    const struct {
        const char* value;
        const char* call;  // empty: no colour call
    } cases[] = {{"FF8000", "RGB 0,128,255"}, {"0a0B0c", "RGB 12,11,10"}, {"GG8000", "RGB 0,128,0"},
                 {"FF800", ""},                {"FF80001", ""},            {"", ""}};
    WaveView& one = showView("YX_WAVESHOW1", fake_);
    for (const auto& c : cases) {
        element("YX_WAVESHOW1").values.cell(2, 1) = c.value;
        log_.clear();
        one.CloseScratchRestart();
        const bool coloured = !log_.empty() && log_.front().rfind("RGB", 0) == 0;
        EXPECT_EQ(coloured ? log_.front() : std::string(), c.call) << c.value;
    }
}

TEST_F(WaveViews, AMoveKeepsTheClockUnlessThePixelChangesAndAltF4AsksToClose) {
    WaveView& two = showView("YX_WAVESHOW2", fake_);
    const Long index = *ctx_.store.ButtonCollection.item("YX_WAVESHOW2");
    two.Form_MouseMove(0, 0, 5, 7);
    EXPECT_EQ(scenes_.LetzteMausX, 15.0f);
    EXPECT_EQ(scenes_.LetzteMausY, 107.0f);
    const Long first = scenes_.LetzteEingabeZeit;
    EXPECT_NE(first, 0);
    clock_.advance(50);
    scenes_.QuicktipElement = 0;
    two.Form_MouseMove(0, 0, 5, 7);
    EXPECT_EQ(scenes_.LetzteEingabeZeit, first);
    EXPECT_EQ(scenes_.QuicktipElement, index);
    two.Form_MouseMove(0, 0, 6, 7);
    EXPECT_EQ(scenes_.LetzteEingabeZeit, first + 50);

    two.Form_KeyDown(115, 0);
    two.Form_KeyDown(18, 4);
    EXPECT_FALSE(ctx_.SchliessenAngefordert);
    two.Form_KeyDown(115, 4);
    EXPECT_TRUE(ctx_.SchliessenAngefordert);
    EXPECT_EQ(events().back(), "YaxoKeyCode|115|4");
}

// The real library: the wave shows only after the restart, and a view's delete leaves the
// other view's picture.
TEST_F(WaveViews, TheLinkedLibraryShowsTheWaveAfterTheRestartAndKeepsTheOtherPicture) {
    WaveView& one = showView("YX_WAVESHOW1", linkedWaveDrawing());
    WaveView& two = showView("YX_WAVESHOW2", linkedWaveDrawing());
    auto shownPixels = [&one] {
        std::vector<gdi::ColorRef> px;
        const gdi::HDC dc = gui::backingDC(one.hwnd());
        for (int x = 0; x < 200; x += 4)
            for (int y = 0; y < 60; y += 2) px.push_back(gdi::getPixel(dc, x, y));
        return px;
    };
    const auto empty = shownPixels();
    one.SetWavFile("c:\\Yaxo\\a.wav");
    EXPECT_EQ(shownPixels(), empty);
    one.CloseScratchRestart();
    EXPECT_NE(shownPixels(), empty);

    // The library's current picture is the first view's now; the second's delete must not free it.
    two.Ende();
    EXPECT_EQ(scratchSelectBitmap(one.pictureDC()), 1);
    one.Ende();
}

}  // namespace
}  // namespace yx::voices::testing
