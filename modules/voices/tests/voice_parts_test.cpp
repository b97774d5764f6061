// The sound tools built without one of their parts are refused by name: a module library
// whose composition forgets the drawing, the Vocoder library, the scroller reading or a
// control factory does not start with a tool that silently does nothing.
#include <functional>

#include "modules/voices/tests/robot_fixture.h"
#include "platform/kit/required.h"

namespace yx::voices::testing {
namespace {

// The fixture's own tools are built from the complete set.
class VoiceParts : public RobotFixture {};

TEST_F(VoiceParts, AToolSetWithoutOneOfItsPartsIsRefusedByName) {
    const struct {
        const char* missing;
        std::function<void(VoiceToolParts&)> empty;
    } cases[] = {
        {"VoiceToolParts.drawing", [](VoiceToolParts& p) { p.drawing = nullptr; }},
        {"VoiceToolParts.vocoder", [](VoiceToolParts& p) { p.vocoder = nullptr; }},
        {"VocoderTool.scrollerPercent", [](VoiceToolParts& p) { p.scrollerPercent = nullptr; }},
        {"RobotVoiceParts.speechForm", [](VoiceToolParts& p) { p.robot.speechForm = nullptr; }},
        {"RobotVoiceParts.dialogControl", [](VoiceToolParts& p) { p.robot.dialogControl = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        VoiceToolParts p = parts();
        c.empty(p);
        try {
            VoiceTools refused(scenes_, std::move(p));
            ADD_FAILURE() << c.missing << " was accepted";
        } catch (const kit::UnboundHook& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.missing) + " is not connected");
        }
    }
}

}  // namespace
}  // namespace yx::voices::testing
