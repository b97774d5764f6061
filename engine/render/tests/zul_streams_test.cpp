// Kept .zul streams: a sample decoded once and read by the tracks that play it again renders
// exactly what decoding every play renders (the reference loops decode every value), the
// dictionaries carry on as decoding leaves them, and a track whose codes differ from the
// kept ones decodes its own.
#include "engine/render/tests/render_fixture.h"

namespace yx::engine::testing {
namespace {

namespace sg = yx::samplegen;

struct Play {
    std::string file;
    int track = 0;
    int32_t start = 0, length = 0, skip = 0;
    int pan = 0;
};

class KeptStreams : public RenderTest {
protected:
    // The song exported in one go: every byte of the exported file, and how many values the
    // tracks read from kept streams.
    std::vector<uint8_t> exportSong(MixPath path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                                    const std::vector<Play>& plays, int32_t length, int64_t* keptRead = nullptr,
                                    int32_t* streamsKept = nullptr) {
        boot();
        r().setMixPath(path);
        for (const auto& [name, bytes] : files) platform.putFile(name, bytes);
        for (const Play& p : plays) {
            engine->setPan(p.track, p.pan);
            r().play(0, 0, 0, 0, 0, &stateFile, p.file, p.track, p.start, p.length, p.skip, 256);
        }
        r().seams().drumsPresent = [] { return true; };  // silent drum blocks pace the export
        EXPECT_EQ(r().exportFile("c:\\out.wav", length) & kStatusNoBuffers, 0);
        startTransport(length + 1000000);
        for (int i = 0; i < 20000 && r().exportedBytes() < length; ++i) step();
        EXPECT_EQ(r().exportedBytes(), length);
        r().exportFile("", 0);
        engine->runPass();
        if (keptRead) *keptRead = r().counters().keptValues.load();
        if (streamsKept) *streamsKept = r().counters().streamsKept.load();
        std::vector<uint8_t> out = platform.file("c:\\out.wav");
        engine->end();
        engine.reset();
        return out;
    }

    // Returns how many streams the tracks kept.
    int32_t expectSameSong(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                           const std::vector<Play>& plays, int32_t length, int64_t minimumKept) {
        const std::vector<uint8_t> reference = exportSong(MixPath::Reference, files, plays, length);
        int64_t kept = 0;
        int32_t streams = 0;
        const std::vector<uint8_t> block = exportSong(MixPath::Block, files, plays, length, &kept, &streams);
        EXPECT_EQ(block.size(), reference.size());
        if (block.size() != reference.size()) return streams;
        size_t differing = 0, first = block.size();
        for (size_t i = 0; i < block.size(); ++i) {
            if (block[i] == reference[i]) continue;
            ++differing;
            first = std::min(first, i);
        }
        EXPECT_EQ(differing, 0u) << "first at byte " << first;
        EXPECT_GE(kept, minimumKept) << "values read from kept streams";
        return streams;
    }
};

// One sample on many tracks and along one track: starts apart, skips into it (a skip reads
// what is kept, then leads), plays cut short, panned and centred, a track at the kept end
// leading while another reads behind it; and a second sample with the same codes under
// another name.
TEST_F(KeptStreams, RepeatedSamplesRenderWhatDecodingEveryPlayRenders) {
    const sg::Samples music = sg::musicLike(44100 * 3, 5);
    const sg::Samples loud = sg::square(44100, 90.0, 31000.0);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"c:\\a.zul", sg::makeZul(music, "a")},
        {"c:\\same.zul", sg::makeZul(music, "other text, same codes")},
        {"c:\\loud.zul", sg::makeZul(loud, "l")},
    };
    std::vector<Play> plays = {
        {"c:\\a.zul", 0, 0},
        {"c:\\a.zul", 1, 0, 0, 0, 200},
        {"c:\\same.zul", 2, 40000},
        {"c:\\a.zul", 3, 4000, 0, 300000},          // skips far into what is kept, then leads
        {"c:\\a.zul", 4, 8, 90004},                 // cut short
        {"c:\\a.zul", 4, 200000, 0, 0, 64},         // the same track again, panned
        {"c:\\a.zul", 4, 800000},
        {"c:\\loud.zul", 5, 0},
        {"c:\\loud.zul", 6, 0, 0, 0, 1},
        {"c:\\loud.zul", 7, 100, 0, 4000, 2},
        {"c:\\loud.zul", 7, 200100, 0, 0, 180},
    };
    expectSameSong(files, plays, 1400000, 300000);
}

// A track reads a kept sample (it defines entry 5 on the way), then plays a stream written
// outside the encoder's vocabulary that plays entry 5 without defining it: it hears the
// definition the kept sample left in its dictionary, as decoding would have left it.
TEST_F(KeptStreams, ADictionaryCarriesOnAsDecodingWouldHaveLeftIt) {
    sg::ZulStreamBuilder plain("p", 44100, 100);
    for (int i = 0; i < 3000; ++i) {
        plain.define(uint8_t(1 + i % 200), {uint8_t(100 + i % 50), uint8_t(140 + i % 30)});
        plain.play(uint8_t(1 + (i * 7) % 200 % (i % 200 + 1)));
        if (i % 40 == 0) plain.play(0);
    }
    plain.define(5, {200, 60});  // the definition the other stream will play
    plain.single(130);
    sg::ZulStreamBuilder reader("r", 44100, -300);
    for (int i = 0; i < 2000; ++i) reader.play(5).play(uint8_t(1 + i % 150));
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"c:\\plain.zul", plain.build()},
        {"c:\\reader.zul", reader.build()},
    };
    const std::vector<Play> plays = {
        {"c:\\plain.zul", 0, 0},        // leads: decodes and keeps
        {"c:\\plain.zul", 1, 0},        // reads what track 0 kept
        {"c:\\reader.zul", 1, 120000},  // then needs the dictionary it did not decode
        {"c:\\plain.zul", 2, 40000, 20000},  // cut short, the rest of its definitions pending
        {"c:\\reader.zul", 2, 100000},
    };
    expectSameSong(files, plays, 400000, 10000);
}

// Two samples of the same size that start with the same codes and differ near their end: the
// second one's track finds its codes are not the kept ones there and decodes its own.
TEST_F(KeptStreams, CodesThatDifferFromTheKeptOnesAreDecoded) {
    const std::vector<uint8_t> a = sg::makeZul(sg::musicLike(44100 * 2, 3), "x");
    std::vector<uint8_t> b = a;
    ZulHeader h;
    ASSERT_TRUE(zulParseHeader(a, h));
    // The last pair definition gets another second delta.
    size_t lastPair = 0;
    for (size_t p = h.codeOffset; p < a.size();) {
        const uint8_t c = a[p];
        if (c == 245) lastPair = p;
        p += c < 244 ? 1 : c == 255 ? 2 : size_t(c) - 241;
    }
    ASSERT_GT(lastPair, h.codeOffset + 1000);
    b[lastPair + 3] = uint8_t(b[lastPair + 3] == 100 ? 101 : 100);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"c:\a.zul", a},
        {"c:\b.zul", b},
    };
    const std::vector<Play> plays = {
        {"c:\a.zul", 0, 0},
        {"c:\b.zul", 1, 0},
        {"c:\a.zul", 2, 0},
    };
    expectSameSong(files, plays, 500000, 100000);
}

// A song with a sample of its own on most tracks: those are decoded as they play, and only
// the one sample two tracks share (and one a track plays twice) is kept; the song sounds
// as decoding every play makes it.
TEST_F(KeptStreams, OnlySamplesPlayedMoreThanOnceAreKept) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::vector<Play> plays;
    for (int t = 0; t < 6; ++t) {
        const std::string name = "c:\\own" + std::to_string(t) + ".zul";
        files.push_back({name, sg::makeZul(sg::musicLike(44100, uint32_t(20 + t)), "own")});
        plays.push_back({name, t, 0, 0, 0, t % 2 ? 128 : 40});
    }
    files.push_back({"c:\\both.zul", sg::makeZul(sg::musicLike(44100, 40), "both")});
    files.push_back({"c:\\twice.zul", sg::makeZul(sg::musicLike(22050, 41), "twice")});
    plays.push_back({"c:\\both.zul", 6, 0});
    plays.push_back({"c:\\both.zul", 7, 20000});
    plays.push_back({"c:\\twice.zul", 8, 0});
    plays.push_back({"c:\\twice.zul", 8, 150000});
    EXPECT_EQ(expectSameSong(files, plays, 400000, 40000), 2);
}

}  // namespace
}  // namespace yx::engine::testing
