// The library's exports over its state.
#include <algorithm>
#include <cstring>

#include "dialogs/dlglib/dlglib.h"
#include "platform/filedialog/file_dialog.h"

namespace {

using namespace yx::dlglib;

// A null text becomes an empty string; any other text is cut to 255 characters.
std::string textOf(const char* text) { return text ? cutText(text) : std::string(); }

void copyOut(char* out, const std::string& text) {
    // A null out does nothing; otherwise out must hold the text plus its terminating NUL.
    if (!out) return;
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// Turns each single NUL of the result into '"' (in place, so a second call sees the same
// text) and gives the converted length.
size_t convertResult() {
    std::array<char, kResultSize>& r = state().DialogResult;
    size_t i = 0;
    // The scan stops at the first pair of NULs, so "dir\0a.wav\0b.wav\0\0" becomes dir"a.wav"b.wav
    // and the list's end is left as it was.
    while (i + 1 < kResultSize && !(r[i] == '\0' && r[i + 1] == '\0')) {
        if (r[i] == '\0') r[i] = '"';
        ++i;
    }
    // When no NUL pair was found, the last byte is forced to NUL so that strlen stays inside the
    // array.
    if (i + 1 >= kResultSize) r[kResultSize - 1] = '\0';
    return std::strlen(r.data());
}

}  // namespace

extern "C" {

int32_t SetDlgFont(const char* face, int32_t height, int32_t weight) {
    return setFont(face ? face : "", height, weight) ? 1 : 0;
}
void SetDlgDefaultFile(const char* text) { state().defaultFile = textOf(text); }
void GetDlgDefaultFile(char* out) { copyOut(out, state().defaultFile); }
int32_t SetLoadAutoPlay(int32_t on) { return state().autoPlay = on; }
int32_t GetLoadAutoPlay() { return state().autoPlay; }
int32_t SetSavePlusSave(int32_t on) { return state().savePlus = on; }
int32_t GetSavePlusSave() { return state().savePlus; }
int32_t DLG_SetKey(const char* key, const char* value) {
    if (!key) return 0;
    return setKey(key, value ? value : "");
}
const char* DoMixSaveDlg(intptr_t owner) { return mixSaveDialog(owner); }
const char* DoMixLoadDlg(intptr_t owner) { return mixLoadDialog(owner); }
const char* DoWaveImportDlg(intptr_t owner, int32_t singleSelect) { return waveImportDialog(owner, singleSelect); }
int32_t VB_CallBack(DlgPlayCallback routine) {
    state().PlayCallback = routine;
    return 1;
}
void DLG_GetResult(char* out) {
    convertResult();
    copyOut(out, state().DialogResult.data());
}
int32_t DLG_GetResultN(char* out, int32_t capacity) {
    // The returned length is always the full converted length, even when out is null or too small.
    const size_t n = convertResult();
    if (out && capacity > 0) {
        // At most capacity - 1 bytes are copied before the NUL: with n = 20 and capacity 8, out
        // gets 7 characters and 20 is returned.
        const size_t k = std::min(n, static_cast<size_t>(capacity) - 1);
        std::memcpy(out, state().DialogResult.data(), k);
        out[k] = '\0';
    }
    return static_cast<int32_t>(n);
}
const char* DoWaveExportDlg(intptr_t owner) { return waveExportDialog(owner); }
int32_t SetWaveExportSize(int32_t megabytes) { return state().waveExportSize = megabytes; }
// Only the low 8 bits are kept, so 0x101 is stored and returned as 1.
uint8_t SetDlgLargeFonts(int32_t on) { return state().largeFonts = static_cast<uint8_t>(on & 0xFF); }
void ERR_WriteNum(int32_t) {}
void SetMixComposerName(const char* text) { state().composerName = textOf(text); }
void GetMixComposerName(char* out) { copyOut(out, state().composerName); }
void SetMixSongName(const char* text) { state().songName = textOf(text); }
void GetMixSongName(char* out) { copyOut(out, state().songName); }
int32_t DLG_CloseExternal() {
    LibraryState& s = state();
    // endDialog is called only when a dialog kind is set and its panel is up. The kind is reset
    // whatever the outcome, and 1 is returned only when endDialog succeeded.
    const bool open = s.OpenDialogKind != kNone && s.openDialog != 0 && yx::filedialog::endDialog(s.openDialog, false);
    s.OpenDialogKind = kNone;
    return open ? 1 : 0;
}

}  // extern "C"
