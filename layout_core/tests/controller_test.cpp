/*
 * Tests TController_Class: constructor defaults, its exact JSON key order and round trip, and how
 * FromJSON treats missing or mistyped keys. Absent chain slots keep -1, while absent strings
 * become empty and values of the wrong kind are ignored. RoundUpTo512 is checked at each
 * multiple's edges.
 */
#include "layout_core/controller.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TController_Class, NewControllerHasNoChains) {
  TController_Class c(4, "Model A");
  EXPECT_EQ(c.port_n, 4);
  EXPECT_EQ(c.t_name, "Model A");
  // All eight chain slots start at -1, the unused marker.
  for (auto id : c.Graphid) EXPECT_EQ(id, -1);
  EXPECT_TRUE(c.portlist.empty());
  EXPECT_EQ(c.port_t, 0);
  EXPECT_TRUE(c.ic.empty());
}

TEST(TController_Class, JsonKeyOrderAndRoundTrip) {
  TController_Class c(8, "M8");
  c.port_t = 513;
  c.port_nmax = 1024;
  c.port_nmax_t = 1024;
  c.controllerID = 3;
  c.cchip = 11;
  c.ic = "芯片";
  // txt is not written, so it is absent from the text and empty after reading back.
  c.txt = "not saved";
  c.Graphid[0] = 5;
  c.Graphid[7] = 9;
  const std::string text = WriteJson(c.ToJSON());
  EXPECT_EQ(text,
            R"({"port_n":8,"port_t":513,"port_nmax":1024,"port_nmax_t":1024,"t_name":"M8","controllerID":3,)"
            R"("cchip":11,"ic":"芯片","graphid0":5,"graphid1":-1,"graphid2":-1,"graphid3":-1,"graphid4":-1,)"
            R"("graphid5":-1,"graphid6":-1,"graphid7":9})");

  // Reading replaces the constructor's name with the one in the file.
  TController_Class back(8, "DefName");
  back.FromJSON(JsonValue::parse(text));
  EXPECT_EQ(WriteJson(back.ToJSON()), text);
  EXPECT_TRUE(back.txt.empty());
}

TEST(TController_Class, MissingKeysOnRead) {
  TController_Class c(8, "DefName");
  c.FromJSON(JsonValue::parse(R"({"port_n":2,"graphid0":4,"graphid1":6,"graphid2":7,"ic":"x"})"));
  EXPECT_EQ(c.port_n, 2);
  EXPECT_EQ(c.Graphid[2], 7);
  EXPECT_EQ(c.Graphid[3], -1) << "absent slot keeps -1";
  EXPECT_EQ(c.t_name, "") << "absent name empties the default";
  EXPECT_EQ(c.ic, "x");

  c.port_t = 12;
  c.FromJSON(JsonValue::parse(R"({"port_t":"many"})"));
  EXPECT_EQ(c.port_t, 12) << "a value of another kind is ignored";
  // ic was absent in the second read, so it is emptied, while the mistyped port_t was left alone.
  EXPECT_EQ(c.ic, "");
}

TEST(RoundUpTo512, LongestChainToMultiple) {
  struct Case {
    std::int32_t in, out;
  } cases[] = {{0, 0}, {1, 512}, {511, 512}, {512, 512}, {513, 1024}, {1024, 1024}, {1025, 1536}};
  // Values round up to the next multiple of 512; 0 stays 0 and 513 becomes 1024.
  for (const auto& c : cases) EXPECT_EQ(RoundUpTo512(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv
