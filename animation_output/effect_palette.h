#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_core/layout_records.h"

namespace qv {

// The effect editor's colour list; generators feed its colours in order.
using TColorList = std::vector<t_color>;

// The fourteen palettes of one palette tab: seven ramps and the same seven
// reversed.
inline constexpr std::size_t kPaletteCount = 14;
using TPaletteSet = std::array<TColorList, kPaletteCount>;

// Palette sizes the editor accepts: with more than 256 entries the step
// 256 div n would be 0 and a gradient would never end.
inline constexpr std::int32_t kMinPaletteSize = 1;
inline constexpr std::int32_t kMaxPaletteSize = 256;

bool IsPaletteSize(std::int32_t n);

// 256 div n; 0 for a size outside 1..256.
std::int32_t PaletteStep(std::int32_t n);

// Single-colour ramps of n entries: red, green, blue, yellow, magenta, cyan,
// white, then palettes 7 to 13 are 0 to 6 reversed. All empty for a size
// outside 1..256.
TPaletteSet tiaose_s(std::int32_t n);

// Full-colour hue sweeps of n entries. One running colour is carried from
// palette 0 through palette 6; palette 6 fades by the fixed step 17.
// Palettes 7 to 13 are 0 to 6 reversed. All empty for a size outside 1..256.
TPaletteSet tiaose_f(std::int32_t n);

// From S towards E by the palette step of n, each channel moving without
// passing E: the first colour is one step from S, the last is E. Two equal
// colours give that colour once. Empty for a size outside 1..256.
TColorList GradientColours(t_color S, t_color E, std::int32_t n);

// Decimal conversion of an edit box's text (leading blanks and a sign
// allowed). Throws std::invalid_argument "'<text>' is not a valid integer
// value" for anything else, including an empty text or a value out of range.
std::int32_t EditTextToInt(std::string_view text);

// The palette size typed into the size box. Throws std::invalid_argument for
// a text that is not an integer and std::out_of_range for a size outside
// 1..256 ("Palette size must be between 1 and 256").
std::int32_t PaletteSizeFromText(std::string_view text);

// Blanks (up to U+0020) removed at both ends.
std::string TrimEditText(std::string_view text);

// True when the text is not empty and holds only 0-9, A-F and a-f.
bool IsHexText(std::string_view text);

// Digit by digit; throws std::invalid_argument "Error: not a Hex String" at
// the first character that is not a hexadecimal digit, and as soon as the
// value passes the int32 range. An empty text is 0.
std::int32_t HexToInt(std::string_view text);

// The trimmed text read as RRGGBB aligned to the right: the last two
// characters are blue, the two before green, the one or two before those red;
// missing leading digits are 0. White byte 0. Throws as HexToInt.
t_color HexToColour(std::string_view text);

}  // namespace qv
