#include "animation_output/output_job.h"

#include <gtest/gtest.h>

#include "animation_output/tests/support/temp_folder.h"

namespace qv {
namespace {

std::unique_ptr<TGraph> Chain(int id, int lamps) {
  auto g = std::make_unique<TGraph>(id, nullptr);
  for (int i = 0; i < lamps; ++i)
    g->AddNode(
        std::make_unique<TGraphNode>(static_cast<float>(i), 0.f, 0xFF000000u, 1.f, i, "", false, i, 0));
  return g;
}

std::unique_ptr<TFrameGraphclass> FrameOf(const std::vector<std::uint8_t>& bytes) {
  auto f = std::make_unique<TFrameGraphclass>(0, 0, static_cast<std::int64_t>(bytes.size()));
  f->LoadBuffer(bytes);
  return f;
}

TEST(OutputJob, ChainListOrderPlacesEachPortsLamps) {
  TGraphList graphs;
  graphs.push_back(Chain(1, 2));  // port 2 of the controller
  graphs.push_back(Chain(2, 1));  // port 1
  auto stray = Chain(3, 1);       // on port 3, but not in the chain list

  std::vector<std::unique_ptr<TController_Class>> controllers;
  controllers.push_back(std::make_unique<TController_Class>(4, "TRX-1"));
  TController_Class& c = *controllers.back();
  c.controllerID = 4;
  c.port_nmax_t = 2;
  c.portlist = {graphs[1].get(), graphs[0].get(), stray.get(), nullptr};

  std::vector<std::unique_ptr<TFrameGraphManager>> effects;
  effects.push_back(std::make_unique<TFrameGraphManager>());
  // Lamps in chain-list order, B G R W: chain 1 lamps 0 and 1, then chain 2 lamp 0.
  effects[0]->AppendFrame(FrameOf({0x03, 0x02, 0x01, 0xFF, 0x13, 0x12, 0x11, 0xFF, 0x23, 0x22, 0x21, 0xFF}));
  effects.push_back(nullptr);

  out_class output;
  output.rgb_ord = DefaultRgbOrd();
  output.color_max = {255, 255, 255, 255};
  const OutputSettings settings =
      OutputSettingsFrom(output, BuildGammaTables(1.0, output.color_max), /*pwm=*/true);
  EXPECT_EQ(settings.rgb_ord, kDefaultChannelOrder);

  test::TempFolder tmp;
  const OutputJob job =
      MakeOutputJob(tmp.path(), graphs, controllers, &effects, settings, VqmorFirmware::Defaults());
  ASSERT_EQ(job.controllers.size(), 1u);
  ASSERT_EQ(job.effects.size(), 2u);
  EXPECT_TRUE(job.effects[1].frames.empty());

  const OutputReport report = WriteControllerFiles(job);
  ASSERT_TRUE(report.ok()) << report.errors.front().message;
  const auto file = test::ReadAll(tmp.path() / "1" / "0.bin");
  ASSERT_EQ(file.size(), 512u + 2 * 4 * 3);
  // PWM on: present lamps 255 - v, the stray chain black (255), missing 255.
  const std::vector<std::uint8_t> data(file.begin() + 512, file.end());
  EXPECT_EQ(data, test::Hex("de dd dc fe fd fc ff ff ff ff ff ff "
                            "ff ff ff ee ed ec ff ff ff ff ff ff"));
  EXPECT_EQ(test::ReadAll(tmp.path() / "1" / "1.bin").size(), 512u);

  const OutputJob none =
      MakeOutputJob(tmp.path(), graphs, controllers, nullptr, settings, VqmorFirmware::Defaults());
  EXPECT_FALSE(none.effects_assigned);
}

TEST(OutputJob, OutputRecordOrderSwapsWholeEntries) {
  auto rgb_ord = DefaultRgbOrd();
  SwapChannelOrder(rgb_ord, "G", 0);
  EXPECT_EQ(rgb_ord[0], (ord_color{1, "G"}));
  EXPECT_EQ(rgb_ord[1], (ord_color{0, "R"}));
  EXPECT_EQ(ChannelOrderText(ChannelOrderOf(rgb_ord)), "GRB");
}

}  // namespace
}  // namespace qv
