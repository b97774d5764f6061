// The wave-editor host's cycle on work files the real engine writes: the engine converts a
// sample into the work file (with its 44-byte header or raw), the editor loads it, edits,
// saves a new copy and the host rotates work file, backup and new copy; fades are reloaded
// from the new copy. Frames no edit touched stay bit-exact through every cycle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editorctrl/engine/editor_engine.h"
#include "engine/player/tests/player_fixture.h"

namespace yx::engine::testing {
namespace {

class EditorHostCycle : public PlayerFixture, public ::testing::WithParamInterface<int> {};

std::string withPart(std::string name, const char* part) {
    const size_t at = name.rfind("zul32");
    if (at != std::string::npos) name.replace(at, 5, part);
    return name;
}

TEST_P(EditorHostCycle, UntouchedFramesStayExactThroughSavesAndReloads) {
    std::vector<int16_t> demo(60000);
    for (size_t i = 0; i < demo.size(); ++i) demo[i] = int16_t(int(i % 25000) - 12500 + int(i % 7) * 100);
    platform.putFile("c:\\src\\demo.wav", wavImage(demo));
    const std::string work = playerFile();
    ASSERT_NE(work.find("zul32"), std::string::npos);
    const std::string fresh = withPart(work, "zul33"), backup = withPart(work, "zul34");

    word("KonvertMode", GetParam());
    ASSERT_EQ(player().wavToTemp("c:\\src\\demo.wav", work.c_str(), 0, 0, 0, 0, 0), 0);
    word("KonvertMode", 0);
    ASSERT_EQ(fileBytes(work).size(), (GetParam() == 4 ? 44 : 0) + demo.size() * 2);

    auto rotate = [&] {
        if (sys::fileExists(backup)) {
            ASSERT_TRUE(sys::deleteFile(backup));
        }
        ASSERT_TRUE(sys::renameFile(work, backup));
        ASSERT_TRUE(sys::renameFile(fresh, work));
    };
    auto select = [](editor::EditorEngine& e, int64_t a, int64_t b) {
        auto& s = e.selection();
        s.selStart = editor::framesToBars(a);
        s.selEnd = editor::framesToBars(b);
        s.firstTrack = s.lastTrack = 0;
    };

    editor::EditorEngine ed;
    std::vector<int16_t> ref = demo;
    std::vector<bool> touched(ref.size(), false);
    for (int cycle = 0; cycle < 11; ++cycle) {
        ASSERT_TRUE(ed.load(work)) << cycle;
        ASSERT_EQ(ed.totals().frames, int64_t(ref.size())) << cycle;
        const int64_t a = 2000 + 2500 * cycle;
        select(ed, a, a + 500);
        ASSERT_EQ(ed.cut(), editor::Refusal::None) << cycle;
        ref.erase(ref.begin() + a, ref.begin() + a + 500);
        touched.erase(touched.begin() + a, touched.begin() + a + 500);
        ASSERT_TRUE(ed.save(fresh, true)) << cycle;
        rotate();

        ASSERT_TRUE(ed.load(work)) << cycle;
        const int64_t f = 40000 - 1000 * cycle;
        select(ed, f, f + 2000);
        cycle % 2 ? ed.fadeOut(1) : ed.fadeIn(1);
        for (int64_t i = f - 10; i < f + 2010; ++i) touched[size_t(i)] = true;
        ASSERT_TRUE(ed.save(fresh, true)) << cycle;
        ASSERT_TRUE(ed.load(fresh)) << cycle;
        rotate();

        const auto bytes = fileBytes(work);
        ASSERT_EQ(bytes.size(), ref.size() * 2) << cycle;
        const auto got = samplesOf(bytes);
        for (size_t i = 0; i < ref.size(); ++i) {
            if (!touched[i]) {
                ASSERT_EQ(got[i], ref[i]) << "cycle " << cycle << " frame " << i;
            }
        }
        EXPECT_LE(std::abs(got[size_t(cycle % 2 ? f + 2000 : f)]), 20) << cycle;  // the fade's silent end
        EXPECT_TRUE(sys::fileExists(backup));
        EXPECT_FALSE(sys::fileExists(fresh));
    }
}

INSTANTIATE_TEST_SUITE_P(HeaderAndRaw, EditorHostCycle, ::testing::Values(4, 3));

}  // namespace
}  // namespace yx::engine::testing
