#pragma once

#include <cstddef>
#include <string>

namespace qv {

// Two lower-case hex digits a byte, in order.
std::string LowerHex(const unsigned char* Bytes, std::size_t Size);

// Hexadecimal MD5 of a text. Each UTF-16 code unit is hashed as one byte: its
// value below 128, else '?'. Stored digests depend on that rule.
class TMD5Utils {
 public:
  // 32 lower-case hex digits.
  static std::string MD5Hash32(const std::string& Input);
  // Digits 9 to 24 of MD5Hash32.
  static std::string MD5Hash16(const std::string& Input);
};

}  // namespace qv
