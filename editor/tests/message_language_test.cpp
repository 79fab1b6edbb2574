/*
 * Checks that the texts the editor words itself appear in the language chosen from the language
 * menu: messages, notes, field hints, questions, question-box buttons and details reported by the
 * layers below the forms. Each parameterised test starts the editor through the fixture and
 * triggers the menu actions of one Language. It then walks a table of roads, each driving the
 * forms into one situation and returning the text shown, which is compared with the English or the
 * Chinese column. Roads run in table order on one editor, so each starts from the document, folder
 * name and prompt queues the earlier ones left. A last test checks that both language files define
 * the same msg_ sections with the same placeholders.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "animation_output/vqmor_firmware.h"
#include "editor/effect_editor_form.h"
#include "editor/import_dialog.h"
#include "editor/language_files.h"
#include "editor/output_dialog.h"
#include "editor/product_dialog.h"
#include "editor/user_prompts.h"
#include "editor/video_capture_dialog.h"
#include "editor/visual_style.h"
#include "layout_core/ini_file_manager.h"
#include "support/editor_fixture.h"
#include "support/real_box_answer.h"
#include "test_support/layout/dxf_writer.h"

namespace qv::test {
namespace {

// The language chosen in the language menu, and the column of the table
// below that holds its texts.
struct Language {
  // Also names the instantiated tests, through PrintTo below and kLanguageName.
  const char* name;
  // Chosen one after the other, so the last one is a real switch.
  std::vector<QAction* TForm1::*> menu;
  // Chooses the column of each road table the test expects: true the English texts, false the
  // Chinese ones.
  bool english;
  friend void PrintTo(const Language& l, std::ostream* os) { *os << l.name; }
};

class MessageLanguageTest : public EditorTest, public ::testing::WithParamInterface<Language> {
 protected:
  // Start() must come first, since the menu actions are members of the window it creates; clearing
  // the messages afterwards keeps anything shown while starting or switching out of the first
  // road's count.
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
    // The queued name answers the file choice f4_b1Click asks; the project path is then typed into
    // the field and f4_b4 runs the import.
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
  // Label C1-P1 with its wire from the label to the first lamp; the lamps at x = 0, 10 and 20 are
  // chained by two wires (i < 2), so all three are on the port.
  w.Text(-10, 0, "C1-P1").Line(-10, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    w.Circle(10.0 * i, 0, 3, 1);
    if (i < 2) w.Line(10.0 * i, 0, 10.0 * (i + 1), 0);
  }
  // A lamp no wire touches: the one lamp on no port that the import and closing-note roads report
  // at (0, 40).
  w.Circle(0, 40, 3, 1);
  // Lacks the dash of the C1-P1 form, so it is the one text the import names as no port label.
  w.Text(50, 50, "C1P2");
  const std::string drawing = w.WriteTo(folder.root() / "stray.dxf").string();
  const auto broken = folder.root() / "broken.json";
  // Not JSON, for the base picture configuration road.
  std::ofstream(broken) << "no json";
  const auto out = folder.root() / "out";
  std::filesystem::create_directories(out);
  // A folder no earlier road writes into, for the closing-note road.
  const auto fresh = folder.root() / "fresh";
  std::filesystem::create_directories(fresh);
  // A file where the output folder's parent should be.
  const auto blocker = folder.root() / "blocker";
  // A file, not a folder, so blocker/x/show cannot be made; the system's own "Not a directory"
  // stays untranslated in both columns.
  std::ofstream(blocker) << "a file";
  // generic_u16string gives forward slashes and keeps non-ASCII characters, the form in which the
  // expected folder names of the output-run roads are built.
  auto FolderOf = [](const std::filesystem::path& p) { return QString::fromStdU16String(p.generic_u16string()); };

  // A road: a name for SCOPED_TRACE, a lambda that drives the forms and returns the text shown,
  // and the text expected in each language.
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
           // An empty drawing field when OK is pressed leaves the import without a drawing.
           Form4->Edit1->clear();
           Form4->f4_b4->click();
         });
       },
       QStringLiteral("Please choose a DXF file."), QStringLiteral("请选择DXF 文件")},
      {"the note on a model without SD files",
       [&] {
         Form4->show();
         // Choosing VQ-MOR-BX in the model box brings up the note, found by its object name;
         // hiding the dialog afterwards lets later roads start with it closed.
         Form4->cbb1->setCurrentIndex(Form4->cbb1->findText(QStringLiteral("VQ-MOR-BX")));
         const QString note = Form4->findChild<QLabel*>(QStringLiteral("NoSdFilesNote"))->text();
         Form4->hide();
         return note;
       },
       QStringLiteral("This model writes no SD files: its controllers' folders stay empty."),
       QStringLiteral("此型号不生成SD卡文件：其控制器的文件夹保持为空。")},
      {"the hint in the project field while no project file is open",
       [&] {
         main().i_dxf->click();
         // Whether the field holds the hint as text or shows it as placeholder, the road expects
         // the same hint.
         const QString shown = Form4->edt1->text().isEmpty() ? Form4->edt1->placeholderText() : Form4->edt1->text();
         Form4->hide();
         return shown;
       },
       QStringLiteral("No project file yet: it is named when first saved"),
       QStringLiteral("尚无项目文件：首次保存时命名")},
      {"an import that leaves a lamp off the ports", [&] { return Said([&] { Import(drawing); }); },
       QStringLiteral("The drawing has 1 text that is no port label: \"C1P2\". The lamps wired to it are on "
                      "controller 0, port 0. A port label reads \"C1-P1\": C, the controller number, -P, the port "
                      "number.\n\n1 lamp is on no port and will not be written to the SD card: 1 on no wire from a port "
                      "label, at (0, 40) in the drawing. The view shows it as an orange ring. No wire from a port "
                      "label reaches it, or its label is no port label or names a port the controller model does "
                      "not have. A label sits on the start of its wire."),
       QStringLiteral("图纸中有 1 个文字不是端口标签：\"C1P2\"。连到它的灯具在控制器 0、端口 0 上。端口标签写作 "
                      "\"C1-P1\"：C 加控制器号，-P 加端口号。\n\n有 1 个灯具不在任何端口上，不会写入SD卡：1 个没有从端口"
                      "标签出发的线连到，位于图纸中 (0, 40)。视图中以橙色圆环显示。没有从端口标签出发的线连到它，或它的"
                      "标签不是端口标签，或指向控制器型号没有的端口。标签应放在线的起点。")},
      {"the question before an import removes the program's empty folders",
       [&] {
         const auto show = folder.root() / "show";
         // mov/Effect1 is empty and removable; mov/Effect2 holds notes.txt, so it and its parent
         // mov are named as staying.
         std::filesystem::create_directories(show / "mov" / "Effect1");
         folder.Write(std::filesystem::path("show") / "mov" / "Effect2" / "notes.txt", "mine");
         prompts.questions.clear();
         // Discard answers the save question about the earlier import's unsaved result; false
         // answers the folder question, so nothing is removed.
         prompts.saveAnswers = {SaveAnswer::Discard};
         prompts.yesNo = {false};
         Import(drawing);
         return prompts.questions.empty() ? QString() : prompts.questions.back();
       },
       QStringLiteral("Prompt|The folder %1 exists. Delete it?\nYes removes only the program's own folders that are "
                      "empty: mov/Effect1.\nThese stay, as they hold other files: mov/Effect2, mov. The drawing and "
                      "every other file stay too.")
           .arg(QString::fromStdString((folder.root() / "show").string())),
       QStringLiteral("提示|%1文件夹存在是否删除?\n选“是”只删除本程序建立的空文件夹：mov/Effect1。\n以下文件夹中有其他"
                      "文件，保留：mov/Effect2, mov。图纸和其他所有文件也都保留。")
           .arg(QString::fromStdString((folder.root() / "show").string()))},
      {"an output folder name with a separator",
       [&] {
         // A name with a separator; the queued folder answers the folder choice, and the refusal
         // of the name must be the one message.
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
      // The output run's own check, told by the layer below the dialog.
      {"a VQ-MOR-C controller with other than 8 ports",
       [&] {
         // Restores a plain folder name after the a/b road; the last output road's expected path
         // blocker/x/show depends on it too.
         main().z_path = "show";
         // As a hand-edited project holds it.
         for (auto& c : main().Document().Controllers) c->t_name = "VQ-MOR-C";
         // Only the first controller gets 5 ports; the message counts from one, calling it
         // Controller 1, and names its folder out/show/1.
         main().Document().Controllers.at(0)->port_n = 5;
         prompts.folders.push_back(QString::fromStdString(out.string()));
         return Said([] { Form10->Button1->click(); });
       },
       QStringLiteral("No files were written; the output folder keeps what it held before.\n%1: Controller 1 "
                      "(VQ-MOR-C) has 5 ports; the files of this model are laid out for 8 ports.")
           .arg(FolderOf(out / "show" / "1")),
       QStringLiteral("没有写入任何文件；输出文件夹保持原样。\n%1: 控制器 1（VQ-MOR-C） 有 5 个端口；此型号的文件按 8 "
                      "个端口排列。")
           .arg(FolderOf(out / "show" / "1"))},
      {"the closing note of a run for a model without SD files",
       [&] {
         // Every controller becomes the model without SD files, with the port count back at 8
         // after the 5 the road before left.
         for (auto& c : main().Document().Controllers) {
           c->t_name = "VQ-MOR-BX";
           c->port_n = 8;
         }
         prompts.folders.push_back(QString::fromStdString(fresh.string()));
         return Said([] { Form10->Button1->click(); });
       },
       QStringLiteral("No SD files were written.\nVQ-MOR-BX writes no SD files; these folders stay empty: 1, 2 (C1).\n"
                      "1 lamp lies on no controller's port and is in no file: 1 on no wire from a port label, at "
                      "(0, 40) in the drawing. The view shows it as an orange ring.\n"
                      "Folders in %1, numbered in the controllers' order:\n1: controller 1, VQ-MOR-BX\n"
                      "2: controller 2, C1, VQ-MOR-BX")
           .arg(QString::fromStdString((fresh / "show").string())),
       QStringLiteral("没有写入任何SD卡文件。\nVQ-MOR-BX 不生成SD卡文件；这些文件夹保持为空： 1, 2 (C1).\n"
                      "1 个灯具不在任何控制器的端口上，不在任何文件中：1 个没有从端口标签出发的线连到，位于图纸中 "
                      "(0, 40)。视图中以橙色圆环显示。\n"
                      "%1 中的文件夹，按控制器顺序编号：\n1: 控制器 1, VQ-MOR-BX\n2: 控制器 2, C1, VQ-MOR-BX")
           .arg(QString::fromStdString((fresh / "show").string()))},
      {"an output folder that cannot be made",
       [&] {
         // The chosen folder lies under the file blocker, so the run's folder blocker/x/show
         // cannot be made.
         prompts.folders.push_back(QString::fromStdString((blocker / "x").string()));
         return Said([] { Form10->Button1->click(); });
       },
       QStringLiteral("The folder %1 cannot be made: Not a directory").arg(FolderOf(blocker / "x" / "show")),
       QStringLiteral("无法创建文件夹 %1：Not a directory").arg(FolderOf(blocker / "x" / "show"))},
      {"playing without an effect",
       [&] {
         // With the effects cleared there is nothing to play; any road after it would find no
         // effects, so it comes last.
         main().Document().Effects.clear();
         return Said([&] { main().Button3->click(); });
       },
       QStringLiteral("No effect is selected. Import a drawing or open a project first."),
       QStringLiteral("没有选中的效果。请先导入图纸或打开项目。")},
  };
  // Array order is the order of the roads' side effects; comparing std::string values prints both
  // texts when they differ.
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.shown().toStdString(), (en ? r.english : r.chinese).toStdString());
  }
}

// The program started with a firmware file damaged by hand.
class DetailLanguageTest : public MessageLanguageTest {
 protected:
  void SetUp() override {
    // The firmware file must hold "{}" before the base SetUp starts the program, so the program
    // starts with the damaged file in place; the firmware road expects the missing signature to be
    // reported.
    folder.Write(std::filesystem::path("system") / kVqmorFirmwareFile, "{}");
    MessageLanguageTest::SetUp();
  }
  std::string Path(const char* name) const { return (folder.root() / name).string(); }
  // Queues the file for the open choice and presses Load; returns the one message that follows.
  QString Opened(const char* name) {
    return Said([&] {
      prompts.files.push_back(QString::fromStdString(Path(name)));
      main().b_Load->click();
    });
  }
};

// What the layers below the forms report (a refused project, a damaged
// palette or firmware file) reaches the user in the chosen language, the
// values it names included.
TEST_P(DetailLanguageTest, DetailTextsFromBelowFollowTheLanguageMenu) {
  const bool en = GetParam().english;
  // Each project fails one check: not JSON, no Graphs array, Graphs with no effect, and a node
  // whose X is text.
  folder.Write("not_json.vq", "{oops");
  folder.Write("no_graphs.vq", R"({"Contros":[],"IndexMap":[],"Canvas":{}})");
  folder.Write("no_effect.vq", R"({"Graphs":[],"Contros":[],"IndexMap":[],"Canvas":{}})");
  folder.Write("text_x.vq", R"({"Graphs":[{"Nodes":[{"X":"abc"}],"Edges":[]}],"Contros":[],"IndexMap":[],"Canvas":{}})");
  // The length is given so the zero bytes inside stay in the file: twelve bytes in all.
  folder.Write("damaged.cli", std::string("\x03\0\0\0\x01\x01\x01\x01\x02\x02\x02\x02", 12));
  // Left out of the language columns: both expected texts start with this prefix and only the
  // detail after it is translated.
  const QString failed = QStringLiteral("Failed to load.: ");
  auto file = [&](const char* name) { return QString::fromStdString(Path(name)); };
  const QString firmware = QString::fromStdString((folder.system() / kVqmorFirmwareFile).string());

  struct Road {
    const char* name;
    std::function<QString()> shown;
    QString english;
    QString chinese;
  } roads[] = {
      {"a project that is no JSON", [&] { return Opened("not_json.vq"); },
       failed + file("not_json.vq") + QStringLiteral(": Invalid JSON data"),
       failed + file("not_json.vq") + QStringLiteral(": 无效的 JSON 数据")},
      {"a project without its chains", [&] { return Opened("no_graphs.vq"); },
       failed + file("no_graphs.vq") + QStringLiteral(": The project has no \"Graphs\" array"),
       failed + file("no_graphs.vq") + QStringLiteral(": 项目缺少 \"Graphs\" 数组")},
      {"a project without effects", [&] { return Opened("no_effect.vq"); },
       failed + file("no_effect.vq") + QStringLiteral(": The project has no effect."),
       failed + file("no_effect.vq") + QStringLiteral(": 项目中没有效果。")},
      {"a lamp place that is no number", [&] { return Opened("text_x.vq"); },
       failed + file("text_x.vq") + QStringLiteral(": \"X\" is no number"),
       failed + file("text_x.vq") + QStringLiteral(": \"X\" 不是数字")},
      {"a project file that is gone", [&] { return Opened("gone.vq"); },
       failed + QStringLiteral("The file %1 does not exist.").arg(file("gone.vq")),
       failed + QStringLiteral("文件 %1 不存在。").arg(file("gone.vq"))},
      {"a palette file that claims more colours than it holds",
       [&] {
         return Said([&] {
           prompts.files.push_back(file("damaged.cli"));
           Form11->f11_open->click();
         });
       },
       QStringLiteral("Damaged palette file \"%1\": the colour count 3 is larger than the file holds (2)")
           .arg(file("damaged.cli")),
       QStringLiteral("调色板文件 \"%1\" 已损坏：颜色数 3 大于文件所含的颜色数（2）").arg(file("damaged.cli"))},
      {"a firmware file without its signature",
       [&] {
         // The import gives the document controllers, so pressing OK reaches the firmware values
         // and reports the damaged file.
         WriteGridDrawing(folder.root() / "grid.dxf", 1, 2);
         Import((folder.root() / "grid.dxf").string());
         return Said([] { Form10->Button1->click(); });
       },
       QStringLiteral("Cannot read the controller firmware values: VQ-MOR firmware file %1: \"signature\" must be "
                      "an array of 4 bytes")
           .arg(firmware),
       QStringLiteral("无法读取控制器固件参数：VQ-MOR 固件文件 %1：\"signature\" 必须是 4 个字节的数组").arg(firmware)},
      // Told once the main window, and with it the language, is there.
      {"a program style that cannot be found",
       [] {
         // The failure comes back through the UserText out-parameter; UiText renders it in the
         // language current at that point.
         UserText error;
         EXPECT_FALSE(ApplyVisualStyle(*qApp, QStringLiteral("Nope"), error));
         return UiText(error);
       },
       QStringLiteral("Style 'Nope' not found"), QStringLiteral("找不到样式 'Nope'")},
      {"a product row count left empty",
       [&] {
         return Said([&] {
           // Flag1 opens the product dialog, where bar_8.vq must be listed exactly once; with
           // Edit3 emptied, Button2 reports the empty row count, with only the part after the
           // quotes translated.
           main().Flag1->trigger();
           const auto items = Form3->TreeView1->findItems(QStringLiteral("bar_8.vq"), Qt::MatchExactly);
           ASSERT_EQ(items.size(), 1);
           Form3->TreeView1->setCurrentItem(items[0]);
           Form3->Edit3->clear();
           Form3->Button2->click();
         });
       },
       QStringLiteral("Failed to load.: '' is not a valid integer value"),
       QStringLiteral("Failed to load.: '' 不是有效的整数值")},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.shown().toStdString(), (en ? r.english : r.chinese).toStdString());
  }
}

// Scripted prompts, except that yes/no questions are asked in the real box.
class RealYesNoPrompts : public UserPrompts {
 public:
  // Installs itself as the prompts for its lifetime, and its destructor puts the scripted ones
  // back, so it is meant to live in a scope.
  explicit RealYesNoPrompts(UserPrompts& scripted) : FScripted(scripted) { SetPrompts(this); }
  ~RealYesNoPrompts() override { SetPrompts(&FScripted); }
  void Message(QWidget* owner, const QString& text) override { FScripted.Message(owner, text); }
  bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
    // With no prompts installed the question goes to the real box; reinstalling this object
    // afterwards keeps every later request forwarded to the scripted prompts.
    SetPrompts(nullptr);
    const bool yes = Prompts().AskYesNo(owner, caption, text);
    SetPrompts(this);
    return yes;
  }
  SaveAnswer AskSave(QWidget* owner, const QString& caption, const QString& text,
                     const SaveButtonTexts& buttons) override {
    return FScripted.AskSave(owner, caption, text, buttons);
  }
  std::optional<QString> OpenFileName(QWidget* owner, const QString& filter, const QString& ext) override {
    return FScripted.OpenFileName(owner, filter, ext);
  }
  std::optional<QString> SaveFileName(QWidget* owner, const QString& filter, const QString& ext) override {
    return FScripted.SaveFileName(owner, filter, ext);
  }
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& start) override {
    return FScripted.ChooseFolder(owner, start);
  }

 private:
  // Not owned; must outlive this object, which reinstalls it when destroyed.
  UserPrompts& FScripted;
};

// The question whether an existing output folder goes: its buttons are in
// the chosen language too, and Escape keeps the folder.
TEST_P(MessageLanguageTest, TheFolderQuestionsButtonsFollowTheLanguageMenu) {
  // The imported 1×2 grid drawing gives the document controllers to write.
  WriteGridDrawing(folder.root() / "grid.dxf", 1, 2);
  Import((folder.root() / "grid.dxf").string());
  const auto out = folder.root() / "out";
  // The output folder out/z_path already exists and holds kept.txt, so the run asks whether to
  // delete it.
  std::filesystem::create_directories(out / main().z_path);
  folder.Write(std::filesystem::path("out") / main().z_path / "kept.txt", "kept");
  prompts.folders.push_back(QString::fromStdString(out.string()));

  QString buttons;
  {
    // Declared before answer, so answer is destroyed first and real then restores the scripted
    // prompts; the click inside the scope asks its yes/no question in the real box.
    RealYesNoPrompts real(prompts);
    RealBoxAnswer answer(Qt::Key_Escape, [&](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons()) buttons += b->text() + QStringLiteral("|");
    });
    Form10->Button1->click();
  }
  // Each button text followed by "|", in the box's button order; kept.txt still being there shows
  // that Escape answered no.
  EXPECT_EQ(buttons, GetParam().english ? QStringLiteral("Yes|No|") : QStringLiteral("是|否|"));
  EXPECT_TRUE(std::filesystem::exists(out / main().z_path / "kept.txt"));
}

// The Chinese entry triggers the English item first, so choosing Chinese is a switch away from
// English rather than the starting state.
const auto kLanguages =
    ::testing::Values(Language{"English", {&TForm1::MenuItem20}, true},
                      Language{"Chinese", {&TForm1::MenuItem20, &TForm1::MenuItem19}, false});
// Test names end in English or Chinese.
const auto kLanguageName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Languages, MessageLanguageTest, kLanguages, kLanguageName);
INSTANTIATE_TEST_SUITE_P(Languages, DetailLanguageTest, kLanguages, kLanguageName);

// A message worded in one language file and missing from the other would
// show its built-in English in that language; and a placeholder one side
// lacks would drop a number or a name from the text.
TEST_F(EditorTest, EveryMessageIsInBothLanguageFilesWithTheSamePlaceholders) {
  // Both files are read from the Languages folder under the fixture's system folder; a failed load
  // reports LastError.
  const auto dir = folder.system() / "Languages";
  TIniFileManager en, cn;
  ASSERT_TRUE(en.LoadFromFile((dir / "en.ini").string())) << en.LastError();
  ASSERT_TRUE(cn.LoadFromFile((dir / "cn.ini").string())) << cn.LastError();
  // Collects the sections whose names start with msg_; rfind at position 0 is a prefix test.
  auto messages = [](TIniFileManager& ini) {
    std::vector<std::string> sections;
    ini.ReadSections(sections);
    std::set<std::string> out;
    for (const std::string& s : sections)
      if (s.rfind("msg_", 0) == 0) out.insert(s);
    return out;
  };
  const std::set<std::string> names = messages(en);
  // An empty set would make the comparison below pass without checking anything.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names, messages(cn));
  // A set of the %1 to %9 markers, so order and repeats are ignored: "A %2 %1" and "B %1 %2 %1"
  // match.
  auto placeholders = [](const std::string& text) {
    std::set<QString> out;
    auto it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(QString::fromStdString(text));
    while (it.hasNext()) out.insert(it.next().captured());
    return out;
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Key lg of the section; a missing key gives the empty default and fails the checks below.
    const std::string e = en.ReadString(name, "lg", "");
    const std::string c = cn.ReadString(name, "lg", "");
    EXPECT_FALSE(e.empty());
    EXPECT_FALSE(c.empty());
    EXPECT_EQ(placeholders(e), placeholders(c));
  }
}

}  // namespace
}  // namespace qv::test
