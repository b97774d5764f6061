/*
 * Builds the dark message-box skin as yxskn text: a header, the client panel, a title strip pieced
 * together from edge, corner, spacer and title parts, four button faces and a menu block. part
 * formats each part's rect and two-colour fill, appends any extra property lines and closes the
 * part with end. Every colour is a six-digit hex string from the palette constants.
 */
#include "content/ui/ui_skin.h"

#include <cstdio>

namespace yx::content {
namespace {

// The palette of the dark theme.
constexpr const char* kPanelTop = "24272e";
constexpr const char* kPanelBottom = "1a1c21";
constexpr const char* kAccentTop = "2f74e0";
constexpr const char* kAccentBottom = "1f54a8";
constexpr const char* kFaceTop = "3c424f";
constexpr const char* kFaceBottom = "2f343e";
constexpr const char* kFaceHover = "4b5364";
constexpr const char* kText = "ffffff";

// The box is 7000 x 3200 twips (466 x 213 pixels) unless its buttons need more.
constexpr int kWidth = 466, kHeight = 213, kTitleHeight = 26;

// extra must be whole indented lines ending in '\n'; they go between the fill line and end.
std::string part(const char* name, int left, int top, int width, int height, const char* fillTop,
                 const char* fillBottom, const std::string& extra = {}) {
    char head[160];
    std::snprintf(head, sizeof head, "part %s\n  rect %d %d %d %d\n  fill %s %s\n", name, left, top, width, height,
                  fillTop, fillBottom);
    return head + extra + "end\n";
}

}  // namespace

std::string darkSkinText() {
    std::string s = "# Message box skin, flat dark theme\nyxskn 1\n";
    s += part("Client", 0, kTitleHeight, kWidth, kHeight - kTitleHeight, kPanelTop, kPanelBottom);
    s += part("top-edge", 0, 0, kWidth, kTitleHeight, kAccentTop, kAccentBottom);
    // The top-edge part spans the full width. On it sit a 12-wide corner at each end and 100-wide
    // pieces at 12, 112 and 212; top-right starts at 466 - 12 = 454.
    s += part("top-left", 0, 0, 12, kTitleHeight, kAccentTop, kAccentBottom);
    s += part("part1", 12, 0, 100, kTitleHeight, kAccentTop, kAccentBottom);
    s += part("title", 112, 0, 100, kTitleHeight, kAccentTop, kAccentBottom,
              std::string("  font 9 bold Arial\n  color ") + kText + "\n");
    s += part("part2", 212, 0, 100, kTitleHeight, kAccentTop, kAccentBottom);
    s += part("top-right", kWidth - 12, 0, 12, kTitleHeight, kAccentTop, kAccentBottom);
    // All four faces share one rectangle and look, each with the hover and pressed fills and
    // radius the test checks.
    for (const char* face : {"button.eins", "button.zwei", "button.drei", "button.vier"})
        s += part(face, 5000, 140, 100, 26, kFaceTop, kFaceBottom,
                  std::string("  hover ") + kFaceHover + "\n  pressed " + kAccentBottom +
                      "\n  radius 6\n  font 9 normal Arial\n  color " + kText + "\n");
    // The menu block has no rect and gives its colours as single values.
    s += std::string("menu\n  fill ") + kPanelTop + "\n  text e6e6e6\n  highlight " + kAccentTop +
         "\n  highlighttext ffffff\n  border " + kFaceTop + "\n  font 9 normal Arial\nend\n";
    return s;
}

}  // namespace yx::content
