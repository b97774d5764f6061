/*
 * Builds the settings record for each of the five editions and picks one from the application
 * title. Every build starts from the Edition defaults, which are Rilo3's, and overrides only what
 * differs. It then derives the track count, tempo and byte constants. setBaseTempo owns the
 * tempo-derived fields, and SetSpeed re-derives them from the special edition's style.
 * stylePrefixes maps a style to the library key prefixes it shows.
 */
#include "app/core/edition.h"

#include <cmath>

#include "platform/kit/numbers.h"
#include "platform/kit/text.h"

namespace yx::core {
namespace {

// Compares the prefix ignoring case. A text shorter than the prefix is never a match.
bool beginsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && kit::equalText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Rilo3 keeps every default except its update path and version suffix.
Edition BuildEdition(EditionKind kind) {
    Edition e;
    e.Kind = kind;
    switch (kind) {
        case EditionKind::Vimsa:
            e.Name = "Vimsa";
            e.TextDatei = "r_Yaxo3"; e.HilfeDatei = "Vimsa.hlp"; e.DatenWort = "vimsa30"; e.IndexDatei = "r_Yaxo3.inf";
            e.MixFormatId = mix_format::VimsaYaxo; e.LetzteSpur = 31; e.PanBilder = 121;
            e.UpdateAdresse = "/vimsa/vimsa_update2.exe"; e.VersionSuffix = "  v. 1.1a";
            break;
        case EditionKind::Rilo4:
            e.Name = "Rilo4";
            e.TextDatei = "d_Yaxo4"; e.HilfeDatei = "Rilo4.hlp"; e.DatenWort = "rilo40"; e.IndexDatei = "d_Yaxo4.inf";
            e.MixFormatId = mix_format::RiloYaxo4;
            e.LetzteSpur = 48; e.SpurenMax = 48; e.SampleTabelleMax = 24600; e.PanBilder = 181;
            e.UpdateAdresse = "/rilo4/rilo4_update.exe"; e.VersionSuffix = "  v. 1.1";
            e.PadEffekte = true; e.AnimatorTastenVersatz = 1;
            break;
        case EditionKind::Kolbo:
            e.Name = "Kolbo";
            e.TextDatei = "h_Yaxo3"; e.HilfeDatei = "KolboStyle.hlp"; e.DatenWort = "kolbo30"; e.IndexDatei = "h_Yaxo3.inf";
            e.MixFormatId = mix_format::KolboYaxo; e.PanBilder = 91;
            e.UpdateAdresse = "/kolbostyle/kolbostyle_update2.exe"; e.VersionSuffix = "  v. 1.1";
            e.PadEffekte = true; e.AnimatorTastenVersatz = 1;
            break;
        case EditionKind::Special:
            e.Name = "Special";
            e.TextDatei = "s_Yaxo2"; e.HilfeDatei = "YaxoSE2.hlp"; e.DatenWort = "syaxo20"; e.IndexDatei = "s_Yaxo2.inf";
            e.MixFormatId = mix_format::SpecialYaxo2; e.LetzteSpur = 31; e.PanBilder = 91; e.MaxSampleTakte = 15;
            e.UpdateAdresse = "/kolbostyle/kolbostyle_update2.exe"; e.VersionSuffix = "  v. 1.0";
            break;
        case EditionKind::Rilo3:
            e.UpdateAdresse = "/rilo3/rilo3update3.exe"; e.VersionSuffix = "  v. 1.2";
            break;
    }
    // This is set after the switch so it follows the SpurenMax the edition set, 48 for Rilo4 and
    // 32 otherwise.
    e.DrumSpur = e.SpurenMax;
    // Special first gets 140, then SetSpeed with style 1 confirms 140. A later style change has to
    // call SetSpeed again.
    setBaseTempo(e, kind == EditionKind::Kolbo ? 90 : 140);
    if (kind == EditionKind::Special) {
        e.StilNummer = 1;
        SetSpeed(e);
    }
    return e;
}

const char* programVersion() { return YX_PROGRAM_VERSION; }

std::string aboutVersion(const Edition& ed) { return ed.Name + ed.VersionSuffix + ", Yaxo " + programVersion(); }

// Order matters. Vimsa and Kolbo match by prefix ("kolbo style" gives Kolbo). Rilo4 and Special
// need the whole title, so "Rilo Yaxo4 beta" falls through to Rilo3.
Edition ChooseEdition(std::string_view titel) {
    if (beginsNoCase(titel, "Vimsa")) return BuildEdition(EditionKind::Vimsa);
    if (kit::equalText(titel, "Rilo Yaxo4")) return BuildEdition(EditionKind::Rilo4);
    if (beginsNoCase(titel, "Kolbo")) return BuildEdition(EditionKind::Kolbo);
    if (kit::equalText(titel, "Yaxo Special Edition2")) return BuildEdition(EditionKind::Special);
    return BuildEdition(EditionKind::Rilo3);
}

// A tempo of zero or below leaves the edition unchanged, so there is no division by zero. At 140:
// 42336000/140 = 302400 bytes, 302400/176.4 + 0.5 ≈ 1714.8 rounds to 1715 ms, 302400/4 = 75600,
// and 75600/25 = 3024. At 90 these are 470400, 2667, 117600 and 4704.
void setBaseTempo(Edition& ed, int32_t tempo) {
    if (tempo <= 0) return;
    ed.BasisTempo = tempo;
    ed.TaktBytes = kit::roundedOrZero(42336000.0 / tempo);
    ed.TaktMs = kit::roundedOrZero(0.5 + ed.TaktBytes / 176.4);
    ed.SchlagBytes = kit::roundedOrZero(ed.TaktBytes / 4.0);
    ed.SchlagBytes25 = kit::roundedOrZero(ed.SchlagBytes / 25.0);
}

// Editions other than Special return untouched. Style numbers 1, 3 and any unlisted number give
// 140.
void SetSpeed(Edition& ed) {
    if (!ed.Special()) return;
    int32_t tempo = 140;
    if (ed.StilNummer == 2 || ed.StilNummer == 5) tempo = 90;
    if (ed.StilNummer == 4) tempo = 125;
    setBaseTempo(ed, tempo);
}

// Style 2 gives {"S2", "SB", "SX"} and style 4 gives {"S4", "SX"}. The own prefix is "S" followed
// by the style digit.
std::vector<std::string> stylePrefixes(int16_t style) {
    if (style < 1 || style > 5) return {};
    std::string own(2, 'S');
    own[1] = static_cast<char>('0' + style);
    std::vector<std::string> prefixes = {own};
    if (style == 1 || style == 3) prefixes.push_back("SA");
    if (style == 2 || style == 5) prefixes.push_back("SB");
    prefixes.push_back("SX");
    return prefixes;
}

}  // namespace yx::core
