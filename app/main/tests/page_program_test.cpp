// The running program reads the page description files of its program folder at start-up:
// the page tables fill, the arranger's bar width reaches the song, and the language file's
// help keys land on the elements of that name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/edition.h"
#include "app/main/page_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/start/start_context.h"

namespace yx::app {
namespace {

namespace fs = std::filesystem;
using ui::pages::testing::crlf;

// The number the test's own pkonst line gives the help key's element (no element the program names).
constexpr int32_t kSongHelp = 300;

TEST(PageProgram, TheStartReadsThePageFilesAndTheirHelpTexts) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    const fs::path program = fs::path(stage.root()) / "Yaxo" / "Yaxo";
    std::ofstream(program / "fonts", std::ios::binary) << ui::pages::testing::fixtureFonts();
    std::ofstream(program / "pkonst", std::ios::binary)
        << ui::pages::testing::fixturePkonst() << crlf({"H_SONGHELP", std::to_string(kSongHelp)});
    std::ofstream(program / "seiten", std::ios::binary) << ui::pages::testing::fixturePages();
    for (int32_t width : {640, 800, 1024, 1152, 1280})
        std::ofstream(program / ui::pages::coordinateFileName(width), std::ios::binary)
            << ui::pages::testing::fixtureCoordinates();

    int32_t elements = 0, barWidth = 0, layoutWidth = 0;
    std::string help;
    ProgramHooks hooks;
    hooks.beforeStart.subscribe([&](ui::StartContext& k) {
        const std::string file = core::ChooseEdition(k.config.ApplicationTitle).TextDatei;
        std::ofstream(program / file, std::ios::binary) << crlf({"H_SONGHELP", "Plays the song", "S_TITLE", "Yaxo"});
    });
    int passes = 0;
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        if (++passes == 3) ui::Schluss(k);
    });
    hooks.afterRun.subscribe([&](ui::StartContext& k) {
        // The composition root installed the page binding as the page seam.
        auto& pages = static_cast<PageBinding&>(*k.pages).pages();
        elements = pages.elements().HoechsteObjektNummer();
        if (const auto* e = pages.element(kSongHelp)) help = e->Hilfe;
        barWidth = pages.arranger().TaktBreite;
        layoutWidth = k.config.layout.LayoutBreite;
    });
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_GE(elements, kSongHelp);
    EXPECT_EQ(help, "Plays the song");
    EXPECT_GT(barWidth, 0) << "layout " << layoutWidth;
}

}  // namespace
}  // namespace yx::app
