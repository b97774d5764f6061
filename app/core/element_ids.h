// The element numbers, page bits and VU pictures the program's code refers to by number.
// The page files and the element table number the elements; the code names the ones it
// touches here, so a reader can grep for a button instead of a bare number.
#pragma once

#include <cstdint>

namespace yx::core {

// Element numbers of the page engine's element table.
enum class Element : int32_t {
    HelpVersion = 9,          // the help text that carries the edition's version suffix
    LoopButton = 53,          // transport: loop play
    StopButton = 59,          // transport: stop
    RecordButton = 67,        // transport: record
    PlayButton = 61,          // transport: play
    DrumMute = 276,           // the drum channel's mute switch
    EffectPlay = 377,         // effect page: play the effect sample
    EffectLoop = 379,         // effect page: the effect preview loops
    TimeStretchButton = 32,   // opens the time-stretch page; a sample dropped on it is stretched
    StretchSourceTempo = 919, // time-stretch page: the source tempo field (opens the tempo dialog)
    StretchTargetTempo = 921, // time-stretch page: the target tempo field (opens the tempo dialog)
    StretchLoop = 927,        // time-stretch page: play / loop button
    StretchKeep = 931,        // time-stretch page: keep the stretched sample as a new sample
    MatrixLoopPlay = 675,     // matrix page: loop play
    Metronome = 677,          // matrix page: the metronome switch
    LeftSpeakerFirst = 970,   // special edition: left speaker button of track 0 (970 + track)
    RightSpeakerFirst = 987,  // special edition: right speaker button of track 0 (987 + track)

    // ---- the top bar: system, page and tool buttons ----
    InfoButton = 8,
    MinimiseButton = 10,
    QuitButton = 12,
    HelpButton = 14,
    WebButton = 16,
    DiskButton = 18,
    NewMixButton = 20,
    MixerButton = 22,
    EffectButton = 24,
    OutputStageButton = 26,
    PadsButton = 28,
    MatrixButton = 30,
    VisualiserButton = 34,
    EraseButton = 36,
    DeleteButton = 959,
    QuitButton2 = 961,
    LogoButton = 1239,
    ScratchButton = 1280,
    WebArchiveButton = 1800,
    VocoderButton = 1804,
    RobotButton = 1806,
    MatrixButtonRilo4 = 1930,  // the groove matrix, or the Hyper tool in the Rilo4 edition
    StyleFirst = 1870,         // special edition: the five style buttons 1870..1874
    StyleLast = 1874,
    StatusField = 38,         // the status text field
    TrackArea = 99,           // the arranger's track area
    ListSlider = 6,           // the sample list's scroll slider (32767 at the top)
    ArrangerSlider = 104,     // the arranger's bar slider
    TrackSlider = 106,        // the arranger's track slider
    // ---- transport ----
    BarRuler = 4,
    RewindButton = 55,
    BarBackButton = 57,
    BarForwardButton = 63,
    EndButton = 65,
    BarForwardButton2 = 1194,
    BarBackButton2 = 1195,
    ListUpButton = 1196,
    ListDownButton = 1197,
    // ---- sound groups ----
    SoundGroupFirst = 71,  // 71..83 on the main page's list, 83 the explorer group
    SoundGroupLast = 83,
    DrumGroupFirst = 417,  // 417..422 on the pad page
    DrumGroupLast = 422,
    FilesGroup = 82,  // the sound group of the user's own files
    // ---- track rows of the main page (one every second number) and the mixer ----
    ArmFirst = 142,
    ArmLast = 172,
    ArmDrums = 174,
    SoloFirst = 210,
    SoloLast = 240,
    SoloLastTrack = 242,
    MuteFirst = 244,
    MuteLast = 274,
    MixerSoloFirst = 846,
    MixerSoloLast = 877,
    MixerMuteFirst = 879,
    MixerMuteLast = 910,
    MixerLeftFirst = 1051,   // the mixer's speaker pairs: left 1051..1066, right 1067..1082
    MixerRightLast = 1082,
    RightSpeakerLast = 1002,
    MixerVolumeFirst = 813,  // volume sliders 813..844, the drums' 845
    MixerDrumVolume = 845,
    MixerScroll = 1928,      // Rilo4: the mixer's strip scroll
    // ---- closing buttons of pages and overlays ----
    PadsBack = 383,
    MatrixBack = 637,
    EffectBack = 682,
    VisualiserBack = 737,
    MixerClose = 916,
    StretchClose = 933,
    OutputStageClose = 955,
    // ---- output stage ----
    OutputCompressorSwitch = 49,  // the middle one of the three output switches
    // ---- effect studio and the pads' own rack ----
    EffectPresetFirst = 279,
    EffectPresetLast = 283,
    EqSwitch = 289,
    DriveSwitch = 295,
    EchoSwitch = 313,
    ReverbSwitch = 331,
    ChorusSwitch = 345,
    SweepSwitch = 355,
    EchoTypeFirst = 297,
    EchoTypeLast = 301,
    ReverbTypeFirst = 315,
    ReverbTypeLast = 319,
    EditorCopy = 361,
    EditorFadeOut = 373,
    EditorUndo = 375,  // the last of the wave editor's buttons
    EffectKeep = 381,
    TransposeFirst = 1500,       // 25 pairs: 1500 + 2k and its label 1501 + 2k
    TransposeLabelFirst = 1501,
    TransposeLast = 1549,
    RackPresetFirst = 1284,
    RackPresetLast = 1292,
    RackEqSwitch = 1294,
    RackDriveSwitch = 1302,
    RackReverbSwitch = 1338,
    RackChorusSwitch = 1344,
    RackSweepSwitch = 1352,
    RackEchoSwitch = 1761,
    RackEchoTypeFirst = 1770,
    RackEchoTypeLast = 1774,
    RackReverbTypeFirst = 1781,
    RackReverbTypeLast = 1785,
    // the effect page's rack sliders
    EffectOverFilter = 291,
    EffectOverDrive = 293,
    EffectEchoTime = 307,
    EffectEchoFeedback = 309,
    EffectEchoVolume = 311,
    EffectReverbPre = 325,
    EffectReverbTime = 327,
    EffectReverbVolume = 329,
    EffectChorusColour = 341,
    EffectChorusVolume = 343,
    EffectSweepRange = 349,
    EffectSweepGain = 351,
    EffectSweepSpeed = 353,
    EffectVolume = 357,
    // the pad page's rack sliders (Rilo4 and Kolbo)
    RackOverFilter = 1298,
    RackOverDrive = 1300,
    RackEchoTime = 1755,
    RackEchoFeedback = 1757,
    RackEchoVolume = 1759,
    RackReverbPre = 1332,
    RackReverbTime = 1334,
    RackReverbVolume = 1336,
    RackChorusColour = 1340,
    RackChorusVolume = 1342,
    RackSweepRange = 1346,
    RackSweepGain = 1348,
    RackSweepSpeed = 1350,
    EditorCut = 359,            // the wave editor's cut button, first of its buttons 359..375 (every second)
    EditorZoom = 337,           // the wave editor's zoom slider
    EffectSampleField = 1111,   // the effect page's sample name field
    // ---- drum pads and groove matrix ----
    PadFirst = 385,
    PadLast = 400,
    PadFxFirst = 429,
    PadFxLast = 444,
    PadReverseFirst = 573,
    PadReverseLast = 588,
    PadOutputFirst = 1016,
    PadOutputLast = 1035,
    DrumFilter = 1041,
    DrumEcho = 1042,
    DrumDistortion = 1043,
    Swing = 1362,
    MatrixArea = 1086,
    ClearBar = 1087,
    PadPitchFirst = 525,     // the pads' pitch fields
    PadNameFirst = 605,      // the pads' name fields
    MatrixNameFirst = 641,   // the matrix rows' name fields
    MatrixLed = 1256,        // the matrix's running light
    // ---- time-stretch ----
    StretchSourceSlider = 923,
    StretchTargetSlider = 925,
    StretchMetronome = 929,
    // ---- visualiser ----
    WaveStyleFirst = 685,
    WaveStyleLast = 691,
    StereoKey = 692,
    ColourSetFirst = 694,
    ColourSetLast = 700,
    PictureEffectFirst = 702,
    PictureEffectLast = 711,
    VisualiserRecord = 713,
    VisualiserDeleteTake = 715,
    VisualiserAuto = 717,
    VisualiserFullScreen = 719,
    PictureOpenFirst = 725,
    PictureOpenLast = 729,
    PictureNameFirst = 731,
    PictureNameLast = 735,
    PictureFirst = 741,
    PictureLast = 745,
    SceneFirst = 1309,  // 1309..1311 visualiser commands, 1315..1320 pictures 6 to 8
    SceneCommandLast = 1311,
    ScenePictureFirst = 1315,
    SceneLast = 1320,
    // ---- sliders the tour presses ----
    MasterVolume = 40,
    TempoSlider = 42,
    InputLevel = 1250,
    // ---- elements the picture generator lays out by number ----
    MixerVolumeLastRilo4 = 836,  // the last volume slider the Rilo4 edition's mixer shows
    MixerVolumeLast = 844,       // the last track volume slider (813..844)
    // ---- named by the playback code ----
    DrumRow = 101,                  // the arranger's drum row
    MainPanKnobBase = 176,          // main page: knob k's element is 176 + 2 x k (the first track's knob)
    EffectEqArea = 277,             // effect page: the area the equaliser form covers
    EditorArea = 333,               // effect page: the area the wave editor covers
    EditorScroll = 335,             // the wave editor's scroll slider
    EditorPaste = 363,
    EditorSilence = 365,
    EditorTrim = 367,
    EditorNormalize = 369,
    EditorFadeIn = 371,
    PadPanKnobBase = 412,           // pad page: knob k's element is 412 + k
    PadVolumeFirst = 493,           // pad page: the pads' volume sliders 493..508
    PadVolumeLast = 508,
    PadPitchSliderFirst = 557,      // pad page: the pads' pitch sliders 557..572
    PadPitchSliderLast = 572,
    PadNameFieldBase = 640,         // matrix page: pad p's name field is 640 + p
    StepLedBase = 658,              // matrix page: step s's LED is 658 + s
    VisualiserArea = 684,           // visualiser page: the area the visualiser covers
    VisualiserFade = 721,           // visualiser page: the fade slider
    VisualiserPace = 723,           // visualiser page: the pace slider
    VisualiserRecordExists = 739,   // visualiser page: lit while a recorded take exists
    MixerPanKnobBase = 763,         // mixer page: knob k's element is 763 + k
    MixerPanFirst = 780,            // mixer page: the first strip's pan knob (knob 17), 780..811
    OutputStageEqArea = 935,        // output stage: the area the equaliser form covers
    OutputEqSwitch = 47,            // output stage: the equaliser's switch (switches 47, 49, 51)
    OutputStereoSwitch = 51,        // output stage: the stereo widener's switch
    OutputEqPresetFirst = 937,      // output stage: the equaliser presets 937..939 (S_EQ1..3)
    OutputEqPresetLast = 939,
    OutputOwnPresetFirst = 940,     // output stage: the user's own presets 940 and 941
    OutputOwnPresetLast = 941,
    OutputCompressorGain = 947,
    OutputCompressorDrive = 949,
    OutputCompressorSpeed = 951,
    OutputStereoWidth = 953,
    DrumCutOff = 1044,              // pad page: the drum filter's cut-off slider
    DrumResonance = 1045,
    DrumEchoTime = 1046,
    DrumFeedback = 1047,
    DrumDistortionAmount = 1048,
    PadMeter = 1049,                // pad page: the drum level meter
    PadDrumVolume = 1050,           // pad page: the drums' volume slider
    MixerRightFirst = 1067,         // the mixer's right speaker of track 0 (1067 + track)
    EffectMeter = 1104,             // effect page: the level meter
    ArchiveExplorerArea = 1278,     // the area the web archive and the file explorer cover
    PadEqArea = 1296,               // pad page: the area the pads' equaliser form covers
    // ---- the arranger's drop targets ----
    // ---- named with the command tables ----
    NoElement = 0,  // no element: a key, a release outside every element, Alt+F4
    SampleList = 1,  // the sample list of the sound-group page (its context menu)
    SampleListArea = 2,  // the sample list's tile area
    EffectTranspose = 347,  // effect page: the transpose value the effect rack reads
    LeftSpeakerLast = 985,  // special edition: left speaker button of track 15
    TileTemplate = 3,  // never drawn: its width is the pixels per bar, its height the tile height
    SoundGroupSeventh = 77,  // the seventh sound-group button
    // the text fields of the field table; a "Base" field's element is the base plus the index
    MixNameField = 69,  // the mix name
    TrackNumberBase = 108,  // the main page's track numbers: 108 + 2 x track
    MixerTrackNumberBase = 747,
    PitchLabelBase = 1247,
    ScenePictureNameBase = 1313,  // the names of pictures 6 to 8 in three editions
    SoundGroupArea = 917,  // the areas the overlays and the sound-group list cover
    StretchArea = 918,
    OutputStageArea = 934,
    MixerArea = 746,
    InfoPictureText = 1193,  // the info picture's text
    ArrangerEmptyRow = 97,  // the arranger's empty row; its look box is copied with the arranger's layout
};

constexpr int32_t elementNumber(Element e) {
    return static_cast<int32_t>(e);
}
// The speaker buttons of a track (special edition, tracks 0..15).
constexpr int32_t leftSpeakerOf(int32_t track) {
    return elementNumber(Element::LeftSpeakerFirst) + track;
}
constexpr int32_t rightSpeakerOf(int32_t track) {
    return elementNumber(Element::RightSpeakerFirst) + track;
}

// The special edition's style buttons (styles 1..5).
constexpr int32_t styleButtonOf(int32_t style) {
    return elementNumber(Element::StyleFirst) + style - 1;
}

// The sound-group buttons: 71..83 on the main page, 417..422 on the drum page. The chosen one
// blinks while the group timer runs.
constexpr bool isGroupButton(int32_t onr) {
    return (onr >= elementNumber(Element::SoundGroupFirst) && onr <= elementNumber(Element::SoundGroupLast)) ||
           (onr >= elementNumber(Element::DrumGroupFirst) && onr <= elementNumber(Element::DrumGroupLast));
}

// Page bits: the pages an element is listed under, and the page shown.
enum class PageBit : int32_t {
    Main = 1,
    SoundGroups = 2,
    Pads = 4,
    Mixer = 8,
    TimeStretch = 16,
    Matrix = 32,
    Effect = 64,
    OutputStage = 512,
    Visualiser = 1024,
    Scratch = 2048,  // the scratch tool's page
};

// A page bit as the number the page masks hold.
constexpr int32_t pageBitNumber(PageBit bit) {
    return static_cast<int32_t>(bit);
}

// VU pictures of the level display.
enum class VuPicture : int32_t {
    OutputLeft = 44,
    OutputRight = 45,
    Input = 1252,  // the mixer page's recording input
};

}  // namespace yx::core
