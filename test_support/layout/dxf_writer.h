#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::testing {

enum class DxfEncoding { UTF8, UTF8Bom, UTF16LE, UTF16LEBom, UTF16BE, UTF16BEBom, GBK, CP1252 };
enum class DxfLineEnd { LF, CRLF, CR };

struct DxfWriterOptions {
  DxfEncoding encoding = DxfEncoding::UTF8;
  DxfLineEnd line_end = DxfLineEnd::CRLF;
  // Group codes right-aligned in three columns ("  0", " 10"); without it
  // they are written bare ("0", "10").
  bool pad_codes = true;
  // A handle (code 5) on every entity, numbered in hex from 0x10, so that
  // many of them ("10", "20", "40") read like coordinate codes.
  bool handles = true;
  // Header variables; empty means not written.
  std::string acadver = "AC1015";
  std::string codepage;
};

using DxfGroups = std::vector<std::pair<int, std::string>>;

// Writes small DXF drawings for the tests: a HEADER section and an ENTITIES
// section, in any of the encodings and line ends that drawings come in.
class DxfWriter {
 public:
  explicit DxfWriter(DxfWriterOptions options = {});

  DxfWriter& Circle(double x, double y, double r, std::optional<int> color = std::nullopt);
  DxfWriter& Line(double x1, double y1, double x2, double y2, std::optional<int> color = std::nullopt);
  DxfWriter& Text(double x, double y, const std::string& text, std::optional<int> color = std::nullopt);
  // Pieces go out as code 3 values, the last one as code 1.
  DxfWriter& MText(double x, double y, const std::vector<std::string>& pieces,
                   std::optional<int> color = std::nullopt);
  DxfWriter& Polyline(const std::vector<std::pair<double, double>>& points,
                      std::optional<int> color = std::nullopt);
  // Any entity with its groups as given (a handle is added first when handles are on).
  DxfWriter& Entity(const std::string& type, const DxfGroups& groups);
  // The handle of the next entity instead of the running number.
  DxfWriter& NextHandle(std::string handle);
  // Text placed verbatim inside the HEADER section, after the variables.
  DxfWriter& HeaderText(std::string text);

  // The drawing in UTF-8 with the chosen line ends, before encoding.
  std::string Source() const;
  // The file's bytes in the chosen encoding.
  std::string Bytes() const;
  std::filesystem::path WriteTo(const std::filesystem::path& path) const;

  static std::string Number(double v);

 private:
  void Pair(std::string& out, int code, const std::string& value) const;

  DxfWriterOptions FOptions;
  std::string FEntities;  // written out as they come
  std::string FHeaderText;
  std::optional<std::string> FNextHandle;
  unsigned FHandle = 0x10;
};

// Converts UTF-8 text with glibc iconv; throws when it cannot.
std::string ConvertFromUTF8(const std::string& text, const char* to_encoding);

// A folder of its own under the system's temporary folder, removed with the object.
class DxfTempDir {
 public:
  DxfTempDir();
  ~DxfTempDir();
  DxfTempDir(const DxfTempDir&) = delete;
  DxfTempDir& operator=(const DxfTempDir&) = delete;
  const std::filesystem::path& path() const { return FPath; }
  std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

 private:
  std::filesystem::path FPath;
};

// Writes bytes to a file as they are.
void WriteDxfBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace qv::testing
