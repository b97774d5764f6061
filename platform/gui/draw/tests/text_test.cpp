/*
 * Tests text measuring and drawing by drawing into white off-screen 24-bit pages and comparing
 * what lands there. Page bundles a DIB section and a memory DC with bitmap and font selected,
 * filled white, with a transparent background; ink and pixels read its surface back. TextTest
 * makes a fixed-pitch and a proportional 20-pixel font for each test and skips it when the
 * fixed-pitch font has no file behind it. Most tests draw the same text two ways, once where a
 * measurement says it goes and once by the call under test, and demand identical bytes.
 */
#include <gtest/gtest.h>

#include "platform/gui/draw/gdi.h"

namespace yx::gdi {
namespace {

// A white 24-bit page with black transparent text in the given font.
struct Page {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HFONT font = 0;
    // Negative height gives top-down rows; the bitmap is selected before the fill so the fill
    // lands in it, and transparent mode keeps glyph backgrounds from covering earlier ink.
    Page(int32_t w, int32_t h, HFONT f) : font(f) {
        DibInfo info;
        info.width = w;
        info.height = -h;
        info.bitCount = 24;
        bmp = createDibSection(info);
        dc = createCompatibleDC();
        selectObject(dc, bmp);
        selectObject(dc, font);
        fillSolid(dc, {0, 0, w, h}, 0xFFFFFF);
        setBkMode(dc, TRANSPARENT);
    }
    // The font is not deleted here; TextTest's TearDown owns it.
    ~Page() {
        deleteDC(dc);
        deleteObject(bmp);
    }
    Rect ink() const {
        Surface& s = *dcSurface(dc);
        // The box starts inverted so the first non-white pixel sets it; a page with no ink keeps
        // it inverted, right and bottom being exclusive.
        Rect r{s.width, s.height, -1, -1};
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x)
                if (s.getColor(x, y) != 0xFFFFFF) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    std::vector<uint8_t> pixels() const {
        Surface& s = *dcSurface(dc);
        return std::vector<uint8_t>(s.bits, s.bits + s.byteSize());
    }
};

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        mono = createFont(-20, FW_NORMAL, false, false, "Courier New");
        sans = createFont(-20, FW_NORMAL, false, false, "Arial");
        auto info = fontInfo(mono);
        // Tests are skipped rather than failed on machines without font files.
        if (!info || info->file.empty()) GTEST_SKIP() << "no font files installed";
    }
    void TearDown() override {
        deleteObject(mono);
        deleteObject(sans);
    }
    HFONT mono = 0, sans = 0;
};

TEST_F(TextTest, FaceNamesMapToMetricCompatibleFiles) {
    EXPECT_NE(fontFileFor("Arial", false, false).find("LiberationSans-Regular"), std::string::npos);
    EXPECT_NE(fontFileFor("MS Sans Serif", true, false).find("LiberationSans-Bold"), std::string::npos);
    EXPECT_NE(fontFileFor("Tahoma", false, false).find("LiberationSans"), std::string::npos);
    EXPECT_NE(fontFileFor("Times New Roman", false, true).find("LiberationSerif-Italic"), std::string::npos);
    EXPECT_NE(fontFileFor("Courier New", false, false).find("LiberationMono"), std::string::npos);
    EXPECT_NE(fontFileFor("Some Unknown Face", false, false).find("DejaVuSans"), std::string::npos);
    // The size a point font really got can be read back (10 pt = 13.33 px, rounded to 13).
    HFONT f = createPointFont(10, FW_NORMAL, false, "Arial");
    auto info = fontInfo(f);
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->pixelEm, 13.0);
    // A 13-pixel em at 96 per inch reads back as 13 * 72 / 96 = 9.75 points, the size the font
    // really got.
    EXPECT_NEAR(info->points, 9.75, 0.01);
    EXPECT_GT(info->height, 13);
    deleteObject(f);
}

TEST_F(TextTest, FixedPitchFontMeasuresCharactersEvenly) {
    Page p(10, 10, mono);
    Size one = textExtent(p.dc, "W"), three = textExtent(p.dc, "Wil");
    EXPECT_GT(one.cx, 5);
    // In a fixed-pitch font "Wil" spans exactly three times "W", although i and l are narrow.
    EXPECT_EQ(three.cx, 3 * one.cx);
    EXPECT_EQ(one.cy, fontInfo(mono)->height);
}

TEST_F(TextTest, MeasureMatchesDrawnWidth) {
    for (HFONT f : {mono, sans}) {
        Page p(400, 40, f);
        std::string text = "Mix 128 BPM";
        Rect calc{0, 0, 0, 0};
        drawText(p.dc, text, calc, 0x420);  // measure one line
        EXPECT_EQ(calc.width(), textExtent(p.dc, text).cx);
        EXPECT_EQ(calc.height(), textExtent(p.dc, text).cy);
        // Drawing the text, then the same text again right after its measured end, gives the
        // doubled text: measure and draw advance alike.
        textOut(p.dc, 10, 5, text);
        // The second copy starts at the measured end, so any mismatch between measured and drawn
        // advance shifts its pixels.
        textOut(p.dc, 10 + calc.width(), 5, text);
        Page q(400, 40, f);
        textOut(q.dc, 10, 5, text + text);
        EXPECT_EQ(p.pixels(), q.pixels());
    }
}

TEST_F(TextTest, SingleLineIsCentredInItsBox) {
    for (HFONT f : {mono, sans}) {
        Page p(200, 60, f);
        Rect box{20, 10, 180, 50};
        drawText(p.dc, "Tempo", box, 0x25);  // single line, centred both ways
        Size ext = textExtent(p.dc, "Tempo");
        Page q(200, 60, f);
        // The centred position worked by hand: a box 160 wide leaves (160 - ext.cx) / 2 on the
        // left, with integer division.
        textOut(q.dc, box.left + (box.width() - ext.cx) / 2, box.top + (box.height() - ext.cy) / 2, "Tempo");
        EXPECT_EQ(p.pixels(), q.pixels());
        Rect ink = p.ink();
        ASSERT_FALSE(ink.empty());
        int lm = ink.left - box.left, rm = box.right - ink.right;
        // Ink need not fill the whole measured advance, so the margins are only required to be
        // within 4 pixels of each other.
        EXPECT_LE(std::abs(lm - rm), 4) << "horizontal margins " << lm << " / " << rm;
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.bottom, box.bottom);
    }
}

TEST_F(TextTest, AmpersandPrefixesAreHiddenAndUnderlined) {
    Page p(200, 40, sans);
    Rect a{0, 0, 0, 0}, b{0, 0, 0, 0}, c{0, 0, 0, 0}, d{0, 0, 0, 0};
    // A single ampersand is hidden from the measurement; a doubled one measures as one literal
    // ampersand, like the unprocessed "A&B".
    drawText(p.dc, "&File", a, 0x420);
    drawText(p.dc, "File", b, 0x420);
    EXPECT_EQ(a.width(), b.width());
    drawText(p.dc, "A&&B", c, 0x420);
    drawText(p.dc, "A&B", d, 0x420 | DT_NOPREFIX);
    EXPECT_EQ(c.width(), d.width());
    // Drawn, the prefix adds only an underline below the first letter.
    Rect box{0, 0, 200, 40};
    drawText(p.dc, "&File", box, 0x25);
    Page q(200, 40, sans);
    drawText(q.dc, "File", box, 0x25);
    auto pp = p.pixels(), qp = q.pixels();
    ASSERT_NE(pp, qp);
    Surface& ps = *dcSurface(p.dc);
    Surface& qs = *dcSurface(q.dc);
    // left is where the centred "File" starts, so every differing pixel must lie under the F,
    // where the underline goes.
    int32_t fWidth = textExtent(p.dc, "F").cx, left = (200 - b.width()) / 2;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (ps.getColor(x, y) != qs.getColor(x, y)) {
                EXPECT_GE(x, left);
                EXPECT_LT(x, left + fWidth);
            }
}

TEST_F(TextTest, WordWrappedMeasureBreaksAtSpaces) {
    Page p(10, 10, sans);
    int32_t line = textExtent(p.dc, "x").cy;
    int32_t word = textExtent(p.dc, "sample").cx;
    // The box is one and a half words wide: two words plus a space don't fit, so each "sample"
    // takes its own line, three lines in all.
    Rect r{0, 0, word + word / 2, 0};
    int32_t h = drawText(p.dc, "sample sample sample", r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * line);
    EXPECT_EQ(r.height(), 3 * line);
    EXPECT_LE(r.width(), word + word / 2);
}

TEST_F(TextTest, Windows1252TextReachesTheRenderer) {
    // The three Windows-1252 bytes must become the euro sign, degree sign and e acute in UTF-8,
    // and the euro must draw some ink.
    EXPECT_EQ(cp1252ToUtf8("\x80 \xB0 \xE9"), "\xE2\x82\xAC \xC2\xB0 \xC3\xA9");
    EXPECT_EQ(cp1252ToUnicode(0x99), U'\u2122');
    Page p(60, 40, sans);
    textOut(p.dc, 5, 5, "\x80");
    EXPECT_FALSE(p.ink().empty()) << "the euro sign has a glyph";
}

}  // namespace
}  // namespace yx::gdi
