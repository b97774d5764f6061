// The diagnostic message box of the library. The box itself belongs to the windows layer;
// this seam lets it be plugged in. Until then (and in headless runs) the default records
// the last box and writes it to the debug log.
#pragma once

#include <optional>
#include <string>

namespace yx::padfx {

// Shows a modal box without owner window and with an OK button. Texts are Windows-1252.
using MessageBoxHook = void (*)(const std::string& caption, const std::string& text);

// nullptr restores the default.
void setMessageBoxHook(MessageBoxHook hook);
void showMessageBox(const std::string& caption, const std::string& text);

struct RecordedBox {
    std::string caption;
    std::string text;
};
// The last box the default hook recorded.
std::optional<RecordedBox> lastRecordedBox();
void clearRecordedBox();

}  // namespace yx::padfx
