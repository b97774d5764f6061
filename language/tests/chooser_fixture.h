// A chooser tree of the tests' own: "langinfo" with a 3 x 2 grid and four languages, small
// generated pictures, the pointer, the per-language copies of the text and help files (each
// with distinct bytes) and the recorder in place of the main program, laid out under a native
// root as <root>/Yaxo/Yaxo/ and <root>/.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/draw/image_io.h"
#include "platform/gui/draw/surface.h"

namespace yx::language::testing {

namespace fs = std::filesystem;

inline constexpr gdi::ColorRef kBackColour = gdi::rgb(20, 40, 60);
inline constexpr gdi::ColorRef kLogoColour = gdi::rgb(200, 200, 0);
inline constexpr int32_t kLogoX = 300, kLogoY = 240;

struct FlagEntry {
    std::string id, picture;
    gdi::ColorRef colour = 0;
};

// The grid: 3 columns, 2 rows, at (10, 20), flags of 40 x 30, 5 apart; row 0 holds en, de,
// fr, row 1 holds it and leaves two cells empty.
inline std::vector<FlagEntry> standardFlags() {
    return {{"en", "flag_en.bmp", gdi::rgb(255, 0, 0)},
            {"de", "flag_de.bmp", gdi::rgb(0, 255, 0)},
            {"fr", "flag_fr.jpg", gdi::rgb(0, 0, 255)},
            {"it", "flag_it.bmp", gdi::rgb(255, 255, 255)}};
}

inline std::vector<std::pair<std::string, std::string>> standardKeys() {
    return {{"#FORMWIDTH#", "400"},        {"#FORMHEIGHT#", "300"},       {"#BACKGROUND#", "back.bmp"},
            {"#PICTURE#", "logo.bmp"},     {"#PICTURE_START_X#", "300"}, {"#PICTURE_START_Y#", "240"},
            {"#WINDOWTITLE#", "Language"}, {"#STARTPOSITION_X#", "10"},  {"#STARTPOSITION_Y#", "20"},
            {"#DISTANCE_X#", "5"},         {"#DISTANCE_Y#", "5"},        {"#FLAGSIZE_X#", "40"},
            {"#FLAGSIZE_Y#", "30"},        {"#COLOUMS#", "3"},           {"#ROWS#", "2"},
            {"#EXETOCALLUPPFAD#", "none"}, {"#WINDOWTOWAITFOR1#", "none"}};
}

// Key and value lines with CR LF, then the flag list.
inline std::string langInfoText(const std::vector<std::pair<std::string, std::string>>& keys,
                                const std::vector<FlagEntry>& flags) {
    std::string s;
    for (const auto& [k, v] : keys) s += k + "\r\n" + v + "\r\n";
    s += "#FLAGS&LANGUAGES#\r\n";
    for (const FlagEntry& f : flags) s += f.id + "\r\n" + f.picture + "\r\n";
    return s;
}

inline std::string standardLangInfo() {
    return langInfoText(standardKeys(), standardFlags());
}

inline gdi::SurfacePtr plainPicture(int32_t w, int32_t h, gdi::ColorRef c) {
    gdi::SurfacePtr s = gdi::makeSurface(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->setColor(x, y, c);
    return s;
}

inline std::string bytesOf(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

inline std::string bmpFile(int32_t w, int32_t h, gdi::ColorRef c) {
    return bytesOf(gdi::writeBmp24(*plainPicture(w, h, c)));
}

// A 16 x 16 cursor file: the 24-bit picture over an opaque mask.
inline std::string cursorFile() {
    std::vector<uint8_t> dib = gdi::writeBmp24(*plainPicture(16, 16, gdi::rgb(0, 0, 0)));
    dib.erase(dib.begin(), dib.begin() + 14);
    dib[8] = 32;  // the height counts the colour image and the mask
    dib.insert(dib.end(), 4 * 16, 0);
    std::vector<uint8_t> head = {0, 0, 2, 0, 1, 0, 16, 16, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(dib.size() >> (8 * i)));
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(22 >> (8 * i)));
    head.insert(head.end(), dib.begin(), dib.end());
    return bytesOf(head);
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline fs::path programFolderOf(const std::string& root) {
    return fs::path(root) / "Yaxo" / "Yaxo";
}

// The bytes each file of the tree starts with.
inline std::string oldText() { return "old language text\r\n"; }
inline std::string oldHelp() { return "old help\r\n"; }
inline std::string oldTwin() { return "<html>old help</html>\r\n"; }
inline std::string textOf(const std::string& id) { return "text file of " + id + "\r\n"; }
inline std::string helpOf(const std::string& id) { return "help file of " + id + "\r\n"; }
inline std::string twinOf(const std::string& id) { return "<html>help of " + id + "</html>\r\n"; }

// Pictures, pointer and language copies; recorder (when given) as r_yaxo3d.
inline void layOutTree(const std::string& root, const std::string& langinfo, const std::string& recorder = {}) {
    const fs::path program = programFolderOf(root);
    writeFile(program / "langinfo", langinfo);
    writeFile(program / "back.bmp", bmpFile(400, 300, kBackColour));
    writeFile(program / "logo.bmp", bmpFile(20, 10, kLogoColour));
    for (const FlagEntry& f : standardFlags()) {
        const bool jpeg = f.picture.size() > 4 && f.picture.substr(f.picture.size() - 4) == ".jpg";
        writeFile(program / f.picture,
                  jpeg ? bytesOf(gdi::writeJpeg(*plainPicture(40, 30, f.colour))) : bmpFile(40, 30, f.colour));
    }
    writeFile(program / "lang_hand.cur", cursorFile());
    writeFile(program / "r_yaxo3", oldText());
    writeFile(fs::path(root) / "Vimsa.hlp", oldHelp());
    writeFile(fs::path(root) / "Vimsa.html", oldTwin());
    for (const std::string id : {"en", "de"}) {
        writeFile(program / ("r_yaxo3_" + id), textOf(id));
        writeFile(fs::path(root) / ("vimsa_" + id + ".hlp"), helpOf(id));
        writeFile(fs::path(root) / ("vimsa_" + id + ".html"), twinOf(id));
    }
    if (!recorder.empty()) {
        const fs::path target = program / "r_yaxo3d";
        fs::remove(target);
        fs::copy_file(recorder, target);
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
    }
}

// What the recorder wrote: its working folder, then its arguments.
inline std::optional<std::vector<std::string>> recordedStart(const std::string& root) {
    const std::optional<std::string> text = readFile(programFolderOf(root) / "recorded_start.txt");
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace yx::language::testing
