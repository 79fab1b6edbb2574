#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "editor/import_dialog.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// The main window over a freshly imported drawing whose project file is
// <root>/work/show.vq, not yet written.
class CloseDisplayTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "show.vq";
    fs::create_directories(project.parent_path());
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  }
  void Import() {
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "grid.dxf", 2, 4)));
    Form4->f4_b1->click();
    Form4->edt1->setText(QString::fromStdString(project.string()));
    Form4->f4_b4->click();
    ASSERT_EQ(main().Graphs.size(), 2u) << prompts.AllMessages().toStdString();
    prompts.messages.clear();
  }
  QString Question() const { return "Prompt|" + QString::fromStdString(project.string()) + "Has the file been saved?"; }

  fs::path project;
};

// The real question box: Enter, its default, must not throw the work away.
TEST_F(CloseDisplayTest, EnterOnTheCloseQuestionKeepsTheWork) {
  Import();
  QString asked;
  QTimer answer;
  answer.setInterval(0);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;  // not up yet
    answer.stop();
    asked = box->windowTitle() + "|" + box->text();
    SetPrompts(&prompts);  // what follows the answer is scripted again
    QTest::keyClick(box, Qt::Key_Return);
  });
  SetPrompts(nullptr);
  answer.start();
  main().close();
  SetPrompts(&prompts);
  answer.stop();

  EXPECT_EQ(asked, Question());
  EXPECT_TRUE(fs::exists(project)) << "Enter discarded the work";
}

}  // namespace
}  // namespace qv::test
