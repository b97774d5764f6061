// The demo skins read back through the module library's own readers: the ini file, the
// resolution choice on a headless screen of each class, the application and scene files,
// the text database and every picture, plus the looks that catch drawing faults.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/skins/demo_skins.h"
#include "content/skins/tests/generated_files.h"
#include "content/ui/pictures/canvas.h"
#include "language/langinfo.h"
#include "outside/scratch/flow.h"
#include "modules/automation/module_context.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/skin/testing/quiet_seams.h"
#include "modules/skin/tests/skin_fixture.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"

namespace yx::content::skins {
namespace {

using testing::Files;
const Files& generated() { return testing::generatedFiles(); }

constexpr const char* kProgram = "c:\\Yaxo\\Yaxo";

// An install root file's Windows path.
std::string rootPath(const std::string& relative) {
    std::string p = "c:\\" + relative;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}
// A program folder file's Windows path.
std::string windowsPath(const std::string& relative) { return rootPath(kProgramFolder + relative); }

// The elements every tool must carry, with their sub-types ("" where any is right).
struct Required {
    const char* tool;
    const char* element;
    const char* subtyp;
};
const Required kRequired[] = {
    {"hyper", "Hyperfeld", "matrix"},          {"hyper", "takt16", "onoff"},
    {"hyper", "led4", "onoff"},                {"hyper", "play", "onoff"},
    {"hyper", "stop", "onoffpush"},            {"hyper", "view4", "onoff"},
    {"hyper", "active4", "onoff"},             {"hyper", "resetmatrix", ""},
    {"hyper", "MELLOW", "onoff"},              {"hyper", "XTRA", "onoff"},
    {"hyper", "YX_SAMPLELIST", "Yx_Samplelist"}, {"hyper", "SCROLLER1", "scroller"},
    {"hyper", "HYPER_SOUNDNAME", ""},          {"hyper", "YX_EQUILIZER", "Yx_Equilizer"},
    {"hyper", "EQ4", "onoff"},                 {"hyper", "EQ5", "onoff"},
    {"hyper", "Equalizer", "onoff"},           {"hyper", "MIDSWEEP", "onoff"},
    {"hyper", "ECHO5", "onoff"},               {"hyper", "REVERB5", "onoff"},
    {"hyper", "SCHREGLER13", "slider"},        {"hyper", "SCHVOLUME2", "slider"},
    {"hyper", "HYPER_LEVEL", "volumeslider"},  {"hyper", "SAVE", "onoffpush"},
    {"hyper", "Load", "onoffpush"},            {"hyper", "close", ""},
    {"scratch", "TURNTABLECENTER_L", "turn"},  {"scratch", "TURNTABLECENTER_R", "turn"},
    {"scratch", "table_arm_L", "onoff"},       {"scratch", "FADER_SCROLLER", "scroller"},
    {"scratch", "SAMPLEVOL_SCROLLER", "scroller"}, {"scratch", "MOUSESPEED_SCROLLER", "scroller"},
    {"scratch", "SCRATCH_SAMPLENAME", ""},     {"scratch", "SCRATCH_PEGEL_METER", "slider"},
    {"scratch", "scratch_live", ""},           {"scratch", "scratch_stift", ""},
    {"scratch", "YX_SCRATCH", "Yx_Scratch"},   {"scratch", "close", ""},
    {"vocoder", "YX_WAVESHOW1", "Yx_WaveShow"}, {"vocoder", "YX_WAVESHOW2", "Yx_WaveShow"},
    {"vocoder", "VOCODER_SAMPLENAME2", ""},    {"vocoder", "VOCODER_SAVE", "onoffpush"},
    {"vocoder", "VOCODER_CONTOUR_SCROLLER", "scroller"}, {"vocoder", "close", ""},
    {"robot", "ROBOT_TEXTFELD", "Yx_TextFeld"}, {"robot", "ROBOT_VOICELIST", "Yx_Samplelist"},
    {"robot", "ROBOT_VOICE_SCROLLER", "scroller"}, {"robot", "ROBOT_VOICENAME", ""},
    {"robot", "ROBOT_VOLUME_SCROLLER", "scroller"}, {"robot", "ROBOT_FX", "onoff"},
    {"robot", "ROBOT_SAVE", "onoffpush"},      {"robot", "close", ""},
};

// The functions an element of ours may name: the command words of the dispatcher and the
// words the hosts react to.
const std::set<std::string> kFunctionWords = {
    "StartTaktleiste", "StopTaktleiste", "SetActiveMatrix", "SetViewMatrix", "resetMatrix", "FillList",
    "GetEQPersistenz", "close", "setturntable_l", "setturntable_r", "livescratch", "recscratch", "playscratch",
    "savescratch", "changecursor", "playvocoder", "loopvocoder", "savevocoder", "stopvocoder", "setvocodervolume",
    "setvocodertone", "setvocodercontour", "speak", "savespeak", "openfxscene", "loadvoicefile", "savevoicefile"};

class DemoSkinsTest : public sys::testing::TestRootFixture {
  protected:
    DemoSkinsTest() { gui::initialize(gui::BackendKind::Headless); }
    ~DemoSkinsTest() override { gui::shutdown(); }

    static void writeAll() {
        for (const auto& [path, bytes] : generated()) {
            const std::string p = rootPath(path);
            sys::createFolderTree(sys::folderOf(p));
            ASSERT_TRUE(sys::writeFileAtomic(p, bytes.data(), bytes.size())) << p;
        }
    }
    // A tool's skin read as the module library reads it, on a screen of the class.
    void load(const Tool& t, const SkinClass& k) {
        gui::headless::setScreenSize(k.width, k.width * 3 / 4);
        recorded_ = std::make_unique<module::testing::RecordedContext>();  // the skins are read, no scene runs
        module::ModuleContext& ctx = recorded_->ctx;
        ctx.store.setDocumentFactory(skin::testing::inProcessDocuments());
        ctx.store.AppPfad = kProgram;
        module::ReadApllicationIni(ctx, windowsPath(t.ini));
        ctx.store.WaehleGrafikAufloesung(ctx.store.GrafikPfad);
        ctx.store.LadeApplikation(ctx.store.DatenPfad);
        ctx.store.ReadXmlFile();
        ctx.store.ReadDBTexte();
    }
    skin::SkinStore& store() { return recorded_->ctx.store; }
    const skin::SkinElement* element(const std::string& name) {
        const auto* i = store().ButtonCollection.item(name);
        return i ? &store().Buttons[static_cast<std::size_t>(*i)] : nullptr;
    }
    const skin::SkinBitmap* bitmap(const std::string& name) {
        const auto* i = store().BitmapCollection.item(name);
        return i ? &store().Bitmaps[static_cast<std::size_t>(*i)] : nullptr;
    }
    // Each file is read once per class (the atlas holds most pictures of a tool).
    const gdi::Surface* pictureFile(const skin::SkinBitmap& b) {
        const std::string path = store().GrafikPfad + b.path;
        auto it = files_.find(path);
        if (it == files_.end()) it = files_.emplace(path, gdi::loadPictureFile(path)).first;
        return it->second.get();
    }
    std::map<std::string, gdi::SurfacePtr> files_;

    std::unique_ptr<module::testing::RecordedContext> recorded_;
};

class DemoSkinsClassTest : public DemoSkinsTest, public ::testing::WithParamInterface<SkinClass> {};

// Every tool at the class: the class chosen, every required element with its sub-type, its
// pictures in the BITMAP section, each loading with its rectangle inside its file, filmstrips
// of (phases + 1) frames, captions and related targets present, functions and categories known.
TEST_P(DemoSkinsClassTest, EveryToolLoadsThroughTheModuleReaders) {
    const SkinClass k = GetParam();
    writeAll();
    for (const Tool& t : demoTools()) {
        SCOPED_TRACE(t.prefix);
        load(t, k);
        EXPECT_EQ(store().SkinEinheit, k.unit);
        ASSERT_EQ(store().Szenen.size(), 2u);
        EXPECT_EQ(store().Szenen[1].name, t.group);
        EXPECT_EQ(store().SkinApp[1].title, t.title);
        for (const Required& r : kRequired) {
            if (t.prefix != r.tool) continue;
            const skin::SkinElement* e = element(r.element);
            ASSERT_NE(e, nullptr) << r.element;
            if (*r.subtyp) {
                EXPECT_EQ(e->subtyp, r.subtyp) << r.element;
            }
        }
        for (const Element& spec : t.elements) {
            SCOPED_TRACE(spec.name);
            const skin::SkinElement* e = element(spec.name);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->left, scaled(spec.left, k.unit));
            EXPECT_EQ(e->width, scaled(spec.width, k.unit));
            if (!e->functionname.empty()) {
                EXPECT_TRUE(kFunctionWords.count(e->functionname)) << e->functionname;
            }
            if (!e->persistent.empty()) {
                EXPECT_TRUE(e->persistent == "Preset" || e->persistent == "Hyper" || e->persistent == "Global");
            }
            for (std::size_t c = 1; c < e->values.columns.size(); ++c)
                if (e->values.columns[c][1] == "related") {
                    EXPECT_NE(element(e->values.columns[c][2]), nullptr);
                }
            if (!e->pointermin && !e->pointermax && e->subtyp != "scroller") {
                EXPECT_TRUE(e->subtyp != "slider" && e->subtyp != "turn") << "a slider needs a pointer range";
            }
            for (const std::string* name : {&e->passive, &e->active, &e->passiverollover, &e->scrollerbackground, &e->scrollerhead}) {
                if (name->empty()) continue;
                const skin::SkinBitmap* b = bitmap(*name);
                ASSERT_NE(b, nullptr) << *name;
                const gdi::Surface* file = pictureFile(*b);
                ASSERT_TRUE(file) << b->path;
                EXPECT_LE(b->left + b->width, file->width) << *name;
                EXPECT_LE(b->top + b->height, file->height) << *name;
                if (spec.phases > 0) {
                    const bool side = spec.look == Look::Knob;
                    EXPECT_EQ(side ? file->width : file->height, (spec.phases + 1) * (side ? e->width : e->height)) << *name;
                } else if (!e->scrollerhead.empty() && name == &e->scrollerhead) {
                    EXPECT_LT(e->orientation == "vertical" ? b->height : b->width,
                              e->orientation == "vertical" ? e->height : e->width) << "the head fills its track";
                } else {
                    EXPECT_EQ(b->width, e->width) << *name;
                    EXPECT_EQ(b->height, e->height) << *name;
                }
                skin::SkinBitmap copy = *b;
                store().LoadSource(copy);
                EXPECT_NE(copy.loaded, 0) << *name;
                if (!b->text.empty()) {
                    EXPECT_TRUE(store().Texte.exists(b->text)) << b->text;
                }
            }
        }
        for (const char* key : {"R_SAVE_TITLE", "R_SAVE_FILTER", "R_LOAD_TITLE", "R_LOAD_FILTER"})
            EXPECT_TRUE(store().Texte.exists(key)) << key;
        recorded_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, DemoSkinsClassTest, ::testing::ValuesIn(skinClasses()),
                         [](const auto& info) { return std::to_string(info.param.width); });

// The pixels of a picture's rectangle at a class, read from the generated file.
struct Pixels {
    int32_t w = 0, h = 0;
    std::vector<gdi::ColorRef> c;
};
Pixels pixelsOf(const std::string& prefix, char letter, const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h) {
    static std::map<std::string, gdi::SurfacePtr> decoded;
    const std::string path = std::string(kProgramFolder) + "skin/grafik/" + prefix + "/grafik" + letter + "/" + file;
    auto it = decoded.find(path);
    if (it == decoded.end()) {
        const auto& bytes = generated().at(path);
        it = decoded.emplace(path, gdi::readPicture(bytes.data(), bytes.size())).first;
    }
    const gdi::Surface* s = it->second.get();
    Pixels p{w, h, {}};
    if (!s) return p;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t col = 0; col < w; ++col) p.c.push_back(s->getColor(x + col, y + r));
    return p;
}
double differing(const Pixels& a, const Pixels& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.c.size() && i < b.c.size(); ++i) n += a.c[i] != b.c[i];
    return a.c.empty() ? 0 : double(n) / double(a.c.size());
}
double luminance(gdi::ColorRef c) {
    auto lin = [](double v) { v /= 255; return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c & 255) + 0.7152 * lin((c >> 8) & 255) + 0.0722 * lin((c >> 16) & 255);
}

// Looks that catch drawing faults, read back through the layer's reader at the 1280 class:
// active and rollover pictures differ from the passive one in at least 5% of their pixels,
// no picture is one flat colour, captions have a contrast of at least 4.5:1 against their
// face, consecutive filmstrip frames differ.
TEST(DemoSkinLooks, StatesDifferFramesMoveAndCaptionsContrast) {
    const SkinClass k{1280, 'i', 40};
    const double ink = luminance(gdi::rgb(0xF0, 0xF0, 0xF0));
    for (const Tool& t : demoTools()) {
        std::map<std::string, Pixels> passive;
        for (const Picture& p : picturesOf(t)) {
            SCOPED_TRACE(t.prefix + " " + p.name);
            const Element& e = *p.element;
            const int32_t w = scaled(p.width, k.unit), h = scaled(p.height, k.unit);
            if (p.strip) {
                const bool side = e.look == Look::Knob;
                Pixels last;
                for (int32_t f = 0; f <= e.phases; ++f) {
                    Pixels frame = pixelsOf(t.prefix, k.letter, p.file, side ? f * w : 0, side ? 0 : f * h, w, h);
                    if (f > 0) {
                        EXPECT_GT(differing(frame, last), 0.0) << "frame " << f;
                    }
                    last = std::move(frame);
                }
                continue;
            }
            const Pixels px = pixelsOf(t.prefix, k.letter, p.file, scaled(p.left, k.unit), scaled(p.top, k.unit), w, h);
            ASSERT_FALSE(px.c.empty());
            EXPECT_NE(std::set<gdi::ColorRef>(px.c.begin(), px.c.end()).size(), 1u) << "one flat colour";
            if (p.state == State::Passive) {
                passive[e.name] = px;
            } else if (passive.count(e.name) && p.name.find("_head") == std::string::npos) {
                EXPECT_GE(differing(px, passive[e.name]), 0.05);
            }
            if (p.caption) {
                // The face under the caption: the middle of the picture.
                const double face = luminance(px.c[static_cast<std::size_t>(h / 2 * w + w / 2)]);
                EXPECT_GE((std::max(face, ink) + 0.05) / (std::min(face, ink) + 0.05), 4.5);
            }
        }
    }
}

// Every control of a tool that has a value (a knob or slider, a fader, each equaliser band,
// the echo and reverb lamps) has a caption printed right under it, and the caption can be
// read on the panel: the background picture shows light letters in its box.
TEST(DemoSkinLooks, EveryControlWithAValueHasACaptionUnderIt) {
    const SkinClass k{1280, 'i', 40};
    for (const Tool& t : demoTools()) {
        SCOPED_TRACE(t.prefix);
        const auto under = [&](const Element& e) {
            int n = 0;
            for (const Label& l : t.labels)
                n += l.top >= e.top + e.height && l.top <= e.top + e.height + 16 && l.left < e.left + e.width &&
                     l.left + l.width > e.left;
            return n;
        };
        for (const Element& e : t.elements) {
            const bool listScroller = e.special.find("related=") != std::string::npos;
            const bool choice = e.look == Look::Lamp && (e.attributes.find("\"echo\"") != std::string::npos ||
                                                         e.attributes.find("\"reverb\"") != std::string::npos);
            // (A level meter shows a value; it sets none.)
            const bool control = (e.subtyp == "slider" && e.look != Look::Meter) || (e.subtyp == "scroller" && !listScroller);
            if (control || choice) {
                EXPECT_GE(under(e), 1) << e.name << " has no caption under it";
            }
            if (e.subtyp == "Yx_Equilizer") {
                EXPECT_EQ(under(e), 10) << "one caption per band";
            }
        }
        const Pixels back = pixelsOf(t.prefix, k.letter, "back.jpg", 0, 0, scaled(t.width, k.unit), scaled(t.height, k.unit));
        for (const Label& l : t.labels) {
            SCOPED_TRACE(l.text);
            EXPECT_LE(l.left + l.width, t.width + 8);
            EXPECT_LE(l.top + l.height, t.height);
            int lit = 0;
            for (int32_t y = scaled(l.top, k.unit); y < scaled(l.top + l.height, k.unit); ++y)
                for (int32_t x = std::max(0, scaled(l.left, k.unit)); x < std::min(scaled(l.left + l.width, k.unit), back.w); ++x)
                    lit += luminance(back.c[static_cast<std::size_t>(y * back.w + x)]) > 0.3;
            EXPECT_GE(lit, 4) << "no letters to read";
        }
    }
}

// One design for every class: the 640 class's background agrees with the 1280 class's
// reduced to half (PSNR of at least 20 dB).
TEST(DemoSkinLooks, TheSmallClassShowsTheSameDesign) {
    for (const Tool& t : demoTools()) {
        SCOPED_TRACE(t.prefix);
        const int32_t w = scaled(t.width, 20), h = scaled(t.height, 20);
        const Pixels small = pixelsOf(t.prefix, 'a', "back.jpg", 0, 0, w, h);
        const Pixels large = pixelsOf(t.prefix, 'i', "back.jpg", 0, 0, 2 * w, 2 * h);
        double squares = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int shift : {0, 8, 16}) {
                    double mean = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            mean += (large.c[static_cast<std::size_t>((2 * y + dy) * 2 * w + 2 * x + dx)] >> shift) & 255;
                    const double d = mean / 4 - ((small.c[static_cast<std::size_t>(y * w + x)] >> shift) & 255);
                    squares += d * d;
                }
        const double mse = squares / (3.0 * w * h);
        EXPECT_GE(10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9)), 20.0);
    }
}

// The files beside the skins: the ini files name the mode, the folders and the prefix; the
// Hyper's lists hold the catalogue's sound names two per category; two runs give the same bytes.
TEST(DemoSkinFiles, IniListsAndDeterminism) {
    const Files& f = generated();
    auto text = [&](const std::string& path) {
        auto it = f.find(kProgramFolder + path);
        return it == f.end() ? std::string("<missing>") : std::string(it->second.begin(), it->second.end());
    };
    EXPECT_EQ(text("Yaxo.ini"), "\"HYPER\",\"skin\\grafik\\\",\"skin\\data\\\",\"hyper\"\r\n");
    EXPECT_EQ(text("Yaxo_robot.ini"), "\"ROBOTVOICE\",\"skin\\grafik\\\",\"skin\\data\\\",\"robot\"\r\n");
    for (const Tool& t : demoTools())
        for (const SkinClass& k : skinClasses()) {
            EXPECT_TRUE(f.count(kProgramFolder + ("skin/data/" + t.prefix + std::to_string(k.width) + ".xml")));
            EXPECT_TRUE(f.count(kProgramFolder + (std::string("skin/grafik/grafik") + k.letter + "/yaxo.bmp")));
        }
    std::set<std::string> names;
    const char* files[] = {"tliste1.txt", "tliste2.txt", "tliste3.txt", "tliste4.txt"};
    for (const char* file : files) {
        kit::TextInput in(text(file));
        int count = 0;
        std::string entry;
        while (!in.atEnd() && in.input(entry).isOk()) {
            EXPECT_EQ(entry.rfind("Hyper ", 0), 0u) << entry;
            names.insert(entry);
            ++count;
        }
        EXPECT_EQ(count, 2) << file;
    }
    EXPECT_EQ(names.size(), 8u);
    Files again;
    ASSERT_TRUE(writeDemoSkins([&](const std::string& path, const std::vector<uint8_t>& bytes) {
        again.emplace(path, bytes);
        return true;
    }));
    EXPECT_TRUE(again == f);
}

// The columns of a band of the picture that hold bright ink (a text on the dark ground):
// the first and the last, or nullopt when there is none.
std::optional<std::pair<int32_t, int32_t>> inkColumns(const gdi::Surface& s, int32_t top, int32_t bottom) {
    std::optional<std::pair<int32_t, int32_t>> span;
    for (int32_t x = 0; x < s.width; ++x)
        for (int32_t y = std::max(0, top); y < std::min(bottom, s.height); ++y) {
            const gdi::ColorRef c = s.getColor(x, y);
            if (gdi::redOf(c) > 180 && gdi::greenOf(c) > 180 && gdi::blueOf(c) > 180) {
                if (!span) span = std::pair{x, x};
                span->second = x;
                break;
            }
        }
    return span;
}

// The chooser's menu parses with the chooser's own reader: the window, the 4 x 2 grid of
// 96 x 68 cells 12 apart, "none" for the programs to call and wait for, and for every
// language a cell picture and both help files. The background carries the menu's title and
// each cell its language's flag over its name, as wide as the text would be drawn.
TEST(DemoSkinFiles, TheLanguageMenuParsesAndNamesFilesThatExist) {
    const Files& f = generated();
    const auto& bytes = f.at(kProgramFolder + std::string("langinfo"));
    const language::LangInfoResult r = language::readLangInfo(std::string(bytes.begin(), bytes.end()));
    ASSERT_FALSE(r.corrupt) << r.reason;
    EXPECT_TRUE(r.notes.empty());
    EXPECT_EQ(r.info.formWidth, 480);
    EXPECT_EQ(r.info.formHeight, 320);
    EXPECT_EQ(r.info.columns, 4);
    EXPECT_EQ(r.info.rows, 2);
    EXPECT_EQ(r.info.flagWidth, 96);
    EXPECT_EQ(r.info.flagHeight, 68);
    EXPECT_EQ(r.info.distanceX, 12);
    for (const std::string& name : {r.info.background, r.info.picture, std::string("lang_hand.cur")})
        EXPECT_TRUE(f.count(kProgramFolder + name)) << name;
    ui::pictures::Canvas scratch(8, 8);
    ui::pictures::Fonts fonts;
    cairo_font_face_t* bold = fonts.face("Arial", true);
    ASSERT_TRUE(bold);
    auto expectText = [&](const gdi::Surface& picture, int32_t top, int32_t bottom, const std::string& text,
                          double size) {
        const auto span = inkColumns(picture, top, bottom);
        ASSERT_TRUE(span) << "no text where \"" << text << "\" belongs";
        const double width = ui::pictures::textWidth(scratch.cr(), bold, size, text);
        EXPECT_NEAR(span->second - span->first + 1, width, 4) << text;
        EXPECT_NEAR((span->first + span->second + 1) / 2.0, picture.width / 2.0, 3) << text << " is centred";
    };
    const auto& back = f.at(kProgramFolder + r.info.background);
    const gdi::SurfacePtr backPicture = gdi::readPicture(back.data(), back.size());
    ASSERT_TRUE(backPicture);
    expectText(*backPicture, 14, 46, "Choose your language", 20);
    int languages = 0;
    for (const language::FlagCell& c : r.info.cells) {
        if (c.id.empty()) continue;
        ++languages;
        EXPECT_TRUE(language::isLanguageId(c.id));
        ASSERT_TRUE(f.count(kProgramFolder + c.picture)) << c.picture;
        const auto& flag = f.at(kProgramFolder + c.picture);
        gdi::SurfacePtr s = gdi::readPicture(flag.data(), flag.size());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, 96);
        EXPECT_EQ(s->height, 68);
        std::string name;
        for (const Language& l : chooserLanguages())
            if (l.id == c.id) name = l.name;
        expectText(*s, 44, 66, name, 14);
        EXPECT_NE(s->getColor(48, 20), gdi::rgb(0x1F, 0x24, 0x2B)) << "the flag over the name";
        ASSERT_TRUE(f.count("vimsa_" + c.id + ".html"));
        EXPECT_EQ(f.at("vimsa_" + c.id + ".html"), f.at("vimsa_" + c.id + ".hlp"));
    }
    EXPECT_EQ(languages, static_cast<int>(chooserLanguages().size()));
    const auto& cur = f.at(kProgramFolder + std::string("lang_hand.cur"));
    gdi::CursorImage pointer;
    EXPECT_TRUE(gdi::readCursorFile(cur.data(), cur.size(), pointer));
}

// The default scratch flow: whole 8-byte records on the 10 ms grid from 0, about 4 s long,
// moving back and forth (the displacement turns round several times).
TEST(DemoSkinFiles, TheDefaultFlowIsOnTheTenMillisecondGrid) {
    const auto& bytes = generated().at(kProgramFolder + std::string("test.flo"));
    ASSERT_EQ(bytes.size() % 8, 0u);
    const auto flow = scratch::parseFlow(bytes);
    ASSERT_TRUE(flow);
    ASSERT_GE(flow->size(), 390u);
    int turns = 0;
    for (std::size_t i = 0; i < flow->size(); ++i) {
        EXPECT_EQ((*flow)[i].t, static_cast<int32_t>(10 * i));
        if (i >= 2 && ((*flow)[i].v - (*flow)[i - 1].v) * ((*flow)[i - 1].v - (*flow)[i - 2].v) < 0) ++turns;
    }
    EXPECT_GE(flow->back().t, 3900);
    EXPECT_GE(turns, 10);
}

// What the stage's build step wrote is what the modules read: every generated file is in the
// staged program folder with the same bytes, beside the module library.
TEST(DemoSkinFiles, TheStagedProgramFolderHoldsEveryFile) {
    for (const auto& [path, bytes] : generated()) {
        const std::optional<std::vector<uint8_t>> staged = yx::sys::readNativeFile(std::string(YX_STAGE) + "/" + path);
        ASSERT_TRUE(staged) << path;
        EXPECT_TRUE(*staged == bytes) << path;
    }
}

}  // namespace
}  // namespace yx::content::skins
