// A fresh root per test, a skin store whose seams record into one call log, and XML
// documents created in-process (the integration test goes through the registry instead).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "modules/skin/skin_store.h"
#include "modules/skin/testing/quiet_seams.h"
#include "modules/skin/testing/recording_loader.h"
#include "modules/skin/testing/recording_seams.h"
#include "outside/xmldom/document.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::skin::testing {

inline DocumentFactory inProcessDocuments() {
    return [](com::Ref<com::Object>& out) {
        out = com::Ref<com::Object>(com::makeRef<xmldom::Document>());
        return kit::Status::ok();
    };
}

// Writes a file by its Windows path (folders created).
inline void writeFile(std::string_view windowsPath, std::string_view bytes) {
    std::string folder = sys::folderOf(windowsPath);
    if (!folder.empty()) sys::createFolderTree(folder);
    ASSERT_TRUE(sys::writeFileAtomic(windowsPath, bytes.data(), bytes.size())) << windowsPath;
}
inline std::string readFile(std::string_view windowsPath) {
    auto b = sys::readWholeFile(windowsPath);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

class SkinFixture : public ::testing::Test {
  protected:
    // Which loader decodes the store's pictures: the real one, or one that records the calls.
    enum class Pictures { Linked, Recorded };
    explicit SkinFixture(Pictures pictures = Pictures::Linked)
        : events_(log_),
          hooks_(log_),
          store_(events_, hooks_,
                 pictures == Pictures::Linked ? static_cast<PictureLoader&>(linkedPictures_) : recordedPictures_) {
        store_.setDocumentFactory(inProcessDocuments());
        store_.AppPfad = "C:\\Prog";
    }

    // One application file with one scene "Main" whose description is `sceneXml`, read
    // through the application reader and the scene reader.
    void readScene(std::string_view sceneXml, std::string_view sceneAttributes = "") {
        writeFile("C:\\Prog\\data\\app.xml", "<APPLICATION TITLE=\"t\"/><SCENES><Main PATH=\"scenes\\main.xml\" " +
                                                 std::string(sceneAttributes) + "/></SCENES>");
        writeFile("C:\\Prog\\scenes\\main.xml", sceneXml);
        store_.ReadXmlApplicationFile("C:\\Prog\\data\\app.xml");
        store_.ReadXmlFile();
    }
    const SkinElement& element(std::string_view name) {
        const Long* i = store_.ButtonCollection.item(name);
        static const SkinElement none;
        return i ? store_.Buttons[static_cast<std::size_t>(*i)] : none;
    }
    const SkinBitmap& bitmap(std::string_view name) {
        const Long* i = store_.BitmapCollection.item(name);
        static const SkinBitmap none;
        return i ? store_.Bitmaps[static_cast<std::size_t>(*i)] : none;
    }

    sys::testing::ScopedTestRoot root_;
    CallLog log_;
    RecordingHostEvents events_;
    RecordingSceneHooks hooks_;
    LinkedPictureLoader linkedPictures_;
    RecordingPictureLoader recordedPictures_;
    SkinStore store_;
};

}  // namespace yx::skin::testing
