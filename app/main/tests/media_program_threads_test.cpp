// The MP3 forms and the download form in the running program, headless on a copy of the
// stage: a WAV through the staged encoding front to an MP3 and back through the staged
// zul_kom, a tiny source refused, and a sound from a local server landing in "WEBWAVES\"
// through the registered HTTP object "DartWeb.dll"; the socket control is registered, too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/main/media_binding.h"
#include "app/main/playback_binding.h"
#include "app/main/windows_binding.h"
#include "app/main/tests/program_harness.h"
#include "app/main/tests/playback_reach.h"
#include "app/ui/start/start_context.h"
#include "outside/DartWeb/tests/local_http_server.h"
#include "platform/com/classes.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/wav/wav_header.h"

namespace yx::app {
namespace {

// Builds a canonical 44.1 kHz, 2-channel, 16-bit WAV holding a 440 Hz sine at 0.4 of full scale,
// with the same sample on both channels; frames counts samples per channel, so 4410 frames is a
// tenth of a second.
std::string toneWav(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double v = 0.4 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100);
        s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767));
    }
    // The data size is the sample count times two bytes: 4410 frames give 8820 samples, so 17640
    // data bytes follow the header.
    const wav::CanonicalHeader h = wav::canonicalHeader(wav::pcmFormat(44100, 2, 16), static_cast<uint32_t>(s.size() * 2));
    std::string file(h.begin(), h.end());
    file.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    return file;
}

// Filled inside the pass hook and checked only after the run returns; the failure flags start true
// so that a step never reached reads as failed.
struct Results {
    bool ran = false;
    bool encodeFailed = true, decodeFailed = true, tinyRefused = false;
    wav::HeaderInfo decoded;
    uint64_t decodedBytes = 0;
    std::string downloaded, downloadedBytes;
    // The component installation left both web components registered and creatable.
    bool webRegistered = false, socketCreated = false;
    // The encode ran inside the program's progress window, which closed when it ended.
    bool encodeShowedProgress = false;
};

TEST(MediaProgram, AnMp3RoundTripAndAWebSoundThroughTheRunningProgram) {
    testing::StageCopy stage;
    if (!stage.staged()) GTEST_SKIP() << "no stage in this build";
    ASSERT_TRUE(stage.copied()) << stage.root();
    // The debug log tells which HTTP object the download form took.
    std::ofstream(std::filesystem::path(stage.root()) / "Yaxo" / "Yaxo" / "yxlog") << "";
    dartweb::testing::LocalHttpServer server;
    ASSERT_NE(server.port(), 0);
    // The request below adds a query to this escaped path, and the checks expect the saved file to
    // be named "Kick 1.wav" and to hold exactly these bytes.
    server.answer("/drums/Kick%201.wav", dartweb::testing::Answer(200, toneWav(4410)));

    Results r;
    ProgramHooks hooks;
    WindowsBinding* windows = nullptr;
    hooks.windows.subscribe([&](WindowsBinding& w) { windows = &w; });
    hooks.everyPass.subscribe([&](ui::StartContext& k) {
        // The hook runs on every main-loop pass; it acts once, and only after audio is ready and
        // the media forms are made, with r.ran keeping later passes out.
        if (r.ran || !k.audio.AudioBereit) return;
        auto* binding = dynamic_cast<PlaybackBinding*>(&k.playbackServices.get());
        MediaForms* media = partsMade(binding) ? &reach(binding).media() : nullptr;
        if (!media) return;
        r.ran = true;
        const std::string folder = k.config.YaxoOrdner;
        const std::string wavIn = folder + "mediatest.wav", mp3 = folder + "mediatest.mp3",
                          wavOut = folder + "mediatest back.wav";
        // Two seconds of tone: 88200 frames, so 352800 data bytes, the lower bound checked on the
        // decoded file.
        const std::string wav = toneWav(2 * 44100);
        sys::writeFileAtomic(wavIn, wav.data(), wav.size());
        playback::Mp3Forms& forms = media->parts().mp3;
        forms.encode.StartFile(wavIn, mp3, 192, true);
        // The abort flag is read right after each StartFile, so each result reflects that run
        // alone.
        r.encodeFailed = forms.MP3Abbruch;
        // One progress scaling, with the window already closed, means the encode showed progress
        // and finished before StartFile returned.
        r.encodeShowedProgress = windows && windows->progress().scalings() == 1 && !windows->progress().open();
        forms.decode.StartFile(mp3, wavOut, true);
        r.decodeFailed = forms.MP3Abbruch;
        if (const auto bytes = sys::readWholeFile(wavOut)) {
            r.decoded = wav::readHeader(std::span<const uint8_t>(*bytes));
            r.decodedBytes = bytes->size();
        }
        // Four bytes with no header behind them; refusal counts only if the abort flag is set and
        // no MP3 was left behind.
        sys::writeFileAtomic(folder + "tiny.wav", "RIFF", 4);
        forms.encode.StartFile(folder + "tiny.wav", folder + "tiny.mp3", 192, true);
        r.tinyRefused = forms.MP3Abbruch && !sys::fileExists(folder + "tiny.mp3");

        r.webRegistered = com::findClass("DartWeb.Http").has_value();
        com::Ref<com::Object> socket;
        r.socketCreated = com::createObject("DartSock.Tcp", socket).isOk() && socket;
        // The socket object is only created to prove it can be; it is released before the download
        // starts.
        socket.reset();
        r.downloaded = media->download().downloadFromWeb(server.url("/drums/Kick%201.wav?take=2"), folder + "WEBWAVES\\");
        if (const auto bytes = sys::readWholeFile(r.downloaded)) r.downloadedBytes.assign(bytes->begin(), bytes->end());
        // Ending the program here lets stage.run return so the results can be checked.
        ui::Schluss(k);
    });
    EXPECT_EQ(stage.run(hooks), 0);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.encodeFailed);
    EXPECT_TRUE(r.encodeShowedProgress);
    EXPECT_FALSE(r.decodeFailed);
    ASSERT_EQ(r.decoded.status, wav::HeaderStatus::Ok);
    EXPECT_EQ(r.decoded.format, wav::pcmFormat(44100, 2, 16));
    // The decoded file holds nothing but the canonical header and its data.
    EXPECT_EQ(r.decoded.dataSize + wav::kCanonicalHeaderBytes, r.decodedBytes);
    EXPECT_GE(r.decoded.dataSize, 2u * 44100 * 4);
    // At most three MP3 frames of 1152 samples each may be added to the two seconds by encoder and
    // decoder padding: (88200 + 3456) × 4 bytes.
    EXPECT_LE(r.decoded.dataSize, (2u * 44100 + 3 * 1152) * 4);
    EXPECT_TRUE(r.tinyRefused);
    EXPECT_EQ(sys::fileNameOf(r.downloaded), "Kick 1.wav");
    EXPECT_EQ(r.downloadedBytes, toneWav(4410));
    EXPECT_TRUE(r.webRegistered);
    EXPECT_TRUE(r.socketCreated);
    const auto log = debugLogLines(stage);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("download: the HTTP object DartWeb.dll") != std::string::npos;
    })) << "the download went through the registered component";
}

}  // namespace
}  // namespace yx::app
