#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "support/real_box_answer.h"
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

  // Closes the window and answers the real question box with the key, after
  // `look` has read it; what close() returned.
  bool CloseAnswering(Qt::Key key, const std::function<void(QMessageBox&)>& look) {
    SetPrompts(nullptr);
    bool closed = false;
    {
      RealBoxAnswer answer(key, [&](QMessageBox& box) {
        look(box);
        SetPrompts(&prompts);  // what follows the answer is scripted again
      });
      closed = main().close();
    }
    SetPrompts(&prompts);
    return closed;
  }
};

// The real question box: Enter, its default, must not throw the work away.
TEST_F(CloseDisplayTest, EnterOnTheCloseQuestionKeepsTheWork) {
  Import();
  QString asked;
  CloseAnswering(Qt::Key_Return, [&](QMessageBox& box) { asked = box.windowTitle() + "|" + box.text(); });

  EXPECT_EQ(asked, Question());
  EXPECT_TRUE(fs::exists(project)) << "Enter discarded the work";
}

// Escape keeps the work; the buttons say what they do, Save the default.
TEST_F(CloseDisplayTest, EscapeOnTheCloseQuestionKeepsTheWork) {
  Import();
  QString buttons;
  const bool closed = CloseAnswering(Qt::Key_Escape, [&](QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons()) texts << b->text();
    texts.sort();
    buttons = texts.join(QLatin1Char(',')) + " default:" + box.defaultButton()->text();
  });

  EXPECT_FALSE(closed);
  EXPECT_TRUE(main().isVisible());
  EXPECT_TRUE(main().DocumentModified());
  EXPECT_FALSE(fs::exists(project));
  EXPECT_EQ(buttons, QStringLiteral("不保存,保存,取消 default:保存"));
}

}  // namespace
}  // namespace qv::test
