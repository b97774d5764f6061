// File-backed registry. A hive file is line based:
//   YXREG 1
//   K <key path>
//   S <name> <string value>
//   D <name> <decimal value>
// Values belong to the key line above them. Fields are separated by one blank; every byte
// outside "!".."~", and "%" itself, is written as %XX, so any value bytes survive. Lines a
// reader does not understand are skipped: a damaged file loses those lines, not the hive.
#include "platform/sys/registry.h"

#include <array>
#include <charconv>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kit/text.h"
#include "platform/sys/files.h"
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

struct HiveData {
    bool loaded = false;
    std::string root;  // the configured root the hive was read under
    Key top;
};

struct Registry {
    std::mutex m;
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

void parse(std::string_view text, Key& top) {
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
            if (line != kHeader) return;  // not a hive file: start empty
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
}

// Callers hold registry().m.
HiveData& hiveLocked(Hive h) {
    HiveData& d = registry().hives[static_cast<size_t>(h)];
    std::string root = configuredRoot();
    if (!d.loaded || d.root != root) {
        d.top = Key{};
        if (auto bytes = readWholeFile(hivePath(h)))
            parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), d.top);
        d.root = root;
        d.loaded = true;
    }
    return d;
}

// Writes the hive; on failure the change is dropped by reading the file again.
bool saveLocked(Hive h, HiveData& d) {
    std::string text = std::string(kHeader) + "\n";
    serialise(d.top, "", text);
    createFolderTree("c:\\registry\\");
    if (writeFileAtomic(hivePath(h), text.data(), text.size())) return true;
    d.loaded = false;
    hiveLocked(h);
    return false;
}

template <class Fn>
auto withHive(Hive h, Fn fn) {
    std::lock_guard g(registry().m);
    return fn(hiveLocked(h));
}

bool setValue(Hive hive, std::string_view key, Value v) {
    return withHive(hive, [&](HiveData& d) {
        Key* k = create(d.top, key);
        k->values[kit::lcase(v.name)] = std::move(v);
        return saveLocked(hive, d);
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
    return withHive(hive, [&](HiveData& d) {
        if (find(d.top, key)) return true;
        create(d.top, key);
        return saveLocked(hive, d);
    });
}

bool regKeyExists(Hive hive, std::string_view key) {
    return withHive(hive, [&](HiveData& d) { return find(d.top, key) != nullptr; });
}

bool regDeleteKey(Hive hive, std::string_view key) {
    auto parts = splitKey(key);
    if (parts.empty()) return false;  // the hive itself stays
    return withHive(hive, [&](HiveData& d) {
        std::string parentPath;
        for (size_t i = 0; i + 1 < parts.size(); ++i) parentPath += parts[i] + "\\";
        Key* parent = find(d.top, parentPath);
        if (!parent || parent->subkeys.erase(kit::lcase(parts.back())) == 0) return false;
        return saveLocked(hive, d);
    });
}

bool regSetString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    Value v;
    v.name = name;
    v.type = RegType::String;
    v.text = value;
    return setValue(hive, key, std::move(v));
}

bool regSetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value) {
    Value v;
    v.name = name;
    v.type = RegType::Dword;
    v.number = value;
    return setValue(hive, key, std::move(v));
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
    return withHive(hive, [&](HiveData& d) {
        Key* k = find(d.top, key);
        if (!k || k->values.erase(kit::lcase(name)) == 0) return false;
        return saveLocked(hive, d);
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

void regReload() {
    std::lock_guard g(registry().m);
    for (auto& h : registry().hives) h.loaded = false;
}

}  // namespace yx::sys
