/*
 * Tests the Windows-style value types and helpers. It covers CString slicing, trimming, searching,
 * comparing and tokenising, and a type-checked Format that throws FormatError on mismatches. It
 * also covers text conversion between wide, UTF-8, UTF-16LE and the ANSI code page, the _wtoi
 * family and logical compare, CRect and colour macros, FILETIME conversion and the trace sink.
 * Most tests are tables of named cases: each case is a lambda run in a loop, with its name
 * streamed into any failure message.
 */
#include "host_sdk/core/types.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include "host_sdk/core/trace.h"

namespace {

// One named case: op builds the string, and the result is compared against expected.
struct StringCase {
  const char* name;
  std::function<CString()> op;
  const wchar_t* expected;
};

// Blanks on both sides for the trim cases.
CString Abc() { return CString(L"  Hello, World  "); }

TEST(CStringTest, OperationsTable) {
  // Out-of-range counts and positions are clamped, not rejected. Left(10) on three characters
  // gives all three, and Left(-1) gives empty. Mid(-2, 2) starts at 0, and Mid(5) past the end
  // gives empty.
  const StringCase cases[] = {
      {"left", [] { return CString(L"abcdef").Left(3); }, L"abc"},
      {"left beyond end", [] { return CString(L"abc").Left(10); }, L"abc"},
      {"left negative", [] { return CString(L"abc").Left(-1); }, L""},
      {"right", [] { return CString(L"abcdef").Right(2); }, L"ef"},
      {"right beyond", [] { return CString(L"ab").Right(5); }, L"ab"},
      {"mid", [] { return CString(L"abcdef").Mid(2); }, L"cdef"},
      {"mid count", [] { return CString(L"abcdef").Mid(1, 3); }, L"bcd"},
      {"mid negative start", [] { return CString(L"abcdef").Mid(-2, 2); }, L"ab"},
      {"mid past end", [] { return CString(L"abc").Mid(5); }, L""},
      {"mid count past end", [] { return CString(L"abc").Mid(1, 99); }, L"bc"},
      {"trim", [] { return Abc().Trim(); }, L"Hello, World"},
      {"trim left", [] { return Abc().TrimLeft(); }, L"Hello, World  "},
      {"trim right", [] { return Abc().TrimRight(); }, L"  Hello, World"},
      {"trim char", [] { return CString(L"xxaxx").Trim(L'x'); }, L"a"},
      {"trim set", [] { return CString(L"\\/path/\\").Trim(L"\\/"); }, L"path"},
      {"trim all blank", [] { return CString(L" \t\r\n").Trim(); }, L""},
      {"lower", [] { return CString(L"ÄBC def").MakeLower(); }, L"äbc def"},
      {"upper", [] { return CString(L"äbc Def").MakeUpper(); }, L"ÄBC DEF"},
      {"reverse", [] { return CString(L"abc").MakeReverse(); }, L"cba"},
      {"replace text",
       [] {
         CString s(L"a.b.c");
         s.Replace(L".", L"::");
         return s;
       },
       L"a::b::c"},
      {"replace char",
       [] {
         CString s(L"a/b/c");
         s.Replace(L'/', L'\\');
         return s;
       },
       L"a\\b\\c"},
      {"replace empty old",
       [] {
         CString s(L"abc");
         // An empty search text replaces nothing, so the string stays unchanged.
         s.Replace(L"", L"x");
         return s;
       },
       L"abc"},
      {"remove",
       [] {
         CString s(L"a-b-c");
         s.Remove(L'-');
         return s;
       },
       L"abc"},
      {"insert past end",
       [] {
         CString s(L"ab");
         // An insert position past the end appends.
         s.Insert(9, L"cd");
         return s;
       },
       L"abcd"},
      {"delete",
       [] {
         CString s(L"abcdef");
         s.Delete(1, 2);
         return s;
       },
       L"adef"},
      {"delete beyond end",
       [] {
         CString s(L"abc");
         // Delete removes at most what remains after the index: from index 2 only c is left to
         // remove.
         s.Delete(2, 10);
         return s;
       },
       L"ab"},
      {"concat", [] { return CString(L"a") + L"b" + CString(L"c") + L'd'; }, L"abcd"},
      {"span excluding", [] { return CString(L"key=value").SpanExcluding(L"=;"); }, L"key"},
      {"from narrow ansi", [] { return CString("caf\xE9"); }, L"café"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(), CString(c.expected)) << c.name;
}

TEST(CStringTest, SearchAndCompare) {
  const CString s(L"one two one");
  EXPECT_EQ(s.Find(L"one"), 0);
  // The second argument is where the search starts; from 1, the next match is at 8.
  EXPECT_EQ(s.Find(L"one", 1), 8);
  EXPECT_EQ(s.Find(L'x'), -1);
  // A start past the end finds nothing instead of failing.
  EXPECT_EQ(s.Find(L'o', 99), -1);
  EXPECT_EQ(s.ReverseFind(L'o'), 8);
  EXPECT_EQ(s.FindOneOf(L"wt"), 4);
  EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
  EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
  EXPECT_EQ(CString(L"Straße").CompareNoCase(L"STRAßE"), 0);
  EXPECT_GT(CString(L"b").Compare(L"a"), 0);
  EXPECT_TRUE(CString(L"x") == L"x");
  EXPECT_TRUE(L"x" != CString(L"y"));

  // CString supplies the ordering std::map needs, with a before b.
  std::map<CString, int> ordered{{L"b", 2}, {L"a", 1}};
  EXPECT_EQ(ordered.begin()->second, 1);
}

TEST(CStringTest, TokenizeSkipsEmptyTokens) {
  const CString s(L";a;;bc;");
  int pos = 0;
  std::vector<CString> tokens;
  // Tokenize sets pos to -1 once no token is left, so the loop tests pos, not the token. The
  // leading, doubled and trailing separators produce no empty tokens.
  for (CString t = s.Tokenize(L";", pos); pos != -1; t = s.Tokenize(L";", pos)) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], L"a");
  EXPECT_EQ(tokens[1], L"bc");
}

struct FormatCase {
  const char* name;
  std::function<CString()> op;
  const wchar_t* expected;
};

template <class... Args>
CString Fmt(const wchar_t* f, const Args&... args) {
  CString s;
  s.Format(f, args...);
  return s;
}

TEST(CStringTest, FormatTable) {
  const CString wide(L"wide");
  const CStringA narrow("narrow");
  // Each case pins one printf-like behaviour. %x prints a -1 int at 32-bit width, and a DWORD of
  // all ones prints as -1 under %d. %S takes the narrow CStringA, while %s accepts CString as well
  // as wide and narrow literals. Star widths come from the argument list, and a null wide pointer
  // prints as (null).
  const FormatCase cases[] = {
      {"int", [] { return Fmt(L"%d|%5d|%-5d|%05d", 42, 42, 42, 42); }, L"42|   42|42   |00042"},
      {"negative hex keeps arg width", [] { return Fmt(L"%x %X", -1, 255u); }, L"ffffffff FF"},
      {"int64", [] { return Fmt(L"%I64d %lld", std::int64_t{1} << 40, -(std::int64_t{1} << 40)); },
       L"1099511627776 -1099511627776"},
      {"dword as signed", [] { return Fmt(L"%d", DWORD{0xFFFFFFFF}); }, L"-1"},
      {"unsigned", [] { return Fmt(L"%u", -1); }, L"4294967295"},
      {"strings", [&] { return Fmt(L"%s/%S/%s/%s", wide, narrow, L"lit", "lit8"); }, L"wide/narrow/lit/lit8"},
      {"string width and precision", [] { return Fmt(L"[%6s][%-6s][%.2s]", L"ab", L"ab", L"abcdef"); },
       L"[    ab][ab    ][ab]"},
      {"star width", [] { return Fmt(L"[%*d][%-*d]", 4, 7, 3, 1); }, L"[   7][1  ]"},
      {"char", [] { return Fmt(L"%c%c", L'é', 'x'); }, L"éx"},
      {"float", [] { return Fmt(L"%.2f %g %e", 3.14159, 0.5, 1000.0); }, L"3.14 0.5 1.000000e+03"},
      {"percent", [] { return Fmt(L"100%%"); }, L"100%"},
      {"null string", [] { return Fmt(L"%s", static_cast<const wchar_t*>(nullptr)); }, L"(null)"},
      {"non-ascii text passes", [] { return Fmt(L"%s", L"日本"); }, L"日本"},
      {"enum", [] {
         enum E { kSeven = 7 };
         // An unscoped enum is accepted where %d expects an integer.
         return Fmt(L"%d", kSeven);
       },
       L"7"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(), CString(c.expected)) << c.name;

  CString s(L"x=");
  // AppendFormat adds to the existing text instead of replacing it.
  s.AppendFormat(L"%d", 5);
  EXPECT_EQ(s, L"x=5");
}

TEST(CStringTest, FormatMismatchesThrow) {
  // Each of these throws rather than printing: a missing argument, text for %d, a number for %s,
  // an extra argument, %n, a lone % at the end, and a width too large to use.
  EXPECT_THROW(Fmt(L"%d"), FormatError);
  EXPECT_THROW(Fmt(L"%d", L"text"), FormatError);
  EXPECT_THROW(Fmt(L"%s", 5), FormatError);
  EXPECT_THROW(Fmt(L"%d", 1, 2), FormatError);
  EXPECT_THROW(Fmt(L"%n", 1), FormatError);
  EXPECT_THROW(Fmt(L"%"), FormatError);
  EXPECT_THROW(Fmt(L"%999999999d", 1), FormatError);
}

TEST(TextConversionTest, RoundTrips) {
  // Code points that need one, two, three and four UTF-8 bytes; the last one lies outside the
  // basic plane.
  const std::wstring text = L"A\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
  const std::string utf16 = WideToUtf16LE(text);
  EXPECT_EQ(utf16.size(), 10u);  // the emoji is a surrogate pair
  // Utf16Length counts code units: one each for A, é and the CJK letter, plus two for the pair,
  // gives 5, which is 10 bytes.
  EXPECT_EQ(Utf16Length(text), 5u);
  EXPECT_EQ(Utf16LEToWide(utf16.data(), utf16.size()), text);
  // A lone surrogate survives UTF-16 but not UTF-8.
  const char lone[] = {'\x00', '\xD8', 'A', '\x00'};
  const std::wstring w = Utf16LEToWide(lone, 4);
  // Round-tripping through UTF-16LE gives back the same four bytes, while UTF-8 output substitutes
  // a replacement for the unpaired unit.
  EXPECT_EQ(WideToUtf16LE(w), std::string(lone, 4));
  EXPECT_EQ(WideToUtf8(w), "\xEF\xBF\xBD" "A");
  // Invalid UTF-8: truncated sequence, overlong form, stray continuation.
  EXPECT_EQ(Utf8ToWide("a\xC3"), L"a\uFFFD");
  // An overlong two-byte form yields one replacement character per byte, not one for the pair.
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToWide("\x80z"), L"\uFFFDz");
}

TEST(TextConversionTest, AnsiCodePage) {
  std::string all;
  // All 256 byte values must survive the trip through wide text unchanged.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
  EXPECT_EQ(AnsiToWide("\x80"), L"\u20AC");
  // A character with no mapping in the code page becomes ?.
  EXPECT_EQ(ConvertWCToMB(L"id_\u20AC\u4e2d"), CStringA("id_\x80?"));
  // A null pointer converts to an empty string.
  EXPECT_EQ(ConvertWCToMB(nullptr), CStringA(""));
}

struct NumberCase {
  const wchar_t* text;
  std::int64_t asInt;
};

TEST(RuntimeTest, WtoiFamily) {
  // _wtoi skips leading blanks, accepts one sign, stops at the first non-digit and returns 0 when
  // no digits are found. On overflow it saturates at INT_MAX or INT_MIN.
  const NumberCase cases[] = {
      {L"42", 42},           {L"  -17xyz", -17}, {L"+8", 8}, {L"abc", 0}, {L"", 0}, {L"2147483648", INT_MAX},
      {L"-2147483649", INT_MIN}, {L"99999999999999999999999", INT_MAX}, {L"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(_wtoi(c.text), c.asInt) << static_cast<const void*>(c.text);
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(_wtoi64(L"-9223372036854775808"), INT64_MIN);
  // The 64-bit variant saturates the same way at its own limits.
  EXPECT_EQ(_wtoi64(L"9223372036854775808"), INT64_MAX);
  // _wtof reads the exponent and stops at x: 2.5e1 gives 25.
  EXPECT_DOUBLE_EQ(_wtof(L" 2.5e1x"), 25.0);
}

TEST(RuntimeTest, LogicalCompare) {
  // Digit runs compare by numeric value, so 2 sorts before 10. Ignoring case, File10 sorts after
  // file9.
  EXPECT_LT(StrCmpLogicalW(L"file2", L"file10"), 0);
  EXPECT_GT(StrCmpLogicalW(L"File10", L"file9"), 0);
  EXPECT_EQ(StrCmpLogicalW(L"ABC", L"abc"), 0);
  // A prefix sorts before the longer string.
  EXPECT_LT(StrCmpLogicalW(L"a", L"ab"), 0);
  EXPECT_EQ(_wcsicmp(L"Hello", L"hELLO"), 0);
}

TEST(GeometryTest, RectOperations) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  // The right and bottom edges are excluded, so x = 110 is outside a rect ending at 110.
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
  CRect i;
  EXPECT_TRUE(i.IntersectRect(r, CRect(100, 0, 200, 30)));
  // Left is max(10, 100) = 100, top is max(20, 0) = 20, right is min(110, 200) = 110 and bottom is
  // min(70, 30) = 30.
  EXPECT_EQ(i, CRect(100, 20, 110, 30));
  EXPECT_FALSE(i.IntersectRect(r, CRect(200, 200, 300, 300)));
  // With no overlap, IntersectRect returns false and leaves the result empty.
  EXPECT_TRUE(i.IsRectNull());
  CRect u;
  // An empty rect adds nothing to a union.
  u.UnionRect(r, CRect());
  EXPECT_EQ(u, r);
  // Each side moves inward by 5: 10 + 5, 20 + 5, 110 − 5 and 70 − 5.
  r.DeflateRect(5, 5);
  EXPECT_EQ(r, CRect(15, 25, 105, 65));
  // MoveToXY keeps the 90 × 40 size and moves the top-left corner to the origin.
  r.MoveToXY(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 90, 40));
}

TEST(GeometryTest, ColoursAndWords) {
  const COLORREF c = RGB(0x11, 0x22, 0x33);
  // RGB puts red in the low byte and blue in the third byte.
  EXPECT_EQ(c, 0x332211u);
  EXPECT_EQ(GetRValue(c), 0x11);
  EXPECT_EQ(GetGValue(c), 0x22);
  EXPECT_EQ(GetBValue(c), 0x33);
  // GET_X_LPARAM sign-extends the low word, so the stored 0xFFFB reads back as -5.
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 7);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 7);
}

TEST(FileTimeTest, UnixConversions) {
  const FILETIME ft = FileTimeFromUnix(0);
  // A FILETIME counts 100-nanosecond intervals since 1601, so the Unix epoch is this many ticks.
  EXPECT_EQ(FileTimeToUInt64(ft), 116444736000000000ULL);
  EXPECT_EQ(FileTimeToUnixSeconds(FileTimeFromUnix(1700000000, 999999999)), 1700000000);
  // -1 s plus 0.5 s is -0.5 s, which converts back to -1, so seconds round toward negative
  // infinity, not toward zero.
  EXPECT_EQ(FileTimeToUnixSeconds(FileTimeFromUnix(-1, 500000000)), -1);
  EXPECT_EQ(CompareFileTime(FileTimeFromUnix(1), FileTimeFromUnix(2)), -1);
}

TEST(TraceTest, SinkReceivesLinesAndSections) {
  std::vector<std::wstring> lines;
  // The sink receives each finished line, and it is removed again before the checks.
  SetTraceSink([&](std::wstring_view l) { lines.emplace_back(l); });
  {
    // The section emits an enter line now and a matching leave line with the same formatted text
    // when it goes out of scope.
    CAutoSectionDump section(L"CMediaRoom::ImportEntity %s", CString(L"a.mp4"));
    ddumpf(L"MO_INFOTYPE_MEDIASUBTYPE %d ", 3);
    // A missing argument does not throw out of ddumpf; it emits a line containing trace format
    // error instead.
    ddumpf(L"bad %d");
  }
  SetTraceSink(nullptr);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], L"enter CMediaRoom::ImportEntity a.mp4");
  EXPECT_EQ(lines[1], L"MO_INFOTYPE_MEDIASUBTYPE 3 ");
  EXPECT_NE(lines[2].find(L"trace format error"), std::wstring::npos);
  EXPECT_EQ(lines[3], L"leave CMediaRoom::ImportEntity a.mp4");
}

}  // namespace
