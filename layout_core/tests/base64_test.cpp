/*
 * Tests the line-wrapped Base64 encoder against OpenSSL's EVP_EncodeBlock. It checks 76-character
 * lines split by CRLF, lengths matching Base64EncodedLength, and decoding back to the input. It
 * also checks that the decoder skips characters outside the alphabet and that encoding appends to
 * existing text.
 */
#include "layout_core/base64.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

// A fixed seed makes each case reproducible.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

// Base64 without line breaks from an independent encoder.
std::string Reference(const std::vector<std::uint8_t>& bytes) {
    // EVP_EncodeBlock writes 4 characters per 3-byte group plus a NUL, hence the +1; its return
    // value excludes the NUL. For 58 bytes the buffer is 81 and the result 80.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

TEST(Base64, LinesOf76CharactersAroundTheBoundaries) {
    struct Case { std::size_t bytes; std::size_t lines; bool breakAtEnd; } cases[] = {
        {0, 0, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}, {56, 1, false},
        {57, 1, true},   // exactly 76 characters: the break follows
        {58, 2, false},  // 76, break, one padded group
        {113, 2, false},  // the padded group fills the line: no break after it
        {114, 2, true}, {115, 3, false}, {57 * 10, 10, true},
    };
    for (const auto& c : cases) {
        auto bytes = RandomBytes(c.bytes, static_cast<unsigned>(c.bytes));
        std::string text = Base64EncodeLines(bytes.data(), bytes.size());
        EXPECT_EQ(text.size(), Base64EncodedLength(c.bytes)) << c.bytes;

        std::string joined;
        std::size_t lines = 0;
        // The text is split at each CRLF; every line followed by a break must be exactly 76
        // characters.
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t br = text.find("\r\n", pos);
            std::size_t len = (br == std::string::npos ? text.size() : br) - pos;
            ++lines;
            if (br != std::string::npos) {
                EXPECT_EQ(len, 76u) << c.bytes << " line " << lines;
            }
            joined += text.substr(pos, len);
            pos = br == std::string::npos ? text.size() : br + 2;
        }
        EXPECT_EQ(lines, c.lines) << c.bytes;
        EXPECT_EQ(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0, c.breakAtEnd) << c.bytes;
        // With the breaks removed, the text must equal the reference encoding.
        EXPECT_EQ(joined, Reference(bytes)) << c.bytes;
        EXPECT_EQ(Base64Decode(text), bytes) << c.bytes;
    }
    auto b58 = RandomBytes(58, 1);
    std::string t58 = Base64EncodeLines(b58.data(), b58.size());
    // 58 bytes give one full line, a CRLF, and one group holding a single byte, which ends in two
    // padding characters.
    EXPECT_EQ(t58.size(), 76u + 2 + 4);
    EXPECT_EQ(t58.substr(80), "==");
}

TEST(Base64, DecodeSkipsEverythingOutsideTheAlphabet) {
    struct Case { const char* text; std::string bytes; } cases[] = {
        {"QUJD", "ABC"},
        {"QU\r\nJD", "ABC"},
        {" Q U J D \t", "ABC"},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUI", "AB"},      // padding is optional
        {"Q", ""},          // six bits make no byte
        {"Q!U@J#D$", "ABC"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto out = Base64Decode(c.text);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

// The encoder appends to out, so the leading "x" stays.
TEST(Base64, AppendsToExistingText) {
    std::string out = "x";
    const std::uint8_t abc[] = {'A', 'B', 'C'};
    Base64EncodeLines(abc, 3, out);
    EXPECT_EQ(out, "xQUJD");
}

}  // namespace
}  // namespace qv
