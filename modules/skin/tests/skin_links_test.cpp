// A skin copied in from elsewhere may ship symbolic links: its scene ini files, its caches, its
// text database, its descriptions and its pictures are never read or written through one,
// whether the file itself or a folder on its way is the link; the user's file the link names
// stays as it was, and the file left unused is reported for the user's message (a file simply
// missing is not).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "modules/skin/tests/skin_fixture.h"

namespace yx::skin::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOutside = "C:\\home\\";  // the user's own files, outside the program

std::string nativeBytes(const std::string& native) {
    std::error_code ec;
    if (!fs::exists(native, ec)) return "<missing>";
    auto b = sys::readNativeFile(native);
    return b ? std::string(b->begin(), b->end()) : std::string("<unreadable>");
}

// A red 24-bit BMP of w x h, written byte by byte (rows bottom-up, each padded to 4 bytes).
void makePicture(const std::string& native, int w, int h) {
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    const int pixelBytes = rowBytes * h;
    std::string file;
    auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    file += "BM";
    put(54 + pixelBytes, 4);  // file size
    put(0, 4);                // reserved
    put(54, 4);               // offset of the pixels
    put(40, 4);               // info header size
    put(static_cast<uint32_t>(w), 4);
    put(static_cast<uint32_t>(h), 4);
    put(1, 2);   // planes
    put(24, 2);  // bits per pixel
    put(0, 4);   // no compression
    put(pixelBytes, 4);
    put(2835, 4);  // 72 dpi, both ways
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) file += std::string("\x00\x00\xFF", 3);  // blue, green, red
        file.append(static_cast<size_t>(rowBytes - w * 3), '\0');
    }
    std::ofstream out(native, std::ios::binary);
    out << file;
    ASSERT_TRUE(out.flush()) << native;
}

class SkinLinks : public SkinFixture {
  protected:
    SkinLinks() {
        store_.GrafikPfad = "C:\\Prog\\skin\\";
        store_.Szenen.resize(2);
        store_.Szenen[1].name = "Main";
        (void)store_.SzenenCollection.add(1, "Main");
    }
    ~SkinLinks() override { store_.UnLoadBitmaps("Main", store_.Bitmaps); }

  public:
    // The width of the picture at `path` (inside the graphics folder) once loaded; 0 when none.
    Long loadedWidth(const std::string& path) {
        store_.UnLoadBitmaps("Main", store_.Bitmaps);
        store_.Bitmaps.assign(1, SkinBitmap{});
        store_.BitmapCollection.clear();
        SkinBitmap b;
        b.name = "pic";
        b.scene = "Main";
        b.path = path;
        store_.Bitmaps.push_back(b);
        (void)store_.BitmapCollection.add(1, "pic");
        store_.LoadAllBitmaps("Main", store_.Bitmaps);
        return store_.Bitmaps[1].width;
    }
    std::string native(std::string_view windowsPath) { return *sys::toNative(windowsPath); }
};

// What a kind of skin file is, how the outside file is made, whether the skin took the outside
// file's content when reading `path`, and a save to `path` (true when it saved).
struct FileKind {
    const char* what;
    const char* name;
    std::function<void(SkinLinks&, SkinStore&, const std::string& outside)> makeOutside;
    std::function<bool(SkinLinks&, SkinStore&, const std::string& path)> tookContent;
    std::function<bool(SkinStore&, const std::string& path)> save;  // empty: nothing is saved there
};

std::string persistentEntry(std::string_view value) {
    return "knob#\xB0_#" + std::string(value) + "%\xB0_%";
}

const FileKind kKinds[] = {
    {"a scene ini file", "scene.ini",
     [](SkinLinks&, SkinStore& s, const std::string& outside) {
         s.PersistenzGlobal = persistentEntry("from outside");
         EXPECT_TRUE(s.WriteIniFile(outside));
         s.PersistenzGlobal.clear();
     },
     [](SkinLinks&, SkinStore& s, const std::string& path) {
         s.PersistenzGlobal.clear();
         s.ReadIniFile(path);
         return s.PersistenzGlobal == persistentEntry("from outside");
     },
     [](SkinStore& s, const std::string& path) {
         s.PersistenzGlobal = persistentEntry("saved");
         const bool saved = s.WriteIniFile(path);
         const bool there = readFile(path).find(persistentEntry("saved")) != std::string::npos;
         EXPECT_EQ(saved, there) << "the save says whether it saved";
         return there;
     }},
    {"a cache file", "bu1024.raw",
     [](SkinLinks&, SkinStore& s, const std::string& outside) {
         std::vector<SkinElement> table(2);
         table[1].name = "stolen";
         table[1].scene = "Main";
         ASSERT_TRUE(s.WriteButtonsToBin(outside, table));
     },
     [](SkinLinks&, SkinStore& s, const std::string& path) {
         return s.ReadBinToButtons(path, s.Buttons) && s.ButtonCollection.item("stolen") != nullptr;
     },
     [](SkinStore& s, const std::string& path) { return s.WriteButtonsToBin(path, std::vector<SkinElement>(2)); }},
    {"a text database", "texts.txt",
     [](SkinLinks&, SkinStore&, const std::string& outside) { writeFile(outside, "T_A\r\nfrom outside\r\n"); },
     [](SkinLinks&, SkinStore& s, const std::string& path) {
         TextCollection texte;
         s.ReadTexte(path, texte);
         return texte.count() == 1;  // else empty, as for a missing file
     },
     nullptr},
    {"a skin description", "app.xml",
     [](SkinLinks&, SkinStore&, const std::string& outside) {
         writeFile(outside, "<SKIN><APPLICATION TITLE=\"from outside\"/></SKIN>");
     },
     [](SkinLinks&, SkinStore& s, const std::string& path) {
         s.SkinApp[1].title.clear();
         s.ReadXmlApplicationFile(path);
         return s.SkinApp[1].title == "from outside";
     },
     nullptr},
    {"a picture", "knob.bmp",
     [](SkinLinks& t, SkinStore&, const std::string& outside) { makePicture(t.native(outside), 3, 2); },
     [](SkinLinks& t, SkinStore&, const std::string& path) {
         return t.loadedWidth(path.substr(std::string("C:\\Prog\\skin\\").size())) == 3;
     },
     nullptr},
};

TEST_F(SkinLinks, NothingIsReadOrWrittenThroughALinkShippedWithTheSkin) {
    enum class Link { None, File, Folder, Missing };
    const char* const linkNames[] = {", no link", ", the file a link", ", its folder a link", ", the file missing"};
    for (const FileKind& kind : kKinds) {
        for (const Link link : {Link::None, Link::File, Link::Folder, Link::Missing}) {
            SCOPED_TRACE(std::string(kind.what) + linkNames[static_cast<int>(link)]);
            fs::remove_all(root_.native("Prog"));
            fs::remove_all(root_.native("home"));
            sys::createFolderTree("C:\\Prog\\skin\\");
            sys::createFolderTree(kOutside);
            const std::string outside = std::string(kOutside) + kind.name;
            kind.makeOutside(*this, store_, outside);
            const std::string before = nativeBytes(native(outside));
            std::string path;
            switch (link) {
                case Link::None:  // the ordinary case: the same file inside the skin
                    path = std::string("C:\\Prog\\skin\\") + kind.name;
                    fs::copy_file(native(outside), root_.native("Prog/skin/") + kind.name);
                    break;
                case Link::File:
                    path = std::string("C:\\Prog\\skin\\") + kind.name;
                    fs::create_symlink(native(outside), root_.native("Prog/skin/") + kind.name);
                    break;
                case Link::Folder:
                    path = std::string("C:\\Prog\\skin\\sub\\") + kind.name;
                    fs::create_directory_symlink(native(kOutside), root_.native("Prog/skin/sub"));
                    break;
                case Link::Missing:  // nothing at the skin's name
                    path = std::string("C:\\Prog\\skin\\") + kind.name;
                    break;
            }
            const bool linked = link == Link::File || link == Link::Folder;
            EXPECT_EQ(kind.tookContent(*this, store_, path), link == Link::None);
            EXPECT_EQ(store_.takeLinkedFiles(), linked ? std::vector<std::string>{path} : std::vector<std::string>{})
                << "the file left unused because it is a link is reported, once";
            if (kind.save) {
                // A link at the file's own name is replaced by the saved file; through a
                // linked folder nothing is saved.
                EXPECT_EQ(kind.save(store_, path), link != Link::Folder);
                if (link == Link::File) {
                    EXPECT_FALSE(fs::is_symlink(root_.native("Prog/skin/") + kind.name));
                }
            }
            EXPECT_EQ(nativeBytes(native(outside)), before) << "the user's file is unchanged";
        }
    }
}

}  // namespace
}  // namespace yx::skin::testing
