// The download form fetching a 50 MB body from a local plain-HTTP server and writing it into
// "WEBWAVES\" (downloadFromWeb over the HTTP object, its events delivered by a progress
// window that ticks every millisecond), against a plain libcurl fetch of the same address
// into memory in the same run (ratio_to_reference, target <= 1.25). The written file is
// removed after each round, outside the timing.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/playback/download_form.h"
#include "app/playback/testing/progress_window_fake.h"
#include "app/playback/testing/recording_download_services.h"
#include "app/playback/web_http.h"
#include "bench/gui/bench_root.h"
#include "outside/DartWeb/tests/local_http_server.h"
#include "platform/sys/files.h"

namespace {

using namespace yx;

constexpr size_t kBodyBytes = 50u * 1024 * 1024;

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The reference: one plain GET into memory.
size_t plainFetch(const std::string& url) {
    std::string body;
    CURL* c = curl_easy_init();
    if (!c) return 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode r = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return r == CURLE_OK ? body.size() : 0;
}

void BM_DownloadFormRatio(benchmark::State& state) {
    bench::useTempRoot("yx-downloadbench", {"c:\\WEBWAVES\\"});
    dartweb::testing::LocalHttpServer server;
    server.answer("/big/loop.wav", dartweb::testing::Answer(200, std::string(kBodyBytes, 'b')));
    const std::string url = server.url("/big/loop.wav");

    playback::WebHttpObject http;
    playback::fakes::ScriptedProgressWindow window;
    window.beforeTick = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    window.maxTicks = 1000000;
    bool offer = false;
    playback::RecordingDownloadServices services;
    playback::DownloadForm form(http, services.services(window), {}, offer);

    using clock = std::chrono::steady_clock;
    double subject = 0, reference = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto t0 = clock::now();
        const std::string written = form.downloadFromWeb(url, "c:\\WEBWAVES\\");
        const auto t1 = clock::now();
        const size_t plain = plainFetch(url);
        const auto t2 = clock::now();
        if (written.empty() || sys::fileSizeOf(written).value_or(0) != kBodyBytes || plain != kBodyBytes) failed = true;
        if (!written.empty()) sys::deleteFile(written);
        const double s = std::chrono::duration<double>(t1 - t0).count();
        subject += s;
        reference += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(s);
    }
    if (failed) state.SkipWithError("a download failed or came out short");
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_op"] = n > 0 ? subject / n * 1000.0 : 0;
    state.counters["ref_ms_per_op"] = n > 0 ? reference / n * 1000.0 : 0;
    state.counters["ratio_to_reference"] = reference > 0 ? subject / reference : 0;
    state.counters["MB_per_s"] = subject > 0 ? n * kBodyBytes / subject / 1e6 : 0;
}
BENCHMARK(BM_DownloadFormRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
