// The update's signature file from the update server and the file name made from a web
// address, on arbitrary bytes. The signature file is read twice: as it came, and with its
// signed lines signed by the harness's own key, so the checks behind the signature (package,
// version, expiry) are reached too.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/playback/download_form.h"

namespace {

using namespace yx::playback;

struct HarnessKey {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free};
    std::string publicHex() const {
        unsigned char raw[32];
        size_t n = sizeof raw;
        if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &n) != 1) __builtin_trap();
        return hex(raw, n);
    }
    std::string sign(std::string_view message) const {
        unsigned char sig[64];
        size_t n = sizeof sig;
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
            EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1)
            __builtin_trap();
        return hex(sig, n);
    }
    static std::string hex(const unsigned char* p, size_t n) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (size_t i = 0; i < n; ++i) out += {digits[p[i] >> 4], digits[p[i] & 15]};
        return out;
    }
};

// The input up to the end of its fifth line: the part a signature covers.
std::string_view signedPart(std::string_view text) {
    size_t at = 0;
    for (int line = 0; line < 5; ++line) {
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return text;
        at = end + 1;
    }
    return text.substr(0, at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HarnessKey key;
    static const UpdateSettings settings{"updates.example", "yaxo-update.bin", key.publicHex(), "3.0.0"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const UpdateCheck asSent = checkUpdateSignature(std::vector<uint8_t>(data, data + size), settings, 1700000000);
    // Bytes nobody signed are never accepted.
    if (asSent.refusal == UpdateRefusal::None) __builtin_trap();

    const std::string_view message = signedPart(text);
    const std::string resigned = std::string(message) + "signature " + key.sign(message) + "\n";
    const UpdateCheck check =
        checkUpdateSignature(std::vector<uint8_t>(resigned.begin(), resigned.end()), settings, 1700000000);
    if (check.refusal == UpdateRefusal::None) {
        // An accepted file named this package, a newer version and an expiry still ahead.
        if (check.manifest.package != settings.package || check.manifest.expiresAt <= 1700000000 ||
            check.manifest.sha256.size() != 32)
            __builtin_trap();
        const auto offered = parseVersion(check.manifest.version);
        const auto running = parseVersion(settings.runningVersion);
        if (!offered || !running || compareVersions(*offered, *running) <= 0) __builtin_trap();
        (void)packageMatches(check.manifest, std::vector<uint8_t>(data, data + size));
    }

    // A name from a web address stays inside its folder: no separator, no leading dot.
    const std::string name = webFileName(text);
    if (!name.empty() && (name[0] == '.' || name.find_first_of("/\\:") != std::string::npos || name.size() > 120))
        __builtin_trap();
    if (const auto version = parseVersion(text)) (void)compareVersions(*version, {3, 0, 0});
    return 0;
}
