#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui/start/testing/recording_context.h"
#include "app/main/library_binding.h"
#include "app/main/tests/arranger_stand_in.h"
#include "app/main/tests/sample_list_stand_in.h"
#include "app/main/song_tables.h"
#include "app/song/library_state.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::app {
namespace {

class LibraryBindingTest : public sys::testing::TestRootFixture {
  protected:
    void SetUp() override {
        k.config.WindowsOrdner = "c:\\WINDOWS\\";
        k.config.YaxoOrdner = "c:\\Yaxo\\";
        k.config.BibliothekWurzel = "c:\\";
        // k owns the tables through adopt and also registers them in tableSet, so the binding and
        // the start reach the same SongTables; ctx points into them for the life of the fixture.
        SongTables& songTables = *k.adopt(std::make_unique<SongTables>(&k.parameterStores.MixParameter, k.config.ed));
        k.tableSet.put(songTables);
        songTables.create(k.config.ed);  // the start makes its tables before it opens the library
        sampleList = std::make_unique<testing::SampleListStandIn>(songTables.context());
        k.librarySvc.put(*k.adopt(libraryBinding(k, songTables, *sampleList, arranger, [](intptr_t) { return int32_t{0}; })));
        ctx = &songTables.context();
        ASSERT_NE(ctx, nullptr);
        ASSERT_TRUE(sys::createFolderTree("c:\\Yaxo\\zul\\"));
        ASSERT_TRUE(sys::createFolderTree("c:\\WINDOWS\\"));
    }
    // Builds the state file from a separate SongContext, so nothing in ctx changes until the
    // binding reads the file; entry 2000 carries values the tests look for after the load.
    void stateFile(const std::string& mix, const std::string& settings,
                   const std::string& dataFolder = "c:\\data\\") {
        song::SongContext source(k.config.ed);
        source.LibHeader.DatenOrdner = dataFolder;
        source.LibHeader.LetzterMix = mix;
        source.LibHeader.KitStempel2 = "stamp2";
        source.LibHeader.Einstellungen = settings;
        source.library.Name[2000] = "from the state file";
        source.library.Takte[2000] = 3;
        source.library.setLibraryState(2000, 2);
        ASSERT_TRUE(song::BibliothekSpeichern(source, "c:\\WINDOWS\\d_Yaxo3.inf"));
    }
    ui::RecordingStartContext k;
    testing::ArrangerStandIn arranger;
    std::unique_ptr<testing::SampleListStandIn> sampleList;
    song::SongContext* ctx = nullptr;
};

TEST_F(LibraryBindingTest, DataFolderAndStartMixFromTheStateFile) {
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\d_yaxo3\\");  // no state file yet
    stateFile("c:/mixes/a.mix", "");
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\data\\");
    // Only index 2 of the path is rewritten: "c:/mixes/a.mix" comes back as "c:\mixes/a.mix", and
    // the later slash stays.
    EXPECT_EQ(ctx->LibHeader.LetzterMix, "c:\\mixes/a.mix");
    EXPECT_EQ(ctx->LibHeader.KitStempel2, "stamp2");
    // A mapped drive's folder is taken as it stands; only the mix's third character changes.
    ASSERT_TRUE(sys::createFolderTree("c:\\drive_d\\"));
    ASSERT_TRUE(sys::mapDrive('d', *sys::toNative("c:\\drive_d\\"), sys::DriveType::Fixed));
    stateFile("c:/mix/a.mix", "", "d:\\data\\");
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "d:\\data\\");
    EXPECT_EQ(ctx->LibHeader.LetzterMix, "c:\\mix/a.mix");
    EXPECT_EQ(ctx->LibHeader.DatenOrdner, "d:\\data\\");
    sys::unmapDrive('d');
}

// The first start makes the data folder (the default one, or the state file's), so the
// Disk group's explorer shows it; a folder that is there keeps what it holds.
TEST_F(LibraryBindingTest, TheFirstStartMakesTheDataFolder) {
    ASSERT_FALSE(sys::folderExists("c:\\d_yaxo3\\"));
    // The first call makes the default folder; the second, on a folder that now holds song.mix,
    // must leave the file in place.
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\d_yaxo3\\");
    EXPECT_TRUE(sys::folderExists("c:\\d_yaxo3\\"));
    ASSERT_TRUE(sys::writeFileAtomic("c:\\d_yaxo3\\song.mix", "mix", 3));
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\d_yaxo3\\");
    EXPECT_TRUE(sys::fileExists("c:\\d_yaxo3\\song.mix")) << "the second start keeps what the folder holds";
    stateFile("c:/mixes/a.mix", "", "c:\\my songs\\yaxo\\");
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\my songs\\yaxo\\");
    EXPECT_TRUE(sys::folderExists("c:\\my songs\\yaxo\\"));
}

// A data folder the path service cannot map (an unknown drive) is not taken: the default
// stays, the rest of the state file is still read, and one debug-log line says why.
TEST_F(LibraryBindingTest, DataFolderThePathServiceCannotMapKeepsTheDefault) {
    sys::setDebugLog(true);
    // Drive q has no mapping, so this folder cannot be turned into a native path and must be
    // refused.
    stateFile("c:/mixes/a.mix", "", "q:\\data\\");
    EXPECT_EQ(k.librarySvc->DatenPfadSetzen(), "c:\\d_yaxo3\\");
    EXPECT_EQ(ctx->LibHeader.DatenOrdner, "c:\\d_yaxo3\\");
    EXPECT_EQ(ctx->LibHeader.LetzterMix, "c:\\mixes/a.mix");
    sys::setDebugLog(false);
    // The log is read from its file only after debug logging is switched off again.
    const auto bytes = sys::readWholeFile("c:\\log\\vdebug.txt");
    ASSERT_TRUE(bytes);
    const std::string log(bytes->begin(), bytes->end());
    EXPECT_NE(log.find("library: the data folder q:\\data\\ of the state file cannot be mapped; keeping c:\\d_yaxo3\\"),
              std::string::npos)
        << log;
}

TEST_F(LibraryBindingTest, StartLoadsOpensAndShutDownSaves) {
    // The state file holds "sts" at 4 and "keep" at "me", and the store starts with a different
    // default text. After the start the state file's entries are in the store, with "sts" one
    // higher.
    stateFile("", "sts#\xB0_#4%\xB0_%keep#\xB0_#me%\xB0_%");
    k.parameterStores.Einstellungen.setText("default#\xB0_#1%\xB0_%");
    ctx->TaktBreite = 40;
    ui::StartBibliothek(k, "aktiviere");
    EXPECT_EQ(ctx->library.Name[2000], "from the state file");
    // The expected 120 matches entry 2000's 3 Takte at the TaktBreite of 40 set above: 3 × 40.
    EXPECT_EQ(ctx->library.Breite[2000], 120);
    EXPECT_EQ(k.parameterStores.GetEinstellung("keep"), "me");
    EXPECT_EQ(k.parameterStores.GetEinstellung("sts"), "5");
    EXPECT_NE(ctx->Archive.HauptArchiv, 0);
    EXPECT_EQ(ctx->Archive.ZweitArchivPfad, "");
    EXPECT_TRUE(sys::fileExists("c:\\Yaxo\\zul\\rilo30"));

    // A setting made after the start must still reach the saved state file; the reload compares
    // the whole settings text.
    k.parameterStores.SetEinstellung("late", "1");
    k.librarySvc->ArchiveSchliessen();
    EXPECT_EQ(ctx->Archive.HauptArchiv, 0);
    k.librarySvc->BibliothekSpeichern("c:\\WINDOWS\\d_Yaxo3.inf");
    song::SongContext wieder(k.config.ed);
    song::BibliothekLaden(wieder, "c:\\WINDOWS\\d_Yaxo3.inf");
    EXPECT_EQ(wieder.LibHeader.Einstellungen, k.parameterStores.Einstellungen.text());
    EXPECT_EQ(wieder.library.Name[2000], "from the state file");
}

// The song's store is the program's store B: what a mix carries reaches playback, and what
// playback sets goes out with the next saved mix.
TEST_F(LibraryBindingTest, MixEntriesAndPlaybackShareOneStore) {
    ASSERT_TRUE(sys::createFolderTree("c:\\mix\\"));
    song::SongContext source(k.config.ed);
    source.Store->SetMixParameter("DrumEQ3", "75");
    source.Store->SetMixParameter("EQ3", "20");
    ASSERT_TRUE(song::MixDateiSchreiben(source, "c:\\mix\\in.mix", 0));

    // Set before the load, so reading 75 afterwards shows that the mix's entry replaced it in the
    // program's store.
    k.parameterStores.SetMixParameter("DrumEQ3", "10");  // from before the load
    ASSERT_TRUE(song::MixDateiLesen(*ctx, "c:\\mix\\in.mix", "c:\\d_yaxo3\\").reachedEnd);
    EXPECT_EQ(k.parameterStores.GetMixParameter("DrumEQ3"), "75");
    EXPECT_EQ(k.parameterStores.GetMixParameter("EQ3"), "20");
    EXPECT_EQ(k.parameterStores.sliderNumberOfMixParameter("DrumEQ3"), 75);

    // Values set through the program's store go out with the next mix written from ctx. Reading
    // that mix into a fresh context and its text into a separate ParameterStore shows all three
    // entries, including EQ3 carried over from the first mix.
    k.parameterStores.SetMixParameter("DrumEQ3", "40");
    k.parameterStores.SetMixParameter("Style", "2");
    ASSERT_TRUE(song::MixDateiSchreiben(*ctx, "c:\\mix\\out.mix", 0));
    song::SongContext saved(k.config.ed);
    ASSERT_TRUE(song::MixDateiLesen(saved, "c:\\mix\\out.mix", "c:\\d_yaxo3\\").reachedEnd);
    playback::ParameterStore store;
    store.setText(saved.Store->wholeText());
    EXPECT_EQ(store.Get("DrumEQ3"), "40");
    EXPECT_EQ(store.Get("Style"), "2");
    EXPECT_EQ(store.Get("EQ3"), "20");
}

}  // namespace
}  // namespace yx::app
