// The program's help documents: one short English user guide per edition, written from the
// master table (the pages, the buttons with their help texts) and the keyboard shortcuts,
// as HTML pages the help window opens with the desktop's browser. They lie in the install
// root under the edition's help file name with ".html" ("Rilo3.html", "Vimsa.html", ...).
#pragma once

#include <string>
#include <vector>

#include "content/ui/ui_files.h"
#include "content/ui/ui_table.h"

namespace yx::content::ui {

struct HelpEdition {
    std::string edition;   // the edition's name as the table's editions column spells it
    std::string title;     // the product name shown in the document
    std::string fileName;  // the document's name in the install root
};

// The editions a stage can start as, with their documents.
std::vector<HelpEdition> helpEditions();

// One UTF-8 HTML document per edition (the names of helpEditions()).
std::vector<OutputFile> helpDocuments(const Table& t);

}  // namespace yx::content::ui
