/*
 * Parses DXF value and group-code text into numbers without using the locale. Each number read
 * trims blanks and control characters and drops one leading '+'. A float is tried first on a fast,
 * exact path for plain decimals, then falls back to std::from_chars with every ',' turned into
 * '.'. The Read functions give nullopt for text that does not convert as a whole; the Invariant
 * ones turn that into 0. DXFGroupCode uses its own digit loop and returns -1 instead.
 */
#include "layout_core/dxf_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace qv {

// Bytes are compared as unsigned char, so bytes above 127 stay; as a signed char they would be
// negative and trimmed.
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
  // Only a '+' followed by something other than a sign is dropped, so "+-1", "++1" and a lone "+"
  // stay as they are and fail to parse.
  if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  return t;
}

template <typename T>
bool ParseWhole(std::string_view t, T& out) {
  if (t.empty()) return false;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // The whole text must convert, so "12abc" or "1.5" for an int fails. An out-of-range value sets
  // a non-zero ec and fails too.
  return ec == std::errc() && ptr == t.data() + t.size();
}

// Plain decimals such as drawings write ("-1234567.000000") without the
// general parser: up to 2^53 in the digits and 10^22 below them, both are
// exact doubles and one division rounds as a full conversion does. Anything
// else is left to from_chars.
bool ParsePlainDecimal(std::string_view t, double& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = t.data();
  const char* const end = p + t.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  const char* const intStart = p;
  // The unsigned subtraction wraps characters below '0' to large values, so one compare tests for
  // a digit.
  for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p, ++count) {
    // 19 digits at most keeps digits below 10^19, which fits in uint64.
    if (count == 19) return false;
    digits = digits * 10 + static_cast<unsigned>(*p - '0');
  }
  // ".5" has no integer digit and goes to from_chars.
  if (p == intStart) return false;
  int fraction = 0;
  if (p < end && *p == '.') {
    ++p;
    for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p, ++count, ++fraction) {
      if (count == 19) return false;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (fraction == 0) return false;
  }
  // Exponents or other characters leave p short of end. For "-1234567.000000", digits is
  // 1234567000000 and fraction is 6, so v is 1234567.
  if (p != end || digits > (std::uint64_t{1} << 53) || fraction > 22) return false;
  const double v = static_cast<double>(digits) / kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

}  // namespace

std::optional<double> DXFReadFloat(std::string_view text) {
  std::string_view t = DropPlus(DXFTrim(text));
  double v = 0;
  if (ParsePlainDecimal(t, v)) return v;
  // With commas, every one becomes '.': "1,5" reads as 1.5, while "1,000,5" becomes "1.000.5" and
  // fails.
  if (t.find(',') == std::string_view::npos) {
    if (!ParseWhole(t, v)) return std::nullopt;
  } else {
    std::string copy(t);
    for (char& ch : copy)
      if (ch == ',') ch = '.';
    if (!ParseWhole(std::string_view(copy), v)) return std::nullopt;
  }
  // from_chars accepts "inf" and "nan"; they are rejected here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> DXFReadInt(std::string_view text) {
  std::int32_t v = 0;
  if (!ParseWhole(DropPlus(DXFTrim(text)), v)) return std::nullopt;
  return v;
}

double DXFInvariantFloat(std::string_view text) { return DXFReadFloat(text).value_or(0); }

std::int32_t DXFInvariantInt(std::string_view text) { return DXFReadInt(text).value_or(0); }

std::int32_t DXFGroupCode(std::string_view line) {
  // Every line of a drawing passes here; codes are short runs of digits.
  std::size_t b = 0;
  std::size_t e = line.size();
  while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
  // Nine digits at most keep v below 10^9, so v * 10 + d cannot overflow int32.
  if (b == e || e - b > 9) return -1;
  std::int32_t v = 0;
  for (std::size_t i = b; i < e; ++i) {
    // A non-digit wraps above 9; " 10\r" trims to "10" and gives 10.
    const unsigned d = static_cast<unsigned char>(line[i]) - static_cast<unsigned>('0');
    if (d > 9) return -1;
    v = v * 10 + static_cast<std::int32_t>(d);
  }
  return v;
}

}  // namespace qv
