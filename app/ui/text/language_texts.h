// The program's language texts: the key table, the numbered text slots and the slot
// numbers of "r2inf", and the two passes over the language file that fill them at start-up
// (the first builds the key table and the slots, the second completes the key table, gives
// help texts to page elements and hands every dialog text to the dialog library).
//
// Texts are Windows-1252 bytes end to end. The language file lies in a folder the user can
// write to: every line of any length and any byte is taken as it is, and a slot number that
// does not name a slot of the table stores nothing.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/collection.h"

namespace yx::ui::text {

// The slot table holds slots 0..kLastSlot; "r2inf" may name 1..kLastSlot.
inline constexpr int kLastSlot = 300;
// The first pass offers entries to the key table while the shared counter is below this,
// the second pass while it is below kSecondPassLimit.
inline constexpr int kFirstPassLimit = 1200;
inline constexpr int kSecondPassLimit = 2200;
// "H_" keys give help only to elements 0..kLastHelpElement.
inline constexpr int kLastHelpElement = 1999;

// TextTabelle: TextSchluessel (key -> text, case-insensitive, the first entry wins),
// TextSlots (0..300; slot 2 is the program title) and SlotNummern (key -> slot number).
class TextTabelle {
  public:
    TextTabelle();

    // The key's text; empty when the key is missing.
    std::string Text(std::string_view key) const;
    bool hasKey(std::string_view key) const { return keys_.exists(key); }
    // Adds key -> text unless the key is present (the first entry wins); true when added.
    bool offer(std::string_view key, std::string text);
    long keyCount() const { return keys_.count(); }

    // The slot's text; empty outside 0..300.
    std::string Slot(int n) const;
    // Stores a slot; a number outside 0..300 stores nothing (false).
    bool setSlot(int n, std::string text);

    // The slot number "r2inf" gave the key.
    std::optional<double> slotNumber(std::string_view key) const;
    // Adds key -> number unless the key has one already.
    void addSlotNumber(std::string_view key, double n);

    // The counter of entries offered to the key table, shared by both passes.
    int offered() const { return offered_; }
    void countOffer() { ++offered_; }

  private:
    kit::KeyedCollection<std::string> keys_;
    std::array<std::string, kLastSlot + 1> slots_;
    kit::KeyedCollection<double> slotNumbers_;
    int offered_ = 0;
};

// The page elements the second pass gives "H_" help texts to (the element table).
class ElementNames {
  public:
    virtual ~ElementNames() = default;
    // The object number of the first element (in number order) whose Name equals name,
    // compared without regard to case; none when no element has it.
    virtual std::optional<int> elementNamed(std::string_view name) const = 0;
    // Sets the element's Hilfe.
    virtual void setHelpText(int element, std::string_view text) = 0;
};

// The dialog library's text table.
class DialogTexts {
  public:
    virtual ~DialogTexts() = default;
    virtual void DLG_SetKey(std::string_view key, std::string_view text) = 0;
};

// What the second pass hands its results to.
struct SecondPassTargets {
    ElementNames* elements = nullptr;  // none: help texts are dropped
    DialogTexts* dialogs = nullptr;    // none: dialog texts are dropped
    bool mp3Present = false;           // the MP3 libraries answered (ZusatzDllsPruefen)
};

// One entry of the language file: a key and its value.
struct LanguageEntry {
    std::string key, value;
};

// Reads the language file and "r2inf" into a TextTabelle.
class LanguageFileReader {
  public:
    explicit LanguageFileReader(TextTabelle& table) : table_(table) {}

    // "r2inf": pairs key, number until the end; an existing key keeps its first number.
    void readR2Inf(std::string_view bytes);
    // The passes over the file's bytes.
    void firstPass(std::string_view bytes);
    void secondPass(std::string_view bytes, const SecondPassTargets& targets);

    // The same over files by Windows path; a missing or unreadable file reads nothing.
    bool readR2InfFile(std::string_view windowsPath);
    bool firstPassFile(std::string_view windowsPath);
    bool secondPassFile(std::string_view windowsPath, const SecondPassTargets& targets);

    // The "DLG_" value adjustments of the second pass.
    static std::string adjustDialogText(std::string_view key, std::string_view value, bool mp3Present);

  private:
    void fillSlots(std::string_view key, std::string_view value);
    void storeSlot(double n, std::string text);

    TextTabelle& table_;
};

// A key line starts with "DLG_" or "DISK_" or has "_" as its second character (so "M_",
// "H_", "A_", "S_", "P_", "X_" and the like).
bool isKeyLine(std::string_view line);

// Splits the bytes into entries as a pass sees them, in file order: the first pass takes
// key lines as they stand, the second cuts them before "(" and trims keys and values.
void collectEntries(std::string_view bytes, int pass, const std::function<void(LanguageEntry&)>& each);

}  // namespace yx::ui::text
