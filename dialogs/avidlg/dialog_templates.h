// The panels of the dialog control's five dialogs with fields of their own (dialog units,
// MS Sans Serif 8), and the controls' ids as the dialogs name them.
#pragma once

#include "platform/filedialog/file_dialog.h"

namespace yx::dialogs {

// Template 130, AVI export.
enum : int { kAviWidthCaption = 1001, kAviHeightCaption = 1000, kAviFramesCaption = 1005, kAviWidth = 1008, kAviHeight = 1009,
             kAviFrames = 1010, kAviInfo = 202 };
// Template 201, mix save.
enum : int { kSaveTitleCaption = 203, kSaveAuthorCaption = 205, kSaveTitle = 204, kSaveAuthor = 207, kSaveImportSamples = 206 };
// Template 202, mix load.
enum : int { kLoadTypeCaption = 204, kLoadTitleCaption = 203, kLoadAuthorCaption = 205, kLoadType = 221, kLoadTitle = 219,
             kLoadAuthor = 220 };
// Template 203, WAV export.
enum : int { kWavDiskCaption = 211, kWavSizeCaption = 212, kWavDisk = 221, kWavSize = 222 };
// Template 204, sample import.
enum : int { kImportAll = 216, kImportPlay = 215, kImportAutoPlay = 217 };

filedialog::PanelTemplate aviExportTemplate();   // 130
filedialog::PanelTemplate mixSaveTemplate();     // 201
filedialog::PanelTemplate mixLoadTemplate();     // 202
filedialog::PanelTemplate wavExportTemplate();   // 203
filedialog::PanelTemplate sampleImportTemplate();  // 204

}  // namespace yx::dialogs
