/*
 * Exercises WriteControllerFiles end to end. A job lists controllers and effects, and the run
 * leaves one numbered folder per controller (1, 2, ...) holding one file per effect (0.bin, 1.bin,
 * ...). Each file is a 512-byte header followed, for ids that take data, by one block of rows per
 * frame. ScriptedRandom makes the header's random bytes predictable so ExpectedHeader can rebuild
 * them, and the test firmware, gamma tables and channel orders make every data byte traceable to a
 * lamp. Later tests cover refused layouts, a full disk, write failures, read-only leftovers,
 * symbolic links and worker counts, checking that earlier output is either kept or replaced whole.
 */
#include "animation_output/controller_output.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "animation_output/tests/support/file_permissions.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using test::ReadAll;
using test::TempFolder;

// Header draws: the first of every 512 is the offset (r - 1), the others
// give byte i the value (37 i + 11) mod 255.
class ScriptedRandom : public OutputRandom {
 public:
  // r is the header offset the test wants, 1 to 63; calls_ counts every draw of the run, across
  // all headers.
  explicit ScriptedRandom(std::uint32_t r) : r_(r) {}
  std::uint32_t Below(std::uint32_t n) override {
    // Each header takes exactly 512 draws, so the position inside the header is the call count
    // modulo 512; a writer drawing more or fewer would shift every later header.
    const std::uint32_t i = calls_++ % 512;
    // Draw 0 is the offset, asked with a bound of 63. Returning r - 1 shows up in ExpectedHeader
    // as byte 0 and field start r for VQ-MOR headers, so the writer stores the draw plus one.
    if (i == 0) {
      EXPECT_EQ(n, 63u);
      return r_ - 1;
    }
    EXPECT_EQ(n, 255u);
    return RandomByte(i);
  }
  // Values stay within 0..254; i = 1 gives 37 + 11 = 48.
  static std::uint8_t RandomByte(std::uint32_t i) { return static_cast<std::uint8_t>((37 * i + 11) % 255); }

 private:
  std::uint32_t r_;
  std::uint32_t calls_ = 0;
};

// The byte map adds one to every value, with 255 wrapping to 0. So the VQ-MOR golden rows read as
// the TRX-1 rows plus one: 0x11 becomes 0x12, and a PWM fill of 0xff becomes 0x00.
VqmorFirmware TestFirmware() {
  VqmorFirmware f;
  f.signature = {0xA1, 0xB2, 0xC3, 0xD4};
  for (int v = 0; v < 256; ++v) f.byte_map[v] = static_cast<std::uint8_t>(v + 1);
  f.check_kind = VqmorFirmware::CheckKind::Sum;
  return f;
}

// Channel k clips at 0xE0, 0xD0, 0xC0, 0xFF.
TGammaTables TestGamma() {
  // Tables apply by output slot, not by colour: in the GRB golden rows the red 0xE8 sits in slot 1
  // and is clipped to 0xD0, while in RGB rows it is clipped to 0xE0.
  const int max[4] = {0xE0, 0xD0, 0xC0, 0xFF};
  TGammaTables t{};
  for (int k = 0; k < 4; ++k)
    for (int v = 0; v < 256; ++v) t[k][v] = static_cast<std::uint8_t>(std::min(v, max[k]));
  return t;
}

// Leaves every value as it is, so tests can read lamp colours straight from the data.
TGammaTables IdentityGamma() {
  TGammaTables t{};
  for (auto& row : t)
    for (int v = 0; v < 256; ++v) row[v] = static_cast<std::uint8_t>(v);
  return t;
}

struct Lamp {
  std::uint8_t r, g, b;
};

// Frame bytes B, G, R, W; the white byte must never reach a file.
std::vector<std::uint8_t> Frame(const std::vector<Lamp>& lamps) {
  std::vector<std::uint8_t> f;
  for (const Lamp& l : lamps) f.insert(f.end(), {l.b, l.g, l.r, 0x99});
  return f;
}

// Two rows on eight ports. The frame holds the chains in the order
// port 7 (2 lamps), port 0 (2 lamps), port 1 (1 lamp); the rest have none.
const std::vector<std::uint8_t> kSmallFrame = Frame(
    {{0x71, 0x72, 0x73}, {0xE8, 0x06, 0xC4}, {0x11, 0x12, 0x13}, {0x21, 0x22, 0x23}, {0x31, 0x32, 0x33}});

OutputController SmallController(const std::string& model, std::int32_t id, int ports = 8) {
  // OutputChain{start, count} takes count lamps from lamp start of the frame: port 7 gets lamps
  // 0-1, port 0 lamps 2-3, port 1 lamp 4. port_nmax_t = 2 gives two rows, and ports stays eight
  // entries long whatever port_n says.
  OutputController c;
  c.t_name = model;
  c.controllerID = id;
  c.cchip = 0x1C7;  // the low byte is written
  c.port_n = ports;
  c.port_nmax_t = 2;
  c.ports.resize(8);
  c.ports[7] = OutputChain{0, 2};
  c.ports[0] = OutputChain{2, 2};
  c.ports[1] = OutputChain{4, 1};
  return c;
}

// Slot k of the output takes colour order[k], so kGRB writes green first; the fourth entry stays
// at 3 in both.
constexpr TChannelOrder kRGB{0, 1, 2, 3};
constexpr TChannelOrder kGRB{1, 0, 2, 3};

// The header tables, byte by byte; every byte they do not name is random.
std::vector<std::uint8_t> ExpectedHeader(OutputModel model, std::uint32_t r, int t, std::int32_t id,
                                         std::int32_t cchip, std::uint32_t F, std::uint32_t D,
                                         std::uint32_t C, std::array<std::uint8_t, 4> sig_or_max) {
  std::vector<std::uint8_t> h(512);
  // Byte i of the fill depends only on i, so it matches ScriptedRandom's draw i wherever no field
  // overwrites it.
  for (std::uint32_t i = 1; i < 512; ++i) h[i] = ScriptedRandom::RandomByte(i);
  // TRX-1 headers put F (3 bytes) and D (2 bytes) at bytes 1 to 5, with byte 0 zero, and have no
  // offset, pixel count or check byte.
  if (model == OutputModel::TRX1) {
    const std::map<int, int> fields = {{0, 0},       {1, F >> 16 & 255}, {2, F >> 8 & 255},
                                       {3, F & 255}, {4, D >> 8 & 255},  {5, D & 255}};
    for (auto [at, v] : fields) h[at] = static_cast<std::uint8_t>(v);
    return h;
  }
  // VQ-MOR fields start at offset r, so with r from 1 to 63 the last field, r + 48, ends by byte
  // 111, just before the range the check byte sums. Byte r + 4 is 2 for the job's first controller
  // and 3 for the others. Bytes r + 32 to r + 35 hold the signature, or for VQ-MOR-EW the colour
  // maxima.
  std::map<std::uint32_t, int> fields = {{0, r},
                                         {r, 0x5A},
                                         {r + 1, 0x42},
                                         {r + 2, id & 255},
                                         {r + 3, 1},
                                         {r + 4, t == 0 ? 2 : 3},
                                         {r + 5, 1},
                                         {r + 6, F >> 8 & 255},
                                         {r + 7, F & 255},
                                         {r + 8, 0},
                                         {r + 9, D >> 8 & 255},
                                         {r + 10, D & 255},
                                         {r + 11, D >> 8 & 255},
                                         {r + 12, D & 255},
                                         {r + 13, 0},
                                         {r + 14, 0},
                                         {r + 16, 0},
                                         {r + 19, 1},
                                         {r + 21, C >> 8 & 255},
                                         {r + 22, C & 255},
                                         {r + 23, F >> 16 & 255},
                                         {r + 24, 0},
                                         {r + 31, cchip & 255},
                                         {r + 32, sig_or_max[0]},
                                         {r + 33, sig_or_max[1]},
                                         {r + 34, sig_or_max[2]},
                                         {r + 35, sig_or_max[3]},
                                         {r + 48, 0}};
  for (auto [at, v] : fields) h[at] = static_cast<std::uint8_t>(v);
  // The Sum check: h[511] is the low byte of the sum of bytes 112 to 510, fields and random bytes
  // alike.
  int sum = 0;
  for (int i = 112; i <= 510; ++i) sum += h[i];
  h[511] = static_cast<std::uint8_t>(sum % 256);
  return h;
}

struct Run {
  TempFolder folder;
  fs::path out;
  OutputReport report;
};

OutputJob BaseJob(const fs::path& out, bool pwm, TChannelOrder order) {
  OutputJob job;
  job.out_path = out;
  job.settings.gamma_table = TestGamma();
  // These maxima show up in the file only where VQ-MOR-EW writes them into the header.
  job.settings.color_max = {9, 8, 7, 6};
  job.settings.rgb_ord = order;
  job.settings.pwm = pwm;
  job.firmware = TestFirmware();
  return job;
}

// row0 and row1 are the 24 expected data bytes of lamp rows 0 and 1 of kSmallFrame: 8 ports x 3
// bytes, under the test firmware and gamma.
struct GoldenCase {
  const char* model;
  bool pwm;
  TChannelOrder order;
  const char* row0;
  const char* row1;
};

// Data ids that are in and out of each model's list.
std::pair<std::int32_t, std::int32_t> DataIds(OutputModel m) {
  // The first id of each pair gets frame data and the second only a header.
  switch (m) {
    case OutputModel::TRX1:
    case OutputModel::VqMorB:
      return {4, 5};
    case OutputModel::VqMorC:
      return {200, 201};
    case OutputModel::VqMorE:
      return {151, 157};
    default:
      return {157, 159};
  }
}

TEST(ControllerOutput, GoldenFilesForEveryModelPwmIdOrderAndOffset) {
  const GoldenCase cases[] = {
      {"TRX-1", false, kRGB, "11 12 13 31 32 33 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 71 72 73",
       "21 22 23 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 e0 06 c0"},
      {"TRX-1", false, kGRB, "12 11 13 32 31 33 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 72 71 73",
       "22 21 23 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06 d0 c0"},
      {"TRX-1", true, kRGB, "ee ed ec ce cd cc ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 8e 8d 8c",
       "de dd dc ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 1f f9 3f"},
      {"TRX-1", true, kGRB, "ed ee ec cd ce cc ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 8d 8e 8c",
       "dd de dc ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff f9 2f 3f"},
      {"VQ-MOR-B", false, kRGB, "12 13 14 32 33 34 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 72 73 74",
       "22 23 24 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 e1 07 c1"},
      {"VQ-MOR-B", false, kGRB, "13 12 14 33 32 34 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 73 72 74",
       "23 22 24 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 07 d1 c1"},
      {"VQ-MOR-B", true, kRGB, "ef ee ed cf ce cd 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 8f 8e 8d",
       "df de dd 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 20 fa 40"},
      {"VQ-MOR-B", true, kGRB, "ee ef ed ce cf cd 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 8e 8f 8d",
       "de df dd 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 fa 30 40"},
      {"VQ-MOR-C", false, kRGB, "12 32 01 01 01 01 01 72 13 33 01 01 01 01 01 73 14 34 01 01 01 01 01 74",
       "22 01 01 01 01 01 01 e1 23 01 01 01 01 01 01 07 24 01 01 01 01 01 01 c1"},
      {"VQ-MOR-C", false, kGRB, "13 33 01 01 01 01 01 73 12 32 01 01 01 01 01 72 14 34 01 01 01 01 01 74",
       "23 01 01 01 01 01 01 07 22 01 01 01 01 01 01 d1 24 01 01 01 01 01 01 c1"},
      {"VQ-MOR-C", true, kRGB, "ef cf e1 e1 e1 e1 e1 8f ee ce e1 e1 e1 e1 e1 8e ed cd e1 e1 e1 e1 e1 8d",
       "df e1 e1 e1 e1 e1 e1 20 de e1 e1 e1 e1 e1 e1 fa dd e1 e1 e1 e1 e1 e1 40"},
      {"VQ-MOR-C", true, kGRB, "ee ce e1 e1 e1 e1 e1 8e ef cf e1 e1 e1 e1 e1 8f ed cd e1 e1 e1 e1 e1 8d",
       "de e1 e1 e1 e1 e1 e1 fa df e1 e1 e1 e1 e1 e1 30 dd e1 e1 e1 e1 e1 e1 40"},
      {"VQ-MOR-E", false, kRGB, "72 01 01 01 01 01 32 12 73 01 01 01 01 01 33 13 74 01 01 01 01 01 34 14",
       "e1 01 01 01 01 01 01 22 07 01 01 01 01 01 01 23 c1 01 01 01 01 01 01 24"},
      {"VQ-MOR-E", false, kGRB, "73 01 01 01 01 01 33 13 72 01 01 01 01 01 32 12 74 01 01 01 01 01 34 14",
       "07 01 01 01 01 01 01 23 d1 01 01 01 01 01 01 22 c1 01 01 01 01 01 01 24"},
      {"VQ-MOR-E", true, kRGB, "8f 20 20 20 20 20 cf ef 8e 30 30 30 30 30 ce ee 8d 40 40 40 40 40 cd ed",
       "20 20 20 20 20 20 20 df fa 30 30 30 30 30 30 de 40 40 40 40 40 40 40 dd"},
      {"VQ-MOR-E", true, kGRB, "8e 20 20 20 20 20 ce ee 8f 30 30 30 30 30 cf ef 8d 40 40 40 40 40 cd ed",
       "fa 20 20 20 20 20 20 de 30 30 30 30 30 30 30 df 40 40 40 40 40 40 40 dd"},
      {"VQ-MOR-EW", false, kRGB, "72 01 01 01 01 01 32 12 73 01 01 01 01 01 33 13 74 01 01 01 01 01 34 14",
       "e1 01 01 01 01 01 01 22 07 01 01 01 01 01 01 23 c1 01 01 01 01 01 01 24"},
      {"VQ-MOR-EW", false, kGRB, "73 01 01 01 01 01 33 13 72 01 01 01 01 01 32 12 74 01 01 01 01 01 34 14",
       "07 01 01 01 01 01 01 23 d1 01 01 01 01 01 01 22 c1 01 01 01 01 01 01 24"},
      {"VQ-MOR-EW", true, kRGB, "8f 20 20 20 20 20 cf ef 8e 30 30 30 30 30 ce ee 8d 40 40 40 40 40 cd ed",
       "20 20 20 20 20 20 20 df fa 30 30 30 30 30 30 de 40 40 40 40 40 40 40 dd"},
      {"VQ-MOR-EW", true, kGRB, "8e 20 20 20 20 20 ce ee 8f 30 30 30 30 30 cf ef 8d 40 40 40 40 40 cd ed",
       "fa 20 20 20 20 20 20 de 30 30 30 30 30 30 30 df 40 40 40 40 40 40 40 dd"},
  };

  for (const GoldenCase& gc : cases) {
    const OutputModel model = OutputModelFromName(gc.model);
    const auto [id_in, id_out] = DataIds(model);
    for (const std::int32_t id : {id_in, id_out}) {
      // Offsets 1 and 63 are the two ends of the range the draw of 63 allows.
      for (const std::uint32_t r : {1u, 63u}) {
        const std::string name = std::string(gc.model) + (gc.pwm ? " pwm" : "") +
                                 (gc.order == kGRB ? " GRB" : " RGB") + " id " + std::to_string(id) + " r " +
                                 std::to_string(r);
        // A fresh folder and a fresh ScriptedRandom per run keep the draw count aligned with the
        // first header.
        TempFolder tmp;
        OutputJob job = BaseJob(tmp.path() / "cn", gc.pwm, gc.order);
        ScriptedRandom random(r);
        job.random = &random;
        // Two controllers: the header tells the first of the list from the others.
        job.controllers = {SmallController(gc.model, id), SmallController(gc.model, id)};
        job.effects = {OutputEffect{{kSmallFrame, kSmallFrame}}};
        const OutputReport report = WriteControllerFiles(job);
        ASSERT_TRUE(report.ok()) << name << ": " << report.errors.front().message;
        // Both files count as written even when the id takes no data and the file is a header
        // alone.
        EXPECT_EQ(report.files_written, 2u) << name;

        std::vector<std::uint8_t> block = Hex(gc.row0);
        const auto row1 = Hex(gc.row1);
        block.insert(block.end(), row1.begin(), row1.end());
        const bool data = id == id_in;
        const std::array<std::uint8_t, 4> sig = model == OutputModel::VqMorEW
                                                    ? std::array<std::uint8_t, 4>{9, 8, 7, 6}
                                                    : TestFirmware().signature;
        for (int t = 0; t < 2; ++t) {
          // F = 2 frames, D = 2 rows x 8 ports x 3 = 48 bytes and C = 2 x 8 = 16 positions. Both
          // frames are the same, so the block follows the header twice.
          auto expected = ExpectedHeader(model, r, t, id, 0x1C7, 2, 48, 16, sig);
          if (data) {
            expected.insert(expected.end(), block.begin(), block.end());
            expected.insert(expected.end(), block.begin(), block.end());
          }
          EXPECT_EQ(ReadAll(tmp.path() / "cn" / std::to_string(t + 1) / "0.bin"), expected)
              << name << " t " << t;
        }
      }
    }
  }
}

// Runs one controller with one effect and returns its 0.bin.
std::vector<std::uint8_t> WriteOne(OutputJob job, OutputController c,
                                   std::vector<std::vector<std::uint8_t>> frames,
                                   OutputReport* report_out = nullptr) {
  // The file is read before tmp goes out of scope and removes the folder.
  TempFolder tmp;
  job.out_path = tmp.path() / "out";
  ScriptedRandom random(5);
  job.random = &random;
  job.controllers = {std::move(c)};
  OutputEffect effect;
  for (const auto& f : frames) effect.frames.emplace_back(f);
  job.effects = {effect};
  const OutputReport report = WriteControllerFiles(job);
  if (report_out != nullptr) *report_out = report;
  EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.errors.front().message);
  return ReadAll(job.out_path / "1" / "0.bin");
}

std::vector<std::uint8_t> Data(const std::vector<std::uint8_t>& file) {
  // Files shorter than the 512-byte header give no data instead of a bad range.
  return file.size() < 512 ? std::vector<std::uint8_t>{}
                           : std::vector<std::uint8_t>(file.begin() + 512, file.end());
}

TEST(ControllerOutput, Model156SkipsTheGammaTable) {
  struct Case {
    bool pwm;
    const char* row0;
    const char* row1;
  } cases[] = {
      {false, "72 01 01 01 01 01 32 12 73 01 01 01 01 01 33 13 74 01 01 01 01 01 34 14",
       "e9 01 01 01 01 01 01 22 07 01 01 01 01 01 01 23 c5 01 01 01 01 01 01 24"},
      // The missing pixels still take 255 minus the table's maximum.
      {true, "8f 20 20 20 20 20 cf ef 8e 30 30 30 30 30 ce ee 8d 40 40 40 40 40 cd ed",
       "18 20 20 20 20 20 20 df fa 30 30 30 30 30 30 de 3c 40 40 40 40 40 40 dd"},
  };
  // Id 156 on VQ-MOR-E passes colours through unclipped: row 1's red 0xE8 becomes 0xE9 plain and
  // 0x18 with PWM (255 - 0xE8 = 0x17, plus one), where the golden VQ-MOR-E rows give 0xE1 and
  // 0x20.
  for (const auto& c : cases) {
    auto expected = Hex(c.row0);
    const auto row1 = Hex(c.row1);
    expected.insert(expected.end(), row1.begin(), row1.end());
    EXPECT_EQ(Data(WriteOne(BaseJob({}, c.pwm, kRGB), SmallController("VQ-MOR-E", 156), {kSmallFrame})),
              expected)
        << (c.pwm ? "pwm" : "plain");
  }
}

TEST(ControllerOutput, ShortFramesLeaveUncoveredLampsBlack) {
  // Covers the port 7 lamps and lamp 0 of port 0, plus half of the next lamp.
  std::vector<std::uint8_t> frame(kSmallFrame.begin(), kSmallFrame.begin() + 14);
  // A present black lamp is 255 - 0 through the map (00); a missing one the map of the maximum (e1).
  const auto expected =
      Hex("ef 00 e1 e1 e1 e1 e1 8f ee 00 e1 e1 e1 e1 e1 8e ed 00 e1 e1 e1 e1 e1 8d "
          "00 e1 e1 e1 e1 e1 e1 20 00 e1 e1 e1 e1 e1 e1 fa 00 e1 e1 e1 e1 e1 e1 40");
  // Ports 2 to 6 have no lamps and take the fill e1. Port 1's lamp 4 lies wholly past the frame
  // and, like the half-covered lamp 3, comes out as present black, 00.
  EXPECT_EQ(Data(WriteOne(BaseJob({}, true, kRGB), SmallController("VQ-MOR-C", 200), {frame})), expected);
}

TEST(ControllerOutput, BrightnessOtherThanTheDefaultAppliesPerLamp) {
  OutputController c;
  c.t_name = "TRX-1";
  c.controllerID = 4;
  c.port_n = 2;
  c.port_nmax_t = 1;
  c.ports = {OutputChain{0, 1}, OutputChain{1, 1}};
  OutputJob job = BaseJob({}, false, kRGB);
  // With identity gamma each byte is the adjusted colour itself: at 50 percent value scale, (255,
  // 128, 0) becomes (128, 64, 0), written 80 40 00.
  job.settings.gamma_table = IdentityGamma();

  job.settings.brightness_pct = 50;
  job.settings.brightness_mode = bmHSV_VScale;
  EXPECT_EQ(Data(WriteOne(job, c, {Frame({{255, 128, 0}, {0, 0, 0}})})), Hex("80 40 00 00 00 00"));

  // The second lamp is not in the frame: black, which an absolute value lifts to grey.
  job.settings.brightness_mode = bmHSV_VAbsolute;
  EXPECT_EQ(Data(WriteOne(job, c, {Frame({{255, 0, 0}})})), Hex("80 00 00 80 80 80"));
}

TEST(ControllerOutput, LongestChainOf600FillsTo1024Rows) {
  OutputController c;
  c.t_name = "TRX-1";
  c.controllerID = 63;
  c.port_n = 8;
  // Rows run to port_nmax_t = 1024 although the longest chain has 600 lamps; with PWM every empty
  // position is written 0xff.
  c.port_nmax_t = 1024;
  c.ports.resize(8);
  c.ports[0] = OutputChain{0, 600};
  c.ports[3] = OutputChain{600, 10};
  std::vector<Lamp> lamps;
  // Red is i mod 200 and PWM inverts every channel, so lamp 599 gives 255 - 199, and green 1 and
  // blue 2 give 254 and 253.
  for (int i = 0; i < 610; ++i) lamps.push_back({static_cast<std::uint8_t>(i % 200), 1, 2});
  OutputJob job = BaseJob({}, true, kRGB);
  job.settings.gamma_table = IdentityGamma();
  const auto file = WriteOne(job, c, {Frame(lamps)});
  // 512 + 1024 rows x 8 ports x 3 bytes = 25088.
  ASSERT_EQ(file.size(), 512u + 1024 * 8 * 3);
  EXPECT_EQ(file[4], 0x60);  // D = 24576
  EXPECT_EQ(file[5], 0x00);
  const auto data = Data(file);
  struct Pixel {
    int row, port;
    std::uint8_t r, g, b;
  } pixels[] = {
      {0, 0, 255 - 0, 254, 253}, {599, 0, 255 - 199, 254, 253}, {600, 0, 255, 255, 255},
      {1023, 0, 255, 255, 255},  {9, 3, 255 - 9, 254, 253},     {10, 3, 255, 255, 255},
      {0, 1, 255, 255, 255},     {1023, 7, 255, 255, 255},
  };
  for (const auto& p : pixels) {
    // Each row holds ports 0 to 7 in turn at three bytes each, so a pixel starts at (row x 8 +
    // port) x 3.
    const std::size_t at = (static_cast<std::size_t>(p.row) * 8 + p.port) * 3;
    EXPECT_EQ(data[at], p.r) << p.row << "/" << p.port;
    EXPECT_EQ(data[at + 1], p.g) << p.row << "/" << p.port;
    EXPECT_EQ(data[at + 2], p.b) << p.row << "/" << p.port;
  }
}

TEST(ControllerOutput, HeaderSizeFieldsCarryEveryByte) {
  // 1536 rows on 8 ports: D = 0x9000, C = 0x3000; F = 0x010203. No data (id not listed).
  const std::vector<std::uint8_t> frame;
  OutputEffect effect;
  // 0x010203 empty spans give F = 66051 frames with no data to write, since id 99 takes none.
  effect.frames.assign(0x010203, std::span<const std::uint8_t>(frame));
  // TRX-1 stores F's three bytes at 1 to 3, while the VQ-MOR headers split them between r + 23 and
  // r + 6, r + 7; VQ-MOR-EW also puts the colour maxima in place of the signature.
  for (const char* model : {"TRX-1", "VQ-MOR-B", "VQ-MOR-EW"}) {
    TempFolder tmp;
    OutputJob job = BaseJob(tmp.path() / "o", false, kRGB);
    ScriptedRandom random(63);
    job.random = &random;
    OutputController c = SmallController(model, 99);
    c.port_nmax_t = 1536;
    job.controllers = {c};
    job.effects = {effect};
    ASSERT_TRUE(WriteControllerFiles(job).ok()) << model;
    const OutputModel m = OutputModelFromName(model);
    const std::array<std::uint8_t, 4> sig =
        m == OutputModel::VqMorEW ? std::array<std::uint8_t, 4>{9, 8, 7, 6} : TestFirmware().signature;
    EXPECT_EQ(ReadAll(tmp.path() / "o" / "1" / "0.bin"),
              ExpectedHeader(m, 63, 0, 99, 0x1C7, 0x010203, 0x9000, 0x3000, sig))
        << model;
  }
}

TEST(ControllerOutput, EachEffectGetsItsOwnFile) {
  TempFolder tmp;
  OutputJob job = BaseJob(tmp.path() / "cn", false, kRGB);
  ScriptedRandom random(1);
  job.random = &random;
  // VQ-MOR-D and an unknown name have no layout. They get empty folders 2 and 3 and appear in
  // without_files by zero-based index.
  job.controllers = {SmallController("VQ-MOR-B", 4), SmallController("VQ-MOR-D", 4),
                     SmallController("Unknown", 4)};
  job.effects = {OutputEffect{{kSmallFrame, kSmallFrame, kSmallFrame}}, OutputEffect{}};
  const OutputReport report = WriteControllerFiles(job);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(report.files_written, 2u);
  const auto first = ReadAll(tmp.path() / "cn" / "1" / "0.bin");
  const auto second = ReadAll(tmp.path() / "cn" / "1" / "1.bin");
  ASSERT_EQ(first.size(), 512u + 3 * 48);
  ASSERT_EQ(second.size(), 512u);  // no frames: the header alone
  EXPECT_EQ(first[1 + 7], 3);      // r = 1, F low byte at r + 7
  EXPECT_EQ(second[1 + 7], 0);
  EXPECT_EQ(second[1 + 10], 48);  // the block length is still filled in
  // Models without a layout get an empty folder, and the report says which.
  EXPECT_EQ(report.without_files, (std::vector<int>{1, 2}));
  EXPECT_TRUE(report.headers_only.empty());
  for (const char* folder : {"2", "3"}) {
    EXPECT_TRUE(fs::is_directory(tmp.path() / "cn" / folder));
    EXPECT_TRUE(fs::is_empty(tmp.path() / "cn" / folder));
  }
  // No staging name containing .part may survive a completed run.
  for (const auto& entry : fs::recursive_directory_iterator(tmp.path()))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

TEST(ControllerOutput, WritersWithoutEffectsReportIt) {
  TempFolder tmp;
  OutputJob job = BaseJob(tmp.path() / "cn", false, kRGB);
  job.controllers = {SmallController("TRX-1", 4), SmallController("VQ-MOR-B", 4),
                     SmallController("VQ-MOR-C", 200)};
  // With no effects the run writes nothing and gives one notice for the whole job, not one per
  // controller; effects_assigned = false changes only the wording.
  OutputReport report = WriteControllerFiles(job);
  EXPECT_TRUE(report.ok());
  ASSERT_EQ(report.notices.size(), 1u);
  EXPECT_EQ(report.notices[0].Filled(), "No effect index file");
  job.effects_assigned = false;
  report = WriteControllerFiles(job);
  ASSERT_EQ(report.notices.size(), 1u);
  EXPECT_EQ(report.notices[0].Filled(), "Not Assigned effect index file");
  EXPECT_EQ(report.files_written, 0u);
}

// An earlier run's output: folders 1 and 2 each with one file, and a file of
// the user's beside them.
void WriteEarlierOutput(const fs::path& out) {
  for (const char* folder : {"1", "2"}) {
    fs::create_directories(out / folder);
    test::WriteAll(out / folder / "0.bin", std::string("old ") + folder);
  }
  test::WriteAll(out / "notes.txt", "mine");
}

// Everything under `out`, with the contents of its files.
std::map<std::string, std::string> Tree(const fs::path& out) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    const auto bytes = entry.is_regular_file() ? ReadAll(entry.path()) : std::vector<std::uint8_t>{};
    tree[fs::relative(entry.path(), out).string()] = std::string(bytes.begin(), bytes.end());
  }
  return tree;
}

TEST(ControllerOutput, RefusedLayoutsStopTheRunBeforeTheEarlierOutputIsTouched) {
  OutputController wide = SmallController("TRX-1", 4);
  wide.port_nmax_t = 3072;  // 3072 x 8 x 3 = 73728 bytes a frame: too long for the header
  const struct {
    const char* name;
    OutputController refused;
    const char* message;
  } cases[] = {{"planar model on 7 ports", SmallController("VQ-MOR-C", 200, 7), "has 7 ports"},
               {"frame longer than the header holds", wide, "65535"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const fs::path out = tmp.path() / "cn";
    WriteEarlierOutput(out);
    const auto before = Tree(out);
    OutputJob job = BaseJob(out, false, kRGB);
    // The refused controller comes second, after one that could be written, so the case shows that
    // no file is written before all checks pass.
    job.controllers = {SmallController("TRX-1", 4), c.refused};
    job.effects = {OutputEffect{{kSmallFrame}}};
    // Even with replace_out_path set, the earlier tree, notes.txt included, must come through byte
    // for byte.
    job.replace_out_path = true;
    const OutputReport report = WriteControllerFiles(job);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.files_written, 0u);
    ASSERT_EQ(report.errors.size(), 1u);
    // Controller numbers in errors are zero-based: 1 is the second controller.
    EXPECT_EQ(report.errors[0].controller, 1);
    EXPECT_NE(report.errors[0].message.find(c.message), std::string::npos) << report.errors[0].message;
    EXPECT_EQ(Tree(out), before);
  }

  // Every controller is checked, and each refusal reported.
  TempFolder tmp;
  OutputJob job = BaseJob(tmp.path() / "cn", false, kRGB);
  // VQ-MOR-E on 4 ports and VQ-MOR-EW on 16 are refused like the wide TRX-1. Only TRX-1 id 4
  // passes, yet the output folder is never created.
  job.controllers = {SmallController("VQ-MOR-E", 151, 4), SmallController("TRX-1", 4), wide,
                     SmallController("VQ-MOR-EW", 151, 16)};
  job.effects = {OutputEffect{{kSmallFrame}}};
  const OutputReport report = WriteControllerFiles(job);
  ASSERT_EQ(report.errors.size(), 3u);
  EXPECT_EQ(report.errors[0].controller, 0);
  EXPECT_NE(report.errors[0].message.find("8 ports"), std::string::npos) << report.errors[0].message;
  EXPECT_EQ(report.errors[1].controller, 2);
  EXPECT_EQ(report.errors[2].controller, 3);
  EXPECT_FALSE(fs::exists(tmp.path() / "cn"));

  // CheckHeaderSizes(model, F, D, C) returns a message when a size overflows its field: 24 bits
  // for F and 16 each for D and C. TRX-1 has no C field, so 0x10000 passes there.
  EXPECT_FALSE(CheckHeaderSizes(OutputModel::VqMorB, 0xFFFFFF, 0xFFFF, 0xFFFF).has_value());
  EXPECT_TRUE(CheckHeaderSizes(OutputModel::VqMorB, 0x1000000, 48, 16).has_value());
  EXPECT_TRUE(CheckHeaderSizes(OutputModel::VqMorB, 1, 48, 0x10000).has_value());
  EXPECT_FALSE(CheckHeaderSizes(OutputModel::TRX1, 1, 48, 0x10000).has_value());  // TRX has no pixel count
}

TEST(ControllerOutput, ReplacingTheOutputFolderWaitsForACompleteRun) {
  TempFolder tmp;
  const fs::path out = tmp.path() / "cn";
  WriteEarlierOutput(out);
  OutputJob job = BaseJob(out, false, kRGB);
  job.controllers = {SmallController("TRX-1", 4)};
  job.effects = {OutputEffect{{kSmallFrame}}};

  // Without replacing, what is not a controller's folder stays.
  ASSERT_TRUE(WriteControllerFiles(job).ok());
  EXPECT_EQ(ReadAll(out / "1" / "0.bin").size(), 512u + 48);
  EXPECT_TRUE(fs::exists(out / "notes.txt"));
  EXPECT_TRUE(fs::exists(out / "2" / "0.bin"));

  // With replacing, the folder holds exactly the new run: folder 1 and its 0.bin, nothing else.
  job.replace_out_path = true;
  const OutputReport report = WriteControllerFiles(job);
  ASSERT_TRUE(report.ok());
  EXPECT_EQ(report.files_written, 1u);
  const auto tree = Tree(out);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.begin()->first, "1");
  EXPECT_EQ(std::next(tree.begin())->first, (fs::path("1") / "0.bin").string());
}

// A small file system of its own; only root may mount one, so elsewhere the
// test is skipped.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& where) : where_(where) {
    fs::create_directories(where_);
    // Mounting needs effective user id 0; otherwise mounted_ stays false and the test skips. The
    // 256 KiB size is what the full-disk test counts on.
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallFileSystem() {
    // MNT_DETACH detaches the file system even if something under it is still open.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  // Copies are deleted so the file system is unmounted only once.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

TEST(ControllerOutput, AFullDiskLeavesTheEarlierOutputAsItWas) {
  TempFolder tmp;
  SmallFileSystem disk(tmp.path() / "card");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  const fs::path out = tmp.path() / "card" / "cn";
  WriteEarlierOutput(out);
  const auto before = Tree(out);

  // Controller 1 fits; controller 2 needs 512 + 40 x 12288 bytes of 256 KiB.
  OutputController big = SmallController("TRX-1", 4);
  // 512 rows x 8 ports x 3 bytes = 12288 bytes a frame; 40 frames make 491520 bytes, beyond 256
  // KiB = 262144.
  big.port_nmax_t = 512;
  OutputJob job = BaseJob(out, false, kRGB);
  job.controllers = {SmallController("TRX-1", 4), big};
  job.effects = {OutputEffect{std::vector<std::span<const std::uint8_t>>(40, kSmallFrame)}};
  job.replace_out_path = true;
  job.threads = 1;  // controller 1 is written before controller 2 fills the disk
  const OutputReport report = WriteControllerFiles(job);
  EXPECT_FALSE(report.ok());
  // Controller 1's file fitted, but files_written stays 0 because the run did not complete.
  EXPECT_EQ(report.files_written, 0u);
  ASSERT_FALSE(report.errors.empty());
  EXPECT_EQ(report.errors[0].controller, 1);
  EXPECT_EQ(report.errors[0].file, out / "2" / "0.bin");
  EXPECT_NE(report.errors[0].message.find((out / "2" / "0.bin").string()), std::string::npos)
      << report.errors[0].message;
  EXPECT_EQ(Tree(out), before);

  // Room enough: the new output takes the old one's place.
  job.effects = {OutputEffect{{kSmallFrame}}};
  ASSERT_TRUE(WriteControllerFiles(job).ok());
  EXPECT_EQ(ReadAll(out / "2" / "0.bin").size(), 512u + 12288);
  EXPECT_FALSE(fs::exists(out / "notes.txt"));
}

TEST(ControllerOutput, WriteFailuresAreCollectedAndLeaveNoFile) {
  TempFolder tmp;
  // A file where the output folder should be: no controller folder can be made.
  test::WriteAll(tmp.path() / "blocked", "x");
  OutputJob job = BaseJob(tmp.path() / "blocked", false, kRGB);
  job.controllers = {SmallController("TRX-1", 4), SmallController("VQ-MOR-B", 4)};
  job.effects = {OutputEffect{{kSmallFrame}}};
  OutputReport report = WriteControllerFiles(job);
  // Each controller reports its own failure; the first failure does not stop the others.
  EXPECT_EQ(report.errors.size(), 2u);
  EXPECT_EQ(report.files_written, 0u);

  // A file size limit makes the frame data fail halfway.
  job.out_path = tmp.path() / "limited";
  job.controllers = {SmallController("TRX-1", 4)};
  job.effects = {OutputEffect{{kSmallFrame, kSmallFrame}}};
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, passing the size limit makes the write fail with an error instead of
  // ending the test process.
  auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // 540 bytes hold the 512-byte header but not the first frame, which would end at 512 + 48 = 560.
  small.rlim_cur = 540;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  report = WriteControllerFiles(job);
  // Limit and signal are restored before any ASSERT can return early.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0].effect, 0);
  EXPECT_NE(report.errors[0].message.find("0.bin"), std::string::npos) << report.errors[0].message;
  EXPECT_TRUE(fs::is_empty(tmp.path() / "limited"));  // no folder, file or temporary left
}

// Names of hidden entries anywhere under `root`: what a run must not leave.
std::vector<std::string> HiddenEntries(const fs::path& root) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().front() == '.') hidden.push_back(fs::relative(entry.path(), root));
  return hidden;
}

TEST(ControllerOutput, ReadOnlyFoldersAndLeftoversOfEarlierRunsDoNotBlockLaterRuns) {
  TempFolder tmp;
  const fs::path out = tmp.path() / "cn";
  OutputJob job = BaseJob(out, false, kRGB);
  job.controllers = {SmallController("TRX-1", 4), SmallController("TRX-1", 4)};
  job.effects = {OutputEffect{{kSmallFrame}}};
  ASSERT_TRUE(WriteControllerFiles(job).ok());

  test::FilePermissionsApply permissions;
  if (!permissions.active()) GTEST_SKIP() << "file permissions cannot be made to apply here";
  const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec;
  // Folder 2 of the first run is made read-only; the later runs must replace it rather than write
  // into it.
  fs::permissions(out / "2", read_only);
  // A run broken off before its clean-up: a read-only staging folder with a file.
  fs::create_directories(out / ".1.part" / "sub");
  test::WriteAll(out / ".1.part" / "sub" / "0.bin", "old");
  fs::permissions(out / ".1.part" / "sub", read_only);
  fs::permissions(out / ".1.part", read_only);

  // The read-only folder is replaced; the next runs find nothing in their way.
  job.effects = {OutputEffect{{kSmallFrame, kSmallFrame}}};
  // Two runs: the first has to clear the leftovers, the second finds whatever the first left.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const OutputReport report = WriteControllerFiles(job);
    ASSERT_TRUE(report.ok()) << report.errors.front().message;
    EXPECT_TRUE(report.notices.empty()) << report.notices.front().Filled();
    EXPECT_EQ(report.files_written, 2u);
    EXPECT_EQ(ReadAll(out / "2" / "0.bin").size(), 512u + 2 * 48);
    EXPECT_EQ(HiddenEntries(out), std::vector<std::string>{});
  }

  // A leftover that cannot go is named with its folder and its cause, once.
  fs::create_directories(out / ".2.part");
  // .2.part sits beside folder 2, and the output folder itself is read-only, so nothing in it can
  // be made or removed.
  fs::permissions(out, read_only);
  const OutputReport report = WriteControllerFiles(job);
  // Permissions are restored before asserting, so TempFolder can still remove the tree.
  fs::permissions(out, fs::perms::owner_all);
  ASSERT_EQ(report.errors.size(), 2u);
  EXPECT_EQ(report.errors[0].file, out / "1");
  EXPECT_EQ(report.errors[0].message, "The folder " + (out / "1").string() + " cannot be made: Permission denied");
  EXPECT_EQ(report.errors[1].file, out / "2");
  EXPECT_EQ(report.errors[1].message, "The folder " + (out / "2").string() +
                                          " cannot be written: .2.part, left beside it by an earlier run, "
                                          "cannot be removed: Permission denied");
  EXPECT_EQ(report.files_written, 0u);
  // Folder 2 from the previous run is kept whole.
  EXPECT_EQ(ReadAll(out / "2" / "0.bin").size(), 512u + 2 * 48);
}

TEST(ControllerOutput, ControllerFoldersAreRecreatedWithoutFollowingLinks) {
  TempFolder tmp;
  const fs::path outside = tmp.path() / "outside";
  fs::create_directories(outside);
  test::WriteAll(outside / "keep.txt", "keep");
  const fs::path out = tmp.path() / "cn";
  fs::create_directories(out / "1" / "old");
  test::WriteAll(out / "1" / "old" / "stale.bin", "stale");
  // out/1/link and out/2 point outside. The run must remove the links themselves and never delete
  // or write through them.
  fs::create_directory_symlink(outside, out / "1" / "link");
  fs::create_directory_symlink(outside, out / "2");

  OutputJob job = BaseJob(out, false, kRGB);
  job.controllers = {SmallController("TRX-1", 4), SmallController("TRX-1", 4)};
  job.effects = {OutputEffect{{kSmallFrame}}};
  ASSERT_TRUE(WriteControllerFiles(job).ok());
  EXPECT_FALSE(fs::exists(out / "1" / "old"));
  EXPECT_FALSE(fs::exists(out / "1" / "link"));
  EXPECT_FALSE(fs::is_symlink(out / "2"));
  EXPECT_TRUE(fs::exists(out / "2" / "0.bin"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_FALSE(fs::exists(outside / "0.bin"));
}

TEST(ControllerOutput, AnyNumberOfWorkersWritesTheSameFilesAndErrors) {
  const char* models[] = {"TRX-1", "VQ-MOR-B", "VQ-MOR-C", "VQ-MOR-E", "VQ-MOR-EW", "VQ-MOR-D"};
  const std::int32_t ids[] = {4, 13, 200, 156, 152, 1};
  std::vector<std::uint8_t> frame2 = kSmallFrame;
  // The second frame's bytes differ from the first's, so the two effects' files differ.
  for (auto& b : frame2) b = static_cast<std::uint8_t>(b * 3 + 1);
  std::vector<OutputController> controllers;
  // 18 controllers cycle the six models; the three VQ-MOR-D controllers (5, 11, 17) have no
  // layout, leaving 15 with two files each.
  for (int i = 0; i < 18; ++i) controllers.push_back(SmallController(models[i % 6], ids[i % 6]));

  std::vector<std::vector<std::uint8_t>> files[2];
  std::vector<std::string> errors[2];
  // One worker and five must give identical bytes and identical error lines in the same order.
  const unsigned workers[2] = {1, 5};
  for (int run = 0; run < 2; ++run) {
    TempFolder tmp;
    OutputJob job = BaseJob(tmp.path() / "cn", true, kGRB);
    ScriptedRandom random(17);
    job.random = &random;
    job.threads = workers[run];
    job.controllers = controllers;
    job.effects = {OutputEffect{{kSmallFrame, frame2}}, OutputEffect{{frame2}}};
    const OutputReport report = WriteControllerFiles(job);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.files_written, 2u * 15);  // 3 models without layout
    for (int i = 0; i < 18; ++i)
      for (const char* name : {"0.bin", "1.bin"})
        files[run].push_back(ReadAll(job.out_path / std::to_string(i + 1) / name));

    // One planar controller on 6 ports: the same refusal, and nothing written.
    job.controllers[8].port_n = 6;
    const OutputReport refused = WriteControllerFiles(job);
    EXPECT_EQ(refused.files_written, 0u);
    for (const auto& e : refused.errors) errors[run].push_back(std::to_string(e.controller) + ": " + e.message);
  }
  EXPECT_EQ(errors[0].size(), 1u);
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_TRUE(files[0] == files[1]);
}

TEST(ControllerOutput, JobsThatCannotRunThrow) {
  OutputJob job;
  // A default job has no output path and is refused with std::invalid_argument.
  EXPECT_THROW(WriteControllerFiles(job), std::invalid_argument);
  TempFolder tmp;
  job.out_path = tmp.path();
  // An order entry of 4 points past the four channels and is refused the same way.
  job.settings.rgb_ord = {0, 1, 4, 3};
  EXPECT_THROW(WriteControllerFiles(job), std::invalid_argument);
}

}  // namespace
}  // namespace qv
