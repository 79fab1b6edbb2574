/*
 * Exercises the path from a drawing to the controllers' SD files. MakeOutputJob gathers chains,
 * controllers, effect frames and output settings into an OutputJob. WriteControllerFiles then
 * writes one numbered folder per controller, with one .bin file per effect. OutputRunComplete and
 * OutputRunSummary judge the run afterwards. Controllers reach their chains only through portlist,
 * and chain numbers come from the chains' labels.
 */
#include "animation_output/output_job.h"

#include <gtest/gtest.h>

#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

// Builds chain `id` with `lamps` nodes; node i lies at x = i and gets i as its id.
std::unique_ptr<TGraph> Chain(int id, int lamps) {
  auto g = std::make_unique<TGraph>(id, nullptr);
  for (int i = 0; i < lamps; ++i)
    g->AddNode(
        std::make_unique<TGraphNode>(static_cast<float>(i), 0.f, 0xFF000000u, 1.f, i, "", false, i, 0));
  return g;
}

// A frame numbered 0 at offset 0, sized to exactly the given bytes and loaded with them.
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
  // The portlist puts chain 2 on port 1 and chain 1 on port 2, the reverse of the chain list;
  // stray sits on port 3 and the fourth entry is empty.
  c.portlist = {graphs[1].get(), graphs[0].get(), stray.get(), nullptr};

  std::vector<std::unique_ptr<TFrameGraphManager>> effects;
  effects.push_back(std::make_unique<TFrameGraphManager>());
  // Lamps in chain-list order, B G R W: chain 1 lamps 0 and 1, then chain 2 lamp 0.
  effects[0]->AppendFrame(FrameOf({0x03, 0x02, 0x01, 0xFF, 0x13, 0x12, 0x11, 0xFF, 0x23, 0x22, 0x21, 0xFF}));
  effects.push_back(nullptr);

  out_class output;
  output.rgb_ord = DefaultRgbOrd();
  output.color_max = {255, 255, 255, 255};
  // Gamma 1.0 with every maximum at 255 gives identity tables, so the written bytes differ from
  // the frame only by the PWM inversion.
  const OutputSettings settings =
      OutputSettingsFrom(output, BuildGammaTables(1.0, output.color_max), /*pwm=*/true);
  EXPECT_EQ(settings.rgb_ord, kDefaultChannelOrder);

  test::TempFolder tmp;
  const OutputJob job =
      MakeOutputJob(tmp.path(), graphs, controllers, &effects, settings, VqmorFirmware::Defaults());
  ASSERT_EQ(job.controllers.size(), 1u);
  ASSERT_EQ(job.effects.size(), 2u);
  // The null effect still gets an entry, with no frames; its file below holds only the 512-byte
  // header.
  EXPECT_TRUE(job.effects[1].frames.empty());

  const OutputReport report = WriteControllerFiles(job);
  ASSERT_TRUE(report.ok()) << report.errors.front().message;
  const auto file = test::ReadAll(tmp.path() / "1" / "0.bin");
  // 512 header bytes, then port_nmax_t (2) lamp slots times 4 portlist entries times 3 colour
  // bytes; white is not written.
  ASSERT_EQ(file.size(), 512u + 2 * 4 * 3);
  // PWM on: present lamps 255 - v, the stray chain black (255), missing 255.
  const std::vector<std::uint8_t> data(file.begin() + 512, file.end());
  // Slot 0 across the ports: chain 2 lamp 0 (B 23, G 22, R 21) gives de dd dc, that is 255 minus
  // R, G and B; chain 1 lamp 0 gives fe fd fc; then stray and the empty port. Slot 1 holds only
  // chain 1 lamp 1 on port 2 (ee ed ec).
  EXPECT_EQ(data, test::Hex("de dd dc fe fd fc ff ff ff ff ff ff "
                            "ff ff ff ee ed ec ff ff ff ff ff ff"));
  EXPECT_EQ(test::ReadAll(tmp.path() / "1" / "1.bin").size(), 512u);

  const OutputJob none =
      MakeOutputJob(tmp.path(), graphs, controllers, nullptr, settings, VqmorFirmware::Defaults());
  // Without an effects list the job records that no effects were assigned.
  EXPECT_FALSE(none.effects_assigned);
}

std::unique_ptr<TGraph> Labelled(int id, int c, int lamps, const std::string& label) {
  auto g = Chain(id, lamps);
  g->SetGC(c);
  g->SetGTXT(label);
  return g;
}

TEST(OutputJob, SummarySaysOutOkOnlyWhenEveryLampIsInTheFiles) {
  TGraphList graphs;
  graphs.push_back(Labelled(0, 7, 3, "C7-P1"));
  graphs.push_back(Labelled(1, 2, 2, "C2-P1"));
  graphs.push_back(Labelled(2, 0, 4, "C2P2"));   // wrong form: on no port
  graphs.push_back(Labelled(3, 2, 1, "C2-P9"));  // a port the model lacks

  const auto controller = [](const std::string& model, std::int32_t id, TGraph* chain) {
    auto c = std::make_unique<TController_Class>(1, model);
    c->t_name = model;
    c->controllerID = id;
    c->port_n = 1;
    c->port_nmax_t = 512;
    c->portlist = {chain};
    return c;
  };
  std::vector<std::unique_ptr<TController_Class>> controllers;
  controllers.push_back(controller("TRX-1", 4, graphs[1].get()));      // C2 first, in the drawing's order
  controllers.push_back(controller("VQ-MOR-D", 4, graphs[0].get()));   // C7: no SD files
  controllers.push_back(controller("VQ-MOR-BX", 4, nullptr));          // no chain, no number
  controllers.push_back(controller("TRX-1", 0, nullptr));              // id 0 takes no frame data

  std::vector<std::unique_ptr<TFrameGraphManager>> effects;
  effects.push_back(std::make_unique<TFrameGraphManager>());
  test::TempFolder tmp;
  // A lamp no wire reaches, in no chain at all.
  const TUnwiredLampList unwired = {{40, 50, 3, TPointD(12.5, -3)}};
  OutputJob job = MakeOutputJob(tmp.path() / "cn", graphs, controllers, &effects,
                                OutputSettings{}, VqmorFirmware::Defaults(), unwired);
  // Six lamps: 4 on "C2P2", 1 on "C2-P9" and the unwired one.
  EXPECT_EQ(job.on_no_port.Count, 6);
  ASSERT_EQ(job.controllers.size(), 4u);
  // Numbers come from the chain on the controller: C2 gives 2 and C7 gives 7, while a controller
  // with no chain gets -1.
  EXPECT_EQ(job.controllers[0].number, 2);
  EXPECT_EQ(job.controllers[1].number, 7);
  EXPECT_EQ(job.controllers[2].number, -1);

  const OutputReport report = WriteControllerFiles(job);
  ASSERT_TRUE(report.ok()) << report.errors.front().message;
  // Writing succeeds, yet the run is incomplete because some lamps lie on no port and some models
  // write nothing.
  EXPECT_FALSE(OutputRunComplete(job, report));
  // Folders are numbered 1 to 4 in the controllers' order; the chain number appears only where it
  // is known.
  EXPECT_EQ(OutputRunSummary(job, report),
            "Not every lamp is in the SD files.\n"
            "VQ-MOR-D writes no SD files; these folders stay empty: 2 (C7).\n"
            "VQ-MOR-BX writes no SD files; these folders stay empty: 3.\n"
            "TRX-1 with controller id 0 takes no frame data; the files in these folders hold headers only: 4.\n"
            "6 lamps lie on no controller's port and are in no file: 4 on \"C2P2\"; 1 on \"C2-P9\"; 1 on no "
            "wire from a port label, at (12.5, -3) in the drawing. The view shows them as orange rings.\n"
            "Folders in " + (tmp.path() / "cn").string() + ", numbered in the controllers' order:\n"
            "1: controller 1, C2, TRX-1\n"
            "2: controller 2, C7, VQ-MOR-D\n"
            "3: controller 3, VQ-MOR-BX\n"
            "4: controller 4, TRX-1");

  // The same drawing on one model that writes everything, every chain on a port.
  graphs.resize(2);
  controllers.resize(2);
  // Both remaining chains now sit on TRX-1 controllers with id 4, so every lamp reaches a file and
  // the summary opens with "OUT OK".
  controllers[1] = controller("TRX-1", 4, graphs[0].get());
  job = MakeOutputJob(tmp.path() / "cn", graphs, controllers, &effects, OutputSettings{},
                      VqmorFirmware::Defaults());
  job.replace_out_path = true;  // folders 3 and 4 of the first run go
  const OutputReport complete = WriteControllerFiles(job);
  ASSERT_TRUE(complete.ok());
  EXPECT_EQ(OutputRunSummary(job, complete),
            "OUT OK\nFolders in " + (tmp.path() / "cn").string() +
                ", numbered in the controllers' order:\n1: controller 1, C2, TRX-1\n2: controller 2, C7, TRX-1");
}

TEST(OutputJob, OutputRecordOrderSwapsWholeEntries) {
  auto rgb_ord = DefaultRgbOrd();
  // Choosing "G" for box 0 swaps whole entries: {1,"G"} moves to box 0 and {0,"R"} takes its old
  // place, reading GRB.
  SwapChannelOrder(rgb_ord, "G", 0);
  EXPECT_EQ(rgb_ord[0], (ord_color{1, "G"}));
  EXPECT_EQ(rgb_ord[1], (ord_color{0, "R"}));
  EXPECT_EQ(ChannelOrderText(ChannelOrderOf(rgb_ord)), "GRB");
}

}  // namespace
}  // namespace qv
