#include <gtest/gtest.h>

#include "app/playback/playback_services.h"
#include "app/playback/tools.h"

using namespace yx::playback;

TEST(PlaybackSeam, NoOpCallsAreRecordedInOrder) {
    CallLog a;
    PlaybackServices d;
    d.setCallLog(&a);
    d.AllStop("Normal");
    d.PlaybackStop();
    d.MainLoop(Tool::Vocoder);
    d.QuitTool(Tool::Scratch);
    EXPECT_EQ(a.lineList(), (std::vector<std::string>{"AllStop(Normal)", "PlaybackStop", "VocoderMainLoop",
                                                    "WerkzeugBeenden(Scratch)"}));
    yx::core::FeatureRegistry registry;
    ToolSet tools(registry, [&d]() -> PlaybackServices& { return d; });
    tools.activate(Tool::Robot);
    tools[Tool::Hyper].markObjectCreated();
    EXPECT_TRUE(tools.active(Tool::Robot));
    EXPECT_FALSE(tools.active(Tool::Hyper));
    EXPECT_TRUE(tools[Tool::Hyper].objectCreated());
    EXPECT_FALSE(tools[Tool::Robot].objectCreated());
}
