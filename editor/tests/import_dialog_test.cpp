/*
 * Exercises the DXF import dialog, Form4, end to end: each test writes a drawing, chooses it by
 * the browse prompt or by typing, and presses OK to import it into the main window's document. The
 * checks cover what an import builds (chains as graphs, one controller, one empty effect, canvas
 * settings and view fit), what it reports about labels and lamps, which folders a Yes answer
 * removes, how the project field follows the open project, that failed imports change nothing, and
 * captions per language. The prompts object supplies the answers: files, yesNo and saveAnswers are
 * queued before the click that asks, and messages and questions collect what was shown.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <set>

#include "editor/import_dialog.h"
#include "editor/layout_view.h"
#include "editor/product_dialog.h"
#include "layout_core/frame_store.h"
#include "test_support/layout/dxf_writer.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Every test starts the editor, sets the project file to work/show.vq and writes a drawing of
// three rows of five lamps; the project folder an import may clear is therefore work/show.
class ImportTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "show.vq";
    std::filesystem::create_directories(project.parent_path());
    dxf = WriteGridDrawing(folder.root() / "grid.dxf", 3, 5);
  }
  // The one import dialog the editor owns; it keeps its state between calls within a test.
  TForm4& dialog() { return *Form4; }
  // Chooses the drawing and the project file as a user would.
  void Choose(const std::string& drawing) {
    // The file answer must be queued before f4_b1Click asks for it; answers are taken in order, so
    // a file queued earlier by a test would be consumed first.
    prompts.files.push_back(QString::fromStdString(drawing));
    dialog().f4_b1Click();
    // The project path is typed after browsing, so it is the current project field value when OK
    // is pressed.
    dialog().edt1->setText(QString::fromStdString(project.string()));
  }
  void SelectChip(const QString& name) {
    // MatchRecursive also searches child items, so the chip name must occur exactly once anywhere
    // in the tree.
    const auto items = dialog().TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    dialog().TreeView1->setCurrentItem(items[0]);
  }

  std::filesystem::path project;
  std::string dxf;
};

TEST_F(ImportTest, OkImportsTheDrawingIntoChainsControllersAndOneEffect) {
  ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  // The model and chip preselected at start, before any choice.
  EXPECT_EQ(dialog().cbb1->currentText(), QStringLiteral("TRX-1"));
  EXPECT_EQ(dialog().cnn_txt, "WS2811");
  dialog().show();
  Choose(dxf);
  // f4_b4Click is the dialog's OK.
  dialog().f4_b4Click();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_FALSE(dialog().isVisible());

  TForm1& f = main();
  ASSERT_EQ(f.Document().Graphs.size(), 3u);
  // The three rows become three chains: chain k is graph k on controller 1, port k + 1, with five
  // lamps joined by four wires.
  for (std::size_t k = 0; k < 3; ++k) {
    const TGraph& g = *f.Document().Graphs[k];
    EXPECT_EQ(g.graph_id(), static_cast<std::int32_t>(k));
    EXPECT_EQ(g.GC(), 1);
    EXPECT_EQ(g.GP(), static_cast<std::int32_t>(k + 1));
    ASSERT_EQ(g.Nodes().size(), 5u);
    EXPECT_EQ(g.Edges().size(), 4u);
    EXPECT_EQ(g.Nodes()[0]->NID(), 1);
    EXPECT_EQ(g.Nodes()[0]->Color(), 0xFFFF0000u);  // DXF colour 1
    // Lamp numbers start at 1 and the fifth lamp sits in column 5.
    EXPECT_EQ(g.Nodes()[4]->Col(), 5);
    // Every lamp carries its chain's text.
    EXPECT_EQ(g.Nodes()[0]->Text, g.GTXT());
    EXPECT_EQ(g.Edges()[0]->Color(), 0xFF0000FFu);
  }
  ASSERT_EQ(f.Document().Controllers.size(), 1u);
  const TController_Class& c = *f.Document().Controllers[0];
  EXPECT_EQ(c.t_name, "TRX-1");
  EXPECT_EQ(c.port_n, 8);
  EXPECT_EQ(c.controllerID, 4);
  EXPECT_EQ(c.port_t, 5);
  EXPECT_EQ(f.TreeView1->topLevelItem(0)->text(0), QStringLiteral("TRX-1[1]"));
  // The port item shows port 1, the chain's label and its lamp count in brackets.
  EXPECT_EQ(f.TreeView1->topLevelItem(0)->child(0)->text(0), QStringLiteral("P1: C1-P1 [5]"));

  const z_canvas_class canvas = f.p_canvas();
  EXPECT_EQ(canvas.p_file, project.string());
  // The project folder is the project file's path without its extension.
  EXPECT_EQ(canvas.p_path, (folder.root() / "work" / "show").string());
  EXPECT_FALSE(canvas.year.empty());
  EXPECT_EQ(canvas.device_s, 1);
  EXPECT_EQ(canvas.hy_n, 0);
  EXPECT_EQ(canvas.controller_type.t_name, "TRX-1");
  EXPECT_EQ(canvas.controller_type.controllerID, 4);
  EXPECT_EQ(canvas.controller_type.cchip, 1);
  EXPECT_EQ(canvas.controller_type.portn, 8);
  EXPECT_EQ(canvas.controller_type.portmax, 1024);
  EXPECT_TRUE(canvas.controller_type.txt.empty());
  EXPECT_EQ(canvas.cir_size, 3.0);
  // The status bar reports the grid's size, three rows of five.
  EXPECT_EQ(f.StatusText(0), QStringLiteral("ROW:3COL:5"));
  // One background point per lamp: 3 times 5 gives 15.
  EXPECT_EQ(f.BgPoint()->size(), 15u);

  ASSERT_EQ(f.Document().Effects.size(), 1u);
  // The new effect starts without frames, so the frame total is 0 too.
  EXPECT_EQ(f.Document().Effects[0]->Count(), 0);
  ASSERT_EQ(f.TreeView2->topLevelItemCount(), 1);
  EXPECT_EQ(f.TreeView2->topLevelItem(0)->text(0), QStringLiteral("Effect[1]"));
  EXPECT_EQ(f.Button2->text(), QStringLiteral("Effect[1]"));
  EXPECT_EQ(f.Button1->text(), QStringLiteral("WS2811"));
  EXPECT_EQ(f.TotalFrames, 0);
}

// A drawing labelled "C1P1" imports, and the user is told once which texts
// missed the label form and what the form is.
TEST_F(ImportTest, TextsThatAreNoPortLabelAreNamedOnce) {
  qv::testing::DxfWriter w;
  const char* labels[] = {"C1P1", "C1-P2"};
  // Each row has a label, a wire from the label to the first lamp at x 0, and three lamps 10 apart
  // joined by two wires.
  for (int k = 0; k < 2; ++k) {
    const double y = 20.0 * k;
    w.Text(-10, y, labels[k]);
    w.Line(-10, y, 0, y);
    for (int i = 0; i < 3; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i < 2) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  const auto drawing = w.WriteTo(folder.root() / "unlabelled.dxf");
  Choose(drawing.string());
  dialog().f4_b4Click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  // The message quotes the text that failed, "C1P1", and the form it should take, "C1-P1"; the
  // well-formed "C1-P2" is not named.
  EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("\"C1P1\""))) << prompts.messages[0].toStdString();
  EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("\"C1-P1\""))) << prompts.messages[0].toStdString();
  EXPECT_FALSE(prompts.messages[0].contains(QStringLiteral("C1-P2")));
  ASSERT_EQ(main().Document().Graphs.size(), 2u);
  // The chain whose label failed is imported on controller 0.
  EXPECT_EQ(main().Document().Graphs[0]->GC(), 0);  // still imported, on controller 0
  EXPECT_EQ(main().Document().Graphs[0]->Nodes().size(), 3u);
  EXPECT_FALSE(dialog().isVisible());
}

// The drawing field takes a typed path, also over one the browse button put there.
TEST_F(ImportTest, TypedDrawingPathIsTheOneImported) {
  dialog().show();
  dialog().edt1->setText(QString::fromStdString(project.string()));
  // Typed key by key instead of set, so the dialog receives the path as it would from a user
  // typing.
  QTest::keyClicks(dialog().Edit1, QString::fromStdString(dxf));
  dialog().f4_b4->click();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(main().Document().Graphs.size(), 3u);
  EXPECT_FALSE(dialog().isVisible());

  // The second drawing has 2 rows, so 2 graphs prove the typed path won over the one the browse
  // button filled in.
  const std::string other = WriteGridDrawing(folder.root() / "two.dxf", 2, 4);
  dialog().show();
  prompts.files.push_back(QString::fromStdString(dxf));
  dialog().f4_b1->click();
  EXPECT_EQ(dialog().Edit1->text().toStdString(), dxf);
  dialog().Edit1->selectAll();
  QTest::keyClicks(dialog().Edit1, QString::fromStdString(other));
  prompts.saveAnswers = {SaveAnswer::Discard};  // the first import is not saved
  dialog().f4_b4->click();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(main().Document().Graphs.size(), 2u);
}

// Models whose output stays empty are marked in the list and, while chosen,
// by a note in the dialog.
TEST_F(ImportTest, ModelsThatWriteNoSdFilesAreMarked) {
  const std::set<QString> empty = {"VQ-MOR-BX", "VQ-MOR-D", "VQ-KEL-A"};
  auto* note = dialog().findChild<QLabel*>(QStringLiteral("NoSdFilesNote"));
  ASSERT_NE(note, nullptr);
  dialog().show();
  EXPECT_FALSE(note->isVisible());  // TRX-1, chosen at start
  // The list offers eight models; each one is chosen in turn.
  ASSERT_EQ(dialog().cbb1->count(), 8);
  for (int i = 0; i < dialog().cbb1->count(); ++i) {
    const QString model = dialog().cbb1->itemText(i);
    SCOPED_TRACE(model.toStdString());
    dialog().cbb1->setCurrentIndex(i);
    const bool writesNothing = empty.count(model) != 0;
    EXPECT_EQ(note->isVisible(), writesNothing);
    // Only the models that write nothing carry a tool tip.
    EXPECT_EQ(dialog().cbb1->itemData(i, Qt::ToolTipRole).toString().isEmpty(), !writesNothing);
  }
}

// Lamps that the output would leave out are named by the import: a label
// beside its wire's start and a port the model lacks.
TEST_F(ImportTest, LampsOnNoPortAndPortsTheModelLacksAreNamed) {
  qv::testing::DxfWriter w;
  const struct {
    const char* label;
    double gap;  // between the label and its wire's start
  } rows[] = {{"C1-P1", 0}, {"C1-P2", 1.5}, {"C1-P9", 0}};
  for (int k = 0; k < 3; ++k) {
    const double y = 20.0 * k;
    w.Text(-10 - rows[k].gap, y, rows[k].label);
    w.Line(-10, y, 0, y);
    for (int i = 0; i < 3; ++i) {
      w.Circle(10.0 * i, y, 3, 1);
      if (i < 2) w.Line(10.0 * i, y, 10.0 * (i + 1), y);
    }
  }
  Choose(w.WriteTo(folder.root() / "astray.dxf").string());
  dialog().f4_b4Click();
  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  const QString& shown = prompts.messages[0];
  EXPECT_TRUE(shown.contains(QStringLiteral("\"C1-P9\""))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("有 6 个灯具不在任何端口上"))) << shown.toStdString();
  EXPECT_FALSE(dialog().isVisible());
  // Imported all the same, with the report kept for the output.
  EXPECT_EQ(main().Document().Graphs.size(), 3u);
  EXPECT_EQ(main().Document().Report.LampsOnNoPort.Count, 6);
  EXPECT_EQ(main().Document().Report.LabelsBeyondModel, 1);
}

// A new drawing is shown whole, whatever the view showed before, and its
// lamps in their own colours rather than black.
TEST_F(ImportTest, ANewDrawingIsFittedToTheViewInItsColours) {
  Choose(dxf);
  dialog().f4_b4Click();
  TForm1& f = main();
  // Zooming and panning first ensures the second import visibly resets the view.
  f.DoZoomAtMouse(TPointF{100, 80}, 4.0f);
  f.DoPan(-300, 200);
  ASSERT_NE(f.p_canvas().GlobalScale, 1.0f);

  const std::string other = WriteGridDrawing(folder.root() / "other.dxf", 2, 7);
  Choose(other);
  prompts.saveAnswers = {SaveAnswer::Discard};  // the first import is not saved
  dialog().f4_b4Click();
  ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  const z_canvas_class c = f.p_canvas();
  // Scale 1 and zero offsets show the new drawing fitted from scratch.
  EXPECT_EQ(c.GlobalScale, 1.0f);
  EXPECT_EQ(c.GlobalOffsetX, 0.0f);
  EXPECT_EQ(c.GlobalOffsetY, 0.0f);
  ASSERT_EQ(f.Document().Graphs.size(), 2u);
  for (const auto& g : f.Document().Graphs) {
    for (const TGraphNode* n : g->Nodes()) {
      // Each lamp keeps its drawing's colour and lies within the drawing panel.
      EXPECT_EQ(n->fcolor(), 0xFFFF0000u);
      EXPECT_GE(n->X, 0);
      EXPECT_LE(n->X, f.Panel3->width());
      EXPECT_GE(n->Y, 0);
      EXPECT_LE(n->Y, f.Panel3->height());
    }
  }
}

TEST_F(ImportTest, ChosenChipAndModelReachTheControllers) {
  SelectChip(QStringLiteral("TM1814"));
  dialog().cbb1->setCurrentText(QStringLiteral("VQ-MOR-E"));
  // A maker node leaves the chip as it was.
  dialog().TreeView1->setCurrentItem(dialog().TreeView1->topLevelItem(0));
  EXPECT_EQ(dialog().cnn_txt, "TM1814");
  Choose(dxf);
  dialog().f4_b4Click();
  ASSERT_EQ(main().Document().Controllers.size(), 1u);
  EXPECT_EQ(main().Document().Controllers[0]->t_name, "VQ-MOR-E");
  // Controller ID and chip both come from the choices made before OK.
  EXPECT_EQ(main().Document().Controllers[0]->controllerID, 156);
  EXPECT_EQ(main().Button1->text(), QStringLiteral("TM1814"));
}

TEST_F(ImportTest, ExistingProjectFolderIsDeletedOnlyOnYes) {
  const auto folderPath = folder.root() / "work" / "show";
  std::filesystem::create_directories(folderPath / "mov");
  Choose(dxf);
  // No keeps the folder, but the import itself still goes ahead, as the three graphs show.
  prompts.yesNo = {false};
  dialog().f4_b4Click();
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].toStdString(), "提示|" + folderPath.string() +
                                                    "文件夹存在是否删除?\n选“是”只删除本程序建立的空文件夹：mov。\n"
                                                    "图纸和其他所有文件都保留。");
  EXPECT_TRUE(std::filesystem::exists(folderPath / "mov"));
  EXPECT_EQ(main().Document().Graphs.size(), 3u);

  prompts.yesNo = {true};
  prompts.saveAnswers = {SaveAnswer::Discard};  // the first import is not saved
  // Yes removes the empty program folder mov and keeps the project folder itself.
  dialog().f4_b4Click();
  EXPECT_FALSE(std::filesystem::exists(folderPath / "mov"));
  EXPECT_TRUE(std::filesystem::exists(folderPath));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

// The project folder may hold the drawing and the user's own files, in the
// program's folders too; Yes takes only the program's folders that are
// empty, and the question names what goes and what stays.
TEST_F(ImportTest, YesRemovesOnlyTheProgramsEmptyFoldersAndSaysWhatStays) {
  namespace fs = std::filesystem;
  // Each case rebuilds the project folder from files and checks the question, then which paths go
  // and which stay.
  const fs::path show = folder.root() / "work" / "show";
  struct Case {
    const char* name;
    bool english;
    const char* drawing;  // under the project folder
    // A trailing slash makes an empty folder, any other entry a file holding "mine".
    std::vector<const char*> files;  // a trailing "/" makes an empty folder
    const char* removed;  // what the question names; null: no question
    // Null means every folder named to go is removed with nothing kept.
    const char* kept;     // null: the question names no folder that stays
    std::vector<const char*> gone;
    std::vector<const char*> stay;
  } const cases[] = {
      {"a picture and notes in an effect folder", false, "show.dxf",
       {"notes.txt", "mov/Effect1/", "mov/Effect2/picture.png", "mov/Effect2/notes.txt", "mov/Effect3/"},
       "mov/Effect1, mov/Effect3", "mov/Effect2, mov", {"mov/Effect1", "mov/Effect3"},
       {"mov/Effect2/picture.png", "mov/Effect2/notes.txt", "notes.txt", "show.dxf"}},
      {"the same in English", true, "show.dxf", {"mov/Effect1/", "mov/Effect2/picture.png"}, "mov/Effect1",
       "mov/Effect2, mov", {"mov/Effect1"}, {"mov/Effect2/picture.png", "show.dxf"}},
      {"only empty effect folders, in the effects' order", true, "show.dxf",
       {"notes.txt", "mov/Effect10/", "mov/Effect2/", "mov/Effect1/"}, "mov/Effect1, mov/Effect2, mov/Effect10, mov",
       nullptr, {"mov"}, {"notes.txt", "show.dxf"}},
      {"names the program does not give", false, "show.dxf",
       {"mov/Effect1/", "mov/plan.txt", "mov/Effects/x", "mov/Effect01/", "mov/Effect0/", "mov/Effect4"},
       "mov/Effect1", "mov", {"mov/Effect1"},
       {"mov/plan.txt", "mov/Effects/x", "mov/Effect01", "mov/Effect0", "mov/Effect4", "show.dxf"}},
      {"the drawing inside an effect folder", false, "mov/Effect1/show.dxf", {"mov/Effect2/"}, "mov/Effect2",
       "mov/Effect1, mov", {"mov/Effect2"}, {"mov/Effect1/show.dxf"}},
      {"a user's empty folder in an effect folder", false, "show.dxf", {"mov/Effect1/sketches/"}, nullptr, nullptr,
       {}, {"mov/Effect1/sketches"}},
      {"nothing of the program's", false, "show.dxf", {"notes.txt", "Effect1/", "movie/Effect1/"}, nullptr, nullptr,
       {}, {"show.dxf", "notes.txt", "Effect1", "movie/Effect1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes the previous case's folder so cases cannot affect each other.
    fs::remove_all(show);
    for (const char* f : c.files) {
      const std::string name(f);
      fs::create_directories((show / name).parent_path());
      if (name.back() != '/') std::ofstream(show / name) << "mine";
    }
    fs::create_directories((show / c.drawing).parent_path());
    const std::string drawing = WriteGridDrawing(show / c.drawing, 3, 5);
    // The editor is restarted for each case; the language chosen through the menu carries over
    // through the configuration.
    FForms.reset();
    Start();
    // The choice is kept in the configuration for the next case.
    c.english ? main().MenuItem20->trigger() : main().MenuItem19->trigger();
    prompts.questions.clear();
    prompts.messages.clear();
    prompts.yesNo = {true};
    main().i_dxf->click();
    Choose(drawing);
    dialog().f4_b4->click();
    EXPECT_EQ(main().Document().Graphs.size(), 3u) << prompts.AllMessages().toStdString();
    EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
    if (c.removed) {
      ASSERT_EQ(prompts.questions.size(), 1u);
      // The expected question: the removed list comes first, then either the folders kept because
      // they hold other files or the plain statement that everything else stays. In the third case
      // Effect1, Effect2 and Effect10 are empty and listed by number, followed by mov, which
      // becomes empty once they go.
      std::string question =
          c.english ? "Prompt|The folder " + show.string() + " exists. Delete it?\nYes removes only the program's own "
                                                             "folders that are empty: " + c.removed + ".\n"
                    : "提示|" + show.string() + "文件夹存在是否删除?\n选“是”只删除本程序建立的空文件夹：" + c.removed +
                          "。\n";
      if (c.kept) {
        question += c.english ? std::string("These stay, as they hold other files: ") + c.kept +
                                    ". The drawing and every other file stay too."
                              : std::string("以下文件夹中有其他文件，保留：") + c.kept + "。图纸和其他所有文件也都保留。";
      } else {
        question += c.english ? "The drawing and every other file stay." : "图纸和其他所有文件都保留。";
      }
      EXPECT_EQ(prompts.questions[0].toStdString(), question);
    } else {
      EXPECT_TRUE(prompts.questions.empty());
    }
    for (const char* f : c.gone) EXPECT_FALSE(fs::exists(show / f)) << f;
    for (const char* f : c.stay) EXPECT_TRUE(fs::exists(show / f)) << f;
  }
}

// Whichever road opened the project, the import dialog's project field
// starts at that project's file, never at one typed for an earlier import,
// and the next Save writes that project only.
TEST_F(ImportTest, ProjectFieldStartsAtTheOpenProjectsFile) {
  namespace fs = std::filesystem;
  const fs::path a = folder.root() / "work" / "a.vq";
  const fs::path b = folder.root() / "work" / "b.vq";
  const fs::path c = folder.root() / "work" / "c.vq";
  const fs::path named = folder.root() / "work" / "named.vq";
  const std::string other = WriteGridDrawing(folder.root() / "other.dxf", 2, 4);
  // Reads a whole file's bytes, used to show that B is untouched when another project is saved.
  const auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto open = [&](const fs::path& file) {
    prompts.files.push_back(QString::fromStdString(file.string()));
    main().b_Load->click();
  };
  // Creates a project from a product chosen in Form3, which leaves the project without a file.
  const auto flag = [&] {
    main().Flag1->trigger();
    const auto items = Form3->TreeView1->findItems(QStringLiteral("bar_8.vq"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    Form3->TreeView1->setCurrentItem(items[0]);
    for (QLineEdit* e : {Form3->Edit1, Form3->Edit2, Form3->Edit3, Form3->Edit4}) e->setText(QStringLiteral("1"));
    Form3->Button2->click();
  };
  // Project A on disk, saved from an import.
  main().i_dxf->click();
  Choose(dxf);
  dialog().edt1->setText(QString::fromStdString(a.string()));
  dialog().f4_b4->click();
  prompts.yesNo = {true};
  main().b_save->click();
  ASSERT_TRUE(fs::exists(a)) << prompts.AllMessages().toStdString();

  // Each road leaves a project open and names the file it should have; an empty path means a
  // project without a file.
  struct Road {
    const char* name;
    std::function<void()> take;
    fs::path open;  // empty: a project without a file
  } const roads[] = {
      {"Open", [&] { open(a); }, a},
      {"Import with another path typed",
       [&] {
         main().i_dxf->click();
         Choose(other);
         dialog().edt1->setText(QString::fromStdString(c.string()));
         dialog().f4_b4->click();
       },
       c},
      {"a path typed and cancelled",
       [&] {
         main().i_dxf->click();
         dialog().edt1->setText(QString::fromStdString(c.string()));
         dialog().f4_b3->click();
       },
       b},
      {"Flag", flag, fs::path()},
      {"Flag, then a save that names the project",
       [&] {
         flag();
         prompts.files.push_back(QString::fromStdString(named.string()));
         main().b_save->click();
       },
       named},
      {"a new start", [&] { FForms.reset(); Start(); }, fs::path()},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // Whatever the steps replace is given up unsaved; no file choice is left
    // over from the road before.
    prompts.saveAnswers.assign(20, SaveAnswer::Discard);
    prompts.files.clear();
    // As reported: A open, then an import with B's path typed, saved into B.
    open(a);
    ASSERT_EQ(main().p_canvas().p_file, a.string()) << prompts.AllMessages().toStdString();
    main().i_dxf->click();
    Choose(dxf);
    dialog().edt1->setText(QString::fromStdString(b.string()));
    dialog().f4_b4->click();
    prompts.yesNo = {true};
    main().b_save->click();
    ASSERT_TRUE(fs::exists(b)) << prompts.AllMessages().toStdString();
    const std::string bBefore = bytes(b);

    road.take();
    ASSERT_EQ(main().p_canvas().p_file, road.open.string()) << prompts.AllMessages().toStdString();
    main().i_dxf->click();
    // The field shows the open project's file, not the B typed for the earlier import; for the
    // cancelled road that file is B itself.
    EXPECT_EQ(dialog().edt1->text().toStdString(), road.open.string());
    if (road.open.empty()) {
      EXPECT_FALSE(dialog().edt1->placeholderText().isEmpty());
    }

    // OK imports into the open project, and Save writes that one.
    prompts.files.push_back(QString::fromStdString(other));
    dialog().f4_b1->click();
    dialog().f4_b4->click();
    EXPECT_EQ(main().p_canvas().p_file, road.open.string());
    prompts.yesNo = {true};
    // A project without a file is named by the file prompt at its save.
    if (road.open.empty()) prompts.files.push_back(QString::fromStdString(named.string()));
    main().b_save->click();
    // A project without a file is named at its first save.
    EXPECT_EQ(main().p_canvas().p_file, (road.open.empty() ? named : road.open).string());
    // Only a road that ends with B open may change B's bytes.
    if (road.open != b) {
      EXPECT_EQ(bytes(b), bBefore);
    }
    // B is removed so the next road creates it afresh.
    fs::remove(b);
    dialog().hide();
  }
}

TEST_F(ImportTest, NeverDeletesRootHomeOrProgramFolder) {
  // The root, home (with or without a trailing slash), the program folder, its parent, and a path
  // climbing to the parent through ".." are protected; an ordinary subfolder is not.
  EXPECT_TRUE(dialog().IsProtectedFolder("/"));
  EXPECT_TRUE(dialog().IsProtectedFolder(QDir::homePath().toStdString()));
  EXPECT_TRUE(dialog().IsProtectedFolder(QDir::homePath().toStdString() + "/"));
  EXPECT_TRUE(dialog().IsProtectedFolder(folder.root().string()));
  EXPECT_TRUE(dialog().IsProtectedFolder(folder.root().parent_path().string()));
  EXPECT_TRUE(dialog().IsProtectedFolder((folder.root() / "work" / ".." / "..").string()));
  EXPECT_FALSE(dialog().IsProtectedFolder((folder.root() / "work").string()));

  // The program folder as project folder: the user says Yes, nothing goes.
  std::filesystem::create_directories(folder.root() / "mov" / "Effect1");
  // The project file lies beside the program folder, so the project folder it derives is the
  // program folder itself.
  project = folder.root().string() + ".vq";
  Choose(dxf);
  prompts.yesNo = {true};
  dialog().f4_b4Click();
  ASSERT_EQ(prompts.questions.size(), 1u);
  // After Yes, the configuration and the program's folders remain and a refusal is shown; the
  // import itself still goes ahead.
  EXPECT_TRUE(std::filesystem::exists(folder.system() / "config.ini"));
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("不能删除此文件夹: ")));
  EXPECT_TRUE(std::filesystem::exists(folder.root() / "mov" / "Effect1"));
  EXPECT_EQ(main().Document().Graphs.size(), 3u);
}

// Every check comes before the project folder and the effects are touched.
TEST_F(ImportTest, FailuresLeaveTheDocumentAndTheFolderAsTheyWere) {
  Choose(dxf);
  dialog().f4_b4Click();
  ASSERT_EQ(main().Document().Graphs.size(), 3u);
  // An extra effect makes two, so any effect change by a failed import would show.
  main().Document().Effects.push_back(std::make_unique<TFrameGraphManager>());
  const auto folderPath = folder.root() / "work" / "show";
  std::filesystem::create_directories(folderPath);
  dialog().show();

  // Set by the NumberThatDoesNotRead case before its message is compared.
  long badNumberLine = 0;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
  } cases[] = {
      {"NoDrawing", [&] { dialog().Edit1->clear(); }, QStringLiteral("请选择DXF 文件")},
      {"UnknownModel",
       [&] {
         Choose(dxf);
         dialog().cbb1->addItem(QStringLiteral("NOPE"));
         dialog().cbb1->setCurrentText(QStringLiteral("NOPE"));
       },
       QStringLiteral("The corresponding device_id was not found.")},
      {"NotADrawing",
       [&] {
         const auto bad = folder.root() / "bad.dxf";
         std::ofstream(bad) << "this is not a drawing";
         // Moves off the NOPE model added by the previous case; the cases run in order and each
         // builds on the state before it.
         dialog().cbb1->setCurrentIndex(1);
         Choose(bad.string());
       },
       QString()},
      {"MissingDrawing",
       [&] { Choose((folder.root() / "missing.dxf").string()); }, QString()},
      {"NumberThatDoesNotRead",
       [&] {
         qv::testing::DxfWriter w;
         // A circle whose Y value, group 20, is "abc".
         w.Text(-10, 0, "C1-P1").Line(-10, 0, 0, 0).Entity("CIRCLE", {{10, "0"}, {20, "abc"}, {40, "3"}});
         w.WriteTo(folder.root() / "letters.dxf");
         const std::string src = w.Source();
         // The 1-based line of "abc": one more than the newlines before it.
         badNumberLine = std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(src.find("abc")), '\n') + 1;
         Choose((folder.root() / "letters.dxf").string());
       },
       QString()},
  };
  for (Case& k : cases) {
    prompts.messages.clear();
    k.arrange();
    dialog().f4_b4Click();
    ASSERT_EQ(prompts.messages.size(), 1u) << k.name << prompts.AllMessages().toStdString();
    // An empty expected message checks only that one message was shown.
    if (!k.message.isEmpty()) {
      EXPECT_EQ(prompts.messages[0], k.message) << k.name;
    }
    if (std::string(k.name) == "NumberThatDoesNotRead") {
      EXPECT_EQ(prompts.messages[0], QStringLiteral("图纸“letters.dxf”第 %1 行不是数字。").arg(badNumberLine));
    }
    // Each failure comes before the folder question, so the folder, the graphs and both effects
    // stay and the dialog remains open.
    EXPECT_TRUE(prompts.questions.empty()) << k.name;
    EXPECT_TRUE(std::filesystem::exists(folderPath)) << k.name;
    EXPECT_EQ(main().Document().Graphs.size(), 3u) << k.name;
    EXPECT_EQ(main().Document().Effects.size(), 2u) << k.name;
    EXPECT_TRUE(dialog().isVisible()) << k.name;
  }
}

// A drawing cut off inside its entities imports what was read whole, says
// that it is incomplete in the user's language, and makes no lamp of the
// circle it ends in.
TEST_F(ImportTest, ACutOffDrawingSaysItIsIncompleteAndMakesNoHalfReadLamp) {
  const std::string whole = [&] {
    std::ifstream in(dxf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Cut after the last circle's X: its Y and radius never come.
  const std::size_t lastX = whole.find(" 10\r\n", whole.rfind("CIRCLE"));
  const std::string cut = whole.substr(0, whole.find("\r\n", lastX + 5) + 2);
  // The number of lines in the cut file, the line named in the message.
  const long lines = std::count(cut.begin(), cut.end(), '\n');
  const auto file = folder.root() / "cut.dxf";
  std::ofstream(file, std::ios::binary) << cut;

  for (const std::string lg : {"en", "cn"}) {
    SCOPED_TRACE(lg);
    main().lg = lg;
    // As after a save: the second import replaces no unsaved work.
    main().SetDocumentModified(false);
    prompts.messages.clear();
    Choose(file.string());
    dialog().f4_b4Click();
    ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
    // Only the first paragraph is compared; more text may follow after a blank line.
    const QString first = prompts.messages[0].split(QStringLiteral("\n\n"))[0];
    EXPECT_EQ(first, lg == "en"
                         ? QStringLiteral("The drawing \"cut.dxf\" ends at line %1, inside its entities: it is "
                                          "incomplete. What was read before is imported; the entity the file ends "
                                          "in is left out.").arg(lines)
                         : QStringLiteral("图纸“cut.dxf”在第 %1 行、图元段中途结束，文件不完整。已导入此前读到的内容，"
                                          "文件末尾未读完的图元已舍去。").arg(lines));
    // Every whole lamp, on its port; none made up at the cut.
    ASSERT_EQ(main().Document().Graphs.size(), 3u);
    std::size_t lamps = 0;
    for (const auto& g : main().Document().Graphs) lamps += g->Nodes().size();
    // 15 lamps minus the cut one gives 14, with the last chain holding 4.
    EXPECT_EQ(lamps, 14u);
    EXPECT_EQ(main().Document().Graphs[2]->Nodes().size(), 4u);
  }
}

TEST_F(ImportTest, ChipMissingForTheModelImportsWithZeros) {
  // Three models, but a chip row exists only for model A, device 1.
  folder.Write("system/Con_icType.dll", R"(<R><DEV>
      <D device_id="1"><dev_name>A</dev_name><portn>2</portn><portmax>512</portmax></D>
      <D device_id="2"><dev_name>B</dev_name><portn>4</portn><portmax>512</portmax></D>
      <D device_id="3"><dev_name>C</dev_name><portn>4</portn><portmax>512</portmax></D></DEV>
    <IC_Company><IC_Company_S company_id="1"><icc_name>M</icc_name></IC_Company_S></IC_Company>
    <IC><IC_S><company_id>1</company_id><icc_name>WS2811</icc_name></IC_S></IC>
    <ff_chip><f><device_id>1</device_id><ic_name>WS2811</ic_name><controllerID>7</controllerID><cchip>1</cchip><pinlvclassnum>1</pinlvclassnum></f></ff_chip>
    <Port/></R>)");
  // Restarted so the dialog reads the configuration just written.
  TearDown();
  Start();
  ASSERT_EQ(dialog().cbb1->count(), 3);
  EXPECT_EQ(dialog().cbb1->currentText(), QStringLiteral("B"));
  EXPECT_EQ(dialog().dev_s, 1);
  Choose(dxf);
  dialog().f4_b4Click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  // B has no chip row, so the import reports it and still creates the controller.
  EXPECT_EQ(prompts.messages[0], QStringLiteral("未找到匹配的 <ff_chip_s> 节点。"));
  ASSERT_EQ(main().Document().Controllers.size(), 1u);
  EXPECT_EQ(main().Document().Controllers[0]->t_name, "B");
  // The missing chip row leaves the controller ID and the chip's class count at 0.
  EXPECT_EQ(main().Document().Controllers[0]->controllerID, 0);
  EXPECT_EQ(main().p_canvas().controller_type.pinlvclassnum, 0);
}

TEST_F(ImportTest, CaptionsFollowTheLanguage) {
  dialog().langselec("en");
  EXPECT_EQ(dialog().f4_b4->text(), QStringLiteral("OK"));
  EXPECT_EQ(dialog().f4_grp3->title(), QStringLiteral("IC model"));
  dialog().langselec("cn");
  EXPECT_EQ(dialog().f4_b4->text(), QStringLiteral("确定"));
  // There is no language file for "bg": an error is shown and the captions stay in the last
  // language.
  dialog().langselec("bg");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Error: File not found: "));
  EXPECT_EQ(dialog().f4_b4->text(), QStringLiteral("确定"));
  // A section without "lg" reads "cn" itself.
  folder.Write("system/Languages/en.ini", "[f4_b4]\nother=x\n");
  dialog().langselec("en");
  EXPECT_EQ(dialog().f4_b4->text(), QStringLiteral("cn"));
}

}  // namespace
}  // namespace qv::test
