/*
 * Checks, in one test, that the status texts and the two frame-strip grids follow the document
 * after an import, a switch of the current effect, a second import and two product-template loads.
 * The cases run in table order on one main form, and each action starts from the state the one
 * before left behind, so reordering the table changes what is checked. EffectOf puts effects of a
 * chosen frame count straight into the document, so no capture is needed to get them.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <functional>

#include "editor/frame_strip.h"
#include "editor/import_dialog.h"
#include "editor/product_dialog.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Builds an effect of `frames` frames, each constructed with its index, 0, and four units per lamp
// (60 for 15 lamps).
std::unique_ptr<TFrameGraphManager> EffectOf(int frames, std::size_t lamps) {
  auto e = std::make_unique<TFrameGraphManager>();
  for (int k = 0; k < frames; ++k) e->AppendFrame(std::make_unique<TFrameGraphclass>(k, 0, lamps * 4));
  return e;
}

// The status texts and the frame strip show the document after every change
// of the layout or of the current effect, one step after another.
TEST_F(EditorTest, CountersAndStripFollowTheLayoutAndTheCurrentEffect) {
  Start();
  TForm1& f = main();
  const auto drawing = folder.root() / "grid.dxf";
  WriteGridDrawing(drawing, 3, 5);
  // Queues the drawing for the file prompt, picks it with f4_b1Click, names the project file and
  // answers the save prompt before f4_b4Click runs the import. A later call repeats all of this
  // over the same form.
  auto import = [&] {
    prompts.files.push_back(QString::fromStdString(drawing.string()));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString((folder.root() / "show.vq").string()));
    prompts.saveAnswers = {SaveAnswer::Discard};  // the work before is not saved
    Form4->f4_b4Click();
  };
  import();
  // The drawing written with 3 and 5 gives three chains; the effects below are built for 15 lamps,
  // 3 times 5.
  ASSERT_EQ(f.Document().Graphs.size(), 3u) << prompts.AllMessages().toStdString();

  // One step of the sequence: its action, the status panel to read, the text expected there, and
  // the column count expected in both grids.
  struct Case {
    const char* name;
    std::function<void()> act;
    int panel;
    QString text;
    int numbered;  // frame strip columns carrying their numbers
  } cases[] = {
      {"switching to an effect of 3 frames",
       [&] {
         // b_cj_addClick adds a second effect, so Effects[1] exists to replace. Selecting item 0
         // first makes the move to item 1 a real change of the current item.
         f.b_cj_addClick();
         f.Document().Effects[1] = EffectOf(3, 15);
         f.TreeView2->setCurrentItem(f.TreeView2->topLevelItem(0));
         f.TreeView2->setCurrentItem(f.TreeView2->topLevelItem(1));
       },
       4, QStringLiteral("TotalFrames:3"), 3},
      {"importing a drawing anew over an effect of 2 frames",
       [&] {
         // The assert checks that item 0 shows its 2 frames before the import, so the expected 0
         // afterwards proves the import cleared the count.
         f.Document().Effects[0] = EffectOf(2, 15);
         f.TreeView2->setCurrentItem(f.TreeView2->topLevelItem(0));
         ASSERT_EQ(f.StatusText(4), QStringLiteral("TotalFrames:2"));
         import();
       },
       4, QStringLiteral("TotalFrames:0"), 0},
      {"loading a product template",
       [&] { f.openmatrix((folder.system() / "product" / "panel_2x4.vq").string()); }, 0,
       QStringLiteral("ROW:2COL:4"), 0},
      {"repeating the template in 4 rows and 3 columns",
       [&] {
         // Flag1Click opens the product dialog. A 2×4 template repeated in 4 rows and 3 columns
         // gives 2·4 = 8 rows and 4·3 = 12 columns.
         f.Flag1Click();
         Form3->TreeView1->setCurrentItem(Form3->TreeView1->findItems(QStringLiteral("panel_2x4.vq"), Qt::MatchExactly)[0]);
         Form3->Edit3->setText(QStringLiteral("4"));
         Form3->Edit1->setText(QStringLiteral("3"));
         prompts.saveAnswers = {SaveAnswer::Discard};  // replace the unsaved template load
         Form3->Button2Click();
       },
       0, QStringLiteral("ROW:8COL:12"), 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE names the case in any failure message raised below it.
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(f.StatusText(c.panel), c.text);
    EXPECT_EQ(f.StringGrid1->ColCount(), c.numbered);
    EXPECT_EQ(f.StringGrid2->ColCount(), c.numbered);
    // Row 0 of StringGrid1 numbers the columns from 1, so column 0 must read "1".
    for (int col = 0; col < c.numbered; ++col) EXPECT_EQ(f.StringGrid1->Cell(col, 0), QString::number(col + 1));
  }
}

}  // namespace
}  // namespace qv::test
