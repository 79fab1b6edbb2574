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

// Escape keeps the work; the buttons say what they do, Save the default.
TEST_F(CloseDisplayTest, EscapeOnTheCloseQuestionKeepsTheWork) {
  Import();
  QString buttons;
  QTimer answer;
  answer.setInterval(0);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;  // not up yet
    answer.stop();
    QStringList texts;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    texts.sort();
    buttons = texts.join(QLatin1Char(',')) + " default:" + box->defaultButton()->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  SetPrompts(nullptr);
  answer.start();
  const bool closed = main().close();
  SetPrompts(&prompts);
  answer.stop();

  EXPECT_FALSE(closed);
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().DocumentModified());
  EXPECT_FALSE(fs::exists(project));
  EXPECT_EQ(buttons, QStringLiteral("不保存,保存,取消 default:保存"));
}

}  // namespace
}  // namespace qv::test
