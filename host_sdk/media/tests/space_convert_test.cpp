/*
 * Tests SpaceConvert, which turns a byte count into a value and a unit name stepping by 1024 from
 * Bytes up to EB, and fails without touching either output when one of them is null. Shown formats
 * the result to two decimals the way the callers do, so the expected strings also show how values
 * just under a unit boundary come out.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host_sdk/media/space_convert.h"

namespace {

// As the callers show it.
CString Shown(std::uint64_t bytes) {
  double value = 0;
  CString unit;
  // A failed conversion shows as an empty string.
  if (!SpaceConvert(bytes, &value, &unit)) return CString();
  CString text;
  text.Format(L"%.2f %s", value, unit);
  return text;
}

TEST(SpaceConvertTest, SizesInTheLargestUnitThatKeepsThemAtLeastOne) {
  constexpr std::uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024, PB = TB * 1024;
  struct Case {
    const char* what;
    std::uint64_t bytes;
    const wchar_t* shown;
  };
  // 4,700,000,000 / 1024^3 is about 4.377, shown 4.38 GB. TB - MB is 1023.999... GB, which would
  // print as 1024.00, so it is shown as 1.00 TB; MB - 1 likewise shows as 1.00 MB. UINT64_MAX is
  // just under 2^64, which is 16 * 2^60, so 16.00 EB.
  const Case cases[] = {
      {"nothing", 0, L"0.00 Bytes"},
      {"last byte count", 1023, L"1023.00 Bytes"},
      {"one KB", KB, L"1.00 KB"},
      {"one and a half KB", KB + 512, L"1.50 KB"},
      {"one byte short of a MB", MB - 1, L"1.00 MB"},
      {"one MB", MB, L"1.00 MB"},
      {"a DVD", 4'700'000'000ull, L"4.38 GB"},
      {"a hair under 1024 GB shows as TB", TB - MB, L"1.00 TB"},
      {"one TB", TB, L"1.00 TB"},
      {"one PB", PB, L"1.00 PB"},
      {"the largest count", UINT64_MAX, L"16.00 EB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(c.bytes), CString(c.shown));
  }
}

TEST(SpaceConvertTest, FailsWithoutSomewhereToPutTheAnswer) {
  double value = 7;
  CString unit = L"kept";
  EXPECT_FALSE(SpaceConvert(100, nullptr, &unit));
  EXPECT_FALSE(SpaceConvert(100, &value, nullptr));
  // Both outputs keep their earlier contents on failure.
  EXPECT_EQ(value, 7);
  EXPECT_EQ(unit, CString(L"kept"));
}

}  // namespace
