/*
 * Tests the procedure trace: while sys::setDebugLog is on, each store procedure writes its name on
 * entry and Leaving with its name on exit to log/vdebug.txt. The tests read the file back as
 * CRLF-ended lines, then check that the lines come in order, that they nest, and that nothing is
 * written while the log is off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "modules/skin/tests/skin_fixture.h"
#include "platform/sys/log.h"

namespace yx::skin::testing {
namespace {

class ProcedureTraces : public SkinFixture {
  protected:
    // Switches the log off even if a test fails midway, so that later tests are not traced.
    ~ProcedureTraces() override { sys::setDebugLog(false); }

    std::vector<std::string> logLines() const {
        std::string text = root_.readNative("log/vdebug.txt");
        std::vector<std::string> lines;
        // Only text ended by CRLF counts as a line; a trailing piece without CRLF is dropped.
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }
};

// True when `wanted` appears in `lines` in this order, other lines in between.
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    // Each search resumes after the last match, so a name wanted twice must appear on two lines.
    auto at = lines.begin();
    for (const std::string& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

TEST_F(ProcedureTraces, EveryProcedureWritesItsNameOnEntryAndLeavingOnExit) {
    sys::setDebugLog(true);
    readScene("<SCENE><BITMAP><b1><SOURCEPOSITION LEFT=\"1\" PATH=\"p\\b.bmp\"/></b1></BITMAP>"
              "<BUTTON><knob><VALUES STARTWERT=\"4\"/></knob></BUTTON></SCENE>");
    store_.SetWert("knob", "startwert", kit::Variant(Long{5}));
    EXPECT_EQ(store_.GetWert("knob", "startwert"), kit::Variant::fromLong(5));
    sys::setDebugLog(false);
    (void)store_.GetWert("knob", "startwert");

    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(inOrder(lines, {"ReadXmlApplicationFile", "Leaving ReadXmlApplicationFile", "ReadXmlFile",
                                "ReadBitmaps", "LetztePosition", "Leaving LetztePosition", "Leaving ReadBitmaps",
                                "ReadButtons", "Leaving ReadButtons", "Leaving ReadXmlFile", "SetWert",
                                "Leaving SetWert", "GetWert", "Leaving GetWert"}))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GetWert"), 1) << "nothing is traced once the log is off";
    // Entries and exits nest: every procedure line is closed by its own "Leaving" line.
    std::vector<std::string> open;
    // Lines containing a space or a colon, other than Leaving lines, are other messages and are
    // neither opened nor closed; each Leaving line must close the most recently opened name.
    for (const std::string& l : lines) {
        if (l.rfind("Leaving ", 0) == 0) {
            ASSERT_FALSE(open.empty()) << l;
            EXPECT_EQ("Leaving " + open.back(), l);
            open.pop_back();
        } else if (l.find_first_of(" :") == std::string::npos) {
            open.push_back(l);
        }
    }
    EXPECT_TRUE(open.empty()) << ::testing::PrintToString(open);
}

TEST_F(ProcedureTraces, NothingIsWrittenWhileTheDebugLogIsOff) {
    readScene("<SCENE><BUTTON><knob/></BUTTON></SCENE>");
    (void)store_.GetWert("knob", "startwert");
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace yx::skin::testing
