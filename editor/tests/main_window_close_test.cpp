#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "support/unsaved_project_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

using CloseTest = UnsavedProjectTest;

TEST_F(CloseTest, ClosingWithUnsavedWorkAsksAsSaveDoes) {
  // Nothing to lose: the window closes without a word.
  EXPECT_TRUE(main().close());
  EXPECT_TRUE(prompts.questions.empty());
  main().show();

  Import();
  // Cancel (or closing the box) keeps the window and the work.
  EXPECT_FALSE(main().close());
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0], Question());
  EXPECT_TRUE(main().isVisible());
  EXPECT_FALSE(fs::exists(project));

  prompts.saveAnswers.push_back(SaveAnswer::Discard);
  EXPECT_TRUE(main().close());
  EXPECT_FALSE(fs::exists(project));

  // Yes saves, then closes; once saved there is nothing to ask.
  main().show();
  prompts.saveAnswers.push_back(SaveAnswer::Save);
  EXPECT_TRUE(main().close());
  EXPECT_TRUE(fs::exists(project));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Saved successfully: " + QString::fromStdString(project.string()));
  main().show();
  prompts.questions.clear();
  EXPECT_TRUE(main().close());
  EXPECT_TRUE(prompts.questions.empty());

  // A new effect is unsaved work again; a save that fails keeps the window.
  // A file where the project's folder should be cannot be replaced by one.
  main().show();
  main().b_cj_add->click();
  fs::remove_all(project.parent_path());
  std::ofstream(project.parent_path()) << "not a folder";
  prompts.saveAnswers.push_back(SaveAnswer::Save);
  EXPECT_FALSE(main().close());
  EXPECT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.messages.back().startsWith("Save failed: " + QString::fromStdString(project.string()) + ": "))
      << prompts.AllMessages().toStdString();
  EXPECT_TRUE(main().isVisible());
}

}  // namespace
}  // namespace qv::test
