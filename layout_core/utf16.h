#pragma once

#include <string>
#include <string_view>

namespace qv {

// Conversions at the places where the design counts UTF-16 code units.
// Malformed UTF-8 becomes U+FFFD per bad byte; an unpaired surrogate becomes
// U+FFFD in UTF-8.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace qv
