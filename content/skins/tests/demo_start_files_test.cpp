// The tools' start files read back by the module library's own readers: the Hyper's
// "start.hyp" through the preset file reader (and saved back byte for byte by its writer), the
// robot voice's "start.yxv" and the install root's "VOICESAV/demo.yxv" through the speech
// file reader at the 1280 class (and saved back by its writer).
#include <algorithm>

#include "content/skins/tests/generated_files.h"
#include "modules/automation/module_context.h"
#include "modules/scenes/tests/value_fixture.h"
#include "modules/skin/tests/skin_fixture.h"
#include "modules/voices/tests/robot_fixture.h"
#include "platform/sys/files.h"

namespace yx::content::skins {
namespace {

using kit::Long;

constexpr const char* kStartProgram = "c:\\Yaxo\\Yaxo";

std::string startFilePath(const std::string& relative) {
    std::string p = "c:\\" + relative;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}
const std::vector<uint8_t>& generatedFile(const std::string& relative) { return testing::generatedFiles().at(relative); }
std::string textOf(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::string fileTextAt(const std::string& path) {
    const auto bytes = sys::readWholeFile(path);
    return bytes ? textOf(*bytes) : std::string("<none>");
}

// Writes the generated program folder into the test's root and reads one tool's skin into
// `ctx` as the module library does, on a screen of the 1280 class.
void loadToolSkin(module::ModuleContext& ctx, const std::string& prefix) {
    for (const auto& [path, bytes] : testing::generatedFiles()) {
        if (path.rfind(kProgramFolder, 0) != 0 || path.find("/grafik") != std::string::npos) continue;
        const std::string p = startFilePath(path);
        sys::createFolderTree(p.substr(0, p.rfind('\\')));
        ASSERT_TRUE(sys::writeFileAtomic(p, bytes.data(), bytes.size())) << p;
    }
    const Tool* tool = nullptr;
    for (const Tool& t : demoTools())
        if (t.prefix == prefix) tool = &t;
    ASSERT_NE(tool, nullptr);
    gui::headless::setScreenSize(1280, 960);
    ctx.store.setDocumentFactory(skin::testing::inProcessDocuments());
    ctx.store.AppPfad = kStartProgram;
    module::ReadApllicationIni(ctx, startFilePath(kProgramFolder + tool->ini));
    ctx.store.WaehleGrafikAufloesung(ctx.store.GrafikPfad);
    ctx.store.LadeApplikation(ctx.store.DatenPfad);
    ctx.store.ReadXmlFile();
    ASSERT_EQ(ctx.store.SkinEinheit, 40);
}

class HyperStartPattern : public scenes::testing::ValueFixture {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadToolSkin(ctx_, "hyper")); }
};

// The preset reader takes all four lines as they stand and its writer gives the same bytes
// back; every "Preset" element has its entry, views 1 and 2 play with view 1 shown, the
// module's own step reading plays the melody (at most one lit cell per step and view), and
// the second user EQ holds the curve.
TEST_F(HyperStartPattern, LoadsThroughThePresetReaderAndSavesBackByteForByte) {
    const std::string file = textOf(generatedFile(kProgramFolder + std::string("start.hyp")));
    parts_.LadePresetDatei(startFilePath(kProgramFolder + std::string("start.hyp")));
    const skin::SkinStore& st = ctx_.store;
    EXPECT_EQ(st.PersistenzPreset + "\r\n" + st.PersistenzHyper + "\r\n" + st.PersistenzEQ1 + "\r\n" + st.PersistenzEQ2 + "\r\n",
              file);
    const std::string again = std::string(kStartProgram) + "\\again.hyp";
    ASSERT_TRUE(parts_.SpeicherePresetDatei(again));
    EXPECT_EQ(fileTextAt(again), file);

    for (std::size_t i = 1; i < st.Buttons.size(); ++i)
        if (st.Buttons[i].persistent == "Preset") {
            EXPECT_FALSE(skin::SkinStore::GetEintrag(st.PersistenzPreset, st.Buttons[i].name).empty()) << st.Buttons[i].name;
        }
    EXPECT_EQ(parts_.AktuelleAnsicht, 1);
    EXPECT_EQ(parts_.AnsichtAktiv, (std::array<Long, 5>{0, 1, 1, 0, 0}));
    for (Long view = 1; view <= 4; ++view)
        for (Long step = 0; step < 16; ++step) {
            Long lit = 0;
            for (const auto& row : parts_.HyperZellen[static_cast<std::size_t>(step)]) lit += row[static_cast<std::size_t>(view)];
            EXPECT_LE(lit, view <= 2 ? 1 : 0) << "view " << view << " step " << step;
        }
    for (Long pos = 0; pos < 32; ++pos)
        EXPECT_EQ(parts_.GetMatrixWert(pos), startMelody()[static_cast<std::size_t>(pos / 16)][static_cast<std::size_t>(pos % 16)])
            << pos;
    std::string curve;
    for (int32_t v : startCurve()) curve += std::to_string(v) + "$%$";
    EXPECT_EQ(st.PersistenzEQ2, curve + "YX_EQUILIZER");
    EXPECT_EQ(st.PersistenzEQ1.rfind("500$%$", 0), 0u);
}

// The robot voice over the fake windows and control, its value scrollers as the skin reader
// makes them at the 1280 class.
class RobotStartSpeech : public voices::testing::RobotFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        module::testing::RecordedContext recorded;
        module::ModuleContext& skinned = recorded.ctx;
        ASSERT_NO_FATAL_FAILURE(loadToolSkin(skinned, "robot"));
        for (const char* name : {"ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"}) {
            const Long* i = skinned.store.ButtonCollection.item(name);
            ASSERT_NE(i, nullptr) << name;
            skin::SkinElement& ours = element(name);
            const Long slot = ours.specialindex;
            ours = skinned.store.Buttons[static_cast<std::size_t>(*i)];
            ours.specialindex = slot;
        }
    }
    // Where the head stands, per mille of the scroller's range (the top is 1000).
    double permille(const char* name) {
        const skin::SkinElement& e = element(name);
        return 1000.0 - (e.startwert - e.pointerheight / 2.0) * 1000.0 / (e.height - e.pointerheight);
    }
};

// The whole file is read: heads in range where the content puts them (speed and tune in the
// middle, volume at three quarters), the first voice, a two-line text; the writer gives the
// same bytes back.
TEST_P(RobotStartSpeech, ReadsCompletelyAtTheLargeClassAndSavesBackByteForByte) {
    const std::string path = startFilePath(GetParam());
    const std::vector<uint8_t>& bytes = generatedFile(GetParam());
    sys::createFolderTree(path.substr(0, path.rfind('\\')));
    ASSERT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(robot_->LadeSprachDatei(path, true).isOk());
    const std::array<int32_t, 3> heads = startSpeechHeads();
    const char* names[3] = {"ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(element(names[i]).startwert, heads[i]) << names[i];
        EXPECT_GT(element(names[i]).startwert, element(names[i]).pointermin) << names[i];
        EXPECT_LT(element(names[i]).startwert, element(names[i]).pointermax) << names[i];
    }
    EXPECT_DOUBLE_EQ(permille("ROBOT_SPEED_SCROLLER"), 500.0);
    EXPECT_DOUBLE_EQ(permille("ROBOT_TUNE_SCROLLER"), 500.0);
    EXPECT_DOUBLE_EQ(permille("ROBOT_VOLUME_SCROLLER"), 750.0);
    EXPECT_EQ(list_->index, 0);
    const std::string& text = text_->value;
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\n"), text.rfind("\r\n")) << "two lines";
    EXPECT_GT(text.find("\r\n"), 0u) << "the first line is not empty";
    EXPECT_LT(text.rfind("\r\n") + 2, text.size()) << "the second line is not empty";
    const std::string again = std::string(kStartProgram) + "\\again.yxv";
    ASSERT_TRUE(robot_->SpeichereSprachDatei(again).isOk());
    EXPECT_EQ(fileTextAt(again), textOf(bytes));
}

INSTANTIATE_TEST_SUITE_P(SpeechFiles, RobotStartSpeech, ::testing::Values("Yaxo/Yaxo/start.yxv", "VOICESAV/demo.yxv"),
                         [](const auto& info) { return info.index == 0 ? std::string("start") : std::string("demo"); });

}  // namespace
}  // namespace yx::content::skins
