/*
 * Checks that DelphiRound sends exact halves of either sign to the even neighbour and rounds all
 * other values to the nearest integer.
 */
#include "layout_core/delphi_round.h"

#include <gtest/gtest.h>

TEST(DelphiRound, HalvesGoToEven) {
  struct Case { double in; std::int64_t out; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& c : cases) EXPECT_EQ(qv::DelphiRound(c.in), c.out) << c.in;
}
