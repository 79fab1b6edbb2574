#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "support/unsaved_project_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// The close question on the screen: the window must be exposed first.
class CloseDisplayTest : public UnsavedProjectTest {
 protected:
  void SetUp() override {
    UnsavedProjectTest::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  }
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
