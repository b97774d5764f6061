// The dialog library's exports: four file dialogs with panels of their own (mix save, mix
// load, wave import, wave export), the store of their texts, and the results the host reads
// back. Texts are NUL-terminated Windows-1252; window handles are the windows layer's.
//
// All exports run on the host's user-interface thread; one dialog is open at a time.
#pragma once

#include <cstdint>

#define ZUL98DB_API __attribute__((visibility("default")))

extern "C" {

// The host's preview routine: the full path of the file to play (at most 999 characters).
typedef void (*DlgPlayCallback)(const char* path);

ZUL98DB_API int32_t SetDlgFont(const char* face, int32_t height, int32_t weight);
ZUL98DB_API void SetDlgDefaultFile(const char* text);
ZUL98DB_API void GetDlgDefaultFile(char* out);  // at least 256 bytes
ZUL98DB_API int32_t SetLoadAutoPlay(int32_t on);
ZUL98DB_API int32_t GetLoadAutoPlay();
ZUL98DB_API int32_t SetSavePlusSave(int32_t on);
ZUL98DB_API int32_t GetSavePlusSave();
ZUL98DB_API int32_t DLG_SetKey(const char* key, const char* value);
ZUL98DB_API const char* DoMixSaveDlg(intptr_t owner);
ZUL98DB_API const char* DoMixLoadDlg(intptr_t owner);
ZUL98DB_API const char* DoWaveImportDlg(intptr_t owner, int32_t singleSelect);
ZUL98DB_API int32_t VB_CallBack(DlgPlayCallback routine);
// Copies the result with each single NUL turned into '"'; out holds at least 12240 bytes.
ZUL98DB_API void DLG_GetResult(char* out);
// The same into a buffer of `capacity` bytes: at most capacity - 1 bytes and a NUL.
// Returns the full length of the result.
ZUL98DB_API int32_t DLG_GetResultN(char* out, int32_t capacity);
ZUL98DB_API const char* DoWaveExportDlg(intptr_t owner);
ZUL98DB_API int32_t SetWaveExportSize(int32_t megabytes);
ZUL98DB_API uint8_t SetDlgLargeFonts(int32_t on);
ZUL98DB_API void ERR_WriteNum(int32_t code);
ZUL98DB_API void SetMixComposerName(const char* text);
ZUL98DB_API void GetMixComposerName(char* out);  // at least 256 bytes
ZUL98DB_API void SetMixSongName(const char* text);
ZUL98DB_API void GetMixSongName(char* out);  // at least 256 bytes
// Ends the dialog this library has open, as cancelled; 1 when one was open, else 0.
ZUL98DB_API int32_t DLG_CloseExternal();

}  // extern "C"
