// The skin cache files: their names, round trips of every table, the application source
// choice and CheckDbFiles over real file times, damaged caches, the tables after a cache
// start against those after an XML start, and the life cycle over several starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

// FILETIME counts 100-nanosecond ticks; the 3,000,000 ticks used below are 0.3 s, a change that
// stays within one second.
constexpr uint64_t kSecond = 10'000'000;                 // FILETIME ticks
// The write time that install gives every description, so that caches stamped from the description
// carry a known time.
constexpr uint64_t kOldTime = 132'223'104'000'000'000;  // 2020-01-01 00:00:00 UTC

// A skin of two scenes in an install: volume sliders (one name twice), persistent values,
// text tables, paint lists of every order.
constexpr const char* kTwoSceneApp =
    "<SKIN><APPLICATION TITLE=\"xml\" TEXTPATH=\"data\\texts.txt\" QUICKTIPFONTSIZE=\"8\"/><SCENES>"
    "<mixer PATH=\"data\\mixer.xml\" INIFILE=\"data\\mixer.ini\"><WINDOW WIDTH=\"400\" HEIGHT=\"300\"/></mixer>"
    "<tool PATH=\"data\\tool.xml\"/></SCENES></SKIN>";
// The mixer scene: a persistent button with a shortcut painted first, a button painted second, a
// persistent volume slider named vol, and an equalizer.
constexpr const char* kMixer =
    "<SCENE><BITMAP><back><SOURCEPOSITION WIDTH=\"400\" HEIGHT=\"300\" PATH=\"mixer\\back.bmp\"/>"
    "<TEXT FONT=\"Arial\" SIZE=\"12\" TEXT=\"T\"/></back></BITMAP>"
    "<BUTTON><mute SUBTYP=\"onoff\" ORDER=\"first\" PERSISTENT=\"Global\"><SHORTCUT KEY=\"1\" KEY1=\"m\"/>"
    "<SOURCE PASSIVE=\"back\" PASSIVEROLLOVER=\"back\"/></mute>"
    "<solo SUBTYP=\"onoff\" ORDER=\"second\"/></BUTTON>"
    "<SCROLLER><vol SUBTYP=\"volumeslider\" PERSISTENT=\"Global\"><VALUES MIN=\"0\" MAX=\"100\" STARTWERT=\"20\" "
    "ORIENTATION=\"vertical\"/><POSITION LEFT=\"10\" TOP=\"10\" WIDTH=\"20\" HEIGHT=\"200\"/></vol></SCROLLER>"
    "<SPECIAL><eq SUBTYP=\"Yx_Equilizer\"><SPECIAL value0=\"5\" value1=\"6\"/></eq></SPECIAL></SCENE>";
// The tool scene repeats the slider name vol and adds pan, painted second, so that
// VolumeSliderCollection must keep vol once.
constexpr const char* kTool =
    "<SCENE><BITMAP><knobs><SOURCEPOSITION PATH=\"tool\\knobs.jpg\"/></knobs></BITMAP>"
    "<SCROLLER><vol SUBTYP=\"volumeslider\"><VALUES MAX=\"10\"/></vol>"
    "<pan SUBTYP=\"volumeslider\" ORDER=\"second\"/></SCROLLER></SCENE>";

// The cache names derive from the skin file: raw replaces the extension, and bi or bu goes before
// the width digits 1024.
const std::string kAppFile = "C:\\Yaxo\\Yaxo\\data\\1024.xml";
const std::string kAppCache = "C:\\Yaxo\\Yaxo\\data\\1024.raw";
const std::string kBitmapCache = "C:\\Yaxo\\Yaxo\\data\\bi1024.raw";
const std::string kElementCache = "C:\\Yaxo\\Yaxo\\data\\bu1024.raw";
const std::string kMixerFile = "C:\\Yaxo\\Yaxo\\data\\mixer.xml";
const std::string kToolFile = "C:\\Yaxo\\Yaxo\\data\\tool.xml";

class SkinCache : public SkinFixture {
  protected:
    // Removes all three caches, so that each case starts from the descriptions alone, and stamps
    // the descriptions with kOldTime after writing them.
    void install() {
        for (const std::string& f : {kAppCache, kBitmapCache, kElementCache}) (void)sys::deleteFileRetry(f, 1, 0);
        writeFile(kAppFile, kTwoSceneApp);
        writeFile(kMixerFile, kMixer);
        writeFile(kToolFile, kTool);
        writeFile("C:\\Yaxo\\Yaxo\\data\\texts.txt", "T\r\nText\r\n");
        for (const std::string& f : {kAppFile, kMixerFile, kToolFile}) ASSERT_TRUE(sys::setFileWriteTime(f, kOldTime));
    }
    // A fresh store as the module's start leaves it: application, texts and tables.
    std::unique_ptr<SkinStore> start() {
        auto s = std::make_unique<SkinStore>(events_, hooks_, linkedPictures_);
        s->setDocumentFactory([this](com::Ref<com::Object>& out) {
            ++documents_;
            return inProcessDocuments()(out);
        });
        configure(*s);
        s->LadeApplikation(kAppFile);
        s->ReadDBTexte();
        s->ReadXmlFile();
        return s;
    }
    using Craft = std::function<void(SkinApplikation (&)[2], std::vector<SkinSzene>&)>;
    // Two starts leave a fresh application cache; it is then rewritten with the records as
    // `craft` changes them, under the description's time, as a skin copied in might carry it.
    void plantCraftedCache(const Craft& craft) {
        (void)start();
        (void)start();  // the application cache now carries the description's time
        SkinApplikation apps[2];
        std::vector<SkinSzene> scenes;
        {
            StandaloneStore reader;
            configure(reader);
            ASSERT_TRUE(reader.ReadRawApplicationFile(kAppCache, apps, scenes));
        }
        // Slot 0 plus the two scenes, mixer and tool.
        ASSERT_EQ(scenes.size(), 3u);
        craft(apps, scenes);
        ASSERT_TRUE(store_.WriteApplicationToBin(kAppCache, apps, scenes));
        ASSERT_TRUE(sys::setFileWriteTime(kAppCache, *sys::fileWriteTime(kAppFile)));
    }
    // SkinBreite 1024 is the width that appears in the cache names, as in bi1024.raw.
    static void configure(SkinStore& s) {
        s.AppPfad = "C:\\Yaxo\\Yaxo";
        s.DatenPfad = kAppFile;
        s.SkinBreite = 1024;
        s.SkinEinheit = 32;
    }
    int documents_ = 0;
};

TEST_F(SkinCache, NamesFollowTheSkinFile) {
    store_.DatenPfad = "C:\\Prog\\data\\hyper1024.xml";
    store_.SkinBreite = 1024;
    EXPECT_EQ(SkinStore::rawPathOf(store_.DatenPfad), "C:\\Prog\\data\\hyper1024.raw");
    EXPECT_EQ(store_.bitmapCachePath(), "C:\\Prog\\data\\hyperbi1024.raw");
    EXPECT_EQ(store_.elementCachePath(), "C:\\Prog\\data\\hyperbu1024.raw");
}

// Values chosen to strain the format: a \xB0 byte, a string holding a NUL (three bytes), negative
// numbers, the largest Long, and a Single of 2.75, which is exact in binary so that equality
// holds.
SkinElement fullElement() {
    SkinElement e;
    e.name = "knob";
    e.scene = "Main";
    e.subtyp = "turnknob";
    e.quicktip = "Q\xB0";
    e.order = "second";
    e.state = "active";
    e.passiverollover = "lit";
    e.functionvalue = std::string("a\0b", 3);
    e.scrollerhead = "head";
    e.quicktipwait = -600;
    e.pointerposition = 0x7FFFFFFF;
    e.min = -5;
    e.pressposition = 2.75f;
    e.reserved1 = 11;
    e.reserved2 = -12;
    e.fadestart = 13;
    e.grabposition = 14;
    e.specialindex = 15;
    e.shortcuts.reset();
    e.shortcuts.cell(1, e.shortcuts.addColumn()) = "m";
    e.values.reset();
    for (int k = 0; k < 3; ++k) {
        Long col = e.values.addColumn();
        e.values.cell(1, col) = "value" + std::to_string(k);
        e.values.cell(2, col) = std::to_string(k);
    }
    return e;
}

TEST_F(SkinCache, TablesComeBackFieldForField) {
    sys::createFolderTree("C:\\c");
    store_.Szenen.resize(2);
    store_.Szenen[1].name = "Main";
    store_.Szenen[1].secondelements = {"", "knob"};
    (void)store_.SzenenCollection.add(1, "Main");
    // No elements: the count 0, an empty index, no list entries.
    ASSERT_TRUE(store_.WriteButtonsToBin("C:\\c\\empty.raw", std::vector<SkinElement>(1)));
    store_.Buttons.assign(3, SkinElement{});
    ASSERT_TRUE(store_.ReadBinToButtons("C:\\c\\empty.raw", store_.Buttons));
    EXPECT_EQ(store_.Buttons.size(), 1u);
    EXPECT_EQ(store_.ButtonCollection.count(), 0);
    EXPECT_EQ(store_.Szenen[1].secondelements, (NameList{"", "knob"}));

    // Every field, text tables with their bounds and cells, an unallocated table, the Single.
    std::vector<SkinElement> elements(1);
    elements.push_back(fullElement());
    elements.push_back(SkinElement{});
    elements.back().name = "bare";
    ASSERT_TRUE(store_.WriteButtonsToBin("C:\\c\\bu.raw", elements));
    ASSERT_TRUE(store_.ReadBinToButtons("C:\\c\\bu.raw", store_.Buttons));
    EXPECT_EQ(store_.Buttons, elements);
    // Name lookups ignore case; bare is stored at index 2, after slot 0 and knob.
    EXPECT_EQ(*store_.ButtonCollection.item("BARE"), 2);
    EXPECT_EQ(store_.Szenen[1].secondelements, (NameList{"", "knob"})) << "a listed name is not added twice";

    // Bitmaps: picture fields are written as 0.
    std::vector<SkinBitmap> bitmaps(2);
    bitmaps[1].name = "back";
    bitmaps[1].path = "pics\\back.bmp";
    bitmaps[1].size = 12;
    bitmaps[1].text = "T";
    std::vector<SkinBitmap> loaded = bitmaps;
    loaded[1].loaded = 1;
    loaded[1].handle = 7;
    loaded[1].pixels = 0x1000;
    loaded[1].rowbytes = 0;
    ASSERT_TRUE(store_.WriteBitmapsToBin("C:\\c\\bi.raw", loaded));
    ASSERT_TRUE(store_.ReadBinToBitmaps("C:\\c\\bi.raw", store_.Bitmaps));
    EXPECT_EQ(store_.Bitmaps, bitmaps);
    EXPECT_EQ(*store_.BitmapCollection.item("back"), 1);

    // The application records and the scene table with its lists.
    SkinApplikation apps[2];
    apps[1].title = "Vocoder";
    apps[1].quicktipfontsize = 8;
    std::vector<SkinSzene> scenes(3);
    scenes[1].name = "Main";
    scenes[1].firstelements = {"", "a", "b"};
    scenes[1].width = 400;
    scenes[2].name = "Other";
    scenes[2].lastelements = {""};
    ASSERT_TRUE(store_.WriteApplicationToBin("C:\\c\\app.raw", apps, scenes));
    StandaloneStore fresh;
    ASSERT_TRUE(fresh.ReadRawApplicationFile("C:\\c\\app.raw", fresh.SkinApp, fresh.Szenen));
    EXPECT_EQ(fresh.SkinApp[1], apps[1]);
    EXPECT_EQ(fresh.Szenen, scenes);
    // SzenenIndex finds Other in lower case at index 2.
    EXPECT_EQ(fresh.SzenenIndex("other"), 2);
    EXPECT_TRUE(fresh.CacheVeraltet) << "no scene files, no table caches";
}

TEST_F(SkinCache, DamagedCachesAreRefusedWithoutTouchingTheTable) {
    sys::createFolderTree("C:\\c");
    std::vector<SkinElement> elements(1);
    elements.push_back(fullElement());
    ASSERT_TRUE(store_.WriteButtonsToBin("C:\\c\\bu.raw", elements));
    std::string good = readFile("C:\\c\\bu.raw");
    // Writes a count as four little-endian bytes at offset 12, where the header's element count
    // lies; the good file holds one element, so 2 is one more.
    auto withCount = [&](uint32_t count) {
        std::string f = good;
        for (int i = 0; i < 4; ++i) f[12 + i] = static_cast<char>(count >> (8 * i));
        return f;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 16)},
        {"foreign", "<SKIN></SKIN>"},
        {"bitmap cache", [&] { std::string f = good; f[8] = 2; return f; }()},
        {"other version", [&] { std::string f = good; f[4] = 9; return f; }()},
        {"count 2^31-1", withCount(0x7FFFFFFF)},
        {"count 2^32-1", withCount(0xFFFFFFFF)},
        {"count one more", withCount(2)},
        {"trailing bytes", good + "x"},
        {"string longer than the file", [&] { std::string f = good; f[16 + 4] = '\x7F'; return f; }()},
    };
    // Every damaged file must fail all three readers, and a failed element read must leave the
    // table exactly as it was.
    for (const Case& c : cases) {
        writeFile("C:\\c\\bad.raw", c.bytes);
        store_.Buttons = elements;
        EXPECT_FALSE(store_.ReadBinToButtons("C:\\c\\bad.raw", store_.Buttons)) << c.what;
        EXPECT_EQ(store_.Buttons, elements) << c.what;
        EXPECT_FALSE(store_.ReadBinToBitmaps("C:\\c\\bad.raw", store_.Bitmaps)) << c.what;
        EXPECT_FALSE(store_.ReadRawApplicationFile("C:\\c\\bad.raw", store_.SkinApp, store_.Szenen)) << c.what;
    }
    EXPECT_FALSE(store_.ReadBinToButtons("C:\\c\\none.raw", store_.Buttons));
}

// The application comes from the cache only when both files carry the same second. The base lies
// 0.2 s into a second, so adding 0.3 s stays within it, while a whole second either way makes the
// description win.
TEST_F(SkinCache, ApplicationSourceFollowsTheFileTimes) {
    struct Case {
        const char* what;
        bool xml, cache;
        int64_t cacheOffset;  // ticks after the XML file's time
        const char* title;
        bool stamped;
    } cases[] = {
        {"same second, other milliseconds", true, true, 3'000'000, "cached", false},
        {"a second later", true, true, kSecond, "xml", true},
        {"a second earlier", true, true, -static_cast<int64_t>(kSecond), "xml", true},
        {"only the description", true, false, 0, "xml", false},
        {"only the cache", false, true, 0, "cached", false},
        {"neither", false, false, 0, "", false},
    };
    sys::createFolderTree("C:\\Yaxo\\Yaxo\\data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)sys::deleteFileRetry(kAppFile, 1, 0);
        (void)sys::deleteFileRetry(kAppCache, 1, 0);
        SkinApplikation apps[2];
        apps[1].title = "cached";
        std::vector<SkinSzene> scenes(2);
        scenes[1].name = "fromcache";
        const uint64_t base = kOldTime + 2'000'000;
        if (c.cache) {
            ASSERT_TRUE(store_.WriteApplicationToBin(kAppCache, apps, scenes));
            ASSERT_TRUE(sys::setFileWriteTime(kAppCache, base + static_cast<uint64_t>(c.cacheOffset)));
        }
        if (c.xml) {
            writeFile(kAppFile, kTwoSceneApp);
            ASSERT_TRUE(sys::setFileWriteTime(kAppFile, base));
        }
        StandaloneStore s;
        s.setDocumentFactory(inProcessDocuments());
        configure(s);
        s.LadeApplikation(kAppFile);
        EXPECT_EQ(s.SkinApp[1].title, c.title);
        // Where both files existed, the times are expected to compare equal afterwards, either
        // because they already did or because the cache was rewritten and stamped; where only one
        // file existed they are not.
        EXPECT_EQ(SkinStore::CompareFileTimeFileTime(kAppFile, kAppCache), c.stamped || (c.xml && c.cache));
        // The cache holds one scene, the description two; neither leaves the table empty.
        EXPECT_EQ(s.Szenen.size(), std::string(c.title) == "cached" ? 2u : std::string(c.title) == "xml" ? 3u : 1u);
    }
}

// Each case installs afresh and starts once, so both table caches exist before the change is made;
// CheckDbFiles then returns true only where the expected value says so.
TEST_F(SkinCache, CheckDbFilesWantsEveryFileCurrentAndTheCachesSound) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool noScenes;
        bool expected;
    } cases[] = {
        {"all current", [] {}, false, true},
        {"a scene replaced with another time", [] { sys::setFileWriteTime(kToolFile, kOldTime + 5 * kSecond); }, false, false},
        {"the element cache deleted", [] { sys::deleteFileRetry(kElementCache, 1, 0); }, false, false},
        {"the bitmap cache stamped otherwise", [] { sys::setFileWriteTime(kBitmapCache, kOldTime + kSecond); }, false, false},
        {"no scenes", [] {}, true, false},
        {"a scene file missing, caches sound", [] { sys::deleteFileRetry(kMixerFile, 1, 0); }, false, true},
        {"a scene file missing, no caches",
         [] {
             sys::deleteFileRetry(kMixerFile, 1, 0);
             sys::deleteFileRetry(kElementCache, 1, 0);
             sys::deleteFileRetry(kBitmapCache, 1, 0);
         },
         false, false},
        {"a scene file missing, a foreign element cache",
         [] {
             sys::deleteFileRetry(kMixerFile, 1, 0);
             sys::writeFileAtomic(kElementCache, "garbage", 7);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        auto s = start();
        ASSERT_TRUE(sys::fileExists(kElementCache));
        c.change();
        // noScenes passes a table holding only slot 0.
        std::vector<SkinSzene> scenes = c.noScenes ? std::vector<SkinSzene>(1) : s->Szenen;
        EXPECT_EQ(s->CheckDbFiles(kAppFile, scenes), c.expected);
    }
}

// Element fields the completion computes from the persistence strings at each start.
SkinElement withoutComputed(SkinElement e) {
    e.state.clear();
    e.startwert = e.pointerposition = e.pointermin = e.pointermax = 0;
    return e;
}

TEST_F(SkinCache, CacheStartEqualsDescriptionStartAndLifeCycleOverStarts) {
    install();
    auto first = start();
    // The first start parses the application and both scenes, then stamps the scenes and both
    // table caches with the application file's time.
    EXPECT_EQ(documents_, 3) << "the application and both scenes";
    EXPECT_TRUE(SkinStore::CompareFileTimeFileTime(kAppFile, kMixerFile)) << "scenes stamped";
    EXPECT_TRUE(SkinStore::CompareFileTimeFileTime(kAppFile, kElementCache));
    EXPECT_TRUE(SkinStore::CompareFileTimeFileTime(kAppFile, kBitmapCache));
    ASSERT_TRUE(sys::fileExists(kAppCache));

    documents_ = 0;
    auto second = start();
    // The second start still parses the application description, since the application cache gets
    // its stamp only now; the third start reads nothing.
    EXPECT_EQ(documents_, 1) << "the application description; the tables from the caches";
    EXPECT_FALSE(second->CacheVeraltet);

    documents_ = 0;
    auto third = start();
    EXPECT_EQ(documents_, 0) << "everything from the caches";
    EXPECT_EQ(third->SkinApp[1].title, "xml");

    // The tables of a cache start against those of the description start.
    ASSERT_EQ(third->Buttons.size(), first->Buttons.size());
    for (std::size_t i = 1; i < first->Buttons.size(); ++i)
        EXPECT_EQ(withoutComputed(third->Buttons[i]), withoutComputed(first->Buttons[i])) << first->Buttons[i].name;
    EXPECT_EQ(third->Bitmaps, first->Bitmaps);
    EXPECT_EQ(third->Szenen, first->Szenen);
    EXPECT_EQ(third->ButtonCollection.count(), first->ButtonCollection.count());
    for (auto* s : {first.get(), third.get()}) {
        // vol is in both scenes but is listed once, at the same index that ButtonCollection gives
        // it.
        EXPECT_EQ(s->VolumeSliderCollection.count(), 2) << "vol once, pan";
        EXPECT_EQ(*s->VolumeSliderCollection.item("vol"), *s->ButtonCollection.item("vol"));
        EXPECT_TRUE(s->VolumeSliderCollection.exists("pan"));
        for (std::size_t i = 1; i < s->Szenen.size(); ++i)
            for (const NameList* l : {&s->Szenen[i].firstelements, &s->Szenen[i].secondelements, &s->Szenen[i].lastelements})
                EXPECT_EQ(std::set<std::string>(l->begin(), l->end()).size(), l->size()) << "no name twice";
    }

    // A scene edited in place gets a new time: the next start reads the descriptions again.
    std::string edited = kTool;
    // Replaces the eight characters MAX="10" with MAX="77"; writing the file gives it a new write
    // time, unlike kOldTime.
    edited.replace(edited.find("MAX=\"10\""), 8, "MAX=\"77\"");
    writeFile(kToolFile, edited);
    documents_ = 0;
    auto fourth = start();
    // The tool's new time makes the table caches stale, so both scenes are parsed again, while the
    // application comes from its cache; the fifth start parses only the application, as its cache
    // was rewritten.
    EXPECT_EQ(documents_, 2) << "both scenes, the application from its cache";
    const Long* vol = fourth->ButtonCollection.item("pan");
    ASSERT_NE(vol, nullptr);
    bool sawEdit = std::any_of(fourth->Buttons.begin(), fourth->Buttons.end(),
                               [](const SkinElement& e) { return e.max == 77; });
    EXPECT_TRUE(sawEdit);
    documents_ = 0;
    auto fifth = start();
    EXPECT_EQ(documents_, 1) << "the rewritten application cache is stamped, the tables are current";
}

// Each kind of damage is applied to the element cache, which is then stamped back to kOldTime; its
// time still matches, so only the damaged contents can make it stale.
TEST_F(SkinCache, DamagedTableCacheIsStaleAndRewritten) {
    for (const char* damage : {"truncated", "foreign", "huge count"}) {
        SCOPED_TRACE(damage);
        install();
        auto first = start();
        std::string bytes = readFile(kElementCache);
        if (std::string(damage) == "truncated") bytes.resize(bytes.size() / 2);
        if (std::string(damage) == "foreign") bytes = "<SCENE/>" + std::string(40, 'x');
        // FF FF FF 7F at offset 12 makes the element count 0x7FFFFFFF.
        if (std::string(damage) == "huge count") bytes.replace(12, 4, "\xFF\xFF\xFF\x7F");
        writeFile(kElementCache, bytes);
        sys::setFileWriteTime(kElementCache, kOldTime);
        documents_ = 0;
        auto next = start();
        EXPECT_EQ(documents_, 3) << "all descriptions read";
        EXPECT_EQ(next->Buttons.size(), first->Buttons.size());
        documents_ = 0;
        auto after = start();
        EXPECT_LE(documents_, 1) << "the rewritten caches serve the next start";
        EXPECT_EQ(after->Buttons.size(), first->Buttons.size());
    }
}

// Every file under the root but the program folder, with its bytes and last-write time.
std::map<std::string, std::string> filesOutsideTheProgramFolder(const std::string& rootNative) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(rootNative, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string rel = fs::relative(it->path(), rootNative, ec).string();
        if (rel.rfind("Yaxo/Yaxo/", 0) == 0) continue;
        auto bytes = sys::readNativeFile(it->path().string());
        out[rel] = (bytes ? std::string(bytes->begin(), bytes->end()) : std::string("?")) + "@" +
                   std::to_string(it->last_write_time(ec).time_since_epoch().count());
    }
    return out;
}

// Each case plants an application cache whose stored path leaves the program folder. The start
// must refuse the cache and read the description, and writing each scene's ini file must change
// nothing outside the folder. Without a description, nothing is loaded.
TEST_F(SkinCache, ApplicationCacheWithPathsOutsideTheSkinIsRefusedAndRebuilt) {
    struct Case {
        const char* what;
        Craft craft;
        bool withDescription;
    } cases[] = {
        {"ini file up and out", [](auto&, auto& s) { s[1].inifile = "C:\\Yaxo\\Yaxo\\..\\..\\Mixes\\victim.ini"; }, true},
        {"ini file absolute elsewhere", [](auto&, auto& s) { s[1].inifile = "C:\\Mixes\\victim.ini"; }, true},
        {"ini file from the drive's root", [](auto&, auto& s) { s[2].inifile = "\\Mixes\\victim.ini"; }, true},
        {"ini file through a subfolder and up", [](auto&, auto& s) { s[2].inifile = "C:\\Yaxo\\Yaxo\\data\\..\\..\\..\\Mixes\\victim.ini"; }, true},
        {"scene description elsewhere", [](auto&, auto& s) { s[2].path = "C:\\Mixes\\victim.xml"; }, true},
        {"window mask up and out", [](auto&, auto& s) { s[1].mask = "C:\\Yaxo\\Yaxo\\..\\..\\Mixes\\victim.ini"; }, true},
        {"skin file up and out", [](auto& a, auto&) { a[1].skinfile = "..\\..\\Mixes\\victim.xml"; }, true},
        {"text file absolute", [](auto& a, auto&) { a[1].textpath = "C:\\Mixes\\victim.ini"; }, true},
        {"ini file up and out, no description", [](auto&, auto& s) { s[1].inifile = "C:\\Yaxo\\Yaxo\\..\\..\\Mixes\\victim.ini"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        writeFile("C:\\Mixes\\victim.ini", "the user's own file");
        writeFile("C:\\Mixes\\victim.xml", "<SCENE/>");
        ASSERT_NO_FATAL_FAILURE(plantCraftedCache(c.craft));
        if (!c.withDescription) (void)sys::deleteFileRetry(kAppFile, 1, 0);
        const auto before = filesOutsideTheProgramFolder(root_.root());

        auto s = start();
        // The scene end writes each scene's ini file.
        for (std::size_t i = 1; i < s->Szenen.size(); ++i) EXPECT_TRUE(s->WriteIniFile(s->Szenen[i].inifile));
        EXPECT_EQ(filesOutsideTheProgramFolder(root_.root()), before) << "nothing written outside the program folder";
        EXPECT_EQ(readFile("C:\\Mixes\\victim.ini"), "the user's own file");
        for (std::size_t i = 1; i < s->Szenen.size(); ++i)
            for (const std::string* p : {&s->Szenen[i].path, &s->Szenen[i].inifile, &s->Szenen[i].mask})
                EXPECT_TRUE(p->empty() || sys::confinedPath(s->AppPfad, *p, true)) << *p;
        if (!c.withDescription) {
            EXPECT_EQ(s->SkinApp[1].title, "") << "refused with nothing to fall back on";
            EXPECT_EQ(s->Szenen.size(), 1u);
            continue;
        }
        EXPECT_EQ(s->SkinApp[1].title, "xml") << "read from the description instead";
        EXPECT_EQ(s->Szenen.size(), 3u);
        // The caches were written afresh from the descriptions: the next start takes the
        // tables from them (and stamps the new application cache), the one after everything.
        documents_ = 0;
        auto next = start();
        EXPECT_EQ(documents_, 1) << "the application description; the tables from the rebuilt caches";
        documents_ = 0;
        auto third = start();
        EXPECT_EQ(documents_, 0) << "everything from the rebuilt caches";
        EXPECT_EQ(third->Szenen, s->Szenen);
        // The rebuilt cache holds the skin file as read from the description, not the crafted
        // path.
        EXPECT_EQ(third->SkinApp[1].skinfile, "data\\1024.xml");
    }
}

// Confinement to the program folder is not enough here: the crafted paths stay inside it but reach
// another skin's folder or the program's own ini, and those files must keep their contents through
// two starts and the ini writes.
TEST_F(SkinCache, OneSkinsCacheCannotWriteIntoAnotherSkinsFolder) {
    // Another skin beside this one in the program folder, with its own cache and scene ini.
    const std::string otherIni = "C:\\Yaxo\\Yaxo\\other\\scene.ini";
    const std::string otherCache = "C:\\Yaxo\\Yaxo\\other\\1024.raw";
    struct Case {
        const char* what;
        Craft craft;
    } cases[] = {
        {"scene ini in the other skin's folder", [&](auto&, auto& sc) { sc[1].inifile = otherIni; }},
        {"scene ini in the program folder", [](auto&, auto& sc) { sc[2].inifile = "C:\\Yaxo\\Yaxo\\Yaxo.ini"; }},
        {"skin file in the other skin's folder", [](auto& a, auto&) { a[1].skinfile = "other\\1024.xml"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install();
        writeFile(otherIni, "the other skin's values");
        writeFile(otherCache, "the other skin's cache");
        writeFile("C:\\Yaxo\\Yaxo\\Yaxo.ini", "the program's settings");
        ASSERT_NO_FATAL_FAILURE(plantCraftedCache(c.craft));

        auto s = start();
        // The scene end writes each scene's ini file; the next start writes what is stale.
        for (std::size_t i = 1; i < s->Szenen.size(); ++i) EXPECT_TRUE(s->WriteIniFile(s->Szenen[i].inifile));
        (void)start();
        EXPECT_EQ(readFile(otherIni), "the other skin's values");
        EXPECT_EQ(readFile(otherCache), "the other skin's cache");
        EXPECT_EQ(readFile("C:\\Yaxo\\Yaxo\\Yaxo.ini"), "the program's settings");
        EXPECT_EQ(s->SkinApp[1].skinfile, "data\\1024.xml") << "read from the description instead";
    }
}

// A bitmap cache whose picture path leaves the graphics folder, whether going up, absolute, from
// the drive root or through a subfolder and up, is refused by ReadBinToBitmaps, which leaves the
// table as it was. The next start then parses both scenes again and rebuilds the same bitmaps.
TEST_F(SkinCache, PictureCacheWithPathsOutsideTheGraphicsFolderIsRefusedAndRebuilt) {
    for (const char* path : {"..\\..\\Mixes\\victim.bmp", "C:\\Mixes\\victim.bmp", "\\Mixes\\victim.bmp",
                             "mixer\\..\\..\\victim.bmp"}) {
        SCOPED_TRACE(path);
        install();
        auto first = start();
        (void)start();  // the application cache now carries the description's time
        std::vector<SkinBitmap> crafted = first->Bitmaps;
        ASSERT_GT(crafted.size(), 1u);
        crafted[1].path = path;
        ASSERT_TRUE(store_.WriteBitmapsToBin(kBitmapCache, crafted));
        // Stamped with the description's time, so that the bitmap cache looks current and the path
        // alone must cause its refusal.
        ASSERT_TRUE(sys::setFileWriteTime(kBitmapCache, *sys::fileWriteTime(kAppFile)));
        StandaloneStore reader;
        configure(reader);
        reader.GrafikPfad = "C:\\Yaxo\\Yaxo\\";
        EXPECT_FALSE(reader.ReadBinToBitmaps(kBitmapCache, reader.Bitmaps));
        EXPECT_EQ(reader.Bitmaps.size(), 1u) << "the table is left as it was";
        documents_ = 0;
        auto next = start();
        EXPECT_EQ(documents_, 2) << "both scenes read from their descriptions again";
        EXPECT_EQ(next->Bitmaps, first->Bitmaps);
        documents_ = 0;
        auto after = start();
        EXPECT_LE(documents_, 1) << "the rewritten caches serve the next start (the application at most)";
        EXPECT_EQ(after->Bitmaps, first->Bitmaps);
    }
}

}  // namespace
}  // namespace yx::skin::testing
