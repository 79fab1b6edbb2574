#pragma once
// The host's basic vocabulary: integer and handle types, strings, rectangles,
// colours, file times and text conversions. Names follow the host's own so the
// plug-in code reads as it was written; the inner working is ours.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Integer and handle types (Windows widths: LONG and DWORD are 32-bit).

using BOOL = int;
// Macros, as other C headers (FreeType) may define them the same way.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;
using TCHAR = wchar_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCTSTR = const wchar_t*;
using LPTSTR = wchar_t*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using HANDLE = void*;

// Seconds since 1970 UTC, 64-bit (the C library leaves this name to us on 64-bit targets).
using __time64_t = std::int64_t;

inline constexpr int MAX_PATH = 260;

// Handles are pointers to distinct incomplete-looking types so that a window
// handle cannot be passed where a bitmap handle is expected. Their values are
// ids handed out by the module that owns them; nothing dereferences them.
#define QV_DECLARE_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  using name = name##__*

QV_DECLARE_HANDLE(HWND);
QV_DECLARE_HANDLE(HMENU);
QV_DECLARE_HANDLE(HBITMAP);
QV_DECLARE_HANDLE(HFONT);
QV_DECLARE_HANDLE(HICON);
QV_DECLARE_HANDLE(HCURSOR);
QV_DECLARE_HANDLE(HINSTANCE);
QV_DECLARE_HANDLE(HKEY);
using HMODULE = HINSTANCE;

constexpr WORD LOWORD(ULONG_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(ULONG_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(ULONG_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(ULONG_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr LONG MAKELONG(WORD lo, WORD hi) {
  return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lp))); }

// ---------------------------------------------------------------------------
// Colours: red in the low byte, then green, then blue.

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---------------------------------------------------------------------------
// Text conversions. wchar_t is 32-bit here: every file or peer that holds
// UTF-16 goes through the UTF-16LE pair below.

// The host's 8-bit "ANSI" code page is Windows-1252; unmappable characters become '?'.
std::wstring AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::wstring_view text);
// Invalid sequences decode to U+FFFD; lone surrogates encode as U+FFFD.
std::wstring Utf8ToWide(std::string_view bytes);
std::string WideToUtf8(std::wstring_view text);
// UTF-16LE bytes; characters above U+FFFF become surrogate pairs and pairs are
// joined on the way back. Lone surrogates are carried through unchanged.
std::string WideToUtf16LE(std::wstring_view text);
std::wstring Utf16LEToWide(const void* bytes, std::size_t byteCount);
// Number of UTF-16 code units the text needs.
std::size_t Utf16Length(std::wstring_view text);

// Unicode simple case folding of one character (locale-independent).
wchar_t FoldCaseLower(wchar_t c);
wchar_t FoldCaseUpper(wchar_t c);

// ---------------------------------------------------------------------------
// Checked printf-style formatting. Arguments are typed: a string conversion
// takes any string, an integer conversion any integer, and a mismatch or a
// missing argument raises FormatError instead of reading garbage.
// Conversions: d i u o x X c C s S f F e E g G a A p %, flags -+ 0#space,
// width and precision (also *), length prefixes h hh l ll L z j t I I32 I64 w.
// In this wide formatter %s and %S both print text; %c and %C a character.

class FormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Float, Wide, Narrow, Pointer };

  static FormatArg Signed(std::int64_t v, int bits) { FormatArg a(Kind::Signed); a.i_ = v; a.bits_ = bits; return a; }
  static FormatArg Unsigned(std::uint64_t v, int bits) { FormatArg a(Kind::Unsigned); a.u_ = v; a.bits_ = bits; return a; }
  static FormatArg Float(double v) { FormatArg a(Kind::Float); a.d_ = v; return a; }
  static FormatArg Wide(std::wstring_view v, bool isNull = false) { FormatArg a(Kind::Wide); a.w_ = v; a.null_ = isNull; return a; }
  static FormatArg Narrow(std::string_view v, bool isNull = false) { FormatArg a(Kind::Narrow); a.n_ = v; a.null_ = isNull; return a; }
  static FormatArg Pointer(const void* p) { FormatArg a(Kind::Pointer); a.p_ = p; return a; }

  Kind kind() const { return kind_; }
  std::int64_t i() const { return i_; }
  std::uint64_t u() const { return u_; }
  double d() const { return d_; }
  int bits() const { return bits_; }
  std::wstring_view w() const { return w_; }
  std::string_view n() const { return n_; }
  const void* p() const { return p_; }
  bool isNull() const { return null_; }

 private:
  explicit FormatArg(Kind k) : kind_(k) {}
  Kind kind_;
  std::int64_t i_ = 0;
  std::uint64_t u_ = 0;
  double d_ = 0;
  int bits_ = 32;
  std::wstring_view w_;
  std::string_view n_;
  const void* p_ = nullptr;
  bool null_ = false;
};

std::wstring FormatArgs(std::wstring_view format, const FormatArg* args, std::size_t count);

template <class Ch>
class CStringT;

namespace host_sdk_detail {

template <class T>
struct IsCString : std::false_type {};
template <class Ch>
struct IsCString<CStringT<Ch>> : std::true_type {};

template <class T>
FormatArg ToFormatArg(const T& v) {
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (IsCString<U>::value) {
    if constexpr (std::is_same_v<typename U::XCHAR, wchar_t>)
      return FormatArg::Wide(v.View());
    else
      return FormatArg::Narrow(v.View());
  } else if constexpr (std::is_same_v<U, bool>) {
    return FormatArg::Signed(v ? 1 : 0, 32);
  } else if constexpr (std::is_enum_v<U>) {
    return ToFormatArg(static_cast<std::underlying_type_t<U>>(v));
  } else if constexpr (std::is_integral_v<U>) {
    constexpr int bits = sizeof(U) > 4 ? 64 : 32;
    if constexpr (std::is_signed_v<U>)
      return FormatArg::Signed(static_cast<std::int64_t>(v), bits);
    else
      return FormatArg::Unsigned(static_cast<std::uint64_t>(v), bits);
  } else if constexpr (std::is_floating_point_v<U>) {
    return FormatArg::Float(static_cast<double>(v));
  } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, wchar_t>) {
    return FormatArg::Wide(std::wstring_view(v));
  } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
    return FormatArg::Narrow(std::string_view(v));
  } else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) {
    return v ? FormatArg::Wide(std::wstring_view(v)) : FormatArg::Wide(L"", true);
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    return v ? FormatArg::Narrow(std::string_view(v)) : FormatArg::Narrow("", true);
  } else if constexpr (std::is_convertible_v<const U&, std::wstring_view>) {
    return FormatArg::Wide(std::wstring_view(v));
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return FormatArg::Narrow(std::string_view(v));
  } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
    return FormatArg::Pointer(static_cast<const void*>(v));
  } else {
    static_assert(sizeof(U) == 0, "type cannot be formatted");
  }
}

}  // namespace host_sdk_detail

// Formats with typed arguments; throws FormatError on a mismatch.
template <class... Args>
std::wstring FormatWide(std::wstring_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(format, nullptr, 0);
  } else {
    const FormatArg list[] = {host_sdk_detail::ToFormatArg(args)...};
    return FormatArgs(format, list, sizeof...(Args));
  }
}

// ---------------------------------------------------------------------------
// CString (wide) and CStringA (8-bit, ANSI code page). Positions and counts are
// ints as in the host; out-of-range positions are clamped the way the host's
// string class does (Mid(-1) is Mid(0), Left(99) of a shorter text is the text).

template <class Ch>
class CStringT {
 public:
  using XCHAR = Ch;
  using string_type = std::basic_string<Ch>;
  using view_type = std::basic_string_view<Ch>;

  CStringT() = default;
  CStringT(const Ch* s) : s_(s ? s : EmptyLiteral()) {}
  CStringT(const Ch* s, int length) : s_(s ? string_type(s, static_cast<std::size_t>(std::max(length, 0))) : string_type()) {}
  explicit CStringT(Ch ch, int repeat = 1) : s_(static_cast<std::size_t>(std::max(repeat, 0)), ch) {}
  CStringT(string_type s) : s_(std::move(s)) {}
  explicit CStringT(view_type s) : s_(s) {}
  // Across widths the host converts through the ANSI code page.
  template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Ch>>>
  explicit CStringT(const CStringT<Other>& other) : s_(Convert(other.View())) {}
  template <class Other, class = std::enable_if_t<!std::is_same_v<Other, Ch> &&
                                                  (std::is_same_v<Other, char> || std::is_same_v<Other, wchar_t>)>>
  explicit CStringT(const Other* other) : s_(other ? Convert(std::basic_string_view<Other>(other)) : string_type()) {}

  // --- access
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  Ch GetAt(int i) const { return s_.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, Ch ch) { s_.at(static_cast<std::size_t>(i)) = ch; }
  Ch operator[](int i) const { return GetAt(i); }
  const Ch* GetString() const { return s_.c_str(); }
  operator const Ch*() const { return s_.c_str(); }
  const string_type& Str() const { return s_; }
  string_type& Str() { return s_; }
  view_type View() const { return s_; }

  // --- assignment and concatenation
  CStringT& operator=(const Ch* s) { s_ = s ? s : EmptyLiteral(); return *this; }
  CStringT& operator=(Ch ch) { s_.assign(1, ch); return *this; }
  CStringT& operator+=(const CStringT& s) { s_ += s.s_; return *this; }
  CStringT& operator+=(const Ch* s) { if (s) s_ += s; return *this; }
  CStringT& operator+=(Ch ch) { s_ += ch; return *this; }
  void Append(const CStringT& s) { s_ += s.s_; }
  void Append(const Ch* s, int length) { if (s && length > 0) s_.append(s, static_cast<std::size_t>(length)); }
  void AppendChar(Ch ch) { s_ += ch; }

  friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.s_ + b.s_); }
  friend CStringT operator+(const CStringT& a, const Ch* b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const Ch* a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, Ch b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(Ch a, const CStringT& b) { CStringT r(a, 1); r += b; return r; }

  // --- comparison (exact, by code unit)
  int Compare(const Ch* s) const { return Sign(s_.compare(s ? s : EmptyLiteral())); }
  int CompareNoCase(const Ch* s) const;
  friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
  friend bool operator==(const CStringT& a, const Ch* b) { return a.Compare(b) == 0; }
  friend bool operator==(const Ch* a, const CStringT& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return a.s_ != b.s_; }
  friend bool operator!=(const CStringT& a, const Ch* b) { return a.Compare(b) != 0; }
  friend bool operator!=(const Ch* a, const CStringT& b) { return b.Compare(a) != 0; }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.s_ < b.s_; }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.s_ > b.s_; }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.s_ <= b.s_; }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.s_ >= b.s_; }

  // --- pieces
  CStringT Left(int count) const { return CStringT(s_.substr(0, Clamp(count))); }
  CStringT Right(int count) const {
    std::size_t n = Clamp(count);
    return CStringT(s_.substr(s_.size() - n));
  }
  CStringT Mid(int first) const { return CStringT(s_.substr(Clamp(first))); }
  CStringT Mid(int first, int count) const {
    std::size_t f = Clamp(first);
    return CStringT(s_.substr(f, std::min(static_cast<std::size_t>(std::max(count, 0)), s_.size() - f)));
  }
  // Leading run of characters that are not in the set.
  CStringT SpanExcluding(const Ch* set) const { return Left(Pos(s_.find_first_of(set ? set : EmptyLiteral()), GetLength())); }
  CStringT SpanIncluding(const Ch* set) const { return Left(Pos(s_.find_first_not_of(set ? set : EmptyLiteral()), GetLength())); }

  // --- search: -1 when absent
  int Find(Ch ch, int start = 0) const { return start < 0 || start > GetLength() ? -1 : Pos(s_.find(ch, static_cast<std::size_t>(start)), -1); }
  int Find(const Ch* sub, int start = 0) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    return Pos(s_.find(sub, static_cast<std::size_t>(start)), -1);
  }
  int ReverseFind(Ch ch) const { return Pos(s_.rfind(ch), -1); }
  int FindOneOf(const Ch* set) const { return set ? Pos(s_.find_first_of(set), -1) : -1; }

  // --- changes in place
  CStringT& MakeLower();
  CStringT& MakeUpper();
  CStringT& MakeReverse() { std::reverse(s_.begin(), s_.end()); return *this; }
  CStringT& TrimLeft() { s_.erase(0, Pos(FindFirstNotSpace(), GetLength())); return *this; }
  CStringT& TrimRight() { s_.erase(static_cast<std::size_t>(LastNotSpace() + 1)); return *this; }
  CStringT& Trim() { return TrimRight().TrimLeft(); }
  CStringT& TrimLeft(Ch ch) { s_.erase(0, Pos(s_.find_first_not_of(ch), GetLength())); return *this; }
  CStringT& TrimRight(Ch ch) { s_.erase(static_cast<std::size_t>(Pos(s_.find_last_not_of(ch), -1) + 1)); return *this; }
  CStringT& Trim(Ch ch) { return TrimRight(ch).TrimLeft(ch); }
  CStringT& TrimLeft(const Ch* set) {
    if (set) s_.erase(0, Pos(s_.find_first_not_of(set), GetLength()));
    return *this;
  }
  CStringT& TrimRight(const Ch* set) {
    if (set) s_.erase(static_cast<std::size_t>(Pos(s_.find_last_not_of(set), -1) + 1));
    return *this;
  }
  CStringT& Trim(const Ch* set) { return TrimRight(set).TrimLeft(set); }
  // Returns the number of replacements; an empty old text replaces nothing.
  int Replace(Ch oldCh, Ch newCh) {
    int n = 0;
    for (Ch& c : s_)
      if (c == oldCh) { c = newCh; ++n; }
    return n;
  }
  int Replace(const Ch* oldText, const Ch* newText);
  int Remove(Ch ch) {
    auto it = std::remove(s_.begin(), s_.end(), ch);
    int n = static_cast<int>(s_.end() - it);
    s_.erase(it, s_.end());
    return n;
  }
  // Inserting beyond the end appends; returns the new length.
  int Insert(int index, Ch ch) { s_.insert(Clamp(index), 1, ch); return GetLength(); }
  int Insert(int index, const Ch* text) { if (text) s_.insert(Clamp(index), text); return GetLength(); }
  int Delete(int index, int count = 1) {
    if (index >= 0 && index < GetLength() && count > 0) s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
  }
  void Truncate(int length) { if (length >= 0 && length < GetLength()) s_.resize(static_cast<std::size_t>(length)); }
  // Splits at any character of the set, skipping empty tokens; pos becomes -1 at the end.
  CStringT Tokenize(const Ch* set, int& pos) const;

  // --- formatting (typed arguments; see FormatWide)
  template <class... Args>
  void Format(const Ch* format, const Args&... args) {
    s_ = FromWide(FormatWide(ToWide(format), args...));
  }
  template <class... Args>
  void AppendFormat(const Ch* format, const Args&... args) {
    s_ += FromWide(FormatWide(ToWide(format), args...));
  }

 private:
  static const Ch* EmptyLiteral() {
    static const Ch empty[1] = {0};
    return empty;
  }
  static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
  std::size_t Clamp(int v) const { return static_cast<std::size_t>(std::clamp(v, 0, GetLength())); }
  static int Pos(std::size_t p, int none) { return p == string_type::npos ? none : static_cast<int>(p); }
  static bool IsSpace(Ch c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  std::size_t FindFirstNotSpace() const {
    for (std::size_t i = 0; i < s_.size(); ++i)
      if (!IsSpace(s_[i])) return i;
    return string_type::npos;
  }
  int LastNotSpace() const {
    for (int i = GetLength() - 1; i >= 0; --i)
      if (!IsSpace(s_[static_cast<std::size_t>(i)])) return i;
    return -1;
  }
  template <class Other>
  static string_type Convert(std::basic_string_view<Other> v) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
      return AnsiToWide(v);
    else
      return WideToAnsi(v);
  }
  static std::wstring ToWide(const Ch* s) {
    if (!s) return {};
    if constexpr (std::is_same_v<Ch, wchar_t>)
      return s;
    else
      return AnsiToWide(s);
  }
  static string_type FromWide(std::wstring w) {
    if constexpr (std::is_same_v<Ch, wchar_t>)
      return w;
    else
      return WideToAnsi(w);
  }

  string_type s_;
};

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

template <class Ch>
struct std::hash<CStringT<Ch>> {
  std::size_t operator()(const CStringT<Ch>& s) const noexcept { return std::hash<std::basic_string<Ch>>()(s.Str()); }
};

// Array of strings with the host's index operations.
class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(v_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return v_.empty(); }
  const CString& GetAt(int i) const { return v_.at(static_cast<std::size_t>(i)); }
  CString& ElementAt(int i) { return v_.at(static_cast<std::size_t>(i)); }
  void SetAt(int i, const CString& s) { v_.at(static_cast<std::size_t>(i)) = s; }
  const CString& operator[](int i) const { return GetAt(i); }
  CString& operator[](int i) { return ElementAt(i); }
  int Add(const CString& s) { v_.push_back(s); return GetUpperBound(); }
  void InsertAt(int i, const CString& s) { v_.insert(v_.begin() + std::clamp(i, 0, GetSize()), s); }
  void RemoveAt(int i, int count = 1);
  void RemoveAll() { v_.clear(); }
  void SetSize(int n) { v_.resize(static_cast<std::size_t>(std::max(n, 0))); }
  void Append(const CStringArray& o) { v_.insert(v_.end(), o.v_.begin(), o.v_.end()); }
  void Copy(const CStringArray& o) { v_ = o.v_; }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }
  friend bool operator==(const CStringArray& a, const CStringArray& b) { return a.v_ == b.v_; }

 private:
  std::vector<CString> v_;
};

// ---------------------------------------------------------------------------
// C run-time helpers with the host's semantics.

// Leading blanks, an optional sign, then digits; stops at the first non-digit.
// Out of range clamps to the type's limits; no number gives 0.
int _wtoi(const wchar_t* s);
long _wtol(const wchar_t* s);  // 32-bit range, as on the host
std::int64_t _wtoi64(const wchar_t* s);
double _wtof(const wchar_t* s);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);
// Natural order: case-insensitive, runs of digits compared by value.
int StrCmpLogicalW(const wchar_t* a, const wchar_t* b);
// The 8-bit copy of a wide text in the ANSI code page.
CStringA ConvertWCToMB(const wchar_t* text);
// Seconds since 1970 UTC (also stored into *out when given).
__time64_t _time64(__time64_t* out);

// ---------------------------------------------------------------------------
// Geometry (LONG coordinates; right and bottom exclusive).

struct POINT {
  LONG x = 0;
  LONG y = 0;
};
struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

class CSize : public SIZE {
 public:
  constexpr CSize() = default;
  constexpr CSize(int w, int h) : SIZE{w, h} {}
  constexpr CSize(const SIZE& s) : SIZE(s) {}
  friend constexpr bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
  friend constexpr bool operator!=(const CSize& a, const CSize& b) { return !(a == b); }
};

class CPoint : public POINT {
 public:
  constexpr CPoint() = default;
  constexpr CPoint(int x, int y) : POINT{x, y} {}
  constexpr CPoint(const POINT& p) : POINT(p) {}
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(const POINT& p) { Offset(p.x, p.y); }
  CPoint& operator+=(const POINT& p) { Offset(p); return *this; }
  CPoint& operator-=(const POINT& p) { Offset(-p.x, -p.y); return *this; }
  friend constexpr CPoint operator+(const CPoint& a, const POINT& b) { return CPoint(a.x + b.x, a.y + b.y); }
  friend constexpr CPoint operator-(const CPoint& a, const POINT& b) { return CPoint(a.x - b.x, a.y - b.y); }
  friend constexpr bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
  friend constexpr bool operator!=(const CPoint& a, const CPoint& b) { return !(a == b); }
};

class CRect : public RECT {
 public:
  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  constexpr CRect(const RECT& r) : RECT(r) {}
  constexpr CRect(const POINT& topLeft, const SIZE& size)
      : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
  constexpr CRect(const POINT& topLeft, const POINT& bottomRight)
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr CSize Size() const { return CSize(Width(), Height()); }
  constexpr CPoint TopLeft() const { return CPoint(left, top); }
  constexpr CPoint BottomRight() const { return CPoint(right, bottom); }
  constexpr CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Empty when it has no area (including inverted rectangles).
  constexpr bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
  constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT& r) { *static_cast<RECT*>(this) = r; }
  bool EqualRect(const RECT& r) const { return left == r.left && top == r.top && right == r.right && bottom == r.bottom; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
  void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  void MoveToX(int x) { right += x - left; left = x; }
  void MoveToY(int y) { bottom += y - top; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  // Both return FALSE and leave an empty rectangle when the result has no area.
  BOOL IntersectRect(const RECT& a, const RECT& b);
  BOOL UnionRect(const RECT& a, const RECT& b);

  friend constexpr bool operator==(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend constexpr bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};

// ---------------------------------------------------------------------------
// FILETIME: 100-nanosecond intervals since 1601-01-01 UTC, split in two words.

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

inline constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME units

constexpr std::uint64_t FileTimeToUInt64(const FILETIME& ft) {
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr FILETIME FileTimeFromUInt64(std::uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}
constexpr FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds = 0) {
  return FileTimeFromUInt64(static_cast<std::uint64_t>(kFileTimeUnixEpoch + seconds * 10000000LL + nanoseconds / 100));
}
constexpr std::int64_t FileTimeToUnixSeconds(const FILETIME& ft) {
  std::int64_t t = static_cast<std::int64_t>(FileTimeToUInt64(ft)) - kFileTimeUnixEpoch;
  return t >= 0 ? t / 10000000LL : -((-t + 9999999LL) / 10000000LL);
}
// -1, 0 or 1 as a is earlier, equal or later.
constexpr LONG CompareFileTime(const FILETIME& a, const FILETIME& b) {
  return FileTimeToUInt64(a) < FileTimeToUInt64(b) ? -1 : (FileTimeToUInt64(a) > FileTimeToUInt64(b) ? 1 : 0);
}
constexpr bool operator==(const FILETIME& a, const FILETIME& b) { return FileTimeToUInt64(a) == FileTimeToUInt64(b); }
