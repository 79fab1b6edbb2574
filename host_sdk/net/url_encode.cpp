/*
 * Reserves three bytes per input byte, the size when every byte is escaped, so the loop never
 * reallocates.
 */
#include "host_sdk/net/url_encode.h"

CStringA CURLEncode::URLEncode(const CStringA& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(static_cast<std::size_t>(text.GetLength()) * 3);
  for (char ch : text.View()) {
    // The unsigned cast keeps bytes above 0x7F from shifting to a negative table index; byte 0xE9
    // gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return CStringA(std::move(out));
}
