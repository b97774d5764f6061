// File-backed registry. A hive file is line based:
//   YXREG 1
//   K <key path>
//   S <name> <string value>
//   D <name> <decimal value>
// Values belong to the key line above them. Fields are separated by one blank; every byte
// outside "!".."~", and "%" itself, is written as %XX, so any value bytes survive. Lines a
// reader does not understand are skipped: a damaged file loses those lines, not the hive.
// A file that is not a hive at all (or cannot be read) is left alone: it reads as empty and
// every write to it fails until it is mended or removed.
//
// Several processes share the hive files (the program, the registration tool, a second
// instance). A write is a read-modify-write under an exclusive flock on "<hive>.lock" beside
// the hive: the file is read afresh, changed and put back through the atomic replace. Reads
// take no lock (the replace is atomic) and read the file again whenever its identity, size or
// times differ from those of the copy they hold.
//
// A change set (RegChangeSet) holds the process's registry lock and the hive's file lock from
// its start to its end: the hive is read once, the changes go to the copy in memory, and the
// end writes them with one atomic replace (one read and one write for a whole registration,
// instead of one of each per value).
#include "platform/sys/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::sys {

namespace {

struct Value {
    std::string name;
    RegType type = RegType::None;
    std::string text;
    uint32_t number = 0;
};

struct Key {
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
    std::map<std::string, Value> values;                  // by folded name
};

// What identifies the version of a hive file that was read.
struct Stamp {
    bool present = false;
    int error = 0;  // why stat failed when not present
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    bool operator==(const Stamp& o) const {
        return present == o.present && error == o.error && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// An exclusive advisory lock on the lock file beside a hive, held while it lives.
class HiveFileLock {
  public:
    explicit HiveFileLock(const std::string& lockPath) {
        fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        int r;
        do r = flock(fd_, LOCK_EX);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HiveFileLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    HiveFileLock(const HiveFileLock&) = delete;
    HiveFileLock& operator=(const HiveFileLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

struct HiveData {
    bool loaded = false;
    // The change sets open on this hive (all on the thread that holds Registry::m), the file
    // lock they hold, and whether the copy in memory has changes the file lacks.
    int openSets = 0;
    std::unique_ptr<HiveFileLock> setLock;
    bool setUsable = false;  // the set's start read the hive and holds its lock
    bool pending = false;
    std::string root;  // the configured root the hive was read under
    Stamp stamp;       // of the file the tree was read from
    kit::Status health;
    Key top;
};

struct Registry {
    std::recursive_mutex m;  // recursive: a change set holds it across the calls it gathers
    std::array<HiveData, 3> hives;
};

Registry& registry() {
    static Registry r;
    return r;
}

constexpr const char* kHeader = "YXREG 1";

std::string hivePath(Hive h) {
    return std::string("c:\\registry\\") + regHiveFileName(h);
}

std::vector<std::string> splitKey(std::string_view key) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i <= key.size()) {
        size_t j = key.find('\\', i);
        if (j == std::string_view::npos) j = key.size();
        if (j > i) out.emplace_back(key.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::string escape(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E || c == '%') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescape(std::string_view s) {
    auto hexv = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexv(s[i + 1]), lo = hexv(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

void serialise(const Key& k, const std::string& path, std::string& out) {
    out += "K " + escape(path) + "\n";
    for (const auto& [folded, v] : k.values) {
        if (v.type == RegType::String)
            out += "S " + escape(v.name) + " " + escape(v.text) + "\n";
        else
            out += "D " + escape(v.name) + " " + std::to_string(v.number) + "\n";
    }
    for (const auto& [folded, sub] : k.subkeys)
        serialise(*sub, path.empty() ? sub->name : path + "\\" + sub->name, out);
}

Key* find(Key& top, std::string_view key) {
    Key* k = &top;
    for (const auto& part : splitKey(key)) {
        auto it = k->subkeys.find(kit::lcase(part));
        if (it == k->subkeys.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

Key* create(Key& top, std::string_view key) {
    Key* k = &top;
    for (const auto& part : splitKey(key)) {
        auto& slot = k->subkeys[kit::lcase(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
        }
        k = slot.get();
    }
    return k;
}

// False when the text is not a hive at all (an empty text is an empty hive).
bool parse(std::string_view text, Key& top) {
    Key* cur = nullptr;
    size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view line = text.substr(i, j - i);
        i = j + 1;
        if (first) {
            first = false;
            if (line != kHeader) return false;
            continue;
        }
        const bool wellFormed = line.size() >= 2 && line[1] == ' ';
        if (!line.empty() && line[0] == 'K') {
            // A damaged key line drops the values under it rather than filing them elsewhere.
            auto path = wellFormed ? unescape(line.substr(2)) : std::nullopt;
            cur = path ? create(top, *path) : nullptr;
            continue;
        }
        if (!wellFormed) continue;
        std::string_view rest = line.substr(2);
        size_t sp = rest.find(' ');
        if (!cur || sp == std::string_view::npos) continue;
        auto name = unescape(rest.substr(0, sp));
        std::string_view field = rest.substr(sp + 1);
        if (!name) continue;
        Value v;
        v.name = *name;
        if (line[0] == 'S') {
            auto t = unescape(field);
            if (!t) continue;
            v.type = RegType::String;
            v.text = std::move(*t);
        } else if (line[0] == 'D') {
            auto r = std::from_chars(field.data(), field.data() + field.size(), v.number);
            if (r.ec != std::errc() || r.ptr != field.data() + field.size()) continue;
            v.type = RegType::Dword;
        } else {
            continue;
        }
        cur->values[kit::lcase(v.name)] = std::move(v);
    }
    return true;
}

std::string hiveNative(Hive h) {
    return toNative(hivePath(h)).value_or(std::string());
}

Stamp stampOf(const std::string& native) {
    Stamp s;
    struct stat st {};
    if (native.empty()) {
        s.error = ENOENT;
        return s;
    }
    if (stat(native.c_str(), &st) != 0) {
        s.error = errno;
        return s;
    }
    s.present = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

void reportDamage(Hive h, const HiveData& d) {
    debugLog(std::string("registry: hive ") + regHiveFileName(h) +
             " left untouched: " + std::string(d.health.reason()));
}

// Reads the hive file into d. Callers hold registry().m.
void load(Hive h, HiveData& d) {
    const std::string native = hiveNative(h);
    d.top = Key{};
    d.health = kit::Status::ok();
    d.root = configuredRoot();
    d.loaded = true;
    // The file may be replaced while it is read: read until it stands still.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Stamp before = stampOf(native);
        d.stamp = before;
        d.top = Key{};
        if (!before.present) {
            if (before.error == ENOENT || before.error == ENOTDIR) {
                d.health = kit::Status::ok();  // no hive yet: an empty one
            } else {
                d.health = kit::Status::failed(kRegHiveUnreadable);
            }
            return;
        }
        auto bytes = readWholeFile(hivePath(h));
        if (!(stampOf(native) == before)) continue;
        if (!bytes) {
            d.health = kit::Status::failed(kRegHiveUnreadable);
        } else if (!parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                          d.top)) {
            d.top = Key{};
            d.health = kit::Status::failed(kRegHiveDamaged);
        } else {
            d.health = kit::Status::ok();
        }
        if (d.health.isFailed()) reportDamage(h, d);
        return;
    }
    d.health = kit::Status::failed(kRegHiveUnreadable);
}

// The hive as it is on disk now (within a change set: with the set's changes). Callers hold
// registry().m.
HiveData& hiveLocked(Hive h) {
    HiveData& d = registry().hives[static_cast<size_t>(h)];
    if (d.openSets > 0) return d;  // no other process writes while the set holds the file lock
    if (!d.loaded || d.root != configuredRoot() || !(stampOf(hiveNative(h)) == d.stamp)) load(h, d);
    return d;
}

// What an edit did to the tree.
enum class Edit { Unchanged, Missing, Changed };

// Writes the copy in memory through the atomic replace. Callers hold registry().m and the
// hive's file lock.
bool saveHive(Hive h, HiveData& d) {
    std::string text = std::string(kHeader) + "\n";
    serialise(d.top, "", text);
    if (!writeFileAtomic(hivePath(h), text.data(), text.size())) {
        d.loaded = false;  // the changes are dropped: the next call reads the file again
        return false;
    }
    d.stamp = stampOf(hiveNative(h));
    return true;
}

// Takes the hive's file lock and reads the hive afresh under it; nullptr when the hive
// cannot be locked or read. Callers hold registry().m.
std::unique_ptr<HiveFileLock> lockAndLoad(Hive h, HiveData& d) {
    if (!createFolderTree("c:\\registry\\")) return nullptr;
    const std::string native = hiveNative(h);
    if (native.empty()) return nullptr;
    auto lock = std::make_unique<HiveFileLock>(native + ".lock");
    if (!lock->held()) return nullptr;
    load(h, d);  // always: another process may have written within the stamp's resolution
    if (d.health.isFailed()) return nullptr;
    return lock;
}

// Reads the hive afresh under the hive's file lock, applies edit and writes the result
// through the atomic replace. Within a change set the edit goes to the set's copy, which the
// set's end writes. True when the edit was Unchanged, or Changed and saved (or gathered).
template <class Fn>
bool modifyHive(Hive h, Fn edit) {
    std::lock_guard g(registry().m);
    HiveData& d = registry().hives[static_cast<size_t>(h)];
    if (d.openSets > 0) {
        if (!d.setUsable) return false;
        const Edit e = edit(d.top);
        if (e == Edit::Changed) d.pending = true;
        return e != Edit::Missing;
    }
    const auto lock = lockAndLoad(h, d);
    if (!lock) return false;
    const Edit e = edit(d.top);
    if (e != Edit::Changed) return e == Edit::Unchanged;
    return saveHive(h, d);
}

template <class Fn>
auto withHive(Hive h, Fn fn) {
    std::lock_guard g(registry().m);
    return fn(hiveLocked(h));
}

bool setValue(Hive hive, std::string_view key, const Value& v) {
    return modifyHive(hive, [&](Key& top) {
        Value& slot = create(top, key)->values[kit::lcase(v.name)];
        // The same value again (as a start that registers anew writes it) leaves the file be.
        if (slot.type == v.type && slot.name == v.name && slot.text == v.text && slot.number == v.number)
            return Edit::Unchanged;
        slot = v;
        return Edit::Changed;
    });
}

std::optional<Value> getValue(Hive hive, std::string_view key, std::string_view name) {
    return withHive(hive, [&](HiveData& d) -> std::optional<Value> {
        Key* k = find(d.top, key);
        if (!k) return std::nullopt;
        auto it = k->values.find(kit::lcase(name));
        if (it == k->values.end()) return std::nullopt;
        return it->second;
    });
}

}  // namespace

const char* regHiveFileName(Hive hive) {
    switch (hive) {
        case Hive::LocalMachine:
            return "HKLM";
        case Hive::CurrentUser:
            return "HKCU";
        case Hive::ClassesRoot:
            return "HKCR";
    }
    return "HKLM";
}

bool regCreateKey(Hive hive, std::string_view key) {
    {
        std::lock_guard g(registry().m);
        if (find(hiveLocked(hive).top, key)) return true;
    }
    return modifyHive(hive, [&](Key& top) {
        if (find(top, key)) return Edit::Unchanged;
        create(top, key);
        return Edit::Changed;
    });
}

bool regKeyExists(Hive hive, std::string_view key) {
    return withHive(hive, [&](HiveData& d) { return find(d.top, key) != nullptr; });
}

bool regDeleteKey(Hive hive, std::string_view key) {
    auto parts = splitKey(key);
    if (parts.empty()) return false;  // the hive itself stays
    std::string parentPath;
    for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath += parts[i] + "\\";
    return modifyHive(hive, [&](Key& top) {
        Key* parent = find(top, parentPath);
        if (!parent || parent->subkeys.erase(kit::lcase(parts.back())) == 0) return Edit::Missing;
        return Edit::Changed;
    });
}

bool regSetString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    Value v;
    v.name = name;
    v.type = RegType::String;
    v.text = value;
    return setValue(hive, key, v);
}

bool regSetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value) {
    Value v;
    v.name = name;
    v.type = RegType::Dword;
    v.number = value;
    return setValue(hive, key, v);
}

std::optional<std::string> regGetString(Hive hive, std::string_view key, std::string_view name) {
    auto v = getValue(hive, key, name);
    if (!v || v->type != RegType::String) return std::nullopt;
    return v->text;
}

std::optional<uint32_t> regGetDword(Hive hive, std::string_view key, std::string_view name) {
    auto v = getValue(hive, key, name);
    if (!v || v->type != RegType::Dword) return std::nullopt;
    return v->number;
}

RegType regValueType(Hive hive, std::string_view key, std::string_view name) {
    auto v = getValue(hive, key, name);
    return v ? v->type : RegType::None;
}

bool regDeleteValue(Hive hive, std::string_view key, std::string_view name) {
    return modifyHive(hive, [&](Key& top) {
        Key* k = find(top, key);
        if (!k || k->values.erase(kit::lcase(name)) == 0) return Edit::Missing;
        return Edit::Changed;
    });
}

std::vector<std::string> regSubkeys(Hive hive, std::string_view key) {
    return withHive(hive, [&](HiveData& d) {
        std::vector<std::string> out;
        if (Key* k = find(d.top, key))
            for (const auto& [folded, sub] : k->subkeys) out.push_back(sub->name);
        return out;
    });
}

std::vector<std::string> regValueNames(Hive hive, std::string_view key) {
    return withHive(hive, [&](HiveData& d) {
        std::vector<std::string> out;
        if (Key* k = find(d.top, key))
            for (const auto& [folded, v] : k->values) out.push_back(v.name);
        return out;
    });
}

kit::Status regHiveStatus(Hive hive) {
    return withHive(hive, [](HiveData& d) { return d.health; });
}

void regReload() {
    std::lock_guard g(registry().m);
    for (auto& h : registry().hives)
        if (h.openSets == 0) h.loaded = false;
}

RegChangeSet::RegChangeSet(Hive hive) : hive_(hive) {
    registry().m.lock();
    HiveData& d = registry().hives[static_cast<size_t>(hive)];
    if (d.openSets++ > 0) return;  // an outer set on this thread gathers these changes too
    d.pending = false;
    d.setLock = lockAndLoad(hive, d);
    d.setUsable = d.setLock != nullptr;
}

bool RegChangeSet::commit() {
    std::lock_guard g(registry().m);
    HiveData& d = registry().hives[static_cast<size_t>(hive_)];
    if (d.openSets > 1) return d.setUsable;  // the outermost set writes
    if (!d.setUsable) return false;
    if (!d.pending) return true;
    d.pending = false;
    if (saveHive(hive_, d)) return true;
    // Nothing of the set is kept: the file holds what it held, and so does the copy.
    load(hive_, d);
    return false;
}

RegChangeSet::~RegChangeSet() {
    (void)commit();
    HiveData& d = registry().hives[static_cast<size_t>(hive_)];
    if (--d.openSets == 0) {
        d.setLock.reset();
        d.setUsable = false;
    }
    registry().m.unlock();
}

}  // namespace yx::sys
