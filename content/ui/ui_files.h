// The program's page description, coordinate and language files, written from the master
// table: "fonts", "pkonst", "seiten", the five coordinate files, "r2inf" and the English
// language file under every edition's text file name. Every file is Windows-1252 with CR LF
// line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/element_ids.h"
#include "content/ui/ui_table.h"

namespace yx::content::ui {

struct OutputFile {
    std::string name;   // file name in the program folder
    std::string bytes;  // Windows-1252, CR LF
};

// The layout classes the coordinate files and font columns are written for.
struct LayoutClass {
    int32_t width = 0;       // "k_" + width
    int32_t factor = 0;      // Umrechnungsfaktor
    int32_t fontColumn = 0;  // SchriftIndex with normal system fonts; large fonts use + 1
};
std::vector<LayoutClass> layoutClasses();

// The meters the program draws 32 pixels above their coordinates at the 1280 class (in every
// edition): its coordinate file writes them that much lower, so they land at their place.
inline constexpr int32_t kRaisedMeters[] = {static_cast<int32_t>(core::VuPicture::OutputLeft),
                                            static_cast<int32_t>(core::VuPicture::OutputRight),
                                            static_cast<int32_t>(core::VuPicture::Input)};
inline constexpr int32_t kMeterRaise = 32;

// The language file's name for each edition, and the chooser's English copies.
std::vector<std::string> languageFileNames();
// Each edition reads only mixes of its own format, so each edition's language file names a
// start mix of its own (content/start_mixes.h) in the text the start loads it from.
inline constexpr std::string_view kStartMixKey = "X_START_MIX";

std::string fontsFile(const Table& t);
std::string pkonstFile(const Table& t);
std::string pagesFile(const Table& t);
std::string coordinateFile(const Table& t, int32_t width);
std::string r2infFile(const Table& t);
std::string languageFile(const Table& t);
// "editions": one line per element that belongs to some editions only, its number and
// those editions' names separated by commas ("1804 Vimsa").
std::string editionsFile(const Table& t);
// The language file of the edition whose text file is `name` (or an English copy of it): the
// master's texts with the edition's own start mix.
std::string editionLanguageFile(const Table& t, std::string_view name);

// Every file, in a fixed order.
std::vector<OutputFile> generate(const Table& t);

}  // namespace yx::content::ui
