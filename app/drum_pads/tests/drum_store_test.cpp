// Store B is one store: the mix reader fills the store the pad rendering reads, and a key
// set through the playback side is saved with the mix.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <memory>
#include <string>

#include "app/drum_pads/drums.h"
#include "app/drum_pads/testing/recording_drum_hooks.h"
#include "app/drum_pads/testing/recording_pad_effects.h"
#include "app/main/song_tables.h"
#include "app/playback/testing/fakes.h"
#include "app/ui/start/testing/recording_context.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "platform/sys/files.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::drum_pads {
namespace {

TEST(DrumStoreTest, ALoadedMixsPadSettingsAreWhatRenderingReadsAndSetKeysAreSaved) {
    sys::testing::ScopedTestRoot root;
    ui::RecordingStartContext k;
    app::SongTables& tables = *k.adopt(std::make_unique<app::SongTables>(&k.parameterStores.MixParameter, k.config.ed));
    tables.create(k.config.ed);  // as the start makes them, before anything reads a track
    k.tableSet.put(tables);
    song::SongContext& song = tables.context();
    auto& storeB = k.parameterStores;
    ASSERT_TRUE(sys::createFolderTree("c:\\mix\\"));
    root.writeNative("temp/keep", "");
    root.writeNative("waves/kick.raw", std::string(40, '\x11'));

    storeB.SetMixParameter("DrumEQ3", "75");
    storeB.SetMixParameter("FX_0", "1");
    ASSERT_TRUE(song::MixDateiSchreiben(song, "c:\\mix\\a.mix", 0));
    storeB.MixParameter.setText("");  // another song in between
    ASSERT_TRUE(song::MixDateiLesen(song, "c:\\mix\\a.mix", "c:\\data\\").reachedEnd);

    playback::fake::AllCalls f;
    core::CallLog padCalls;  // what the drums asked of the chain; the store test looks only at the store
    RecordingPadEffects padEffects{padCalls};
    RecordingDrumHooks hooks;
    // Only pads are rendered here: no song plays, so the drums never ask for the player.
    Drums drums{song,
                storeB,
                k.playbackState,
                {f.engine, padEffects, f.ui, f.songPage, f.drumWidgets},
                hooks.hooks(),
                []() -> playback::SongPlayer& { std::abort(); }};
    drums.readTempNames();
    song.library.Pfad[2000] = "c:\\waves\\kick.raw";
    song.library.setLibraryState(2000, 99);
    song.PadTabelle[1].Sample = 2000;
    drums.CalcDrum(1);
    const auto& calls = padEffects.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DPFX_EQ_SetBand(3,750)"), calls.end());

    storeB.SetMixParameter("DrumEQ4", "60");
    ASSERT_TRUE(song::MixDateiSchreiben(song, "c:\\mix\\a.mix", 0));
    storeB.MixParameter.setText("");
    ASSERT_TRUE(song::MixDateiLesen(song, "c:\\mix\\a.mix", "c:\\data\\").reachedEnd);
    EXPECT_EQ(storeB.GetMixParameter("DrumEQ4"), "60");
    EXPECT_EQ(storeB.GetMixParameter("DrumEQ3"), "75");
}

}  // namespace
}  // namespace yx::drum_pads
