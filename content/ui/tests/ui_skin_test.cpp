/*
 * Checks that the dark message-box skin text parses with a sample program folder, that each of the
 * four button faces has a positive radius with hover and pressed fills, that no part uses a
 * picture, and that the title and client fills differ.
 */
#include <gtest/gtest.h>

#include "content/ui/ui_skin.h"
#include "outside/activeskin/skin.h"

namespace yx::content {
namespace {

TEST(UiSkin, TheGeneratedSkinLoadsWithRoundedButtonsAndNoPictures) {
    const activeskin::SkinResult r = activeskin::parseSkin(darkSkinText(), "c:\\Yaxo\\Yaxo\\");
    ASSERT_TRUE(r.skin) << r.error;
    for (const char* face : {"button.eins", "button.zwei", "button.drei", "button.vier"}) {
        const activeskin::SkinPart* p = r.skin->part(face);
        ASSERT_TRUE(p);
        EXPECT_GT(p->radius, 0);
        EXPECT_TRUE(p->hover && p->pressed);
    }
    for (const activeskin::SkinPart& p : r.skin->parts) EXPECT_TRUE(p.picture.empty()) << p.name;
    EXPECT_NE(r.skin->part("title")->fill, r.skin->part("Client")->fill) << "an accent-coloured title strip";
}

}  // namespace
}  // namespace yx::content
