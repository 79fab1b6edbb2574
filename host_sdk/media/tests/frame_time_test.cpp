/*
 * Checks the frame-rate and time arithmetic. Decimal rates are turned into exact fractions, and
 * there is a process-wide project rate with a drop-frame switch. Host times of 10,000,000 units a
 * second are turned into frames, frame counts are moved between rates, and frame counts are
 * written as time codes. Most tests pass the rate in; the tests that change the project rate use a
 * fixture that restores it. The last test compares every frame of over an hour with labels built
 * step by step by a small counter.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "host_sdk/media/frame_time.h"

namespace {

using host_sdk::FrameRate;

// Rates are numerator over denominator, so 23.976 is 24000/1001 and 29.97 is 30000/1001.
const FrameRate k23976{24000, 1001};
const FrameRate k24{24, 1};
const FrameRate k25{25, 1};
const FrameRate k2997{30000, 1001};
const FrameRate k30{30, 1};
const FrameRate k5994{60000, 1001};

// The project's rate is process state: every test leaves the rate as it
// found it and drop-frame counting on, as the host starts.
class ProjectRate : public testing::Test {
 protected:
  // Runs after each fixture test, even a failing one, so the next test starts from the saved rate
  // with drop-frame counting on.
  void TearDown() override {
    host_sdk::SetCurrentFrameRate(saved_);
    SetDropFrameMode(TRUE);
  }
  // Captured when the fixture is built, before the test body changes the rate.
  FrameRate saved_ = host_sdk::CurrentFrameRate();
};

TEST(FrameRateTest, RatesFromTheirDecimalForms) {
  struct Case {
    double fps;
    FrameRate rate;
  };
  // Near-decimal forms snap to the fraction: 23.98 and 29.970029970 give the 1001 rates, and 12.5
  // gives 25/2. Zero, negative, NaN, infinite and 5000 give the empty FrameRate.
  const Case cases[] = {
      {23.976, k23976}, {23.98, k23976},       {24.0, k24},  {25.0, k25},
      {29.97, k2997},   {29.970029970, k2997}, {30.0, k30},  {59.94, k5994},
      {50.0, {50, 1}},  {12.5, {25, 2}},       {0.0, {}},    {-25.0, {}},
      {NAN, {}},        {INFINITY, {}},        {5000.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_EQ(FrameRate::FromDouble(c.fps), c.rate);
  }
}

TEST_F(ProjectRate, OneSecondCountsTheRoundedRate) {
  struct Case {
    double fps;
    std::int64_t frames;
  };
  // The count is the rate rounded to whole frames: 23.976 gives 24, 29.97 gives 30 and 59.94 gives
  // 60.
  const Case cases[] = {{23.976, 24}, {24, 24}, {25, 25}, {29.97, 30}, {30, 30}, {50, 50}, {59.94, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    ASSERT_TRUE(SetCurrentFrameRate(c.fps));
    EXPECT_EQ(GetOneSecondFrameCount(), c.frames);
  }
}

TEST_F(ProjectRate, TheProjectRateAndDropFrameMode) {
  ASSERT_TRUE(SetCurrentFrameRate(25.0));
  EXPECT_DOUBLE_EQ(GetCurrentFrameRate(), 25.0);
  SetDropFrameMode(TRUE);
  EXPECT_FALSE(IsDropFrameMode());  // 25 has no drop-frame count
  EXPECT_EQ(FrameNumToHMSFTimeEX(25), CString(L"00:00:01:00"));
  // 10,000,000 host units is one second, which is 25 frames at 25 fps.
  EXPECT_EQ(CNSTimeToFrameNumEX(10'000'000), 25);

  ASSERT_TRUE(SetCurrentFrameRate(29.97));
  EXPECT_DOUBLE_EQ(GetCurrentFrameRate(), 30000.0 / 1001.0);
  EXPECT_TRUE(IsDropFrameMode());
  // Drop-frame labels put ';' before the frame field. Frame 1800 skips labels 00 and 01, so it
  // reads ;02.
  EXPECT_EQ(FrameNumToHMSFTimeEX(1800), CString(L"00:01:00;02"));
  SetDropFrameMode(FALSE);
  EXPECT_FALSE(IsDropFrameMode());
  EXPECT_EQ(FrameNumToHMSFTimeEX(1800), CString(L"00:01:00:00"));

  // Not a rate: refused, the project keeps its own.
  EXPECT_FALSE(SetCurrentFrameRate(0.0));
  EXPECT_FALSE(SetCurrentFrameRate(-29.97));
  // The refused calls leave 30000/1001 in place.
  EXPECT_DOUBLE_EQ(GetCurrentFrameRate(), 30000.0 / 1001.0);
}

TEST(CnsTimeTest, TimesInHostUnitsToFrames) {
  struct Case {
    const char* what;
    FrameRate rate;
    std::int64_t cns;
    std::int64_t frames;
  };
  // Rounds to the nearest frame. A 29.97 frame is 333,666.67 units, so 166,833 (under half) gives
  // 0, 166,834 gives 1, and 100,099,999 still gives 300. One hour at 29.97 is 3600 × 30000 / 1001
  // = 107,892.1 frames, giving 107,892. An empty rate gives 0.
  const Case cases[] = {
      {"zero", k25, 0, 0},
      {"ten seconds at 25", k25, 100'000'000, 250},
      {"300 frames at 29.97", k2997, 100'100'000, 300},
      {"one unit short of 300 frames", k2997, 100'099'999, 300},
      {"one frame at 29.97 truncated", k2997, 333'666, 1},
      {"just under half a frame", k2997, 166'833, 0},
      {"just over half a frame", k2997, 166'834, 1},
      {"one hour at 29.97", k2997, 36'000'000'000, 107'892},
      {"one hour at 59.94", k5994, 36'000'000'000, 215'784},
      {"one hour at 23.976", k23976, 36'000'000'000, 86'314},
      {"negative", k25, -100'000'000, -250},
      {"largest time", k2997, INT64_MAX, 27'642'473'636'927},
      {"no rate", FrameRate{}, 100'000'000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CNSTimeToFrameNumEX(c.cns, c.rate), c.frames);
  }
}

// The engine stores the start of frame f cut or rounded to a whole unit;
// either gives f back.
TEST(CnsTimeTest, FrameStartsInHostUnitsGiveTheirFramesBack) {
  for (const FrameRate& rate : {k23976, k24, k25, k2997, k30, k5994}) {
    SCOPED_TRACE(testing::Message() << rate.num << "/" << rate.den);
    for (std::int64_t f = 0; f < 400'000; f += 7) {
      // Frame f starts at f × den × 10,000,000 / num units. The product is formed in 128 bits; cut
      // rounds that start down and up rounds it up.
      const __int128 exact = static_cast<__int128>(f) * rate.den * 10'000'000;
      const auto cut = static_cast<std::int64_t>(exact / rate.num);
      const auto up = static_cast<std::int64_t>((exact + rate.num - 1) / rate.num);
      ASSERT_EQ(CNSTimeToFrameNumEX(cut, rate), f);
      ASSERT_EQ(CNSTimeToFrameNumEX(up, rate), f);
    }
  }
}

TEST(FrameNumToFrameNumTest, CountsMovedBetweenRates) {
  struct Case {
    const char* what;
    std::int64_t frames;
    double from;
    double to;
    std::int64_t expected;
  };
  // Counts are scaled by the ratio of the rates and rounded to the nearest frame. 250 frames at 25
  // is 10 s, or 299.7 frames at 29.97, giving 300. 1001 frames at 59.94 is 500.5 at 29.97, giving
  // 501. A zero or negative rate leaves the count unchanged.
  const Case cases[] = {
      {"ten seconds 25 to 29.97", 250, 25, 29.97, 300},
      {"300 frames 29.97 to 25", 300, 29.97, 25, 250},
      {"one hour 29.97 to 25", 107'892, 29.97, 25, 90'000},
      {"25 to 50 doubles", 1234, 25, 50, 2468},
      {"59.94 to 29.97 halves", 1001, 59.94, 29.97, 501},
      {"same rate", 12345, 29.97, 29.97, 12345},
      {"negative", -250, 25, 29.97, -300},
      {"zero", 0, 25, 29.97, 0},
      {"no source rate", 250, 0, 25, 250},
      {"no target rate", 250, 25, -1, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FrameNumToFrameNum(c.frames, c.from, c.to), c.expected);
  }
}

// Up to a faster rate and back down loses nothing: scenes survive a change of
// the project's rate and its return.
TEST(FrameNumToFrameNumTest, ThereAndBackThroughAFasterRateIsExact) {
  struct Pair {
    double slow;
    double fast;
  };
  // Each pair goes slow to fast and back. Over frames -1000 to 300,000 in steps of 3, every round
  // trip must return the starting count.
  for (const Pair p :
       {Pair{25, 29.97}, Pair{23.976, 25}, Pair{23.976, 24}, Pair{29.97, 59.94}, Pair{29.97, 30}}) {
    SCOPED_TRACE(testing::Message() << p.slow << " <-> " << p.fast);
    for (std::int64_t f = -1000; f < 300'000; f += 3)
      ASSERT_EQ(FrameNumToFrameNum(FrameNumToFrameNum(f, p.slow, p.fast), p.fast, p.slow), f);
  }
}

TEST(TimeCodeTest, FrameCountsAsTimeCodes) {
  struct Case {
    const char* what;
    FrameRate rate;
    BOOL drop;
    std::int64_t frames;
    const wchar_t* text;
  };
  // At 29.97 drop-frame, labels ;00 and ;01 are skipped at each minute except every tenth, so 1800
  // reads 00:01:00;02 and 17,982 reads 00:10:00;00. At 59.94, four labels are skipped. Hours are
  // not capped at two digits, and negatives get a leading minus. Asking for drop-frame at 25 or 30
  // gives the plain form.
  const Case cases[] = {
      {"zero", k25, FALSE, 0, L"00:00:00:00"},
      {"last frame of a second at 25", k25, FALSE, 24, L"00:00:00:24"},
      {"one second at 25", k25, FALSE, 25, L"00:00:01:00"},
      {"one hour at 25", k25, FALSE, 90'000, L"01:00:00:00"},
      {"beyond 99 hours", k25, FALSE, 9'000'000, L"100:00:00:00"},
      {"drop asked at 25", k25, TRUE, 25, L"00:00:01:00"},
      {"one second at 23.976", k23976, FALSE, 24, L"00:00:01:00"},
      {"minute at 30", k30, FALSE, 1800, L"00:01:00:00"},
      {"drop asked at 30", k30, TRUE, 1800, L"00:01:00:00"},
      {"minute at 29.97 non-drop", k2997, FALSE, 1800, L"00:01:00:00"},
      {"before the first drop", k2997, TRUE, 1799, L"00:00:59;29"},
      {"first minute skips 00 and 01", k2997, TRUE, 1800, L"00:01:00;02"},
      {"after the skip", k2997, TRUE, 1801, L"00:01:00;03"},
      {"second minute", k2997, TRUE, 3598, L"00:02:00;02"},
      {"just before ten minutes", k2997, TRUE, 17'981, L"00:09:59;29"},
      {"tenth minute keeps 00", k2997, TRUE, 17'982, L"00:10:00;00"},
      {"eleventh minute skips", k2997, TRUE, 19'782, L"00:11:00;02"},
      {"one hour at 29.97 drop", k2997, TRUE, 107'892, L"01:00:00;00"},
      {"first minute at 59.94 skips four", k5994, TRUE, 3600, L"00:01:00;04"},
      {"tenth minute at 59.94", k5994, TRUE, 35'964, L"00:10:00;00"},
      {"one hour at 59.94 drop", k5994, TRUE, 215'784, L"01:00:00;00"},
      {"negative", k25, FALSE, -25, L"-00:00:01:00"},
      {"negative drop", k2997, TRUE, -1800, L"-00:01:00;02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FrameNumToHMSFTimeEX(c.frames, c.rate, c.drop), CString(c.text));
  }
  // The extremes do not overflow.
  EXPECT_FALSE(FrameNumToHMSFTimeEX(INT64_MAX, k2997, TRUE).IsEmpty());
  EXPECT_FALSE(FrameNumToHMSFTimeEX(INT64_MIN, k2997, TRUE).IsEmpty());
}

// One parsed time code: hours, minutes, seconds and frames.
struct Label {
  long long h, m, s, f;
};

// Time codes are ASCII.
std::string Narrow(const CString& text) {
  // Copies each wide character into a char, which holds for ASCII text.
  return std::string(text.GetString(), text.GetString() + text.GetLength());
}

// Reads h:m:s, then one separator (':' or ';'), then the frame. The expectation fails unless all
// five fields parse.
Label Parse(const CString& text) {
  Label l{};
  char sep = 0;
  EXPECT_EQ(std::sscanf(Narrow(text).c_str(), "%lld:%lld:%lld%c%lld", &l.h, &l.m, &l.s, &sep, &l.f), 5)
      << Narrow(text);
  return l;
}

// The label after l in drop-frame counting at fps with dropped labels a minute.
Label Next(Label l, long long fps, long long dropped) {
  // Frames roll into seconds at fps, seconds into minutes at 60 and minutes into hours at 60. A
  // new minute not divisible by 10 starts at frame dropped instead of 0. Hours never roll over.
  if (++l.f < fps) return l;
  l.f = 0;
  if (++l.s < 60) return l;
  l.s = 0;
  // Minute 60 becomes minute 0 of the next hour; 0 is divisible by 10, so an hour starts at frame
  // 0.
  if (++l.m == 60) {
    l.m = 0;
    ++l.h;
  }
  if (l.m % 10 != 0) l.f = dropped;
  return l;
}

// Every frame of the first hour and a bit gets the label after its
// predecessor's: no label twice, none of the skipped ones, none left out.
TEST(TimeCodeTest, DropFrameLabelsFollowEachOtherThroughAnHour) {
  struct Case {
    FrameRate rate;
    long long fps;
    long long dropped;
  };
  for (const Case c : {Case{k2997, 30, 2}, Case{k5994, 60, 4}}) {
    SCOPED_TRACE(c.fps);
    // Starts from the formatter's own label for frame 0 and predicts each later label with Next.
    Label expected = Parse(FrameNumToHMSFTimeEX(0, c.rate, TRUE));
    // fps × 3700 frames covers 3700 nominal seconds, past the first hour (107,892 frames at
    // 29.97).
    for (std::int64_t f = 1; f < c.fps * 3700; ++f) {
      expected = Next(expected, c.fps, c.dropped);
      const Label got = Parse(FrameNumToHMSFTimeEX(f, c.rate, TRUE));
      ASSERT_TRUE(got.h == expected.h && got.m == expected.m && got.s == expected.s && got.f == expected.f)
          << "frame " << f << ": " << Narrow(FrameNumToHMSFTimeEX(f, c.rate, TRUE));
    }
  }
}

}  // namespace
