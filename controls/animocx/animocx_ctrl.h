// Yx_AnimOcx2: the windowed front of the visualiser library. It loads the library by path,
// binds its exports by name, hands it four callbacks through which the library's threads
// read the sound ring and the play time the host last set, and forwards the host's calls.
// Dispatch ids 1..35 as the hosts know them, 36 for the export's result, 37 for whether the
// render thread has taken the keys set before; event 1
// ExportAVINextData is declared and never raised.
//
// Threads: every member runs on the user-interface thread. The callbacks run on the
// library's render and export threads and only read four atomics (one set per process).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/control.h"

namespace yx::ctl {

struct AnimatorExports;

class AnimOcxCtrl : public com::Dispatchable<AnimOcxCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<AnimOcxCtrl>& c);
    AnimOcxCtrl();
    ~AnimOcxCtrl() override;
    std::string aboutText() const override { return "Yx_AnimOcx2 - Animation Plugin"; }

    com::Bool32 startAnimation();
    com::Bool32 setFullScreen(int32_t ignored);
    com::Bool32 setKey(int16_t key);
    com::Bool32 loadPictureFile(const std::string& fileName, int16_t key);
    com::Bool32 loadColourTableFile(const std::string& fileName, int16_t key);
    com::Bool32 setPace(int32_t pace);
    com::Bool32 setFade(int32_t fade);
    com::Bool32 startRecord(const std::string& fileName);
    com::Bool32 exportAvi(const std::string& fileName, int32_t width, int32_t height, int32_t fps, int32_t sound);
    com::Bool32 setKeyReceive(int32_t enable);
    com::Bool32 clearPictures();
    com::Bool32 stopAnimation();
    com::Bool32 setSongInfo(const std::string& recordFile);
    com::Bool32 deleteRecord();
    void setPlayTime(int32_t ms);
    void setNextSoundData(int32_t value);
    com::Bool32 isStateChanged();
    int32_t getColorChange();
    int32_t getWaveChange();
    int32_t getEffChange();
    int32_t getFadeChange();
    int32_t getPaceChange();
    std::string getLastError();
    int32_t getStereoscopeChange();
    int32_t getAutoChange();
    com::Bool32 isStateChangedExtended(std::string& type, int32_t& value);
    void setSoundPointer(std::intptr_t address, int32_t bytes);
    com::Bool32 stopRecord();
    com::Bool32 startWavExport(const std::string& aviName, int32_t width, int32_t height, int32_t fps, int32_t sound,
                               const std::string& wavName);
    com::Bool32 cancelExport();
    int32_t getExportStatus();
    int32_t checkForSongInfo(const std::string& recordFile);
    com::Bool32 mergeRecordFiles(const std::string& src1, const std::string& src2, const std::string& dest);
    int32_t getAutoState();
    com::Bool32 loadAnimatorDll(const std::string& path, const std::string& typ);
    int32_t getExportResult();
    int32_t keyRequestsTaken();
    // The next picture the library refused because a link lies on its way ("" none).
    std::string getRefusedPicture();

    bool running() const { return running_; }
    bool libraryLoaded() const;

  protected:
    void onSize(int32_t width, int32_t height) override;
    void onPaint() override;
    void onDetach() override;
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;

  private:
    // Stops what runs in the library (animation, export) and frees it, or keeps it loaded
    // when a thread of it may still run.
    void releaseLibrary();
    // After a cancel: whether the library's export has ended (bounded wait).
    bool exportEnded();
    void windowGone();

    bool running_ = false;
    bool exportStarted_ = false;
    std::unique_ptr<AnimatorExports> lib_;
};

}  // namespace yx::ctl
