/*
 * Tests for the JSON helpers in both directions. `WriteJson` is checked for compact output that
 * keeps keys in the order they were inserted, for which characters it escapes, and for how it
 * writes integers, colours, singles, doubles and non-finite numbers. The `JsonRead*` helpers are
 * checked for reading a value by key: each returns false when the key is missing or the kind or
 * range is wrong. The integer and string readers are shown leaving the caller's variable untouched
 * on failure. A single written and parsed back must compare equal to the original.
 */
#include "layout_core/json_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TEST(WriteJson, CompactAndInKeyOrder) {
  JsonValue o = JsonValue::object();
  // "z" is inserted first and stays first in the output, so keys are written in insertion order,
  // not sorted.
  o["z"] = 1;
  o["a"] = JsonValue::array({true, false, nullptr});
  o["m"] = JsonValue::object();
  o["m"]["k"] = "v";
  o["e"] = JsonValue::array();
  EXPECT_EQ(WriteJson(o), R"({"z":1,"a":[true,false,null],"m":{"k":"v"},"e":[]})");
}

TEST(WriteJson, StringEscapes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"other controls", std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"slash and DEL stand", "/\x7f", "\"/\x7f\""},
      {"non-ASCII stands", "灯 ü", "\"灯 ü\""},
  };
  // Only the quote, the backslash and bytes below 0x20 are escaped; '/', DEL and the UTF-8 bytes
  // of non-ASCII text pass through as they are.
  for (const auto& c : cases) EXPECT_EQ(WriteJson(JsonValue(c.in)), c.out) << c.name;
}

// A colour is written as an unsigned 32-bit number (0xFFF0F8FF is 4293982463). A single gives its
// shortest form ("0.1", not the double expansion of 0.1f). Whole values drop the fraction, and NaN
// or infinity become null.
TEST(WriteJson, NumberForms) {
  struct Case {
    const char* name;
    JsonValue in;
    std::string out;
  } cases[] = {
      {"int", JsonValue(-42), "-42"},
      {"colour", JsonColor(0xFFF0F8FFu), "4293982463"},
      {"single 0.1", JsonSingle(0.1f), "0.1"},
      {"single -1", JsonSingle(-1.0f), "-1"},
      {"single max", JsonSingle(std::numeric_limits<float>::max()), "3.4028235e+38"},
      {"double 0.1", JsonDouble(0.1), "0.1"},
      {"double third", JsonDouble(1.0 / 3), "0.3333333333333333"},
      {"double whole", JsonDouble(1500.0), "1500"},
      {"nan", JsonDouble(std::numeric_limits<double>::quiet_NaN()), "null"},
      {"infinite single", JsonSingle(std::numeric_limits<float>::infinity()), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteJson(c.in), c.out) << c.name;
}

TEST(JsonSingle, ReadsBackToTheSameSingle) {
  for (float f : {0.1f, 1.0f / 3, 123456.79f, -7.25e-12f, 3.4028235e38f}) {
    float back = 0;
    // The value is wrapped in an object because `JsonReadSingle` reads by key.
    JsonValue o = {{"v", JsonSingle(f)}};
    ASSERT_TRUE(JsonReadSingle(JsonValue::parse(WriteJson(o)), "v", back));
    EXPECT_EQ(back, f);
  }
}

TEST(JsonRead, KindsAndRanges) {
  const JsonValue o = JsonValue::parse(
      R"({"i":7,"neg":-3,"big":4294967295,"huge":9223372036854775808,"f":2.5,"s":"x","b":true})");
  std::int32_t i = 99;
  EXPECT_TRUE(JsonReadInt(o, "i", i));
  EXPECT_EQ(i, 7);
  EXPECT_FALSE(JsonReadInt(o, "f", i)) << "a fraction is not an integer";
  EXPECT_FALSE(JsonReadInt(o, "big", i)) << "out of int32 range";
  EXPECT_FALSE(JsonReadInt(o, "s", i));
  EXPECT_FALSE(JsonReadInt(o, "missing", i));
  // Three failed reads left `i` at 7, so a failing read does not write its target.
  EXPECT_EQ(i, 7);

  double d = 0;
  // An integer is accepted where a double is read.
  EXPECT_TRUE(JsonReadDouble(o, "i", d));
  EXPECT_EQ(d, 7);
  EXPECT_FALSE(JsonReadDouble(o, "b", d));

  std::uint32_t color = 0;
  // 4294967295 fits a 32-bit colour exactly.
  EXPECT_TRUE(JsonReadColor(o, "big", color));
  EXPECT_EQ(color, 0xFFFFFFFFu);
  // -3 is taken as a 64-bit integer and cut to its low 32 bits, giving 0xFFFFFFFD.
  EXPECT_TRUE(JsonReadColor(o, "neg", color));
  EXPECT_EQ(color, 0xFFFFFFFDu) << "low 32 bits of the 64-bit value";

  bool b = false;
  EXPECT_FALSE(JsonReadBool(o, "i", b));
  EXPECT_TRUE(JsonReadBool(o, "b", b));
  EXPECT_TRUE(b);

  std::string s = "keep";
  EXPECT_FALSE(JsonReadString(o, "i", s));
  EXPECT_EQ(s, "keep");

  // Looking up a key in an array, not an object, finds nothing.
  EXPECT_EQ(JsonFind(JsonValue::array(), "i"), nullptr);
}

}  // namespace
}  // namespace qv
