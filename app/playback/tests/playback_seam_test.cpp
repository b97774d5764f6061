/*
 * Checks ToolSet, built over a FeatureRegistry and a function returning the PlaybackServices.
 * Activating one tool and marking another's object as created must leave the other tool's flags
 * unset.
 */
#include <gtest/gtest.h>

#include "app/playback/playback_services.h"
#include "app/playback/testing/recording_playback_services.h"
#include "app/playback/tools.h"

using namespace yx::playback;

TEST(ToolSet, EachToolKeepsItsOwnActiveAndCreatedFlags) {
    RecordingPlaybackServices d;
    yx::core::FeatureRegistry registry;
    // The services are reached through this function, which returns the recording instance by
    // reference.
    ToolSet tools(registry, [&d]() -> PlaybackServices& { return d; });
    tools.activate(Tool::Robot);
    tools[Tool::Hyper].markObjectCreated();
    EXPECT_TRUE(tools.active(Tool::Robot));
    EXPECT_FALSE(tools.active(Tool::Hyper));
    EXPECT_TRUE(tools[Tool::Hyper].objectCreated());
    EXPECT_FALSE(tools[Tool::Robot].objectCreated());
}
