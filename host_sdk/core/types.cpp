/*
 * Converts text between wide strings, single-byte ANSI, UTF-8 and UTF-16LE bytes, and folds case.
 * It also implements the width-dependent CStringT members, CRT-style parsing and comparison
 * helpers, and CRect set operations. Malformed input never fails: bad UTF-8 becomes U+FFFD,
 * unmappable ANSI characters become '?', and the integer parsers saturate. CompareFolded backs
 * CompareNoCase, _wcsicmp and _wcsnicmp.
 */
#include "host_sdk/core/types.h"

#include <QChar>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes, which map to the
// C1 control with the same value so that every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

wchar_t AnsiByteToWide(unsigned char b) {
  // Only a nonzero table entry replaces the byte. Every other byte, undefined slots included,
  // keeps its own value, giving exactly one wide character per byte.
  if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) return static_cast<wchar_t>(kCp1252High[b - 0x80]);
  return static_cast<wchar_t>(b);
}

char WideToAnsiByte(wchar_t c) {
  // ASCII and 0xA0..0xFF map to themselves, as AnsiByteToWide maps them back. Everything else is
  // looked up in the table.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    char16_t m = kCp1252High[i];
    // A zero slot matches the C1 control of the same value, mirroring AnsiByteToWide.
    if ((m != 0 && m == static_cast<char32_t>(c)) || (m == 0 && static_cast<char32_t>(c) == static_cast<char32_t>(0x80 + i)))
      return static_cast<char>(0x80 + i);
  }
  // Any other character has no byte and becomes '?', so a round trip loses it.
  return '?';
}

void AppendUtf8(std::string& out, char32_t c) {
  // Surrogate halves and values past U+10FFFF cannot be encoded, so both become U+FFFD.
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes cover U+0080..U+07FF. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3 and
    // 0x80|0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Shared parser of the _wto* family: saturates at [lo, hi].
std::int64_t ParseInteger(const wchar_t* s, std::int64_t lo, std::int64_t hi) {
  if (!s) return 0;
  while (IsBlank(*s)) ++s;
  bool negative = false;
  if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
  // Accumulate as a negative number so that the lowest value fits.
  std::int64_t v = 0;
  bool saturated = false;
  for (; IsDigit(*s); ++s) {
    int d = *s - L'0';
    if (!saturated) {
      // Checks that v*10 - d stays at or above INT64_MIN. Once past it, later digits are still
      // consumed but ignored.
      if (v < (INT64_MIN + d) / 10) saturated = true;
      else v = v * 10 - d;
    }
  }
  // Saturation means the magnitude went past the lowest int64, which lies outside every [lo, hi]
  // used here.
  if (saturated) return negative ? lo : hi;
  if (!negative) {
    // For _wtoi, "99999999999" gives v = -99999999999, below -INT_MAX, so INT_MAX comes back. By
    // contrast, "-5" returns -5 through the negative branch.
    if (v < -hi) return hi;
    return -v;
  }
  return v < lo ? lo : v;
}

}  // namespace

std::wstring AnsiToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char b : bytes) out += AnsiByteToWide(static_cast<unsigned char>(b));
  return out;
}

std::string WideToAnsi(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out += WideToAnsiByte(c);
  return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    unsigned char b = at(i);
    // Lead bytes 0x80..0xC1 and above 0xF4 get len 0 and are replaced. Of these, 0xC0 and 0xC1 can
    // only start overlong forms.
    int len = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (len == 1) {
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of input, or one with a bad continuation byte, fails here.
    bool ok = len != 0 && i + static_cast<std::size_t>(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cb = at(i + static_cast<std::size_t>(k));
      if ((cb & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are invalid.
    if (ok && ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))))
      ok = false;
    if (ok) {
      out += static_cast<wchar_t>(c);
      i += static_cast<std::size_t>(len);
    } else {
      // Only the lead byte is consumed, so the following bytes are decoded afresh. For example,
      // "\xE2\x82" at the end yields two U+FFFD: one for the truncated lead and one for the stray
      // continuation byte.
      out += L'\xFFFD';
      ++i;
    }
  }
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::string WideToUtf16LE(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto put = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (wchar_t wc : text) {
    char32_t c = static_cast<char32_t>(wc);
    // Values past U+10FFFF become U+FFFD. Values below 0x10000 are written as one unit as they
    // are.
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      // For example, U+1F600 gives 0xF600, so units 0xD83D and 0xDE00, written low byte first: 3D
      // D8 00 DE.
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

std::wstring Utf16LEToWide(const void* bytes, std::size_t byteCount) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  // A trailing odd byte is ignored.
  const std::size_t units = byteCount / 2;
  std::wstring out;
  out.reserve(units);
  auto unit = [&](std::size_t k) { return static_cast<char32_t>(p[2 * k] | (p[2 * k + 1] << 8)); };
  for (std::size_t i = 0; i < units; ++i) {
    char32_t u = unit(i);
    // Only a high surrogate followed by a low one is combined. Any other unit, an unpaired
    // surrogate included, is copied as is.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char32_t v = unit(i + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    out += static_cast<wchar_t>(u);
  }
  return out;
}

std::size_t Utf16Length(std::wstring_view text) {
  std::size_t n = 0;
  // Counts the units WideToUtf16LE writes: 2 for each character in U+10000..U+10FFFF and 1 for any
  // other.
  for (wchar_t c : text) n += (static_cast<char32_t>(c) >= 0x10000 && static_cast<char32_t>(c) <= 0x10FFFF) ? 2 : 1;
  return n;
}

wchar_t FoldCaseLower(wchar_t c) {
  // ASCII is folded directly. Values past U+10FFFF are returned unchanged, and everything else
  // goes to QChar's mapping.
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
  if (static_cast<char32_t>(c) > 0x10FFFF) return c;
  return static_cast<wchar_t>(QChar::toLower(static_cast<char32_t>(c)));
}

wchar_t FoldCaseUpper(wchar_t c) {
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
  if (static_cast<char32_t>(c) > 0x10FFFF) return c;
  return static_cast<wchar_t>(QChar::toUpper(static_cast<char32_t>(c)));
}

// ---------------------------------------------------------------------------
// CStringT members that depend on the character width.

namespace {

template <class Ch>
Ch LowerOf(Ch c) {
  // Narrow characters fold only A-Z; every other byte is left alone.
  if constexpr (std::is_same_v<Ch, wchar_t>)
    return FoldCaseLower(c);
  else
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

template <class Ch>
Ch UpperOf(Ch c) {
  if constexpr (std::is_same_v<Ch, wchar_t>)
    return FoldCaseUpper(c);
  else
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

template <class Ch>
int CompareFolded(const Ch* a, const Ch* b, std::size_t limit) {
  static const Ch empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  for (std::size_t i = 0; i < limit; ++i) {
    // Characters are compared as unsigned after folding, so in the char version bytes above 0x7F
    // sort after ASCII.
    auto ca = static_cast<std::make_unsigned_t<Ch>>(LowerOf(a[i]));
    auto cb = static_cast<std::make_unsigned_t<Ch>>(LowerOf(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Equal characters that are 0 mean both strings ended together, which is how the unlimited
    // callers stop. A null pointer counts as the empty string.
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

template <class Ch>
int CStringT<Ch>::CompareNoCase(const Ch* s) const {
  return CompareFolded(s_.c_str(), s, static_cast<std::size_t>(-1));
}

template <class Ch>
CStringT<Ch>& CStringT<Ch>::MakeLower() {
  for (Ch& c : s_) c = LowerOf(c);
  return *this;
}

template <class Ch>
CStringT<Ch>& CStringT<Ch>::MakeUpper() {
  for (Ch& c : s_) c = UpperOf(c);
  return *this;
}

template <class Ch>
int CStringT<Ch>::Replace(const Ch* oldText, const Ch* newText) {
  // A null or empty pattern leaves the string unchanged and returns 0.
  if (!oldText || !*oldText) return 0;
  const string_type from(oldText);
  const string_type to(newText ? newText : EmptyLiteral());
  string_type out;
  int n = 0;
  std::size_t pos = 0;
  for (;;) {
    // Searching from just past each hit replaces non-overlapping matches from left to right. For
    // example, replacing "aa" with "b" in "aaa" gives "ba" and a count of 1.
    std::size_t hit = s_.find(from, pos);
    if (hit == string_type::npos) break;
    out.append(s_, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    ++n;
  }
  if (n == 0) return 0;
  out.append(s_, pos, string_type::npos);
  s_ = std::move(out);
  return n;
}

template <class Ch>
CStringT<Ch> CStringT<Ch>::Tokenize(const Ch* set, int& pos) const {
  // A pos outside 0..GetLength() ends tokenizing: pos becomes -1 and the token is empty.
  if (pos < 0 || pos > GetLength()) {
    pos = -1;
    return CStringT();
  }
  const Ch* chars = set ? set : EmptyLiteral();
  std::size_t start = s_.find_first_not_of(chars, static_cast<std::size_t>(pos));
  if (start == string_type::npos) {
    pos = -1;
    return CStringT();
  }
  std::size_t end = s_.find_first_of(chars, start);
  if (end == string_type::npos) end = s_.size();
  // pos skips the delimiter but never passes the end. For example, "a,b" with "," returns "a" (pos
  // 2), then "b" (pos 3), then an empty token with pos -1.
  pos = static_cast<int>(std::min(end + 1, s_.size()));
  return CStringT(s_.substr(start, end - start));
}

template class CStringT<wchar_t>;
template class CStringT<char>;

void CStringArray::RemoveAt(int i, int count) {
  // An index outside the array, or a count of zero or less, throws std::out_of_range. A count that
  // runs past the end is cut off at the end.
  if (i < 0 || count <= 0 || i >= GetSize()) throw std::out_of_range("CStringArray::RemoveAt");
  const int end = std::min(GetSize(), i + count);
  v_.erase(v_.begin() + i, v_.begin() + end);
}

// ---------------------------------------------------------------------------
// Run-time helpers.

int _wtoi(const wchar_t* s) { return static_cast<int>(ParseInteger(s, INT_MIN, INT_MAX)); }
long _wtol(const wchar_t* s) { return static_cast<long>(ParseInteger(s, INT32_MIN, INT32_MAX)); }
std::int64_t _wtoi64(const wchar_t* s) { return ParseInteger(s, INT64_MIN, INT64_MAX); }

double _wtof(const wchar_t* s) {
  if (!s) return 0.0;
  // Parse the ASCII prefix in the C locale's number syntax.
  std::string ascii;
  // Copying stops at the first non-ASCII character, so strtod sees only the leading ASCII part.
  for (const wchar_t* p = s; *p && *p < 0x80; ++p) ascii += static_cast<char>(*p);
  char* end = nullptr;
  double v = std::strtod(ascii.c_str(), &end);
  // If no number starts the text, the result is 0.0.
  return end == ascii.c_str() ? 0.0 : v;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b) { return CompareFolded(a, b, static_cast<std::size_t>(-1)); }
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count) { return CompareFolded(a, b, count); }

int StrCmpLogicalW(const wchar_t* a, const wchar_t* b) {
  if (!a) a = L"";
  if (!b) b = L"";
  while (*a && *b) {
    // Digit runs compare by value. Leading zeros are skipped, keeping one digit; a longer run is
    // larger, and runs of equal length compare digit by digit. So "a2" sorts before "a10", and
    // "007" equals "7".
    if (IsDigit(*a) && IsDigit(*b)) {
      while (*a == L'0' && IsDigit(a[1])) ++a;
      while (*b == L'0' && IsDigit(b[1])) ++b;
      const wchar_t* ea = a;
      const wchar_t* eb = b;
      while (IsDigit(*ea)) ++ea;
      while (IsDigit(*eb)) ++eb;
      if (ea - a != eb - b) return ea - a < eb - b ? -1 : 1;
      for (; a < ea; ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
      continue;
    }
    wchar_t ca = FoldCaseLower(*a);
    wchar_t cb = FoldCaseLower(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++a;
    ++b;
  }
  // When one string is a prefix of the other, the longer one sorts after it.
  if (*a) return 1;
  if (*b) return -1;
  return 0;
}

CStringA ConvertWCToMB(const wchar_t* text) { return CStringA(text ? WideToAnsi(text) : std::string()); }

__time64_t _time64(__time64_t* out) {
  __time64_t now = static_cast<__time64_t>(std::time(nullptr));
  if (out) *out = now;
  return now;
}

// ---------------------------------------------------------------------------

BOOL CRect::IntersectRect(const RECT& a, const RECT& b) {
  // The overlap of the two rectangles. With no overlap it is empty as IsRectEmpty judges it, and
  // this rect is set empty with FALSE.
  CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  if (r.IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  *this = r;
  return TRUE;
}

BOOL CRect::UnionRect(const RECT& a, const RECT& b) {
  const CRect ra(a);
  const CRect rb(b);
  // An empty input adds nothing to the union. If both are empty, the result is an empty rect and
  // FALSE.
  if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
    SetRectEmpty();
    return FALSE;
  }
  if (ra.IsRectEmpty()) {
    *this = rb;
  } else if (rb.IsRectEmpty()) {
    *this = ra;
  } else {
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
  }
  return TRUE;
}
