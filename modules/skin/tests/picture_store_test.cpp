// The bitmap store with a recording picture loader: one load per path, sizes from the skin
// first, the loader chosen by extension, targets, unloading with the counted release, and
// a scene shown again.
#include <gtest/gtest.h>

#include "modules/skin/testing/recording_loader.h"
#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

// The graphics folder ends with a backslash, so that the joined paths read C:\g\p.bmp; scene Main
// sits at index 1, leaving slot 0 unused.
class PictureStore : public SkinFixture {
  protected:
    PictureStore() : SkinFixture(Pictures::Recorded) {
        store_.GrafikPfad = "C:\\g\\";
        store_.Szenen.resize(2);
        store_.Szenen[1].name = "Main";
        (void)store_.SzenenCollection.add(1, "Main");
    }
    // Appends a bitmap record and maps its name to the new index; since slot 0 is unused, the
    // first record added gets index 1.
    SkinBitmap& add(const std::string& name, const std::string& path, Long width = 0, Long height = 0,
                    const std::string& scene = "Main") {
        SkinBitmap b;
        b.name = name;
        b.scene = scene;
        b.path = path;
        b.width = width;
        b.height = height;
        store_.Bitmaps.push_back(b);
        (void)store_.BitmapCollection.add(static_cast<Long>(store_.Bitmaps.size() - 1), name);
        return store_.Bitmaps.back();
    }
    // An element whose passiverollover names a bitmap; such elements cause target bitmaps to be
    // loaded.
    void addElement(const std::string& name, const std::string& passiveRollover) {
        SkinElement e;
        e.name = name;
        e.scene = "Main";
        e.passiverollover = passiveRollover;
        store_.Buttons.push_back(e);
    }
    // Dereferences the lookup without a check, so the name must already be in BitmapCollection.
    SkinBitmap& at(std::string_view name) { return store_.Bitmaps[static_cast<std::size_t>(*store_.BitmapCollection.item(name))]; }

    RecordingPictureLoader& loader_ = recordedPictures_;
};

// The scene name is given in lower case and still matches Main. Extensions choose the loader in
// either case (.bmp for bitmaps, .jpg for JPEG), and a record in another scene is skipped.
TEST_F(PictureStore, OnePathLoadsOnceAndTheSkinsSizesWin) {
    loader_.pictures = {{"C:\\g\\p.bmp", {200, 100}}, {"C:\\g\\q.bmp", {200, 80}}, {"C:\\g\\r.jpg", {50, 60}},
                        {"C:\\g\\UP.BMP", {7, 7}}};
    add("first", "p.bmp", 40, 0);
    add("second", "p.bmp", 0, 30);
    add("own", "q.bmp");
    add("photo", "r.jpg");
    add("upper", "UP.BMP");
    add("gif", "s.gif");
    add("elsewhere", "p.bmp", 0, 0, "Other");
    store_.LoadAllBitmaps("main", store_.Bitmaps);

    EXPECT_EQ(loader_.calls, (std::vector<std::string>{"LoadRGBBitmap C:\\g\\p.bmp", "LoadRGBBitmap C:\\g\\q.bmp",
                                                        "LoadRGBJPEG C:\\g\\r.jpg", "LoadRGBBitmap C:\\g\\UP.BMP"}));
    const SkinBitmap &first = at("first"), &second = at("second");
    // The skin's WIDTH of 40 is kept, and the missing height takes the picture's height of 100.
    EXPECT_EQ((std::pair{first.width, first.height}), (std::pair<Long, Long>{40, 100})) << "WIDTH 40 stays";
    // The second record shares the first's picture, so a zero width takes the first record's 40,
    // not the picture's 200.
    EXPECT_EQ((std::pair{second.width, second.height}), (std::pair<Long, Long>{40, 30})) << "the first's size where 0";
    EXPECT_EQ(second.handle, first.handle);
    EXPECT_EQ(second.pixels, first.pixels);
    // Rows follow the shared picture, not the record: 200 columns at three bytes per RGB pixel
    // give 600.
    EXPECT_EQ(second.rowbytes, 600);
    EXPECT_EQ(at("own").width, 200) << "WIDTH 0 takes the picture's";
    EXPECT_EQ(at("gif").loaded, 1) << "another extension loads nothing, yet counts as loaded";
    EXPECT_EQ(at("gif").pixels, 0);
    EXPECT_EQ(at("elsewhere").loaded, 0);
    // Two records hold the shared picture, so it is released only when both are unloaded.
    EXPECT_EQ(store_.pictureHolders(first.handle), 2);
    // A record already holding its picture is left alone.
    store_.LoadSource(at("own"));
    EXPECT_EQ(loader_.count("Load"), 4u);
}

// Targets are loaded per element of the scene, each at the picture's own size and as a separate
// load of the path; elements whose bitmap is in another scene, or is missing, get none.
TEST_F(PictureStore, TargetsLoadTheirOwnCopyAtThePicturesSize) {
    loader_.pictures = {{"C:\\g\\p.bmp", {200, 100}}, {"C:\\g\\x+.bmp", {9, 9}}};
    add("back", "p.bmp", 40, 20);
    add("plus", "x+.bmp");
    add("foreign", "p.bmp", 0, 0, "Other");
    addElement("knob", "back");
    addElement("knob2", "back");
    addElement("lit", "plus");
    addElement("away", "foreign");
    addElement("none", "missing");
    store_.LoadAllBitmaps("Main", store_.Bitmaps);
    store_.LoadAllTargetBitmaps("Main", store_.TargetBitmaps);

    ASSERT_EQ(store_.TargetBitmaps.size(), 3u) << "two elements show back; plus.bmp and other scenes get none";
    const SkinBitmap& target = store_.TargetBitmaps[1];
    EXPECT_EQ((std::pair{target.width, target.height}), (std::pair<Long, Long>{200, 100}));
    EXPECT_NE(target.handle, at("back").handle) << "a target is its own copy";
    EXPECT_EQ(store_.TargetBitmaps[2].handle, target.handle) << "targets of one path share";
    // p.bmp is loaded once for the source records and once more for the targets.
    EXPECT_EQ(loader_.count("LoadRGBBitmap C:\\g\\p.bmp"), 2u);
    EXPECT_EQ(*store_.TargetCollection.item("back"), 1);
}

// Three records share one picture; UnLoadSource clears each record, but CloseRGB is called only
// when the last holder lets go.
TEST_F(PictureStore, SharedPictureIsFreedOnceWithItsLastHolder) {
    loader_.pictures = {{"C:\\g\\p.bmp", {10, 10}}};
    add("a", "p.bmp");
    add("b", "p.bmp");
    add("c", "p.bmp");
    store_.LoadAllBitmaps("Main", store_.Bitmaps);
    const std::intptr_t handle = store_.Bitmaps[1].handle;
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(loader_.count("CloseRGB"), 0u) << "before unload " << i;
        store_.UnLoadSource(store_.Bitmaps[i]);
        EXPECT_EQ(store_.Bitmaps[i].loaded, 0);
        EXPECT_EQ(store_.Bitmaps[i].pixels, 0);
    }
    EXPECT_EQ(loader_.calls.back(), "CloseRGB " + std::to_string(handle));
    EXPECT_EQ(loader_.count("CloseRGB"), 1u);
    EXPECT_EQ(loader_.openPictures(), 0u);
    // Names and paths are gone; FillUpBitmapColl brings the names back and a new show loads again.
    EXPECT_FALSE(store_.BitmapCollection.exists("a"));
    EXPECT_FALSE(store_.SourcePathCollection.exists("p.bmp"));
    // FillUpBitmapColl maps the names to their indexes again, with c at 3, after slot 0, a and b;
    // the next load opens the picture anew, making two loads in all.
    store_.FillUpBitmapColl();
    EXPECT_EQ(*store_.BitmapCollection.item("c"), 3);
    store_.LoadAllBitmaps("Main", store_.Bitmaps);
    EXPECT_EQ(loader_.count("LoadRGBBitmap"), 2u);
    EXPECT_NE(store_.Bitmaps[3].pixels, 0);
}

// Each showing rebuilds the names, loads sources and targets, and then unloads both tables; the
// second pass checks that nothing from the first is left open or counted twice.
TEST_F(PictureStore, SceneShownAgainFadesIntoNewLoadedTargets) {
    loader_.pictures = {{"C:\\g\\pics\\back.bmp", {30, 20}}, {"C:\\g\\pics\\lit.bmp", {30, 20}}};
    readScene("<SCENE><BITMAP><back><SOURCEPOSITION PATH=\"pics\\back.bmp\"/></back>"
              "<lit><SOURCEPOSITION PATH=\"pics\\lit.bmp\"/></lit></BITMAP>"
              "<BUTTON><knob><SOURCE PASSIVE=\"back\" PASSIVEROLLOVER=\"lit\"/></knob></BUTTON></SCENE>");
    ASSERT_EQ(store_.Bitmaps.size(), 3u);
    for (int show = 1; show <= 2; ++show) {
        SCOPED_TRACE(show);
        store_.FillUpBitmapColl();
        store_.LoadAllBitmaps("Main", store_.Bitmaps);
        store_.LoadAllTargetBitmaps("Main", store_.TargetBitmaps);
        // Size 2 is slot 0 plus the single target for lit, the only element's rollover picture.
        ASSERT_EQ(store_.TargetBitmaps.size(), 2u) << "the earlier targets are replaced";
        const Long* t = store_.TargetCollection.item("lit");
        ASSERT_NE(t, nullptr);
        const SkinBitmap& target = store_.TargetBitmaps[static_cast<std::size_t>(*t)];
        EXPECT_EQ(target.loaded, 1);
        EXPECT_NE(target.pixels, 0);
        EXPECT_EQ(loader_.openPictures(), 3u) << "two sources and the target";
        store_.UnLoadAllBitmaps("Main", store_.Bitmaps);
        store_.UnLoadAllBitmaps("Main", store_.TargetBitmaps);
        EXPECT_EQ(loader_.openPictures(), 0u);
    }
    // Showing without unloading in between frees the replaced targets too.
    store_.FillUpBitmapColl();
    // A second target load without unloading frees the targets it replaces, so only one picture
    // stays open.
    store_.LoadAllTargetBitmaps("Main", store_.TargetBitmaps);
    store_.LoadAllTargetBitmaps("Main", store_.TargetBitmaps);
    EXPECT_EQ(loader_.openPictures(), 1u);
}

// Re-reading the skin must free the pictures and empty SourcePathCollection; otherwise the next
// load could find the path there and share a freed picture.
TEST_F(PictureStore, ReadingTheSkinAgainFreesTheLoadedPictures) {
    loader_.pictures = {{"C:\\g\\pics\\back.bmp", {30, 20}}};
    const char* scene = "<SCENE><BITMAP><back><SOURCEPOSITION PATH=\"pics\\back.bmp\"/></back></BITMAP>"
                        "<BUTTON><knob><SOURCE PASSIVEROLLOVER=\"back\"/></knob></BUTTON></SCENE>";
    readScene(scene);
    store_.LoadAllBitmaps("Main", store_.Bitmaps);
    store_.LoadAllTargetBitmaps("Main", store_.TargetBitmaps);
    ASSERT_EQ(loader_.openPictures(), 2u);
    store_.ReadXmlFile();
    EXPECT_EQ(loader_.openPictures(), 0u);
    EXPECT_EQ(store_.SourcePathCollection.count(), 0);
    store_.LoadAllBitmaps("Main", store_.Bitmaps);
    EXPECT_NE(store_.Bitmaps[1].pixels, 0) << "loaded again, not shared with a freed picture";
}

}  // namespace
}  // namespace yx::skin::testing
