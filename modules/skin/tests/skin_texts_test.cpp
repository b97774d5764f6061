/*
 * Checks how the skin store reads a text database and where it looks for one. A key line starts an
 * entry, and the lines after it join into its text with CRLF. An unquoted comma splits a line,
 * while a quoted comma stays part of the text. A repeated key keeps its first text. Lines before
 * the first key are joined into that key's text.
 */
#include <gtest/gtest.h>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

// Each case writes its own file and reads it into a fresh collection. Finding "t_a" for the key
// T_A shows that lookups ignore case. A key with no lines before the next key leaves no entry, so
// the second case counts 1.
TEST_F(SkinFixture, TextDatabaseKeysAndTheirLines) {
    struct Case {
        const char* what;
        const char* file;
        std::vector<std::pair<const char*, const char*>> expected;  // key, text
        long count;
    } cases[] = {
        {"keys and joined lines", "T_A\r\nHello\r\nWorld\r\nT_B\r\nBye\r\n", {{"t_a", "Hello\r\nWorld"}, {"T_B", "Bye"}}, 2},
        {"a key followed by a key", "T_A\r\nT_B\r\nx\r\n", {{"T_B", "x"}}, 1},
        {"the first of two equal keys", "T_A\r\none\r\nT_A\r\ntwo\r\n", {{"T_A", "one"}}, 1},
        {"unquoted comma splits", "T_A\r\nHello, world\r\n", {{"T_A", "Hello\r\nworld"}}, 1},
        {"quoted comma does not", "T_A\r\n\"Hello, world\"\r\n", {{"T_A", "Hello, world"}}, 1},
        {"lines before the first key join it", "x\r\nT_A\r\ny\r\n", {{"T_A", "x\r\ny"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("C:\\Prog\\texts.txt", c.file);
        TextCollection texte;
        store_.ReadTexte("C:\\Prog\\texts.txt", texte);
        EXPECT_EQ(texte.count(), c.count);
        for (auto [key, text] : c.expected) {
            const std::string* t = texte.item(key);
            ASSERT_NE(t, nullptr) << key;
            EXPECT_EQ(*t, text);
        }
    }
}

// ReadDBTexte reads SkinApp[1].textpath relative to the program folder. With no path it reads
// nothing. A path that climbs out with .. is refused, even though here it would name the same
// written file. Only lang\texts.txt loads the single entry.
TEST_F(SkinFixture, TextPathIsConfinedAndOptional) {
    writeFile("C:\\Prog\\lang\\texts.txt", "T_A\r\nHello\r\n");
    store_.ReadDBTexte();
    EXPECT_EQ(store_.Texte.count(), 0) << "no textpath";
    store_.SkinApp[1].textpath = "..\\Prog\\lang\\texts.txt";
    store_.ReadDBTexte();
    EXPECT_EQ(store_.Texte.count(), 0) << "refused";
    store_.SkinApp[1].textpath = "lang\\texts.txt";
    store_.ReadDBTexte();
    EXPECT_EQ(store_.Texte.count(), 1);
}

}  // namespace
}  // namespace yx::skin::testing
