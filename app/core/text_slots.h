// The numbered text slots of the language file that the code shows by number.
#pragma once

namespace yx::core {

enum class TextSlot : int {
    SongChangedQuestion = 1,  // the song changed: quit anyway?
    ProgramTitle = 2,         // window caption and the title of the quit questions
    RecordingEnded = 14,      // the engine ended the recording
    RecordingEndedTitle = 15,
    EngineBuffersFailed = 24,  // the engine could not allocate its buffers: quit?
    EngineBuffersFailedTitle = 25,
    QuitQuestion = 61,      // quit the program?
    LibraryNotFound = 122,  // the library archive is on no drive: retry?
    LibraryNotFoundTitle = 123,
    EngineNotice = 150,  // the engine's information at start-up (status bit 0x20)
    EngineNoticeTitle = 151,
};

constexpr int slotNumber(TextSlot s) {
    return static_cast<int>(s);
}

}  // namespace yx::core
