// Path splitting, the export name rule and a case-insensitive replace on Windows-1252 text.
#pragma once

#include <string>
#include <string_view>

namespace yx::song {

// Up to and including the last "\"; "" when there is none.
std::string PfadVon(std::string_view pfad);
// After the last "\"; the whole text when there is none or it is shorter than 2 characters.
std::string NameAusPfad(std::string_view pfad);
// After the last "\" or "/", whichever comes last.
std::string DateiNameVon(std::string_view pfad);
// Every occurrence of alt (letters without regard to case) replaced by neu, scanning on
// after each inserted text; an empty alt changes nothing.
std::string Ersetzen(std::string_view text, std::string_view alt, std::string_view neu);

// The export base name of pfad; rate receives the MP3 bit rate the name asks for (0 for a
// WAV export or when the MP3 libraries are missing).
std::string ExportNameUndRate(std::string_view pfad, bool mp3Available, int32_t& rate);

}  // namespace yx::song
