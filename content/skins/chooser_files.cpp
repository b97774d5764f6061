// The language chooser's files: the menu description, its pictures and pointer, and the help
// pages the chooser copies into place. The language table is data: a language is one row
// and one flag drawing.
#include <cairo.h>

#include <cmath>

#include "content/skins/demo_skins.h"
#include "content/ui/pictures/canvas.h"
#include "content/ui/raster/icon_file.h"
#include "platform/gui/draw/image_io.h"

namespace yx::content::skins {
namespace {

namespace pic = yx::content::ui::pictures;

// The window size. langinfo centres both the logo and the language grid on its width.
constexpr int32_t kWindowWidth = 480, kWindowHeight = 320;
// A language's cell: its flag over its name, both part of the picture the chooser draws
// and hits, so the name is as clickable as the flag.
constexpr int32_t kCellWidth = 96, kCellHeight = 68, kGap = 12, kColumns = 4, kRows = 2;
// The 60 x 40 flag sits centred at the top of the 96-wide cell. The name band runs from y 44 to
// 66, inside the cell's 68 height.
constexpr int32_t kFlagWidth = 60, kFlagHeight = 40, kNameTop = 44, kNameHeight = 22;
// The logo's edge length and its top, and the top of the first row of language cells, in window
// pixels.
constexpr int32_t kLogoSize = 64, kLogoTop = 56, kCellsTop = 150;
constexpr double kTitleSize = 20, kNameSize = 14;
// The window has no caption bar: its title is part of the background.
constexpr const char* kTitle = "Choose your language";
// Ink colours as 0xRRGGBB values.
constexpr uint32_t kTitleInk = 0xFFFFFF, kNameInk = 0xE6E9ED;

// A white field with a red cross over a blue border: our own mark for English.
void englishFlag(void* cairo, double w, double h) {
    // The cairo context arrives untyped and is cast back here.
    cairo_t* cr = static_cast<cairo_t*>(cairo);
    // The whole surface is painted blue first. The white field, inset by 3, then leaves a 3-pixel
    // blue border.
    pic::setColour(cr, pic::hex(0x1E3A8A));
    cairo_paint(cr);
    pic::setColour(cr, pic::hex(0xF8FAFC));
    cairo_rectangle(cr, 3, 3, w - 6, h - 6);
    cairo_fill(cr);
    pic::setColour(cr, pic::hex(0xDC2626));
    // The red vertical bar is w/6 wide and centred, and the horizontal bar is h/5 high and
    // centred. On a 60 x 40 flag these are x 25..35 and y 16..24.
    cairo_rectangle(cr, w / 2 - w / 12, 3, w / 6, h - 6);
    cairo_rectangle(cr, 3, h / 2 - h / 10, w - 6, h / 5);
    cairo_fill(cr);
}


// Builds the menu description as a key line followed by a value line, all with CRLF endings. The
// grid is 4*96 + 3*12 = 420 wide, so it starts at x (480-420)/2 = 30. The logo starts at x
// (480-64)/2 = 208.
std::string langinfo() {
    const int32_t gridWidth = kColumns * kCellWidth + (kColumns - 1) * kGap;
    std::string s;
    auto key = [&](const char* k, const std::string& v) { s += std::string(k) + "\r\n" + v + "\r\n"; };
    key("#FORMWIDTH#", std::to_string(kWindowWidth));
    key("#FORMHEIGHT#", std::to_string(kWindowHeight));
    key("#BACKGROUND#", "lang_back.jpg");
    key("#PICTURE#", "lang_logo.bmp");
    key("#PICTURE_START_X#", std::to_string((kWindowWidth - kLogoSize) / 2));
    key("#PICTURE_START_Y#", std::to_string(kLogoTop));
    key("#WINDOWTITLE#", "Yaxo Language");
    key("#STARTPOSITION_X#", std::to_string((kWindowWidth - gridWidth) / 2));
    key("#STARTPOSITION_Y#", std::to_string(kCellsTop));
    key("#DISTANCE_X#", std::to_string(kGap));
    key("#DISTANCE_Y#", std::to_string(kGap));
    key("#FLAGSIZE_X#", std::to_string(kCellWidth));
    key("#FLAGSIZE_Y#", std::to_string(kCellHeight));
    key("#COLOUMS#", std::to_string(kColumns));
    key("#ROWS#", std::to_string(kRows));
    // These keys are written with the value "none".
    for (const char* k : {"#EXETOCALLUPPFAD#", "#EXETOCALLDOWNPFAD#", "#WINDOWTOWAITFOR1#", "#WINDOWTOWAITFOR2#",
                          "#WINDOWTOWAITFOR3#"})
        key(k, "none");
    // After the section marker come two lines per language: its id, and its flag file name.
    // writeChooserFiles writes the flag under that same name.
    s += "#FLAGS&LANGUAGES#\r\n";
    for (const Language& l : chooserLanguages()) s += l.id + "\r\nflag_" + l.id + ".bmp\r\n";
    return s;
}

// Draws the window-sized background as a JPEG at quality 92. The title is drawn in the band y
// 14..46 only when an Arial bold face is found; otherwise the title is left out.
std::vector<uint8_t> background() {
    pic::Canvas c(kWindowWidth, kWindowHeight);
    cairo_t* cr = c.cr();
    pic::setVerticalGradient(cr, {0, 0, double(kWindowWidth), double(kWindowHeight)}, pic::hex(0x2A3038), pic::hex(0x101318));
    cairo_paint(cr);
    pic::Fonts fonts;
    if (cairo_font_face_t* face = fonts.face("Arial", true))
        pic::centredText(cr, face, kTitleSize, kTitle, {0, 14, double(kWindowWidth), 32}, pic::hex(kTitleInk));
    // The four tool accents as a band under the logo.
    const uint32_t hues[] = {0x22D3EE, 0xF97316, 0xA78BFA, 0x4ADE80};
    // Four strips, each 100 wide, starting at x 40, so they cover 40..440. Each is 3 high at y 56
    // + 64 + 12 = 132.
    for (int i = 0; i < 4; ++i) {
        pic::setColour(cr, pic::hex(hues[i]));
        cairo_rectangle(cr, 40 + i * 100, kLogoTop + kLogoSize + 12, 100, 3);
        cairo_fill(cr);
    }
    pic::setColour(cr, pic::hex(0x0B0D10));
    cairo_set_line_width(cr, 2);
    // A 2-wide stroke centred one pixel in keeps the whole frame inside the surface.
    cairo_rectangle(cr, 1, 1, kWindowWidth - 2, kWindowHeight - 2);
    cairo_stroke(cr);
    return gdi::writeJpeg(*c.toSurface(), 92);
}

std::vector<uint8_t> logo() {
    pic::Canvas c(kLogoSize, kLogoSize);
    cairo_t* cr = c.cr();
    pic::setColour(cr, pic::hex(0x1C2128));
    cairo_paint(cr);
    const uint32_t hues[] = {0x22D3EE, 0xF97316, 0xA78BFA, 0x4ADE80};
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2 + M_PI / 4;
        pic::setColour(cr, pic::hex(hues[i]));
        cairo_arc(cr, kLogoSize / 2.0 + std::cos(a) * kLogoSize / 5.0, kLogoSize / 2.0 + std::sin(a) * kLogoSize / 5.0,
                  kLogoSize / 7.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    return gdi::writeBmp24(*c.toSurface());
}

// The cell's picture: the flag centred at the top on the window's ground, the language's
// own name under it.
std::vector<uint8_t> flag(const Language& l) {
    // The cell is painted in the window's ground colour. The flag is drawn on its own canvas,
    // flushed so cairo sees the pixels, then set as the source at x (96-60)/2 = 18.
    pic::Canvas cell(kCellWidth, kCellHeight);
    cairo_t* cr = cell.cr();
    pic::setColour(cr, pic::hex(0x1F242B));
    cairo_paint(cr);
    pic::Canvas flagPicture(kFlagWidth, kFlagHeight);
    l.drawFlag(flagPicture.cr(), kFlagWidth, kFlagHeight);
    cairo_surface_flush(flagPicture.surface());
    cairo_set_source_surface(cr, flagPicture.surface(), (kCellWidth - kFlagWidth) / 2.0, 0);
    cairo_paint(cr);
    pic::Fonts fonts;
    if (cairo_font_face_t* face = fonts.face("Arial", true))
        pic::centredText(cr, face, kNameSize, l.name, {0, double(kNameTop), double(kCellWidth), double(kNameHeight)},
                         pic::hex(kNameInk));
    return gdi::writeBmp24(*cell.toSurface());
}

// A pointing hand, 32 x 32 with alpha, its hotspot at the finger tip.
std::vector<uint8_t> pointer() {
    // The hand's outline is closed, filled white and stroked black. The 1.5-wide stroke keeps it
    // visible on both light and dark ground.
    pic::Canvas c(32, 32);
    cairo_t* cr = c.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 10, 2);
    cairo_line_to(cr, 14, 2);
    cairo_line_to(cr, 14, 12);
    cairo_line_to(cr, 24, 14);
    cairo_line_to(cr, 26, 26);
    cairo_line_to(cr, 12, 30);
    cairo_line_to(cr, 5, 20);
    cairo_line_to(cr, 10, 17);
    cairo_close_path(cr);
    pic::setColour(cr, pic::hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    pic::setColour(cr, pic::hex(0x000000));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_surface_flush(c.surface());
    ui::raster::IconImage image;
    image.width = image.height = 32;
    // The hotspot (12, 2) lies midway along the top segment from (10, 2) to (14, 2).
    image.hotX = 12;
    image.hotY = 2;
    const uint8_t* data = cairo_image_surface_get_data(c.surface());
    const int stride = cairo_image_surface_get_stride(c.surface());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Reads each pixel as one 32-bit word from cairo's ARGB32 surface, with alpha in the
            // top byte.
            uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const uint32_t a = p >> 24;
            // cairo keeps colours premultiplied; the file wants them straight.
            auto straight = [&](int shift) { return a ? std::min(255u, ((p >> shift) & 255) * 255 / a) : 0u; };
            image.argb.push_back(a << 24 | straight(16) << 16 | straight(8) << 8 | straight(0));
        }
    return ui::raster::writeCursorFile(image);
}

// The page declares windows-1252 and uses CRLF line endings, like the other written text files.
std::string helpPage(const Language& l) {
    return "<!DOCTYPE html>\r\n<html lang=\"" + l.id +
           "\">\r\n<head><meta charset=\"windows-1252\"><title>Yaxo help</title></head>\r\n<body>\r\n"
           "<h1>Yaxo</h1>\r\n<p>Build songs from loops in the arranger, play the Hyper's step grid, scratch on "
           "the turntables, let the vocoder sing and the robot voice speak.</p>\r\n"
           "<p>Language: " + l.name + "</p>\r\n</body>\r\n</html>\r\n";
}

}  // namespace

const std::vector<Language>& chooserLanguages() {
    // Built once, on first call. Each Language holds an id, its own name and a flag-drawing
    // function.
    static const std::vector<Language> languages = {{"en", "English", englishFlag}};
    return languages;
}

// The && chain short-circuits: after the first failed write, later files are neither written nor
// attempted, and the result is false. Menu files go to the program sink; help pages go to the root
// sink.
bool writeChooserFiles(const FileSink& program, const FileSink& root) {
    bool ok = program("langinfo", bytesOf(langinfo())) && program("lang_back.jpg", background()) &&
              program("lang_logo.bmp", logo()) && program("lang_hand.cur", pointer());
    for (const Language& l : chooserLanguages()) {
        ok = ok && program("flag_" + l.id + ".bmp", flag(l));
        const std::vector<uint8_t> page = bytesOf(helpPage(l));
        // Each language's help page is written twice with identical bytes, once under .html and
        // once under .hlp.
        ok = ok && root("vimsa_" + l.id + ".html", page) && root("vimsa_" + l.id + ".hlp", page);
    }
    return ok;
}

}  // namespace yx::content::skins
