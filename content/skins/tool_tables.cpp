// The element tables of the four tools, in 1280-class units (multiples of 8 so that the
// 640, 800 and 1600 classes convert exactly).
#include "content/skins/demo_skins.h"

#include "platform/kit/text.h"

namespace yx::content::skins {
namespace {

// Builds an Element from name, subtype, geometry, caption, function, value and attributes; every
// other field keeps Element's default, and the trailing strings default to empty so calls can
// leave them out. lamp and display are built on top of it.
Element button(std::string name, int32_t l, int32_t t, int32_t w, int32_t h, std::string subtyp, std::string caption,
               std::string function = "", std::string value = "", std::string attributes = "") {
    Element e;
    e.name = std::move(name);
    e.subtyp = std::move(subtyp);
    // The comma operator sets all four geometry fields in one statement, in the 1280-class units
    // of the tables below.
    e.left = l, e.top = t, e.width = w, e.height = h;
    e.caption = std::move(caption);
    e.function = std::move(function);
    e.value = std::move(value);
    e.attributes = std::move(attributes);
    return e;
}
// An "onoff" button with no caption and the Lamp look. The attributes argument comes before
// function and value here, unlike in button, so callers pass the RADIOGROUP string third from
// last.
Element lamp(std::string name, int32_t l, int32_t t, int32_t w, int32_t h, std::string attributes,
             std::string function = "", std::string value = "") {
    Element e = button(std::move(name), l, t, w, h, "onoff", "", std::move(function), std::move(value), std::move(attributes));
    e.look = Look::Lamp;
    return e;
}
// A button with empty subtype and caption and the Display look; the tools reuse it for their
// backgrounds and then change the look.
Element display(std::string name, int32_t l, int32_t t, int32_t w, int32_t h) {
    Element e = button(std::move(name), l, t, w, h, "", "");
    e.look = Look::Display;
    return e;
}
// Does not go through button: it sets the Special section, and attrs goes into the special field,
// not attributes. A non-empty persistent is wrapped into attributes, so "Preset" becomes
// PERSISTENT="Preset"; an empty one leaves attributes at its default.
Element special(std::string name, std::string subtyp, int32_t l, int32_t t, int32_t w, int32_t h, std::string attrs,
                std::string persistent = "") {
    Element e;
    e.name = std::move(name);
    e.section = Section::Special;
    e.subtyp = std::move(subtyp);
    e.left = l, e.top = t, e.width = w, e.height = h;
    e.special = std::move(attrs);
    if (!persistent.empty()) e.attributes = "PERSISTENT=\"" + persistent + "\"";
    return e;
}
// A scroller whose head is a quarter of its track.
// A scroller whose head starts at its start end, or in the middle of its track.
enum class HeadStart { AtStart, Middle };
// The head length comes from the track length, and the pointer limits and start value come from
// the head. Only the values, function and special fields take the optional arguments; a caller
// that needs attributes sets them on the returned element.
Element scroller(std::string name, bool vertical, int32_t l, int32_t t, int32_t w, int32_t h, std::string extra = "",
                 std::string function = "", std::string special = "", HeadStart headStart = HeadStart::AtStart) {
    Element e;
    e.name = std::move(name);
    e.section = Section::Scroller;
    e.subtyp = "scroller";
    e.left = l, e.top = t, e.width = w, e.height = h;
    e.look = Look::Track;
    // The head is a quarter of the track, rounded down to a multiple of 8. A 120 track gives 120/4
    // = 30, then 30/8*8 = 24; a 144 track gives 36 and then 32; a 256 track gives 64.
    const int32_t track = vertical ? h : w, head = track / 4 / 8 * 8;
    // POINTERMIN and POINTERMAX keep the head's centre half a head inside each end, and the
    // AtStart value equals POINTERMIN. With a track of 120: head 24, min 12, max 108, start 12.
    // With a track of 192 and Middle: head 48, min 24, max 168, start 96. A non-empty extra string
    // is appended after a space.
    e.values = std::string("ORIENTATION=\"") + (vertical ? "vertical" : "horizontal") + "\" " +
               (vertical ? "POINTERHEIGHT" : "POINTERWIDTH") + "=\"" + std::to_string(head) + "\" POINTERMIN=\"" +
               std::to_string(head / 2) + "\" POINTERMAX=\"" + std::to_string(track - head / 2) + "\" STARTWERT=\"" +
               std::to_string(headStart == HeadStart::Middle ? track / 2 : head / 2) + "\"" +
               (extra.empty() ? "" : " " + extra);
    e.function = std::move(function);
    // The callers put a related="..." here that names the list the scroller sits beside.
    e.special = std::move(special);
    return e;
}
// Every tool's close button: the same size and top at a given left. Its caption key T_CLOSE is
// given a text once, by demoTools, for all tools.
Element closer(int32_t l) { return button("close", l, 16, 32, 24, "onoff", "T_CLOSE", "close"); }

// Builds the 800×608 hyper tool. Elements are pushed in drawing-table order, with the background
// first.
Tool hyper() {
    Tool t{"hyper", "HYPER", "hyper", "Yaxo_hyper.ini", "Yaxo Hyper", 800, 608, 0x22D3EE, {}, {}, {}};
    // v aliases the tool's own element vector, so each push_back below fills the tool that is
    // returned.
    auto& v = t.elements;
    Element back = display("background", 0, 0, 800, 608);
    back.look = Look::Background;
    back.attributes = "ORDER=\"first\"";
    v.push_back(back);
    Element grid = button("Hyperfeld", 16, 64, 400, 416, "matrix", "");
    grid.look = Look::Matrix;
    grid.rollover = true;
    grid.attributes = "PERSISTENT=\"Hyper\"";
    // The matrix area sits 8 units inside the 400×416 element on every side: left 16+8 = 24, width
    // 400−16 = 384, top 64+8 = 72, and 72+400 = 472, which is 8 above the bottom at 480.
    grid.special = "matrixleft=\"24\" matrixtop=\"72\" matrixwidth=\"384\" matrixheight=\"400\"";
    v.push_back(grid);
    // Sixteen 24-wide lamps, from x 24 (takt1) to 384 (takt16). Together they span 24..408, the
    // same columns as the matrix area.
    for (int k = 1; k <= 16; ++k) v.push_back(lamp("takt" + std::to_string(k), 24 + 24 * (k - 1), 48, 24, 8, "RADIOGROUP=\"takt\""));
    const char* transport[] = {"play", "stop", "rec", "wave", "loop", "cut"};
    for (int i = 0; i < 6; ++i) {
        const std::string n = transport[i];
        // The caption key is the upper-cased name, so "play" gives "T_PLAY", the key that t.texts
        // defines below.
        const std::string key = kit::upperAscii("T_" + n);
        // Only stop is a push button; the six buttons sit 56 apart, from 432 (play) to 712 (cut).
        Element b = button(n, 432 + 56 * i, 64, 48, 24, n == "stop" ? "onoffpush" : "onoff", key);
        // Only play and stop get functions; the other four transport buttons have none.
        if (n == "play") b.function = "StartTaktleiste";
        if (n == "stop") b.function = "StopTaktleiste";
        v.push_back(b);
    }
    // Four columns, one per matrix. The value "1".."4" is passed to the column's function. Each
    // 16-wide led starts 16 to the right of its 48-wide buttons, so it is centred under them
    // (16+16+16 = 48).
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        v.push_back(button("active" + n, 432 + 56 * (k - 1), 104, 48, 24, "onoff", "T_ACTIVE" + n, "SetActiveMatrix", n,
                           "PERSISTENT=\"Preset\""));
        v.push_back(lamp("led" + n, 448 + 56 * (k - 1), 136, 16, 8, "RADIOGROUP=\"RadioLed\""));
        v.push_back(button("view" + n, 432 + 56 * (k - 1), 152, 48, 24, "onoff", "T_VIEW" + n, "SetViewMatrix", n,
                           "RADIOGROUP=\"views\" PERSISTENT=\"Preset\""));
    }
    // Reset sits right of the four columns; the last column ends at 600+48 = 648.
    v.push_back(button("resetmatrix", 664, 104, 80, 24, "onoffpush", "T_RESET", "resetMatrix"));
    const char* sounds[] = {"MELLOW", "ACID", "BASS", "XTRA"};
    // The button names and values are the same keys that hyperSoundLists uses. They are 80 wide
    // and 88 apart, so XTRA ends at 696+80 = 776, inside the 800 width.
    for (int i = 0; i < 4; ++i)
        v.push_back(button(sounds[i], 432 + 88 * i, 192, 80, 24, "onoff", std::string("T_") + sounds[i], "FillList", sounds[i],
                           "RADIOGROUP=\"sounds\" PERSISTENT=\"Preset\""));
    // Its related attribute names the HYPER_SOUNDNAME display pushed further down. The list ends
    // at x 712, and its scroller starts 8 further right.
    v.push_back(special("YX_SAMPLELIST", "Yx_Samplelist", 432, 224, 280, 120,
                        "related=\"HYPER_SOUNDNAME\" font=\"Arial\" fontsize=\"9\" backcolor=\"&amp;H1A1512\" "
                        "forecolor=\"&amp;HEED322\"",
                        "Preset"));
    // A vertical track of 120 gives head 24, POINTERMIN 12, POINTERMAX 108 and start 12.
    v.push_back(scroller("SCROLLER1", true, 720, 224, 16, 120, "", "", "related=\"YX_SAMPLELIST\""));
    v.push_back(display("HYPER_SOUNDNAME", 432, 352, 304, 24));
    std::string eq;
    // Ten band values, value0..value9, all 500. The trailing space separates them from the colour
    // attributes that follow.
    for (int b = 0; b < 10; ++b) eq += "value" + std::to_string(b) + "=\"500\" ";
    eq += "backcolor=\"&amp;H1A1512\" forecolor=\"&amp;HEED322\"";
    v.push_back(special("YX_EQUILIZER", "Yx_Equilizer", 432, 392, 224, 80, eq, "Preset"));
    // The bands' frequencies under them (the control splits its width in ten equal bands;
    // the outer two are shelves).
    const char* bands[] = {"<60", "80", "160", "320", "640", "1.1k", "2.2k", "4.5k", "9k", ">12k"};
    // Multiplying before dividing places band b at 432 + 224·b/10, so b = 1 is at 454 and b = 9 at
    // 633. The width 224/10+1 = 23 covers the truncation, so neighbouring labels leave no gap. y
    // 472 is the equaliser's bottom (392+80).
    for (int b = 0; b < 10; ++b) t.labels.push_back({bands[b], 432 + 224 * b / 10, 472, 224 / 10 + 1, 16});
    // The two user-curve buttons share one function and one radio group; they differ only in the
    // value u1 or u2.
    v.push_back(button("EQ4", 664, 392, 48, 24, "onoff", "T_EQ4", "GetEQPersistenz", "u1", "RADIOGROUP=\"eq\""));
    v.push_back(button("EQ5", 664, 424, 48, 24, "onoff", "T_EQ5", "GetEQPersistenz", "u2", "RADIOGROUP=\"eq\""));
    v.push_back(button("Equalizer", 720, 392, 56, 24, "onoff", "T_EQ", "", "", "PERSISTENT=\"Preset\""));
    const char* effects[] = {"OVERDRIVE", "ECHO", "CHORUS", "MIDSWEEP", "REVERB"};
    for (int i = 0; i < 5; ++i)
        v.push_back(button(effects[i], 16 + 80 * i, 488, 72, 24, "onoff", std::string("T_") + effects[i], "", "",
                           "PERSISTENT=\"Preset\""));
    // Each row's lamps are 24 apart (echo from 16, reverb from 160). Each label starts 4 left of
    // its lamp and is 24 wide, so it is centred on the 16-wide lamp.
    for (int k = 1; k <= 5; ++k) {
        v.push_back(lamp("ECHO" + std::to_string(k), 16 + 24 * (k - 1), 528, 16, 16, "RADIOGROUP=\"echo\" PERSISTENT=\"Preset\""));
        v.push_back(
            lamp("REVERB" + std::to_string(k), 160 + 24 * (k - 1), 528, 16, 16, "RADIOGROUP=\"reverb\" PERSISTENT=\"Preset\""));
        // Each lamp's number, then what the row chooses.
        t.labels.push_back({std::to_string(k), 12 + 24 * (k - 1), 544, 24, 16});
        t.labels.push_back({std::to_string(k), 156 + 24 * (k - 1), 544, 24, 16});
    }
    t.labels.push_back({"echo type", 8, 560, 128, 16});
    t.labels.push_back({"reverb room", 152, 560, 128, 16});
    t.labels.push_back({"level", 304, 544, 112, 16});
    // POINTERMAX 112 equals the meter's width, so the pointer can reach its right end.
    Element level = button("HYPER_LEVEL", 304, 528, 112, 16, "volumeslider", "");
    level.look = Look::Meter;
    level.phases = 16;
    level.values = "MIN=\"0\" MAX=\"100\" PHASES=\"16\" POINTERMIN=\"0\" POINTERMAX=\"112\" ORIENTATION=\"horizontal\"";
    v.push_back(level);
    // What each knob sets (SCHREGLER1 to 13, then the two volumes), printed under it.
    const char* knobCaptions[] = {"tone",  "drive", "time", "repeats", "echo",   "colour", "chorus", "depth",
                                  "reso",  "speed", "gap",  "length",  "reverb", "sound",  "master"};
    // Knobs 1..13 are the SCHREGLER knobs and 14..15 are SCHVOLUME1..2. Knobs 1–7 fill the top row
    // (columns 0..6) and knobs 8–15 the bottom row (columns 0..7), so k = 15 lands at x 432+40·7 =
    // 712.
    for (int k = 1; k <= 15; ++k) {
        const std::string n = k <= 13 ? "SCHREGLER" + std::to_string(k) : "SCHVOLUME" + std::to_string(k - 13);
        const int32_t row = k <= 7 ? 0 : 1, col = k <= 7 ? k - 1 : k - 8;
        Element knob = button(n, 432 + 40 * col, 496 + 56 * row, 32, 32, "slider", "", "", "", "PERSISTENT=\"Preset\"");
        // Each label starts at the knob's bottom (496+32 = 528) and 4 to its left, and is 40 wide,
        // so it is centred on the 32-wide knob.
        t.labels.push_back({knobCaptions[k - 1], 428 + 40 * col, 528 + 56 * row, 40, 16});
        knob.look = Look::Knob;
        knob.phases = 32;
        knob.values = "MIN=\"0\" MAX=\"1000\" PHASES=\"32\" POINTERMIN=\"0\" POINTERMAX=\"32\" ORIENTATION=\"vertical\" "
                      "STARTWERT=\"500\"";
        v.push_back(knob);
    }
    // The top-right row: SAVE at 600, Load at 672, and the closer at 752, each 8 apart.
    v.push_back(button("SAVE", 600, 16, 64, 24, "onoffpush", "T_SAVE"));
    v.push_back(button("Load", 672, 16, 64, 24, "onoffpush", "T_LOAD"));
    v.push_back(closer(752));
    // Maps every caption key used above to its shown text. T_CLOSE and the R_ texts are added by
    // demoTools.
    t.texts = {{"T_PLAY", "Play"},       {"T_STOP", "Stop"},         {"T_REC", "Rec"},         {"T_WAVE", "Wave"},
               {"T_LOOP", "Loop"},       {"T_CUT", "Cut"},           {"T_ACTIVE1", "A1"},      {"T_ACTIVE2", "A2"},
               {"T_ACTIVE3", "A3"},      {"T_ACTIVE4", "A4"},        {"T_VIEW1", "V1"},        {"T_VIEW2", "V2"},
               {"T_VIEW3", "V3"},        {"T_VIEW4", "V4"},          {"T_RESET", "Reset"},     {"T_MELLOW", "Mellow"},
               {"T_ACID", "Acid"},       {"T_BASS", "Bass"},         {"T_XTRA", "Xtra"},       {"T_EQ4", "U1"},
               {"T_EQ5", "U2"},          {"T_EQ", "EQ"},             {"T_OVERDRIVE", "Drive"}, {"T_ECHO", "Echo"},
               {"T_CHORUS", "Chorus"},   {"T_MIDSWEEP", "Sweep"},    {"T_REVERB", "Reverb"},   {"T_SAVE", "Save"},
               {"T_LOAD", "Load"}};
    return t;
}

// Builds the 800×480 scratch tool.
Tool scratch() {
    Tool t{"scratch", "SCRATCH", "scratch", "Yaxo_scratch.ini", "Yaxo Scratch", 800, 480, 0xF97316, {}, {}, {}};
    auto& v = t.elements;
    Element back = display("background", 0, 0, 800, 480);
    back.look = Look::Background;
    back.attributes = "ORDER=\"first\"";
    v.push_back(back);
    // One pass per side. side[0] chooses the left or right geometry: the platter at 64 or 512, and
    // the arm at 248 or 696, 24 right of the platter's edge (224 or 672). It also chooses the
    // platter's function suffix.
    for (const char* side : {"L", "R"}) {
        Element turn = button(std::string("TURNTABLECENTER_") + side, side[0] == 'L' ? 64 : 512, 112, 160, 160, "turn", "");
        turn.look = Look::Platter;
        turn.phases = 72;
        // 72 phases over 0..360 give 5 per phase.
        turn.values = "MIN=\"0\" MAX=\"360\" POINTERMIN=\"0\" POINTERMAX=\"360\" PHASES=\"72\"";
        turn.function = std::string("setturntable_") + (side[0] == 'L' ? "l" : "r");
        v.push_back(turn);
        Element arm = button(std::string("table_arm_") + side, side[0] == 'L' ? 248 : 696, 96, 32, 160, "onoff", "");
        arm.look = Look::Arm;
        v.push_back(arm);
    }
    // The cross-fader starts in the middle, where the song and the scratch are both heard at
    // full level (at its left end the scratch is silent).
    v.push_back(scroller("FADER_SCROLLER", false, 304, 392, 192, 24, "", "", "", HeadStart::Middle));
    // Tracks of 160 give head 40, min 20, max 140 and start 20.
    v.push_back(scroller("SAMPLEVOL_SCROLLER", true, 352, 96, 24, 160));
    v.push_back(scroller("MOUSESPEED_SCROLLER", true, 424, 96, 24, 160));
    // Each scroller label is 56 wide and centred on its 24-wide scroller (336+28 = 352+12). "song"
    // and "scratch" sit under the fader's two ends, 304 and 496.
    t.labels = {{"volume", 336, 256, 56, 16}, {"speed", 408, 256, 56, 16}, {"song", 304, 416, 64, 16}, {"scratch", 432, 416, 64, 16}};
    Element name = display("SCRATCH_SAMPLENAME", 48, 32, 304, 24);
    name.caption = "T_SAMPLE";
    v.push_back(name);
    // Its POINTERMAX, 160, equals the meter's width.
    Element meter = button("SCRATCH_PEGEL_METER", 392, 32, 160, 24, "slider", "");
    meter.look = Look::Meter;
    meter.phases = 20;
    meter.values = "MIN=\"0\" MAX=\"100\" PHASES=\"20\" POINTERMIN=\"0\" POINTERMAX=\"160\" ORIENTATION=\"horizontal\" "
                   "BEHAVE=\"jump\"";
    v.push_back(meter);
    // Each row holds name, function and caption key. The loop passes them to button as name,
    // caption = column 2, function = column 1.
    const char* buttons[][3] = {{"scratch_live", "livescratch", "T_LIVE"},
                                {"scratch_rec", "recscratch", "T_REC"},
                                {"scratch_play", "playscratch", "T_PLAY"},
                                {"scratch_save", "savescratch", "T_SAVE"},
                                {"scratch_stift", "changecursor", "T_PEN"}};
    // Row i = 3 (save) is the only push button, and only i = 4 gets a value. The buttons are 64
    // apart from x 48.
    for (int i = 0; i < 5; ++i)
        v.push_back(button(buttons[i][0], 48 + 64 * i, 432, 56, 24, i == 3 ? "onoffpush" : "onoff", buttons[i][2],
                           buttons[i][1], i == 4 ? "yx_scratch" : ""));
    v.push_back(special("YX_SCRATCH", "Yx_Scratch", 496, 376, 256, 80, "forecolorrgb=\"F97316\""));
    v.push_back(closer(752));
    // Each tool has its own texts, so T_REC, T_PLAY and T_SAVE are defined again here.
    t.texts = {{"T_SAMPLE", "Sample"}, {"T_LIVE", "Live"}, {"T_REC", "Rec"},
               {"T_PLAY", "Play"},     {"T_SAVE", "Save"}, {"T_PEN", "Pen"}};
    return t;
}

// Builds the 640×400 vocoder tool: two sample names, each above a wave view of the same 448 width.
Tool vocoder() {
    Tool t{"vocoder", "VOCODER", "vocoder", "Yaxo_vocoder.ini", "Yaxo Vocoder", 640, 400, 0xA78BFA, {}, {}, {}};
    auto& v = t.elements;
    Element back = display("background", 0, 0, 640, 400);
    back.look = Look::Background;
    back.attributes = "ORDER=\"first\"";
    v.push_back(back);
    v.push_back(display("VOCODER_SAMPLENAME1", 16, 32, 448, 24));
    v.push_back(special("YX_WAVESHOW1", "Yx_WaveShow", 16, 56, 448, 112, "forecolorrgb=\"A78BFA\""));
    v.push_back(display("VOCODER_SAMPLENAME2", 16, 176, 448, 24));
    v.push_back(special("YX_WAVESHOW2", "Yx_WaveShow", 16, 200, 448, 112, "forecolorrgb=\"A78BFA\""));
    // Each row holds name, function, subtype and caption key, which the loop reorders into
    // button's arguments.
    const char* buttons[][4] = {{"VOCODER_PLAY", "playvocoder", "onoff", "T_PLAY"},
                                {"VOCODER_LOOP", "loopvocoder", "onoff", "T_LOOP"},
                                {"VOCODER_SAVE", "savevocoder", "onoffpush", "T_SAVE"},
                                {"VOCODER_STOP", "stopvocoder", "onoffpush", "T_STOP"}};
    for (int i = 0; i < 4; ++i) v.push_back(button(buttons[i][0], 16 + 72 * i, 336, 64, 24, buttons[i][2], buttons[i][3], buttons[i][1]));
    const char* scrollers[][2] = {{"VOCODER_VOLUME_SCROLLER", "setvocodervolume"},
                                  {"VOCODER_TONE_SCROLLER", "setvocodertone"},
                                  {"VOCODER_CONTOUR_SCROLLER", "setvocodercontour"}};
    const char* captions[] = {"volume", "tone", "contour"};
    // Vertical tracks of 256 give head 64, min 32, max 224 and start 32, followed by the appended
    // MIN/MAX extra. Each label is centred on its scroller (476+24 = 488+12) and sits at y 312 =
    // 56+256, right under it.
    for (int i = 0; i < 3; ++i) {
        t.labels.push_back({captions[i], 476 + 48 * i, 312, 48, 16});
        Element s = scroller(scrollers[i][0], true, 488 + 48 * i, 56, 24, 256, "MIN=\"0\" MAX=\"100\"", scrollers[i][1]);
        // Set after construction because scroller takes no attributes argument.
        s.attributes = "PERSISTENT=\"Global\"";
        v.push_back(s);
    }
    // 592+32 = 624, which leaves the same 16 to the right edge as 752 does in the 800-wide tools.
    v.push_back(closer(592));
    t.texts = {{"T_PLAY", "Play"}, {"T_LOOP", "Loop"}, {"T_SAVE", "Save"}, {"T_STOP", "Stop"}};
    return t;
}

// Builds the 640×456 robot voice tool.
Tool robot() {
    Tool t{"robot", "ROBOTVOICE", "robotvoice", "Yaxo_robot.ini", "Yaxo Robot Voice", 640, 456, 0x4ADE80, {}, {}, {}};
    auto& v = t.elements;
    Element back = display("background", 0, 0, 640, 456);
    back.look = Look::Background;
    back.attributes = "ORDER=\"first\"";
    v.push_back(back);
    v.push_back(special("ROBOT_TEXTFELD", "Yx_TextFeld", 16, 64, 384, 144,
                        "font=\"Arial\" fontsize=\"11\" backcolor=\"&amp;H1A1512\" forecolor=\"&amp;H80DE4A\""));
    // Its related attribute names ROBOT_VOICENAME, the display pushed just after its scroller.
    v.push_back(special("ROBOT_VOICELIST", "Yx_Samplelist", 416, 64, 168, 144,
                        "related=\"ROBOT_VOICENAME\" font=\"Arial\" fontsize=\"9\" backcolor=\"&amp;H1A1512\" "
                        "forecolor=\"&amp;H80DE4A\"",
                        "Global"));
    // A track of 144 gives 36, rounded down to a head of 32, with min 16 and max 128.
    v.push_back(scroller("ROBOT_VOICE_SCROLLER", true, 592, 64, 16, 144, "", "", "related=\"ROBOT_VOICELIST\""));
    v.push_back(display("ROBOT_VOICENAME", 416, 216, 192, 24));
    v.push_back(display("ROBOT_SAMPLENAME", 16, 216, 384, 24));
    const char* scrollers[] = {"ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"};
    const char* captions[] = {"speed", "tune", "volume"};
    // Tracks of 160 give head 40. Each label starts 12 left of its scroller and is 48 wide, so it
    // is centred on it.
    for (int i = 0; i < 3; ++i) {
        v.push_back(scroller(scrollers[i], true, 440 + 48 * i, 256, 24, 160));
        t.labels.push_back({captions[i], 428 + 48 * i, 416, 48, 16});
    }
    // The same row layout as the vocoder: name, function, subtype, caption key.
    const char* buttons[][4] = {{"ROBOT_PLAY", "speak", "onoff", "T_SPEAK"},
                                {"ROBOT_WAVE", "savespeak", "onoff", "T_WAVE"},
                                {"ROBOT_FX", "openfxscene", "onoff", "T_FX"},
                                {"ROBOT_LOAD", "loadvoicefile", "onoffpush", "T_LOAD"},
                                {"ROBOT_SAVE", "savevoicefile", "onoffpush", "T_SAVE"}};
    for (int i = 0; i < 5; ++i) v.push_back(button(buttons[i][0], 16 + 80 * i, 264, 72, 24, buttons[i][2], buttons[i][3], buttons[i][1]));
    v.push_back(closer(592));
    t.texts = {{"T_SPEAK", "Speak"}, {"T_WAVE", "Wave"}, {"T_FX", "FX"}, {"T_LOAD", "Load"}, {"T_SAVE", "Save"}};
    return t;
}

}  // namespace

// The function-local static is built once, on the first call, and every call returns the same
// vector: hyper, scratch, vocoder, robot. The lambda adds the shared texts to each tool after its
// own.
const std::vector<Tool>& demoTools() {
    static const std::vector<Tool> tools = [] {
        std::vector<Tool> v{hyper(), scratch(), vocoder(), robot()};
        for (Tool& t : v) {
            // Inserted at the front, so T_CLOSE, the closer's caption in every tool, is the first
            // text of each tool.
            t.texts.insert(t.texts.begin(), {"T_CLOSE", "Close"});
            t.texts.emplace_back("R_SAVE_TITLE", "Save");
            // A filter string holds a description and a pattern separated by '|'.
            t.texts.emplace_back("R_SAVE_FILTER", "All files (*.*)|*.*");
            t.texts.emplace_back("R_LOAD_TITLE", "Load");
            t.texts.emplace_back("R_LOAD_FILTER", "All files (*.*)|*.*");
        }
        return v;
    }();
    return tools;
}

const std::vector<SkinClass>& skinClasses() {
    // The third value of each class is its width divided by 32 (640 gives 20, 1600 gives 50). A
    // multiple of 8 in 1280 units converts exactly to 640 (×1/2 gives 4), 800 (×5/8 gives 5) and
    // 1600 (×5/4 gives 10), but not to 1024 (×4/5 gives 6.4).
    static const std::vector<SkinClass> classes = {{640, 'a', 20},  {800, 'c', 25},  {1024, 'e', 32},
                                                   {1152, 'g', 36}, {1280, 'i', 40}, {1600, 'k', 50}};
    return classes;
}

// A new vector is built on every call. The order is MELLOW, BASS, ACID, XTRA, not the order of the
// hyper buttons, so tliste2.txt belongs to BASS.
std::vector<SoundList> hyperSoundLists() {
    return {{"MELLOW", "tliste1.txt", {"Hyper 1", "Hyper 2"}},
            {"BASS", "tliste2.txt", {"Hyper 3", "Hyper 4"}},
            {"ACID", "tliste3.txt", {"Hyper 5", "Hyper 6"}},
            {"XTRA", "tliste4.txt", {"Hyper 7", "Hyper 8"}}};
}

}  // namespace yx::content::skins
