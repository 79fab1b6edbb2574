#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "editor/import_dialog.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// The main window over a freshly imported drawing whose project file is
// <root>/work/show.vq, not yet written.
class CloseTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    project = folder.root() / "work" / "show.vq";
    fs::create_directories(project.parent_path());
    main().show();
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
  main().show();
  main().b_cj_add->click();
  fs::remove_all(project.parent_path());
  prompts.saveAnswers.push_back(SaveAnswer::Save);
  EXPECT_FALSE(main().close());
  EXPECT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.messages.back().startsWith("Save failed: ")) << prompts.AllMessages().toStdString();
  EXPECT_TRUE(main().isVisible());
}

}  // namespace
}  // namespace qv::test
