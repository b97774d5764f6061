// The front's job machine with recording backends: start codes, progress, quality, the
// loader, the configuration record, the unit log, stream jobs and stops.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "utils/mp3enc/tests/mp3enc_support.h"

namespace yx::mp3enc::test {
namespace {

// Waits (bounded) until the job has left the encoding state.
bool jobEnded(const Front& f) {
    return eventually([&f] {
        // Reads the shared state word, not progress, so a finished job and a failed one both end
        // the wait.
        const int32_t s = f.state();
        return s == kDone || s == kFailed;
    });
}

TEST_F(FrontTest, StartCodesFollowTheLoadAndJobState) {
    const std::string wav = path("in.wav");
    writeFile(wav, wavBytes({}));
    for (bool gogoKind : {true, false}) {
        SCOPED_TRACE(gogoKind ? "gogo-style" : "BladeEnc-style");
        Rig rig;
        if (gogoKind) rig.gogo = std::make_shared<FakeGogo>();
        rig.blade = std::make_shared<FakeBlade>();
        // The first frame or chunk blocks the worker until hold opens, so the job is sure to be
        // running when the second starts are tried.
        Gate hold;
        if (gogoKind) rig.gogo->onFrame = [&hold](int n) { if (n == 0) hold.arriveAndWait(); };
        else rig.blade->onChunk = [&hold](int n) { if (n == 0) hold.arriveAndWait(); };
        Front f(rig.env());

        // Before any load, both the start and progress answer kNoEncoder.
        EXPECT_EQ(f.startFile(wav.c_str(), path("out.mp3").c_str(), 128), kNoEncoder);
        EXPECT_EQ(f.progress(), kNoEncoder);
        ASSERT_EQ(f.loadEncoder(), 1);
        EXPECT_EQ(f.kind(), gogoKind ? kKindGogo : kKindBlade);
        EXPECT_EQ(f.progress(), kNotRunning);

        EXPECT_EQ(f.startFile(path("missing.wav").c_str(), path("out.mp3").c_str(), 128), kNoInput);
        EXPECT_EQ(f.result(), kNoInput);
        EXPECT_EQ(f.progress(), kNotRunning);  // a failed job: -10, the result tells why

        ASSERT_EQ(f.startFile(wav.c_str(), path("out.mp3").c_str(), 128), kSuccess);
        ASSERT_TRUE(hold.waitArrived());
        // While the held job runs, both kinds of start are refused with kBusy.
        EXPECT_EQ(f.startFile(wav.c_str(), path("out2.mp3").c_str(), 128), kBusy);
        EXPECT_EQ(f.startStream(wav.c_str(), path("out2.mp3").c_str(), 128), kBusy);
        hold.open();
        ASSERT_TRUE(jobEnded(f));
        EXPECT_EQ(f.progress(), 1000);
        EXPECT_EQ(f.result(), kSuccess);
        // stop on an ended job answers 0 and sets progress back to kNotRunning, but it keeps the
        // result.
        EXPECT_EQ(f.stop(), 0);
        EXPECT_EQ(f.progress(), kNotRunning);
        EXPECT_EQ(f.result(), kSuccess);
    }
}

TEST_F(FrontTest, WavFormatIsCheckedAndOnlyTheDataChunkIsEncoded) {
    Rig rig;
    rig.blade = std::make_shared<FakeBlade>();
    Front f(rig.env());
    ASSERT_EQ(f.loadEncoder(), 1);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t expected;
    };
    WavSpec eightBit;
    eightBit.bits = 8;
    WavSpec floats;
    floats.formatTag = 3;
    floats.bits = 32;
    const Case cases[] = {
        {"text.wav", "This is no wave file, only some text.\r\n", kNotWave},
        {"eight.wav", wavBytes(eightBit), kNotWave},
        {"float.wav", wavBytes(floats), kNotWave},
        {"short.wav", wavBytes({}).substr(0, 30), kNotWave},
        {"empty.wav", "", kNotWave},
    };
    for (const Case& c : cases) {
        writeFile(path(c.name), c.bytes);
        EXPECT_EQ(f.startFile(path(c.name).c_str(), path("out.mp3").c_str(), 128), c.expected) << c.name;
        EXPECT_EQ(f.stop(), 0);
    }

    WavSpec spec;
    spec.frames = 5000;
    // A LIST chunk in front of the data and another chunk after it; fed equal to the samples
    // proves that neither one reached the encoder.
    spec.listChunkBeforeData = true;
    spec.chunkAfterData = true;
    const auto samples = toneSamples(spec.frames, 2, 44100);
    writeFile(path("list.wav"), wavBytes(spec, &samples));
    ASSERT_EQ(f.startFile(path("list.wav").c_str(), path("out.mp3").c_str(), 128), kSuccess);
    ASSERT_TRUE(jobEnded(f));
    EXPECT_EQ(f.result(), kSuccess);
    EXPECT_EQ(rig.blade->fed, samples);
    // 5000 stereo frames × 2 samples × 2 bytes = 20000 processed bytes.
    EXPECT_EQ(f.processedWord(), static_cast<int32_t>(samples.size() * 2));
}

TEST_F(FrontTest, ProgressCountsConsumedBytesAndReaches1000OnlyAfterClose) {
    // A 10 MB input consumed 1 MB per frame.
    const std::string input = path("big.wav");
    {
        const sys::FileHandle h = sys::fileOpen(input, sys::kWrite, sys::kShareNone, sys::Disposition::CreateAlways);
        ASSERT_NE(h, 0);
        // Seeking to 10 MB and setting the end makes a file of 10485760 zero bytes, with no WAV
        // header; the fake coder accepts it.
        ASSERT_TRUE(sys::fileSeek(h, 10 << 20, sys::SeekFrom::Begin));
        ASSERT_TRUE(sys::fileSetEnd(h));
        sys::fileClose(h);
    }
    Rig rig;
    rig.gogo = std::make_shared<FakeGogo>();
    rig.gogo->bytesPerFrame = 1 << 20;
    rig.gogo->frames = 10;
    Gate half, closing;
    // The hook for frame index 5 runs after five frames (5 MB) are counted: 5/10 of the input, so
    // progress reads 500 per mille.
    rig.gogo->onFrame = [&half](int n) { if (n == 5) half.arriveAndWait(); };
    // All input is consumed by now, yet progress holds at 999 while the coder is closing and only
    // reaches 1000 after the close returns.
    rig.gogo->onClose = [&closing] { closing.arriveAndWait(); };
    Front f(rig.env());
    ASSERT_EQ(f.loadEncoder(), 1);
    ASSERT_EQ(f.startFile(input.c_str(), path("out.mp3").c_str(), 128), kSuccess);
    ASSERT_TRUE(half.waitArrived());
    EXPECT_EQ(f.progress(), 500);
    EXPECT_EQ(f.processedWord(), 5 << 20);
    half.open();
    ASSERT_TRUE(closing.waitArrived());
    EXPECT_EQ(f.progress(), 999);
    closing.open();
    ASSERT_TRUE(jobEnded(f));
    EXPECT_EQ(f.progress(), 1000);
    EXPECT_EQ(f.stop(), 0);
    EXPECT_EQ(f.progress(), kNotRunning);
}

TEST_F(FrontTest, WriteFailureEndsTheJobWithItsResult) {
    writeFile(path("in.wav"), wavBytes({}));
    struct Case {
        int status;
        int32_t result;
    };
    // A write error from the coder maps to kWriteError; any status the front does not know (99
    // here) maps to kEncoderError.
    for (const Case& c : {Case{gogo::kWriteError, kWriteError}, Case{99, kEncoderError}}) {
        Rig rig;
        rig.gogo = std::make_shared<FakeGogo>();
        rig.gogo->failAtFrame = 1;
        rig.gogo->failStatus = c.status;
        Front f(rig.env());
        ASSERT_EQ(f.loadEncoder(), 1);
        const int32_t start = f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 128);
        // The fake fails at frame 1 on the worker, which may happen before or after startFile
        // returns, so either code is accepted.
        EXPECT_TRUE(start == kSuccess || start == c.result);
        ASSERT_TRUE(jobEnded(f));
        EXPECT_EQ(f.progress(), kNotRunning);
        EXPECT_EQ(f.result(), c.result);
        // The coder is closed exactly once, even when the job fails.
        EXPECT_EQ(rig.gogo->closeCount, 1);
    }
}

TEST_F(FrontTest, DetectAnswersMapToStartCodes) {
    writeFile(path("in.wav"), wavBytes({}));
    struct Case {
        int detect;
        int32_t code;
    };
    for (const Case& c : {Case{gogo::kNoInput, kNoInput}, Case{gogo::kOutputFailed, kNoOutput},
                          Case{gogo::kFormatRejected, kNotWave}, Case{5, kEncoderError}}) {
        Rig rig;
        rig.gogo = std::make_shared<FakeGogo>();
        rig.gogo->detectResult = c.detect;
        Front f(rig.env());
        f.loadEncoder();
        EXPECT_EQ(f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 128), c.code) << c.detect;
        // Whatever detect answers, the start returns the mapped code and nothing is ever closed.
        EXPECT_EQ(rig.gogo->closeCount, 0);  // the job never got past the configuration
    }
}

TEST_F(FrontTest, ConfigurationSequenceAndQuality) {
    writeFile(path("in.wav"), wavBytes({}));
    // Each run builds a fresh front, makes it configure the fake coder for one file job at bitrate
    // 192, and returns the quality the front holds afterwards.
    auto run = [](Rig& rig, const std::function<void(Front&)>& setup) {
        rig.gogo = std::make_shared<FakeGogo>();
        Front f(rig.env());
        EXPECT_EQ(f.loadEncoder(), 1);
        setup(f);
        EXPECT_EQ(f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 192), kSuccess);
        EXPECT_TRUE(jobEnded(f));
        return f.quality();
    };
    Rig plain;
    EXPECT_EQ(run(plain, [](Front& f) {
                  f.setQuality(7);
                  f.setOutputFormat(32000, 3);
              }),
              0);
    std::vector<int> items;
    for (const auto& c : plain.gogo->configured) items.push_back(c.item);
    // The whole order of configured items is compared, repeats included, so any change in the
    // configuration sequence shows up here.
    EXPECT_EQ(items, (std::vector<int>{1, 2, 4, 13, 12, 11, 12, 3, 8, 9, 6, 3}));
    // Bitrate comes from startFile, and output rate and encode mode from setOutputFormat;
    // setQuality(7) alone leaves psycho at 0.
    EXPECT_EQ(plain.gogo->last(gogo::kItemBitrate), 192);
    EXPECT_EQ(plain.gogo->last(gogo::kItemPsycho), 0);
    EXPECT_EQ(plain.gogo->last(gogo::kItemOutputRate), 32000);
    EXPECT_EQ(plain.gogo->last(gogo::kItemEncodeMode), 3);

    Rig high;
    // Once setQuality(1) has raised the quality, a later setQuality(7) leaves it at 1.
    EXPECT_EQ(run(high, [](Front& f) {
                  f.setQuality(1);
                  f.setQuality(7);
              }),
              1);
    EXPECT_EQ(high.gogo->last(gogo::kItemPsycho), 1);

    Rig forced;
    // With the "encoqual" switch file present, the front reports quality as forced, and
    // setQuality(0) cannot bring psycho below 1.
    forced.switches = {"encoqual"};
    run(forced, [](Front& f) {
        EXPECT_TRUE(f.forcedQuality());
        f.setQuality(0);
    });
    EXPECT_EQ(forced.gogo->last(gogo::kItemPsycho), 1);
}

TEST_F(FrontTest, LoaderTriesGogoThenBladeAndKeepsWhatIsLoaded) {
    {
        Rig rig;
        rig.blade = std::make_shared<FakeBlade>();
        Front f(rig.env());
        EXPECT_EQ(f.loadEncoder(), 1);
        EXPECT_EQ(f.kind(), kKindBlade);
        EXPECT_TRUE(rig.errorLines.empty());
    }
    {
        Rig rig;
        rig.gogo = std::make_shared<FakeGogo>();
        rig.blade = std::make_shared<FakeBlade>();
        // An incomplete gogo entry is refused with the error line, never initialized, and the
        // loader falls through to the BladeEnc-style entry.
        Front f(rig.env(/*gogoComplete=*/false));
        EXPECT_EQ(f.loadEncoder(), 1);
        EXPECT_EQ(f.kind(), kKindBlade);
        EXPECT_EQ(rig.errorLines, std::vector<std::string>{"fail to read gogo.dll normally."});
        EXPECT_EQ(rig.gogo->initializeCount, 0);
    }
    {
        Rig rig;
        rig.blade = std::make_shared<FakeBlade>();
        Environment env = rig.env();
        Front f(env);
        ASSERT_EQ(f.loadEncoder(), 1);
        // After an unload, starts answer kNoEncoder until a new load, which picks the same entry
        // again.
        EXPECT_EQ(f.unloadEncoder(), 0);
        EXPECT_EQ(f.kind(), kKindNone);
        EXPECT_EQ(f.startFile("c:\\a.wav", "c:\\a.mp3", 128), kNoEncoder);
        ASSERT_EQ(f.loadEncoder(), 1);
        EXPECT_EQ(f.kind(), kKindBlade);
    }
    {
        // The gogo-style encoder is prepared anew by every load.
        Rig rig;
        rig.gogo = std::make_shared<FakeGogo>();
        Front f(rig.env());
        f.loadEncoder();
        f.setQuality(1);
        // Every load initializes the gogo-style coder again and sets quality back to 0, so
        // settings made before a reload are lost.
        f.loadEncoder();
        EXPECT_EQ(rig.gogo->initializeCount, 2);
        EXPECT_EQ(f.quality(), 0);
    }
    {
        Rig rig;
        Front f(rig.env());
        // With no entry present, the load answers 0 and starts keep answering kNoEncoder.
        EXPECT_EQ(f.loadEncoder(), 0);
        EXPECT_EQ(f.startFile("c:\\a.wav", "c:\\a.mp3", 128), kNoEncoder);
    }
}

TEST_F(FrontTest, LoadedEncoderStaysWhenItsEntryGoesAway) {
    Rig rig;
    rig.blade = std::make_shared<FakeBlade>();
    Environment env = rig.env();
    auto blade = rig.blade;
    int opened = 0;
    // Counts the calls to open, to show that a second load keeps the encoder that is already
    // loaded.
    env.backends.blade[0].open = [&opened, blade] {
        ++opened;
        return std::shared_ptr<lame_enc::Encoder>(blade);
    };
    Front f(env);
    ASSERT_EQ(f.loadEncoder(), 1);
    ASSERT_EQ(f.loadEncoder(), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.kind(), kKindBlade);
}

TEST_F(FrontTest, MonoWavGivesAMonoConfigurationRecord) {
    Rig rig;
    rig.blade = std::make_shared<FakeBlade>();
    Front f(rig.env());
    ASSERT_EQ(f.loadEncoder(), 1);
    WavSpec mono;
    mono.channels = 1;
    mono.rate = 22050;
    writeFile(path("mono.wav"), wavBytes(mono));
    ASSERT_EQ(f.startFile(path("mono.wav").c_str(), path("out.mp3").c_str(), 96), kSuccess);
    ASSERT_TRUE(jobEnded(f));
    const uint8_t* c = rig.blade->config;
    // For mono 22050 Hz at 96 kbit/s the record is checked byte by byte: four zero bytes, the rate
    // in host byte order, 3 at byte 8, the bitrate low byte first in bytes 9 and 10, and zeros in
    // bytes 11 to 26.
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
    uint32_t rate;
    std::memcpy(&rate, c + 4, 4);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(c[8], 3);
    EXPECT_EQ(c[9] | (c[10] << 8), 96);
    for (int i = 11; i < 27; ++i) EXPECT_EQ(c[i], 0) << i;
}

TEST_F(FrontTest, UnitLogFollowsTheLogSwitch) {
    writeFile(path("in.wav"), wavBytes({}));
    auto job = [](const std::optional<uint32_t>& flags) {
        Rig rig;
        rig.gogo = std::make_shared<FakeGogo>();
        rig.gogo->unitFlags = flags;
        Environment env = rig.env();
        // With switchFile cleared, the front looks for real switch files, so writeSwitch below
        // decides whether the log is written.
        env.switchFile = {};  // the real switch files in the program folder
        Front f(env);
        f.loadEncoder();
        EXPECT_EQ(f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 128), kSuccess);
        EXPECT_TRUE(jobEnded(f));
        return rig.gogo->last(gogo::kItemUnit10);
    };
    // The unit item is set from the unit flags whether or not a log is written; without the log
    // switch no CPU log file appears.
    EXPECT_EQ(job(0x0213u), 1);  // the MMX unit is switched on with or without the log
    EXPECT_FALSE(cpuLogExists());

    writeSwitch("log");
    EXPECT_EQ(job(0x0213u), 1);
    EXPECT_EQ(cpuLog(),
              "213\r\nCPU Flags ( fake 1.0 )\r\nx86 FPU\r\nIA-MMX\r\ncMOV\r\nAMD CPU\r\n->enable MMX\r\n");
    // With no unit flags the unit item stays 0, and the log holds only the selection error line.
    EXPECT_EQ(job(std::nullopt), 0);
    EXPECT_EQ(cpuLog(), "CPU selection error\r\n");
}

// ---- stream jobs ----

TEST_F(FrontTest, StreamJobNeedsTheGogoStyleEncoder) {
    Rig rig;
    rig.blade = std::make_shared<FakeBlade>();
    Front f(rig.env());
    f.loadEncoder();
    writeFile(path("in.wav"), wavBytes({}));
    // A stream job with only the BladeEnc-style encoder loaded is refused with kBusy.
    EXPECT_EQ(f.startStream(path("in.wav").c_str(), path("out.mp3").c_str(), 128), kBusy);
}

// A file that a test thread grows while the real encoder reads it.
TEST_F(FrontTest, StreamJobFollowsAGrowingFileUntilStopStream) {
    const auto samples = toneSamples(44100, 2, 44100);
    WavSpec spec;
    spec.frames = 44100;
    const std::string whole = wavBytes(spec, &samples);
    const std::string input = path("grow.wav");
    // Shared for reading and writing, so the encoder can open the file while this handle keeps
    // adding to it.
    const sys::FileHandle w = sys::fileOpen(input, sys::kWrite, sys::kShareReadWrite, sys::Disposition::CreateAlways);
    ASSERT_NE(w, 0);
    // Only the 44-byte header is written before the start; the samples follow in pieces.
    ASSERT_EQ(sys::fileWrite(w, whole.data(), 44), 44);

    Front f;  // the linked encoders
    ASSERT_EQ(f.loadEncoder(), 1);
    ASSERT_EQ(f.startStream(input.c_str(), path("grow.mp3").c_str(), 128), kSuccess);
    size_t written = 44;
    for (size_t piece : {10000u, 30000u, 50000u}) {
        ASSERT_EQ(sys::fileWrite(w, whole.data() + written, piece), static_cast<int64_t>(piece));
        written += piece;
        // The encoder takes whole frames of what is there and then waits for more.
        const int64_t frameBytes = 1152 * 4;
        const int64_t available = static_cast<int64_t>(written - 44);
        ASSERT_TRUE(eventually([&] { return f.processedWord() >= available / frameBytes * frameBytes; }));
        EXPECT_LE(f.processedWord(), available);
        EXPECT_EQ(f.state(), kEncoding);
        EXPECT_EQ(f.progress(), 500);
    }
    ASSERT_EQ(sys::fileWrite(w, whole.data() + written, whole.size() - written), static_cast<int64_t>(whole.size() - written));
    sys::fileClose(w);
    // A closed, complete file is not yet the end for a stream job; only stopStream marks the input
    // final.
    EXPECT_EQ(f.state(), kEncoding);  // everything is there, but the input is not final yet
    f.stopStream();
    ASSERT_TRUE(jobEnded(f));
    EXPECT_EQ(f.result(), kSuccess);
    EXPECT_EQ(f.progress(), 1000);
    // The last partial frame is padded with silence to a whole frame.
    EXPECT_GE(f.processedWord(), static_cast<int32_t>(samples.size() * 2));
    EXPECT_GT(sys::fileSizeOf(path("grow.mp3")).value_or(0), 10000u);
    EXPECT_EQ(f.stop(), 0);
}

TEST_F(FrontTest, StopDuringAStreamWaitEndsTheJobAsStopped) {
    const std::string whole = wavBytes({});
    const std::string input = path("wait.wav");
    // 1000 data bytes are less than one 4608-byte frame, so the worker waits with nothing
    // processed.
    writeFile(input, whole.substr(0, 44 + 1000));
    Front f;
    ASSERT_EQ(f.loadEncoder(), 1);
    ASSERT_EQ(f.startStream(input.c_str(), path("wait.mp3").c_str(), 128), kSuccess);
    ASSERT_TRUE(eventually([&] { return f.processedWord() == 0 && f.state() == kEncoding; }));
    EXPECT_EQ(f.stop(), 0);
    // A stop during that wait answers 0 and leaves kStopped as the result.
    EXPECT_EQ(f.result(), kStopped);
    EXPECT_EQ(f.progress(), kNotRunning);
    EXPECT_TRUE(sys::deleteFile(path("wait.mp3")));  // closed
}

std::atomic<int> gReaderCalls{0};
std::atomic<int> gReaderBudget{0};
// Hands out 0x11 bytes until the budget is spent and then 0, counting every call so a test can see
// whether the routine was used.
int32_t testReader(void* buffer, int32_t size) {
    ++gReaderCalls;
    const int32_t n = std::min(size, gReaderBudget.load());
    std::memset(buffer, 0x11, static_cast<size_t>(n));
    gReaderBudget -= n;
    return n;
}

TEST_F(FrontTest, StreamJobFromTheCallersReader) {
    // Three whole frames plus 100 bytes: 3 × 4608 + 100 = 13924.
    gReaderBudget = 3 * 4608 + 100;
    gReaderCalls = 0;
    Front f;
    ASSERT_EQ(f.loadEncoder(), 1);
    f.setReader(&testReader);
    // With a reader set, the empty source name is not opened; the data comes from testReader.
    ASSERT_EQ(f.startStream("", path("reader.mp3").c_str(), 128), kSuccess);
    ASSERT_TRUE(eventually([&] { return gReaderBudget == 0; }));
    EXPECT_EQ(f.state(), kEncoding);
    f.stopStream();
    ASSERT_TRUE(jobEnded(f));
    EXPECT_EQ(f.result(), kSuccess);
    // The trailing 100 bytes are padded into a fourth frame: 4 × 4608 = 18432.
    EXPECT_EQ(f.processedWord(), 4 * 4608);
    // The routine is forgotten with the job: the next stream job reads its named file.
    EXPECT_EQ(f.stop(), 0);
    const int before = gReaderCalls;
    // A missing named file gives kNoInput, and the unchanged call count shows the reader played no
    // part.
    EXPECT_EQ(f.startStream(path("nothing.wav").c_str(), path("reader2.mp3").c_str(), 128), kNoInput);
    EXPECT_EQ(gReaderCalls, before);
}

// ---- stops ----

TEST_F(FrontTest, StopMidEncodeClosesTheFileAndKeepsTheResult) {
    writeFile(path("in.wav"), wavBytes({}));
    Rig rig;
    rig.blade = std::make_shared<FakeBlade>();
    // The hook needs the front, which exists only after the rig's environment is built, so it
    // reaches it through this pointer.
    Front* front = nullptr;
    Gate inside;
    rig.blade->onChunk = [&](int n) {
        if (n != 1) return;
        inside.arriveAndWait();
        // Holding the worker until the stop is flagged makes it stop straight after chunk 1, so
        // exactly two chunks are fed.
        eventually([&] { return front->stopPending(); });
    };
    Front f(rig.env());
    front = &f;
    ASSERT_EQ(f.loadEncoder(), 1);
    ASSERT_EQ(f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 128), kSuccess);
    ASSERT_TRUE(inside.waitArrived());
    inside.open();
    // The worker ends within the bound, so stop answers 0, the file is closed and the result is
    // kStopped.
    EXPECT_EQ(f.stop(), 0);
    EXPECT_EQ(f.result(), kStopped);
    EXPECT_EQ(f.progress(), kNotRunning);
    EXPECT_EQ(rig.blade->chunks, 2);
    EXPECT_TRUE(rig.blade->closed);
    EXPECT_TRUE(sys::deleteFile(path("out.mp3")));  // no handle of ours holds it
    EXPECT_EQ(f.stop(), 0);  // nothing left to stop
}

// A gogo-style file job whose backend stops inside its first frame until `stall` opens,
// under the virtual clock, so the stop's bound passes when the test moves the clock.
class StalledJob : public FrontTest {
protected:
    void SetUp() override {
        writeFile(path("in.wav"), wavBytes({}));
        rig.gogo = std::make_shared<FakeGogo>();
        // The worker blocks in frame 0 for as long as the test keeps stall shut.
        rig.gogo->onFrame = [this](int n) { if (n == 0) stall.arriveAndWait(); };
    }
    void startStalled(Front& f) {
        ASSERT_EQ(f.loadEncoder(), 1);
        ASSERT_EQ(f.startFile(path("in.wav").c_str(), path("out.mp3").c_str(), 128), kSuccess);
        ASSERT_TRUE(stall.waitArrived());
    }

    Rig rig;
    Gate stall;
    sys::VirtualClock clock;
};

TEST_F(StalledJob, StalledBackendIsNotKilledAndBlocksStartsUntilItEnds) {
    Front f(rig.env());
    ASSERT_NO_FATAL_FAILURE(startStalled(f));

    // 1 is not a code stop can return; it marks that stop() has not returned yet.
    std::atomic<int32_t> stopCode{1};
    std::thread stopper([&] { stopCode = f.stop(); });
    // The stop is waiting on the virtual clock, so the bound passes only when the test advances
    // it.
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(kStopBoundMs - 1);
    EXPECT_EQ(stopCode, 1);  // still waiting
    clock.advance(1);
    stopper.join();
    EXPECT_EQ(stopCode, kStopped);
    EXPECT_EQ(f.result(), kStopped);
    // A stop that timed out returns kStopped, but the worker still runs, so new starts stay kBusy.
    EXPECT_EQ(f.startFile(path("in.wav").c_str(), path("out2.mp3").c_str(), 128), kBusy);

    stall.open();
    ASSERT_TRUE(eventually([&] { return rig.gogo->closeCount == 1; }));
    // Once the released worker has closed its coder, a later start succeeds; it is retried because
    // that worker may still be finishing.
    ASSERT_TRUE(eventually([&] { return f.startFile(path("in.wav").c_str(), path("out3.mp3").c_str(), 128) == kSuccess; }));
    ASSERT_TRUE(jobEnded(f));
    EXPECT_EQ(f.result(), kSuccess);
}

// The front goes while its worker is stuck inside the backend past the stop's bound: the
// destructor returns after the bound, and the worker, released later, ends its job on state
// it co-owns and then lets go of everything (the fake coder is ours alone again).
TEST_F(StalledJob, FrontDestroyedWhileTheBackendBlocksPastTheStopBound) {
    // Held in a unique_ptr so another thread can destroy the front while the worker is still
    // blocked.
    auto front = std::make_unique<Front>(rig.env());
    ASSERT_NO_FATAL_FAILURE(startStalled(*front));

    std::atomic<bool> destroyed{false};
    std::thread owner([&] {
        front.reset();
        destroyed = true;
    });
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(kStopBoundMs);
    EXPECT_TRUE(eventually([&] { return destroyed.load(); }));

    stall.open();
    owner.join();
    EXPECT_TRUE(eventually([&] { return rig.gogo->closeCount == 1; }));
    EXPECT_EQ(rig.gogo->frameCount, 1);  // the stop was seen before another frame
    // The worker co-owns the core and the coder; a use count of 1 shows it has let go of
    // everything once its job ended.
    EXPECT_TRUE(eventually([&] { return rig.gogo.use_count() == 1; }));
}

}  // namespace
}  // namespace yx::mp3enc::test
