// The host windows' event handlers on recording ports.
#include <gtest/gtest.h>

#include "app/ui/windows/host_handlers.h"
#include "app/ui/windows/testing/recording_host_handlers.h"

#include "app/core/element_ids.h"
#include "app/core/testing/call_rows.h"

namespace yx::ui::windows {
namespace {

using core::Element;
using core::PageBit;
using core::pageBitNumber;
using core::testing::valueRow;

// Each override ties the port to test state: the page mask, a handle of onr - 300, and three flags
// for the hyper player queries.
class Ports : public RecordingHostPorts {
  public:
    Ports() { setCallLog(&log); }
    int32_t SeitenMaske() override { return mask; }
    int32_t sliderHandle(int32_t onr) override { return onr - 300; }
    bool hyperRunning() override { return flags[0]; }
    bool hyperStudioMode() override { return flags[1]; }
    bool studioPreview() override { return flags[2]; }
    std::vector<std::string> calls() { return log.lineList(); }
    core::CallLog log;
    int32_t mask = 0;
    bool flags[3] = {false, false, false};
};

// Effect or Pads gives EffektEinstellen(-1), OutputStage alone gives BoostEinstellen(EQ), Effect
// wins over OutputStage, and Main only pauses. Every case ends with a 10 ms pause.
TEST(HostHandlers, EqualiserSliderByPageThenTenMilliseconds) {
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {pageBitNumber(PageBit::Effect), {"EffektEinstellen(-1)", "Pause(10)"}},
        {pageBitNumber(PageBit::Effect) | pageBitNumber(PageBit::OutputStage),
         {"EffektEinstellen(-1)", "Pause(10)"}},
        {pageBitNumber(PageBit::OutputStage), {"BoostEinstellen(EQ)", "Pause(10)"}},
        {pageBitNumber(PageBit::Pads), {"EffektEinstellen(-1)", "Pause(10)"}},
        {pageBitNumber(PageBit::Main), {"Pause(10)"}},
    };
    for (const auto& [mask, expected] : cases) {
        Ports p;
        p.mask = mask;
        SliderChanged(p);
        EXPECT_EQ(p.calls(), expected) << mask;
    }
}

// The scroll value is clamped: 1.5 acts as full, so the slider gets 0 and the element 32767, and
// -2 gives the reverse. Zoom 50 gives 16384 to both. Handles 35 and 37 come from sliderHandle's
// onr - 300.
TEST(HostHandlers, WaveEditorScrollAndZoomSetTheSliders) {
    Ports p;
    OnScrollPosChanged(p, 1.5);
    OnZoomChanged(p, 50);
    OnScrollPosChanged(p, -2);
    EXPECT_EQ(p.calls(), (std::vector<std::string>{
                             "ReglerSetWert(35,0)", valueRow("Wert", Element::EditorScroll, 32767),
                             "ReglerSetWert(37,16384)", valueRow("Wert", Element::EditorZoom, 16384),
                             "ReglerSetWert(35,32767)", valueRow("Wert", Element::EditorScroll, 0)}));
}

TEST(HostHandlers, BlockEndOnlyWithTheHyperPlayerInStudioModeAndNoPreview) {
    for (int bits = 0; bits < 8; ++bits) {
        Ports p;
        // Bit 0 sets hyperRunning, bit 1 studio mode and bit 2 preview, so only bits == 3 (running
        // in studio mode without preview) feeds a block.
        for (int i = 0; i < 3; ++i) p.flags[i] = (bits >> i) & 1;
        BlockEnd(p, 4410);
        const bool fed = bits == 3;
        EXPECT_EQ(p.calls(), fed ? std::vector<std::string>{"NeuerBlock(4410)"} : std::vector<std::string>{}) << bits;
    }
    Ports p;
    MixFileIsSelected(p, "c:\\mix\\a.mix");
    ItemDblClick(p, "c:\\x.wav");
    EXPECT_EQ(p.calls(), (std::vector<std::string>{"MixDateiGewaehlt(c:\\mix\\a.mix)", "PlayWaveSample(c:\\x.wav)"}));
    // 640 pixels at 15 twips each gives 9600.
    EXPECT_EQ(archiveTwips(640), 9600);
}

}  // namespace
}  // namespace yx::ui::windows
