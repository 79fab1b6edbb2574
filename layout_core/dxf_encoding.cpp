/*
 * Works out which code page a DXF drawing's text uses, and converts text from that code page to
 * UTF-8. Detection checks for a byte-order mark first, then for UTF-16 without a mark by counting
 * zero bytes. It then reads the header's $ACADVER and $DWGCODEPAGE from a 7-bit copy, and
 * otherwise falls back to the caller's ANSI code page. DXFTextDecoder holds one iconv descriptor
 * for its code page, resets it before each conversion, and writes U+FFFD for bytes that do not
 * convert. For UTF-8 it has no descriptor and only repairs malformed sequences through
 * AppendRepairedUTF8.
 */
#include "layout_core/dxf_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "layout_core/dxf_error.h"
#include "layout_core/dxf_number.h"
#include "layout_core/dxf_regex.h"

namespace qv {

namespace {

// LooksLikeUTF16_NoBOM counts zeros only in this many leading bytes, even though detection hands
// it up to kEncodingProbeBytes.
constexpr std::size_t kUTF16ProbeBytes = 4096;

// The header read as 7-bit text: other bytes become '?', so that no byte of a
// foreign encoding can act as a line break or blank for the patterns.
std::string AsAscii(std::string_view bytes) {
  std::string s(bytes);
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
  return s;
}

// iconv's names for code pages whose name is not simply "CP" and the number.
constexpr std::pair<std::int32_t, const char*> kIconvNames[] = {{kCodePageUTF8, "UTF-8"},
                                                                {kCodePageUTF16LE, "UTF-16LE"},
                                                                {kCodePageUTF16BE, "UTF-16BE"},
                                                                {12000, "UTF-32LE"},
                                                                {12001, "UTF-32BE"},
                                                                {65000, "UTF-7"},
                                                                {20127, "ASCII"},
                                                                {54936, "GB18030"},
                                                                {20936, "GB2312"},
                                                                {51936, "EUC-CN"},
                                                                {51949, "EUC-KR"},
                                                                {20932, "EUC-JP"},
                                                                {51932, "EUC-JP"},
                                                                {1361, "JOHAB"},
                                                                {10000, "MACINTOSH"},
                                                                {50220, "ISO-2022-JP"},
                                                                {50221, "ISO-2022-JP"},
                                                                {50222, "ISO-2022-JP"},
                                                                {50225, "ISO-2022-KR"}};

// Besides 1250-1258 and 28591-28606: single-byte DOS pages and the
// double-byte pages whose trailing bytes are never blanks or line ends.
constexpr std::int32_t kAsciiTransparent[] = {
    kCodePageUTF8, 437, 737, 775, 850, 852, 855,  857,   858,   860,   861,   862,   863,   864,   865,  866,
    869,           874, 932, 936, 949, 950, 1361, 10000, 20127, 20932, 20936, 51932, 51936, 51949, 54936};

// The table is searched first, then the ISO range by offset: 28591 gives "ISO-8859-1" and 28605
// gives "ISO-8859-15". Anything else becomes, for example, "CP1252" for 1252.
std::string IconvName(std::int32_t cp) {
  for (const auto& [page, name] : kIconvNames)
    if (page == cp) return name;
  if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
  return "CP" + std::to_string(cp);
}

bool IsAsciiTransparent(std::int32_t cp) {
  if ((cp >= 1250 && cp <= 1258) || (cp >= 28591 && cp <= 28606)) return true;
  return std::find(std::begin(kAsciiTransparent), std::end(kAsciiTransparent), cp) !=
         std::end(kAsciiTransparent);
}

const DXFRegex& CodePagePattern() {
  // Matches $DWGCODEPAGE, a line break, group code 3, another line break, and then the rest of
  // that line as group 1.
  static const DXFRegex re(R"(\$DWGCODEPAGE\s*\R\s*\s*3\s*\R\s*([^\r\n]+))");
  return re;
}

const DXFRegex& VersionPattern() {
  // Matches $ACADVER, group code 1, then "AC", and captures exactly four digits.
  static const DXFRegex re(R"(\$ACADVER\s*\R\s*1\s*\R\s*AC(\d{4}))");
  return re;
}

void AppendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

// Zero bytes are counted separately at even and odd offsets. In UTF-16LE, ASCII letters have their
// zero byte at odd offsets, so 1000 odd zeros against 10 even ones means little-endian. Text under
// 64 bytes, 200 or fewer zeros, or no side above three times the other gives false, with BigEndian
// left false.
bool LooksLikeUTF16_NoBOM(std::string_view Bytes, bool& BigEndian) {
  BigEndian = false;
  if (Bytes.size() < 64) return false;
  const std::size_t n = std::min(Bytes.size(), kUTF16ProbeBytes);
  std::size_t odd = 0;
  std::size_t even = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (Bytes[i] != 0) continue;
    if (i % 2 == 1)
      ++odd;
    else
      ++even;
  }
  if (odd + even <= 200) return false;
  if (odd > 3 * even) return true;
  if (even > 3 * odd) {
    BigEndian = true;
    return true;
  }
  return false;
}

std::int32_t MapDWGCodePageToCodePage(std::string_view Name) {
  // Only ASCII letters are upper-cased, after trimming, so both " ansi_1252" and "ANSI_1252" give
  // 1252. A number that reads as 0 falls through to the UTF-8 checks and then to 0.
  std::string upper(DXFTrim(Name));
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (upper.starts_with("ANSI_")) {
    const std::int32_t n = DXFInvariantInt(std::string_view(upper).substr(5));
    if (n != 0) return n;
  }
  if (upper == "UTF-8" || upper == "UTF8") return kCodePageUTF8;
  return 0;
}

std::int32_t ExtractDWGCodePageFromHeaderBytes(std::string_view Bytes) {
  // The match runs on the 7-bit copy, so bytes of the file's own encoding cannot match the blanks
  // or line breaks in the pattern.
  const auto m = CodePagePattern().Match(AsAscii(Bytes));
  return m ? MapDWGCodePageToCodePage((*m)[1]) : 0;
}

std::int32_t ExtractACADVerFromHeaderBytes(std::string_view Bytes) {
  const auto m = VersionPattern().Match(AsAscii(Bytes));
  return m ? DXFInvariantInt((*m)[1]) : 0;
}

std::size_t DXFByteOrderMarkLength(std::string_view Bytes) {
  if (Bytes.starts_with("\xEF\xBB\xBF")) return 3;
  if (Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF")) return 2;
  return 0;
}

// The order matters. The UTF-16 guess must come before the header patterns, because UTF-16 puts
// zero bytes between the letters of $ACADVER and the patterns would not match. The version must
// come before $DWGCODEPAGE, because the version overrides it.
std::int32_t DetectDXFEncodingOfBytes(std::string_view Start, std::int32_t AnsiCodePage) {
  if (Start.starts_with("\xEF\xBB\xBF")) return kCodePageUTF8;
  if (Start.starts_with("\xFF\xFE")) return kCodePageUTF16LE;
  if (Start.starts_with("\xFE\xFF")) return kCodePageUTF16BE;
  // Mark checks look at the whole of Start; everything after them looks only at the first
  // kEncodingProbeBytes.
  Start = Start.substr(0, kEncodingProbeBytes);
  bool bigEndian = false;
  if (LooksLikeUTF16_NoBOM(Start, bigEndian)) return bigEndian ? kCodePageUTF16BE : kCodePageUTF16LE;
  // From format version AC1021 on, a drawing is UTF-8 by definition; writers
  // still put their ANSI code page into $DWGCODEPAGE.
  if (ExtractACADVerFromHeaderBytes(Start) >= 1021) return kCodePageUTF8;
  const std::int32_t cp = ExtractDWGCodePageFromHeaderBytes(Start);
  // A named code page this system cannot convert is ignored rather than returned.
  if (cp != 0 && DXFCodePageSupported(cp)) return cp;
  return AnsiCodePage;
}

std::int32_t DetectDXFEncoding_Strict(const std::filesystem::path& FileName, std::int32_t AnsiCodePage) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw DXFError("Cannot open the drawing \"" + FileName.string() + "\": " + std::strerror(errno));
  // A file shorter than the buffer sets eof and fail but not bad. In that case head is cut down to
  // the bytes actually read instead of throwing.
  std::string head(kEncodingProbeBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (in.bad()) throw DXFError("Cannot read the drawing \"" + FileName.string() + "\".");
  head.resize(static_cast<std::size_t>(in.gcount()));
  return DetectDXFEncodingOfBytes(head, AnsiCodePage);
}

bool DXFCodePageSupported(std::int32_t CodePage) {
  if (CodePage == kCodePageUTF8) return true;
  // Zero, which is what the extraction functions return when nothing is named, is never supported.
  if (CodePage <= 0) return false;
  iconv_t cd = iconv_open("UTF-8", IconvName(CodePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

DXFTextDecoder::DXFTextDecoder(std::int32_t CodePage)
    : FCodePage(CodePage), FAsciiTransparent(IsAsciiTransparent(CodePage)) {
  // UTF-8 leaves FIconv null; DecodeAppend then repairs the bytes instead of converting them.
  if (CodePage == kCodePageUTF8) return;
  if (CodePage > 0) {
    iconv_t cd = iconv_open("UTF-8", IconvName(CodePage).c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) FIconv = cd;
  }
  // This is also reached for zero or negative code pages, since no descriptor is opened for them.
  if (FIconv == nullptr)
    throw DXFError("Text in code page " + std::to_string(CodePage) + " cannot be read on this system.");
  // FUnitSize is the number of bytes skipped past each invalid sequence: 2 for UTF-16, 4 for
  // UTF-32, and 1 otherwise.
  if (CodePage == kCodePageUTF16LE || CodePage == kCodePageUTF16BE)
    FUnitSize = 2;
  else if (CodePage == 12000 || CodePage == 12001)
    FUnitSize = 4;
}

DXFTextDecoder::~DXFTextDecoder() {
  if (FIconv != nullptr) iconv_close(static_cast<iconv_t>(FIconv));
}

std::string DXFTextDecoder::Decode(std::string_view Bytes) {
  std::string out;
  DecodeAppend(Bytes, out);
  return out;
}

void DXFTextDecoder::DecodeAppend(std::string_view Bytes, std::string& Out) {
  if (FIconv == nullptr) {
    AppendRepairedUTF8(Bytes, Out);
    return;
  }
  auto cd = static_cast<iconv_t>(FIconv);
  // Clears any shift state left over from the previous text, so each call starts in the initial
  // state.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Plain ASCII needs no conversion in the encodings that keep it as it is.
  if (FAsciiTransparent) {
    bool ascii = true;
    for (char ch : Bytes)
      if (static_cast<unsigned char>(ch) >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      Out.append(Bytes);
      return;
    }
  }
  const std::size_t start = Out.size();
  std::size_t used = start;
  // Output room starts at one and a half times the input plus 16. The loop grows it further when
  // iconv reports E2BIG.
  Out.resize(start + Bytes.size() + Bytes.size() / 2 + 16);
  char* in = const_cast<char*>(Bytes.data());
  std::size_t inLeft = Bytes.size();
  // The buffer at least doubles, so repeated E2BIG results grow it geometrically.
  auto room = [&](std::size_t need) {
    if (Out.size() - used < need) Out.resize(std::max(Out.size() * 2, used + need));
  };
  while (true) {
    char* outPtr = Out.data() + used;
    std::size_t outLeft = Out.size() - used;
    // Once all input is consumed, a call without input writes any closing shift sequence. The loop
    // ends only when that call succeeds.
    const std::size_t r = inLeft == 0 ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                      : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // errno is saved at once because the resizes below may change it.
    const int err = errno;
    // used is recomputed from outPtr before any resize, because a resize may move Out's storage;
    // outPtr is rebuilt from Out.data() on each pass.
    used = static_cast<std::size_t>(outPtr - Out.data());
    if (r != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (err == E2BIG) {
      // Asks for the whole output so far plus 64 more bytes, which together with the doubling
      // keeps the number of passes small.
      room(Out.size() - start + 64);
      continue;
    }
    // An invalid or cut-off sequence: one replacement per code unit.
    room(3);
    std::memcpy(Out.data() + used, "\xEF\xBF\xBD", 3);
    used += 3;
    // For EINVAL (input ending inside a character) or any other error, the single replacement is
    // the last output, and the remaining input is dropped.
    if (err != EILSEQ) break;
    // For example, a bad byte in code page 932 skips one byte, while a bad unit in UTF-16 skips
    // two.
    const std::size_t skip = std::min(FUnitSize, inLeft);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  Out.resize(used);
}

// Well-formed runs are appended whole, starting from runStart; bytes are copied one by one only
// when a replacement is needed.
void AppendRepairedUTF8(std::string_view Bytes, std::string& Out) {
  const auto* s = reinterpret_cast<const unsigned char*>(Bytes.data());
  const std::size_t n = Bytes.size();
  std::size_t i = 0;
  std::size_t runStart = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // Lead bytes 0xC0, 0xC1, 0xF5 and above, and stray continuation bytes leave len at 0, so each
    // of them is replaced.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      // These second-byte bounds reject overlong forms (E0 below A0, F0 below 90), surrogates (ED
      // above 9F), and code points past U+10FFFF (F4 above 8F).
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    }
    // The length check comes before s[i + 1] is read. So a cut-off "\xE4\xB8" at the end gives one
    // replacement for each byte, since 0xB8 alone is then a stray continuation byte.
    bool ok = len != 0 && i + len <= n && s[i + 1] >= lo && s[i + 1] <= hi;
    for (std::size_t k = 2; ok && k < len; ++k) ok = s[i + k] >= 0x80 && s[i + k] <= 0xBF;
    if (ok) {
      i += len;
      continue;
    }
    // Only the lead byte is replaced; the next byte is checked again as a possible start of a
    // character.
    Out.append(Bytes.substr(runStart, i - runStart));
    AppendReplacement(Out);
    ++i;
    runStart = i;
  }
  Out.append(Bytes.substr(runStart));
}

}  // namespace qv
