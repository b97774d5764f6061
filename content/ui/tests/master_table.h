// The checked-in master table, read once per test program (YX_UI_TABLE_DIR names its folder).
#pragma once

#include <gtest/gtest.h>

#include "content/ui/ui_table.h"

namespace yx::content::ui {

inline const Table& masterTable() {
    static const Table table = [] {
        std::string error;
        auto t = readTable(YX_UI_TABLE_DIR, error);
        EXPECT_TRUE(t.has_value()) << error;
        return t.value_or(Table{});
    }();
    return table;
}

}  // namespace yx::content::ui
