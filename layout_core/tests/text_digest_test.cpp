/*
 * Checks TMD5Utils against known MD5 vectors and checks the rule that each UTF-16 unit from 128 up
 * hashes as '?'. Also checks the UTF-8/UTF-16 converters, including how they replace malformed
 * input.
 */
#include "layout_core/text_digest.h"

#include <gtest/gtest.h>

#include "layout_core/utf16.h"

namespace qv {
namespace {

TEST(TMD5Utils, Rfc1321Vectors) {
  struct Case {
    const char* in;
    const char* md5;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TMD5Utils::MD5Hash32(c.in), c.md5) << '"' << c.in << '"';
    // MD5Hash16 is the 16 digits starting at offset 8 of the 32-digit form.
    EXPECT_EQ(TMD5Utils::MD5Hash16(c.in), std::string(c.md5).substr(8, 16)) << '"' << c.in << '"';
  }
}

TEST(TMD5Utils, UnitsFrom128UpHashAsQuestionMarks) {
  struct Case {
    const char* name;
    std::string in;
    std::string same_as;
  } cases[] = {
      {"accented letter", "é", "?"},  {"two accented letters agree", "ü", "é"},
      {"Chinese word", "灯光", "??"}, {"outside the BMP is two units", "😀", "??"},
      {"mixed", "Aé1", "A?1"},        {"DEL stays itself", "\x7f", "\x7f"},
  };
  // Texts with the same ASCII units, and higher units in the same places, hash alike. An emoji
  // outside the BMP is a surrogate pair and so counts as two '?'.
  for (const auto& c : cases)
    EXPECT_EQ(TMD5Utils::MD5Hash32(c.in), TMD5Utils::MD5Hash32(c.same_as)) << c.name;
  // The count of units matters, so one '?' differs from two.
  EXPECT_NE(TMD5Utils::MD5Hash32("?"), TMD5Utils::MD5Hash32("??"));
}

TEST(Utf16, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToUtf16("A灯😀"), (std::u16string{u'A', u'\x706F', 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(u"A灯😀"), "A灯😀");
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b"),
            u"a\uFFFDb")
      << "a bad byte becomes one replacement";
  // Each byte of a failed sequence becomes its own replacement.
  EXPECT_EQ(Utf8ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD") << "overlong form";
  EXPECT_EQ(Utf8ToUtf16("\xe7\x81"), u"\uFFFD\uFFFD") << "truncated sequence";
  // A lone high surrogate becomes U+FFFD in its three-byte UTF-8 form.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace qv
