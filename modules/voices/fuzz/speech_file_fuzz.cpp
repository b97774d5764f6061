// The robot voice's speech files (".yxv") on arbitrary bytes: the speed, tune and volume
// heads, the voice's row and the text, read into the robot voice's scene with its scrollers,
// voice list and text field. Whatever the bytes, the heads stay on their tracks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/harness_files.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/voices/testing/voice_fakes.h"
#include "modules/voices/voice_tools.h"
#include "platform/gui/gui.h"
#include "platform/gui/headless.h"

namespace {

using namespace yx;
using namespace yx::voices;
using namespace yx::voices::testing;

constexpr const char* kModuleFolder = "c:\\Yaxo\\Yaxo\\Module";
// Each of these scrollers gets the same track: head 10 high, limits 5 to 105, start 55, the limits
// the check in the entry point holds them to.
constexpr const char* kScrollers[] = {"ROBOT_VOICE_SCROLLER", "ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER",
                                      "ROBOT_VOLUME_SCROLLER"};

// The robot voice's scene as the module builds it, without pictures, and its tools.
struct RobotScene {
    RobotScene() {
        // The headless backend and a fixed screen size let the scene run without a real display.
        gui::initialize(gui::BackendKind::Headless);
        gui::headless::setScreenSize(1280, 960);
        obj = module::testing::hostedObject(ctx, kModuleFolder, form);
        ctx.ModusWort = "ROBOTVOICE";
        auto& s = ctx.store;
        addElement(s, "ROBOT_TEXTFELD", "Yx_TextFeld", 10, 10, 300, 100);
        addElement(s, "ROBOT_VOICELIST", "Yx_Samplelist", 10, 120, 200, 40);
        for (const char* n : kScrollers) {
            skin::SkinElement& e = addElement(s, n, "scroller", 0, 0, 10, 110);
            e.pointerheight = 10;
            e.pointermin = 5;
            e.pointermax = 105;
            e.startwert = 55;
        }
        for (const char* n : {"ROBOT_PLAY", "ROBOT_WAVE", "ROBOT_FX", "ROBOT_LOAD", "ROBOT_SAVE"})
            addElement(s, n, "onoff", 0, 0, 10, 10);
        for (const char* n : {"ROBOT_VOICENAME", "ROBOT_SAMPLENAME"}) {
            addElement(s, n, "display", 0, 0, 10, 10).passive = std::string(n) + "_PIC";
            addPicture(s, std::string(n) + "_PIC");
        }
        place("ROBOT_TEXTFELD", text);
        place("ROBOT_VOICELIST", list);
        // Three entries give the voice list indices for a file's voice line to select.
        list->entries = {"alpha", "beta", "gamma"};
        VoiceToolParts p;
        p.drawing = &drawing;
        p.vocoder = &linkedVocoder();
        p.scrollerPercent = ownHeadPositions(ctx);
        // The fake speech control answers each of the eight ids LeseStimmBereiche reads, so a
        // loaded file reaches the scroller and parameter steps instead of failing on the ranges.
        p.robot.speechForm = [this](std::function<void()>) -> std::unique_ptr<ControlCalls> {
            auto c = std::make_unique<FakeControl>(log);
            c->answers = {{8, kit::Variant(Long{300})}, {9, kit::Variant(Long{50})},  {11, kit::Variant(Long{390})},
                          {12, kit::Variant(Long{80})},  {73, kit::Variant(Long{0})},  {74, kit::Variant(Long{200})},
                          {14, kit::Variant(Long{0})},   {15, kit::Variant(Long{100})}};
            return c;
        };
        // LadeSprachDatei does not use the dialog, so this fake only logs.
        p.robot.dialogControl = [this]() -> std::unique_ptr<ControlCalls> { return std::make_unique<FakeControl>(log); };
        tools = std::make_unique<VoiceTools>(scenes, std::move(p));
        quiet.toolSteps = tools.get();
    }
    void place(const std::string& name, std::shared_ptr<scenes::SpecialWindow> w) {
        scenes.SpezialFenster.push_back(std::move(w));
        // specialindex is the index of the window just pushed, which is where specialWindowAs
        // looks it up.
        element(name).specialindex = static_cast<Long>(scenes.SpezialFenster.size() - 1);
    }
    skin::SkinElement& element(const std::string& name) {
        // The name must already be an element: the lookup result is dereferenced unchecked.
        return ctx.store.Buttons[static_cast<std::size_t>(*ctx.store.ButtonCollection.item(name))];
    }

    CallLog log;
    FakeWaveDrawing drawing{log};
    // The scenes are the context's hooks: built first, bound to the context built next.
    skin::testing::QuietSceneHooks storeHooks;
    scenes::testing::QuietParts quiet;
    scenes::SceneModule scenes{ctx, scenes::linkedFade(), quiet};
    module::ModuleContext ctx{scenes, storeHooks};
    com::Ref<module::testing::FakeHostForm> form = com::makeRef<module::testing::FakeHostForm>();
    com::Ref<module::Yaxo_main> obj;
    std::shared_ptr<FakeTextField> text = std::make_shared<FakeTextField>();
    std::shared_ptr<FakeList> list = std::make_shared<FakeList>();
    std::unique_ptr<VoiceTools> tools;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs on every call, before the input bytes are placed in the module folder.
    yx::fuzzing::harnessRoot("speech_file", {kModuleFolder});
    // Built on the first input only; the scene's state, including head positions from earlier
    // inputs, carries over, and only the call log is cleared per run.
    static RobotScene scene;  // one scene for the process, as the module keeps one
    const std::string path = std::string(kModuleFolder) + "\\fuzz.yxv";
    yx::fuzzing::placeInput(path, data, size);
    scene.log.clear();
    (void)scene.tools->robot().LadeSprachDatei(path, true);
    for (const char* n : kScrollers) {
        const skin::SkinElement& e = scene.element(n);
        // SetzeScrollerBegrenzt clamps every head it sets, so a head outside its limits after a
        // load traps the run.
        if (e.startwert < e.pointermin || e.startwert > e.pointermax) __builtin_trap();
    }
    return 0;
}
