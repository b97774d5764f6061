/*
 * Downloads a web file into a folder, and fetches, checks and starts a signed online update, both
 * through one HttpObject. fetch drives each transfer: it starts a GET, keeps a modal window open
 * while pumping the object's events, and the Http1_ handlers set done_ or failed_ and close the
 * window. A transfer error, or a status outside 200-299, gets one restart. A downloaded file is
 * written to a ".part" file and then renamed to a free name. An update fetches the package name
 * plus ".sig" first, verifies its Ed25519 signature through libcrypto resolved at run time, checks
 * package, version and expiry, then fetches the package, compares its SHA-256 as read back from
 * disk, and runs it.
 */
#include "app/playback/download_form.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "app/core/bound_hooks.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::playback {

// The field order must match the name list passed to the library in the constructor, because
// calls() hands the resolved pointers out in that order.
struct SignatureLibrary::Calls {
    decltype(&::EVP_Digest) digest;
    decltype(&::EVP_sha256) sha256;
    decltype(&::EVP_PKEY_new_raw_public_key) newPublicKey;
    decltype(&::EVP_PKEY_free) freeKey;
    decltype(&::EVP_MD_CTX_new) newContext;
    decltype(&::EVP_MD_CTX_free) freeContext;
    decltype(&::EVP_DigestVerifyInit) verifyInit;
    decltype(&::EVP_DigestVerify) verify;
};

SignatureLibrary::SignatureLibrary(std::string fileName)
    : library_(std::move(fileName), {"EVP_Digest", "EVP_sha256", "EVP_PKEY_new_raw_public_key", "EVP_PKEY_free",
                                     "EVP_MD_CTX_new", "EVP_MD_CTX_free", "EVP_DigestVerifyInit", "EVP_DigestVerify"}) {}
SignatureLibrary::~SignatureLibrary() = default;

// One shared instance, created on first use; the library is only resolved when calls() is first
// asked.
SignatureLibrary& SignatureLibrary::system() {
    static SignatureLibrary library("libcrypto.so.3");
    return library;
}

// std::call_once makes the resolution happen a single time. When the library cannot be loaded,
// calls_ stays null, the failure is logged once, and every later call returns null without trying
// again.
const SignatureLibrary::Calls* SignatureLibrary::calls() {
    std::call_once(once_, [this] {
        void* const* f = library_.functions();
        if (!f) {
            sys::debugLog("update: no signature can be checked: " + library_.error());
            return;
        }
        size_t i = 0;
        // The pointer argument only selects the function type Fn; each call takes the next
        // resolved pointer and advances i.
        const auto next = [&]<class Fn>(Fn*) { return reinterpret_cast<Fn>(f[i++]); };
        Calls c{};
        c.digest = next(&c.digest);
        c.sha256 = next(&c.sha256);
        c.newPublicKey = next(&c.newPublicKey);
        c.freeKey = next(&c.freeKey);
        c.newContext = next(&c.newContext);
        c.freeContext = next(&c.freeContext);
        c.verifyInit = next(&c.verifyInit);
        c.verify = next(&c.verify);
        calls_ = std::make_unique<Calls>(c);
    });
    return calls_.get();
}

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

// A "%" followed by two hex digits becomes that byte; anything else, a malformed "%zz" included,
// is copied unchanged. For example "a%20b" gives "a b". The decoded name may contain separators,
// which webFileName checks afterwards.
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

// Letters, digits and "-_.~" pass unchanged; every other byte becomes "%" and two upper-case hex
// digits, so "my tool.bin" becomes "my%20tool.bin".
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

// Two hex digits per byte, in either case: "0aFF" gives {0x0a, 0xff}. An odd length or any non-hex
// character gives nullopt, and an empty string gives an empty vector.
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
    // When the write or the flush fails, the new file is deleted and nullopt is returned, so a
    // caller never gets a partial file. Empty bytes leave an empty file.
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

constexpr std::string_view kManifestFirstLine = "yaxo-update 1";
constexpr size_t kMaxSignatureFileBytes = 4096;
constexpr size_t kShaBytes = 32;
constexpr size_t kMaxVersionParts = 4, kMaxVersionDigits = 5;
constexpr uint32_t kMaxVersionPart = 65535;

// nullopt when libcrypto is unavailable or the digest is not exactly 32 bytes long.
std::optional<std::vector<uint8_t>> sha256Of(const std::vector<uint8_t>& data) {
    const SignatureLibrary::Calls* crypto = SignatureLibrary::system().calls();
    if (!crypto) return std::nullopt;
    std::vector<uint8_t> out(kShaBytes);
    unsigned int n = 0;
    if (crypto->digest(data.data(), data.size(), out.data(), &n, crypto->sha256(), nullptr) != 1 || n != kShaBytes)
        return std::nullopt;
    return out;
}

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970 (UTC); nullopt for any other form.
std::optional<int64_t> parseUtcTime(std::string_view t) {
    // Worked case: "1970-01-02T00:00:00Z" gives y 1969, era 4, yearOfEra 369, dayOfYear 307,
    // dayOfEra 135081, days 4*146097 + 135081 - 719468 = 1, and so 86400 seconds.
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    auto number = [&](size_t at, size_t digits) -> std::optional<int> {
        int v = 0;
        for (size_t i = at; i < at + digits; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // Days from the civil date (proleptic Gregorian calendar).
    const int y = *year - (*month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (*month + (*month > 2 ? -3 : 9)) + 2) / 5 + *day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = int64_t{era} * 146097 + dayOfEra - 719468;
    return days * 86400 + *hour * 3600 + *minute * 60 + *second;
}

// The next line of text at `at` without its LF; false when no LF ends it.
bool nextLine(std::string_view text, size_t& at, std::string_view& line) {
    // Text after the last LF is never returned, so a manifest's final line must also end with LF.
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// The value of "key value" when the line is exactly that and the value holds no control byte.
std::optional<std::string> field(std::string_view line, std::string_view key) {
    // A line holding only the key, or the key and a space, is refused, so a value is never empty.
    // "version 1.2" with key "version" gives "1.2".
    if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    const std::string_view value = line.substr(key.size() + 1);
    for (const char c : value)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) return std::nullopt;
    return std::string(value);
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

}  // namespace

// Accepts one to four dot-separated parts of one to five digits each, each at most 65535. "1.10.3"
// gives {1, 10, 3}, while "1..2", "1." and "1.2.3.4.5" give nullopt. Five digits cannot overflow
// uint32_t.
std::optional<std::vector<uint32_t>> parseVersion(std::string_view text) {
    std::vector<uint32_t> parts;
    size_t at = 0;
    while (true) {
        const size_t dot = text.find('.', at);
        const std::string_view part = text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        if (part.empty() || part.size() > kMaxVersionDigits || parts.size() == kMaxVersionParts) return std::nullopt;
        uint32_t v = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + static_cast<uint32_t>(c - '0');
        }
        if (v > kMaxVersionPart) return std::nullopt;
        parts.push_back(v);
        if (dot == std::string_view::npos) return parts;
        at = dot + 1;
    }
}

// Returns -1, 0 or 1. Missing parts count as 0, so "1.2" equals "1.2.0" and "1.2.1" is greater.
int compareVersions(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const uint32_t x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The file must be exactly six LF-terminated lines in this order: the first line, then package,
// version, expires, sha256 and signature, with nothing after them. The signature covers the bytes
// of the first five lines, their LFs included. Until the fields parse, check is returned as
// constructed. Once they parse the manifest is filled in, and the package, version and expiry
// refusals are only judged after the signature holds.
UpdateCheck checkUpdateSignature(const std::vector<uint8_t>& signatureFile, const UpdateSettings& s, int64_t now) {
    UpdateCheck check;
    if (signatureFile.size() > kMaxSignatureFileBytes) return check;
    const std::string_view text(reinterpret_cast<const char*>(signatureFile.data()), signatureFile.size());
    size_t at = 0;
    std::string_view line;
    if (!nextLine(text, at, line) || line != kManifestFirstLine) return check;
    UpdateManifest m;
    std::optional<std::string> package, version, expires, sha, signatureHex;
    if (!nextLine(text, at, line) || !(package = field(line, "package"))) return check;
    if (!nextLine(text, at, line) || !(version = field(line, "version"))) return check;
    if (!nextLine(text, at, line) || !(expires = field(line, "expires"))) return check;
    if (!nextLine(text, at, line) || !(sha = field(line, "sha256"))) return check;
    // at now points just past the sha256 line's LF, and that is where the signed message ends.
    const size_t signedBytes = at;
    if (!nextLine(text, at, line) || !(signatureHex = field(line, "signature")) || at != text.size()) return check;
    const std::optional<std::vector<uint8_t>> signature = hexBytes(*signatureHex);
    const std::optional<std::vector<uint8_t>> digest = hexBytes(*sha);
    const std::optional<std::vector<uint32_t>> offered = parseVersion(*version);
    const std::optional<int64_t> expiresAt = parseUtcTime(*expires);
    if (!signature || signature->size() != kSignatureBytes || !digest || digest->size() != kShaBytes || !offered ||
        !expiresAt)
        return check;
    m.package = *package;
    m.version = *version;
    m.expires = *expires;
    m.expiresAt = *expiresAt;
    m.sha256 = *digest;
    check.manifest = m;
    const std::vector<uint8_t> message(signatureFile.begin(), signatureFile.begin() + static_cast<ptrdiff_t>(signedBytes));
    if (!signatureValid(message, *signature, s.publicKeyHex)) {
        check.refusal = UpdateRefusal::BadSignature;
        return check;
    }
    // The checks run in order: package, then version, then expiry. A running version that does not
    // parse counts as NotNewer, and an expiry equal to now already counts as Expired.
    const std::optional<std::vector<uint32_t>> running = parseVersion(s.runningVersion);
    if (m.package != s.package)
        check.refusal = UpdateRefusal::OtherPackage;
    else if (!running || compareVersions(*offered, *running) <= 0)
        check.refusal = UpdateRefusal::NotNewer;
    else if (*expiresAt <= now)
        check.refusal = UpdateRefusal::Expired;
    else
        check.refusal = UpdateRefusal::None;
    return check;
}

// False also when libcrypto is unavailable, so an unverifiable package never matches.
bool packageMatches(const UpdateManifest& m, const std::vector<uint8_t>& package) {
    const std::optional<std::vector<uint8_t>> digest = sha256Of(package);
    return digest && *digest == m.sha256;
}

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

// When "a.wav" is taken it tries "a (2).wav" through "a (999).wav", and returns an empty string
// when all of them exist.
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

// Every rule must hold: host, package and key are non-empty; the key decodes to 32 bytes; the
// package has no separator, no "..", no leading dot, no ".exe" ending in any case and no control
// byte; the running version parses; the host has no "/", "\", "@" or space. package[0] is only
// read after the empty check.
bool updateConfigured(const UpdateSettings& s) {
    if (s.host.empty() || s.package.empty() || s.publicKeyHex.empty()) return false;
    const std::optional<std::vector<uint8_t>> key = hexBytes(s.publicKeyHex);
    if (!key || key->size() != kKeyBytes) return false;
    if (s.package.find_first_of("/\\") != std::string::npos || s.package.find("..") != std::string::npos ||
        s.package[0] == '.')
        return false;
    const std::string lower = kit::lowerAscii(s.package);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) return false;
    if (!parseVersion(s.runningVersion)) return false;
    for (const char c : s.package)
        if (static_cast<unsigned char>(c) <= ' ' && c != ' ') return false;
    return s.host.find_first_of("/\\@ ") == std::string::npos;
}

// The raw 32-byte Ed25519 key and the 64-byte signature are checked over the whole message in one
// pass, with no separate digest. The unique_ptrs free the key and the context on every return.
bool signatureValid(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature,
                    const std::string& publicKeyHex, SignatureLibrary& library) {
    const std::optional<std::vector<uint8_t>> key = hexBytes(publicKeyHex);
    if (!key || key->size() != kKeyBytes || signature.size() != kSignatureBytes) return false;
    const SignatureLibrary::Calls* crypto = library.calls();
    if (!crypto) return false;
    const std::unique_ptr<EVP_PKEY, decltype(crypto->freeKey)> pkey(
        crypto->newPublicKey(EVP_PKEY_ED25519, nullptr, key->data(), key->size()), crypto->freeKey);
    if (!pkey) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(crypto->freeContext)> ctx(crypto->newContext(), crypto->freeContext);
    if (!ctx || crypto->verifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return crypto->verify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

DownloadForm::DownloadForm(HttpObject& http, DownloadServices services, UpdateSettings settings, bool& updateOffer)
    : http_(http), s_(std::move(services)), settings_(std::move(settings)), UpdateAngebot(updateOffer) {
    // Each service is required, so a missing one is refused here rather than failing later during
    // a transfer.
    core::requireAll("DownloadServices", {{"playing", s_.playing},
                                          {"allStop", s_.allStop},
                                          {"text", s_.text},
                                          {"askYesNo", s_.askYesNo},
                                          {"run", s_.run},
                                          {"log", s_.log},
                                          {"tell", s_.tell},
                                          {"now", s_.now}});
    // The three handlers capture this, so the HTTP object's events reach this form for as long as
    // the object delivers them.
    http_.setEvents({[this](int64_t c, int64_t n) { Http1_Progress(c, n); },
                     [this](int32_t n, const std::string& d) { Http1_Error(n, d); }, [this] { Http1_State(); }});
    if (updateConfigured(settings_)) removeUpdateLeftovers();
}

// redirectHost_ is only set during runUpdate. When the object cannot restrict redirects to that
// host, nothing is started and the caller treats the transfer as failed.
bool DownloadForm::startTransfer() {
    http_.reset();
    http_.setAddress(quellpfad);
    if (!redirectHost_.empty() && !http_.keepRedirectsOn(redirectHost_)) {
        s_.log("download: the HTTP object cannot keep redirects on " + redirectHost_ + "; nothing fetched");
        return false;
    }
    http_.startGet();
    return true;
}

// The flags are cleared so that an earlier transfer's outcome cannot end this one. showModal
// blocks, calling deliverEvents every kDownloadPumpMs, until a handler calls Beenden or the user
// closes the window. Only done_ set by Http1_State marks success.
std::optional<std::vector<uint8_t>> DownloadForm::fetch(const std::string& address) {
    quellpfad = address;
    retried_ = false;
    failed_ = false;
    done_ = false;
    received_.clear();
    if (!startTransfer()) {
        failed_ = true;
        return std::nullopt;
    }
    s_.window.Starten("Download...");
    s_.window.SetProzent(0);
    s_.window.showModal(kDownloadPumpMs, [this] { http_.deliverEvents(); });
    if (!done_) {
        // The user closed the window, or the transfer was given up.
        http_.abort();
        // A failure that Http1_Error already logged is not logged again as a cancellation.
        if (!failed_) s_.log("download: cancelled " + address);
        failed_ = true;
        return std::nullopt;
    }
    return std::move(received_);
}

void DownloadForm::HttpDownloadStarten() {
    // Cleared first so that any failure leaves targetFile empty, which is what downloadFromWeb
    // returns.
    targetFile.clear();
    const std::string address = quellpfad;
    const std::optional<std::vector<uint8_t>> body = fetch(address);
    if (body) writeTarget(*body);
}

void DownloadForm::Http1_Progress(int64_t count, int64_t size) {
    if (s_.window.visible()) {
        // Adding 1 keeps a size of 0 from dividing by zero; count 50 of size 99 shows 0.5. When
        // the window was closed, the next progress event aborts the transfer.
        s_.window.SetProzent(static_cast<double>(count) / static_cast<double>(size + 1));
    } else {
        http_.abort();
    }
}

void DownloadForm::Http1_Error(int32_t number, const std::string& description) {
    // Events that arrive after the outcome is settled are ignored. The first error restarts the
    // same address once, and a second error fails, logs and closes the window.
    if (done_ || failed_) return;
    if (retried_) {
        failed_ = true;
        http_.abort();
        s_.log("download: " + quellpfad + " failed (" + std::to_string(number) + " " + description + ")");
        s_.window.Beenden();
        return;
    }
    retried_ = true;
    if (!startTransfer()) {
        failed_ = true;
        s_.window.Beenden();
    }
}

void DownloadForm::Http1_State() {
    // Acts only once state() reports 0 and nothing has settled the transfer yet.
    if (failed_ || done_ || http_.state() != 0) return;
    const int32_t status = http_.statusCode();
    // Only a success is the file: an error page is never written as the sound or the update.
    if (status < 200 || status > 299) {
        // Routing through Http1_Error gives a bad status the same single retry: a 404 is fetched
        // again, and a second 404 fails.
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
        s_.log("download: the address names no usable file: " + quellpfad);
        return false;
    }
    sys::createFolderTree(folder);
    sys::FileHandle h = 0;
    // The body first goes to a "~web" ".part" file in the target folder, so a partial write never
    // appears under the real name.
    const std::optional<std::string> part = sys::createFileIn(folder, "~web", ".part", &h);
    if (!part) {
        s_.log("download: cannot write into " + folder);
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
    // On any failure the part file is removed and the attempt is logged.
    sys::deleteFile(*part);
    s_.log("download: could not write " + name + " into " + folder);
    return false;
}

// Returns the path written, or an empty string on any failure.
std::string DownloadForm::downloadFromWeb(const std::string& url, const std::string& folder) {
    quellpfad = url;
    zielpfad = folder;
    HttpDownloadStarten();
    return targetFile;
}

// ---- the online update ----

std::string DownloadForm::updateAddress() const {
    // The package name is percent-encoded into the path, so "my tool.bin" is requested as
    // "/my%20tool.bin" on the host.
    return "https://" + settings_.host + "/" + percentEncode(settings_.package);
}

void DownloadForm::timerTick() {
    // Ticks are not counted while playing. The timer stops for good once the offer is gone or the
    // settings are unusable, and after kOfferTicks idle ticks the offer is made.
    if (!timerOn_) return;
    if (s_.playing()) return;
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
    // Cleared first, so each offer is handled at most once, even when the settings are unusable or
    // the user declines.
    UpdateAngebot = false;
    if (!updateConfigured(settings_)) {
        s_.log("update: no update host, package or key is configured");
        return;
    }
    s_.allStop();
    const std::string n = s_.text("M_PROGEND_TITLE");
    if (!s_.askYesNo("Download " + n + " Update?", n + " Online Update")) return;
    runUpdate();
}

void DownloadForm::refuseUpdate(const std::string& line, const std::string& message) {
    s_.log("update: " + line);
    // An empty message only logs; the user is told nothing.
    if (message.empty()) return;
    const std::string n = s_.text("M_PROGEND_TITLE");
    s_.tell(message + " Nothing was started.", n + " Online Update");
}

void DownloadForm::runUpdate() {
    const std::string address = updateAddress();
    // Both transfers keep their redirects on the update host, over https.
    redirectHost_ = settings_.host;
    struct EndRule {
        std::string& host;
        ~EndRule() { host.clear(); }
    } endRule{redirectHost_};

    // The signature is fetched and checked before the package, so the package is never downloaded
    // when the signature is refused.
    const std::optional<std::vector<uint8_t>> signature = fetch(address + ".sig");
    if (!signature) return refuseUpdate("no signature for the package could be fetched: nothing runs", "");
    const UpdateCheck check = checkUpdateSignature(*signature, settings_, s_.now());
    const UpdateManifest& m = check.manifest;
    // Malformed, BadSignature and OtherPackage share one message, and only the signed values
    // appear in the version and expiry messages.
    switch (check.refusal) {
        case UpdateRefusal::None: break;
        case UpdateRefusal::Malformed:
        case UpdateRefusal::BadSignature:
        case UpdateRefusal::OtherPackage:
            return refuseUpdate("the package's signature is not valid for the configured key and package: nothing runs",
                                "The update is not signed for this program.");
        case UpdateRefusal::NotNewer:
            return refuseUpdate("the package's version " + m.version + " is not above " + settings_.runningVersion +
                                    ": nothing runs",
                                "The update offers version " + m.version + ", which is not newer than this program (" +
                                    settings_.runningVersion + ").");
        case UpdateRefusal::Expired:
            return refuseUpdate("the package's signature expired at " + m.expires + ": nothing runs",
                                "The update's signature expired on " + m.expires + ".");
    }

    const std::optional<std::vector<uint8_t>> package = fetch(address);
    if (!package) return refuseUpdate("the package could not be downloaded", "");
    const auto [stem, ext] = stemAndExtension(settings_.package);
    // The stem and extension come from the package name, the same ones removeUpdateLeftovers
    // builds its match from.
    const std::optional<std::string> packagePath = writeTempFile(stem, ext, *package);
    if (!packagePath) return refuseUpdate("the package could not be written to the temp folder", "");
    // The destructor deletes the temp file on every return after this point, including after a
    // successful start.
    struct RemovePackage {
        const std::string& path;
        ~RemovePackage() { (void)sys::deleteFile(path); }
    } removePackage{*packagePath};
    // What runs is what was checked: the bytes are read back from the file itself.
    const std::optional<std::vector<uint8_t>> onDisk = sys::readWholeFile(*packagePath);
    if (!onDisk || !packageMatches(m, *onDisk))
        return refuseUpdate("the package is not the one its signature names (SHA-256 " + hexText(m.sha256) +
                                "): nothing runs",
                            "The update was changed on its way.");
    const std::optional<std::string> native = sys::toNative(*packagePath);
    // S_IRWXU gives the owner alone read, write and execute.
    if (!native || ::chmod(native->c_str(), S_IRWXU) != 0)
        return refuseUpdate("the package cannot be made executable", "");
    // Once started the program holds its own copy of the file: it is deleted at once.
    if (!s_.run(*native)) return refuseUpdate("the package did not start", "");
    s_.log("update: version " + m.version + " started");
}

// Deletes only files whose name is the stem, exactly eight lower-case hex digits and the
// extension, optionally followed by ".sig" in any case. For package "tool.bin", "toolab12cd34.bin"
// and "toolab12cd34.bin.sig" are removed, while "toolAB12CD34.bin" and "tool.bin" are kept. Each
// removal is logged.
void DownloadForm::removeUpdateLeftovers() {
    // The files an update writes: F's stem, 8 random hex digits, F's extension (and, from
    // earlier runs, the same with ".sig").
    const auto [stem, ext] = stemAndExtension(settings_.package);
    const std::string folder = sys::tempFolder();
    if (folder.empty()) return;
    for (const sys::DirEntry& e : sys::listFolder(folder + "*")) {
        if (!e.isFile()) continue;
        std::string_view name = e.name;
        if (sys::endsWithNoCase(name, ".sig")) name.remove_suffix(4);
        if (name.size() != stem.size() + 8 + ext.size() || name.substr(0, stem.size()) != stem ||
            name.substr(stem.size() + 8) != ext)
            continue;
        const std::string_view random = name.substr(stem.size(), 8);
        if (random.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
        if (sys::deleteFile(folder + e.name)) s_.log("update: removed the earlier run's " + e.name);
    }
}

}  // namespace yx::playback
