#include "app/playback/download_form.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <memory>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::playback {

namespace {

constexpr size_t kMaxNameChars = 120;
constexpr size_t kMaxExtensionChars = 10;
constexpr int kMaxNameTries = 999;
constexpr size_t kKeyBytes = 32, kSignatureBytes = 64;
constexpr int32_t kTransferError = 12005;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string percentEncode(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 15]);
        }
    }
    return out;
}

bool allowedNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == ' ' || c == '-' ||
           c == '_' || c == '.' || c == '(' || c == ')';
}

// Splits at the last "." (no extension when there is none or it is the first character).
std::pair<std::string, std::string> stemAndExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

std::optional<std::vector<uint8_t>> hexBytes(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// The bytes in a new file created exclusively in the private temp folder; its path.
std::optional<std::string> writeTempFile(const std::string& stem, const std::string& ext,
                                         const std::vector<uint8_t>& bytes) {
    sys::FileHandle h = 0;
    const std::optional<std::string> path = sys::createTempFile(stem, ext, &h);
    if (!path) return std::nullopt;
    const bool ok = bytes.empty() ||
                    sys::fileWrite(h, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
    const bool flushed = sys::fileFlush(h);
    sys::fileClose(h);
    if (ok && flushed) return path;
    sys::deleteFile(*path);
    return std::nullopt;
}

}  // namespace

std::string webFileName(std::string_view url) {
    const size_t cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    const size_t slash = url.find_last_of("/\\");
    const std::string name = percentDecode(slash == std::string_view::npos ? url : url.substr(slash + 1));
    if (name.empty() || name[0] == '.' || name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return {};
    std::string clean = name;
    for (char& c : clean)
        if (!allowedNameChar(c)) c = '_';
    if (clean.size() > kMaxNameChars) {
        auto [stem, ext] = stemAndExtension(clean);
        if (ext.size() > kMaxExtensionChars) ext.clear();
        clean = stem.substr(0, kMaxNameChars - ext.size()) + ext;
    }
    return clean;
}

std::string freeFileName(const std::string& folder, const std::string& name) {
    const std::string base = sys::withTrailingBackslash(folder);
    if (!sys::fileExists(base + name)) return base + name;
    const auto [stem, ext] = stemAndExtension(name);
    for (int n = 2; n <= kMaxNameTries; ++n) {
        const std::string candidate = base + stem + " (" + std::to_string(n) + ")" + ext;
        if (!sys::fileExists(candidate)) return candidate;
    }
    return {};
}

bool updateConfigured(const UpdateSettings& s) {
    if (s.host.empty() || s.package.empty() || s.publicKeyHex.empty()) return false;
    const std::optional<std::vector<uint8_t>> key = hexBytes(s.publicKeyHex);
    if (!key || key->size() != kKeyBytes) return false;
    if (s.package.find_first_of("/\\") != std::string::npos || s.package.find("..") != std::string::npos ||
        s.package[0] == '.')
        return false;
    const std::string lower = [&] {
        std::string l = s.package;
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l;
    }();
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) return false;
    return s.host.find_first_of("/\\@ ") == std::string::npos;
}

bool signatureValid(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature,
                    const std::string& publicKeyHex) {
    const std::optional<std::vector<uint8_t>> key = hexBytes(publicKeyHex);
    if (!key || key->size() != kKeyBytes || signature.size() != kSignatureBytes) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), &EVP_PKEY_free);
    if (!pkey) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

DownloadForm::DownloadForm(HttpObject& http, DownloadServices services, UpdateSettings settings, bool& updateOffer)
    : http_(http), s_(std::move(services)), settings_(std::move(settings)), UpdateAngebot(updateOffer) {
    http_.setEvents({[this](int64_t c, int64_t n) { Http1_Progress(c, n); },
                     [this](int32_t n, const std::string& d) { Http1_Error(n, d); }, [this] { Http1_State(); }});
}

void DownloadForm::startTransfer() {
    http_.reset();
    http_.setAddress(quellpfad);
    http_.startGet();
}

std::optional<std::vector<uint8_t>> DownloadForm::fetch(const std::string& address) {
    quellpfad = address;
    retried_ = false;
    failed_ = false;
    done_ = false;
    received_.clear();
    startTransfer();
    s_.window.Starten("Download...");
    s_.window.SetProzent(0);
    s_.window.showModal(kDownloadPumpMs, [this] { http_.deliverEvents(); });
    if (!done_) {
        // The user closed the window, or the transfer was given up.
        http_.abort();
        if (!failed_ && s_.log) s_.log("download: cancelled " + address);
        failed_ = true;
        return std::nullopt;
    }
    return std::move(received_);
}

void DownloadForm::HttpDownloadStarten() {
    targetFile.clear();
    const std::string address = quellpfad;
    const std::optional<std::vector<uint8_t>> body = fetch(address);
    if (body) writeTarget(*body);
}

void DownloadForm::Http1_Progress(int64_t count, int64_t size) {
    if (s_.window.visible()) {
        s_.window.SetProzent(static_cast<double>(count) / static_cast<double>(size + 1));
    } else {
        http_.abort();
    }
}

void DownloadForm::Http1_Error(int32_t number, const std::string& description) {
    if (done_ || failed_) return;
    if (retried_) {
        failed_ = true;
        http_.abort();
        if (s_.log) s_.log("download: " + quellpfad + " failed (" + std::to_string(number) + " " + description + ")");
        s_.window.Beenden();
        return;
    }
    retried_ = true;
    startTransfer();
}

void DownloadForm::Http1_State() {
    if (failed_ || done_ || http_.state() != 0) return;
    const int32_t status = http_.statusCode();
    // Only a success is the file: an error page is never written as the sound or the update.
    if (status < 200 || status > 299) {
        Http1_Error(kTransferError, "HTTP status " + std::to_string(status));
        return;
    }
    received_ = http_.body();
    done_ = true;
    s_.window.Beenden();
}

bool DownloadForm::writeTarget(const std::vector<uint8_t>& body) {
    const std::string name = webFileName(quellpfad);
    const std::string folder = sys::withTrailingBackslash(zielpfad);
    if (name.empty()) {
        if (s_.log) s_.log("download: the address names no usable file: " + quellpfad);
        return false;
    }
    sys::createFolderTree(folder);
    sys::FileHandle h = 0;
    const std::optional<std::string> part = sys::createFileIn(folder, "~web", ".part", &h);
    if (!part) {
        if (s_.log) s_.log("download: cannot write into " + folder);
        return false;
    }
    const bool written = body.empty() || sys::fileWrite(h, body.data(), body.size()) == static_cast<int64_t>(body.size());
    const bool flushed = sys::fileFlush(h);
    sys::fileClose(h);
    if (written && flushed) {
        // Never over an existing file: a name taken meanwhile moves on to the next free one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string target = freeFileName(folder, name);
            if (target.empty()) break;
            if (sys::renameFile(*part, target, false)) {
                targetFile = target;
                return true;
            }
        }
    }
    sys::deleteFile(*part);
    if (s_.log) s_.log("download: could not write " + name + " into " + folder);
    return false;
}

std::string DownloadForm::downloadFromWeb(const std::string& url, const std::string& folder) {
    quellpfad = url;
    zielpfad = folder;
    HttpDownloadStarten();
    return targetFile;
}

// ---- the online update ----

std::string DownloadForm::updateAddress() const {
    return "https://" + settings_.host + "/" + percentEncode(settings_.package);
}

void DownloadForm::timerTick() {
    if (!timerOn_) return;
    if (s_.playing && s_.playing()) return;
    if (!UpdateAngebot || !updateConfigured(settings_)) {
        timerOn_ = false;
        return;
    }
    if (++ticks_ >= kOfferTicks) {
        timerOn_ = false;
        OnlineUpdate();
    }
}

void DownloadForm::OnlineUpdate() {
    if (!UpdateAngebot) return;
    UpdateAngebot = false;
    if (!updateConfigured(settings_)) {
        if (s_.log) s_.log("update: no update host, package or key is configured");
        return;
    }
    if (s_.allStop) s_.allStop();
    const std::string n = s_.text ? s_.text("M_PROGEND_TITLE") : std::string();
    if (!s_.askYesNo || !s_.askYesNo("Download " + n + " Update?", n + " Online Update")) return;
    runUpdate();
}

void DownloadForm::runUpdate() {
    const std::string address = updateAddress();
    const auto log = [this](const std::string& line) {
        if (s_.log) s_.log("update: " + line);
    };
    const std::optional<std::vector<uint8_t>> package = fetch(address);
    if (!package) return log("the package could not be downloaded");
    const std::optional<std::vector<uint8_t>> signature = fetch(address + ".sig");

    const auto [stem, ext] = stemAndExtension(settings_.package);
    const std::optional<std::string> packagePath = writeTempFile(stem, ext, *package);
    const std::optional<std::string> signaturePath =
        signature ? writeTempFile(stem, ext + ".sig", *signature) : std::nullopt;
    const auto removeBoth = [&] {
        if (packagePath) sys::deleteFile(*packagePath);
        if (signaturePath) sys::deleteFile(*signaturePath);
    };
    if (!packagePath || (signature && !signaturePath)) {
        removeBoth();
        return log("the package could not be written to the temp folder");
    }
    if (!signature) {
        removeBoth();
        return log("no signature for the package: nothing runs");
    }
    // What runs is what was checked: the bytes are read back from the file itself.
    const std::optional<std::vector<uint8_t>> onDisk = sys::readWholeFile(*packagePath);
    if (!onDisk || !signatureValid(*onDisk, *signature, settings_.publicKeyHex)) {
        removeBoth();
        return log("the package's signature is not valid for the configured key: nothing runs");
    }
    const std::optional<std::string> native = sys::toNative(*packagePath);
    if (!native || ::chmod(native->c_str(), S_IRWXU) != 0) {
        removeBoth();
        return log("the package cannot be made executable");
    }
    if (!s_.run || !s_.run(*native)) log("the package did not start");
}

}  // namespace yx::playback
