#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding) broken into lines: CR LF
// follows every 19th complete group of four characters (76 characters), also
// at the very end; a final padded group never has a line break after it, even
// when it completes a line.
std::string Base64EncodeLines(const std::uint8_t* data, std::size_t size);
// Appends the same text to `out`.
void Base64EncodeLines(const std::uint8_t* data, std::size_t size, std::string& out);

// Length of the encoded text of `size` bytes, line breaks included.
std::size_t Base64EncodedLength(std::size_t size);

// Decodes Base64, skipping every character outside the alphabet (line breaks,
// blanks, "="). Leftover bits that do not fill a byte are dropped.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

// Whether the text is Base64 as the writer breaks it into lines: alphabet
// characters, "=" and blanks or line breaks only, and no lone character
// left over after the last whole group.
bool IsBase64Text(std::string_view text);
inline bool IsBase64Filler(unsigned char ch) { return ch == '=' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

}  // namespace qv
