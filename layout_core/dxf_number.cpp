#include "layout_core/dxf_number.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace qv {

std::string_view DXFTrim(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

namespace {

// from_chars takes no leading '+'; the drawing's numbers may carry one.
std::string_view DropPlus(std::string_view t) {
  if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  return t;
}

template <typename T>
bool ParseWhole(std::string_view t, T& out) {
  if (t.empty()) return false;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && ptr == t.data() + t.size();
}

}  // namespace

double DXFInvariantFloat(std::string_view text) {
  std::string_view t = DropPlus(DXFTrim(text));
  double v = 0;
  if (t.find(',') == std::string_view::npos) {
    if (!ParseWhole(t, v)) return 0;
  } else {
    std::string copy(t);
    for (char& ch : copy)
      if (ch == ',') ch = '.';
    if (!ParseWhole(std::string_view(copy), v)) return 0;
  }
  return std::isfinite(v) ? v : 0;
}

std::int32_t DXFInvariantInt(std::string_view text) {
  std::int32_t v = 0;
  return ParseWhole(DropPlus(DXFTrim(text)), v) ? v : 0;
}

std::int32_t DXFGroupCode(std::string_view line) {
  // Every line of a drawing passes here; codes are short runs of digits.
  std::size_t b = 0;
  std::size_t e = line.size();
  while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
  if (b == e || e - b > 9) return -1;
  std::int32_t v = 0;
  for (std::size_t i = b; i < e; ++i) {
    const unsigned d = static_cast<unsigned char>(line[i]) - static_cast<unsigned>('0');
    if (d > 9) return -1;
    v = v * 10 + static_cast<std::int32_t>(d);
  }
  return v;
}

}  // namespace qv
