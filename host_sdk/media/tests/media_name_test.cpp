/*
 * Checks that EncryptMediaName and DecryptMediaName round-trip any path with any index. A negative
 * index leaves the path unchanged, and decoding recovers an index only from a bar followed by
 * plain decimal digits. Any other text decodes to itself with index -1.
 */
#include <gtest/gtest.h>

#include <climits>

#include "host_sdk/media/media_name.h"

namespace {

struct RoundTripCase {
  const char* what;
  const wchar_t* path;
};

// Paths that a scheme could mistake for a name with an index, and ordinary ones.
const RoundTripCase kPaths[] = {
    {"plain", L"/home/user/Videos/holiday.m2ts"},
    {"backslashes", L"C:\\Videos\\clip.mts"},
    {"non-ASCII", L"/media/cam/\u00e9t\u00e9 \u65e5\u672c.mp4"},
    {"bar inside", L"/v/a|b.mp4"},
    {"ends in bar and digits", L"/v/clip|3"},
    {"ends in bar", L"/v/clip|"},
    {"only bars", L"||"},
    {"bar and zero-led digits", L"/v/clip|007"},
    {"empty", L""},
};

// -1 stands for no index, and INT_MAX shows the largest int survives the digits without overflow.
const int kIndexes[] = {-1, 0, 1, 7, 1234, INT_MAX};

TEST(MediaNameTest, EveryPathAndIndexSurvivesTheRoundTrip) {
  for (const RoundTripCase& c : kPaths) {
    for (int index : kIndexes) {
      SCOPED_TRACE(testing::Message() << c.what << ", index " << index);
      const CString name = EncryptMediaName(c.path, index);
      // Seeded with -99 so that a decode which never writes the index fails the next check.
      int decoded = -99;
      EXPECT_EQ(DecryptMediaName(name, &decoded), CString(c.path));
      EXPECT_EQ(decoded, index);
    }
  }
}

TEST(MediaNameTest, APathWithoutBarIsItsOwnNameWithoutIndex) {
  const CString path = L"/home/user/Videos/holiday.m2ts";
  EXPECT_EQ(EncryptMediaName(path, -1), path);
  // Any negative index means none.
  EXPECT_EQ(EncryptMediaName(path, -5), path);
  // Starting at 3 shows that decoding a bare path overwrites the index with -1 rather than leaving
  // it.
  int index = 3;
  EXPECT_EQ(DecryptMediaName(path, &index), path);
  EXPECT_EQ(index, -1);
}

// The rooms find every program of a file by its path: a name with an index
// holds the path and a '|'.
TEST(MediaNameTest, ANameWithIndexHoldsThePathAndABar) {
  const CString name = EncryptMediaName(L"/v/stream.ts", 2);
  EXPECT_GE(name.Find(L"/v/stream.ts"), 0);
  EXPECT_GE(name.Find(L'|'), 0);
  EXPECT_EQ(DecryptMediaName(name), CString(L"/v/stream.ts"));
}

TEST(MediaNameTest, TextsNotInTheFormDecodeToThemselves) {
  struct Case {
    const char* what;
    const wchar_t* text;
  };
  // Each text has a bar, but its tail is not an unsigned decimal without a leading zero that fits
  // an int: 2147483648 is INT_MAX + 1.
  const Case cases[] = {
      {"letters after bar", L"/v/a|b"},
      {"leading zero", L"/v/a|01"},
      {"sign", L"/v/a|-1"},
      {"plus", L"/v/a|+1"},
      {"beyond int", L"/v/a|2147483648"},
      {"space", L"/v/a|1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 5 is not -1, so each case proves the decoder resets the index when it rejects the tail.
    int index = 5;
    EXPECT_EQ(DecryptMediaName(c.text, &index), CString(c.text));
    EXPECT_EQ(index, -1);
  }
}

TEST(MediaNameTest, NamesOfTheHostsFormDecode) {
  int index = -1;
  // The same index variable is reused, so the second call must overwrite 4 with 0.
  EXPECT_EQ(DecryptMediaName(L"/v/disc.vro|4", &index), CString(L"/v/disc.vro"));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(DecryptMediaName(L"/v/disc.vro|0", &index), CString(L"/v/disc.vro"));
  EXPECT_EQ(index, 0);
}

}  // namespace
