// The whole program in-process on a copy of the stage: it starts, its main loop runs with
// the sound engine ready, and its own shut-down ends it with exit code 0 and its temporary
// files gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;

TEST(Program, RunsItsLoopAndEndsThroughItsShutDown) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    // Temporary files a killed run left behind: the shut-down deletes them.
    const fs::path temp = fs::path(stage.root()) / ("tmp-" + std::to_string(getuid()));
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
    const std::vector<std::string> leftovers = {"_s_mall1.tmp", "_s_mall4.tmp", "R3JUNDO.TMP"};
    for (const std::string& name : leftovers) std::ofstream(temp / name) << "x";
    int passes = 0, readyPasses = 0;
    std::string tempFolder;
    ProgramHooks hooks;
    hooks.everyPass = [&](ui::StartContext& k) {
        ++passes;
        if (k.audio.AudioBereit) ++readyPasses;
        tempFolder = k.config.TempOrdner;
        if (passes == 40) ui::Schluss(k);
    };
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(passes, 40) << "the loop ends in the pass that asked for the shut-down";
    EXPECT_EQ(readyPasses, 40) << "the sound engine is ready from the first pass";
    ASSERT_FALSE(tempFolder.empty());
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(temp / name)) << name;
}

}  // namespace
}  // namespace yx::app
