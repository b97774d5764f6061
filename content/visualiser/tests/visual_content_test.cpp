// The generated colour sets and pictures, alone and as the program finds them on the stage.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/visualiser/visual_content.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"
#include "visualiser/core/frame.h"

namespace yx::content {
namespace {

// The pictures start-up stores as "Bild1".."Bild8" for each edition.
const std::vector<std::vector<std::string>> kEditionPictures = {
    {"gold", "dancefloor", "orbit", "sunflower", "Yaxo"},
    {"graffiti", "star", "bass", "funkmaster", "Yaxo", "turntables", "kolbo", "homie"},
    {"icon", "graf", "robo", "pumpmaster", "Yaxo", "planet", "rilo4", "twis"},
    {"vimsa", "hai", "matrix", "palme", "Yaxo", "sonne", "trance", "wheel"},
};
// The host's registration: name and key.
const std::pair<const char*, char> kHostSets[] = {{"red_room", 'X'},   {"frozen_land", 'C'}, {"green_sea", 'V'},
                                                  {"high_noon", 'B'},  {"dark_forest", 'N'}, {"terra_nova", 'M'},
                                                  {"1coral_reef", '-'}};

// Builds the animator folder twice and expects the same names and bytes in the same order. It then
// checks the sizes of the colour tables, that every picture an edition names can be generated, and
// that every set the host registers yields its six files.
TEST(VisualContent, FortyTwoColourFilesWithinTheirLimitsAndTwentySixPicturesRepeatably) {
    const auto first = animatorFolder();
    const auto second = animatorFolder();
    ASSERT_EQ(first.size(), 42u + 26u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].name;
    }
    int colourFiles = 0;
    for (const auto& f : first) {
        // Only names ending in ".act" count as colour tables; the ".bmp" pictures are skipped
        // here.
        if (f.name.size() < 4 || f.name.substr(f.name.size() - 4) != ".act") continue;
        ++colourFiles;
        // Each table entry is three bytes, so any other size means a cut entry.
        EXPECT_EQ(f.bytes.size() % 3, 0u) << f.name;
        const bool spectrum = f.name.find("_spec.act") != std::string::npos;
        // A spectrum table has 256 entries, which is 768 bytes; the others may be larger, such as
        // the 1024-entry oscilloscope table of 3072 bytes.
        EXPECT_LE(f.bytes.size(), spectrum ? 768u : 12288u) << f.name;
        EXPECT_GT(f.bytes.size(), 0u) << f.name;
    }
    EXPECT_EQ(colourFiles, 42);
    std::set<std::string> needed;
    // The four editions list 29 names, but "Yaxo" appears in each of them, so the set ends up with
    // 26.
    for (const auto& edition : kEditionPictures) needed.insert(edition.begin(), edition.end());
    EXPECT_EQ(needed.size(), 26u);
    for (const auto& name : needed) EXPECT_FALSE(pictureFile(name).empty()) << name;
    // An unknown name gives no files at all, so a host name spelt differently from the content's
    // own list fails here.
    for (const auto& [name, key] : kHostSets) EXPECT_EQ(colourSetFiles(name).size(), 6u) << name;
}

// The stage mapped as drive d: for the time of a test.
class Stage : public sys::testing::TestRootFixture {
  protected:
    // Maps drive d: onto the stage folder; the destructor unmaps it, so no mapping outlasts the
    // test.
    void map(const char* stage) { ASSERT_TRUE(sys::mapDrive('d', stage)); }
    ~Stage() override { sys::unmapDrive('d'); }
};

void checkStage(const char* stage, const std::vector<std::vector<std::string>>& editions) {
    for (const auto& edition : editions)
        for (const std::string& name : edition) {
            // The folder on the mapped stage from which the pictures are loaded, under their names
            // plus ".bmp".
            const std::string path = std::string("d:\\Yaxo\\Yaxo\\animator\\") + name + ".bmp";
            const gdi::SurfacePtr picture = gdi::loadPictureFile(path);
            ASSERT_TRUE(picture) << stage << " " << name;
            // These bounds mirror the generated designs, whose sides run from 160 to 512 pixels.
            EXPECT_GE(std::min(picture->width, picture->height), 160) << name;
            EXPECT_LE(std::max(picture->width, picture->height), 512) << name;
            // The generated ground has red 8. In 8-bit pictures that rounds to the cube's lowest
            // red level, 0, so either way it stays under 40.
            EXPECT_LT(gdi::redOf(picture->rawToColor(picture->getRaw(0, 0))), 40) << name << ": a dark ground";
        }
}

TEST_F(Stage, EveryPictureStartUpStoresExistsAndDecodes) {
    map(YX_VISUAL_STAGE);
    checkStage(YX_VISUAL_STAGE, kEditionPictures);
}

// Folds each pixel of buffer A into the sum with an xor and a multiply, so a single changed pixel
// almost surely changes the result.
uint64_t frameChecksum(vis::Scene& scene) {
    uint64_t sum = 1469598103934665603ull;
    const vis::FrameView a = vis::viewOf(scene, scene.bufferA());
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) sum = (sum ^ a.at(x, y)) * 1099511628211ull;
    return sum;
}

// A few frames of a 64 x 48 scene with silence, in the default look or with a set and a picture.
uint64_t render(const std::string& set, const std::string& picture) {
    vis::Scene scene(5);
    // A scene that cannot be set up returns 0 in place of a checksum.
    if (!scene.setUp({0, 0, 0, 64, 48}, 1)) return 0;
    if (!set.empty()) vis::loadColourSet(set, true, scene.colours, scene.message);
    if (!picture.empty()) {
        // The picture is decoded into the pixels of frames[2], with countdown set right after.
        vis::loadPicture(picture, vis::viewOf(scene, scene.frames[2].pixels), scene.picture, scene.message);
        scene.picture.countdown = 3;
    }
    scene.drawing.lightMask = 1;
    for (int i = 0; i < 4; ++i) {
        vis::FrameInputs in;
        // Four frames 40 ms apart, at 7000, 7040, 7080 and 7120 ms.
        in.nowMs = 7000 + 40 * i;
        vis::renderSceneFrame(scene, in);
    }
    return frameChecksum(scene);
}

TEST_F(Stage, EachRegisteredColourSetLoadsItsSixTablesAndChangesTheLook) {
    map(YX_VISUAL_STAGE);
    // The look with neither a set nor a picture; every registered set must give a different
    // checksum.
    const uint64_t plain = render("", "");
    for (const auto& [name, key] : kHostSets) {
        const std::string base = std::string("d:\\Yaxo\\Yaxo\\animator\\") + name;
        vis::ColourTables tables;
        std::string message;
        vis::loadColourSet(base, true, tables, message);
        EXPECT_EQ(message, "") << name;
        // These counts match the generated files: 1024 entries for "_oszi" and 256 for each of the
        // four light tables.
        EXPECT_EQ(tables.oscilloscope.count, 1024) << name;
        for (const auto& light : tables.lights) EXPECT_EQ(light.count, 256) << name;
        // The first spectrum entry must differ from that of default-constructed tables, which
        // shows the load replaced them.
        EXPECT_NE(tables.spectrum.entries[0], vis::ColourTables().spectrum.entries[0]) << name;
        EXPECT_NE(render(base, "d:\\Yaxo\\Yaxo\\animator\\Yaxo.bmp"), plain) << name;
    }
}

}  // namespace
}  // namespace yx::content
