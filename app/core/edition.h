// The product editions. One build serves five editions; the application title chooses one
// at start-up and it fixes the table sizes, the data word, the index and help files, the mix
// format identifier and the base tempo of the material.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/mix_format_ids.h"
#include "platform/kit/text.h"

namespace yx::core {

enum class EditionKind { Vimsa, Rilo4, Kolbo, Special, Rilo3 };

struct Edition {
    EditionKind Kind = EditionKind::Rilo3;
    std::string Name = "Rilo3";

    std::string TextDatei = "d_Yaxo3";    // language text file in the program folder
    std::string HilfeDatei = "Rilo3.hlp";
    std::string DatenWort = "rilo30";     // main sample archive under "Yaxo\zul\"
    std::string IndexDatei = "d_Yaxo3.inf";
    int32_t MixFormatId = mix_format::RiloYaxo3;
    int32_t LetzteSpur = 32;              // highest track saved and played
    int32_t SpurenMax = 32;               // highest index of the track table
    int32_t DrumSpur = 32;                // always SpurenMax
    int32_t SampleTabelleMax = 21500;
    int32_t PanBilder = 61;
    int32_t MaxSampleTakte = 16;

    // Base tempo and the byte constants derived from it (setBaseTempo).
    int32_t BasisTempo = 140;
    int32_t TaktBytes = 302400;
    int32_t TaktMs = 1715;
    int32_t SchlagBytes = 75600;
    int32_t SchlagBytes25 = 3024;

    // Which edition this is: the one representation, asked under the edition's name.
    bool Rilo3() const { return Kind == EditionKind::Rilo3; }
    bool Rilo4() const { return Kind == EditionKind::Rilo4; }
    bool Vimsa() const { return Kind == EditionKind::Vimsa; }
    bool Kolbo() const { return Kind == EditionKind::Kolbo; }
    bool Special() const { return Kind == EditionKind::Special; }
    bool PadEffekte = false;              // the drum page has the pad effect rack
    int32_t AnimatorTastenVersatz = 0;
    int16_t StilNummer = 0;               // special edition: the chosen style
    std::string UpdateAdresse;            // path on the update host (the host is a setting)
    std::string VersionSuffix;           // appended to the help text of element 9
    int32_t Vorgabe16a = 16, Vorgabe16b = 16;
    int16_t SichtbareTakte = 22;          // bars the arranger shows
    int16_t MaxTakte = 999;               // bars a song can have
};

// Chooses the edition from the application title: compared without regard to case, in
// table order, first match wins; anything else is Rilo3.
// The program's version ("3.0.0"): the one version of every edition, beside the edition's
// own (VersionSuffix).
const char* programVersion();
// What About says of the edition and the program: "Rilo3  v. 1.2, Yaxo 3.0.0".
std::string aboutVersion(const Edition& ed);

Edition ChooseEdition(std::string_view titel);
Edition BuildEdition(EditionKind kind);

// Sets BasisTempo and its byte constants: TaktBytes = round(42336000 / tempo),
// TaktMs = round(0.5 + TaktBytes / 176.4), SchlagBytes = TaktBytes / 4 (whole bytes),
// SchlagBytes25 = SchlagBytes / 25 rounded to a Long. Rounding is halves to even.
void setBaseTempo(Edition& ed, int32_t tempo);

// The song tempo is played by the output rate: material made at the base tempo sounds at
// tempo T when its 44100 Hz sound plays at 44100 x T / base Hz, pitch and all. The engine
// takes that rate as its offset PitchWert from 37800 Hz (6300 at the base tempo); the output
// stage and the recorder take it in Hz.
inline constexpr int32_t kPitchZeroHz = 37800;
inline constexpr int32_t outputRateOf(int32_t pitchWert) { return kPitchZeroHz + pitchWert; }

// Special edition: the base tempo follows StilNummer (140 for styles 1 and 3 and by default,
// 90 for 2 and 5, 125 for 4). Other editions keep theirs.
void SetSpeed(Edition& ed);

// Special edition: the key prefixes of the library's sounds that belong to a style (1..5):
// the style's own ("S1".."S5"), the one it shares with the other style of its tempo ("SA" for
// styles 1 and 3 at 140 BPM, "SB" for 2 and 5 at 90 BPM) and "SX" for what every style
// shows (kits, grooves, one-shots); empty for any other style number.
std::vector<std::string> stylePrefixes(int16_t style);

// The name of an edition's own version of a page picture: the page file's name, "_" and the
// edition's name in lower case ("arranger" -> "arranger_special"). The picture generator
// writes it where the edition's page differs; the program reads it when it is there.
inline std::string editionPictureName(std::string_view picture, std::string_view edition) {
    return std::string(picture) + "_" + kit::lowerAscii(edition);
}

}  // namespace yx::core
