// yx_AviExportDlg: the windowless dialog control. It keeps the texts and defaults its
// hosts set, shows one of seven file dialogs when a Start method is called (through the
// file dialog layer, so tests install the scripted stand-in), and keeps what the user
// confirmed. Events fire synchronously from inside the running dialog, so a sink may call
// back (SetLoadMixInfo) before the dialog goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/control.h"
#include "platform/filedialog/file_dialog.h"

namespace yx::dialogs {

inline constexpr const char* kAviExportDlgProgId = "YXAVIEXPORTDLG.YxAviExportDlgCtrl.1";
inline constexpr const char* kOutOfIndex = "out of index!!!!!";

// Dispatch ids of _DYx_AviExportDlg and _DYx_AviExportDlgEvents.
namespace disp {
enum : int32_t {
    SetWindowTitle = 1, SetFieldText, SetFieldValue, SetInfoText, SetDefExtension, SetDefFilter, SetDefPathAndFile,
    GetSelectedFileName, GetVideoInfo, StartLoadBMPDialog, StartAviExportDialog, StartMixSaveDialog, SetTitel, SetAutor,
    SetImportSamples, GetTitel, GetAutor, GetImportSamples, StartMixLoadDialog, StartExportWavDialog, SetDiskInfo,
    SetSizeOfMix, StartSampleImportDialog, SetCaptionImportAll, SetCaptionPlay, SetCaptionAutoPlay, GetFileNameCount,
    GetFileName, StartSaveDialog, StartLoadDialog, SetVBCallBack, SetInitialDirectory, StartSimpleSaveDialog,
    SetLoadMixCaptions, SetLoadMixInfo,
};
enum : int32_t { PlayWaveFile = 1, MixFileIsSelected = 2 };
}  // namespace disp

// The state the Start methods copy into their dialogs and take back on OK.
struct DialogState {
    std::string initialFolder, defPathAndFile, windowTitle, filter, defExtension, selectedFileName;
    int32_t width = 0, height = 0, frames = 0;
    std::string widthCaption, heightCaption, framesCaption, infoText;
    std::string titleCaption, authorCaption, typeCaption, title, author;
    std::string importSamplesCaption;
    bool importSamples = false;
    std::string diskCaption, diskInfo, sizeCaption, size;
    std::string importAllCaption, playCaption, autoPlayCaption;
    std::vector<std::string> fileNames;
    int32_t callbackValue = 0;
};

class AviExportDlgCtrl : public com::Dispatchable<AviExportDlgCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<AviExportDlgCtrl>& c);

    std::string aboutText() const override { return "Yx_AviExportDlg, Version 1.0"; }
    // Design-time look: a rectangle over the bounds with "Filesave Dialog" centred.
    void paintDesignTime(gdi::HDC dc, const gdi::Rect& bounds) const;

    void setWindowTitle(const std::string& t) { s_.windowTitle = t; }
    void setFieldText(const std::string& w, const std::string& h, const std::string& f);
    void setFieldValue(int32_t w, int32_t h, int32_t f);
    void setInfoText(const std::string& t) { s_.infoText = t; }
    void setDefExtension(const std::string& t) { s_.defExtension = t; }
    void setDefFilter(const std::string& t) { s_.filter = t; }
    void setDefPathAndFile(const std::string& t) { s_.defPathAndFile = t; }
    std::string getSelectedFileName() { return s_.selectedFileName; }
    void getVideoInfo(int32_t& w, int32_t& h, int32_t& f);
    com::VBool startLoadBMPDialog() { return startLoadDialog(); }
    com::VBool startAviExportDialog();
    com::VBool startMixSaveDialog();
    void setTitel(const std::string& caption, const std::string& titel);
    void setAutor(const std::string& caption, const std::string& autor);
    void setImportSamples(const std::string& caption, int32_t active);
    std::string getTitel() { return s_.title; }
    std::string getAutor() { return s_.author; }
    com::VBool getImportSamples() { return s_.importSamples; }
    com::VBool startMixLoadDialog();
    com::VBool startExportWavDialog();
    void setDiskInfo(const std::string& caption, const std::string& info);
    void setSizeOfMix(const std::string& caption, const std::string& size);
    com::VBool startSampleImportDialog();
    void setCaptionImportAll(const std::string& t) { s_.importAllCaption = t; }
    void setCaptionPlay(const std::string& t) { s_.playCaption = t; }
    void setCaptionAutoPlay(const std::string& t) { s_.autoPlayCaption = t; }
    int32_t getFileNameCount() { return static_cast<int32_t>(s_.fileNames.size()); }
    std::string getFileName(int32_t index);
    com::VBool startSaveDialog() { return startAviExportDialog(); }
    com::VBool startLoadDialog();
    void setVBCallBack(int32_t v) { s_.callbackValue = v; }
    void setInitialDirectory(const std::string& t) { s_.initialFolder = t; }
    com::VBool startSimpleSaveDialog(const std::string& typ);
    void setLoadMixCaptions(const std::string& typ, const std::string& titel, const std::string& autor);
    void setLoadMixInfo(const std::string& typ, const std::string& titel, const std::string& autor);

    const DialogState& state() const { return s_; }

  protected:
    bool windowed() const override { return false; }

  private:
    // The request every dialog starts from.
    filedialog::Request baseRequest(filedialog::Kind kind, uint32_t options, size_t nameCapacity) const;
    // Shows the dialog; on OK keeps its path as the selected file name.
    bool showKeepingName(const filedialog::Request& r);

    DialogState s_;
    filedialog::Dialog* openMixLoad_ = nullptr;  // set only while StartMixLoadDialog runs
};

// Leading decimal digits of a text as a number; 0 when none; beyond 32 bits it stays at
// the largest value.
int32_t leadingNumber(std::string_view text);

}  // namespace yx::dialogs
