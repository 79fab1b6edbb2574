#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/import_dialog.h"
#include "editor/output_dialog.h"
#include "editor/video_capture_dialog.h"
#include "layout_core/ini_file_manager.h"
#include "support/editor_fixture.h"
#include "test_support/layout/dxf_writer.h"

namespace qv::test {
namespace {

// The language chosen in the language menu, and the column of the table
// below that holds its texts.
struct Language {
  const char* name;
  // Chosen one after the other, so the last one is a real switch.
  std::vector<QAction* TForm1::*> menu;
  bool english;
  friend void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }
};

class MessageLanguageTest : public EditorTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    Start();
    for (QAction* TForm1::*item : GetParam().menu) (main().*item)->trigger();
    prompts.messages.clear();
  }
  // The one message a step showed.
  QString Said(const std::function<void()>& step) {
    prompts.messages.clear();
    step();
    EXPECT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
    return prompts.messages.empty() ? QString() : prompts.messages.back();
  }
  void Import(const std::string& drawing) {
    prompts.files.push_back(QString::fromStdString(drawing));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString((folder.root() / "show.vq").string()));
    Form4->f4_b4->click();
  }
};

// The texts the program words itself follow the language menu: each road
// below shows its text in the chosen language.
TEST_P(MessageLanguageTest, MessagesFollowTheLanguageMenu) {
  const bool en = GetParam().english;
  // One lamp of the drawing hangs on no wire and one text is no port label.
  qv::testing::DxfWriter w;
  w.Text(-10, 0, "C1-P1").Line(-10, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    w.Circle(10.0 * i, 0, 3, 1);
    if (i < 2) w.Line(10.0 * i, 0, 10.0 * (i + 1), 0);
  }
  w.Circle(0, 40, 3, 1);
  w.Text(50, 50, "C1P2");
  const std::string drawing = w.WriteTo(folder.root() / "stray.dxf").string();
  const auto broken = folder.root() / "broken.json";
  std::ofstream(broken) << "no json";

  struct Road {
    const char* name;
    std::function<QString()> shown;
    QString english;
    QString chinese;
  } roads[] = {
      {"writing files without controllers", [&] { return Said([] { Form10->Button1->click(); }); },
       QStringLiteral("There are no controllers to write."), QStringLiteral("没有可输出的控制器。")},
      {"importing without a drawing",
       [&] {
         return Said([] {
           Form4->Edit1->clear();
           Form4->f4_b4->click();
         });
       },
       QStringLiteral("Please choose a DXF file."), QStringLiteral("请选择DXF 文件")},
      {"the note on a model without SD files",
       [&] {
         Form4->show();
         Form4->cbb1->setCurrentIndex(Form4->cbb1->findText(QStringLiteral("VQ-MOR-BX")));
         const QString note = Form4->findChild<QLabel*>(QStringLiteral("NoSdFilesNote"))->text();
         Form4->hide();
         return note;
       },
       QStringLiteral("This model writes no SD files: its controllers' folders stay empty."),
       QStringLiteral("此型号不生成SD卡文件：其控制器的文件夹保持为空。")},
      {"an import that leaves a lamp off the ports", [&] { return Said([&] { Import(drawing); }); },
       QStringLiteral("The drawing has 1 text that is no port label: \"C1P2\". The lamps wired to it are on "
                      "controller 0, port 0. A port label reads \"C1-P1\": C, the controller number, -P, the port "
                      "number.\n\n1 lamp is on no port and will not be written to the SD card: no wire from a port "
                      "label reaches it, or its label is no port label or names a port the controller model does "
                      "not have. A label sits on the start of its wire."),
       QStringLiteral("图纸中有 1 个文字不是端口标签：\"C1P2\"。连到它的灯具在控制器 0、端口 0 上。端口标签写作 "
                      "\"C1-P1\"：C 加控制器号，-P 加端口号。\n\n有 1 个灯具不在任何端口上，不会写入SD卡：没有从端口"
                      "标签出发的线连到它，或它的标签不是端口标签，或指向控制器型号没有的端口。标签应放在线的起点。")},
      {"an output folder name with a separator",
       [&] {
         main().z_path = "a/b";
         prompts.folders.push_back(QString::fromStdString(folder.root().string()));
         return Said([] { Form10->Button1->click(); });
       },
       QStringLiteral("The output folder name \"a/b\" must be a single folder name without separators."),
       QStringLiteral("输出文件夹名称 \"a/b\" 必须是单个文件夹名，不能含分隔符。")},
      {"a broken base picture configuration",
       [&] {
         return Said([&] {
           prompts.files.push_back(QString::fromStdString(broken.string()));
           ffplayer_control->ffplayer_b4->click();
         });
       },
       QStringLiteral("Invalid JSON data"), QStringLiteral("无效的 JSON 数据")},
      {"playing without an effect",
       [&] {
         main().Document().Effects.clear();
         return Said([&] { main().Button3->click(); });
       },
       QStringLiteral("No effect is selected. Import a drawing or open a project first."),
       QStringLiteral("没有选中的效果。请先导入图纸或打开项目。")},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.shown(), en ? r.english : r.chinese);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageLanguageTest,
                         ::testing::Values(Language{"English", {&TForm1::MenuItem20}, true},
                                           Language{"Chinese", {&TForm1::MenuItem20, &TForm1::MenuItem19}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A message worded in one language file and missing from the other would
// show its built-in English in that language; and a placeholder one side
// lacks would drop a number or a name from the text.
TEST_F(EditorTest, EveryMessageIsInBothLanguageFilesWithTheSamePlaceholders) {
  const auto dir = folder.system() / "Languages";
  TIniFileManager en, cn;
  ASSERT_TRUE(en.LoadFromFile((dir / "en.ini").string())) << en.LastError();
  ASSERT_TRUE(cn.LoadFromFile((dir / "cn.ini").string())) << cn.LastError();
  auto messages = [](TIniFileManager& ini) {
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    std::set<std::string> out;
    for (const std::string& s : sections)
      if (s.rfind("msg_", 0) == 0) out.insert(s);
    return out;
  };
  const std::set<std::string> names = messages(en);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names, messages(cn));
  auto placeholders = [](const std::string& text) {
    std::set<QString> out;
    auto it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(QString::fromStdString(text));
    while (it.hasNext()) out.insert(it.next().captured());
    return out;
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string e = en.ReadString(name, "lg", "");
    const std::string c = cn.ReadString(name, "lg", "");
    EXPECT_FALSE(e.empty());
    EXPECT_FALSE(c.empty());
    EXPECT_EQ(placeholders(e), placeholders(c));
  }
}

}  // namespace
}  // namespace qv::test
