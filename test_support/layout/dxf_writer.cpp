/*
 * Builds DXF drawing text in memory and writes it out for tests. The shape methods turn
 * coordinates into group lists and pass them to Entity, which appends a type line, an optional
 * handle and the groups to FEntities through Pair. Pair alone decides code padding and line ends.
 * Source wraps the header variables, the raw header text and the collected entities in HEADER and
 * ENTITIES sections, Bytes re-encodes that text, and WriteTo stores it. Each builder returns the
 * writer, so calls chain, and Source can be called at any time without changing state.
 */
#include "test_support/layout/dxf_writer.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

namespace qv::testing {

DxfWriter::DxfWriter(DxfWriterOptions options) : FOptions(std::move(options)) {}

// Gives the shortest form that reads back as the same double, whatever the locale: 2.0 gives "2"
// and 0.1 gives "0.1".
std::string DxfWriter::Number(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

DxfWriter& DxfWriter::Circle(double x, double y, double r, std::optional<int> color) {
  // Every shape goes on layer 0 (code 8) with elevation 0.0 on code 30. The colour group, when
  // given, follows the geometry.
  DxfGroups g{{8, "0"}, {10, Number(x)}, {20, Number(y)}, {30, "0.0"}, {40, Number(r)}};
  if (color) g.emplace_back(62, std::to_string(*color));
  return Entity("CIRCLE", g);
}

DxfWriter& DxfWriter::Line(double x1, double y1, double x2, double y2, std::optional<int> color) {
  DxfGroups g{{8, "0"},         {10, Number(x1)}, {20, Number(y1)}, {30, "0.0"},
              {11, Number(x2)}, {21, Number(y2)}, {31, "0.0"}};
  if (color) g.emplace_back(62, std::to_string(*color));
  return Entity("LINE", g);
}

DxfWriter& DxfWriter::Text(double x, double y, const std::string& text, std::optional<int> color) {
  // Text height is fixed at 2.5 (code 40), and the string is written as given, with no escaping.
  DxfGroups g{{8, "0"}, {10, Number(x)}, {20, Number(y)}, {30, "0.0"}, {40, "2.5"}, {1, text}};
  if (color) g.emplace_back(62, std::to_string(*color));
  return Entity("TEXT", g);
}

DxfWriter& DxfWriter::MText(double x, double y, const std::vector<std::string>& pieces,
                            std::optional<int> color) {
  DxfGroups g{{8, "0"}, {10, Number(x)}, {20, Number(y)}, {30, "0.0"}, {40, "2.5"}};
  // Pieces {"ab","cd","ef"} give codes 3, 3, 1. A single piece gives just code 1, and an empty
  // list gives no text group.
  for (std::size_t i = 0; i < pieces.size(); ++i) g.emplace_back(i + 1 == pieces.size() ? 1 : 3, pieces[i]);
  if (color) g.emplace_back(62, std::to_string(*color));
  return Entity("MTEXT", g);
}

DxfWriter& DxfWriter::Polyline(const std::vector<std::pair<double, double>>& points,
                               std::optional<int> color) {
  // Code 90 holds the vertex count and code 70 flag 0. Colour comes before the vertices, and each
  // vertex is a 10/20 pair with no Z.
  DxfGroups g{{8, "0"}, {90, std::to_string(points.size())}, {70, "0"}};
  if (color) g.emplace_back(62, std::to_string(*color));
  for (const auto& [x, y] : points) {
    g.emplace_back(10, Number(x));
    g.emplace_back(20, Number(y));
  }
  return Entity("LWPOLYLINE", g);
}

DxfWriter& DxfWriter::Entity(const std::string& type, const DxfGroups& groups) {
  Pair(FEntities, 0, type);
  // A handle is written when numbering is on or a one-off handle is waiting, and the counter
  // advances in both cases. Counting from 0x10, the first three entities get "10", "11" and "12".
  // If the second used NextHandle("AB"), they get "10", "AB" and "12".
  if (FOptions.handles || FNextHandle) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", FHandle++);
    Pair(FEntities, 5, FNextHandle.value_or(buf));
    // A one-off handle applies to a single entity only.
    FNextHandle.reset();
  }
  for (const auto& [code, value] : groups) Pair(FEntities, code, value);
  return *this;
}

DxfWriter& DxfWriter::NextHandle(std::string handle) {
  FNextHandle = std::move(handle);
  return *this;
}

DxfWriter& DxfWriter::HeaderText(std::string text) {
  FHeaderText += text;
  return *this;
}

void DxfWriter::Pair(std::string& out, int code, const std::string& value) const {
  const char* eol = FOptions.line_end == DxfLineEnd::LF   ? "\n"
                    : FOptions.line_end == DxfLineEnd::CR ? "\r"
                                                          : "\r\n";
  std::string c = std::to_string(code);
  // Code 0 becomes "  0", 10 becomes " 10", and 100 or more stays as it is.
  if (FOptions.pad_codes && c.size() < 3) c.insert(0, 3 - c.size(), ' ');
  out += c;
  out += eol;
  out += value;
  out += eol;
}

std::string DxfWriter::Source() const {
  std::string out;
  Pair(out, 0, "SECTION");
  Pair(out, 2, "HEADER");
  // Header variables with empty values are left out entirely, so the HEADER section can hold
  // nothing.
  if (!FOptions.acadver.empty()) {
    Pair(out, 9, "$ACADVER");
    Pair(out, 1, FOptions.acadver);
  }
  if (!FOptions.codepage.empty()) {
    Pair(out, 9, "$DWGCODEPAGE");
    Pair(out, 3, FOptions.codepage);
  }
  // Header text is spliced in raw, so it must carry its own code/value lines, with line ends that
  // match line_end.
  out += FHeaderText;
  Pair(out, 0, "ENDSEC");
  Pair(out, 0, "SECTION");
  Pair(out, 2, "ENTITIES");
  out += FEntities;
  Pair(out, 0, "ENDSEC");
  Pair(out, 0, "EOF");
  return out;
}

std::string DxfWriter::Bytes() const {
  const std::string src = Source();
  // Byte order marks are prepended after conversion, so they never pass through iconv. GBK and
  // CP1252 throw from ConvertFromUTF8 when the drawing holds a character they cannot represent.
  switch (FOptions.encoding) {
    case DxfEncoding::UTF8:
      return src;
    case DxfEncoding::UTF8Bom:
      return "\xEF\xBB\xBF" + src;
    case DxfEncoding::UTF16LE:
      return ConvertFromUTF8(src, "UTF-16LE");
    case DxfEncoding::UTF16LEBom:
      return "\xFF\xFE" + ConvertFromUTF8(src, "UTF-16LE");
    case DxfEncoding::UTF16BE:
      return ConvertFromUTF8(src, "UTF-16BE");
    case DxfEncoding::UTF16BEBom:
      return "\xFE\xFF" + ConvertFromUTF8(src, "UTF-16BE");
    case DxfEncoding::GBK:
      return ConvertFromUTF8(src, "GBK");
    case DxfEncoding::CP1252:
      return ConvertFromUTF8(src, "CP1252");
  }
  // Reached only for a value outside the enumerators, in which case the text stays UTF-8.
  return src;
}

std::filesystem::path DxfWriter::WriteTo(const std::filesystem::path& path) const {
  WriteDxfBytes(path, Bytes());
  return path;
}

std::string ConvertFromUTF8(const std::string& text, const char* to_encoding) {
  iconv_t cd = iconv_open(to_encoding, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no iconv for ") + to_encoding);
  // Four output bytes per input byte covers every target: UTF-16 needs at most two bytes per ASCII
  // byte, or four per multi-byte sequence. The unused tail is trimmed after conversion.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  // The descriptor is closed before the result is checked, so a failed conversion still releases
  // it.
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    throw std::runtime_error(std::string("cannot convert to ") + to_encoding);
  out.resize(out.size() - outLeft);
  return out;
}

DxfTempDir::DxfTempDir() {
  std::random_device rd;
  // Names combine the process id with a random number. create_directory returns false when the
  // name already exists, so a clash just tries again, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto p = std::filesystem::temp_directory_path() /
             ("qv-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) {
      FPath = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

DxfTempDir::~DxfTempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(FPath, ec);
}

void WriteDxfBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Binary mode keeps line ends and encoded bytes exactly as given. The stream state is checked
  // once, after the write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace qv::testing
