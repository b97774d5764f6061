// The demo skins of the four module tools (Hyper, scratch, vocoder, robot voice): one table of
// elements per tool in 1280-class units, from which the ini files, the application file of
// every resolution class, the scene file, the text database and every class's pictures are
// generated, together with the Hyper's sound list files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yx::content::skins {

// A text file's bytes as they are written.
inline std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// How an element's pictures look; each look is drawn by one routine of the generator.
enum class Look {
    Background,  // the tool's brushed panel (a JPEG)
    Button,      // a bevelled button with a caption
    Lamp,        // a round LED
    Display,     // a framed dark well for names and texts
    Matrix,      // the step grid: cells in a pitch gradient
    Knob,        // a vertical slider shown as a turning knob (frames side by side)
    Meter,       // a horizontal level bar (frames stacked down)
    Platter,     // a vinyl platter strip (frames stacked down)
    Arm,         // a tone arm
    Track,       // a scroller's track
    Head,        // a scroller's capped head
};

enum class Section { Button, Scroller, Special };

struct Element {
    std::string name;
    Section section = Section::Button;
    std::string subtyp;
    int32_t left = 0, top = 0, width = 0, height = 0;  // 1280-class units, multiples of 8
    Look look = Look::Button;
    std::string caption;             // the text key of the caption, empty for none
    bool rollover = false;           // also a passive rollover picture
    int32_t phases = 0;              // filmstrip elements: frames - 1
    std::string attributes;          // further XML attributes of the element (RADIOGROUP=...)
    std::string function, value;     // FUNCTIONNAME, FUNCTIONVALUE
    std::string values;              // attributes of VALUES
    std::string special;             // attributes of the SPECIAL child
};

// A caption printed on the tool's panel beside a control (a knob, a slider, a lamp, a band).
struct Label {
    std::string text;
    int32_t left = 0, top = 0, width = 0, height = 0;  // 1280-class units
};

struct Tool {
    std::string prefix;      // file prefix and picture folder ("hyper")
    std::string mode;        // the ini's mode word ("HYPER")
    std::string group;       // the scene's name ("hyper")
    std::string ini;         // "Yaxo_hyper.ini"
    std::string title;       // the application's TITLE
    int32_t width = 0, height = 0;
    uint32_t accent = 0;     // 0xRRGGBB
    std::vector<Element> elements;
    std::vector<std::pair<std::string, std::string>> texts;  // key, English text
    std::vector<Label> labels;
};

// The four tools, Hyper first.
const std::vector<Tool>& demoTools();

// One picture of a tool's skin: its BITMAP entry, its file below the tool's picture folder
// and its rectangle there in 1280-class units (one frame of a filmstrip, which has a file of
// its own).
enum class State { Passive, Active, PassiveRollover, ActiveRollover };
struct Picture {
    std::string name;
    std::string file;
    int32_t left = 0, top = 0, width = 0, height = 0;
    const Element* element = nullptr;
    State state = State::Passive;
    bool strip = false;
    bool caption = false;
};
std::vector<Picture> picturesOf(const Tool& tool);

// One resolution class: the skin file's number, the picture folder letter and the unit.
struct SkinClass {
    int32_t width;   // 640 .. 1600 (the application file's name)
    char letter;     // 'a' .. 'k'
    int32_t unit;    // 20 .. 50
};
const std::vector<SkinClass>& skinClasses();

// The skin reader's conversion of a length in 1280-class units.
inline int32_t scaled(int32_t v, int32_t unit) { return (v * unit + 18) / 40; }

// The Hyper's sound categories in list order ("tliste1.txt" is MELLOW) and their entries.
struct SoundList {
    std::string category, file;
    std::vector<std::string> names;
};
std::vector<SoundList> hyperSoundLists();

// Receives every generated file: a path relative to the install root ("/" separators; the
// program folder is kProgramFolder) and its bytes. False stops the generation.
using FileSink = std::function<bool(const std::string& relativePath, const std::vector<uint8_t>& bytes)>;
inline constexpr const char* kProgramFolder = "Yaxo/Yaxo/";

// Generates every file of the demo skins and the language chooser, in a fixed order with the
// same bytes each run.
bool writeDemoSkins(const FileSink& toRoot);

// Every tool's pictures at one class, drawn on the calling thread (the files writeDemoSkins
// writes for that class, in the same order).
bool writeClassPictures(const SkinClass& k, const FileSink& toRoot);

// Contact sheets of the generated files: every tool at every class with its elements at rest
// (passive pictures, filmstrips at their first frame) over its background, as
// "preview/<prefix>_<class>.bmp"; `files` maps install-root paths to bytes.
bool writePreviews(const std::function<const std::vector<uint8_t>*(const std::string&)>& file, const FileSink& sink);

// The tools' start files: into the program folder (`program`) the scratch tool's default flow
// "test.flo" (4 s of a back-and-forth scratch with a faster middle, on the 10 ms grid), the
// Hyper's start pattern "start.hyp" and the robot voice's start speech file "start.yxv"; into
// the install root (`root`) the demo speech file "VOICESAV/demo.yxv".
bool writeToolFiles(const FileSink& program, const FileSink& root);

// The Hyper's start pattern: the demo melody's pitch (0 .. 24 semitones above the lowest
// row, -1 for a rest) at each of the 16 steps of views 1 and 2.
const std::array<std::array<int32_t, 16>, 2>& startMelody();
// The "start.hyp" equaliser strings: user EQ 1 flat, user EQ 2 the demo curve.
const std::array<int32_t, 10>& startCurve();

// The speech files' scroller heads (speed, tune, volume) at the 1280 class: speed and tune in
// the middle of their tracks, volume at three quarters of its range.
std::array<int32_t, 3> startSpeechHeads();

// The language chooser's menu: "langinfo", its background, logo, one flag per language and
// the pointer into the program folder (`program`), one help page per language twice
// ("vimsa_<id>.html" and ".hlp") into the install root (`root`).
struct Language {
    std::string id, name;
    void (*drawFlag)(void* cairo, double width, double height);
};
const std::vector<Language>& chooserLanguages();
bool writeChooserFiles(const FileSink& program, const FileSink& root);

}  // namespace yx::content::skins
