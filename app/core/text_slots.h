// The numbered text slots of the language file that the code shows by number.
#pragma once

namespace yx::core {

enum class TextSlot : int {
    SongChangedQuestion = 1,  // the song changed: quit anyway?
    ProgramTitle = 2,         // window caption and the title of the quit questions
    MixUnreadable = 7,        // the mix is damaged or of an unknown kind
    RecordingEnded = 14,      // the engine ended the recording
    RecordingEndedTitle = 15,
    TakeNotSaved = 273,  // a take could not be written to its file
    TakeNotSavedTitle = 274,
    EngineBuffersFailed = 24,  // the engine could not allocate its buffers: quit?
    EngineBuffersFailedTitle = 25,
    QuitQuestion = 61,      // quit the program?
    LibraryNotFound = 122,  // the library archive is on no drive: retry?
    LibraryNotFoundTitle = 123,
    TimeBar = 70,        // the word before the bar in the status field's time
    EngineNotice = 150,  // the engine's information at start-up (status bit 0x20)
    EngineNoticeTitle = 151,
    OldMixTitle = 153,      // title of the note on a first-generation mix
    OldMixBefore = 170,     // first-generation mix: the text before its title ...
    OldMixAfter = 171,      // ... and after it
    TempoUnit = 177,        // after the tempo the tempo slider shows
    NoRoomForSamples = 217,  // no room on the drive for the mix's embedded samples
    NoRoomForSamplesTitle = 218,
    MissingKitsBefore = 246,  // the mix uses kits that are not installed: before the list ...
    MissingKitsAfter = 247,   // ... and after it
    MissingKitsTitle = 248,
    KeptSongQuestion = 270,  // the song kept when the last session ended unsaved: open it?
    KeptSongTitle = 271,
    StretchChooseHint = 272,  // the time-stretch page without a sample: how to choose one
    // The sample list's context menu.
    SortByImport = 106,
    SortByName = 107,
    SortByHarmony = 108,
    RenameSample = 109,
    DeleteSample = 110,
    SortByLength = 121,
    StretchSourceTempoText = 191,  // time-stretch page: the sample's tempo, before the number
    StretchTargetTempoText = 192,  // time-stretch page: the target tempo, before the number
    DropSampleHint = 199,          // effect page: where a sample is dropped
    MissingOwnFileBefore = 257,    // a previewed own sample's file is gone: before the name ...
    MissingOwnFileAfter = 258,     // ... and after the path
    MissingOwnFileTitle = 259,
    SampleStoreFailed = 216,       // a sample could not be stored (the main page's message)
    SampleRefused = 286,           // samples not played: each leads out of its folder (after their names)
    SampleRefusedTitle = 287,
    // The song export's messages.
    ExportDone = 10,  // the export is written
    ExportDoneTitle = 11,
    ExportStreamDry = 35,  // the export stream ran dry
    ExportStreamDryTitle = 36,
    ExportFailed = 37,  // the export file could not be written
    ExportFailedTitle = 38,
    ExportSpaceBefore = 48,  // too little free space: before the needed size ...
    ExportSpaceMiddle = 49,  // ... between the needed and the free size ...
    ExportSpaceAfter = 50,   // ... and after it
    ExportSpaceTitle = 51,
    ExportReplaceQuestion = 40,  // "... already exists. Replace it?" after the file name
    ExportReplaceTitle = 41,
    ExportEmptySong = 283,  // an export of a song with nothing on its tracks is not started
    // The help window's document could not be shown: the text before the page's path.
    HelpNotOpened = 284,  // no program opened it
    HelpMissing = 285,    // it is not in the install folder
    // Converting and importing samples.
    ConvertTitle = 260,  // the MP3 conversion window
    ConvertStop = 261,
    ConvertDone = 262,
    ImportTitle = 57,  // what is wrong with a file offered for import, under this title
    ImportEmpty = 58,
    ImportNotSound = 59,     // no sound file of a kind the program reads
    ImportUnsupported = 60,  // a sound file whose sound format cannot be decoded
    ImportTruncated = 39,
    ImportNoSound = 46,
    ImportNoRoom = 47,
    ImportDamaged = 280,     // a sound file whose header or sound is broken
    ImportNotWritten = 281,  // its copy in the library's wave form could not be written
    ImportTooLong = 282,
    // A mix that cannot be saved, and why.
    CannotSaveBefore = 54,
    CannotSaveAfter = 55,
    CannotSaveTitle = 56,
    SaveNoFolder = 42,
    SaveReadOnly = 43,
    SaveNoPermission = 44,
    SaveNoSpace = 45,
    // The sample list's context menu and its delete questions.
    HyperWithSample = 149,    // context menu: open the Hyper tool with the sample
    DeleteItemOfTake = 163,   // context menu: the delete item's caption for a take or a long-named sample
    DeleteSelectedQuestion = 66,  // delete the selected samples?
    DeleteSelectedTitle = 67,
    DeleteTakeBefore = 252,  // delete this take: before the names ...
    DeleteTakeAfter = 253,   // ... and after the path
    DeleteTakeTitle = 254,
    DeleteUserBefore = 160,  // delete this own sample: before the names ...
    DeleteUserAfter = 161,   // ... and after the path
    DeleteUserTitle = 162,
    DeleteDrumBefore = 249,  // delete this drum sample: before the names ...
    DeleteDrumAfter = 250,   // ... and after them
    DeleteDrumTitle = 251,
    DrumWarningTitle = 213,  // the title of the drum warnings
    // ---- named with the window layer's boxes and dialogs ----
    NoRecordingInput = 12,  // recording found no input
    NoRecordingInputTitle = 13,
    RenameHeading = 111,  // the rename window: heading, name label, second label, buttons
    RenameNameLabel = 112,
    RenameSecondLabel = 113,
    RenameCancel = 114,
    RenameOk = 115,
    HelpPromptOk = 185,  // the help prompt: its buttons, check box, question and caption
    HelpPromptHelp = 186,
    HelpPromptQuickStart = 188,
    HelpPromptQuestion = 189,
    HelpPromptCaption = 190,
    TempoDialogCaption = 194,  // the tempo dialog: caption, labels and buttons
    TempoDialogSourceLabel = 195,
    TempoDialogTargetLabel = 196,
    TempoDialogOk = 197,
    TempoDialogCancel = 198,
    GrooveOnPadRefused = 212,  // a drum loop dropped on a pad is refused
    RecordingInputWarning = 255,  // the recording test's warning, shown once a session
    RecordingInputWarningTitle = 256,
    InfoPictureText = 193,  // the info picture's text
    StartPageMixName = 78,  // the start page's mix name
};

constexpr int slotNumber(TextSlot s) {
    return static_cast<int>(s);
}

}  // namespace yx::core
