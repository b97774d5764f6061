// Exports of the audio engine library zul32d5 (flat functions, exported by name).
//
// Types: integers are 32-bit; addresses are pointer-sized (REffekt's value and result,
// RDrum's value, RpDrum's pointer, APlay's state word); file, device-context and brush
// handles are the small int32 handles of the platform layer. Texts are Windows-1252.
// Most results are the 16-bit EngineStatus sign-extended. Exports that touch the engine's
// buffers do nothing until AInit has succeeded; settings, the sorter and the file services
// work at any time.
#pragma once

#include <cstdint>

#include "engine/engine_api.h"

#if __has_include("engine/pictures/pictures.h")
#include "engine/pictures/pictures.h"
#define YX_ZUL32D5_PICTURES_DECLARED 1
#endif
#if __has_include("engine/stretch/stretcher.h")
#include "engine/stretch/stretcher.h"
#define YX_ZUL32D5_STRETCHER_DECLARED 1
#endif

extern "C" {

// ---- frame and transport ----
YX_ENGINE_API int32_t ATyp(int32_t code);
YX_ENGINE_API int32_t AInit(int32_t windowHandle);
YX_ENGINE_API int32_t AFenster(int32_t windowHandle);
YX_ENGINE_API int32_t ASetPfad(const char* folder);
YX_ENGINE_API int32_t AMitte(int32_t track, int32_t pan);
YX_ENGINE_API int32_t AStart(int32_t renderLimit);
YX_ENGINE_API int32_t AStop();
YX_ENGINE_API int32_t APos(int32_t renderLimit);
YX_ENGINE_API int32_t AExit();
YX_ENGINE_API int32_t AEnd();

// ---- play events, renderer, direct voices ----
YX_ENGINE_API int32_t APlay(int32_t sampleId, int32_t handle, int32_t alternateHandle, int32_t dataLength,
                            int32_t dataOffset, int16_t* stateWord, const char* fileName, int32_t track,
                            int32_t start, int32_t length, int32_t skip, int32_t volume);
YX_ENGINE_API int32_t RTimer();
YX_ENGINE_API int32_t AGetTime(int32_t voice);
YX_ENGINE_API int32_t AExport(const char* fileName, int32_t length);
YX_ENGINE_API int32_t DStart(int32_t voice);
YX_ENGINE_API int32_t DCloseAll();
YX_ENGINE_API int32_t DGetZeit(int32_t voice);
YX_ENGINE_API int32_t DPlayFile(const char* fileName, int32_t mode, int32_t voice);
YX_ENGINE_API int32_t DPlayFileCheck(int32_t voice);
YX_ENGINE_API int32_t DPlayFileClose(int32_t voice);
YX_ENGINE_API int32_t DPlayUpdate();
YX_ENGINE_API int32_t ASetPitch(int32_t offset);
YX_ENGINE_API int32_t ASetFader(int32_t ignored, int32_t level);

// ---- small services ----
YX_ENGINE_API int32_t ASortInit();
YX_ENGINE_API int32_t ASortIn(const char* text);
YX_ENGINE_API int32_t ASortStart();
YX_ENGINE_API int32_t ASortStart2();
YX_ENGINE_API int32_t ASortOut();
YX_ENGINE_API int32_t AWaveDauer(const char* fileName);
YX_ENGINE_API int32_t BWaveDauer(int32_t handle, int32_t offset, int32_t length);
YX_ENGINE_API int32_t AGetFree(int32_t drive);
YX_ENGINE_API int32_t Extra();
YX_ENGINE_API int32_t ExtraAus();
YX_ENGINE_API int32_t ARegUnIn(const char* uninstallCommand, const char* displayName);
YX_ENGINE_API int32_t ARegDelete();
YX_ENGINE_API int32_t PInit();
YX_ENGINE_API int32_t PStart();
YX_ENGINE_API int32_t PPlay(const char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                            int32_t volume);
YX_ENGINE_API int32_t PStop();
YX_ENGINE_API int32_t PClose();
YX_ENGINE_API int32_t ANummer();
YX_ENGINE_API int32_t ABilder(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
YX_ENGINE_API int32_t ABildpos(int32_t ignored);
YX_ENGINE_API int32_t ATimer();
YX_ENGINE_API int32_t Fade();
YX_ENGINE_API int32_t ATest(int32_t a, int32_t b);

// ---- parameters and the sample player ----
YX_ENGINE_API int32_t RWaveParam(int32_t id, int32_t value);
YX_ENGINE_API int32_t RGetParam(int32_t id);
YX_ENGINE_API int32_t RWavePlay();
YX_ENGINE_API int32_t RWaveStop();
YX_ENGINE_API int32_t RWaveGetTime();
YX_ENGINE_API int32_t RWaveLaden(const char* fileName, int32_t mode, int32_t hFile, int32_t offset, int32_t length);
YX_ENGINE_API int32_t RWaveTransfer(int32_t ignored);
YX_ENGINE_API int32_t RRecoSave(int32_t ignored);
YX_ENGINE_API int32_t RWavePause1();
YX_ENGINE_API int32_t RWavePause2();
YX_ENGINE_API int32_t RWaveRec(int32_t ignored);
YX_ENGINE_API int32_t RWaveSave();
YX_ENGINE_API int32_t RWaveTakt();
YX_ENGINE_API int32_t RMenu();
YX_ENGINE_API int32_t RWaveFilter(int32_t ignored);
YX_ENGINE_API int32_t RWaveSetInfo(int32_t ignored);
YX_ENGINE_API int32_t AVbInfoCall(int32_t ignored);
YX_ENGINE_API int32_t RWaveGetInfo(int32_t ignored);
YX_ENGINE_API int32_t RGetName(int32_t a, int32_t b);
YX_ENGINE_API int32_t ADSoff();
YX_ENGINE_API int32_t ASetCur(int32_t restore);
YX_ENGINE_API int32_t Debimem(const char* label);

// ---- effect commands, drum machine ----
YX_ENGINE_API intptr_t REffekt(const char* command, intptr_t value);
YX_ENGINE_API int32_t RDrum(const char* command, intptr_t value, int32_t index);
YX_ENGINE_API int32_t RpDrum(const char* command, void* pointer, int32_t index);
YX_ENGINE_API int32_t RWavToTemp(const char* srcName, const char* dstName, int32_t pad, int32_t hFile,
                                 int32_t offset, int32_t length, int32_t fade);

// ---- sample file converter ----
YX_ENGINE_API int32_t W2Z(const char* wavName, const char* zulName);

// ---- recorder and temp files ----
YX_ENGINE_API int32_t ARecTest(const char* fileName);
YX_ENGINE_API int32_t ARecDuplex(int32_t ignored);
YX_ENGINE_API int32_t ARecInit(int32_t ignored);
YX_ENGINE_API int32_t ARecStart();
YX_ENGINE_API int32_t ARecTimer();
YX_ENGINE_API int32_t ARecStop();
YX_ENGINE_API int32_t ARecPegel(int32_t which);
YX_ENGINE_API int32_t ARecPlay();
// Copies temp name `which` (at most 219 characters and the terminator) into buffer, which
// must hold 220 bytes.
YX_ENGINE_API int32_t AGetString(char* buffer, int32_t which);
// Copies the name of the oldest sample the engine refused to read (a link or a name leading
// out of its drive's folder) that has not been asked for yet, at most size - 1 bytes and the
// terminator, and forgets it; returns the name's length, 0 when none waits. Each refused file
// is given once per run. Works without AInit.
YX_ENGINE_API int32_t AGetRefused(char* buffer, int32_t size);

// ---- devices and volume ----
YX_ENGINE_API int32_t ADevice(int32_t ignored);
YX_ENGINE_API int32_t ALautSet(int32_t volume);
YX_ENGINE_API int32_t ALautGet(int32_t ignored);
YX_ENGINE_API int32_t ARecInput(int32_t level);
YX_ENGINE_API int32_t AGetInput();
YX_ENGINE_API int32_t ASelectMic();
YX_ENGINE_API int32_t AMemory();

// ---- pictures and wave overview ----
#ifndef YX_ZUL32D5_PICTURES_DECLARED
struct PictureSlotRecord {
    int32_t hdc;
    int32_t width;
    int32_t height;
    int32_t reserved;
    intptr_t bits;
    intptr_t colors;
    char fileName[220];
};
YX_ENGINE_API int32_t ALoad(PictureSlotRecord* picture);
YX_ENGINE_API int32_t AClose(int32_t hdc);
YX_ENGINE_API int32_t ACloseAll();
YX_ENGINE_API int32_t AWelle(const char* fileName, int32_t n, int16_t* out);
YX_ENGINE_API int32_t AWellePos(int32_t ignored);
#endif

// ---- time-stretch job ----
#ifndef YX_ZUL32D5_STRETCHER_DECLARED
// 0 when the output file was written, -1 on any failure.
YX_ENGINE_API int32_t Stretcher(const char* srcWav, const char* dstWav, float factor, const char* tableFile);
#endif

}  // extern "C"

namespace yx::engine {
// Ends a running engine when the library is unloaded (as AEnd does).
void onLibraryUnload();
// The fixed number ANummer answers.
inline constexpr int32_t kEngineNumber = 0x59583332;  // "YX32"
}  // namespace yx::engine
