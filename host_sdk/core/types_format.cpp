// The printf-style engine behind CString::Format, the trace calls and the
// resource formatter. Numbers go through snprintf in the C locale with one
// conversion at a time; text is padded here so it never meets the locale.

#include "host_sdk/core/types.h"

#include <climits>
#include <cstdio>
#include <string>

namespace {

// One conversion's parsed pieces: flags keeps the flag characters as typed so they can be passed
// to snprintf unchanged, width and precision hold -1 when the format gives none, and leftAlign is
// what Pad reads.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  bool leftAlign = false;
  wchar_t conv = 0;
};

// Being noreturn lets callers such as NextInt end on a Fail call without a return after it; the
// message quotes the whole format in UTF-8.
[[noreturn]] void Fail(const std::string& what, std::wstring_view format) {
  throw FormatError("format \"" + WideToUtf8(format) + "\": " + what);
}

// Hands out the arguments strictly left to right, so a '*' width or precision uses the argument
// that comes before the value it applies to.
class ArgCursor {
 public:
  ArgCursor(std::wstring_view format, const FormatArg* args, std::size_t count)
      : format_(format), args_(args), count_(count) {}
  // The count in the message is 1-based, so FormatWide(L"%d %d", 5) fails with "missing argument
  // 2".
  const FormatArg& Next() {
    if (next_ >= count_) Fail("missing argument " + std::to_string(next_ + 1), format_);
    return args_[next_++];
  }
  // A 64-bit value is cut to int by static_cast, with no range check.
  int NextInt() {
    const FormatArg& a = Next();
    if (a.kind() == FormatArg::Kind::Signed) return static_cast<int>(a.i());
    if (a.kind() == FormatArg::Kind::Unsigned) return static_cast<int>(a.u());
    Fail("'*' needs an integer argument", format_);
  }
  // FormatArgs checks this after the whole format has been read, so unused arguments are an error
  // as well.
  bool AllUsed() const { return next_ == count_; }
  std::size_t Used() const { return next_; }

 private:
  std::wstring_view format_;
  const FormatArg* args_;
  std::size_t count_;
  std::size_t next_ = 0;
};

// Pads with spaces only, so the 0 flag has no effect on text; width counts wchar_t units, e.g.
// width 5 and "ab" give "   ab".
void Pad(std::wstring& out, std::wstring_view text, const Spec& spec) {
  std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  std::size_t fill = width > text.size() ? width - text.size() : 0;
  if (!spec.leftAlign) out.append(fill, L' ');
  out += text;
  if (spec.leftAlign) out.append(fill, L' ');
}

// Builds a one-conversion C format and runs snprintf twice, first to measure and then to write;
// e.g. flags "-0", width 8, precision 3, length "ll" and 'd' give "%-08.3lld".
template <class T>
void AppendNumber(std::wstring& out, const Spec& spec, const char* length, char conv, T value) {
  std::string f = "%" + spec.flags;
  if (spec.width >= 0) f += std::to_string(spec.width);
  if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
  f += length;
  f += conv;
  int n = std::snprintf(nullptr, 0, f.c_str(), value);
  // An encoding failure appends nothing and does not throw.
  if (n < 0) return;
  std::string buf(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), f.c_str(), value);
  buf.resize(static_cast<std::size_t>(n));
  // Each output byte is widened to wchar_t as it stands.
  for (char c : buf) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
}

// Integer value of an argument as the signed or unsigned type of its own width.
std::int64_t AsSigned(const FormatArg& a) {
  // A 32-bit Unsigned 0xFFFFFFFF prints as -1 under %d.
  if (a.kind() == FormatArg::Kind::Signed) return a.i();
  return a.bits() == 64 ? static_cast<std::int64_t>(a.u()) : static_cast<std::int32_t>(static_cast<std::uint32_t>(a.u()));
}
std::uint64_t AsUnsigned(const FormatArg& a) {
  // A 32-bit Signed -1 gives 4294967295 under %u or %x, not the 64-bit pattern.
  if (a.kind() == FormatArg::Kind::Unsigned) return a.u();
  return a.bits() == 64 ? static_cast<std::uint64_t>(a.i()) : static_cast<std::uint32_t>(static_cast<std::int32_t>(a.i()));
}
bool IsInteger(const FormatArg& a) { return a.kind() == FormatArg::Kind::Signed || a.kind() == FormatArg::Kind::Unsigned; }

}  // namespace

std::wstring FormatArgs(std::wstring_view format, const FormatArg* args, std::size_t count) {
  std::wstring out;
  out.reserve(format.size() + 16);
  ArgCursor cursor(format, args, count);
  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    wchar_t c = format[i++];
    if (c != L'%') {
      out += c;
      continue;
    }
    // A lone '%' at the end of the format is an error, not literal text.
    if (i >= n) Fail("ends inside a conversion", format);
    // "%%" is only recognised right after the '%'; the default branch rejects a '%' that comes
    // after flags or a width.
    if (format[i] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < n; ++i) {
      wchar_t f = format[i];
      if (f == L'-' || f == L'+' || f == L' ' || f == L'#' || f == L'0') {
        spec.flags += static_cast<char>(f);
        if (f == L'-') spec.leftAlign = true;
      } else {
        break;
      }
    }
    // Returns true when the number came from a '*' argument.
    auto readNumber = [&](int& target) {
      if (i < n && format[i] == L'*') {
        target = cursor.NextInt();
        ++i;
        return true;
      }
      int v = 0;
      bool any = false;
      while (i < n && format[i] >= L'0' && format[i] <= L'9') {
        // Checking before the multiply keeps v at or below 1000009, so it cannot overflow int.
        if (v > 100000) Fail("width or precision too large", format);
        v = v * 10 + (format[i++] - L'0');
        any = true;
      }
      if (any) target = v;
      return false;
    };
    // As in printf, a negative '*' width means left-align; INT_MIN becomes 0 because negating it
    // would overflow.
    if (readNumber(spec.width) && spec.width < 0) {
      spec.leftAlign = true;
      spec.flags += '-';
      spec.width = spec.width == INT_MIN ? 0 : -spec.width;
    }
    if (spec.width > 100000) Fail("width too large", format);
    if (i < n && format[i] == L'.') {
      ++i;
      spec.precision = 0;
      readNumber(spec.precision);
      // A negative '*' precision counts as no precision, while a bare '.' leaves it at 0.
      if (spec.precision < 0) spec.precision = -1;
      if (spec.precision > 100000) Fail("precision too large", format);
    }
    // Length prefixes only say what C would expect; arguments carry their own type.
    while (i < n) {
      wchar_t l = format[i];
      if (l == L'h' || l == L'l' || l == L'L' || l == L'z' || l == L'j' || l == L't' || l == L'w' || l == L'q') {
        ++i;
      } else if (l == L'I') {
        ++i;
        // A bare 'I' is taken on its own, and any following characters are read as the conversion.
        if (i + 1 < n && ((format[i] == L'6' && format[i + 1] == L'4') || (format[i] == L'3' && format[i + 1] == L'2'))) i += 2;
      } else {
        break;
      }
    }
    if (i >= n) Fail("ends inside a conversion", format);
    spec.conv = format[i++];
    switch (spec.conv) {
      case L'd':
      case L'i': {
        const FormatArg& a = cursor.Next();
        if (!IsInteger(a)) Fail("%d needs an integer", format);
        // Every signed value goes through long long, so the "ll" prefix matches no matter which
        // prefix the format wrote.
        AppendNumber(out, spec, "ll", 'd', static_cast<long long>(AsSigned(a)));
        break;
      }
      case L'u':
      case L'o':
      case L'x':
      case L'X': {
        const FormatArg& a = cursor.Next();
        if (!IsInteger(a)) Fail("an unsigned conversion needs an integer", format);
        AppendNumber(out, spec, "ll", static_cast<char>(spec.conv), static_cast<unsigned long long>(AsUnsigned(a)));
        break;
      }
      case L'f':
      case L'F':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
      case L'a':
      case L'A': {
        const FormatArg& a = cursor.Next();
        double v = 0;
        // Integer arguments are accepted and turned into double, so %f with 3 prints 3.000000.
        if (a.kind() == FormatArg::Kind::Float) v = a.d();
        else if (a.kind() == FormatArg::Kind::Signed) v = static_cast<double>(a.i());
        else if (a.kind() == FormatArg::Kind::Unsigned) v = static_cast<double>(a.u());
        else Fail("a floating conversion needs a number", format);
        AppendNumber(out, spec, "", static_cast<char>(spec.conv), v);
        break;
      }
      case L'c':
      case L'C': {
        const FormatArg& a = cursor.Next();
        if (!IsInteger(a)) Fail("%c needs a character", format);
        // Keeps the low 21 bits, the width of any Unicode code point; precision is ignored.
        wchar_t ch = static_cast<wchar_t>(AsUnsigned(a) & 0x1FFFFF);
        Pad(out, std::wstring_view(&ch, 1), spec);
        break;
      }
      case L's':
      case L'S': {
        const FormatArg& a = cursor.Next();
        std::wstring text;
        if (a.kind() == FormatArg::Kind::Wide) text = a.isNull() ? L"(null)" : std::wstring(a.w());
        else if (a.kind() == FormatArg::Kind::Narrow) text = a.isNull() ? L"(null)" : AnsiToWide(a.n());
        else Fail("%s needs a string", format);
        // Precision cuts the text to that many wide characters before padding, so "%.2s" of "abc"
        // gives "ab".
        if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < text.size()) text.resize(static_cast<std::size_t>(spec.precision));
        Pad(out, text, spec);
        break;
      }
      case L'p': {
        const FormatArg& a = cursor.Next();
        std::uint64_t v = 0;
        if (a.kind() == FormatArg::Kind::Pointer) v = reinterpret_cast<std::uintptr_t>(a.p());
        else if (IsInteger(a)) v = AsUnsigned(a);
        else Fail("%p needs a pointer", format);
        // Forcing precision 16 always gives 16 upper-case hex digits, e.g. 0x1A becomes
        // 000000000000001A; the flags and width are kept.
        Spec hex = spec;
        hex.precision = 16;
        AppendNumber(out, hex, "ll", 'X', static_cast<unsigned long long>(v));
        break;
      }
      default:
        Fail(std::string("unknown conversion '") + WideToUtf8(std::wstring(1, spec.conv)) + "'", format);
    }
  }
  // FormatWide(L"%d", 1, 2) fails here with "1 argument(s) left over".
  if (!cursor.AllUsed()) Fail(std::to_string(count - cursor.Used()) + " argument(s) left over", format);
  return out;
}
