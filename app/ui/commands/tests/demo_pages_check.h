// Whether the dispatcher's numbers have elements of the demo pages that a click reaches.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/ui/ui_table.h"

namespace yx::ui::commands::testing {

// Every number has a clickable element with a size on some page, except those `absent`
// accepts as not on the demo pages yet.
inline void expectClickableOnDemoPages(const std::string& tableDir, const std::vector<int32_t>& numbers,
                                       const std::function<bool(int32_t)>& absent = {}) {
    std::string error;
    const auto table = content::ui::readTable(tableDir, error);
    ASSERT_TRUE(table) << error;
    const std::set<std::string> clickable = {"Special",     "RollOverButton", "OnOffRollOverButton",
                                             "OnOffButton", "RadioButton",    "Button"};
    for (int32_t n : numbers) {
        const content::ui::Element* e = table->element(n);
        if (!e && absent && absent(n)) continue;
        ASSERT_TRUE(e) << n;
        EXPECT_TRUE(clickable.count(e->typeWord)) << n << " " << e->typeWord;
        EXPECT_TRUE(e->rect.w > 0 && e->rect.h > 0 && e->pages != 0) << n;
    }
}

}  // namespace yx::ui::commands::testing
