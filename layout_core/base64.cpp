/*
 * Encodes bytes as line-broken Base64 and decodes or checks such text. Encoding sizes the output
 * once with Base64EncodedLength and writes through a pointer. Decoding takes whole four-character
 * groups on a fast path and falls back to one character at a time at anything outside the
 * alphabet.
 */
#include "layout_core/base64.h"

#include <array>

namespace qv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 19;  // 76 characters
// The high bit marks bytes outside the alphabet. Values 0 to 63 never have it, so OR-ing four
// lookups tests a whole group at once.
constexpr std::uint8_t kInvalid = 0x80;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
}
constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

// Four characters per started group of three bytes, plus CR LF per 19 full groups. For example, 57
// bytes give 76 + 2 = 78, and 58 bytes give 80 + 2 = 82, because the padded 20th group comes after
// the break.
std::size_t Base64EncodedLength(std::size_t size) {
    return (size + 2) / 3 * 4 + size / 3 / kGroupsPerLine * 2;
}

// Appends after the existing content of out: start is where the new text begins.
void Base64EncodeLines(const std::uint8_t* data, std::size_t size, std::string& out) {
    std::size_t start = out.size();
    out.resize(start + Base64EncodedLength(size));
    char* p = out.data() + start;
    std::size_t full = size / 3;
    std::size_t inLine = 0;
    for (std::size_t g = 0; g < full; ++g, data += 3) {
        std::uint32_t v = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = kAlphabet[(v >> 6) & 63];
        p[3] = kAlphabet[v & 63];
        p += 4;
        if (++inLine == kGroupsPerLine) {
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
            inLine = 0;
        }
    }
    std::size_t rest = size - full * 3;
    // One leftover byte gives two characters and "=="; two give three characters and "=".
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{data[0]} << 16;
        if (rest == 2) v |= std::uint32_t{data[1]} << 8;
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        p[3] = '=';
    }
}

std::string Base64EncodeLines(const std::uint8_t* data, std::size_t size) {
    std::string out;
    Base64EncodeLines(data, size, out);
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    // An upper bound of three bytes per four characters, plus room for a tail; the output is
    // trimmed to what was written.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* o = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = s + text.size();
    std::uint32_t acc = 0;
    int have = 0;
    while (s < end) {
        // Whole groups of four alphabet characters: the bulk of every line.
        if (have == 0) {
            // Used only at a group boundary (have == 0). The first group holding a non-alphabet
            // character stops it, and that group is decoded one character at a time.
            while (end - s >= 4) {
                std::uint8_t a = kDecode[s[0]], b = kDecode[s[1]], c = kDecode[s[2]], d = kDecode[s[3]];
                if ((a | b | c | d) & kInvalid) break;
                std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
                o[0] = static_cast<std::uint8_t>(v >> 16);
                o[1] = static_cast<std::uint8_t>(v >> 8);
                o[2] = static_cast<std::uint8_t>(v);
                o += 3;
                s += 4;
            }
            if (s == end) break;
        }
        std::uint8_t v = kDecode[*s++];
        if (v & kInvalid) continue;
        acc = (acc << 6) | v;
        if (++have == 4) {
            o[0] = static_cast<std::uint8_t>(acc >> 16);
            o[1] = static_cast<std::uint8_t>(acc >> 8);
            o[2] = static_cast<std::uint8_t>(acc);
            o += 3;
            have = 0;
            acc = 0;
        }
    }
    // Two leftover characters hold 12 bits, enough for one byte (acc >> 4). Three hold 18 bits,
    // enough for two. A single character's 6 bits are dropped.
    if (have == 2) {
        *o++ = static_cast<std::uint8_t>(acc >> 4);
    } else if (have == 3) {
        *o++ = static_cast<std::uint8_t>(acc >> 10);
        *o++ = static_cast<std::uint8_t>(acc >> 2);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

bool IsBase64Text(std::string_view text) {
    // Counts alphabet characters, not groups. A count of 4k+1 would leave 6 bits that cannot make
    // a byte. Empty text passes.
    std::size_t groups = 0;
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (!(kDecode[u] & kInvalid))
            ++groups;
        else if (!IsBase64Filler(u))
            return false;
    }
    return groups % 4 != 1;
}

}  // namespace qv
