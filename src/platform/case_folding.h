#pragma once
// Letters of any case compared as one, for searching what people typed: ASCII, Latin
// (Prüfung, Ørsted), Greek and Cyrillic (Насос, Мотор). UTF-8 in and out; a byte sequence
// that is not UTF-8 passes unchanged. Standard library only.

#include <string>
#include <string_view>

namespace kelvatrix {

// `text` with each letter in its small form ("PRÜF" -> "prüf", "НАС" -> "нас").
std::string FoldedCase(std::string_view text);

// Whether `text` holds `part`, letters of any case; empty `part` is in every text.
bool ContainsFolded(std::string_view text, std::string_view part);

}  // namespace kelvatrix
