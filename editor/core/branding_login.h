#pragma once

#include <string>
#include <string_view>

namespace qv {

// Firm names of branding profiles 1 to 3, in profile order.
inline constexpr const char* kBrandingFirms[] = {"Quorvel", "Quorvel Pro", "Quorvel Stage"};

// The text without the blanks (any character up to U+0020) around it.
std::string TrimBlanks(std::string_view text);

// True when the typed name, without surrounding blanks, equals `user` and the
// MD5 digest of the typed password, without surrounding blanks, equals
// `passwordDigest`, both exactly. The comparisons take the same time wherever
// the texts differ. Nothing matches while the received values are empty.
bool LoginMatches(std::string_view typedName, std::string_view typedPassword, const std::string& user,
                  const std::string& passwordDigest);

}  // namespace qv
