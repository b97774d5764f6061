// The drum pass into the play ring with the real drum render: the groove's bar lands at the
// drum position, scaled by the drum bus level; "DrumMute" 1 adds nothing.
#include "engine/drums/drums.h"
#include "engine/render/tests/render_fixture.h"
#include "engine/tests/engine_test_support.h"

namespace yx::engine::testing {
namespace {

class RingDrums : public RenderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(useVirtualSound());
        realDrumsAndRecorder = true;  // the real drum machine behind the ring pass
        boot();
        engine->voices().seams().mapFile = [this](std::string_view path) -> std::unique_ptr<MappedFile> {
            if (!platform.hasFile(std::string(path))) return nullptr;
            return std::make_unique<HeapMappedFile>(platform.file(std::string(path)));
        };
        platform.putFile(engine->tempName(kDrumFirstTempName), monoPad());
        matrix.assign(size_t(kMatrixRows) * kMatrixColumns, 0);
        matrix[0] = 0x1111;  // pad 0 on steps 0, 4, 8 and 12 of bar 0
        DrumMachine& d = engine->drums();
        d.word("ADrum", reinterpret_cast<intptr_t>(matrix.data()), 0);
        d.word("LautSprecher", 128, 0);
        d.word("DVolume", 32767, 0);
        d.word("DrumPlayStart", 0, 0);
        platform.putFile("c:\\silence.wav", monoWav(samplegen::silence(60000)));
    }
    static std::vector<uint8_t> monoPad() {
        const auto s = samplegen::clicks(20000, {0}, 20000);
        std::vector<uint8_t> b(s.size() * 2);
        std::memcpy(b.data(), s.data(), b.size());
        return b;
    }
    std::vector<uint16_t> matrix;
};

TEST_F(RingDrums, TheRealRenderAddsTheBarAtTheDrumPosition) {
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\silence.wav", 0, 0, 0, 0, 256);
    startTransport();
    steps(100);
    ASSERT_GE(r().drumPos(), 75600 * 4);
    const int16_t d = int16_t((20000 * (32767 >> 2)) >> 13);
    for (size_t f = 0; f < 75600; ++f) {
        const bool hit = f % 18900 == 0;
        ASSERT_EQ(leftAt(f), hit ? d : 0) << f;
        ASSERT_EQ(rightAt(f), hit ? d : 0) << f;
    }
}

TEST_F(RingDrums, MutedDrumsAddNothing) {
    r().effectWord("DrumMute", 1);
    r().play(0, 0, 0, 0, 0, &stateFile, "c:\\silence.wav", 0, 0, 0, 0, 256);
    startTransport();
    steps(100);
    EXPECT_EQ(r().drumPos(), 0);
    for (size_t f = 0; f < 75600; f += 4725) ASSERT_EQ(leftAt(f), 0) << f;
}

}  // namespace
}  // namespace yx::engine::testing
