/*
 * Parses the five table texts into a Table and stops at the first bad row, leaving "file:line:
 * reason" in the caller's error string. rowsOf turns each text into trimmed '|'-separated fields
 * tagged with line numbers. A single Reader then reads pages, elements, fonts, texts and settings
 * in that order, since element rows refer to page names read earlier. elements expands number
 * ranges, rejects duplicate numbers across all rows and finishes by adding Help companions and
 * sorting by number, which Table::element's binary search needs. readTable loads the files from
 * disk and passes their texts to parseTable.
 */
#include "content/ui/ui_table.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/kit/text.h"

namespace yx::content::ui {

namespace {

// A parsed row with its 1-based line number in its file, kept for error messages.
struct Row {
    int line = 0;
    std::vector<std::string> fields;
};

// The rows of a table file: "|"-separated fields, trimmed; "#" lines and blank lines skipped.
std::vector<Row> rowsOf(std::string_view text) {
    std::vector<Row> rows;
    int lineNo = 0;
    size_t pos = 0;
    // pos <= size lets a last line without '\n' be read; a text ending in '\n' leaves an empty
    // last piece that is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++lineNo;
        pos = end + 1;
        const std::string_view t = kit::trim(line);
        if (t.empty() || t[0] == '#' || t == "\r") continue;
        Row r;
        r.line = lineNo;
        size_t a = 0;
        while (true) {
            // Fields are cut from the untrimmed line and empty ones are kept: "a||b" gives a, "",
            // b.
            const size_t b = line.find('|', a);
            r.fields.emplace_back(kit::trim(line.substr(a, b == std::string_view::npos ? line.size() - a : b - a)));
            if (b == std::string_view::npos) break;
            a = b + 1;
        }
        // On a CR LF line the '\r' is left on the last field, so it is cut off there and the field
        // is trimmed again.
        for (auto& f : r.fields)
            if (!f.empty() && f.back() == '\r') f = std::string(kit::trim(f.substr(0, f.size() - 1)));
        rows.push_back(std::move(r));
        if (end == text.size()) break;
    }
    return rows;
}

// The whole trimmed string must be a base-10 integer; from_chars takes no leading '+', so "+5"
// fails, as do "" and "5x".
bool toInt(std::string_view s, int32_t& v) {
    s = kit::trim(s);
    if (s.empty()) return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Missing trailing fields read as empty, so short rows reach the per-field checks instead of
// failing here.
std::string field(const Row& r, size_t i) { return i < r.fields.size() ? r.fields[i] : std::string(); }

// "{n}" becomes the element's place in its range; "{n+K}" its place plus K (a range that
// continues another's count).
std::string substitute(std::string s, int32_t index) {
    for (size_t p = 0; (p = s.find("{n", p)) != std::string::npos;) {
        const size_t close = s.find('}', p);
        if (close == std::string::npos) break;
        int32_t shift = 0;
        const std::string_view inner = std::string_view(s).substr(p + 2, close - p - 2);
        // An empty inner part is "{n}" with no shift, and "{n+3}" at place 2 gives "5". Anything
        // else, such as "{name}" or "{n+x}", is passed over and left as written; an unclosed "{n"
        // ends the scan.
        if (!inner.empty() && (inner[0] != '+' || !toInt(inner.substr(1), shift))) {
            ++p;  // not a place marker: left as written
            continue;
        }
        const std::string number = std::to_string(index + shift);
        s.replace(p, close - p + 1, number);
        // Scanning resumes after the inserted number, so it is not read again.
        p += number.size();
    }
    return s;
}

// "\n" in a table text stands for a line break.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only backslash-n is replaced; any other backslash, a trailing one included, is copied
        // unchanged.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Holds the caller's error string and the set of element numbers seen so far. One instance reads
// all five texts, so the companion check sees every number.
class Reader {
  public:
    explicit Reader(std::string& error) : error_(error) {}

    bool fail(std::string_view file, int line, std::string_view why) {
        error_ = std::string(file) + ":" + std::to_string(line) + ": " + std::string(why);
        return false;
    }

    // Fields: name, header, bit, background, sheet, accent. The bit must be a positive integer and
    // the header must start with ':'; missing background, sheet or accent fields read as empty.
    bool pages(std::string_view text, Table& t) {
        for (const Row& r : rowsOf(text)) {
            Page p;
            p.name = field(r, 0);
            p.header = field(r, 1);
            if (!toInt(field(r, 2), p.bit) || p.bit <= 0) return fail("pages", r.line, "bad page bit");
            p.background = field(r, 3);
            p.sheet = field(r, 4);
            p.accent = field(r, 5);
            if (p.name.empty() || p.header.empty() || p.header[0] != ':') return fail("pages", r.line, "bad header");
            t.pages.push_back(std::move(p));
        }
        return true;
    }

    // Takes a comma list of page names. "main" ORs in whichever of the arranger, pads, matrix,
    // effect and visualiser pages exist, and "top" adds scratch to those. Any other unknown name
    // fails, and so does an empty result, so each element is on at least one page.
    bool pageBits(const Table& t, std::string_view list, int32_t& bits) {
        bits = 0;
        for (const std::string& w : kit::split(list, ",")) {
            const std::string name(kit::trim(w));
            if (name == "main" || name == "top") {
                for (const char* m : {"arranger", "pads", "matrix", "effect", "visualiser"})
                    if (const Page* p = t.page(m)) bits |= p->bit;
                if (name == "top")
                    if (const Page* p = t.page("scratch")) bits |= p->bit;
                continue;
            }
            const Page* p = t.page(name);
            if (!p) return false;
            bits |= p->bit;
        }
        return bits != 0;
    }

    // Field 0 is "n" or "a..b", either with an optional "/step": "10..20/5" yields 10, 15 and 20
    // at places 1, 2 and 3. Fields 1 to 8 are name, pages, type words, rectangle, look, caption,
    // help and editions. The name, type lines, caption and help take place markers.
    bool elements(std::string_view text, Table& t) {
        for (const Row& r : rowsOf(text)) {
            int32_t first = 0, last = 0, step = 1;
            std::string nums = field(r, 0);
            if (const size_t slash = nums.find('/'); slash != std::string::npos) {
                // The step is cut off before the range itself is parsed.
                if (!toInt(nums.substr(slash + 1), step) || step <= 0) return fail("elements", r.line, "bad step");
                nums.resize(slash);
            }
            if (const size_t dots = nums.find(".."); dots != std::string::npos) {
                if (!toInt(nums.substr(0, dots), first) || !toInt(nums.substr(dots + 2), last) || last < first)
                    return fail("elements", r.line, "bad range");
            } else {
                if (!toInt(nums, first)) return fail("elements", r.line, "bad number");
                last = first;
            }
            int32_t bits = 0;
            if (!pageBits(t, field(r, 2), bits)) return fail("elements", r.line, "unknown page");
            const std::vector<std::string> type = words(field(r, 3));
            if (type.empty()) return fail("elements", r.line, "no type word");
            const std::vector<std::string> rect = words(field(r, 4));
            std::vector<int32_t> g;
            for (const std::string& w : rect) {
                int32_t v = 0;
                if (!toInt(w, v)) return fail("elements", r.line, "bad rectangle");
                g.push_back(v);
            }
            if (g.size() != 4 && g.size() != 7) return fail("elements", r.line, "rectangle needs 4 or 7 numbers");
            // Seven numbers add a grid of cols per row with dx and dy spacing; with four numbers,
            // every element in the range gets the same rectangle.
            const int32_t cols = g.size() == 7 ? g[4] : 1, dx = g.size() == 7 ? g[5] : 0, dy = g.size() == 7 ? g[6] : 0;
            if (cols <= 0) return fail("elements", r.line, "bad grid");
            int32_t index = 0;
            for (int32_t n = first; n <= last; n += step, ++index) {
                Element e;
                e.number = n;
                e.name = substitute(field(r, 1), index + 1);
                e.pages = bits;
                e.typeWord = type[0];
                e.typeLines.assign(type.begin() + 1, type.end());
                for (auto& l : e.typeLines) l = substitute(l, index + 1);
                // Place index i goes to column i % cols and row i / cols: with cols 4, dx 30 and
                // dy 40, index 5 lands 30 right of and 40 below the first.
                e.rect = {g[0] + (index % cols) * dx, g[1] + (index / cols) * dy, g[2], g[3]};
                e.look = field(r, 5);
                e.caption = substitute(field(r, 6), index + 1);
                e.help = substitute(field(r, 7), index + 1);
                e.editions = field(r, 8);
                // numbers_ spans all rows, so a number repeated by any later row fails too.
                if (!numbers_.insert(n).second)
                    return fail("elements", r.line, "object " + std::to_string(n) + " listed twice");
                t.elements.push_back(std::move(e));
            }
        }
        // Companions are added only after every row has been read, since they need all numbers and
        // help texts.
        return companions(t);
    }

    // Each element with a help text gets a "Help" companion over the same rectangle.
    bool companions(Table& t) {
        std::vector<int32_t> free;
        // Free numbers are gathered in the ranges' listed order, not numerically, and any table
        // element already using one fails.
        for (const auto& [a, b] : kCompanionRanges)
            for (int32_t n = a; n <= b; ++n)
                if (numbers_.count(n) != 0) return fail("elements", 0, "object " + std::to_string(n) + " is kept for help");
                else free.push_back(n);
        // Sorting first hands out the free numbers in rising order of the element each companion
        // explains.
        std::sort(t.elements.begin(), t.elements.end(), [](const Element& a, const Element& b) { return a.number < b.number; });
        size_t next = 0;
        std::vector<Element> added;
        for (const Element& e : t.elements) {
            // Elements already typed Help get no companion; the language file lists their help
            // under their own name.
            if (e.help.empty() || e.typeWord == "Help") continue;
            if (next == free.size()) return fail("elements", 0, "more help texts than help objects");
            Element h;
            h.number = free[next++];
            h.name = "H_" + e.name;
            h.pages = e.pages;
            h.typeWord = "Help";
            // A companion copies rect, pages, help and editions, while look and caption stay
            // empty.
            h.rect = e.rect;
            h.help = e.help;
            h.editions = e.editions;
            h.companionOf = e.number;
            added.push_back(std::move(h));
        }
        t.elements.insert(t.elements.end(), added.begin(), added.end());
        // Sorted again so the list stays in rising number order for Table::element.
        std::sort(t.elements.begin(), t.elements.end(), [](const Element& a, const Element& b) { return a.number < b.number; });
        return true;
    }

    // Fields: number, face, weight, size, x, y, sixth, with weight "bold" or "regular". Numbers
    // must run 0, 1, 2 and so on in row order, since the fonts file writes fonts by position.
    bool fonts(std::string_view text, Table& t) {
        for (const Row& r : rowsOf(text)) {
            Font f;
            const std::string weight = field(r, 2);
            if (!toInt(field(r, 0), f.number) || !toInt(field(r, 3), f.size) || !toInt(field(r, 4), f.x) ||
                !toInt(field(r, 5), f.y) || !toInt(field(r, 6), f.sixth) || (weight != "bold" && weight != "regular"))
                return fail("fonts", r.line, "bad font row");
            f.face = field(r, 1);
            f.bold = weight == "bold";
            if (f.number != static_cast<int32_t>(t.fonts.size())) return fail("fonts", r.line, "fonts out of order");
            t.fonts.push_back(std::move(f));
        }
        return true;
    }

    bool texts(std::string_view text, Table& t) {
        std::set<std::string> keys;
        for (const Row& r : rowsOf(text)) {
            Text x;
            x.key = field(r, 0);
            // An empty slot field leaves slot 0, which r2infFile skips.
            if (!field(r, 1).empty() && !toInt(field(r, 1), x.slot)) return fail("texts", r.line, "bad slot");
            // The text is everything after the second "|", so a text may hold "|" itself.
            std::string rest;
            for (size_t i = 2; i < r.fields.size(); ++i) rest += (i > 2 ? "|" : "") + r.fields[i];
            // A text in double quotes keeps its blanks at both ends.
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
            // The quotes are stripped before unescaping, so a "\n" inside quotes still breaks the
            // line.
            x.text = unescape(rest);
            if (x.key.empty()) return fail("texts", r.line, "no key");
            // Keys compare lower-cased, so "Ok" and "OK" clash.
            if (!keys.insert(kit::lcase(x.key)).second) return fail("texts", r.line, "key " + x.key + " listed twice");
            t.texts.push_back(std::move(x));
        }
        return true;
    }

    // Fields: a key and an integer, both required.
    bool settings(std::string_view text, Table& t) {
        for (const Row& r : rowsOf(text)) {
            Setting x;
            x.key = field(r, 0);
            if (x.key.empty() || !toInt(field(r, 1), x.number)) return fail("settings", r.line, "bad setting");
            t.settings.push_back(std::move(x));
        }
        return true;
    }

  private:
    std::string& error_;
    std::set<int32_t> numbers_;
};

// Reads the whole file as raw bytes; returns nullopt only when the file cannot be opened.
std::optional<std::string> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Binary search, which works only because elements stay sorted by number; returns null for an
// absent number.
const Element* Table::element(int32_t number) const {
    auto it = std::lower_bound(elements.begin(), elements.end(), number,
                               [](const Element& e, int32_t n) { return e.number < n; });
    return it != elements.end() && it->number == number ? &*it : nullptr;
}

// Linear search returning the first page with exactly that name, or null.
const Page* Table::page(std::string_view name) const {
    for (const Page& p : pages)
        if (p.name == name) return &p;
    return nullptr;
}

// The || chain stops at the first failing reader, whose message stays in error; pages comes before
// elements because page names are resolved while elements are read.
std::optional<Table> parseTable(std::string_view pages, std::string_view elements, std::string_view fonts,
                                std::string_view texts, std::string_view settings, std::string& error) {
    Table t;
    Reader r(error);
    if (!r.pages(pages, t) || !r.elements(elements, t) || !r.fonts(fonts, t) || !r.texts(texts, t) ||
        !r.settings(settings, t))
        return std::nullopt;
    return t;
}

// Each file is opened as folder + "/" + name, with no extension. An unreadable file fails with
// "cannot read <name>" and no line number, before any parsing.
std::optional<Table> readTable(const std::string& folder, std::string& error) {
    std::string parts[5];
    const char* names[5] = {"pages", "elements", "fonts", "texts", "settings"};
    for (int i = 0; i < 5; ++i) {
        auto s = slurp(folder + "/" + names[i]);
        if (!s) {
            error = std::string("cannot read ") + names[i];
            return std::nullopt;
        }
        parts[i] = std::move(*s);
    }
    return parseTable(parts[0], parts[1], parts[2], parts[3], parts[4], error);
}

}  // namespace yx::content::ui
