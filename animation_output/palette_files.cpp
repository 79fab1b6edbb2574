#include "animation_output/palette_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "layout_core/app_data_io.h"

namespace qv {

namespace {

constexpr std::size_t kCliHeader = 4;
constexpr std::size_t kCliColour = 4;
constexpr const char* kShortFile = "the file is shorter than its 4-byte colour count";

std::int32_t ReadCount(std::string_view bytes) {
  const auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return static_cast<std::int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}

// Checks the count against the limit and the bytes that follow it.
std::size_t CheckedCount(std::int32_t n, std::uint64_t available) {
  if (n < 0) throw std::runtime_error("the colour count " + std::to_string(n) + " is negative");
  if (n > kMaxCliColours)
    throw std::runtime_error("the colour count " + std::to_string(n) + " is above " +
                             std::to_string(kMaxCliColours));
  const std::uint64_t held = available / kCliColour;
  if (static_cast<std::uint64_t>(n) > held)
    throw std::runtime_error("the colour count " + std::to_string(n) + " is larger than the file holds (" +
                             std::to_string(held) + ")");
  return static_cast<std::size_t>(n);
}

TColorList ColoursFrom(std::string_view bytes, std::size_t n) {
  TColorList out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view c = bytes.substr(i * kCliColour, kCliColour);
    out[i] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
              static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])};
  }
  return out;
}

void AppendChannel(std::string& out, std::uint8_t v) {
  out += std::to_string(v);
  if (v < 10)
    out += "   ,";
  else if (v < 100)
    out += "  ,";
  else
    out += ",";
}

[[noreturn]] void FileError(const char* what, const std::filesystem::path& file, int error) {
  throw std::runtime_error(std::string(what) + " \"" + file.string() + "\": " + std::strerror(error));
}

}  // namespace

std::string CliBytes(const TColorList& colours) {
  std::string out;
  out.reserve(kCliHeader + kCliColour * colours.size());
  const auto n = static_cast<std::uint32_t>(colours.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  for (const t_color& c : colours) {
    out.push_back(static_cast<char>(c.r));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.w));
  }
  return out;
}

TColorList ParseCli(std::string_view bytes) {
  if (bytes.size() < kCliHeader) throw std::runtime_error(kShortFile);
  const std::string_view body = bytes.substr(kCliHeader);
  return ColoursFrom(body, CheckedCount(ReadCount(bytes), body.size()));
}

void WriteCliFile(const std::filesystem::path& file, const TColorList& colours) {
  if (colours.size() > static_cast<std::size_t>(INT32_MAX))
    throw std::runtime_error("Too many colours to save");
  WriteFileAtomically(file, CliBytes(colours));
}

TColorList ReadCliFile(const std::filesystem::path& file) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) FileError("Cannot open", file, errno ? errno : ENOENT);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) FileError("Cannot read", file, ec.value());
  // Only the header and the colours it announces are read, never the whole
  // of an oversized file.
  std::string header(kCliHeader, '\0');
  if (size >= kCliHeader && !in.read(header.data(), kCliHeader)) FileError("Cannot read", file, EIO);
  std::size_t n = 0;
  try {
    if (size < kCliHeader) throw std::runtime_error(kShortFile);
    n = CheckedCount(ReadCount(header), size - kCliHeader);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("Damaged palette file \"" + file.string() + "\": " + e.what());
  }
  std::string body(n * kCliColour, '\0');
  if (!in.read(body.data(), static_cast<std::streamsize>(body.size()))) FileError("Cannot read", file, EIO);
  return ColoursFrom(body, n);
}

std::string PaletteText(const TColorList& colours) {
  std::string out;
  out.reserve(colours.size() * 12);
  for (std::size_t i = 1; i <= colours.size(); ++i) {
    const t_color& c = colours[i - 1];
    AppendChannel(out, c.r);
    AppendChannel(out, c.g);
    AppendChannel(out, c.b);
    if (i % 16 == 0) out += "\r\n";
  }
  return out;
}

bool WriteTxtFile(const std::filesystem::path& file, const TColorList& colours) {
  if (colours.empty()) return false;
  WriteFileAtomically(file, PaletteText(colours));
  return true;
}

}  // namespace qv
