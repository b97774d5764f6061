/*
 * Holds the replaceable message-box hook, which by default keeps the box as the last recorded one
 * and writes it to the debug log; showMessageBox always goes through whichever hook is current.
 */
#include "padfx/message_box.h"

#include "platform/sys/log.h"

namespace yx::padfx {

namespace {

// Only the default hook fills this; a plugged-in hook leaves it as it was.
std::optional<RecordedBox> gLastBox;

void recordAndLog(const std::string& caption, const std::string& text) {
    gLastBox = RecordedBox{caption, text};
    yx::sys::debugLog("beatfx message box [" + caption + "] " + text);
}

MessageBoxHook gHook = recordAndLog;

}  // namespace

// Null falls back to the default, so gHook is never null when showMessageBox calls it.
void setMessageBoxHook(MessageBoxHook hook) { gHook = hook ? hook : recordAndLog; }

void showMessageBox(const std::string& caption, const std::string& text) { gHook(caption, text); }

std::optional<RecordedBox> lastRecordedBox() { return gLastBox; }

void clearRecordedBox() { gLastBox.reset(); }

}  // namespace yx::padfx
