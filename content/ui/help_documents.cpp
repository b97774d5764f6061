/*
 * Builds one HTML help page per edition from a page-and-element table. helpEditions derives each
 * edition's title, key and output name from its edition data, and helpDocuments pairs each output
 * name with helpPage's text for that edition. helpPage lists, in table order, the table's pages
 * that have a guide entry; then the distinct tooltips of button and toggle elements shown in that
 * edition; then a fixed shortcut table. Every piece of table or guide text passes through
 * htmlEscaped before it enters the page.
 */
#include "content/ui/help_documents.h"

#include <array>
#include <set>
#include <string_view>

#include "app/core/edition.h"

namespace yx::content::ui {
namespace {

// What each page of the table is for, by the table's page name.
struct PageGuide {
    std::string_view name, title, text;
};
constexpr PageGuide kPageGuides[] = {
    {"arranger", "Arranger",
     "The main page. Drag samples from the sample list onto the tracks to build a song; the ruler shows the "
     "bars, the cursor the play position."},
    {"soundgroups", "Sound groups", "The sample list sorted by sound groups; a click previews a sample."},
    {"pads", "Drum pads", "Sixteen pads that play samples; with the pad effects they sound through the effect chain."},
    {"mixer", "Mixer",
     "Volume, panorama, solo and mute of every track, each strip under its track's number; the meters of the top "
     "bar show the song's level."},
    {"timestretch", "Time-stretch", "Changes the tempo of a sample from its source tempo to the target tempo."},
    {"matrix", "Groove matrix", "A step grid that plays the pads as a drum groove."},
    {"effect", "Effect studio", "Edits a sample with the effect rack and the wave editor and plays the result."},
    {"booster", "Output stage",
     "The equaliser, compressor and stereo widener every song plays through. The compressor keeps the song as loud as "
     "it was; its gain makes it louder or softer. To keep an equaliser curve of your own, click \"user A\" or "
     "\"user B\" and drag the bands: the curve is stored under that button and saved with the song."},
    {"visualiser", "Visualiser", "Pictures that move with the music, in a window or on the full screen."},
    {"scratch", "Scratch", "Two turntables to scratch samples by hand."},
};

// The keyboard's shortcuts on the main window.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kHelpShortcuts{{
    {"Space", "play; while something plays, stop"},
    {"Esc", "quit"},
    {"F1", "this help"},
    {"Shift/Ctrl/Alt + I", "sample import"},
    {"Right, Left, Home, End", "bar forward, back, to the start, to the end"},
    {"Up, Down", "scroll the sample list"},
    {"Page Down, Page Up", "19 bars on or back"},
    {"Delete, Backspace", "delete the selected samples or placements"},
    {"Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+E", "new mix, open, save as, WAV export"},
    {"Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Z", "cut, copy, paste at the cursor bar, undo"},
    {"Ctrl+A, Ctrl+B, Ctrl+D", "select all, clear the selection, erase mode"},
    {"E D C R F V", "pads 1 to 6"},
    {"1 to 9, 0", "pads 7 to 15 and 16"},
}};

// Replaces &, <, > and " by their entities and copies every other byte unchanged, so UTF-8 text
// passes through as it is.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Whether an element of the table belongs to the edition ("" = every edition).
bool shownInEdition(const Element& e, std::string_view edition) {
    // editions is a comma-separated list compared exactly, with nothing trimmed. For "a,b" and
    // edition "b", the first item "a" fails, then "a," is removed and "b" matches; " b" with a
    // space would not.
    if (e.editions.empty()) return true;
    std::string_view rest = e.editions;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == edition) return true;
        // The last item has no comma after it, so find returns npos and the loop ends.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

std::string helpPage(const Table& t, const HelpEdition& ed) {
    std::string h;
    h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscaped(ed.title) +
         " help</title>\n</head>\n<body>\n";
    h += "<h1>" + htmlEscaped(ed.title) + "</h1>\n";
    h += "<p>Build songs from samples: pick samples in the list, drag them onto the tracks of the arranger, "
         "and play. The buttons of the top bar open the pages below; each shows its own controls.</p>\n";
    h += "<h2>Pages</h2>\n<dl>\n";
    // The page order follows the table. A table page without a guide entry is left out, and so is
    // a guide entry whose page the table lacks.
    for (const Page& p : t.pages) {
        for (const PageGuide& g : kPageGuides) {
            if (g.name != p.name) continue;
            h += "<dt>" + htmlEscaped(g.title) + "</dt><dd>" + htmlEscaped(g.text) + "</dd>\n";
        }
    }
    // What the buttons do, as their tooltips say it; a text several buttons share once.
    h += "</dl>\n<h2>Buttons</h2>\n<ul>\n";
    std::set<std::string_view> listed;
    for (const Element& e : t.elements) {
        // Companion elements, elements without help text and any look other than button or toggle
        // are skipped.
        if (e.companionOf != 0 || e.help.empty() || (e.look != "button" && e.look != "toggle")) continue;
        // insert returns false for help text already listed, so only the first element with a
        // given text adds it. The views point into t's elements, which outlive the set.
        if (!shownInEdition(e, ed.edition) || !listed.insert(e.help).second) continue;
        h += "<li>" + htmlEscaped(e.help) + "</li>\n";
    }
    h += "</ul>\n<h2>Keyboard</h2>\n<table>\n";
    for (const auto& [key, action] : kHelpShortcuts)
        h += "<tr><td>" + htmlEscaped(key) + "</td><td>" + htmlEscaped(action) + "</td></tr>\n";
    h += "</table>\n</body>\n</html>\n";
    return h;
}

}  // namespace

std::vector<HelpEdition> helpEditions() {
    std::vector<HelpEdition> out;
    for (core::EditionKind art : {core::EditionKind::Rilo3, core::EditionKind::Vimsa, core::EditionKind::Rilo4,
                                 core::EditionKind::Kolbo, core::EditionKind::Special}) {
        const core::Edition e = core::BuildEdition(art);
        // rfind takes the last dot, so "a.b.chm" gives "a.b"; a name without a dot is used whole
        // as the stem.
        const size_t dot = e.HilfeDatei.rfind('.');
        const std::string stem = dot == std::string::npos ? e.HilfeDatei : e.HilfeDatei.substr(0, dot);
        out.push_back({e.Name, stem, stem + ".html"});
    }
    return out;
}

std::vector<OutputFile> helpDocuments(const Table& t) {
    std::vector<OutputFile> out;
    // helpEditions is rebuilt on each call; there is one output file per edition, in the order of
    // that list.
    for (const HelpEdition& ed : helpEditions()) out.push_back({ed.fileName, helpPage(t, ed)});
    return out;
}

}  // namespace yx::content::ui
