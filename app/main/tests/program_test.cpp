// The whole program in-process on a copy of the stage: it starts, its main loop runs with
// the sound engine ready, and its own shut-down ends it with exit code 0 and its temporary
// files gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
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
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        ++passes;
        if (k.audio.AudioBereit) ++readyPasses;
        tempFolder = k.config.TempOrdner;
        if (passes == 40) ui::Schluss(k);
    });
    const int rc = stage.run(hooks);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(passes, 40) << "the loop ends in the pass that asked for the shut-down";
    EXPECT_EQ(readyPasses, 40) << "the sound engine is ready from the first pass";
    ASSERT_FALSE(tempFolder.empty());
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(temp / name)) << name;
}

// What exports of a killed run left on this root goes at the next start: the hidden part file
// beside the video it was writing, in a folder it noted, and the song's sound in the temp
// folder. Files of any other name stay, and so does a part file in a folder no export used.
TEST(Program, TheNextStartRemovesWhatACrashedExportLeft) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const fs::path root(stage.root()), temp = root / ("tmp-" + std::to_string(getuid()));
    for (const fs::path& f : {temp, root / "videos", root / "elsewhere"}) fs::create_directories(f);
    fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(temp / "export-folders", std::ios::binary) << "c:\\videos\\\r\n";
    const std::vector<fs::path> leftovers = {root / "videos" / ".clip.avi.0a1b2c3d4e5f.part", temp / "export9f8e7d6c.wav"};
    const std::vector<fs::path> others = {root / "videos" / "clip.avi", root / "videos" / "notes.txt",
                                          root / "videos" / ".clip.avi.part",
                                          root / "elsewhere" / ".clip.avi.0a1b2c3d4e5f.part", temp / "export.wav"};
    for (const std::vector<fs::path>* files : {&leftovers, &others})
        for (const fs::path& f : *files) {
            std::ofstream(f) << "written before the crash";
            fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
    int passes = 0;
    ProgramHooks hooks;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (++passes == 5) ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    for (const fs::path& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
    for (const fs::path& f : others) EXPECT_TRUE(fs::exists(f)) << f;
}

}  // namespace
}  // namespace yx::app
