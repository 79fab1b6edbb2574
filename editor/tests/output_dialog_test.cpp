#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <fstream>
#include <map>

#include "editor/import_dialog.h"
#include "editor/output_dialog.h"
#include "layout_core/frame_store.h"
#include "test_support/layout/dxf_writer.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One controller of `model` with id `id` over two ports of four lamps, and
// two effects: two frames of known colours, and an empty one.
class OutputDialogTest : public EditorTest {
 protected:
  void Load(const std::string& model, std::int32_t id, std::string dxf = {}) {
    if (dxf.empty()) dxf = WriteGridDrawing(folder.root() / "grid.dxf", 2, 4);
    contro_parameters p;
    p.controllerID = id;
    p.t_name = model;
    p.portn = 2;
    p.portmax = 512;
    main().opendxf(dxf, p);
    ASSERT_EQ(main().Document().Controllers.size(), 1u) << prompts.AllMessages().toStdString();
    main().ResetEffectsToOne();
    for (std::uint8_t k = 0; k < 2; ++k) {
      auto frame = std::make_unique<TFrameGraphclass>(k, k * 32, 32);
      for (int i = 0; i < 8; ++i) {
        frame->FrameBuffer()[i * 4 + 2] = static_cast<std::uint8_t>(10 * i + k);  // red
        frame->FrameBuffer()[i * 4 + 3] = 0xFF;
      }
      main().Document().Effects[0]->AppendFrame(std::move(frame));
    }
    main().Document().Effects.push_back(std::make_unique<TFrameGraphManager>());
    prompts.messages.clear();
  }
  TForm10& dialog() { return *Form10; }
  void Show() {
    main().b_outbinout();
    ASSERT_TRUE(dialog().isVisible());
  }
  // OK with the folder choice answered by `chosen`.
  void Ok(const fs::path& chosen) {
    prompts.folders.push_back(QString::fromStdString(chosen.string()));
    dialog().Button1->click();
  }
  fs::path OutRoot() const { return folder.root() / "sd"; }
};

TEST_F(OutputDialogTest, ShowSetsDefaultsAndGammaBarFollows) {
  Start();
  Load("TRX-1", 4);
  Show();
  TForm10& d = dialog();
  EXPECT_EQ(d.windowTitle(), "OUT SD");
  EXPECT_EQ(d.Edit1->text(), "RGB");
  EXPECT_EQ(main().output.color_max, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(d.MaxLabels[0]->text(), "255");
  EXPECT_EQ(d.ColorBoxes[3]->count(), 0);
  EXPECT_DOUBLE_EQ(d.GammaValue(), 1.8);
  EXPECT_EQ(d.BrightnessPct(), 100);
  EXPECT_EQ(d.BrightnessMode(), bmHSV_VScale);

  const struct {
    int position;
    const char* label;
    double gamma;
  } cases[] = {{10, "1", 1.0}, {1, "0.1", 0.1}, {30, "3", 3.0}};
  for (const auto& c : cases) {
    d.TrackBar1->setValue(c.position);
    EXPECT_EQ(d.Label1->text().toStdString(), c.label);
    EXPECT_DOUBLE_EQ(d.GammaValue(), c.gamma);
  }
  d.TrackBar1->setValue(10);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.gamma_table[0][i], i);
  // A maximum of 0 in the plain mode empties that channel's table at once.
  d.MaxBars[1]->setValue(0);
  EXPECT_EQ(main().output.color_max[1], 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.gamma_table[1][i], 0);
}

TEST_F(OutputDialogTest, DriveCurrentModesFollowTheFirstController) {
  const struct {
    std::int32_t id;
    int position;
    std::uint8_t level;
    const char* label;
  } cases[] = {{156, 255, 31, "12.00ma"}, {156, 0, 0, "0.71ma"}, {157, 1, 0, "0.6ma"},
               {157, 3, 2, "0.7ma"},      {157, 255, 127, "7ma"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 1000 + c.position);
    FForms.reset();
    Start();
    Load("VQ-MOR-E", c.id);
    Show();
    // Showing leaves the raw positions in the record.
    EXPECT_EQ(main().output.color_max[0], 255);
    const TGammaTables before = dialog().gamma_table;
    dialog().MaxBars[0]->setValue(c.position == 255 ? 254 : 255);
    dialog().MaxBars[0]->setValue(c.position);
    EXPECT_EQ(main().output.color_max[0], c.level);
    EXPECT_EQ(dialog().MaxLabels[0]->text().toStdString(), c.label);
    EXPECT_EQ(dialog().gamma_table, before);  // not rebuilt in these modes
  }
}

TEST_F(OutputDialogTest, ColourBoxesSwapWholeChannels) {
  Start();
  Load("TRX-1", 4);
  Show();
  TForm10& d = dialog();
  d.ColorBoxes[0]->setCurrentIndex(1);
  d.ColorBoxChange(0);  // the user chose "G" for channel 1
  EXPECT_EQ(d.Edit1->text(), "GRB");
  EXPECT_EQ(main().output.rgb_ord[0], (ord_color{1, "G"}));
  EXPECT_EQ(main().output.rgb_ord[1], (ord_color{0, "R"}));
  EXPECT_EQ(d.ColorBoxes[1]->currentIndex(), 0);
  // Choosing what a box already shows changes nothing; nor does showing again.
  d.ColorBoxChange(2);
  d.hide();
  Show();
  Show();
  EXPECT_EQ(d.Edit1->text(), "GRB");
  EXPECT_EQ(ChannelOrderOf(main().output.rgb_ord), (TChannelOrder{1, 0, 2, 3}));
}

TEST_F(OutputDialogTest, OkWritesEveryEffectIntoNumberedFolders) {
  Start();
  Load("TRX-1", 4);
  main().z_path = "cn";
  Show();
  dialog().TrackBar1->setValue(10);
  const fs::path out = OutRoot() / "cn";
  fs::create_directories(out / "1");
  { std::ofstream(out / "keep.txt") << "x"; }
  { std::ofstream(out / "1" / "old.bin") << "x"; }
  prompts.yesNo.push_back(false);  // keep the existing folder
  Ok(OutRoot());

  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].toStdString(), "提示|cn文件夹存在是否删除?");
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().toStdString(),
            "OUT OK\n" + out.string() + " 中的文件夹，按控制器顺序编号：\n1: 控制器 1, C1, TRX-1")
      << prompts.AllMessages().toStdString();
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_EQ(dialog().out_path.toStdString(), out.generic_string());
  EXPECT_TRUE(fs::exists(out / "keep.txt"));
  EXPECT_FALSE(fs::exists(out / "1" / "old.bin"));  // the controller's folder is made anew
  const auto first = ReadAll(out / "1" / "0.bin");
  ASSERT_GT(first.size(), 512u);
  EXPECT_EQ(ReadAll(out / "1" / "1.bin").size(), 512u);  // the empty effect: header only
  EXPECT_FALSE(fs::exists(out / "1" / "2.bin"));

  // Yes deletes the folder first; the next choice starts at the last one.
  prompts.yesNo.push_back(true);
  Show();
  Ok(OutRoot());
  EXPECT_FALSE(fs::exists(out / "keep.txt"));
  EXPECT_TRUE(fs::exists(out / "1" / "0.bin"));
  ASSERT_EQ(prompts.folderStarts.size(), 2u);
  EXPECT_EQ(prompts.folderStarts[1].toStdString(), OutRoot().string());
  EXPECT_EQ(ReadAll(out / "1" / "0.bin").size(), first.size());

  // The "PWM~" box reaches the writer: every data byte inverted.
  prompts.yesNo.push_back(true);
  Show();
  dialog().CheckBox1->setChecked(true);
  Ok(OutRoot());
  const auto inverted = ReadAll(out / "1" / "0.bin");
  ASSERT_EQ(inverted.size(), first.size());
  bool anyLit = false;
  for (std::size_t i = 512; i < first.size(); ++i) {
    ASSERT_EQ(inverted[i], 255 - first[i]) << i;
    anyLit = anyLit || first[i] != 0;
  }
  EXPECT_TRUE(anyLit);
}

// The lines of the closing message.
QStringList Lines(const QString& message) { return message.split(QLatin1Char('\n')); }

// "No" keeps what an earlier run for more controllers wrote: the message
// names those folders, in the user's language, and never says "OUT OK".
TEST_F(OutputDialogTest, FoldersOfAnEarlierRunAreNamedAndNeverOk) {
  struct Case {
    bool english;
    const char* head;
    const char* line;
  } const cases[] = {
      {false, "SD 文件已写入，但该文件夹还不能直接复制到卡上。",
       "这些文件夹里是以前输出的文件，不属于本图纸：2, 3, 10。复制到卡上之前请删除它们，或重新输出并选择“是”以替换整个"
       "文件夹。"},
      {true, "The SD files were written, but the folder is not ready for the cards.",
       "These folders hold files of an earlier run, not of this drawing: 2, 3, 10. Remove them, or write again and "
       "answer Yes to replace the whole folder, before copying it to the cards."},
  };
  const fs::path out = OutRoot() / "cn";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    FForms.reset();
    Start();
    if (c.english) main().MenuItem20Click();
    Load("TRX-1", 4);  // one controller
    main().z_path = "cn";
    fs::remove_all(out);
    for (const char* n : {"1", "2", "3", "10"}) {
      fs::create_directories(out / n);
      std::ofstream(out / n / "0.bin") << "old";
    }
    // Not names a run writes.
    for (const char* n : {"02", "notes"}) fs::create_directories(out / n);
    Show();
    prompts.yesNo = {false};
    Ok(OutRoot());
    ASSERT_FALSE(prompts.messages.empty());
    const QStringList lines = Lines(prompts.messages.back());
    EXPECT_EQ(lines[0].toStdString(), c.head);
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << prompts.messages.back().toStdString();
    EXPECT_FALSE(prompts.messages.back().contains(QStringLiteral("OUT OK")));
    EXPECT_EQ(ReadAll(out / "3" / "0.bin").size(), 3u);  // left as it was

    // Yes replaces the whole folder: then it is ready.
    prompts.yesNo = {true};
    Show();
    Ok(OutRoot());
    EXPECT_TRUE(prompts.messages.back().startsWith(QStringLiteral("OUT OK"))) << prompts.messages.back().toStdString();
    EXPECT_FALSE(fs::exists(out / "3"));
  }
}

// Lamps under labels of the wrong form are on no port: the controller's
// folder gets files without lamp data, and the message says which.
TEST_F(OutputDialogTest, FoldersWithoutLampDataAreNamed) {
  qv::testing::DxfWriter w;
  for (int k = 0; k < 2; ++k) {
    const double y = 20.0 * k;
    w.Text(-10, y, "C1P" + std::to_string(k + 1));
    w.Line(-10, y, 0, y);
    for (int i = 0; i < 3; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i + 1 < 3) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  const fs::path dxf = w.WriteTo(folder.root() / "wrong.dxf");
  Start();
  Load("TRX-1", 4, dxf.string());
  main().z_path = "cn";
  Show();
  Ok(OutRoot());
  ASSERT_FALSE(prompts.messages.empty());
  const QStringList lines = Lines(prompts.messages.back());
  EXPECT_FALSE(prompts.messages.back().startsWith(QStringLiteral("OUT OK")));
  EXPECT_TRUE(lines.contains(QStringLiteral("这些文件夹没有灯具数据：1。"))) << prompts.messages.back().toStdString();
}

TEST_F(OutputDialogTest, RefusalsWriteNothingAndNeverSayOk) {
  Start();
  Load("TRX-1", 4);
  Show();

  // Cancelling the folder choice stops the output.
  main().z_path = "cn";
  prompts.folders.push_back(QString());
  dialog().Button1->click();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_FALSE(fs::exists(OutRoot()));

  // The profile's folder name must be one plain component.
  for (const char* bad : {"..", "a/b", ""}) {
    prompts.messages.clear();
    main().z_path = bad;
    Ok(OutRoot());
    ASSERT_EQ(prompts.messages.size(), 1u) << bad;
    EXPECT_NE(prompts.messages[0], "OUT OK");
  }
  EXPECT_FALSE(fs::exists(OutRoot()));

  // A planar model needs eight ports: its controller's error is reported.
  FForms.reset();
  Start();
  Load("VQ-MOR-C", 200);
  main().z_path = "cn";
  Show();
  Ok(OutRoot());
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_TRUE(prompts.messages.back().startsWith(QStringLiteral("没有写入任何文件"))) << prompts.AllMessages().toStdString();
  EXPECT_TRUE(dialog().isVisible());
  EXPECT_FALSE(dialog().LastReport().ok());
}

// Every model of the shipped catalogue, chosen in the import dialog with its
// default chip, goes through the output: the five with a file layout write
// the lit first lamp where their layout puts it, the others an empty folder,
// and the closing message says so instead of "OUT OK".
TEST_F(OutputDialogTest, EveryShippedModelImportsAndWritesItsFiles) {
  enum Layout { Empty, Sequential, Planar, PlanarReversed };
  const std::map<std::string, Layout> layouts = {
      {"TRX-1", Sequential}, {"VQ-MOR-B", Sequential},   {"VQ-MOR-C", Planar},    {"VQ-MOR-E", PlanarReversed},
      {"VQ-MOR-EW", PlanarReversed}, {"VQ-MOR-BX", Empty}, {"VQ-MOR-D", Empty}, {"VQ-KEL-A", Empty}};
  Start();
  const std::string dxf = WriteGridDrawing(folder.root() / "grid.dxf", 2, 4);
  main().z_path = "cn";
  TForm4& import = *Form4;
  ASSERT_EQ(import.cbb1->count(), static_cast<int>(layouts.size()));
  for (int i = 0; i < import.cbb1->count(); ++i) {
    const std::string model = import.cbb1->itemText(i).toStdString();
    SCOPED_TRACE(model);
    ASSERT_EQ(layouts.count(model), 1u);
    prompts.messages.clear();
    import.cbb1->setCurrentIndex(i);
    import.cbb1Change();
    prompts.files.push_back(QString::fromStdString(dxf));
    import.f4_b1Click();
    import.edt1->setText(QString::fromStdString((folder.root() / "work" / "show.vq").string()));
    prompts.saveAnswers = {SaveAnswer::Discard};  // the model before is not saved
    import.f4_b4Click();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
    ASSERT_EQ(main().Document().Controllers.size(), 1u);
    const TController_Class& c = *main().Document().Controllers[0];
    EXPECT_EQ(c.t_name, model);

    // One frame: the first lamp full red, the others dim.
    auto frame = std::make_unique<TFrameGraphclass>(0, 0, 32);
    for (int k = 0; k < 8; ++k) frame->FrameBuffer()[k * 4 + 2] = k == 0 ? 255 : 7;
    main().Document().Effects[0]->AppendFrame(std::move(frame));
    Show();
    Ok(OutRoot() / model);
    ASSERT_FALSE(prompts.messages.empty());
    const QString closing = prompts.messages.back();

    const fs::path controllerFolder = OutRoot() / model / "cn" / "1";
    ASSERT_TRUE(fs::is_directory(controllerFolder));
    const Layout layout = layouts.at(model);
    if (layout == Empty) {
      EXPECT_TRUE(closing.startsWith(QString::fromStdString(
          "没有写入任何SD卡文件。\n" + model + " 不生成SD卡文件；这些文件夹保持为空： 1 (C1).\n")))
          << closing.toStdString();
      EXPECT_TRUE(fs::is_empty(controllerFolder));
      continue;
    }
    EXPECT_TRUE(closing.startsWith("OUT OK\n")) << closing.toStdString();
    const auto bytes = ReadAll(controllerFolder / "0.bin");
    const std::size_t block = static_cast<std::size_t>(c.port_nmax_t) * c.port_n * 3;
    ASSERT_EQ(bytes.size(), 512 + block);
    const std::size_t first = layout == PlanarReversed ? static_cast<std::size_t>(c.port_n - 1) : 0;
    EXPECT_EQ(bytes[512 + first], 255);
  }
}

// The folders are numbered in the controllers' order (C3 before C7, with no
// folder 3 or 7), the message says which controller went where, and lamps on
// no port are named instead of vanishing from the output unnoticed.
TEST_F(OutputDialogTest, FoldersFollowTheControllersOrderAndLampsOnNoPortAreNamed) {
  Start();
  qv::testing::DxfWriter w;
  const struct {
    const char* label;
    int lamps;
  } ports[] = {{"C7-P1", 3}, {"C3-P1", 2}, {"C3-P9", 4}};  // the model has 8 ports
  for (int k = 0; k < 3; ++k) {
    const double y = 20.0 * k;
    w.Text(-10, y, ports[k].label);
    w.Line(-10, y, 0, y);
    for (int i = 0; i < ports[k].lamps; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i + 1 < ports[k].lamps) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  const fs::path dxf = w.WriteTo(folder.root() / "two.dxf");
  TForm4& import = *Form4;
  ASSERT_EQ(import.cbb1->currentText(), "TRX-1");
  prompts.files.push_back(QString::fromStdString(dxf.string()));
  import.f4_b1->click();
  import.edt1->setText(QString::fromStdString((folder.root() / "work" / "show.vq").string()));
  import.f4_b4->click();
  ASSERT_EQ(main().Document().Controllers.size(), 2u) << prompts.AllMessages().toStdString();
  main().Document().Effects[0]->AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 9 * 4));
  main().z_path = "cn";
  prompts.messages.clear();
  Show();
  Ok(OutRoot());

  const fs::path out = OutRoot() / "cn";
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(prompts.messages[0].toStdString(),
            "并非每个灯具都在SD卡文件中。\n"
            "4 个灯具不在任何控制器的端口上，不在任何文件中：4 个在 \"C3-P9\" 上。视图中以橙色圆环显示。\n" +
                out.string() + " 中的文件夹，按控制器顺序编号：\n"
            "1: 控制器 1, C3, TRX-1\n"
            "2: 控制器 2, C7, TRX-1");
  EXPECT_TRUE(fs::exists(out / "1" / "0.bin"));
  EXPECT_TRUE(fs::exists(out / "2" / "0.bin"));
  EXPECT_FALSE(fs::exists(out / "3"));
}

// The import and the output's closing note count the same lamps on no port
// (those of a wrong-form label and one no wire reaches) and say where each
// is, in the language chosen from the menu.
struct NoPortCase {
  const char* name;
  bool english;
  const char* importText;
  const char* outputText;
};

class NoPortLampsTest : public OutputDialogTest, public ::testing::WithParamInterface<NoPortCase> {};

TEST_P(NoPortLampsTest, ImportAndOutputNameTheSameLampsOnNoPort) {
  const NoPortCase& c = GetParam();
  Start();
  if (c.english) main().MenuItem20->trigger();
  prompts.messages.clear();
  qv::testing::DxfWriter w;
  const struct {
    const char* label;
    int lamps;
  } ports[] = {{"C1-P1", 3}, {"C2-P1", 2}, {"C1P1", 3}};
  for (int k = 0; k < 3; ++k) {
    const double y = 20.0 * k;
    w.Text(-10, y, ports[k].label);
    w.Line(-10, y, 0, y);
    for (int i = 0; i < ports[k].lamps; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i + 1 < ports[k].lamps) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  w.Circle(60.5, 40, 3, 1);  // no wire reaches it
  TForm4& import = *Form4;
  prompts.files.push_back(QString::fromStdString(w.WriteTo(folder.root() / "astray.dxf").string()));
  import.f4_b1->click();
  import.edt1->setText(QString::fromStdString((folder.root() / "work" / "show.vq").string()));
  import.f4_b4->click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  const std::string imported = prompts.messages[0].toStdString();
  EXPECT_NE(imported.find(c.importText), std::string::npos) << imported;

  main().Document().Effects[0]->AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 8 * 4));
  main().z_path = "cn";
  prompts.messages.clear();
  Show();
  Ok(OutRoot());
  ASSERT_FALSE(prompts.messages.empty());
  const std::string closing = prompts.messages.back().toStdString();
  EXPECT_NE(closing.find(c.outputText), std::string::npos) << closing;
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, NoPortLampsTest,
    ::testing::Values(
        NoPortCase{"Chinese", false,
                   "有 4 个灯具不在任何端口上，不会写入SD卡：3 个在 \"C1P1\" 上；1 "
                   "个没有从端口标签出发的线连到，位于图纸中 (60.5, 40)。视图中以橙色圆环显示。",
                   "4 个灯具不在任何控制器的端口上，不在任何文件中：3 个在 \"C1P1\" 上；1 "
                   "个没有从端口标签出发的线连到，位于图纸中 (60.5, 40)。视图中以橙色圆环显示。"},
        NoPortCase{"English", true,
                   "4 lamps are on no port and will not be written to the SD card: 3 on \"C1P1\"; 1 on no wire "
                   "from a port label, at (60.5, 40) in the drawing. The view shows them as orange rings.",
                   "4 lamps lie on no controller's port and are in no file: 3 on \"C1P1\"; 1 on no wire from a "
                   "port label, at (60.5, 40) in the drawing. The view shows them as orange rings."}),
    [](const ::testing::TestParamInfo<NoPortCase>& info) { return std::string(info.param.name); });

// A failed run names each folder once, with the cause.
TEST_F(OutputDialogTest, FailureNamesEachFolderOnce) {
  Start();
  Load("TRX-1", 4);
  main().z_path = "cn";
  fs::create_directories(OutRoot());
  { std::ofstream(OutRoot() / "cn") << "a file where the output folder goes"; }
  Show();
  prompts.yesNo.push_back(false);  // keep what is there
  Ok(OutRoot());
  ASSERT_FALSE(prompts.messages.empty());
  const std::string text = prompts.messages.back().toStdString();
  const std::string folder1 = (OutRoot() / "cn" / "1").string();
  EXPECT_TRUE(text.starts_with("没有写入任何文件")) << text;
  const auto first = text.find(folder1);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(folder1, first + 1), std::string::npos) << text;
  // The cause in the user's language; the system's own wording of it stays.
  EXPECT_NE(text.find("无法创建文件夹 " + folder1 + "：Not a directory"), std::string::npos) << text;
  EXPECT_TRUE(dialog().isVisible());
}

TEST_F(OutputDialogTest, NoControllersAndRunningCaptureBlockTheOutput) {
  Start();
  main().z_path = "cn";
  Show();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "List index out of bounds (0)");
  Ok(OutRoot());
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("没有可输出的控制器。"));
  EXPECT_TRUE(prompts.folderStarts.empty());
  EXPECT_FALSE(fs::exists(OutRoot()));

  main().SetVideoCaptureRunning(true);
  EXPECT_FALSE(dialog().Button1->isEnabled());
  main().SetVideoCaptureRunning(false);
  EXPECT_TRUE(dialog().Button1->isEnabled());
}

}  // namespace
}  // namespace qv::test
