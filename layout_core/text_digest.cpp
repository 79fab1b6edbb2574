#include "layout_core/text_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "layout_core/utf16.h"

namespace qv {

std::string TMD5Utils::MD5Hash32(const std::string& Input) {
  std::string bytes;
  for (const char16_t unit : Utf8ToUtf16(Input)) bytes.push_back(unit < 128 ? static_cast<char>(unit) : '?');
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

std::string TMD5Utils::MD5Hash16(const std::string& Input) { return MD5Hash32(Input).substr(8, 16); }

}  // namespace qv
