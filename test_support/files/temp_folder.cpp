/*
 * Reads and writes whole files in binary mode, and parses blank-separated hex pairs into bytes.
 */
#include "test_support/files/temp_folder.h"

#include <sstream>

namespace qv::test {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Each blank-separated token is parsed base 16 and cut to a byte, so "0a ff 10" gives 10, 255, 16
// and an empty text gives no bytes; a token that is not hex makes std::stoul throw.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) out.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  return out;
}

}  // namespace qv::test
