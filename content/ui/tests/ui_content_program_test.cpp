// The running program on the built stage starts on the generated page and language files:
// no message box, the element table equal to the master table, and the English title and
// quit question.
#include <gtest/gtest.h>

#include <string>

#include "app/core/text_slots.h"
#include "app/main/page_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/ui/start/start_context.h"
#include "content/ui/ui_table.h"
#include "platform/gui/headless.h"

namespace yx::content::ui {
namespace {

TEST(UiContentProgram, TheStartRunsOnTheGeneratedFilesWithoutAMessage) {
    app::testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    std::string error;
    const auto table = readTable(YX_UI_TABLE_DIR, error);
    ASSERT_TRUE(table) << error;

    gui::headless::clearRecords();
    int passes = 0;
    std::vector<std::string> mismatches, notes;
    std::string title, quit;
    app::ProgramHooks hooks;
    hooks.everyPass = [&](yx::ui::StartContext& k) {
        if (++passes == 3) yx::ui::Schluss(k);
    };
    hooks.afterRun = [&](yx::ui::StartContext& k) {
        auto& pages = static_cast<app::PageBinding&>(*k.seiten).pages();
        notes = pages.notes();
        const int32_t factor = k.config.layout.Umrechnungsfaktor;
        for (const Element& e : table->elements) {
            const auto* el = pages.element(e.number);
            const bool sameGeometry = el && el->Breite() == (e.rect.w * factor + 18) / 40 &&
                                      el->Hoehe() == (e.rect.h * factor + 18) / 40 &&
                                      el->ZielX() == (e.rect.x * factor + 18) / 40;
            if (!el || el->Name != e.name || el->Seiten != e.pages || !sameGeometry) mismatches.push_back(e.name);
        }
        title = k.texts->slotText(core::TextSlot::ProgramTitle);
        quit = k.texts->slotText(core::TextSlot::QuitQuestion);
    };
    EXPECT_EQ(stage.run(hooks), 0);
    EXPECT_TRUE(gui::headless::shownMessageBoxes().empty()) << gui::headless::shownMessageBoxes().front().text;
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " elements differ, first " << mismatches.front();
    EXPECT_EQ(title, "Yaxo");
    EXPECT_EQ(quit, "Quit Yaxo now?");
}

}  // namespace
}  // namespace yx::content::ui
