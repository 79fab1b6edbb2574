/*
 * Builds the editor's palettes and gradients and parses the numbers and hex colours typed into its
 * edit boxes. Each palette size goes through IsPaletteSize and PaletteStep, which turn n into the
 * step 256 div n used by the ramps, hue sweeps and gradients. Rgb clamps each channel to 0..255,
 * so steps that overshoot stay in range. The parsers throw std::invalid_argument or
 * std::out_of_range instead of returning a fallback value.
 */
#include "animation_output/effect_palette.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace qv {

namespace {

std::uint8_t Clamp255(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

t_color Rgb(std::int32_t r, std::int32_t g, std::int32_t b) {
  return {Clamp255(r), Clamp255(g), Clamp255(b), 0};
}

void FillReversed(TPaletteSet& set) {
  for (std::size_t p = 0; p < 7; ++p) set[p + 7].assign(set[p].rbegin(), set[p].rend());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The piece [from, to) of the text, with positions before the start clipped.
std::string_view Piece(std::string_view text, std::ptrdiff_t from, std::ptrdiff_t to) {
  from = std::max<std::ptrdiff_t>(from, 0);
  to = std::max<std::ptrdiff_t>(to, 0);
  return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

}  // namespace

bool IsPaletteSize(std::int32_t n) { return n >= kMinPaletteSize && n <= kMaxPaletteSize; }

// Example: n = 3 gives 85, n = 256 gives 1, n = 1 gives 256.
std::int32_t PaletteStep(std::int32_t n) { return IsPaletteSize(n) ? 256 / n : 0; }

TPaletteSet tiaose_s(std::int32_t n) {
  TPaletteSet set;
  if (!IsPaletteSize(n)) return set;
  const std::int32_t s = PaletteStep(n);
  for (std::int32_t a = 0; a < n; ++a) {
    // Entry a has level a * s: n = 4 gives 0, 64, 128, 192.
    const std::int32_t L = std::min(a * s, 255);
    set[0].push_back(Rgb(L, 0, 0));
    set[1].push_back(Rgb(0, L, 0));
    set[2].push_back(Rgb(0, 0, L));
    set[3].push_back(Rgb(L, L, 0));
    set[4].push_back(Rgb(L, 0, L));
    set[5].push_back(Rgb(0, L, L));
    set[6].push_back(Rgb(L, L, L));
  }
  FillReversed(set);
  return set;
}

TPaletteSet tiaose_f(std::int32_t n) {
  TPaletteSet set;
  if (!IsPaletteSize(n)) return set;
  const std::int32_t s = PaletteStep(n);
  std::int32_t R = 0, G = 0, B = 0;
  for (std::size_t p = 0; p < 7; ++p) {
    for (std::int32_t a = 0; a < n; ++a) {
      // R starts at 0 and only the first pass through case 0 sets it to 255, so palette 0 writes
      // red 255 explicitly from its first entry on.
      set[p].push_back(Rgb(p == 0 ? 255 : R, G, B));
      switch (p) {
        case 0:
          R = 255;
          G += s;
          break;
        case 1:
          R -= s;
          break;
        case 2:
          B += s;
          break;
        case 3:
          G -= s;
          break;
        case 4:
          R += s;
          break;
        case 5:
          G += s;
          break;
        default:
          // The last sweep fades white to red by a fixed step whatever the size.
          G -= 17;
          B -= 17;
          break;
      }
      // Clamping after each step makes every palette start where the previous one stopped at a
      // channel limit. Example, n = 4 (step 64): palette 0 pushes green 0, 64, 128, 192 and leaves
      // it at 255; palette 1 then pushes red 255, 191, 127, 63 and leaves it at 0.
      R = std::clamp(R, 0, 255);
      G = std::clamp(G, 0, 255);
      B = std::clamp(B, 0, 255);
    }
  }
  FillReversed(set);
  return set;
}

TColorList GradientColours(t_color S, t_color E, std::int32_t n) {
  TColorList out;
  const std::int32_t s = PaletteStep(n);
  if (s <= 0) return out;
  const std::int32_t start[3] = {S.r, S.g, S.b};
  const std::int32_t end[3] = {E.r, E.g, E.b};
  std::int32_t cur[3] = {S.r, S.g, S.b};
  std::int32_t D = 0;
  // D is the largest channel distance; the loop runs once for counter 0 and once more for each
  // further step that fits into D.
  for (int i = 0; i < 3; ++i) D = std::max(D, std::abs(end[i] - start[i]));
  for (std::int32_t counter = 0; counter <= D; counter += s) {
    for (int i = 0; i < 3; ++i)
      cur[i] = end[i] > start[i] ? std::min(cur[i] + s, end[i]) : std::max(cur[i] - s, end[i]);
    out.push_back(Rgb(cur[0], cur[1], cur[2]));
  }
  return out;
}

std::int32_t EditTextToInt(std::string_view text) {
  const std::string shown(text);
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
  std::string_view rest = text.substr(i);
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Trailing blanks stop the parse before the end and are refused; a value outside int32 makes
  // from_chars report an error.
  if (rest.empty() || ec != std::errc() || ptr != rest.data() + rest.size())
    throw std::invalid_argument("'" + shown + "' is not a valid integer value");
  return value;
}

std::int32_t PaletteSizeFromText(std::string_view text) {
  const std::int32_t n = EditTextToInt(text);
  if (!IsPaletteSize(n)) throw std::out_of_range("Palette size must be between 1 and 256");
  return n;
}

std::string TrimEditText(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20) --e;
  return std::string(text.substr(b, e - b));
}

bool IsHexText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

std::int32_t HexToInt(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) throw std::invalid_argument("Error: not a Hex String");
    // value is 64-bit, so one more digit on a value up to INT32_MAX cannot overflow before the
    // check.
    value = value * 16 + d;
    // Refused like a bad digit rather than wrapped: "80000000" has no int32 value.
    if (value > INT32_MAX) throw std::invalid_argument("Error: not a Hex String");
  }
  return static_cast<std::int32_t>(value);
}

t_color HexToColour(std::string_view text) {
  const std::string t = TrimEditText(text);
  const auto len = static_cast<std::ptrdiff_t>(t.size());
  const std::string_view v(t);
  // Example: "ABCD" has length 4, so red is the empty piece from 0 to 0, read as 0, green is "AB"
  // and blue "CD"; with seven characters the first one is never read.
  const std::int32_t r = HexToInt(Piece(v, len - 6, len - 4));
  const std::int32_t g = HexToInt(Piece(v, len - 4, len - 2));
  const std::int32_t b = HexToInt(Piece(v, len - 2, len));
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0};
}

}  // namespace qv
