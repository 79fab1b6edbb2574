#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "editor/import_dialog.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// The import dialog is modeless: the user may leave it up, open another
// project in the main window and come back to it.
class ImportDialogDisplayTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    main().resize(1200, 800);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  }
  // Gives the window the focus as a click on it would. A dialog's parent
  // counts as active with it, so the test waits for the window itself.
  static void Activate(QWidget& w) {
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }));
  }
};

TEST_F(ImportDialogDisplayTest, AProjectOpenedWhileTheDialogIsUpIsTheOneItImportsInto) {
  const auto a = folder.root() / "work" / "a.vq";
  const auto b = folder.root() / "work" / "b.vq";
  std::filesystem::create_directories(a.parent_path());
  const std::string drawing = WriteGridDrawing(folder.root() / "grid.dxf", 2, 3);
  // Project A, saved from an import.
  main().i_dxf->click();
  prompts.files.push_back(QString::fromStdString(drawing));
  Form4->f4_b1->click();
  Form4->edt1->setText(QString::fromStdString(a.string()));
  Form4->f4_b4->click();
  prompts.yesNo = {true};
  main().b_save->click();
  ASSERT_TRUE(std::filesystem::exists(a)) << prompts.AllMessages().toStdString();
  // Then an import into B, and the dialog left up.
  main().i_dxf->click();
  Form4->edt1->setText(QString::fromStdString(b.string()));
  prompts.saveAnswers = {SaveAnswer::Discard};
  Form4->f4_b4->click();
  ASSERT_EQ(main().p_canvas().p_file, b.string()) << prompts.AllMessages().toStdString();
  main().i_dxf->click();
  Activate(*Form4);
  EXPECT_EQ(Form4->edt1->text().toStdString(), b.string());

  // Open A from the main window, then back to the dialog.
  Activate(main());
  prompts.files.push_back(QString::fromStdString(a.string()));
  prompts.saveAnswers = {SaveAnswer::Discard};
  main().b_Load->click();
  ASSERT_EQ(main().p_canvas().p_file, a.string()) << prompts.AllMessages().toStdString();
  ASSERT_TRUE(Form4->isVisible());
  Activate(*Form4);
  EXPECT_EQ(Form4->edt1->text().toStdString(), a.string());

  // A path typed now stays while the dialog is up and A is open.
  const QString typed = QString::fromStdString((folder.root() / "work" / "c.vq").string());
  Form4->edt1->setText(typed);
  Activate(main());
  Activate(*Form4);
  EXPECT_EQ(Form4->edt1->text(), typed);
}

}  // namespace
}  // namespace qv::test
