// The tools' start files beside the skins: the scratch tool's default flow "test.flo", the
// Hyper's start pattern "start.hyp" and the robot voice's speech files.
#include <cmath>

#include "content/skins/demo_skins.h"
#include "modules/scenes/value_parts.h"
#include "modules/scratch/scratch_tool.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/testing/quiet_seams.h"
#include "outside/scratch/flow.h"

namespace yx::content::skins {
namespace {

std::vector<scratch::FlowRecord> babyScratch() {
    // The hand's path: the record pushed forward and pulled back to the cue point, a stroke
    // of 480 ms at first and last, twice as fast in the middle second and a half; sampled
    // every 7 ms as a mouse would report it, then put on the 10 ms grid by the tool's own
    // smoothing.
    std::vector<scratch::FlowRecord> raw;
    double phase = 0;
    for (int32_t t = 0; t <= 4000; t += 7) {
        const double stroke = (t >= 1250 && t < 2750) ? 240.0 : 480.0;
        phase += 7.0 / stroke;
        const double v = 160.0 * (0.5 - 0.5 * std::cos(2 * M_PI * phase));
        raw.push_back({t, static_cast<float>(v)});
    }
    return raw;
}


// The value of `key` in a list of XML attributes (key="value" ...); empty when it is missing.
std::string attribute(const std::string& attributes, const std::string& key) {
    const std::string lead = key + "=\"";
    for (std::size_t at = attributes.find(lead); at != std::string::npos; at = attributes.find(lead, at + 1)) {
        if (at > 0 && attributes[at - 1] != ' ') continue;
        const std::size_t start = at + lead.size(), end = attributes.find('"', start);
        return end == std::string::npos ? std::string() : attributes.substr(start, end - start);
    }
    return {};
}

const Tool& toolOf(const std::string& prefix) {
    for (const Tool& t : demoTools())
        if (t.prefix == prefix) return t;
    return demoTools().front();
}

const Element* elementOf(const Tool& tool, const std::string& name) {
    for (const Element& e : tool.elements)
        if (e.name == name) return &e;
    return nullptr;
}

std::string joinedBands(const std::array<int32_t, 10>& bands) {
    std::string s;
    for (std::size_t i = 0; i < bands.size(); ++i) s += (i ? "$%$" : "") + std::to_string(bands[i]);
    return s;
}

// The states the start pattern gives its toggles; every other one stays passive. Views 1 and
// 2 play, view 1 is shown, and the MELLOW list is open on its first sound.
bool startsActive(const std::string& name) {
    return name == "active1" || name == "active2" || name == "view1" || name == "MELLOW";
}

// "start.hyp": the four lines of a preset file. The "Preset" string holds every element of
// that category in table order, written by the skin store's own entry writer; the "Hyper"
// string is the module's own matrix string of the melody's cells.
std::string startPattern() {
    const Tool& hyper = toolOf("hyper");
    skin::testing::StandaloneStore store;
    std::string preset;
    for (const Element& e : hyper.elements) {
        if (attribute(e.attributes, "PERSISTENT") != "Preset") continue;
        std::string value;
        if (e.subtyp == "slider") {
            value = attribute(e.values, "STARTWERT");
        } else if (e.subtyp == "Yx_Equilizer") {
            std::array<int32_t, 10> bands{};
            for (std::size_t b = 0; b < bands.size(); ++b)
                bands[b] = std::stoi(attribute(e.special, "value" + std::to_string(b)));
            value = joinedBands(bands);
        } else if (e.subtyp == "Yx_Samplelist") {
            value = "0";
        } else {
            value = startsActive(e.name) ? "active" : "passive";
        }
        store.SetEintrag(preset, e.name, value);
    }
    scenes::ValueParts::Cells cells{};
    for (std::size_t view = 0; view < startMelody().size(); ++view)
        for (std::size_t step = 0; step < 16; ++step)
            if (const int32_t pitch = startMelody()[view][step]; pitch >= 0) cells[step][24 - pitch][view + 1] = 1;
    std::string matrix;
    scenes::ValueParts::MatrixZuString(cells, matrix);
    const std::string flat = joinedBands({500, 500, 500, 500, 500, 500, 500, 500, 500, 500}) + "$%$YX_EQUILIZER";
    const std::string curve = joinedBands(startCurve()) + "$%$YX_EQUILIZER";
    return preset + "\r\n" + matrix + "\r\n" + flat + "\r\n" + curve + "\r\n";
}

// A speech file: the three heads, the voice row and the text, one CR LF line each.
std::string speechFile(const std::string& text) {
    std::string s;
    for (int32_t head : startSpeechHeads()) s += std::to_string(head) + "\r\n";
    return s + "0\r\n" + text + "\r\n";
}

}  // namespace

const std::array<std::array<int32_t, 16>, 2>& startMelody() {
    // A minor (A = 0): the broken chord rising and falling, then a variation climbing to
    // the top A and walking down the scale, ending on a rest.
    static const std::array<std::array<int32_t, 16>, 2> melody{{
        {0, 3, 7, 12, 15, 12, 7, 3, 0, 3, 7, 12, 19, 15, 12, 7},
        {0, 3, 7, 12, 15, 19, 24, 19, 17, 15, 12, 10, 8, 7, 3, -1},
    }};
    return melody;
}

const std::array<int32_t, 10>& startCurve() {
    static const std::array<int32_t, 10> curve{700, 600, 500, 450, 400, 400, 450, 550, 650, 700};
    return curve;
}

std::array<int32_t, 3> startSpeechHeads() {
    // A vertical scroller's head at p per mille of its range sits p below the track's bottom
    // end: 1000 - (head - pointer / 2) * 1000 / (height - pointer) = p. At the 1280 class
    // the scene's pixels are the table's units.
    const Tool& robot = toolOf("robot");
    const char* names[3] = {"ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"};
    const int32_t permille[3] = {500, 500, 750};
    std::array<int32_t, 3> heads{};
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const Element* e = elementOf(robot, names[i]);
        if (!e) continue;
        const int32_t pointer = std::stoi(attribute(e->values, "POINTERHEIGHT"));
        heads[i] = pointer / 2 + (e->height - pointer) * (1000 - permille[i]) / 1000;
    }
    return heads;
}

bool writeToolFiles(const FileSink& program, const FileSink& root) {
    const auto smoothed = scratchtool::smoothFlow(babyScratch(), 1.0);
    if (!smoothed) return false;
    return program("test.flo", scratch::flowBytes(*smoothed)) && program("start.hyp", bytesOf(startPattern())) &&
           program("start.yxv", bytesOf(speechFile("Hello, I am the Yaxo robot voice.\r\n"
                                                   "Type a text here and press Speak."))) &&
           root("VOICESAV/demo.yxv", bytesOf(speechFile("One, two, three: this is a demo speech file.\r\n"
                                                        "Load your own words with Load, keep them with Save.")));
}

}  // namespace yx::content::skins
