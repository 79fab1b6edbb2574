// Palette files (".cli") and the hexadecimal colour text of the effect
// editor: a palette reads the same from disk and from memory, or fails the
// same way; what reads writes back to the bytes it was read from and reads
// again to the same colours. The input read as text converts by HexToInt
// exactly when it is hexadecimal and fits in int32, and then to its value.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "animation_output/effect_palette.h"
#include "animation_output/palette_files.h"
#include "fuzz/fuzz_target.h"

namespace {

void CheckHex(std::string_view text) {
  std::uint64_t expected = 0;
  bool fits = true;
  for (const char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) {
      fits = false;
      break;
    }
    expected = expected * 16 + static_cast<std::uint64_t>(d);
    if (expected > INT32_MAX) {
      fits = false;
      break;
    }
  }
  try {
    const std::int32_t v = qv::HexToInt(text);
    QV_FUZZ_CHECK(fits && static_cast<std::uint64_t>(v) == expected, "HexToInt gave a value for \"" + std::string(text) + "\"");
  } catch (const std::invalid_argument&) {
    QV_FUZZ_CHECK(!fits, "HexToInt refused \"" + std::string(text) + "\"");
  }
  // The edit box's colour (at most six digits): hexadecimal text converts,
  // other text is refused.
  if (qv::TrimEditText(text).size() > 6) return;
  try {
    qv::HexToColour(text);
    QV_FUZZ_CHECK(qv::IsHexText(qv::TrimEditText(text)) || qv::TrimEditText(text).empty(),
                  "a colour from text that is not hexadecimal");
  } catch (const std::invalid_argument&) {
    QV_FUZZ_CHECK(!qv::IsHexText(qv::TrimEditText(text)), "hexadecimal colour text refused");
  }
}

}  // namespace

QV_FUZZ_TARGET(palette) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("in.cli");
  const std::filesystem::path first = qv::fuzz::ScratchFile("first.cli");
  qv::fuzz::WriteBytes(in, input);

  qv::TColorList fromMemory, fromDisk;
  bool memoryOk = true, diskOk = true;
  try {
    fromMemory = qv::ParseCli(input);
  } catch (const std::runtime_error&) {
    memoryOk = false;
  }
  try {
    fromDisk = qv::ReadCliFile(in);
  } catch (const std::runtime_error&) {
    diskOk = false;
  }
  QV_FUZZ_CHECK(memoryOk == diskOk, "disk and memory disagree on whether the palette reads");
  if (memoryOk) {
    QV_FUZZ_CHECK(fromMemory == fromDisk, "disk and memory read other colours");
    const std::string bytes = qv::CliBytes(fromMemory);
    QV_FUZZ_CHECK(bytes == input.substr(0, bytes.size()), "the colours write back to other bytes");
    qv::WriteCliFile(first, fromMemory);
    QV_FUZZ_CHECK(qv::ReadCliFile(first) == fromMemory, "a written palette reads back other colours");
  }
  if (input.size() <= 64) CheckHex(input);
}
