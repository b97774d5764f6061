// A small file-backed registry: the uninstall entry, the encoder's install path and the
// component registrations live here instead of the Windows registry.
//
// Each root hive is one text file under <root>/registry/ ("HKLM", "HKCU", "HKCR"), shared by
// every process on that root. Each change (or change set, below) reads the file afresh under
// an advisory lock on "<hive>.lock" and rewrites it with an atomic replace, so a crash never leaves half a hive
// and no process drops what another wrote; reads see other processes' changes. Key paths are "\"-separated
// ("Software\Microsoft\Windows\...") and compared without regard to case; a key keeps the case it was created
// with. Values are strings (REG_SZ, Windows-1252 bytes, any byte allowed) or 32-bit numbers (REG_DWORD); the
// empty name is the key's default value. All functions are thread-safe.
//
// A hive file that is not a hive (or cannot be read) is never overwritten: it reads as an
// empty hive, every change to it fails, and regHiveStatus says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/status.h"

namespace yx::sys {

enum class Hive { LocalMachine, CurrentUser, ClassesRoot };
enum class RegType { None, String, Dword };

// Creates the key and every missing key above it. True when the key exists afterwards.
bool regCreateKey(Hive hive, std::string_view key);
bool regKeyExists(Hive hive, std::string_view key);
// Deletes the key with all its subkeys and values. False when it did not exist.
bool regDeleteKey(Hive hive, std::string_view key);

// Setting a value creates its key. False when the hive cannot be saved (nothing changes).
bool regSetString(Hive hive, std::string_view key, std::string_view name, std::string_view value);
bool regSetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value);
// nullopt when the key or value is missing or the value has the other type.
std::optional<std::string> regGetString(Hive hive, std::string_view key, std::string_view name);
std::optional<uint32_t> regGetDword(Hive hive, std::string_view key, std::string_view name);
RegType regValueType(Hive hive, std::string_view key, std::string_view name);
bool regDeleteValue(Hive hive, std::string_view key, std::string_view name);

// Names of the direct subkeys and of the values, in case-insensitive order.
std::vector<std::string> regSubkeys(Hive hive, std::string_view key);
std::vector<std::string> regValueNames(Hive hive, std::string_view key);

// Why a hive's file is left alone: ok, kRegHiveDamaged or kRegHiveUnreadable.
inline constexpr std::string_view kRegHiveDamaged = "hive file is damaged";
inline constexpr std::string_view kRegHiveUnreadable = "hive file cannot be read";
kit::Status regHiveStatus(Hive hive);

// Forgets what was read, so the next call reads the hive files again (a hive that a change
// set holds keeps its copy).
void regReload();

// Gathers the changes this thread makes to one hive while it lives and writes them with one
// atomic replace of the hive file, when commit() is called or at its end: a registration
// writes its dozens of values at once, and a crash before the write leaves the hive as it
// was. Meanwhile the hive is locked against other processes' changes and the registry
// against this process's other threads, and reads on this thread see the set's changes. Sets
// may nest; the outermost one writes.
class RegChangeSet {
  public:
    explicit RegChangeSet(Hive hive);
    ~RegChangeSet();
    RegChangeSet(const RegChangeSet&) = delete;
    RegChangeSet& operator=(const RegChangeSet&) = delete;
    // Writes the changes gathered so far. False when the hive could not be read at the set's
    // start or the file could not be written: then none of the changes is kept.
    bool commit();

  private:
    Hive hive_;
};

// The hive file's name ("HKLM", "HKCU", "HKCR").
const char* regHiveFileName(Hive hive);

}  // namespace yx::sys
