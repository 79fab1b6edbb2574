/*
 * Checks the palette and colour helpers against hand-worked entries: the single-colour and
 * full-colour palette sets, stepped gradients, right-aligned hex colours and the edit-text number
 * conversions. Each palette case builds a whole set for one size n, first checks the shape every
 * set shares (each palette holds n entries and palettes 7 to 13 are 0 to 6 reversed), then
 * compares one chosen entry. Sizes outside 1 to 256 must give empty palettes and gradients and a
 * step of 0. The bad-input tests pin the exact exception type and message text.
 */
#include "animation_output/effect_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "animation_output/tests/support/t_color_print.h"

namespace qv {
namespace {

// Alpha-free colour for the expectations; the fourth channel is always 0 here.
constexpr t_color C(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 0};
}

struct EntryCase {
  const char* name;
  int n;
  std::size_t palette;
  std::size_t entry;
  t_color expected;
};

// Shared shape check. Its ASSERT stops only this helper, so the caller still goes on to compare
// its entry.
void ExpectReversedHalves(const TPaletteSet& set, int n) {
  for (std::size_t p = 0; p < kPaletteCount; ++p) ASSERT_EQ(set[p].size(), static_cast<std::size_t>(n)) << p;
  for (std::size_t p = 0; p < 7; ++p)
    EXPECT_TRUE(std::equal(set[p].rbegin(), set[p].rend(), set[p + 7].begin())) << "palette " << p + 7;
}

// These entries fit a step of 256 / n rounded down: n = 32 steps by 8, so entry 31 is 31 × 8 =
// 248; n = 3 steps by 85, so entry 2 is 170; n = 200 steps by 1.
const EntryCase kSingle[] = {
    {"n32_red_first", 32, 0, 0, C(0, 0, 0)},
    {"n32_red_second", 32, 0, 1, C(8, 0, 0)},
    {"n32_red_last", 32, 0, 31, C(248, 0, 0)},
    {"n32_red_reversed_first", 32, 7, 0, C(248, 0, 0)},
    {"n32_red_reversed_last", 32, 7, 31, C(0, 0, 0)},
    {"n8_red_step_32", 8, 0, 7, C(224, 0, 0)},
    {"n8_green", 8, 1, 3, C(0, 96, 0)},
    {"n8_blue", 8, 2, 2, C(0, 0, 64)},
    {"n8_yellow", 8, 3, 1, C(32, 32, 0)},
    {"n8_magenta", 8, 4, 1, C(32, 0, 32)},
    {"n8_cyan", 8, 5, 1, C(0, 32, 32)},
    {"n8_white", 8, 6, 5, C(160, 160, 160)},
    {"n8_white_reversed", 8, 13, 2, C(160, 160, 160)},
    {"n256_white_top", 256, 6, 255, C(255, 255, 255)},
    {"n256_green_middle", 256, 1, 128, C(0, 128, 0)},
    {"n3_step_85", 3, 0, 2, C(170, 0, 0)},
    {"n1_single_black", 1, 6, 0, C(0, 0, 0)},
    {"n200_step_1", 200, 0, 199, C(199, 0, 0)},
};

TEST(SingleColourPalettes, Entries) {
  for (const EntryCase& c : kSingle) {
    SCOPED_TRACE(c.name);
    const TPaletteSet set = tiaose_s(c.n);
    ExpectReversedHalves(set, c.n);
    EXPECT_EQ(set[c.palette][c.entry], c.expected);
  }
}

// Each sweep begins one step past where the previous one ended, clamped to 0 to 255. For n = 32,
// p0 ends at green 248, and 248 + 8 is clamped to 255; red then falls 255 − 31 × 8 = 7. For n = 24
// the step is 10 and nothing clamps: green ends at 230 and p1 starts at 240.
const EntryCase kFull[] = {
    // n = 32: where each sweep starts and ends.
    {"n32_p0_start", 32, 0, 0, C(255, 0, 0)},
    {"n32_p0_end", 32, 0, 31, C(255, 248, 0)},
    {"n32_p1_start", 32, 1, 0, C(255, 255, 0)},
    {"n32_p1_end", 32, 1, 31, C(7, 255, 0)},
    {"n32_p2_start", 32, 2, 0, C(0, 255, 0)},
    {"n32_p2_end", 32, 2, 31, C(0, 255, 248)},
    {"n32_p3_start", 32, 3, 0, C(0, 255, 255)},
    {"n32_p3_end", 32, 3, 31, C(0, 7, 255)},
    {"n32_p4_start", 32, 4, 0, C(0, 0, 255)},
    {"n32_p4_end", 32, 4, 31, C(248, 0, 255)},
    {"n32_p5_start", 32, 5, 0, C(255, 0, 255)},
    {"n32_p5_end", 32, 5, 31, C(255, 248, 255)},
    {"n32_p6_start", 32, 6, 0, C(255, 255, 255)},
    {"n32_p6_end", 32, 6, 31, C(255, 0, 0)},
    {"n32_p7_is_p0_reversed", 32, 7, 0, C(255, 248, 0)},
    {"n32_p13_end_is_p6_start", 32, 13, 31, C(255, 255, 255)},
    // The fixed step 17 of the last sweep reaches red after 15 steps.
    {"n32_p6_fixed_step", 32, 6, 1, C(255, 238, 238)},
    {"n32_p6_reaches_red", 32, 6, 15, C(255, 0, 0)},
    {"n32_p6_stays_red", 32, 6, 16, C(255, 0, 0)},
    {"n8_p6_fixed_step_whatever_n", 8, 6, 7, C(255, 136, 136)},
    // n = 24: the running colour is carried from one sweep to the next.
    {"n24_p0_end", 24, 0, 23, C(255, 230, 0)},
    {"n24_p1_start_carried", 24, 1, 0, C(255, 240, 0)},
    {"n24_p1_end", 24, 1, 23, C(25, 240, 0)},
    {"n24_p2_start_carried", 24, 2, 0, C(15, 240, 0)},
    // n = 1: one entry, the start of each sweep.
    {"n1_p1", 1, 1, 0, C(255, 255, 0)},
    {"n1_p4", 1, 4, 0, C(0, 0, 255)},
    {"n1_p6", 1, 6, 0, C(255, 255, 255)},
};

// Same per-case shape check as the single-colour test, then one entry from the full-colour set.
TEST(FullColourPalettes, Entries) {
  for (const EntryCase& c : kFull) {
    SCOPED_TRACE(c.name);
    const TPaletteSet set = tiaose_f(c.n);
    ExpectReversedHalves(set, c.n);
    EXPECT_EQ(set[c.palette][c.entry], c.expected);
  }
}

// Sizes of zero, negative, or above 256 are each tried against every builder, not just the step.
TEST(Palettes, SizesOutsideOneTo256GiveEmptyPalettes) {
  for (int n : {0, -8, 257, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PaletteStep(n), 0);
    for (const TPaletteSet& set : {tiaose_s(n), tiaose_f(n)})
      for (const TColorList& p : set) EXPECT_TRUE(p.empty());
    EXPECT_TRUE(GradientColours(C(0, 0, 0), C(255, 255, 255), n).empty());
  }
}

TEST(Gradient, StepsFromStartToEndWithoutPassingIt) {
  struct Case {
    const char* name;
    t_color from, to;
    int n;
    std::size_t count;
    t_color first, last;
  };
  // Every list omits the start colour and ends exactly on the end colour. Black to white with n =
  // 32 begins at 8; white to black with n = 128 steps by 2, so it begins at 253. Equal colours
  // give just the end colour once, and n = 1 jumps straight to the end.
  const Case cases[] = {
      {"equal_colours_give_one", C(40, 50, 60), C(40, 50, 60), 32, 1, C(40, 50, 60), C(40, 50, 60)},
      {"black_to_white_n32", C(0, 0, 0), C(255, 255, 255), 32, 32, C(8, 8, 8), C(255, 255, 255)},
      {"white_to_black_n128", C(255, 255, 255), C(0, 0, 0), 128, 128, C(253, 253, 253), C(0, 0, 0)},
      {"mixed_directions_n8", C(10, 200, 0), C(250, 0, 0), 8, 8, C(42, 168, 0), C(250, 0, 0)},
      {"n1_one_step_to_end", C(0, 0, 0), C(200, 100, 0), 1, 1, C(200, 100, 0), C(200, 100, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TColorList g = GradientColours(c.from, c.to, c.n);
    ASSERT_EQ(g.size(), c.count);
    EXPECT_EQ(g.front(), c.first);
    EXPECT_EQ(g.back(), c.last);
  }
  const TColorList grey = GradientColours(C(0, 0, 0), C(255, 255, 255), 32);
  EXPECT_EQ(grey[30], C(248, 248, 248));
  // With n = 8 the step is 32: red 10 + 6 × 32 = 202 and green 200 − 6 × 32 = 8. One more step
  // clamps green to 0 while red reaches 234. The final entry is 250, not 266.
  const TColorList mixed = GradientColours(C(10, 200, 0), C(250, 0, 0), 8);
  EXPECT_EQ(mixed[5], C(202, 8, 0));
  EXPECT_EQ(mixed[6], C(234, 0, 0));  // green stops at its end while red goes on
}

TEST(HexColour, ReadsRightAlignedRrggbb) {
  struct Case {
    const char* text;
    bool hex;
    t_color expected;
  };
  // Short text fills from the blue end, so "FF" is blue and "1234" fills green and blue. Padding
  // spaces are trimmed. Empty or all-space text is not hex, yet it still converts to black without
  // an error.
  const Case cases[] = {
      {"ff8000", true, C(255, 128, 0)}, {"FF", true, C(0, 0, 255)}, {"1234", true, C(0, 0x12, 0x34)},
      {"abc", true, C(0, 0x0a, 0xbc)},  {"F", true, C(0, 0, 15)},   {"  0a0B0c ", true, C(10, 11, 12)},
      {"000000", true, C(0, 0, 0)},     {"", false, C(0, 0, 0)},    {"   ", false, C(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsHexText(TrimEditText(c.text)), c.hex);
    EXPECT_EQ(HexToColour(c.text), c.expected);
  }
}

TEST(HexColour, NonHexDigitsAreRefused) {
  // An inner space counts as a non-hex character, unlike padding.
  for (const char* text : {"G0", "12x456", "ff 00"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsHexText(TrimEditText(text)));
    try {
      HexToColour(text);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
  }
  EXPECT_EQ(HexToInt("7fFF"), 0x7fff);
  // Empty text reads as 0 rather than raising an error.
  EXPECT_EQ(HexToInt(""), 0);
}

// Values beyond int32 are refused with the same message, never wrapped.
TEST(HexColour, HexToIntStaysInsideInt32) {
  EXPECT_EQ(HexToInt("7FFFFFFF"), 0x7FFFFFFF);
  // Leading zeros do not count toward the length limit; only the value must fit.
  EXPECT_EQ(HexToInt("00000000007fffffff"), 0x7FFFFFFF);
  for (const char* text : {"80000000", "FFFFFFFF", "123456789", "7FFFFFFF0"}) {
    SCOPED_TRACE(text);
    try {
      HexToInt(text);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
  }
}

TEST(EditNumbers, ConvertOrRefuseWithTheConversionMessage) {
  // Leading spaces are accepted but trailing ones are not ("12 " fails). Out-of-range and
  // doubled-sign text use the same message, quoting the input.
  EXPECT_EQ(EditTextToInt("300"), 300);
  EXPECT_EQ(EditTextToInt("  7"), 7);
  EXPECT_EQ(EditTextToInt("-3"), -3);
  for (const char* bad : {"", "1a", "12 ", "99999999999", "--1"}) {
    SCOPED_TRACE(bad);
    try {
      EditTextToInt(bad);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  EXPECT_EQ(PaletteSizeFromText("256"), 256);
  EXPECT_EQ(PaletteSizeFromText("1"), 1);
  // Palette sizes separate the two failures: numeric text outside 1 to 256 throws out_of_range,
  // while non-numeric text throws the conversion's invalid_argument.
  EXPECT_THROW(PaletteSizeFromText("0"), std::out_of_range);
  EXPECT_THROW(PaletteSizeFromText("257"), std::out_of_range);
  EXPECT_THROW(PaletteSizeFromText("x"), std::invalid_argument);
}

}  // namespace
}  // namespace qv
