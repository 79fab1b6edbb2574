#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

// Text encodings are named by their Windows code page numbers, as drawings do.
inline constexpr std::int32_t kCodePageUTF8 = 65001;
inline constexpr std::int32_t kCodePageUTF16LE = 1200;
inline constexpr std::int32_t kCodePageUTF16BE = 1201;
// The code page of drawings that name none; a setting of the program.
inline constexpr std::int32_t kDefaultAnsiCodePage = 936;
// How much of a file the detection looks at.
inline constexpr std::size_t kEncodingProbeBytes = 65536;

// True when the bytes look like UTF-16 text without a byte-order mark
// (many zero bytes, nearly all on one side); BigEndian says which side.
bool LooksLikeUTF16_NoBOM(std::string_view Bytes, bool& BigEndian);
// The code page a header's $DWGCODEPAGE names, 0 when none is named.
std::int32_t ExtractDWGCodePageFromHeaderBytes(std::string_view Bytes);
// The number of the header's $ACADVER ("AC1021" gives 1021), 0 when absent.
std::int32_t ExtractACADVerFromHeaderBytes(std::string_view Bytes);
// "ANSI_<n>" gives n, "UTF-8" and "UTF8" give 65001, anything else 0.
std::int32_t MapDWGCodePageToCodePage(std::string_view Name);

// Bytes of the byte-order mark at the start of Bytes, 0 when there is none.
std::size_t DXFByteOrderMarkLength(std::string_view Bytes);
// The code page to read a drawing with, from its first kEncodingProbeBytes
// bytes (or all of it when shorter). A drawing of format version AC1021 or
// later without byte-order mark is UTF-8 whatever its $DWGCODEPAGE says; a
// named code page this system cannot convert falls back to AnsiCodePage.
std::int32_t DetectDXFEncodingOfBytes(std::string_view Start,
                                      std::int32_t AnsiCodePage = kDefaultAnsiCodePage);
// The same for a file; throws DXFError when it cannot be read.
std::int32_t DetectDXFEncoding_Strict(const std::filesystem::path& FileName,
                                      std::int32_t AnsiCodePage = kDefaultAnsiCodePage);

// Whether this system can convert text of the code page.
bool DXFCodePageSupported(std::int32_t CodePage);

// Converts text of one code page to UTF-8; bytes that do not convert become
// U+FFFD. Not for use from two threads at once.
class DXFTextDecoder {
 public:
  // Throws DXFError when the code page cannot be converted here.
  explicit DXFTextDecoder(std::int32_t CodePage);
  ~DXFTextDecoder();
  DXFTextDecoder(const DXFTextDecoder&) = delete;
  DXFTextDecoder& operator=(const DXFTextDecoder&) = delete;

  std::int32_t CodePage() const { return FCodePage; }
  // True when every byte below 0x80 stands for itself and line ends and blanks
  // never occur inside a multi-byte character, so lines and numbers can be
  // read from the raw bytes and only texts need converting.
  bool AsciiTransparent() const { return FAsciiTransparent; }
  std::string Decode(std::string_view Bytes);
  void DecodeAppend(std::string_view Bytes, std::string& Out);

 private:
  std::int32_t FCodePage;
  bool FAsciiTransparent;
  void* FIconv = nullptr;  // iconv_t, absent for UTF-8
  std::size_t FUnitSize = 1;
};

// Appends Bytes to Out with every byte that is not part of well-formed UTF-8
// replaced by U+FFFD.
void AppendRepairedUTF8(std::string_view Bytes, std::string& Out);

}  // namespace qv
