/*
 * Reads and writes .cli palettes: a 4-byte little-endian colour count, then four bytes per colour
 * in the order CliBytes writes r, g, b, w. The module also writes a plain-text listing of the r,
 * g, b values. ParseCli works on bytes already in memory, and ReadCliFile reads a file in two
 * pieces. Both share ReadCount, CheckedCount and ColoursFrom, so a bad count is rejected the same
 * way. Failures surface as UserError with a message key and English fallback, and writes go
 * through WriteFileAtomically.
 */
#include "animation_output/palette_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "layout_core/app_data_io.h"
#include "layout_core/user_text.h"

namespace qv {

namespace {

constexpr std::size_t kCliHeader = 4;
constexpr std::size_t kCliColour = 4;
const UserText kShortFile{"msg_palette_short", "the file is shorter than its 4-byte colour count", {}};

UserText Number(std::int64_t n) { return UserText::Value(std::to_string(n)); }

// The caller guarantees four bytes. Bytes 03 00 00 00 give 3, and a set top bit makes the count
// negative.
std::int32_t ReadCount(std::string_view bytes) {
  const auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return static_cast<std::int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}

// Checks the count against the limit and the bytes that follow it.
std::size_t CheckedCount(std::int32_t n, std::uint64_t available) {
  // A body of 10 bytes holds 2 colours, so a count of 3 throws. Bytes past the counted colours are
  // accepted and ignored.
  if (n < 0) throw UserError({"msg_palette_count_negative", "the colour count %1 is negative", {Number(n)}});
  if (n > kMaxCliColours)
    throw UserError({"msg_palette_count_above", "the colour count %1 is above %2", {Number(n), Number(kMaxCliColours)}});
  const std::uint64_t held = available / kCliColour;
  if (static_cast<std::uint64_t>(n) > held)
    throw UserError({"msg_palette_count_beyond_file",
                     "the colour count %1 is larger than the file holds (%2)",
                     {Number(n), Number(static_cast<std::int64_t>(held))}});
  return static_cast<std::size_t>(n);
}

// The caller guarantees n whole colours; CheckedCount has already checked that.
TColorList ColoursFrom(std::string_view bytes, std::size_t n) {
  TColorList out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view c = bytes.substr(i * kCliColour, kCliColour);
    out[i] = {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
              static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])};
  }
  return out;
}

// Pads each value to four characters before the comma: "7   ,", "42  ,", "200,".
void AppendChannel(std::string& out, std::uint8_t v) {
  out += std::to_string(v);
  if (v < 10)
    out += "   ,";
  else if (v < 100)
    out += "  ,";
  else
    out += ",";
}

// `what`: "open" or "read".
[[noreturn]] void FileError(const char* what, const std::filesystem::path& file, int error) {
  // Any `what` other than "open" is worded as a read failure.
  const bool open = std::string_view(what) == "open";
  throw UserError({open ? "msg_palette_cannot_open" : "msg_palette_cannot_read",
                   open ? "Cannot open \"%1\": %2" : "Cannot read \"%1\": %2",
                   {UserText::Value(file.string()), UserText::Value(std::strerror(error))}});
}

}  // namespace

// The count is written as 32 bits; WriteCliFile rejects lists above INT32_MAX first.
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

// Errors here carry no file name; ReadCliFile adds one.
TColorList ParseCli(std::string_view bytes) {
  if (bytes.size() < kCliHeader) throw UserError(kShortFile);
  const std::string_view body = bytes.substr(kCliHeader);
  return ColoursFrom(body, CheckedCount(ReadCount(bytes), body.size()));
}

void WriteCliFile(const std::filesystem::path& file, const TColorList& colours) {
  if (colours.size() > static_cast<std::size_t>(INT32_MAX))
    throw UserError({"msg_palette_too_many", "Too many colours to save", {}});
  WriteFileAtomically(file, CliBytes(colours));
}

TColorList ReadCliFile(const std::filesystem::path& file) {
  // errno is reset so a failed open that sets no errno reports ENOENT rather than a stale code.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) FileError("open", file, errno ? errno : ENOENT);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) FileError("read", file, ec.value());
  // Only the header and the colours it announces are read, never the whole
  // of an oversized file.
  std::string header(kCliHeader, '\0');
  // A file shorter than the header skips this read and is reported by the short-file check below.
  if (size >= kCliHeader && !in.read(header.data(), kCliHeader)) FileError("read", file, EIO);
  std::size_t n = 0;
  // Count errors are rewrapped as a damaged-file message, with the file name and the inner text as
  // arguments.
  try {
    if (size < kCliHeader) throw UserError(kShortFile);
    n = CheckedCount(ReadCount(header), size - kCliHeader);
  } catch (const UserError& e) {
    throw UserError({"msg_palette_damaged", "Damaged palette file \"%1\": %2", {UserText::Value(file.string()), e.Text}});
  }
  // Exactly n colours are read, as the count announced and CheckedCount allowed.
  std::string body(n * kCliColour, '\0');
  if (!in.read(body.data(), static_cast<std::streamsize>(body.size()))) FileError("read", file, EIO);
  return ColoursFrom(body, n);
}

std::string PaletteText(const TColorList& colours) {
  std::string out;
  // Up to three four-character fields per colour; the white channel is not listed.
  out.reserve(colours.size() * 12);
  for (std::size_t i = 1; i <= colours.size(); ++i) {
    const t_color& c = colours[i - 1];
    AppendChannel(out, c.r);
    AppendChannel(out, c.g);
    AppendChannel(out, c.b);
    // i starts at 1, so a line break follows every sixteenth colour.
    if (i % 16 == 0) out += "\r\n";
  }
  return out;
}

bool WriteTxtFile(const std::filesystem::path& file, const TColorList& colours) {
  // An empty palette writes no file and returns false.
  if (colours.empty()) return false;
  WriteFileAtomically(file, PaletteText(colours));
  return true;
}

}  // namespace qv
