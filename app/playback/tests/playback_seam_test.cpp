#include <gtest/gtest.h>

#include "app/playback/playback_services.h"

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
    PlaybackState z;
    z.active(Tool::Robot) = -1;
    z.obj(Tool::Hyper) = -1;
    EXPECT_EQ(z.RobotActive, -1);
    EXPECT_EQ(z.HyperObject, -1);
}
