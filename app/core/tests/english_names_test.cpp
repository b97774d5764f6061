// Our own names are English. The system's own names (procedures, variables, tables, controls,
// file fields, exports and texts of the program's design) stay as written; everything else a
// source file names, and every text it writes, must not be an invented German name. The check
// splits each identifier and each word of a text into its words and looks for German ones
// (docs/names/german_words.txt); a name that equals a system name (docs/names/system_names.txt)
// passes, and docs/names/allowed.txt lists the few others that pass, each with its reason.
// Tests, test support and build trees are not checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Umlauts written out, as the word lists have them: UTF-8 and Windows-1252 bytes alike, and
// the "\xF6" escapes our texts use for Windows-1252 characters.
std::string foldUmlauts(std::string_view s) {
    static const std::vector<std::pair<std::string_view, std::string_view>> kFolds{
        {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "Ae"}, {"\xC3\x96", "Oe"},
        {"\xC3\x9C", "Ue"}, {"\xC3\x9F", "ss"}, {"\\xE4", "ae"},    {"\\xF6", "oe"},    {"\\xFC", "ue"},
        {"\\xC4", "Ae"},    {"\\xD6", "Oe"},    {"\\xDC", "Ue"},    {"\\xDF", "ss"},    {"\xE4", "ae"},
        {"\xF6", "oe"},     {"\xFC", "ue"},     {"\xC4", "Ae"},     {"\xD6", "Oe"},     {"\xDC", "Ue"},
        {"\xDF", "ss"}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '\\' && static_cast<unsigned char>(s[i]) < 0x80) {
            out += s[i++];
            continue;
        }
        bool folded = false;
        for (const auto& [from, to] : kFolds) {
            if (s.substr(i, from.size()) == from) {
                out += to;
                i += from.size();
                folded = true;
                break;
            }
        }
        if (!folded) out += s[i++];
    }
    return out;
}

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The words of an identifier: "clearGeklickteTaktZelle" -> clear, geklickte, takt, zelle;
// "FARBE_FX_Set" -> farbe, fx, set; "HTTPServer" -> http, server.
std::vector<std::string> wordsOf(std::string_view name) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < name.size()) {
        if (!std::isalpha(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        const auto upper = [&](size_t k) { return k < name.size() && std::isupper(static_cast<unsigned char>(name[k])); };
        const auto lowerAt = [&](size_t k) { return k < name.size() && std::islower(static_cast<unsigned char>(name[k])); };
        if (upper(i) && upper(j)) {
            while (upper(j) && !lowerAt(j + 1)) ++j;  // an acronym, up to the capital of the next word
        } else {
            while (lowerAt(j)) ++j;
        }
        words.push_back(lower(name.substr(i, j - i)));
        i = j;
    }
    return words;
}

struct WordLists {
    std::set<std::string> systemNames;  // lower case
    std::set<std::string> germanWords;  // lower case
    std::map<std::string, std::string> allowedNames;  // lower case name -> reason
    std::map<std::string, std::string> filesWithForeignTexts;  // path -> reason

    // A name that needs no check: a system name as written, a named constant or benchmark of
    // one, a member that holds one, or a name the allow-list explains.
    bool passes(std::string_view name) const {
        std::string_view n = name;
        while (!n.empty() && n.back() == '_') n.remove_suffix(1);
        const auto known = [&](std::string_view s) { return systemNames.count(lower(s)) != 0; };
        if (known(n) || allowedNames.count(lower(n)) != 0) return true;
        if (n.size() > 1 && n[0] == 'k' && std::isupper(static_cast<unsigned char>(n[1])) && known(n.substr(1))) return true;
        if (n.substr(0, 3) == "BM_") return onlyEnglishBeside(n.substr(3));
        return false;
    }
    // A benchmark is named for what it measures: system names, then English ("BM_GetWertRatio",
    // "BM_StartToStartFertigAgainstLibraryAndMix"). Every German word must be inside a run of
    // words that spells a system name.
    bool onlyEnglishBeside(std::string_view name) const {
        const std::vector<std::string> words = wordsOf(name);
        std::vector<bool> covered(words.size(), false);
        for (size_t from = 0; from < words.size(); ++from) {
            std::string run;
            for (size_t to = from; to < words.size(); ++to) {
                run += words[to];
                if (systemNames.count(run) != 0) std::fill(covered.begin() + from, covered.begin() + to + 1, true);
            }
        }
        for (size_t i = 0; i < words.size(); ++i)
            if (!covered[i] && germanWords.count(words[i]) != 0) return false;
        return true;
    }
    bool german(std::string_view name) const {
        for (const std::string& w : wordsOf(name))
            if (germanWords.count(w) != 0) return true;
        return false;
    }
    bool invented(std::string_view name) const { return german(name) && !passes(name); }
};

struct Finding {
    int line;
    std::string name;
    bool inText;
    bool operator<(const Finding& o) const { return std::tie(line, name) < std::tie(o.line, o.name); }
};

// Every invented German name in one source file's text: identifiers, and the words of its
// string literals (what it logs and shows). Comments are the developer's own prose and quote
// system names freely; they are read for words too, as identifiers are.
std::vector<Finding> inventedNames(std::string_view source, const WordLists& lists, bool checkTexts = true) {
    const std::string text = foldUmlauts(source);
    std::vector<Finding> found;
    int line = 1;
    const auto wordsIn = [&](std::string_view span, int at, bool isText) {
        for (size_t i = 0; i < span.size();) {
            if (!identStart(span[i])) {
                if (span[i] == '\n') ++at;
                ++i;
                continue;
            }
            size_t j = i;
            while (j < span.size() && identChar(span[j])) ++j;
            const std::string_view word = span.substr(i, j - i);
            if ((!isText || checkTexts) && lists.invented(word)) found.push_back({at, std::string(word), isText});
            i = j;
        }
    };
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            const size_t end = std::min(text.find('\n', i), text.size());
            wordsIn(std::string_view(text).substr(i + 2, end - i - 2), line, false);
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(text.find("*/", i + 2), text.size());
            const std::string_view body = std::string_view(text).substr(i + 2, end - i - 2);
            wordsIn(body, line, false);
            line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
            i = std::min(end + 2, text.size());
        } else if (text.compare(i, 3, "R\"(") == 0) {
            const size_t end = std::min(text.find(")\"", i + 3), text.size());
            const std::string_view body = std::string_view(text).substr(i + 3, end - i - 3);
            wordsIn(body, line, true);
            line += static_cast<int>(std::count(body.begin(), body.end(), '\n'));
            i = std::min(end + 2, text.size());
        } else if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < text.size() && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            if (c == '"') wordsIn(std::string_view(text).substr(i + 1, std::min(j, text.size()) - i - 1), line, true);
            i = std::min(j + 1, text.size());
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < text.size() && (identChar(text[i]) || text[i] == '.')) ++i;  // 0x1F, 1e5f
        } else if (identStart(c)) {
            size_t j = i;
            while (j < text.size() && identChar(text[j])) ++j;
            const std::string_view name = std::string_view(text).substr(i, j - i);
            if (lists.invented(name)) found.push_back({line, std::string(name), false});
            i = j;
        } else {
            ++i;
        }
    }
    return found;
}

// Lines of a word list without its "#" comments; each line's first field, and the rest as
// the reason.
std::vector<std::pair<std::string, std::string>> readList(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first, reason;
        fields >> first;
        std::getline(fields >> std::ws, reason);
        if (!first.empty()) entries.emplace_back(first, reason);
    }
    return entries;
}

const fs::path kSource = YX_SOURCE_DIR;

WordLists treeLists() {
    WordLists lists;
    for (const auto& [name, rest] : readList(kSource / "docs/names/system_names.txt")) lists.systemNames.insert(lower(name));
    for (const auto& [word, rest] : readList(kSource / "docs/names/german_words.txt")) lists.germanWords.insert(lower(word));
    for (const auto& [name, reason] : readList(kSource / "docs/names/allowed.txt")) {
        if (name.find('/') != std::string::npos)
            lists.filesWithForeignTexts[name] = reason;
        else
            lists.allowedNames[lower(name)] = reason;
    }
    return lists;
}

bool checked(const fs::path& relative) {
    const std::string ext = relative.extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".c") return false;
    return std::none_of(relative.begin(), relative.end(), [](const fs::path& part) {
        return part == "tests" || part == "testing" || part == "build" || part.string().front() == '.';
    });
}

TEST(Names, OurOwnNamesAreEnglish) {
    const WordLists lists = treeLists();
    ASSERT_GT(lists.systemNames.size(), 1000U);
    ASSERT_GT(lists.germanWords.size(), 100U);
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(kSource);
        const std::string name = relative.filename().string();
        if (it->is_directory() && (name == "build" || name.front() == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !checked(relative)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        const bool foreignTexts = lists.filesWithForeignTexts.count(relative.generic_string()) != 0;
        for (const Finding& f : inventedNames(source, lists, !foreignTexts))
            found.push_back(relative.generic_string() + ":" + std::to_string(f.line) + " " + f.name);
    }
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " invented German names:" << list;
}

TEST(Names, EveryAllowedNameSaysWhy) {
    for (const auto& [name, reason] : readList(kSource / "docs/names/allowed.txt")) {
        EXPECT_FALSE(reason.empty()) << name;
        if (name.find('/') != std::string::npos) {
            EXPECT_TRUE(fs::exists(kSource / name)) << name << " no longer exists";
        }
    }
}

// The check itself, on planted names: what it must find and what it must let pass.
TEST(Names, TheCheckFindsInventedNamesAndKeepsTheSystemsOwn) {
    WordLists lists;
    lists.systemNames = {"callbackanmelden", "namenrot", "szeneaktivieren", "effektplay"};
    lists.germanWords = {"abmelden", "anmelden", "namen", "rot", "takt", "zelle", "geklickte", "szene", "aktivieren",
                         "fehl", "beim", "effekt", "alt", "werte", "loeschen"};
    lists.allowedNames = {{"effektplayalt", "a stored key of the mix format"}};
    struct Case {
        std::string_view source;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases{
        {"void CallbackAbmelden();", {"CallbackAbmelden"}},              // invented beside a system name
        {"void CallbackAnmelden();", {}},                                // the system's own
        {"void setNamenRot(bool on);", {"setNamenRot"}},                 // an English wrapper of one
        {"int clearGeklickteTaktZelle;", {"clearGeklickteTaktZelle"}},   // wholly invented
        {"constexpr int kSzeneAktivieren = 3;", {}},                     // a named constant of one
        {"int namenRot_;", {}},                                          // a member that holds one
        {"log(\"Fehl beim Rec-Start\");", {"Fehl", "beim"}},             // a log text
        {"log(\"Spur l\\xF6schen\"); // SzeneAktivieren", {"loeschen"}},  // a folded umlaut; a comment
        {"std::string werte; // the values", {"werte"}},
        {"int effektPlayAlt = 0x1F;", {}},                              // allowed; digits are no names
        {"void BM_SzeneAktivierenRatio();", {}},                         // a benchmark of a system procedure
        {"void BM_TaktZelleRatio();", {"BM_TaktZelleRatio"}},            // a benchmark of an invented one
        {"/* Abmelden\n */ int\nTaktZelle;", {"Abmelden", "TaktZelle"}}, // lines counted through a comment
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const Finding& f : inventedNames(c.source, lists)) names.push_back(f.name);
        EXPECT_EQ(names, c.found) << c.source;
    }
    const std::vector<Finding> lines = inventedNames("/* Abmelden\n */ int\nTaktZelle;", lists);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(lines[1].line, 3);
}

}  // namespace
