// The drums over a song player and recording fakes, in a fresh root with a temp folder and
// small pad sounds written as own-file samples; the drum recording over them, armed on the
// pad track.
#pragma once

#include <string>
#include <vector>

#include "app/drum_pads/drum_recording.h"
#include "app/drum_pads/drums.h"
#include "app/drum_pads/testing/recording_drum_hooks.h"
#include "app/drum_pads/testing/recording_pad_effects.h"
#include "app/playback/tests/fixture.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::drum_pads::test {

using namespace playback;
using playback::test::PlayerFixture;

struct DrumFixture : PlayerFixture {
    explicit DrumFixture(song::EditionKind art = song::EditionKind::Rilo3) : PlayerFixture(art) {
        root.writeNative("temp/keep", "");
        root.writeNative("waves/keep", "");
        drums.readTempNames();
    }

    // Pad `pad` plays library sample `n`, an own file holding `bytes`.
    void padSound(int pad, int32_t n, const std::string& bytes) {
        const std::string name = "waves/s" + std::to_string(n) + ".raw";
        root.writeNative(name, bytes);
        sample(n, 1);
        song.library.Pfad[size_t(n)] = "c:\\waves\\s" + std::to_string(n) + ".raw";
        song.PadTabelle[size_t(pad)].Sample = int16_t(n);
    }
    // The rendered file of pad `pad`, as bytes.
    std::string padFile(int pad) const {
        return root.readNative("temp/zul32p" + std::to_string(pad + 2) + ".tmp");
    }
    void effectSwitch(int pad, bool on) { stores.SetMixParameter("FX_" + std::to_string(pad - 1), on ? "1" : "0"); }

    sys::testing::ScopedTestRoot root;
    ParameterStores stores;
    RecordingDrumHooks drumHooks;
    RecordingPadEffects padEffects{f.callLog};
    Drums drums{song,
                stores,
                playState,
                {f.engine, padEffects, f.ui, f.songPage, f.drumWidgets},
                drumHooks.hooks(),
                [this]() -> SongPlayer& { return ab; }};
};

// n bytes of a decaying pattern (an odd n leaves a last half sample).
inline std::string padBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 37 + 11) & 0x7f);
    return s;
}

// The drum recording over the drums, with a recording on the pad track armed.
struct RecordingFixture : DrumFixture {
    explicit RecordingFixture(song::EditionKind art = song::EditionKind::Rilo3) : DrumFixture(art) {
        ab.armRecording({kPadTrack, 0, "", "", ""});
    }
    // A hit of `pad` at the engine's play time of `bytes` output bytes.
    void hitAtBytes(int pad, int64_t bytes) {
        f.engine.agetTime = int32_t(bytes * 5 / 882);
        rec.DrumRec(pad);
    }
    bool stepSet(int bar, int pad, int step) const {
        return (uint16_t(rec.DrumAufnahme(bar)[size_t(pad - 1)]) >> step) & 1;
    }
    int barsWithHits() const {
        int n = 0;
        for (int b = 0; b < kRecordedBars; ++b)
            for (int16_t m : rec.DrumAufnahme(b)) n += m != 0;
        return n;
    }
    fake::Desk desk{&f.callLog};
    RecordingNeighbours n{song, f.engine, f.songPage, f.ui, desk, f.drumWidgets};
    DrumRecording rec{drums, [this]() -> SongPlayer& { return ab; }, n};
};

}  // namespace yx::drum_pads::test
