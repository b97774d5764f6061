// The tools' content of the program folder: the vocoder's carrier (a bright saw-tone chord)
// and modulator (a spoken phrase of our own), mono 16-bit 44100 Hz waves of 4 s, and the
// pages the web view shows (the offline page and the e-card pages for each size code).
//
// make_tool_content <stage root>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/samples/speech.h"
#include "platform/sound/wave_file.h"
#include "platform/sys/paths.h"

namespace {

constexpr uint32_t kRate = 44100;
// 44100 × 4 = 176400 frames.
constexpr size_t kFrames = kRate * 4;

// The output is always kFrames long: shorter input is padded with zeros and longer input is cut
// off. So an empty phrase becomes 4 s of silence. Each sample is clamped to ±1, and lrint rounds
// v·32767, so 0.5 gives 16384.
std::vector<int16_t> toPcm(const std::vector<float>& in) {
    std::vector<int16_t> out(kFrames, 0);
    for (size_t i = 0; i < kFrames && i < in.size(); ++i) {
        const float v = std::fmax(-1.0f, std::fmin(1.0f, in[i]));
        out[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
    }
    return out;
}

// A major chord of band-limited saw tones (additive, harmonics below 16 kHz), with short
// fades so the loop points do not click.
std::vector<float> sawChord() {
    std::vector<float> out(kFrames, 0.0f);
    const double roots[] = {130.81, 164.81, 196.00, 261.63};  // C3, E3, G3, C4
    for (double f : roots) {
        // The harmonic loop stops below 16 kHz. For C3 (130.81 Hz) that is h = 122 (15958.8 Hz),
        // since h = 123 would reach 16089.6. The 0.16/h amplitudes give each root a saw spectrum.
        for (int h = 1; f * h < 16000.0; ++h) {
            const double a = 0.16 / h;
            const double w = 2.0 * M_PI * f * h / kRate;
            for (size_t i = 0; i < kFrames; ++i) out[i] += static_cast<float>(a * std::sin(w * static_cast<double>(i)));
        }
    }
    // 441 frames (10 ms) are faded linearly at both ends; i = 0 zeroes the first and last sample.
    const size_t fade = kRate / 100;
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        out[i] *= g;
        out[kFrames - 1 - i] *= g;
    }
    return out;
}

std::vector<float> spokenPhrase() {
    std::string error;
    // If speech is not ready, the function returns empty and toPcm writes a silent modulator, so
    // the build still writes both waves.
    if (!yx::demo::speechReady(&error)) {
        std::fprintf(stderr, "make_tool_content: speech not ready (%s); the modulator stays silent\n", error.c_str());
        return {};
    }
    std::vector<float> s = yx::demo::speak("Welcome to the vocoder. Speak, and the chord sings along.", {});
    // Normalised to -3 dB.
    float peak = 0.0f;
    for (float v : s) peak = std::fmax(peak, std::fabs(v));
    // Scales the peak to 0.707 (about −3 dB). An all-silent result is left as it is, which avoids
    // a division by zero.
    if (peak > 0.0f)
        for (float& v : s) v *= 0.707f / peak;
    return s;
}

bool writeText(const std::filesystem::path& file, const std::string& text) {
    // Without an error_code, a folder that cannot be created throws filesystem_error instead of
    // returning false.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps the "\r\n" line ends that page writes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string page(const std::string& title, const std::vector<std::string>& paragraphs) {
    // The title goes into both <title> and <h1> without HTML escaping.
    std::string html = "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<h1>" + title + "</h1>\r\n";
    for (const std::string& p : paragraphs) html += "<p>" + p + "</p>\r\n";
    return html + "</body>\r\n</html>\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tool_content <stage root>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path program = root / "Yaxo" / "Yaxo";
    std::filesystem::create_directories(program);
    if (!yx::sys::configureRoot(root.string())) {
        std::fprintf(stderr, "make_tool_content: cannot use %s as drive C:\n", argv[1]);
        return 1;
    }
    const std::vector<int16_t> carrier = toPcm(sawChord());
    const std::vector<int16_t> modulator = toPcm(spokenPhrase());
    // Because of ||, the modulator is not written when the carrier fails.
    if (!yx::snd::saveWave("c:\\Yaxo\\Yaxo\\carrier.wav", carrier, kRate, 1) ||
        !yx::snd::saveWave("c:\\Yaxo\\Yaxo\\modulator.wav", modulator, kRate, 1)) {
        std::fprintf(stderr, "make_tool_content: cannot write the waves\n");
        return 1;
    }
    bool ok = writeText(program / "offline.htm",
                        page("Web sound archive", {"The web sound archive is not configured in this build.",
                                                   "Every sound of the demo library is on your disk: open the "
                                                   "sound list to browse it."}));
    const struct {
        const char* language;
        const char* title;
        const char* text;
    } cards[] = {
        {"en", "Sound card", "Send a mix of your own as a greeting: save it, then attach the mix file to a message."},
        {"de", "Klangkarte", "Schicken Sie einen eigenen Mix als Gru\xDF: speichern Sie ihn und h\xE4ngen Sie die "
                             "Mix-Datei an eine Nachricht an."},
    };
    // Two languages × five sizes give ten files, ec/<language>/card_<size>.html. Putting writeText
    // before && ok means that one failure does not stop the remaining files from being written.
    for (const auto& c : cards)
        for (const char* size : {"50", "62", "80", "90", "100"})
            ok = writeText(program / "ec" / c.language / (std::string("card_") + size + ".html"),
                           page(c.title, {c.text})) &&
                 ok;
    return ok ? 0 : 1;
}
