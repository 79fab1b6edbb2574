#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "animation_output/effect_palette.h"

namespace qv {

// ".cli": a little-endian int32 count N, then N colours of 4 bytes r, g, b,
// w; exactly 4 + 4 x N bytes. Counts above this are refused on reading.
inline constexpr std::int32_t kMaxCliColours = 1048576;

std::string CliBytes(const TColorList& colours);

// The colours of a ".cli" file's bytes; bytes after the N colours are
// ignored. Throws std::runtime_error for a file shorter than 4 bytes, a
// negative count, a count above kMaxCliColours, or a count larger than the
// file holds.
TColorList ParseCli(std::string_view bytes);

// Writes the file through a temporary file in the same folder, replacing an
// earlier file whole. Throws std::runtime_error on a file error.
void WriteCliFile(const std::filesystem::path& file, const TColorList& colours);

// Reads and checks a whole ".cli" file; throws std::runtime_error naming the
// file for a file error or a damaged file.
TColorList ReadCliFile(const std::filesystem::path& file);

// The ".txt" export: r, g and b of each colour in decimal, each followed by
// "   ," (0-9), "  ," (10-99) or "," (100-255), 16 colours a line, CR LF
// after every 16th colour and nowhere else.
std::string PaletteText(const TColorList& colours);

// Writes the ".txt" export like WriteCliFile; an empty list writes no file.
// Returns whether a file was written.
bool WriteTxtFile(const std::filesystem::path& file, const TColorList& colours);

}  // namespace qv
