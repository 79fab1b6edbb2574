#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// Drops leading and trailing characters at or below the blank (controls
// included), as the drawing's lines are compared.
std::string_view DXFTrim(std::string_view text);

// Locale-free number parsing of DXF values. Text is trimmed and "," counts as
// the decimal point; anything that does not convert as a whole, or converts
// to an infinite or out-of-range value, reads as 0.
double DXFInvariantFloat(std::string_view text);
std::int32_t DXFInvariantInt(std::string_view text);
// The same, with nothing for text that does not read as a finite number.
std::optional<double> DXFReadFloat(std::string_view text);
std::optional<std::int32_t> DXFReadInt(std::string_view text);

// A group-code line as a number; -1 when it is not a plain integer.
std::int32_t DXFGroupCode(std::string_view line);

}  // namespace qv
