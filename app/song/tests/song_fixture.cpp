/*
 * Gives each test a song context whose services are observed through an Environment, plus helpers
 * to fill library rows, write and read files, and check songs. newContext starts from
 * completeServices and then routes free space and mix deletion to env, so a test steers the free
 * space and counts deletions through env; env must outlive the context because the lambdas hold it
 * by reference. inStore and fromStore pass a song through the mix writer and reader in memory.
 * equalSongs clears, on copies, the fields a save does not keep, then compares field by field and
 * names the first difference.
 */
#include "app/song/tests/song_fixture.h"

#include "app/song/testing/complete_services.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::song::testing {

std::unique_ptr<SongContext> newContext(const Edition& ed, Environment& env) {
    auto ctx = std::make_unique<SongContext>(ed);
    ctx->svc = completeServices(&env.messageLog);
    ctx->svc.freeBytes = [&env](const std::string&) { return std::optional<uint64_t>(env.freeBytes); };
    ctx->svc.mixDelete = [&env] { ++env.mixDeleteCalls; };
    // setRow derives a row's Breite from this, so a four-bar row is 4 * 40 = 160 wide.
    ctx->TaktBreite = 40;
    return ctx;
}

void setRow(SongContext& ctx, int32_t nr, int16_t zustand, int32_t takte, std::string name, std::string name2) {
    ctx.library.Takte[nr] = takte;
    // Takte and Breite are set together; a test that wants a row hidden from the sample list sets
    // Breite to 0 afterwards, and Takte still gives the length.
    ctx.library.Breite[nr] = takte * ctx.TaktBreite;
    ctx.library.Name[nr] = std::move(name);
    ctx.library.Name2[nr] = std::move(name2);
    ctx.library.Gruppe[nr] = 1;
    ctx.library.setLibraryState(nr, zustand);
}

std::vector<uint8_t> readFile(const std::string& path) {
    // A missing file and an empty file both give an empty vector here.
    return sys::readWholeFile(path).value_or(std::vector<uint8_t>{});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The result of making the folder is not checked; a folder that could not be made shows up as
    // the failed write below, which names the path.
    sys::createFolderTree(sys::folderOf(path));
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test runs on
    // after the failure is recorded.
    ASSERT_TRUE(sys::writeFileAtomic(path, bytes.data(), bytes.size())) << path;
}

void writeFile(const std::string& path, const std::string& bytes) {
    writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> inStore(SongContext& ctx, int16_t mitSamples) {
    StoreSink s;
    // A failed write is recorded but does not stop the test; whatever bytes the sink holds are
    // still returned.
    EXPECT_TRUE(writeMixTo(ctx, s, mitSamples));
    return s.dataBytes;
}

ReadResult fromStore(SongContext& ctx, const std::vector<uint8_t>& bytes, std::string ordner) {
    StoreSource q(bytes);
    return MixDateiLesen(ctx, q, ordner);
}

::testing::AssertionResult equalSongs(const SongContext& a, const SongContext& b) {
    const Edition& ed = a.ed();
    // Tracks run from 0 to LetzteSpur inclusive.
    for (int32_t t = 0; t <= ed.LetzteSpur; ++t) {
        const Spur& x = a.Spuren[t];
        const Spur& y = b.Spuren[t];
        if (x.Anzahl != y.Anzahl)
            return ::testing::AssertionFailure() << "track " << t << " count " << x.Anzahl << " vs " << y.Anzahl;
        for (int32_t i = 0; i < x.Anzahl; ++i) {
            Platzierung p = x.Slots[i], q = y.Slots[i];
            // Markiert is cleared on both copies because a save does not keep the selection.
            p.Markiert = q.Markiert = false;
            if (!(p == q))
                return ::testing::AssertionFailure() << "track " << t << " slot " << i << " pos " << p.Pos << "/"
                                                     << q.Pos << " sample " << p.SampleNr << "/" << q.SampleNr;
        }
        // Only b's slot past its count is checked for the end mark -1, since b is usually the song
        // read back.
        if (y.Slots[y.Anzahl].Pos != -1) return ::testing::AssertionFailure() << "no sentinel on track " << t;
    }
    if (a.Header.Tempo != b.Header.Tempo) return ::testing::AssertionFailure() << "tempo";
    if (a.Header.Titel != b.Header.Titel || a.Header.Autor != b.Header.Autor)
        return ::testing::AssertionFailure() << "names '" << a.Header.Titel << "'/'" << b.Header.Titel << "' '"
                                             << a.Header.Autor << "'/'" << b.Header.Autor << "'";
    // Channels run from 0 to SpurenMax + 1 inclusive.
    for (int32_t n = 0; n <= ed.SpurenMax + 1; ++n)
        if (a.Header.Pan[n] != b.Header.Pan[n] || a.Header.Lautstaerke[n] != b.Header.Lautstaerke[n] ||
            a.Header.Mute[n] != b.Header.Mute[n] || a.Header.Solo[n] != b.Header.Solo[n])
            return ::testing::AssertionFailure() << "channel " << n;
    if (!(a.Drums == b.Drums)) return ::testing::AssertionFailure() << "drum settings";
    for (int i = 0; i < 18; ++i) {
        Pad p = a.PadTabelle[i], q = b.PadTabelle[i];
        // The path strings are cleared on both copies, as they are not kept by a save.
        p.RenderPath = q.RenderPath = p.Second = q.Second = "";
        // Gerendert is ignored only for pads 1..16; pads 0 and 17 must still agree.
        if (i >= 1 && i <= 16) p.Gerendert = q.Gerendert = 0;
        if (!(p == q)) return ::testing::AssertionFailure() << "pad " << i;
    }
    if (a.Store->wholeText() != b.Store->wholeText()) return ::testing::AssertionFailure() << "store text";
    return ::testing::AssertionSuccess();
}

}  // namespace yx::song::testing
