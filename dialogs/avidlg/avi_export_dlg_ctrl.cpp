/*
 * Implements the windowless dialog control behind a dispatch interface. describe registers every
 * method and both events under the disp ids. Setters only store texts and defaults in s_. Each
 * Start method builds a request from baseRequest, attaches a panel template and an observer
 * lambda, and runs the dialog synchronously. The observer fills the panel at PanelInit, realigns
 * its controls at PanelPaint and reads edits back at FileOk into locals, which are copied into s_
 * only once the dialog returns OK. openMixLoad_ points at the live mix-load dialog between
 * PanelInit and its end, so a MixFileIsSelected sink can write into it through setLoadMixInfo.
 */
#include "dialogs/avidlg/avi_export_dlg_ctrl.h"

#include <limits>

#include "dialogs/avidlg/dialog_templates.h"
#include "platform/com/component.h"
#include "platform/kit/text.h"
#include "platform/sys/paths.h"

namespace yx::dialogs {

namespace fd = filedialog;

namespace {

// The dialogs' file buffers bound only the initial name: 260 characters for the AVI
// dialog and the framework's default, 60000 bytes for the sample import.
constexpr size_t kPathCapacity = 259;
// Both capacities are one below the buffer sizes named above; startSampleImportDialog refuses to
// open when the initial name is longer than this.
constexpr size_t kImportCapacity = 59999;
// Flags shared by every dialog; each Start method adds its own, such as the overwrite prompt or
// multi-select.
constexpr uint32_t kCommon = fd::kExplorer | fd::kHideReadOnly | fd::kNoDereferenceLinks;

std::string decimal(int32_t v) { return std::to_string(v); }

// Moves each control to the reference's left edge, keeping its own top; width and height
// come from the reference unless the control keeps its own width.
void alignTo(fd::Dialog& d, int referenceId, std::initializer_list<int> ids, int ownWidthId = 0) {
    std::optional<gdi::Rect> ref = d.controlRect(referenceId);
    // Without the reference control nothing moves; a missing target is skipped alone.
    if (!ref) return;
    for (int id : ids) {
        std::optional<gdi::Rect> r = d.controlRect(id);
        if (!r) continue;
        int32_t width = id == ownWidthId ? r->width() : ref->width();
        // Rect is left, top, right, bottom: the control keeps its top but takes the reference's
        // left edge and height.
        d.moveControl(id, {ref->left, r->top, ref->left + width, r->top + ref->height()});
    }
}

}  // namespace

// Accumulates in 64 bits and stops at the first non-digit: "640px" gives 640, "" or "-5" gives 0.
// It returns the 32-bit maximum as soon as the running value passes it, so the accumulator never
// grows more than one digit beyond that.
int32_t leadingNumber(std::string_view text) {
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

// Binds each member function to its disp id, its exposed name and its parameter names; clients
// call by these ids, so they must match the disp enum. Both events carry one string argument.
void AviExportDlgCtrl::describe(com::ClassBuilder<AviExportDlgCtrl>& c) {
    using T = AviExportDlgCtrl;
    c.names("_DYx_AviExportDlg", "_DYx_AviExportDlgEvents");
    c.method<&T::setWindowTitle>(disp::SetWindowTitle, "SetWindowTitle", {"pstrTitle"});
    c.method<&T::setFieldText>(disp::SetFieldText, "SetFieldText", {"pstrWidth", "pstrHeight", "pstrFrames"});
    c.method<&T::setFieldValue>(disp::SetFieldValue, "SetFieldValue", {"lHeight", "lWeight", "lFrames"});
    c.method<&T::setInfoText>(disp::SetInfoText, "SetInfoText", {"pstrInfoText"});
    c.method<&T::setDefExtension>(disp::SetDefExtension, "SetDefExtension", {"pstrDefExtension"});
    c.method<&T::setDefFilter>(disp::SetDefFilter, "SetDefFilter", {"pstrDefFilter"});
    c.method<&T::setDefPathAndFile>(disp::SetDefPathAndFile, "SetDefPathAndFile", {"pstrPathAndFile"});
    c.method<&T::getSelectedFileName>(disp::GetSelectedFileName, "GetSelectedFileName");
    c.method<&T::getVideoInfo>(disp::GetVideoInfo, "GetVideoInfo", {"plWidth", "plHeight", "plFrames"});
    c.method<&T::startLoadBMPDialog>(disp::StartLoadBMPDialog, "StartLoadBMPDialog");
    c.method<&T::startAviExportDialog>(disp::StartAviExportDialog, "StartAviExportDialog");
    c.method<&T::startMixSaveDialog>(disp::StartMixSaveDialog, "StartMixSaveDialog");
    c.method<&T::setTitel>(disp::SetTitel, "SetTitel", {"strCaptionTitel", "strTitel"});
    c.method<&T::setAutor>(disp::SetAutor, "SetAutor", {"strCaptionAutor", "strAutor"});
    c.method<&T::setImportSamples>(disp::SetImportSamples, "SetImportSamples", {"strCaptionImportSamples", "bActived"});
    c.method<&T::getTitel>(disp::GetTitel, "GetTitel");
    c.method<&T::getAutor>(disp::GetAutor, "GetAutor");
    c.method<&T::getImportSamples>(disp::GetImportSamples, "GetImportSamples");
    c.method<&T::startMixLoadDialog>(disp::StartMixLoadDialog, "StartMixLoadDialog");
    c.method<&T::startExportWavDialog>(disp::StartExportWavDialog, "StartExportWavDialog");
    c.method<&T::setDiskInfo>(disp::SetDiskInfo, "SetDiskInfo", {"strCaptionDiskInfo", "strDiskInfo"});
    c.method<&T::setSizeOfMix>(disp::SetSizeOfMix, "SetSizeOfMix", {"strCaptionMixSize", "strMixSize"});
    c.method<&T::startSampleImportDialog>(disp::StartSampleImportDialog, "StartSampleImportDialog");
    c.method<&T::setCaptionImportAll>(disp::SetCaptionImportAll, "SetCaptionImportAll", {"StrCaptionImportAll"});
    c.method<&T::setCaptionPlay>(disp::SetCaptionPlay, "SetCaptionPlay", {"strCaptionPlay"});
    c.method<&T::setCaptionAutoPlay>(disp::SetCaptionAutoPlay, "SetCaptionAutoPlay", {"strCaptionAutoPlay"});
    c.method<&T::getFileNameCount>(disp::GetFileNameCount, "GetFileNameCount");
    c.method<&T::getFileName>(disp::GetFileName, "GetFileName", {"lFileNameIndex"});
    c.method<&T::startSaveDialog>(disp::StartSaveDialog, "StartSaveDialog");
    c.method<&T::startLoadDialog>(disp::StartLoadDialog, "StartLoadDialog");
    c.method<&T::setVBCallBack>(disp::SetVBCallBack, "SetVBCallBack", {"lpCall"});
    c.method<&T::setInitialDirectory>(disp::SetInitialDirectory, "SetInitialDirectory", {"strInitialPath"});
    c.method<&T::startSimpleSaveDialog>(disp::StartSimpleSaveDialog, "StartSimpleSaveDialog", {"strTyp"});
    c.method<&T::setLoadMixCaptions>(disp::SetLoadMixCaptions, "SetLoadMixCaptions", {"strMixTyp", "strMixTitel", "strMixAutor"});
    c.method<&T::setLoadMixInfo>(disp::SetLoadMixInfo, "SetLoadMixInfo", {"strTyp", "strTitel", "strAutor"});
    c.method<&T::aboutBox>(com::kDispIdAboutBox, "AboutBox");
    c.event(disp::PlayWaveFile, "PlayWaveFile", {{"strWavFile", com::VarType::Bstr}});
    c.event(disp::MixFileIsSelected, "MixFileIsSelected", {{"strMixFile", com::VarType::Bstr}});
}

void AviExportDlgCtrl::paintDesignTime(gdi::HDC dc, const gdi::Rect& b) const {
    gdi::fillSolid(dc, b, 0xFFFFFF);
    gdi::frameRect(dc, b, 0);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    gdi::setTextColor(dc, 0);
    gdi::Rect t = b;
    gdi::drawText(dc, "Filesave Dialog", t, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

void AviExportDlgCtrl::setFieldText(const std::string& w, const std::string& h, const std::string& f) {
    s_.widthCaption = w;
    s_.heightCaption = h;
    s_.framesCaption = f;
}
void AviExportDlgCtrl::setFieldValue(int32_t w, int32_t h, int32_t f) {
    s_.width = w;
    s_.height = h;
    s_.frames = f;
}
void AviExportDlgCtrl::getVideoInfo(int32_t& w, int32_t& h, int32_t& f) {
    w = s_.width;
    h = s_.height;
    f = s_.frames;
}
void AviExportDlgCtrl::setTitel(const std::string& caption, const std::string& titel) {
    s_.titleCaption = caption;
    s_.title = titel;
}
void AviExportDlgCtrl::setAutor(const std::string& caption, const std::string& autor) {
    s_.authorCaption = caption;
    s_.author = autor;
}
void AviExportDlgCtrl::setImportSamples(const std::string& caption, int32_t active) {
    s_.importSamplesCaption = caption;
    s_.importSamples = active != 0;
}
void AviExportDlgCtrl::setDiskInfo(const std::string& caption, const std::string& info) {
    s_.diskCaption = caption;
    s_.diskInfo = info;
}
void AviExportDlgCtrl::setSizeOfMix(const std::string& caption, const std::string& size) {
    s_.sizeCaption = caption;
    s_.size = size;
}
// Shares titleCaption and authorCaption with setTitel and setAutor, so whichever was called last
// labels both the mix-save and the mix-load panels.
void AviExportDlgCtrl::setLoadMixCaptions(const std::string& typ, const std::string& titel, const std::string& autor) {
    s_.typeCaption = typ;
    s_.titleCaption = titel;
    s_.authorCaption = autor;
}
void AviExportDlgCtrl::setLoadMixInfo(const std::string& typ, const std::string& titel, const std::string& autor) {
    // Does nothing unless a mix-load dialog is open; it is meant to be called from a
    // MixFileIsSelected sink while that dialog runs.
    if (!openMixLoad_) return;
    openMixLoad_->setText(kLoadTitle, titel);
    openMixLoad_->setText(kLoadAuthor, autor);
    openMixLoad_->setText(kLoadType, typ);
}

std::string AviExportDlgCtrl::getFileName(int32_t index) {
    // Negative indexes and indexes at or past the count (e.g. 2 with two names) return the
    // kOutOfIndex text instead of a name.
    if (index < 0 || index >= getFileNameCount()) return kOutOfIndex;
    return s_.fileNames[static_cast<size_t>(index)];
}

fd::Request AviExportDlgCtrl::baseRequest(fd::Kind kind, uint32_t options, size_t nameCapacity) const {
    fd::Request r;
    r.kind = kind;
    // The dialog is owned by the host window only when the control is sited and has one; otherwise
    // the owner is 0.
    r.owner = site() && window() ? window() : 0;
    r.title = s_.windowTitle;
    // The stored filter string is parsed anew for every dialog, so setDefFilter takes effect at
    // the next Start call.
    r.filter = fd::parseFilter(s_.filter);
    r.initialName = s_.defPathAndFile;
    r.nameCapacity = nameCapacity;
    r.initialFolder = s_.initialFolder;
    r.defaultExtension = s_.defExtension;
    r.options = options;
    return r;
}

bool AviExportDlgCtrl::showKeepingName(const fd::Request& r) {
    fd::Result res = fd::show(r);
    // On cancel or failure the previously selected name stays unchanged.
    if (!res.ok()) return false;
    s_.selectedFileName = res.path;
    return true;
}

com::VBool AviExportDlgCtrl::startAviExportDialog() {
    fd::Request r = baseRequest(fd::Kind::Save, kCommon | fd::kPromptOverwrite, kPathCapacity);
    r.panel = aviExportTemplate();
    // Locals start from the stored values, and the observer captures them by reference; this is
    // valid because show returns only after the dialog has closed.
    int32_t w = s_.width, h = s_.height, f = s_.frames;
    r.observer = [&](fd::Dialog& d, const fd::Event& e) {
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                d.setText(kAviWidth, decimal(s_.width));
                d.setText(kAviHeight, decimal(s_.height));
                d.setText(kAviFrames, decimal(s_.frames));
                d.setText(kAviWidthCaption, s_.widthCaption);
                d.setText(kAviHeightCaption, s_.heightCaption);
                d.setText(kAviFramesCaption, s_.framesCaption);
                d.setText(kAviInfo, s_.infoText);
                break;
            case fd::EventKind::FileOk:
                // Non-numeric edits read as their leading digits or 0, as leadingNumber does.
                w = leadingNumber(d.text(kAviWidth));
                h = leadingNumber(d.text(kAviHeight));
                f = leadingNumber(d.text(kAviFrames));
                break;
            // Swallowing the context menu keeps the default menu from appearing over the panel.
            case fd::EventKind::ContextMenu: return fd::Answer::Swallow;
            default: break;
        }
        return fd::Answer::Default;
    };
    if (!showKeepingName(r)) return false;
    // Committed only after OK; a cancel leaves the stored width, height and frames as they were.
    setFieldValue(w, h, f);
    return true;
}

com::VBool AviExportDlgCtrl::startMixSaveDialog() {
    // Asks before replacing a mix, like every other save dialog.
    fd::Request r = baseRequest(fd::Kind::Save, kCommon | fd::kPromptOverwrite, kPathCapacity);
    r.panel = mixSaveTemplate();
    // Edits are held here until OK, so a cancelled dialog changes neither title, author nor the
    // sample flag.
    std::string title = s_.title, author = s_.author;
    bool samples = s_.importSamples;
    r.observer = [&](fd::Dialog& d, const fd::Event& e) {
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                d.setText(kSaveTitleCaption, s_.titleCaption);
                d.setText(kSaveAuthorCaption, s_.authorCaption);
                d.setText(kSaveImportSamples, s_.importSamplesCaption);
                d.setText(kSaveTitle, s_.title);
                d.setText(kSaveAuthor, s_.author);
                d.setChecked(kSaveImportSamples, s_.importSamples);
                break;
            case fd::EventKind::PanelPaint:
                // Runs at each paint: the edit boxes take the file-name box's left edge, width and
                // height, and the captions take the file-type caption's; the import checkbox keeps
                // its own width.
                alignTo(d, fd::kIdFileNameBox, {kSaveTitle, kSaveAuthor});
                alignTo(d, fd::kIdFileTypeCaption, {kSaveTitleCaption, kSaveAuthorCaption, kSaveImportSamples}, kSaveImportSamples);
                break;
            case fd::EventKind::FileOk:
                title = d.text(kSaveTitle);
                author = d.text(kSaveAuthor);
                samples = d.isChecked(kSaveImportSamples);
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    if (!showKeepingName(r)) return false;
    s_.title = title;
    s_.author = author;
    s_.importSamples = samples;
    return true;
}

com::VBool AviExportDlgCtrl::startMixLoadDialog() {
    fd::Request r = baseRequest(fd::Kind::Open, kCommon, kPathCapacity);
    r.panel = mixLoadTemplate();
    r.observer = [&](fd::Dialog& d, const fd::Event& e) {
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                // Published here so setLoadMixInfo, called from a sink during SelChange, can write
                // into this dialog.
                openMixLoad_ = &d;
                d.setText(kLoadTypeCaption, s_.typeCaption);
                d.setText(kLoadTitleCaption, s_.titleCaption);
                d.setText(kLoadAuthorCaption, s_.authorCaption);
                break;
            case fd::EventKind::PanelPaint:
                alignTo(d, fd::kIdFileNameBox, {kLoadTitle, kLoadAuthor, kLoadType});
                alignTo(d, fd::kIdFileTypeCaption, {kLoadTitleCaption, kLoadTypeCaption, kLoadAuthorCaption});
                break;
            case fd::EventKind::SelChange: {
                std::vector<std::string> paths = d.selectedPaths();
                // Only the first selected path is checked; the extension test is case-insensitive,
                // so "song.Mix" passes, while "song" or "song.mixx" clears the three info fields
                // instead of raising the event.
                std::string path = paths.empty() ? std::string() : paths.front();
                std::string name = sys::fileNameOf(path);
                size_t dot = name.rfind('.');
                bool isMix = dot != std::string::npos && kit::ucase(name.substr(dot + 1)) == "MIX";
                if (!isMix || path.empty()) {
                    for (int id : {kLoadTitle, kLoadAuthor, kLoadType}) d.setText(id, "");
                    break;
                }
                // Raised synchronously: the sink's SetLoadMixInfo call fills the fields before
                // this handler returns.
                raise(disp::MixFileIsSelected, path);
                break;
            }
            case fd::EventKind::Destroyed: openMixLoad_ = nullptr; break;
            default: break;
        }
        return fd::Answer::Default;
    };
    bool ok = showKeepingName(r);
    // Cleared again after show, so no pointer to a closed dialog is left even if Destroyed never
    // came.
    openMixLoad_ = nullptr;
    return ok;
}

com::VBool AviExportDlgCtrl::startExportWavDialog() {
    // Asks before replacing an export, like every other save dialog.
    fd::Request r = baseRequest(fd::Kind::Save, kCommon | fd::kPromptOverwrite, kPathCapacity);
    r.panel = wavExportTemplate();
    // This panel only displays disk and size info; nothing is read back from it.
    r.observer = [&](fd::Dialog& d, const fd::Event& e) {
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                d.setText(kWavDiskCaption, s_.diskCaption);
                d.setText(kWavSizeCaption, s_.sizeCaption);
                d.setText(kWavDisk, s_.diskInfo);
                d.setText(kWavSize, s_.size);
                break;
            case fd::EventKind::PanelPaint:
                alignTo(d, fd::kIdFileNameBox, {kWavDisk, kWavSize});
                alignTo(d, fd::kIdFileTypeCaption, {kWavDiskCaption, kWavSizeCaption});
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    return showKeepingName(r);
}

com::VBool AviExportDlgCtrl::startSampleImportDialog() {
    fd::Request r = baseRequest(fd::Kind::Open, kCommon | fd::kMultiSelect | fd::kNoNetworkButton, kImportCapacity);
    // Checked before the list is cleared, so this early false keeps the previous file names,
    // whereas a cancel later leaves the list empty.
    if (r.initialName.size() > r.nameCapacity) return false;  // changes nothing, the list included
    s_.fileNames.clear();
    r.panel = sampleImportTemplate();
    bool autoPlay = false;
    auto play = [this](fd::Dialog& d) {
        // Plays only a single selection whose path has no quote character, raising PlayWaveFile
        // with that path.
        if (d.selectedCount() != 1) return;
        std::vector<std::string> paths = d.selectedPaths();
        if (paths.size() == 1 && paths.front().find('"') == std::string::npos) raise(disp::PlayWaveFile, paths.front());
    };
    r.observer = [&](fd::Dialog& d, const fd::Event& e) {
        switch (e.kind) {
            case fd::EventKind::PanelInit:
                d.setText(kImportAll, s_.importAllCaption);
                d.setText(kImportPlay, s_.playCaption);
                d.setText(kImportAutoPlay, s_.autoPlayCaption);
                // Auto-play starts unchecked at each open, matching the local flag's false.
                d.setChecked(kImportAutoPlay, false);
                break;
            case fd::EventKind::Command:
                if (e.id == kImportPlay) play(d);
                if (e.id == kImportAutoPlay) autoPlay = d.isChecked(kImportAutoPlay);
                if (e.id == kImportAll) {
                    d.selectAllFiles();
                    // Posting rather than pressing OK directly defers the OK until the dialog
                    // handles this message in the Private case below, after the select-all.
                    d.postPrivate(fd::kFirstPrivateMessage, 0, 0);
                }
                break;
            case fd::EventKind::SelChange:
                if (autoPlay) play(d);
                break;
            case fd::EventKind::Private:
                if (e.message == fd::kFirstPrivateMessage) d.pressOk();
                break;
            default: break;
        }
        return fd::Answer::Default;
    };
    fd::Result res = fd::show(r);
    if (!res.ok()) return false;
    // Every confirmed path is kept in full; getFileNameCount and getFileName read this list.
    s_.fileNames = res.fullPaths();
    return true;
}

com::VBool AviExportDlgCtrl::startLoadDialog() {
    // The plain open dialog promises an existing file.
    return showKeepingName(baseRequest(fd::Kind::Open, kCommon | fd::kFileMustExist, kPathCapacity));
}

com::VBool AviExportDlgCtrl::startSimpleSaveDialog(const std::string&) {
    // A save dialog with no panel and the same overwrite prompt; on OK only the selected file name
    // changes.
    return showKeepingName(baseRequest(fd::Kind::Save, kCommon | fd::kPromptOverwrite, kPathCapacity));
}

}  // namespace yx::dialogs

// Registers the class under its prog id, display name, description and type library name.
YX_COM_CLASS(yx::dialogs::AviExportDlgCtrl, {.progId = yx::dialogs::kAviExportDlgProgId,
                                             .name = "Yx_AviExportDlg",
                                             .description = "Yx_AviExportDlg Control",
                                             .typeLibName = "YX_AVIEXPORTDLGLib"});
