/*
 * Hashes text with MD5 through OpenSSL's EVP_Digest after reducing it to one byte per UTF-16 unit,
 * and prints digests as lower-case hex.
 */
#include "layout_core/text_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "layout_core/utf16.h"

namespace qv {

std::string LowerHex(const unsigned char* Bytes, std::size_t Size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(Size * 2);
  for (std::size_t i = 0; i < Size; ++i) {
    // High nibble first: byte 0x3c gives "3c".
    out.push_back(kHex[Bytes[i] >> 4]);
    out.push_back(kHex[Bytes[i] & 0xF]);
  }
  return out;
}

std::string TMD5Utils::MD5Hash32(const std::string& Input) {
  std::string bytes;
  // A character outside the BMP gives two '?' because it is two UTF-16 units.
  for (const char16_t unit : Utf8ToUtf16(Input)) bytes.push_back(unit < 128 ? static_cast<char>(unit) : '?');
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest failed");
  // len is 16 for MD5, giving 32 digits.
  return LowerHex(digest, len);
}

std::string TMD5Utils::MD5Hash16(const std::string& Input) { return MD5Hash32(Input).substr(8, 16); }

}  // namespace qv
