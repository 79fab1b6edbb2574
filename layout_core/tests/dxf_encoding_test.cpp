/*
 * Tests the DXF import helpers: number parsing that ignores locale and gives 0 on bad or
 * out-of-range text, with its short path for plain decimals checked bit for bit against
 * std::from_chars. It also covers reading $DWGCODEPAGE and $ACADVER from raw header bytes,
 * including a padded header that must not hang, and spotting UTF-16 without a byte order mark.
 * Further tests cover DXFTextDecoder's replacement of bytes that do not convert, and full imports
 * built with DxfWriter in each encoding. Those imports check the chosen code page and that the
 * port label, its C and P numbers and its circle survive.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "layout_core/dxf_encoding.h"
#include "layout_core/dxf_error.h"
#include "layout_core/dxf_number.h"
#include "layout_core/tests/dxf_test_util.h"

namespace qv {
namespace {

using testing::DxfEncoding;
using testing::DxfWriter;
using testing::DxfWriterOptions;
using testing::ImportedDrawing;

TEST(DxfNumbers, ConvertLocaleFreeAndReadZeroOtherwise) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5}, {" 1,5 ", 1.5}, {"-2.25e2", -225}, {"+3", 3},  {".5", 0.5}, {"abc", 0},     {"1.5abc", 0},
      {"", 0},      {"1,000.5", 0}, {"1e999", 0},      {"inf", 0}, {"nan", 0},  {"\t42\r", 42},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DXFInvariantFloat(c.text), c.value) << '"' << c.text << '"';

  struct IntCase {
    const char* text;
    std::int32_t value;
  } ints[] = {{"256", 256}, {" -1 ", -1}, {"+7", 7}, {"1.5", 0}, {"x", 0}, {"99999999999", 0}, {"", 0}};
  // Integers reject fractions and anything outside the 32-bit range by returning 0.
  for (const auto& c : ints) EXPECT_EQ(DXFInvariantInt(c.text), c.value) << '"' << c.text << '"';
}

// Plain decimals take a shorter road than other numbers; both must give
// the same double, to the last bit and sign, as the full conversion.
TEST(DxfNumbers, PlainDecimalsConvertExactlyAsTheFullParser) {
  // The reference accepts a string only if from_chars consumes all of it.
  auto reference = [](const std::string& text) {
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == text.data() + text.size()) << text;
    return v;
  };
  // Comparing bit patterns tells negative zero apart from zero.
  auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); };
  // These edges cover negative zero, more significant digits than a double holds, long runs of
  // zeros, and very small and very large magnitudes.
  const char* edges[] = {"0",
                         "-0",
                         "-0.000000",
                         "0.1",
                         "1234567.000000",
                         "-7654321.123456",
                         "9007199254740992",
                         "9007199254740993",
                         "900719925474099.3",
                         "1234567890123456789",
                         "12345678901234567890",
                         "0.0000000000000000000001",
                         "0.00000000000000000000001",
                         "0.1000000000000000055511151231257827",
                         "00000000000000000001.5",
                         "179769313486231570000000000000000000000"};
  for (const char* e : edges) EXPECT_TRUE(same(DXFInvariantFloat(e), reference(e))) << e;

  std::uint64_t seed = 12345;
  // A 64-bit linear congruential generator with a fixed seed, so any failing string can be
  // reproduced; the shift keeps the upper bits.
  auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return seed >> 33;
  };
  // Each string has an optional minus, 1 to 8 integer digits, and 0 to 13 fraction digits after a
  // point.
  for (int i = 0; i < 20000; ++i) {
    std::string text = next() % 2 ? "-" : "";
    const std::uint64_t whole = next() % 8;
    for (std::uint64_t k = 0; k <= whole; ++k) text += static_cast<char>('0' + next() % 10);
    if (const std::uint64_t frac = next() % 14; frac > 0) {
      text += '.';
      for (std::uint64_t k = 0; k < frac; ++k) text += static_cast<char>('0' + next() % 10);
    }
    ASSERT_TRUE(same(DXFInvariantFloat(text), reference(text))) << text;
  }
}

TEST(DxfEncoding, MapsCodePageNames) {
  struct Case {
    const char* name;
    std::int32_t cp;
  } cases[] = {{"ANSI_936", 936}, {" ansi_1252 ", 1252}, {"UTF8", 65001}, {"utf-8", 65001},
               {"ANSI_0", 0},     {"ANSI_x", 0},         {"DOS", 0},      {"", 0}};
  // Names are trimmed and case-insensitive; both UTF-8 spellings map to 65001, and a zero,
  // non-numeric or unknown name gives 0.
  for (const auto& c : cases) EXPECT_EQ(MapDWGCodePageToCodePage(c.name), c.cp) << c.name;
}

TEST(DxfEncoding, FindsHeaderVariablesWithAnyLineEndsAndPadding) {
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes("  9\r\n$DWGCODEPAGE\r\n  3\r\nansi_936\r\n  0\r\n"), 936);
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes("9\n$dwgcodepage\n3\nUTF8\n0\n"), 65001);
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes("9\r$DWGCODEPAGE\r3\rANSI_1252\r"), 1252);
  // The code page is taken only from group code 3; under code 1 it is ignored.
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes("9\n$DWGCODEPAGE\n1\nANSI_1252\n"), 0);
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes("no header at all"), 0);
  EXPECT_EQ(ExtractACADVerFromHeaderBytes("  9\r\n$ACADVER\r\n  1\r\nAC1027\r\n"), 1027);
  // $ACADVER yields a number only for the AC form; other values give 0.
  EXPECT_EQ(ExtractACADVerFromHeaderBytes("  9\r\n$ACADVER\r\n  1\r\nR12\r\n"), 0);
}

// 64 KiB of blanks and line breaks after the variable name, then a code
// that starts like the expected "3" but is not: unbounded backtracking over
// the blanks would take hours.
std::string HostileHeader() {
  std::string header = "  9\n$DWGCODEPAGE\n";
  while (header.size() < kEncodingProbeBytes - 100) header += "   \n \t \r\n";
  return header + " 30\n0.0\n  3\nANSI_1252\n";
}

TEST(DxfEncoding, HostileHeaderDoesNotHang) {
  const std::string header = HostileHeader();
  // The first code after the name is 30, not 3, so no code page is read.
  EXPECT_EQ(ExtractDWGCodePageFromHeaderBytes(header), 0);
  // With no code page found, detection returns the given default.
  EXPECT_EQ(DetectDXFEncodingOfBytes(header, 1252), 1252);
}

std::string Utf16(const std::string& utf8, bool bigEndian) {
  return testing::ConvertFromUTF8(utf8, bigEndian ? "UTF-16BE" : "UTF-16LE");
}

TEST(DxfEncoding, RecognisesUTF16WithoutByteOrderMark) {
  std::string text;
  while (text.size() < 600) text += "  0\r\nCIRCLE\r\n 10\r\n1.5\r\n";
  bool be = true;
  // be is an output parameter that receives the detected byte order.
  EXPECT_TRUE(LooksLikeUTF16_NoBOM(Utf16(text, false), be));
  EXPECT_FALSE(be);
  EXPECT_TRUE(LooksLikeUTF16_NoBOM(Utf16(text, true), be));
  EXPECT_TRUE(be);
  // Plain ASCII text is not taken for UTF-16.
  EXPECT_FALSE(LooksLikeUTF16_NoBOM(text, be));
  // Short files are never taken for UTF-16, however many zeros they hold.
  EXPECT_FALSE(LooksLikeUTF16_NoBOM(Utf16(text, false).substr(0, 62), be));
  EXPECT_FALSE(LooksLikeUTF16_NoBOM(std::string(63, '\0'), be));
}

TEST(DxfEncoding, DecoderReplacesWhatDoesNotConvert) {
  DXFTextDecoder utf8(kCodePageUTF8);
  EXPECT_EQ(utf8.Decode("a\xE4\xB8\xAD"
                        "b"),
            "a\xE4\xB8\xAD"
            "b");
  // An overlong two-byte form gives two replacement characters, one per byte.
  EXPECT_EQ(utf8.Decode("a\xC0\xAF"
                        "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
  // This three-byte sequence is rejected byte by byte, giving three replacements.
  EXPECT_EQ(utf8.Decode("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  DXFTextDecoder gbk(936);
  EXPECT_EQ(gbk.Decode("\xD6\xD0"), "\xE4\xB8\xAD");  // 中
  EXPECT_EQ(gbk.Decode("x\xD6"), "x\xEF\xBF\xBD");    // cut-off character
  // A negative code page makes the decoder constructor throw DXFError.
  EXPECT_THROW(DXFTextDecoder(-5), DXFError);
}

// Every encoding a drawing comes in, with a port label that needs it.
TEST(DxfEncoding, ImportsPortLabelsInEveryEncoding) {
  const std::string chinese = "C1-P2 \xE4\xB8\xBB\xE5\xB9\xB2";  // C1-P2 主干
  const std::string latin = "C1-P2 Caf\xC3\xA9";                 // C1-P2 Café
  struct Case {
    const char* name;
    DxfEncoding encoding;
    const char* acadver;
    const char* codepage;
    std::string label;
    std::int32_t ansi;
    std::int32_t expected_cp;
  } cases[] = {
      {"utf8 AC1021 despite ANSI_1252", DxfEncoding::UTF8, "AC1021", "ANSI_1252", chinese, 936, 65001},
      {"utf8 named UTF-8", DxfEncoding::UTF8, "AC1015", "UTF-8", chinese, 936, 65001},
      {"utf8 bom over ANSI_936", DxfEncoding::UTF8Bom, "AC1015", "ANSI_936", chinese, 936, 65001},
      {"utf16le", DxfEncoding::UTF16LE, "AC1015", "ANSI_1252", chinese, 936, 1200},
      {"utf16le bom", DxfEncoding::UTF16LEBom, "AC1015", "", chinese, 936, 1200},
      {"utf16be", DxfEncoding::UTF16BE, "AC1015", "ANSI_1252", chinese, 936, 1201},
      {"utf16be bom", DxfEncoding::UTF16BEBom, "AC1015", "", chinese, 936, 1201},
      {"gbk ANSI_936", DxfEncoding::GBK, "AC1015", "ANSI_936", chinese, 1252, 936},
      {"cp1252 ANSI_1252", DxfEncoding::CP1252, "AC1015", "ANSI_1252", latin, 936, 1252},
      {"gbk unnamed, system 936", DxfEncoding::GBK, "AC1015", "", chinese, 936, 936},
      {"cp1252 unnamed, system 1252", DxfEncoding::CP1252, "AC1015", "", latin, 1252, 1252},
      {"unknown code page, system 936", DxfEncoding::GBK, "AC1015", "ANSI_77777", chinese, 936, 936},
  };
  // The case names show the rules: AC1021 or a byte order mark means UTF-8 whatever the header
  // names, UTF-16 is detected from the bytes, and a missing or unknown code page falls back to
  // AnsiCodePage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DxfWriterOptions o;
    o.encoding = c.encoding;
    o.acadver = c.acadver;
    o.codepage = c.codepage;
    DxfWriter w(o);
    w.Text(0, 0, c.label).Line(0, 0, 10, 0).Circle(10, 0, 1);
    ImportedDrawing d;
    // AnsiCodePage plays the system code page that serves as the fallback.
    d.dxf->AnsiCodePage = c.ansi;
    d.Load(w);
    EXPECT_EQ(d.dxf->EncodingCodePage(), c.expected_cp);
    // The label becomes the single port list, its numbers are read from the label text, and the
    // circle is attached to it.
    ASSERT_EQ(d.dxf->TportLists.size(), 1u);
    EXPECT_EQ(d.dxf->TportLists[0]->txt, c.label);
    EXPECT_EQ(d.dxf->TportLists[0]->c, 1);
    EXPECT_EQ(d.dxf->TportLists[0]->p, 2);
    EXPECT_EQ(d.dxf->TportLists[0]->cir.size(), 1u);
  }
}

TEST(DxfEncoding, HostileHeaderStillImports) {
  DxfWriterOptions o;
  o.encoding = DxfEncoding::GBK;
  o.codepage = "";
  DxfWriter w(o);
  w.HeaderText(HostileHeader());
  w.Text(0, 0, "C1-P1 \xE4\xB8\xBB").Line(0, 0, 10, 0).Circle(10, 0, 1);
  ImportedDrawing d;
  // Loading must still finish despite the padded header; AnsiCodePage keeps its default here.
  d.Load(w);
  // No code page could be read: the system's is used.
  EXPECT_EQ(d.dxf->EncodingCodePage(), 936);
  ASSERT_EQ(d.dxf->TportLists.size(), 1u);
  EXPECT_EQ(d.dxf->TportLists[0]->txt, "C1-P1 \xE4\xB8\xBB");
  EXPECT_EQ(d.dxf->TportLists[0]->cir.size(), 1u);
}

}  // namespace
}  // namespace qv
