// A composition that leaves one of its parts' slots empty does not start: the start names the
// slot, on the error stream and in the debug log, and runs nothing else. Plugged in full, the
// same parts leave nothing missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/main/song_tables.h"
#include "app/ui/start/start_context.h"
#include "app/ui/start/testing/recording_context.h"

namespace yx::app {
namespace {

struct LeftOutCase {
    const char* name;
    // The slot the composition leaves empty ("" none).
    const char* slot;
};

class CompositionCheck : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(CompositionCheck, AnUnpluggedSlotStopsTheStartAndIsNamed) {
    const LeftOutCase& c = GetParam();
    ui::RecordingStartContext k;
    SongTables& tables = *k.adopt(std::make_unique<SongTables>(&k.parameterStores.MixParameter, k.config.ed));
    tables.create(k.config.ed);  // as the start makes them, before anything reads a track
    std::unique_ptr<PageBinding> pages = pageBinding(k, tables);
    PagePlugs& plugs = pages->plugs();
    std::vector<core::Connection> plugged;
    const std::string leftOut = c.slot;
    auto plug = [&](auto& slot, auto part) {
        if (slot.name() != leftOut) plugged.push_back(slot.connect(part));
    };
    plug(plugs.arranger, []() -> ArrangerWiring& { std::abort(); });
    plug(plugs.sampleList, []() -> song::ui::SampleList& { std::abort(); });
    plug(plugs.player, []() -> PlaybackBinding& { std::abort(); });
    plug(plugs.mixCommands, []() -> song::ui::MixCommands& { std::abort(); });
    plug(plugs.input, []() -> InputBinding& { std::abort(); });
    plug(plugs.SampiAus, [] {});
    plug(pages->openDebugWindow, [] {});
    plug(pages->drawing().sampiPressed, [](int32_t, int32_t, int32_t, int32_t) {});

    if (leftOut.empty()) {
        EXPECT_EQ(k.missingServices(), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(k.missingServices(), std::vector<std::string>{leftOut + " (unplugged)"});
    ::testing::internal::CaptureStderr();
    const int rc = ui::Main(k);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(said.find(leftOut), std::string::npos) << said;
    EXPECT_FALSE(k.startup.StartFertig);
}

// The bindings call the start context's services without asking whether each is set: a
// composition that leaves one out does not start, and the start names it.
TEST(ServiceCheck, AServiceLeftOutStopsTheStartAndIsNamed) {
    const struct {
        const char* name;
        void (*leaveOut)(ui::StartContext&);
    } cases[] = {
        {"engine", [](ui::StartContext& k) { k.engine.clear(); }},
        {"main window", [](ui::StartContext& k) { k.mainWindow.clear(); }},
        {"pages", [](ui::StartContext& k) { k.pages.clear(); }},
        {"texts", [](ui::StartContext& k) { k.texts.clear(); }},
        {"commands", [](ui::StartContext& k) { k.commandSvc.clear(); }},
        {"library", [](ui::StartContext& k) { k.librarySvc.clear(); }},
        {"installation", [](ui::StartContext& k) { k.installation.clear(); }},
        {"sound", [](ui::StartContext& k) { k.soundSvc.clear(); }},
        {"tables", [](ui::StartContext& k) { k.tableSet.clear(); }},
        {"playback", [](ui::StartContext& k) { k.playbackServices.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingStartContext k;
        c.leaveOut(k);
        const std::vector<std::string> missing = k.missingServices();
        EXPECT_NE(std::find(missing.begin(), missing.end(), c.name), missing.end());
        ::testing::internal::CaptureStderr();
        const int rc = ui::Main(k);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 1);
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_FALSE(k.startup.StartFertig);
        EXPECT_EQ(missing.size(), 1u) << "only the one left out is missing";
    }
}

// A service reached outside the start through a seat the composition left empty, or one its
// part has left, stops the program naming it: it is never skipped or dereferenced.
TEST(ServiceCheck, AServiceReachedThroughAnEmptySeatStopsTheProgramNamingIt) {
    ui::RecordingStartContext k;
    k.librarySvc.clear();
    EXPECT_DEATH(k.librarySvc->DatenPfadSetzen(), "the program is incomplete: the library service is reached");
    {
        ui::RecordingSoundServices sound;
        const core::Connection seated = k.soundSvc.seat(sound);
        EXPECT_EQ(&k.soundSvc.get(), &sound);
    }
    EXPECT_EQ(k.missingServices(), (std::vector<std::string>{"library", "sound"}));
    EXPECT_DEATH(k.soundSvc->stopAll(), "the program is incomplete: the sound service is reached");
}

// A slot left out once the part that owns it is gone is asked about no more.
TEST(CompositionCheckAfterTheOwnerWent, AGoneSlotIsNotMissing) {
    ui::RecordingStartContext k;
    SongTables& tables = *k.adopt(std::make_unique<SongTables>(&k.parameterStores.MixParameter, k.config.ed));
    tables.create(k.config.ed);  // as the start makes them, before anything reads a track
    {
        std::unique_ptr<PageBinding> pages = pageBinding(k, tables);
        EXPECT_FALSE(k.missingServices().empty());
    }
    EXPECT_EQ(k.missingServices(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    PageEngine, CompositionCheck,
    ::testing::Values(LeftOutCase{"AllPlugged", ""}, LeftOutCase{"Arranger", "page engine: arranger"},
                      LeftOutCase{"SampleList", "page engine: sample list"},
                      LeftOutCase{"MixCommands", "page engine: mix commands"},
                      LeftOutCase{"Player", "page engine: player"}, LeftOutCase{"Input", "page engine: input"},
                      LeftOutCase{"SampiAus", "page engine: SampiAus"},
                      LeftOutCase{"DebugWindow", "page engine: debug window"},
                      LeftOutCase{"SamplePress", "drawing: sample press"}),
    [](const ::testing::TestParamInfo<LeftOutCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace yx::app
