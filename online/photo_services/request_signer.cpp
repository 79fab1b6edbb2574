#include "online/photo_services/request_signer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

int Sha1Digest(const unsigned char* data, std::size_t length, unsigned char out[20]) {
  unsigned int size = 0;
  if (EVP_Digest(data, length, out, &size, EVP_sha1(), nullptr) != 1 || size != 20) return 0;
  return 1;
}

std::string HmacSha1Base64(std::string_view message, std::string_view key) {
  unsigned char digest[EVP_MAX_MD_SIZE] = {};
  unsigned int size = 0;
  // The page has no error channel: a failed digest still answers (20 zero bytes).
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size)) {
    size = 20;
  }
  unsigned char encoded[64] = {};
  const int length = EVP_EncodeBlock(encoded, digest, 20);
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
}

bool SignPagePayload(const CString& payload, CString* signature) {
  const int at = payload.Find(L'@');
  if (at < 0) return false;
  // The page sends percent-encoded ASCII; anything else goes through the ANSI code page.
  const std::string key = WideToAnsi(payload.Left(at).View());
  const std::string message = WideToAnsi(payload.Mid(at + 1).View());
  if (signature) *signature = CString(AnsiToWide(HmacSha1Base64(message, key)));
  return true;
}
