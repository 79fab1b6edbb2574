/*
 * Tests the product-template dialog: choosing a template file, typing rows, columns and spacings,
 * and pressing OK to tile the template into a matrix of chains with one controller per cell. Each
 * test starts the editor with Start, opens the dialog through Flag1Click, and drives the tree and
 * number fields directly. Answers to file, yes/no and save questions are queued beforehand in
 * prompts, and every message shown is collected there. The tests check the resulting document, the
 * generated frames, the refusals that leave the document untouched, and how a project made from a
 * template is named when saved.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <functional>

#include "animation_output/effect_generators.h"
#include "editor/import_dialog.h"
#include "editor/product_dialog.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Reads in binary so byte-for-byte comparisons see the file exactly; a file that cannot be opened
// yields an empty string.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProductTest : public EditorTest {
 protected:
  TForm3& dialog() { return *Form3; }
  // Template folder under the fixture's system folder; the dialog lists its entries as top-level
  // tree items.
  std::filesystem::path products() const { return folder.system() / "product"; }
  // Opens the dialog from the menu and picks a root-level template.
  void Choose(const QString& name) {
    // Opening the dialog rebuilds the tree, so the match is looked up afresh; the ASSERT ends only
    // this helper on failure, not the calling test.
    main().Flag1Click();
    const auto items = dialog().TreeView1->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    dialog().TreeView1->setCurrentItem(items[0]);
  }
  // Parameter order differs from the field numbering: Edit3 takes rows, Edit2 row spacing, Edit1
  // columns, Edit4 column spacing.
  void Numbers(const char* rows, const char* rowSpacing, const char* cols, const char* colSpacing) {
    dialog().Edit3->setText(QString::fromLatin1(rows));
    dialog().Edit2->setText(QString::fromLatin1(rowSpacing));
    dialog().Edit1->setText(QString::fromLatin1(cols));
    dialog().Edit4->setText(QString::fromLatin1(colSpacing));
  }
};

TEST_F(ProductTest, ShippedTemplatesLoadAsLayouts) {
  Start();
  main().Flag1Click();
  std::vector<std::string> names;
  for (int i = 0; i < dialog().TreeView1->topLevelItemCount(); ++i) {
    names.push_back(dialog().TreeView1->topLevelItem(i)->text(0).toStdString());
  }
  // Checked before sorting: the dialog preselects the first top-level item in tree order.
  EXPECT_EQ(dialog().fil, names.at(0));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bar_8.vq", "panel_2x4.vq", "ring_12.vq"}));
  // Appending an empty element makes the expected path end with a separator.
  EXPECT_EQ(dialog().matrix_path, (products() / "").string());

  // The lamps are counted across all chains; panel_2x4 spreads its 8 lamps over 2 chains.
  struct Case {
    const char* file;
    std::size_t chains;
    std::size_t lamps;
  } const cases[] = {{"bar_8.vq", 1, 8}, {"ring_12.vq", 1, 12}, {"panel_2x4.vq", 2, 8}};
  for (const Case& c : cases) {
    main().openmatrix((products() / c.file).string());
    // An empty message list means openmatrix loaded the template without any warning or error.
    EXPECT_TRUE(prompts.messages.empty()) << c.file << ": " << prompts.AllMessages().toStdString();
    ASSERT_EQ(main().Document().Graphs.size(), c.chains) << c.file;
    std::size_t lamps = 0;
    for (const auto& g : main().Document().Graphs) lamps += g->Nodes().size();
    EXPECT_EQ(lamps, c.lamps) << c.file;
    EXPECT_EQ(main().Document().Controllers.size(), 1u) << c.file;
    EXPECT_EQ(main().Document().Effects.size(), 1u) << c.file;
    EXPECT_GT(main().p_canvas().cir_size, 0) << c.file;
  }
}

TEST_F(ProductTest, OkRepeatsTheChosenTemplateInRowsAndColumns) {
  Start();
  Choose(QStringLiteral("panel_2x4.vq"));
  EXPECT_EQ(dialog().fil, "panel_2x4.vq");
  // 2 rows spaced 5 apart and 3 columns spaced 7 apart, giving 6 cells.
  Numbers("2", "5", "3", "7");
  dialog().Button2Click();

  ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
  // 6 cells times the template's 2 chains gives 12 chains; the first cell is the template itself,
  // so the message counts 10 new ones.
  EXPECT_EQ(prompts.messages[0], QStringLiteral("已创建 10 个新图形，形成 2x3 矩阵"));
  EXPECT_FALSE(dialog().isVisible());
  TForm1& f = main();
  ASSERT_EQ(f.Document().Graphs.size(), 12u);

  // Graphs 0 and 1 are the first cell, so their lamp positions give the template's extent.
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (int k = 0; k < 2; ++k) {
    for (const TGraphNode* n : f.Document().Graphs[k]->Nodes()) {
      minX = std::min<double>(minX, n->X);
      maxX = std::max<double>(maxX, n->X);
      minY = std::min<double>(minY, n->Y);
      maxY = std::max<double>(maxY, n->Y);
    }
  }
  const double cir = f.p_canvas().cir_size;
  // A step is the template's extent plus one lamp diameter (2 * cir) plus the typed spacing. For
  // example, a 60-unit width with cir 5 and spacing 7 gives a 77-unit column step.
  const double colStep = (maxX - minX) + 2 * cir + 7;
  const double rowStep = (maxY - minY) + 2 * cir + 5;
  // Cells are filled row by row, the template's chains in order in each.
  const TGraph& last = *f.Document().Graphs[11];  // row 1, column 2, second chain
  const TGraph& source = *f.Document().Graphs[1];
  // Chain ids count from 1 in order of creation, so the twelfth chain has id 12.
  EXPECT_EQ(last.graph_id(), 12);
  EXPECT_EQ(last.GP(), source.GP());
  ASSERT_EQ(last.Nodes().size(), source.Nodes().size());
  EXPECT_NEAR(last.Nodes()[0]->X, source.Nodes()[0]->X + 2 * colStep, 1e-3);
  EXPECT_NEAR(last.Nodes()[0]->Y, source.Nodes()[0]->Y + rowStep, 1e-3);
  EXPECT_EQ(last.Edges().size(), source.Edges().size());
  // Every cell is a controller of its own, rebuilt from the enlarged list.
  EXPECT_EQ(f.Document().Controllers.size(), 6u);
  EXPECT_EQ(f.TreeView1->topLevelItemCount(), 6);
}

// Effects reach every product of the matrix, and in one picture: a colour
// entering at the bottom row lights the bottom lamps of the lowest products.
TEST_F(ProductTest, GeneratedFramesCoverEveryProductOfTheMatrix) {
  Start();
  Choose(QStringLiteral("panel_2x4.vq"));
  // 4 rows by 3 columns with no spacing gives 12 cells, 24 chains and 96 lamps. The canvas becomes
  // 8 by 12, which is four and three times the template's two-by-four grid.
  Numbers("4", "0", "3", "0");
  dialog().Button2Click();
  TForm1& f = main();
  ASSERT_EQ(f.Document().Graphs.size(), 24u) << prompts.AllMessages().toStdString();
  const z_canvas_class canvas = f.p_canvas();
  EXPECT_EQ(canvas.h, 8);
  EXPECT_EQ(canvas.w, 12);

  std::vector<const TGraphNode*> lamps;
  // Lamps are gathered in chain and node order, the same order the frame buffer follows at 4 bytes
  // per lamp. The largest Y marks the bottom row.
  float bottom = -1e30f;
  for (const auto& g : f.Document().Graphs) {
    for (const TGraphNode* n : g->Nodes()) {
      lamps.push_back(n);
      bottom = std::max(bottom, n->Y);
    }
  }
  ASSERT_EQ(lamps.size(), 96u);
  const struct {
    const char* name;
    TGeneratorStep step;
    std::function<bool(const TGraphNode&)> lit;
  } cases[] = {{"whole grid", zt, [](const TGraphNode&) { return true; }},
               {"entering at the bottom row", umove, [&](const TGraphNode& n) { return n.Y == bottom; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEffectCanvas grid;
    grid.SetSize(canvas.h, canvas.w);
    TFrameGraphManager effect;
    // One colour with one step must produce exactly one frame in the effect.
    ASSERT_EQ(RunGenerator(c.step, TColorList{t_color{200, 0, 0, 0}}, 1, kChannelRGB, f.Document().Graphs, grid, effect), 1);
    const auto& bytes = effect.Frame(0).FrameBuffer();
    ASSERT_EQ(bytes.size(), lamps.size() * 4);
    int shown = 0;
    for (std::size_t i = 0; i < lamps.size(); ++i) {
      // The test reads the colour's 200 at offset 2 of each lamp's four bytes.
      const bool red = bytes[i * 4 + 2] == 200;
      EXPECT_EQ(red, c.lit(*lamps[i])) << "lamp " << i << " at " << lamps[i]->X << "," << lamps[i]->Y;
      shown += red;
    }
    // Keeps the comparison from passing when the generator lit nothing at all.
    EXPECT_GT(shown, 0);
  }
}

TEST_F(ProductTest, RefusalsAndFailuresOfOk) {
  Start();
  std::filesystem::create_directories(products() / "more");
  std::filesystem::copy_file(products() / "bar_8.vq", products() / "more" / "inner.vq");
  std::string broken = ReadText(products() / "bar_8.vq");
  // The replaced text is 8 characters long; making it "NID":1, gives two lamps of the chain the
  // same number.
  const std::size_t at = broken.find("\"NID\":2,");
  ASSERT_NE(at, std::string::npos);
  broken.replace(at, 8, "\"NID\":1,");
  std::ofstream(products() / "twins.vq", std::ios::binary) << broken;

  // A node below the root level leaves the choice as it was.
  Choose(QStringLiteral("bar_8.vq"));
  // MatchRecursive is needed because inner.vq is a child of the "more" folder, not a root item.
  const auto inner = dialog().TreeView1->findItems(QStringLiteral("inner.vq"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(inner.size(), 1);
  dialog().TreeView1->setCurrentItem(inner[0]);
  EXPECT_EQ(dialog().fil, "bar_8.vq");

  // Design values are refused before anything is loaded.
  dialog().Button2Click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("行数和列数必须为正数"));
  EXPECT_TRUE(main().Document().Graphs.empty());

  struct Case {
    const char* name;
    const char* file;
    const char* numbers[4];
    const char* message;
  } const cases[] = {
      {"empty field", "bar_8.vq", {"2", "", "2", "0"}, "Failed to load.: '' 不是有效的整数值"},
      {"number too large", "bar_8.vq", {"2", "0", "99999999999", "0"},
       "Failed to load.: '99999999999' 不是有效的整数值"},
      {"two lamps with one number", "twins.vq", {"1", "0", "2", "0"},
       "Failed to load.: Chain C1-P1 holds two lamps numbered 1"},
  };
  // Each case reopens the dialog through Choose, because a failed OK hides it; the document must
  // then still hold no chains or controllers.
  for (const Case& c : cases) {
    prompts.messages.clear();
    Choose(QString::fromLatin1(c.file));
    Numbers(c.numbers[0], c.numbers[1], c.numbers[2], c.numbers[3]);
    dialog().Button2Click();
    ASSERT_EQ(prompts.messages.size(), 1u) << c.name << ": " << prompts.AllMessages().toStdString();
    EXPECT_EQ(prompts.messages[0].toStdString(), c.message) << c.name;
    EXPECT_TRUE(main().Document().Graphs.empty()) << c.name;
    EXPECT_TRUE(main().Document().Controllers.empty()) << c.name;
    EXPECT_FALSE(dialog().isVisible()) << c.name;
  }

  // A folder chosen at the root level is no template: OK does nothing.
  prompts.messages.clear();
  // "more" is a root-level folder, so it becomes the current item but is not a template.
  Choose(QStringLiteral("more"));
  dialog().Button2Click();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(dialog().isVisible());
}

// The user's own drawing, imported through the import dialog and saved.
class OwnDrawingTest : public ProductTest {
 protected:
  // Imports a two-by-three grid drawing through the import dialog. f4_b1Click takes the DXF name
  // from prompts.files, edt1 names the project file, and f4_b4Click imports it. One frame is then
  // appended to the first effect, so the tests can see whether effects survive or are reset.
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "mine.vq";
    std::filesystem::create_directories(project.parent_path());
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "mine.dxf", 2, 3, true)));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString(project.string()));
    Form4->f4_b4Click();
    ASSERT_EQ(main().Document().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    auto frame = std::make_unique<TFrameGraphclass>(0, 0, 24);
    main().Document().Effects[0]->AppendFrame(std::move(frame));
    main().CellDraw();
    prompts.messages.clear();
  }
  void Save() {
    // Queues the yes for the save confirmation that b_saveClick asks.
    prompts.yesNo.push_back(true);
    main().b_saveClick();
  }

  std::filesystem::path project;
};

TEST_F(OwnDrawingTest, RefusedNumbersLeaveTheDrawingAndItsEffects) {
  struct Case {
    const char* name;
    const char* rows;
    const char* cols;
    const char* message;
  } const cases[] = {
      {"no rows", "0", "2", "行数和列数必须为正数"},
      {"no columns", "2", "0", "行数和列数必须为正数"},
      {"empty field", "", "2", "Failed to load.: '' 不是有效的整数值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.messages.clear();
    Choose(QStringLiteral("panel_2x4.vq"));
    Numbers(c.rows, "0", c.cols, "0");
    dialog().Button2Click();
    ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
    EXPECT_EQ(prompts.messages[0].toStdString(), c.message);
    // Refusals come before the unsaved-project question, so no question is asked at all.
    EXPECT_TRUE(prompts.questions.empty());
    ASSERT_EQ(main().Document().Graphs.size(), 2u);
    EXPECT_EQ(main().Document().Graphs[0]->GTXT(), "C1-P1");
    ASSERT_EQ(main().Document().Effects.size(), 1u);
    // The single frame is the one appended in SetUp.
    EXPECT_EQ(main().Document().Effects[0]->Count(), 1);
    EXPECT_EQ(main().p_canvas().p_file, project.string());
  }
}

TEST_F(OwnDrawingTest, AValidFlagAsksBeforeReplacingAnUnsavedProject) {
  Choose(QStringLiteral("panel_2x4.vq"));
  Numbers("1", "0", "2", "0");
  // Cancel keeps the dialog open and the document as it was. The Discard that follows replaces it
  // with 1 row times 2 columns times 2 chains, and resets the effect to no frames.
  prompts.saveAnswers.push_back(SaveAnswer::Cancel);
  dialog().Button2Click();
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(dialog().isVisible());
  EXPECT_EQ(main().Document().Graphs.size(), 2u);
  EXPECT_EQ(main().Document().Effects[0]->Count(), 1);

  prompts.saveAnswers.push_back(SaveAnswer::Discard);
  dialog().Button2Click();
  EXPECT_EQ(prompts.questions.size(), 2u);
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_EQ(main().Document().Graphs.size(), 4u);  // the template twice
  EXPECT_EQ(main().Document().Effects[0]->Count(), 0);

  // Saved, the next Flag replaces it without a question.
  prompts.files.push_back(QString::fromStdString((folder.root() / "work" / "wall.vq").string()));
  main().b_saveClick();
  prompts.questions.clear();
  Choose(QStringLiteral("panel_2x4.vq"));
  // 1 row by 1 column is the template alone: 2 chains.
  Numbers("1", "0", "1", "0");
  dialog().Button2Click();
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(main().Document().Graphs.size(), 2u);
}

// The user's own project as a template: the project made from it saves to a
// name the user gives, never over the template's stored path.
TEST_F(OwnDrawingTest, AProjectFromATemplateAsksForItsNameAndKeepsTheTemplatesPath) {
  Save();
  ASSERT_EQ(prompts.messages.size(), 1u);
  ASSERT_EQ(prompts.messages[0], QStringLiteral("Saved successfully: ") + QString::fromStdString(project.string()));
  // Copying the saved project into the template folder makes it selectable as mine.vq.
  std::filesystem::copy_file(project, products() / "mine.vq");
  const std::string stored = ReadText(project);
  const std::string templateBytes = ReadText(products() / "mine.vq");

  Choose(QStringLiteral("mine.vq"));
  // 2 rows by 1 column times the 2 imported chains gives 4 chains.
  Numbers("2", "0", "1", "0");
  dialog().Button2Click();
  ASSERT_EQ(main().Document().Graphs.size(), 4u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(main().p_canvas().p_file, "");

  // Cancelling the name writes nothing.
  prompts.messages.clear();
  prompts.questions.clear();
  // An empty name stands for the user cancelling the file dialog.
  prompts.files.push_back(QString());
  main().b_saveClick();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_TRUE(prompts.questions.empty());

  // Given without an extension, the name is saved with .vq added. p_path keeps the name without
  // the extension.
  const std::filesystem::path wall = folder.root() / "work" / "wall";
  prompts.files.push_back(QString::fromStdString(wall.string()));
  main().b_saveClick();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Saved successfully: ") + QString::fromStdString(wall.string() + ".vq"));
  EXPECT_TRUE(std::filesystem::is_regular_file(wall.string() + ".vq"));
  EXPECT_EQ(ReadText(project), stored);
  EXPECT_EQ(ReadText(products() / "mine.vq"), templateBytes);
  EXPECT_EQ(main().p_canvas().p_file, wall.string() + ".vq");
  EXPECT_EQ(main().p_canvas().p_path, wall.string());

  // From now on it is the project's own name, asked about as always.
  prompts.messages.clear();
  // Once the project has a name, Save asks its usual question naming that file.
  Save();
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].contains(QString::fromStdString(wall.string() + ".vq")));
  EXPECT_EQ(prompts.messages.at(0), QStringLiteral("Saved successfully: ") + QString::fromStdString(wall.string() + ".vq"));
}

TEST_F(ProductTest, WithoutTemplateFolderTheTreeIsEmptyAndOkDoesNothing) {
  // Removed before Start so the dialog builds its tree with no template folder present.
  std::filesystem::remove_all(products());
  Start();
  main().Flag1Click();
  EXPECT_EQ(dialog().TreeView1->topLevelItemCount(), 0);
  dialog().Button2Click();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(dialog().isVisible());
  EXPECT_TRUE(main().Document().Graphs.empty());
}

TEST_F(ProductTest, NumberFieldsTakeDigitsOnly) {
  Start();
  main().Flag1Click();
  dialog().Edit3->clear();
  // keyClicks types each character in turn; letters, the minus sign and the space are all
  // rejected, leaving "123".
  QTest::keyClicks(dialog().Edit3, QStringLiteral("1a-2 3"));
  EXPECT_EQ(dialog().Edit3->text(), QStringLiteral("123"));
}

}  // namespace
}  // namespace qv::test
