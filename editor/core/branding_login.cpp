/*
 * Checks typed login entries against a received user name and MD5 password digest, trimming
 * surrounding blanks and comparing with OpenSSL's constant-time CRYPTO_memcmp.
 */
#include "editor/core/branding_login.h"

#include <openssl/crypto.h>

#include "layout_core/text_digest.h"

namespace qv {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  // The lengths are public (a digest is always 32 digits); the contents are not.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
  // For example, "\t bob \n" gives "bob"; all-blank text gives an empty string, because first
  // meets last.
  return std::string(text.substr(first, last - first));
}

bool LoginMatches(std::string_view typedName, std::string_view typedPassword, const std::string& user,
                  const std::string& passwordDigest) {
  const std::string digest = TMD5Utils::MD5Hash32(TrimBlanks(typedPassword));
  const bool nameOk = SameText(TrimBlanks(typedName), user);
  // Both comparisons run before they are combined, so a wrong name still costs a full digest
  // comparison.
  const bool digestOk = SameText(digest, passwordDigest);
  return nameOk && digestOk;
}

}  // namespace qv
