/*
 * Seals secret text with AES-256-GCM under a key from a key file, then base64-encodes it for the
 * settings file. EncryptSecret draws a new 12-byte nonce per call and returns base64 of nonce,
 * ciphertext and 16-byte tag. DecryptSecret splits that layout back and checks the tag, so any
 * change or a different key gives nothing. LoadOrCreateSecretKey reuses a key file of exactly the
 * right size and creates one only when none exists. The base64 codec uses the standard alphabet
 * with '=' padding.
 */
#include "host_sdk/storage/settings_secret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "host_sdk/core/files.h"

namespace host_sdk {

namespace {

// GCM nonce and authentication tag sizes; every sealed value carries both, so it is at least 28
// bytes before base64.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The unique_ptr frees the context on every return and throw path.
CipherCtx NewCtx() { return CipherCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

const unsigned char* U(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// Throws instead of returning weak bytes when OpenSSL cannot supply random data.
std::string RandomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
    throw std::runtime_error("no random bytes available");
  return out;
}

// A readable file of the wrong size answers nothing and is left alone. So does an existing file
// that cannot be read. A new random key is written only when no file exists; a failed write
// answers nothing.
std::optional<std::string> LoadOrCreateSecretKey(const std::filesystem::path& keyFile) {
  if (auto existing = ReadFileBytes(keyFile, 4096)) {
    if (existing->size() == kSecretKeyBytes) return existing;
    return std::nullopt;  // not ours: never overwrite it
  }
  std::error_code ec;
  if (std::filesystem::exists(keyFile, ec)) return std::nullopt;
  std::string key = RandomBytes(kSecretKeyBytes);
  if (!WriteFileAtomically(keyFile, key, ec)) return std::nullopt;
  return key;
}

// GCM ciphertext is as long as the plaintext: 5 bytes seal to 12+5+16 = 33 bytes, which is 44
// base64 characters. A wrong key size or any OpenSSL failure throws.
std::string EncryptSecret(std::string_view key, std::string_view plain) {
  if (key.size() != kSecretKeyBytes) throw std::invalid_argument("secret key size");
  const std::string nonce = RandomBytes(kNonceBytes);
  std::string cipher(plain.size(), '\0');
  unsigned char tag[kTagBytes];
  CipherCtx ctx = NewCtx();
  int len = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len, U(plain),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) != 1)
    throw std::runtime_error("encryption failed");
  return Base64Encode(nonce + cipher + std::string(reinterpret_cast<char*>(tag), kTagBytes));
}

std::optional<std::string> DecryptSecret(std::string_view key, std::string_view sealed) {
  if (key.size() != kSecretKeyBytes) return std::nullopt;
  auto raw = Base64Decode(sealed);
  // Shorter input cannot hold a nonce and a tag.
  if (!raw || raw->size() < kNonceBytes + kTagBytes) return std::nullopt;
  const std::string_view all(*raw);
  const std::string_view nonce = all.substr(0, kNonceBytes);
  const std::string_view cipher = all.substr(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
  // Copied because the tag control call takes a mutable pointer.
  std::string tag(all.substr(all.size() - kTagBytes));
  std::string plain(cipher.size(), '\0');
  CipherCtx ctx = NewCtx();
  int len = 0;
  // The tag is set before Final, which fails when the tag does not match; the result is then
  // nothing.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, U(key), U(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, U(cipher),
                        static_cast<int>(cipher.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) != 1)
    return std::nullopt;
  return plain;
}

// Full 3-byte groups go first. The remainder gives two characters plus "==" or three plus "=";
// "ab" encodes to "YWI=".
std::string Base64Encode(std::string_view bytes) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Length must be a multiple of four. '=' is accepted only in the last group, at its third or
// fourth position. Any character after a pad, and any character outside the alphabet (including
// whitespace), fails the decode.
std::optional<std::string> Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad > 0 || (v[k] = value(c)) < 0) {
        return std::nullopt;
      }
    }
    const unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                       (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
    // The first byte is always emitted; one pad drops the last byte and two pads drop the last
    // two.
    out += static_cast<char>((n >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace host_sdk
