// The program names its element numbers, page bits, text slots, message-box kinds and answers
// in the shared tables (element_ids.h, text_slots.h, message_box.h) and its command words in
// command_words.h, and calls the members of its components by the dispatch ids their classes
// publish. This check reads the product sources and lists every call that still passes a bare
// number where a table names it, every command word still spelt as text and every member call
// or lookup by name outside the few that must stay, so a new one is caught when it is written.
// It reads tests, test support and benchmarks too, for bare numbers (but for the few listed
// below that name nothing of the program's), among them those the fixtures' helpers take and the
// bits an assertion compares a page mask with, and for a constant that only copies a table entry.
// A second check reads the tables themselves: no number has two names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/tests/testroot_support.h"

namespace {
namespace named_ids_check {

namespace fs = std::filesystem;

enum class Checked {
    FirstArgument,  // the first argument is the element, slot or page
    EveryArgument,  // every argument is a slot, kind or answer
};

struct NumberTakingCall {
    std::string_view name;
    Checked which;
    std::string_view under = {};  // where the name is this call; everywhere when empty
};

// The calls that take an element number, page bit, text slot or box kind.
constexpr std::array kNumberTakingCalls{
    NumberTakingCall{"Plotaktiv", Checked::FirstArgument},
    NumberTakingCall{"PlotaktivSchnell", Checked::FirstArgument},
    NumberTakingCall{"Plotaktiv2", Checked::FirstArgument},
    NumberTakingCall{"Plotaktiv2Schnell", Checked::FirstArgument},
    NumberTakingCall{"Plotaktiv2superschnell", Checked::FirstArgument},
    NumberTakingCall{"Plotinaktiv", Checked::FirstArgument},
    NumberTakingCall{"Plotpassiv", Checked::FirstArgument},
    NumberTakingCall{"PlotpassivSchnell", Checked::FirstArgument},
    NumberTakingCall{"OKlick", Checked::FirstArgument},
    NumberTakingCall{"OUpKlick", Checked::FirstArgument},
    NumberTakingCall{"AktiviereGruppe", Checked::FirstArgument},
    NumberTakingCall{"RadioGruppeSetzen", Checked::FirstArgument},
    NumberTakingCall{"WiederherstelleFeld", Checked::FirstArgument},
    NumberTakingCall{"setElementNow", Checked::FirstArgument},
    NumberTakingCall{"wert", Checked::FirstArgument,
                     "app/"},  // an element's value (the module library has its own)
    NumberTakingCall{"elementState", Checked::FirstArgument},
    NumberTakingCall{"elementHolds", Checked::FirstArgument},
    NumberTakingCall{"elementRect", Checked::FirstArgument},
    NumberTakingCall{"drawLook", Checked::FirstArgument},
    NumberTakingCall{"setSlider", Checked::FirstArgument},
    NumberTakingCall{"setKnob", Checked::FirstArgument},
    NumberTakingCall{"SPlus", Checked::FirstArgument},
    NumberTakingCall{"SMinus", Checked::FirstArgument},
    NumberTakingCall{"SeiteAktiv", Checked::FirstArgument},
    NumberTakingCall{"pageShown", Checked::FirstArgument},
    NumberTakingCall{"pageActive", Checked::FirstArgument},
    NumberTakingCall{"ofSlot", Checked::FirstArgument},
    NumberTakingCall{"numberedText", Checked::FirstArgument},
    NumberTakingCall{"MeldungsBox", Checked::EveryArgument},
    // The page context's queries by element number.
    NumberTakingCall{"element", Checked::FirstArgument, "app/"},
    NumberTakingCall{"elements().at", Checked::FirstArgument, "app/"},
    NumberTakingCall{"pageRect", Checked::FirstArgument, "app/"},
    NumberTakingCall{"windowRect", Checked::FirstArgument, "app/"},
    NumberTakingCall{"onShownPage", Checked::FirstArgument, "app/"},
    NumberTakingCall{"looks", Checked::FirstArgument, "app/"},
    NumberTakingCall{"appendHelpText", Checked::FirstArgument, "app/"},
    // The test fixtures' helpers that place, define or release an element by its number (the
    // song's tests place samples on tracks with a "place" of their own).
    NumberTakingCall{"place", Checked::FirstArgument, "app/ui/"},
    NumberTakingCall{"define", Checked::FirstArgument, "app/ui/"},
    NumberTakingCall{"up", Checked::FirstArgument, "app/ui/commands/"},
};

// The page masks, set to or compared with bare page bits: the scene's, an element's and the
// command fakes' looks.
constexpr std::array<std::string_view, 3> kPageMasks{"SeitenMaske", "Seiten", "looks.mask"};

// The test assertions that compare two values, and the last names of the values that are page
// masks there: "EXPECT_EQ(state.SeitenMaske, 1 | 16)" compares a mask with bare bits.
constexpr std::array<std::string_view, 4> kComparisons{"EXPECT_EQ", "EXPECT_NE", "ASSERT_EQ", "ASSERT_NE"};
constexpr std::array<std::string_view, 4> kPageMaskNames{"SeitenMaske", "Seiten", "mask", "pageMask"};

// The procedures that take a command word.
constexpr std::array<std::string_view, 8> kWordTakingCalls{
    "WerkzeugBefehl", "AllStop", "SofortAus", "StopUndExport", "REffekt", "RDrum", "Effektstop", "PlayInit"};

// The command tables register their handlers by element number.
constexpr std::array<std::string_view, 1> kCommandTables{"t"};

// The tables themselves, where the numbers and words are written once.
constexpr std::array<std::string_view, 4> kTables{"app/core/element_ids.h", "app/core/text_slots.h",
                                                  "app/core/message_box.h", "app/core/command_words.h"};

// The component model's late-bound calls, with the argument that names the member.
struct NameTakingCall {
    std::string_view name;
    size_t memberArgument;
};
constexpr std::array kNameTakingCalls{
    NameTakingCall{"callByName", 1},  NameTakingCall{"callName", 1},   NameTakingCall{"getProperty", 1},
    NameTakingCall{"putProperty", 1}, NameTakingCall{"invokeName", 0}, NameTakingCall{"idOfName", 0},
};

// The host's and the event sink's handler binding, by event id or by event name.
constexpr std::string_view kEventBinding = "on";

// The component model itself, whose name lookup is the interface for callers that know only a name.
constexpr std::string_view kComponentModel = "platform/com/";

// The calls by name that must stay, each with why: the callee's class is not known to the
// caller, or its ids live in a layer the caller may not include.
struct CallByNameThatStays {
    std::string_view file, call, member, reason;
};
constexpr std::array kCallsByNameThatStay{
    CallByNameThatStays{"app/playback/tools/tool_switch.cpp", "putProperty", "property",
                        "the form's extender properties (Left, Top, Width, Height): the container names them "
                        "for whatever control a form holds; no one class's table has them"},
    CallByNameThatStays{"app/visualiser_page/front_plugs.cpp", "idOfName", "name",
                        "the visualiser adapter answers the extender's names and hands every other name its "
                        "caller asks for on to the control"},
    CallByNameThatStays{
        "modules/automation/yaxo_main.cpp", "idOfName", "\"eventfunction\"",
        "the host's form is any object the host hands over with SetComForm; its EventFunction "
        "is looked up by name once per form"},
    CallByNameThatStays{
        "outside/Scratch_DLL/scratch_server.cpp", "idOfName", "\"EventFunction\"",
        "the host's form is any object the host hands over with SetComForm; its EventFunction "
        "is looked up by name once per form"},
    CallByNameThatStays{"outside/Scratch_DLL/scratch_server.cpp", "callByName", "member",
                        "the scratch server drives the module build it creates by ProgID late-bound: the "
                        "module library's ids live in a layer above the outside libraries"},
};

// The bare numbers tests and benchmarks keep on purpose, each with why: the number names no
// element, slot, kind or answer of the program.
struct NumberThatStays {
    std::string_view file, numbers, reason;  // numbers: as written, separated by blanks
};
constexpr std::array kNumbersThatStay{
    NumberThatStays{"app/ui/commands/tests/object_commands_test.cpp", "143 -5 5000",
                    "numbers no element of the command table has: unknown numbers do nothing"},
};

// Folders without sources of ours, and the folder of the benchmarks (not product code).
constexpr std::array<std::string_view, 4> kNoSources{"build", "cmake", "docs", "scripts"};
constexpr std::array<std::string_view, 2> kNotProduct{"bench", "fuzz"};

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c";
}

// Tests, their support code and fuzzing seeds are not product code.
bool isTestCode(const fs::path& relative) {
    return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) {
        return part == "tests" || part == "testing" || part == "fuzz";
    });
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text with its comments blanked out (line breaks kept), string and character literals kept.
std::string withoutComments(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        const char c = out[i];
        if (c == '"' || c == '\'') {
            // A raw string literal runs to its own delimiter.
            if (c == '"' && i > 0 && out[i - 1] == 'R') {
                const size_t open = out.find('(', i);
                if (open == std::string::npos) break;
                const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
                const size_t end = out.find(close, open);
                i = end == std::string::npos ? out.size() : end + close.size();
                continue;
            }
            for (++i; i < out.size() && out[i] != c && out[i] != '\n'; ++i)
                if (out[i] == '\\') ++i;
            ++i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            for (; i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/'); ++i)
                if (out[i] != '\n') out[i] = ' ';
            if (i < out.size()) out[i] = out[i + 1] = ' ';
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

std::string trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// The top-level arguments of the call whose "(" is at `open`, and the index just past its ")";
// nothing when the call does not close.
std::optional<std::pair<std::vector<std::string>, size_t>> argumentsAt(const std::string& text, size_t open) {
    std::vector<std::string> arguments;
    int depth = 0;
    size_t start = open + 1;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                const std::string last = trimmed(std::string_view(text).substr(start, i - start));
                if (!last.empty() || !arguments.empty()) arguments.push_back(last);
                return std::make_pair(arguments, i + 1);
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(trimmed(std::string_view(text).substr(start, i - start)));
            start = i + 1;
        }
    }
    return std::nullopt;
}

// A bare integer literal, signed or suffixed, decimal or hexadecimal.
bool isNumberLiteral(const std::string& argument) {
    std::string_view s = argument;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front())) == 0) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == 'x' || c == 'X' || c == 'u' || c == 'U' ||
               c == 'l' || c == 'L' || c == '\'';
    });
}

// A string literal, plain, raw or with an encoding prefix, alone or first in a concatenation.
bool isStringLiteral(const std::string& argument) {
    const size_t quote = argument.find('"');
    if (quote == std::string::npos) return false;
    const std::string_view prefix = std::string_view(argument).substr(0, quote);
    return prefix.empty() || prefix == "R" || prefix == "u8" || prefix == "u8R" || prefix == "L" || prefix == "LR";
}

// The text with the contents of its string literals blanked, so a call's name is never found
// inside a text; offsets stay those of the text.
std::string withoutStrings(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (c != '"' && c != '\'') continue;
        if (c == '"' && i > 0 && out[i - 1] == 'R') {
            const size_t open = out.find('(', i);
            if (open == std::string::npos) break;
            const std::string close = ")" + out.substr(i + 1, open - i - 1) + "\"";
            const size_t end = out.find(close, open);
            const size_t stop = end == std::string::npos ? out.size() : end + close.size() - 1;
            for (size_t k = i + 1; k < stop; ++k)
                if (out[k] != '\n') out[k] = ' ';
            i = stop;
            continue;
        }
        for (++i; i < out.size() && out[i] != c && out[i] != '\n'; ++i) {
            if (out[i] == '\\' && i + 1 < out.size()) out[i++] = ' ';
            out[i] = ' ';
        }
    }
    return out;
}

int lineOf(const std::string& text, size_t at) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Every call named `name` in `text`, as the offset of its name and of its "(". A call is the name
// not part of a longer identifier, followed by "(" after optional blanks.
std::vector<std::pair<size_t, size_t>> callsOf(const std::string& text, std::string_view name) {
    std::vector<std::pair<size_t, size_t>> calls;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && isIdentifierChar(text[at - 1])) continue;
        size_t open = at + name.size();
        if (open < text.size() && isIdentifierChar(text[open])) continue;
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
        if (open < text.size() && text[open] == '(') calls.emplace_back(at, open);
    }
    return calls;
}

// A parameter declaration ("std::string_view name", "const std::string& member") rather than
// an argument: two or more words of identifier characters.
bool isDeclaration(const std::string& argument) {
    std::istringstream words(argument);
    std::string word;
    int count = 0;
    while (words >> word) {
        ++count;
        for (char c : word)
            if (!isIdentifierChar(c) && c != ':' && c != '<' && c != '>' && c != '&' && c != '*')
                return false;
    }
    return count >= 2;
}

// Page bits written as bare numbers: "4", "1 | 16", "0x40" (0 alone is no page and passes).
bool bareBits(const std::string& bits) {
    std::istringstream terms(bits);
    bool bare = !bits.empty() && bits != "0";
    for (std::string term; bare && std::getline(terms, term, '|');) bare = isNumberLiteral(trimmed(term));
    return bare;
}

// A value whose last name is a page mask's: "scene->state().SeitenMaske", "looks.mask", "mask".
bool isPageMask(const std::string& value) {
    std::string_view v = value;
    while (v.size() >= 2 && v.substr(v.size() - 2) == "()") v.remove_suffix(2);
    size_t start = v.size();
    while (start > 0 && isIdentifierChar(v[start - 1])) --start;
    const std::string_view last = v.substr(start);
    return std::find(kPageMaskNames.begin(), kPageMaskNames.end(), last) != kPageMaskNames.end();
}

bool staysAsNumber(const std::string& file, const std::string& number) {
    return std::any_of(kNumbersThatStay.begin(), kNumbersThatStay.end(), [&](const NumberThatStays& n) {
        if (n.file != file) return false;
        std::istringstream numbers{std::string(n.numbers)};
        return std::find(std::istream_iterator<std::string>(numbers), std::istream_iterator<std::string>(),
                         number) != std::istream_iterator<std::string>();
    });
}

bool staysByName(const std::string& file, std::string_view call, const std::string& member) {
    return std::any_of(
        kCallsByNameThatStay.begin(), kCallsByNameThatStay.end(),
        [&](const CallByNameThatStays& c) { return c.file == file && c.call == call && c.member == member; });
}

// The bare ids of one source text (and in product code its spelt words and calls by name too),
// as "file:line call(argument)".
void checkText(const std::string& file, const std::string& source, bool product,
               std::vector<std::string>& found) {
    const std::string text = withoutComments(source);
    const std::string code = withoutStrings(text);
    const auto report = [&](size_t at, std::string_view call, const std::string& argument,
                            const std::string& after = {}) {
        found.push_back(file + ":" + std::to_string(lineOf(text, at)) + " " + std::string(call) + "(" + argument + ")" +
                        after);
    };
    for (const NumberTakingCall& call : kNumberTakingCalls) {
        if (file.rfind(call.under, 0) != 0) continue;
        for (const auto& [at, open] : callsOf(code, call.name)) {
            const auto parsed = argumentsAt(text, open);
            if (!parsed) continue;
            const auto& [arguments, end] = *parsed;
            const size_t checked = call.which == Checked::FirstArgument ? std::min<size_t>(1, arguments.size())
                                                                        : arguments.size();
            for (size_t a = 0; a < checked; ++a)
                if (isNumberLiteral(arguments[a]) && !staysAsNumber(file, arguments[a]))
                    report(at, call.name, arguments[a]);
            // The box's answer compared with a bare number.
            if (call.name == "MeldungsBox") {
                size_t next = text.find_first_not_of(" \t\r\n", end);
                if (next != std::string::npos && text.compare(next, 2, "==") != 0 && text.compare(next, 2, "!=") != 0)
                    continue;
                if (next == std::string::npos) continue;
                const size_t value = text.find_first_not_of(" \t\r\n", next + 2);
                if (value == std::string::npos) continue;
                size_t valueEnd = value;
                while (valueEnd < text.size() && isIdentifierChar(text[valueEnd])) ++valueEnd;
                const std::string answer = text.substr(value, valueEnd - value);
                if (isNumberLiteral(answer)) report(at, call.name, "...", " " + text.substr(next, 2) + " " + answer);
            }
        }
    }
    for (std::string_view mask : kPageMasks) {
        for (size_t at = code.find(mask); at != std::string::npos; at = code.find(mask, at + 1)) {
            const size_t end = at + mask.size();
            if ((at > 0 && isIdentifierChar(code[at - 1])) ||
                (end < code.size() && isIdentifierChar(code[end])))
                continue;
            // "mask = bits", "mask == bits", "mask & bits" and the like, the bits up to ";", ")", "," or "}".
            size_t op = code.find_first_not_of(" \t", end);
            if (op == std::string::npos) continue;
            size_t opEnd = op;
            while (opEnd < code.size() && opEnd - op < 2 &&
                   std::string_view("=!&|").find(code[opEnd]) != std::string_view::npos)
                ++opEnd;
            const std::string_view written = std::string_view(code).substr(op, opEnd - op);
            if (written != "=" && written != "==" && written != "!=" && written != "&" && written != "|" &&
                written != "&=" && written != "|=")
                continue;
            const size_t stop = code.find_first_of(";),}", opEnd);
            if (stop == std::string::npos) continue;
            const std::string bits = trimmed(std::string_view(code).substr(opEnd, stop - opEnd));
            if (bareBits(bits))
                found.push_back(file + ":" + std::to_string(lineOf(text, at)) + " " + std::string(mask) +
                                " " + std::string(written) + " " + bits);
        }
    }
    // An assertion comparing a page mask with bare bits, either way round.
    for (std::string_view comparison : kComparisons) {
        for (const auto& [at, open] : callsOf(code, comparison)) {
            const auto parsed = argumentsAt(code, open);
            if (!parsed || parsed->first.size() < 2) continue;
            const std::string& left = parsed->first[0];
            const std::string& right = parsed->first[1];
            if ((isPageMask(left) && bareBits(right)) || (isPageMask(right) && bareBits(left)))
                report(at, comparison, left + ", " + right);
        }
    }
    for (std::string_view table : kCommandTables) {
        const std::string add = std::string(table) + ".add";
        for (const auto& [at, open] : callsOf(code, add)) {
            const auto parsed = argumentsAt(text, open);
            if (parsed && !parsed->first.empty() && isNumberLiteral(parsed->first.front()))
                report(at, add, parsed->first.front());
        }
    }
    if (!product) return;
    for (std::string_view name : kWordTakingCalls) {
        for (const auto& [at, open] : callsOf(code, name)) {
            const auto parsed = argumentsAt(text, open);
            if (!parsed) continue;
            for (const std::string& argument : parsed->first)
                if (isStringLiteral(argument)) report(at, name, argument);
        }
    }
    if (file.rfind(kComponentModel, 0) != 0) {
        for (const NameTakingCall& call : kNameTakingCalls) {
            for (const auto& [at, open] : callsOf(code, call.name)) {
                const auto parsed = argumentsAt(text, open);
                if (!parsed || parsed->first.size() <= call.memberArgument) continue;
                const std::string& member = parsed->first[call.memberArgument];
                if (isDeclaration(member) || staysByName(file, call.name, member)) continue;
                report(at, call.name, member);
            }
        }
        // An event handler bound by the event's name: the controls publish their event ids.
        for (const auto& [at, open] : callsOf(code, kEventBinding)) {
            const auto parsed = argumentsAt(text, open);
            if (parsed && !parsed->first.empty() && isStringLiteral(parsed->first.front()))
                report(at, kEventBinding, parsed->first.front());
        }
    }
}

// Every constant of one source text that only copies one table entry, as "file:line copy kName":
// callers, tests among them, name the entry itself.
void checkCopies(const std::string& file, const std::string& source, std::vector<std::string>& found) {
    const std::string text = withoutComments(source);
    const std::string code = withoutStrings(text);
    static const std::regex entry(R"(((yx::)?core::)?(Element|TextSlot|Answer|PageBit)::\w+)");
    const auto blankBefore = [&](size_t at) {
        while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1])) != 0) --at;
        return at;
    };
    for (std::string_view number : {"elementNumber", "slotNumber", "answerNumber", "pageBitNumber"}) {
        for (const auto& [at, open] : callsOf(code, number)) {
            // "kName = [yx::][core::]number(Table::Entry)" followed by ";" or ",".
            size_t start = at;
            for (std::string_view prefix : {"core::", "yx::"})
                if (start >= prefix.size() && code.compare(start - prefix.size(), prefix.size(), prefix) == 0)
                    start -= prefix.size();
            const size_t equals = blankBefore(start);
            if (equals < 2 || code[equals - 1] != '=' ||
                std::string_view("=!<>+-*/|&^%").find(code[equals - 2]) != std::string_view::npos)
                continue;
            const size_t nameEnd = blankBefore(equals - 1);
            size_t nameStart = nameEnd;
            while (nameStart > 0 && isIdentifierChar(code[nameStart - 1])) --nameStart;
            if (nameEnd - nameStart < 2 || code[nameStart] != 'k') continue;
            const auto parsed = argumentsAt(code, open);
            if (!parsed || parsed->first.size() != 1 || !std::regex_match(parsed->first.front(), entry))
                continue;
            const size_t after = code.find_first_not_of(" \t\r\n", parsed->second);
            if (after == std::string::npos || (code[after] != ';' && code[after] != ',')) continue;
            found.push_back(file + ":" + std::to_string(lineOf(text, nameStart)) + " copy " +
                            code.substr(nameStart, nameEnd - nameStart));
        }
    }
}

// Every bare id and spelt command word in the product sources under `root`, and every copy of a
// table entry in any source of ours.
std::vector<std::string> bareIds(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.front() == '.') continue;
        if (std::find(kNoSources.begin(), kNoSources.end(), name) != kNoSources.end()) continue;
        const bool productFolder =
            std::find(kNotProduct.begin(), kNotProduct.end(), name) == kNotProduct.end();
        if (!fs::exists(top.path() / "CMakeLists.txt")) continue;  // not a source folder
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const fs::path relative = entry.path().lexically_relative(root);
            const std::string file = relative.generic_string();
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            if (std::find(kTables.begin(), kTables.end(), file) != kTables.end()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            checkCopies(file, source, found);
            checkText(file, source, productFolder && !isTestCode(relative), found);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The numbered tables: each number has one name, so a reader who greps for an element, slot, page
// bit or answer finds every use.
struct NumberedTable {
    std::string_view file;
    std::string_view enumeration;
};
constexpr std::array kNumberedTables{
    NumberedTable{"app/core/element_ids.h", "Element"},
    NumberedTable{"app/core/element_ids.h", "PageBit"},
    NumberedTable{"app/core/text_slots.h", "TextSlot"},
    NumberedTable{"app/core/message_box.h", "Answer"},
};

// Every value that two or more enumerators of the tables share, as "file Enum value: A B".
std::vector<std::string> numbersWithTwoNames(const fs::path& root) {
    std::vector<std::string> found;
    for (const NumberedTable& table : kNumberedTables) {
        std::ifstream in(root / table.file, std::ios::binary);
        const std::string text =
            withoutComments({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        const std::string head = "enum class " + std::string(table.enumeration);
        size_t at = text.find(head);
        while (at != std::string::npos && isIdentifierChar(text[at + head.size()]))
            at = text.find(head, at + 1);
        const size_t open = at == std::string::npos ? at : text.find('{', at);
        const size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) {
            found.push_back(std::string(table.file) + " " + std::string(table.enumeration) + ": not found");
            continue;
        }
        // The enumerators in order, each with its value as written.
        std::vector<std::pair<std::string, std::string>> named;
        std::istringstream body(text.substr(open + 1, close - open - 1));
        for (std::string item; std::getline(body, item, ',');) {
            const size_t equals = item.find('=');
            if (equals == std::string::npos) continue;
            named.emplace_back(trimmed(std::string_view(item).substr(equals + 1)),
                               trimmed(std::string_view(item).substr(0, equals)));
        }
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < named.size();) {
            size_t j = i + 1;
            std::string names = named[i].second;
            for (; j < named.size() && named[j].first == named[i].first; ++j) names += " " + named[j].second;
            if (j - i > 1)
                found.push_back(std::string(table.file) + " " + std::string(table.enumeration) + " " +
                                named[i].first + ": " + names);
            i = j;
        }
    }
    // A constant beside the tables that names an entry's number again ("kPadPage" for PageBit::Pads).
    static const std::regex second(
        R"(\b(k\w+)\s*=\s*(static_cast<[\w:]+>|(core::)?(elementNumber|slotNumber|answerNumber|pageBitNumber))\()"
        R"(\s*(core::)?((Element|PageBit|TextSlot|Answer)::\w+)\s*\)\s*[;,])");
    std::vector<std::string_view> files;
    for (const NumberedTable& table : kNumberedTables)
        if (std::find(files.begin(), files.end(), table.file) == files.end()) files.push_back(table.file);
    for (std::string_view file : files) {
        std::ifstream in(root / file, std::ios::binary);
        const std::string text =
            withoutComments({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        for (auto m = std::sregex_iterator(text.begin(), text.end(), second); m != std::sregex_iterator();
             ++m)
            found.push_back(std::string(file) + " " + (*m)[6].str() + ": " + (*m)[1].str());
    }
    return found;
}

TEST(NamedIds, EveryNumberHasOneName) {
    const fs::path source = YX_SOURCE_DIR;
    const std::vector<std::string> found = numbersWithTwoNames(source);
    std::ostringstream listed;
    for (const std::string& f : found) listed << f << "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " numbers with more than one name:\n" << listed.str();
}

// The one-name check on small tables: a shared number is reported with all its names, whatever
// the spelling of the value; the same number in two different tables is no clash; a constant
// beside a table that names an entry's number again is a second name.
TEST(NamedIds, TheCheckReportsEveryNumberWithTwoNames) {
    yx::sys::testing::ScopedTestRoot tree;
    tree.writeNative("app/core/element_ids.h",
                     "enum class Element : int32_t {\n"
                     "    PlayButton = 61,  // play\n"
                     "    StartButton = 61,\n"
                     "    StopButton = 59,\n"
                     "    // Old = 59, in a comment\n"
                     "    Area = 935, Equaliser = 935, Third = 935\n"
                     "};\n"
                     "enum class ElementKind { A = 1, B = 1 };\n"
                     "enum class PageBit : int32_t { Main = 1, Pads = 4 };\n"
                     "constexpr int32_t pageBitNumber(PageBit bit) { return static_cast<int32_t>(bit); }\n"
                     "namespace page {\n"
                     "inline constexpr int32_t kPadPage = static_cast<int32_t>(PageBit::Pads);\n"
                     "inline constexpr int32_t kMain = pageBitNumber(PageBit::Main), kOther = 3;\n"
                     "}\n");
    tree.writeNative("app/core/text_slots.h",
                     "enum class TextSlot : int {\n"
                     "    PlayButton = 61,\n"
                     "    Title = 213,\n"
                     "    DrumTitle = 213,\n"
                     "};\n");
    tree.writeNative("app/core/message_box.h",
                     "enum class Answer : int { Ok = gui::IDOK, Yes = gui::IDYES, Fine = gui::IDOK };\n");

    EXPECT_EQ(numbersWithTwoNames(tree.root()),
              (std::vector<std::string>{
                  "app/core/element_ids.h Element 61: PlayButton StartButton",
                  "app/core/element_ids.h Element 935: Area Equaliser Third",
                  "app/core/text_slots.h TextSlot 213: Title DrumTitle",
                  "app/core/message_box.h Answer gui::IDOK: Ok Fine",
                  "app/core/element_ids.h PageBit::Pads: kPadPage",
                  "app/core/element_ids.h PageBit::Main: kMain",
              }));
}

TEST(NamedIds, NoBareIdSpeltWordOrCallByNameInTheProduct) {
    const fs::path source = YX_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(source / "app" / "core"));
    const std::vector<std::string> found = bareIds(source);
    std::ostringstream listed;
    for (const std::string& f : found) listed << f << "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " bare ids, spelt words or calls by name:\n"
                               << listed.str();
}

// The check on a small tree: what it must report and what it must let pass.
TEST(NamedIds, TheCheckReportsEveryBareIdAndSpeltWord) {
    yx::sys::testing::ScopedTestRoot tree;
    const auto source = [&](std::string_view path, std::string_view text) { tree.writeNative(path, text); };
    source("app/CMakeLists.txt", "");
    source("controls/CMakeLists.txt", "");
    source("bench/CMakeLists.txt", "");
    source("app/ui/keys.cpp",
           "void keys() {\n"
           "    pages.Plotaktiv(61);\n"
           "    pages.Plotaktiv(core::elementNumber(Element::PlayButton));\n"
           "    pages.PlotaktivSchnell (0x3D, 1);\n"
           "    Plotpassiv(onr + 2);  // Plotpassiv(12) in a comment\n"
           "    /* OKlick(172); */ OKlick(\n"
           "        172);\n"
           "    const auto s = \"OKlick(5)\";\n"
           "    myOKlick(9);\n"
           "    if (pageShown(64) || port.pageActive(pageBitNumber(PageBit::Pads))) return;\n"
           "}\n");
    source("app/ui/boxes.cpp",
           "int ask() {\n"
           "    if (box.MeldungsBox(ofSlot(189), 52, ofSlot(slot(TextSlot::ProgramTitle))) == 6) return 1;\n"
           "    box.MeldungsBox(\"Fehler (1, 2)\", static_cast<int>(core::kExclamationOk), \"x\");\n"
           "    return box.MeldungsBox(text, kind, title) != answerNumber(Answer::No);\n"
           "}\n");
    source("app/ui/commands.cpp",
           "void table(Table& t) {\n"
           "    t.add(8, [] {});\n"
           "    t.add(elementNumber(Element::InfoButton), [] {});\n"
           "    list.add(8);\n"
           "}\n");
    source("app/playback/sliders.cpp",
           "constexpr int32_t kMaster = core::elementNumber(core::Element::MasterVolume),\n"
           "                  kTempo = elementNumber( Element::TempoSlider );\n"
           "constexpr int kTitle = core::slotNumber(core::TextSlot::ProgramTitle);\n"
           "constexpr int32_t kFirstPad = core::elementNumber(core::Element::PadFirst) - 1;\n"
           "if (onr == core::elementNumber(core::Element::MasterVolume)) kTempoShown = 1;\n"
           "constexpr int32_t kPadsPage = core::pageBitNumber(core::PageBit::Pads);\n");
    source("controls/tools.cpp",
           "void tools() {\n"
           "    WerkzeugBefehl(\"Hyper on\");\n"
           "    WerkzeugBefehl(core::tool_word::HyperOn);\n"
           "    services.AllStop(core::stop_word::Normal);\n"
           "    SofortAus(\"quickRegler\");\n"
           "    REffekt(\"StretchMode\", 0);\n"
           "    REffekt(core::engine_effect::LoopMode, 1);\n"
           "    Effektstop(R\"(immer)\");\n"
           "    player.PlayInit(\"RecMode\");\n"
           "    player.PlayInit(core::play_word::Normal);\n"
           "    songPage.StopUndExport(\"Leer\");\n"
           "    engine.RDrum(\"DSwing\", 1, 0);\n"
           "    engine.RDrum(core::engine_drum::DSwing, 1, 0);\n"
           "}\n");
    // Tests, test support and benchmarks: a bare number and a copy of a table entry are
    // reported, a spelt word is theirs to use; a number listed as staying is let pass in its
    // own file only; the element value call is checked where it takes an element.
    source("app/ui/tests/keys_test.cpp",
           "void t() { Plotaktiv(61); AllStop(\"Normal\"); "
           "commands->OKlick(elementNumber(Element::PlayButton)); }\n"
           "constexpr int32_t kPlay = yx::core::elementNumber(yx::core::Element::PlayButton), kBad = 9999;\n"
           "void u() { wert(36) = 1; t.add(8, h); if (box.MeldungsBox(s, kind, title) == 6) {} }\n");
    source("app/ui/testing/fake_pages.h",
           "inline void f() { Plotaktiv(61); }\n"
           "constexpr int kTitle = slotNumber(TextSlot::ProgramTitle);\n");
    source("app/ui/commands/tests/object_commands_test.cpp", "void d() { commands->OKlick(143); OKlick(144); }\n");
    source(
        "app/ui/scene/tests/other_test.cpp",
        "void o() { wert(5) = 1; }\n"
        "void p() { scene->state().SeitenMaske = 4 | 2; looks.mask = 0; e->Seiten = "
        "pageBitNumber(PageBit::Main); }\n"
        "void q() { EXPECT_EQ(state.SeitenMaske, 1 | 16); if (e.Seiten & 0x40) {} if (a.Seiten && 1) {} }\n"
        "void r() { looks.mask = 32; SeitenMaske == onr; int32_t mask = 4; }\n");
    source("modules/CMakeLists.txt", "");
    source("modules/scenes/tests/matrix_test.cpp", "void m() { EXPECT_EQ(wert(40), -4); }\n");
    source("bench/keys_bench.cpp",
           "void b() { Plotaktiv(61); }\n"
           "constexpr int32_t kMain = core::pageBitNumber(core::PageBit::Main);\n");
    source("app/core/element_ids.h", "// Plotaktiv(61)\ninline void f() { Plotaktiv(61); }\n");
    source("notes/CMakeLists.txt.txt", "");
    source("notes/keys.cpp", "void n() { Plotaktiv(61); }\n");

    EXPECT_EQ(bareIds(tree.root()),
              (std::vector<std::string>{
                  "app/playback/sliders.cpp:1 copy kMaster",
                  "app/playback/sliders.cpp:2 copy kTempo",
                  "app/playback/sliders.cpp:3 copy kTitle",
                  "app/playback/sliders.cpp:6 copy kPadsPage",
                  "app/ui/boxes.cpp:2 MeldungsBox(...) == 6",
                  "app/ui/boxes.cpp:2 MeldungsBox(52)",
                  "app/ui/boxes.cpp:2 ofSlot(189)",
                  "app/ui/commands.cpp:2 t.add(8)",
                  "app/ui/commands/tests/object_commands_test.cpp:1 OKlick(144)",
                  "app/ui/keys.cpp:10 pageShown(64)",
                  "app/ui/keys.cpp:2 Plotaktiv(61)",
                  "app/ui/keys.cpp:4 PlotaktivSchnell(0x3D)",
                  "app/ui/keys.cpp:6 OKlick(172)",
                  "app/ui/scene/tests/other_test.cpp:1 wert(5)",
                  "app/ui/scene/tests/other_test.cpp:2 SeitenMaske = 4 | 2",
                  "app/ui/scene/tests/other_test.cpp:3 EXPECT_EQ(state.SeitenMaske, 1 | 16)",
                  "app/ui/scene/tests/other_test.cpp:3 Seiten & 0x40",
                  "app/ui/scene/tests/other_test.cpp:4 looks.mask = 32",
                  "app/ui/testing/fake_pages.h:1 Plotaktiv(61)",
                  "app/ui/testing/fake_pages.h:2 copy kTitle",
                  "app/ui/tests/keys_test.cpp:1 Plotaktiv(61)",
                  "app/ui/tests/keys_test.cpp:2 copy kPlay",
                  "app/ui/tests/keys_test.cpp:3 MeldungsBox(...) == 6",
                  "app/ui/tests/keys_test.cpp:3 t.add(8)",
                  "app/ui/tests/keys_test.cpp:3 wert(36)",
                  "bench/keys_bench.cpp:1 Plotaktiv(61)",
                  "bench/keys_bench.cpp:2 copy kMain",
                  "controls/tools.cpp:11 StopUndExport(\"Leer\")",
                  "controls/tools.cpp:12 RDrum(\"DSwing\")",
                  "controls/tools.cpp:2 WerkzeugBefehl(\"Hyper on\")",
                  "controls/tools.cpp:5 SofortAus(\"quickRegler\")",
                  "controls/tools.cpp:6 REffekt(\"StretchMode\")",
                  "controls/tools.cpp:8 Effektstop(R\"(immer)\")",
                  "controls/tools.cpp:9 PlayInit(\"RecMode\")",
              }));
}

// The fixtures' helpers that take an element first, the page context's queries, and assertions
// comparing a page mask with bare bits: reported where the helper is the element one, let pass
// where a helper of that name places something else or the value is no page mask.
TEST(NamedIds, TheCheckReportsFixtureHelpersAndMaskComparisons) {
    yx::sys::testing::ScopedTestRoot tree;
    const auto source = [&](std::string_view path, std::string_view text) { tree.writeNative(path, text); };
    for (std::string_view top : {"app", "bench"}) source(std::string(top) + "/CMakeLists.txt", "");
    source(
        "app/ui/input/tests/routing_test.cpp",
        "void f() {\n"
        "    place(1239, ElementType::Button, 0, 0, 10, 10);\n"
        "    place(Element::LogoButton, ElementType::Button, 0, 0, 10, 10);\n"
        "    place(kFixtureButton, ElementType::Button, 0, 0, 10, 10, 2); up(2); define({kRow, 1});\n"
        "    define(69, 1, 1, 2, 2); s.pages.element(104)->Wert = 1; s.pages.elements().at(5)->Seiten = 0;\n"
        "    EXPECT_TRUE(s.pages.onShownPage(5, 8)); s.pages.appendHelpText(9, \"v\");\n"
        "    EXPECT_EQ(s.pages.pageRect(kA)->x, 10); const auto l = s.pages.looks(3);\n"
        "    gui::windowRect(tooltip_); s.pages.windowRect(61, layout);\n"
        "}\n"
        "void g() {\n"
        "    EXPECT_EQ(looks.mask, 4) << 4; ASSERT_NE(32, c.mask);\n"
        "    EXPECT_EQ(scene->state().SeitenMaske,\n"
        "              1 | 2);\n"
        "    EXPECT_EQ(e->Seiten, 0); EXPECT_EQ(mask, pageBitNumber(PageBit::Main));\n"
        "    EXPECT_EQ(lightMask & 8, 8);\n"
        "    ASSERT_EQ(looks.SeitenMaske(), 16); EXPECT_EQ(count, 4); EXPECT_EQ(masks[i], 2);\n"
        "}\n");
    source("app/ui/commands/tests/release_test.cpp",
           "void r() { EXPECT_TRUE(up(24)); up(Element::EffectButton); }\n");
    source("app/song/ui/tests/arranger_test.cpp", "void s() { place(2, 512, kSample); define(3, 4); }\n");
    source("app/playback/tests/matrix_test.cpp", "void m() { EXPECT_EQ(player.element(675), 0); }\n");
    source("bench/scene/scene_bench.cpp", "void b() { eng.element(5, 1, 6); }\n");

    EXPECT_EQ(bareIds(tree.root()),
              (std::vector<std::string>{
                  "app/playback/tests/matrix_test.cpp:1 element(675)",
                  "app/ui/commands/tests/release_test.cpp:1 up(24)",
                  "app/ui/input/tests/routing_test.cpp:11 ASSERT_NE(32, c.mask)",
                  "app/ui/input/tests/routing_test.cpp:11 EXPECT_EQ(looks.mask, 4)",
                  "app/ui/input/tests/routing_test.cpp:12 EXPECT_EQ(scene->state().SeitenMaske, 1 | 2)",
                  "app/ui/input/tests/routing_test.cpp:16 ASSERT_EQ(looks.SeitenMaske(), 16)",
                  "app/ui/input/tests/routing_test.cpp:2 place(1239)",
                  "app/ui/input/tests/routing_test.cpp:5 define(69)",
                  "app/ui/input/tests/routing_test.cpp:5 element(104)",
                  "app/ui/input/tests/routing_test.cpp:5 elements().at(5)",
                  "app/ui/input/tests/routing_test.cpp:6 appendHelpText(9)",
                  "app/ui/input/tests/routing_test.cpp:6 onShownPage(5)",
                  "app/ui/input/tests/routing_test.cpp:7 looks(3)",
                  "app/ui/input/tests/routing_test.cpp:8 windowRect(61)",
              }));
}

// Member calls, lookups and event bindings by name: reported in product code, let pass in the
// component model, in declarations, in tests and where the list above says they stay.
TEST(NamedIds, TheCheckReportsEveryCallByName) {
    yx::sys::testing::ScopedTestRoot tree;
    const auto source = [&](std::string_view path, std::string_view text) { tree.writeNative(path, text); };
    for (std::string_view top : {"app", "outside", "modules", "platform", "bench"})
        source(std::string(top) + "/CMakeLists.txt", "");
    source("app/playback/tools/switch.cpp",
           "void f(com::Ref<com::Object>& yxe, com::Object& o) {\n"
           "    com::callByName(*yxe, \"SetPath\", args);\n"
           "    (void)com::callName(o, \"Version\", &r);\n"
           "    com::putProperty(*yxe,\n"
           "                     \"ListBackColor\", 3);\n"
           "    if (com::getProperty(o, kFilters, v).isOk()) {}\n"
           "    host->invokeName(\"SetDefPathAndFile\", path);\n"
           "    m->idOfName(\"YaxoLoop\", id);\n"
           "    call(o, module_member::YaxoLoop);  // callByName(o, \"YaxoLoop\") before\n"
           "    const char* t = \"putProperty(o, \\\"Width\\\", 1)\";\n"
           "    host->on(\"SliderChanged\", [](std::span<com::Value>) {});\n"
           "    host->on(equalizer::SliderChanged, [](std::span<com::Value>) {});\n"
           "    if (on(elementNumber(E::EffectButton))) sink.on (\"CommandEvent\", h);\n"
           "}\n");
    source("app/playback/tools/switch.h",
           "kit::Status callByName(const com::Ref<com::Object>& obj, std::string_view name);\n"
           "kit::Status idOfName(std::string_view member, com::DispId& out) const override;\n");
    source("outside/Scratch_DLL/scratch_server.cpp",
           "com::Status moduleCall() { return com::callByName(*keep, member, args, result); }\n"
           "void other() { com::callByName(*keep, \"HyperInit\", args); }\n");
    source("platform/com/dispatch.cpp",
           "Status callName(Object& o) { return callByName(o, \"x\", {}); }\n"
           "bool ControlHost::on(std::string_view eventName, EventSink::Handler h) { return "
           "sink_->on(eventName, h); }\n");
    source("app/playback/tools/tests/switch_test.cpp",
           "void t() { com::callByName(o, \"Add\", a); host.on(\"Click\", h); }\n");
    source("bench/tools/tools_bench.cpp", "void b() { com::callByName(o, \"YaxoLoop\", {}); }\n");

    EXPECT_EQ(bareIds(tree.root()), (std::vector<std::string>{
                                        "app/playback/tools/switch.cpp:11 on(\"SliderChanged\")",
                                        "app/playback/tools/switch.cpp:13 on(\"CommandEvent\")",
                                        "app/playback/tools/switch.cpp:2 callByName(\"SetPath\")",
                                        "app/playback/tools/switch.cpp:3 callName(\"Version\")",
                                        "app/playback/tools/switch.cpp:4 putProperty(\"ListBackColor\")",
                                        "app/playback/tools/switch.cpp:6 getProperty(kFilters)",
                                        "app/playback/tools/switch.cpp:7 invokeName(\"SetDefPathAndFile\")",
                                        "app/playback/tools/switch.cpp:8 idOfName(\"YaxoLoop\")",
                                        "outside/Scratch_DLL/scratch_server.cpp:2 callByName(\"HyperInit\")",
                                    }));
}

}  // namespace named_ids_check
}  // namespace
