#pragma once
// Encryption of secret registry texts: AES-256-GCM under a per-store key, the
// result as base64 of nonce, ciphertext and tag.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host_sdk {

inline constexpr std::size_t kSecretKeyBytes = 32;

// Reads the key file, or creates it (owner-only) with a fresh random key.
// Nothing when neither works.
std::optional<std::string> LoadOrCreateSecretKey(const std::filesystem::path& keyFile);
std::string RandomBytes(std::size_t count);

std::string EncryptSecret(std::string_view key, std::string_view plain);
// Nothing when the text was not made with this key or was altered.
std::optional<std::string> DecryptSecret(std::string_view key, std::string_view sealed);

std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace host_sdk
