/*
 * Builds the child panels for the control's five dialogs, each sized in dialog units and set in MS
 * Sans Serif 8. The local make helper fills the shared size and font and moves the control list
 * in. Each public function lists the file dialog's placeholder first and then its own captions and
 * fields, using the ids from the header. The host of the standard file dialog places these panels.
 */
#include "dialogs/avidlg/dialog_templates.h"

namespace yx::dialogs {

namespace {
using filedialog::ControlKind;
using filedialog::panelControl;
using filedialog::PanelTemplate;

// Only the size and the controls differ between panels. The font face and point size are the same
// for all five, and the dialog units depend on that font.
PanelTemplate make(int w, int h, std::vector<filedialog::PanelControl> controls) {
    PanelTemplate t;
    t.width = w;
    t.height = h;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    t.controls = std::move(controls);
    return t;
}
}  // namespace

PanelTemplate aviExportTemplate() {
    // The placeholder spans the full 279 width and ends at 96, so the fields start at 97. There
    // are three caption and digits-only edit rows, 18 units apart at 97, 115 and 133. The info
    // text at x 81 is 48 high and covers all three rows, ending at 145, inside the 150 height.
    return make(279, 150, {panelControl(filedialog::kIdPlaceholder, ControlKind::Placeholder, 0, 0, 279, 96),
                           panelControl(kAviWidthCaption, ControlKind::Static, 6, 97, 43, 8),
                           panelControl(kAviHeightCaption, ControlKind::Static, 6, 115, 43, 13),
                           panelControl(kAviFramesCaption, ControlKind::Static, 6, 133, 43, 12),
                           panelControl(kAviWidth, ControlKind::EditDigits, 54, 97, 23, 12),
                           panelControl(kAviHeight, ControlKind::EditDigits, 54, 115, 23, 12),
                           panelControl(kAviFrames, ControlKind::EditDigits, 54, 133, 23, 12),
                           panelControl(kAviInfo, ControlKind::Static, 81, 97, 186, 48)});
}

PanelTemplate mixSaveTemplate() {
    // There are two caption and edit rows at 95 and 114, and the import-samples check box sits at
    // 131. The title and author edits differ slightly in their x and width.
    return make(234, 147, {panelControl(filedialog::kIdPlaceholder, ControlKind::Placeholder, 0, 0, 234, 91),
                           panelControl(kSaveTitleCaption, ControlKind::Static, 4, 96, 37, 8),
                           panelControl(kSaveAuthorCaption, ControlKind::Static, 0, 114, 37, 13),
                           panelControl(kSaveTitle, ControlKind::Edit, 62, 95, 52, 12),
                           panelControl(kSaveAuthor, ControlKind::Edit, 61, 114, 54, 12),
                           panelControl(kSaveImportSamples, ControlKind::CheckBox, 5, 131, 114, 12)});
}

PanelTemplate mixLoadTemplate() {
    // The sunken statics only show the type, title and author. The mix load hook writes them; the
    // user does not edit them.
    return make(234, 154, {panelControl(filedialog::kIdPlaceholder, ControlKind::Placeholder, 0, 0, 234, 96),
                           panelControl(kLoadTypeCaption, ControlKind::Static, 1, 98, 37, 8),
                           panelControl(kLoadTitleCaption, ControlKind::Static, 2, 115, 37, 8),
                           panelControl(kLoadAuthorCaption, ControlKind::Static, 0, 132, 35, 15),
                           panelControl(kLoadType, ControlKind::StaticSunken, 47, 98, 98, 11),
                           panelControl(kLoadTitle, ControlKind::StaticSunken, 48, 115, 98, 11),
                           panelControl(kLoadAuthor, ControlKind::StaticSunken, 48, 132, 98, 11)});
}

PanelTemplate wavExportTemplate() {
    // This is the only panel whose placeholder starts at y 7 rather than 0. Because of that, its
    // captions and fields sit lower, from 105.
    return make(234, 141, {panelControl(filedialog::kIdPlaceholder, ControlKind::Placeholder, 0, 7, 234, 96),
                           panelControl(kWavDiskCaption, ControlKind::Static, 4, 105, 37, 8),
                           panelControl(kWavSizeCaption, ControlKind::Static, 0, 123, 50, 15),
                           panelControl(kWavDisk, ControlKind::StaticSunken, 62, 106, 88, 11),
                           panelControl(kWavSize, ControlKind::StaticSunken, 62, 123, 88, 11)});
}

PanelTemplate sampleImportTemplate() {
    // The placeholder is 196 wide, less than the 258 panel width. That leaves a 54-unit column at
    // x 200 for the two push buttons and the auto-play check box, stacked at 20, 43 and 62.
    return make(258, 99, {panelControl(filedialog::kIdPlaceholder, ControlKind::Placeholder, 0, 0, 196, 99),
                          panelControl(kImportAll, ControlKind::PushButton, 200, 20, 54, 16),
                          panelControl(kImportPlay, ControlKind::PushButton, 200, 43, 54, 16),
                          panelControl(kImportAutoPlay, ControlKind::CheckBox, 200, 62, 54, 16)});
}

}  // namespace yx::dialogs
