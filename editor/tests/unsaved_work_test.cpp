/*
 * Checks that replacing unsaved work by opening, importing or flagging first asks whether to save
 * it, and that the answer is obeyed. It also checks that the question follows the chosen language,
 * and that saving creates missing folders or reports why it cannot. The fixture writes a second
 * project to disk once in SetUp. Restart then rebuilds fresh forms, so every case starts from the
 * same unsaved two-port document whose file is absent. Prompts are never shown: the `prompts`
 * recorder answers from queued replies and keeps each question, button set and message for the
 * checks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/import_dialog.h"
#include "editor/product_dialog.h"
#include "support/unsaved_project_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Unsaved work (two ports in work/show.vq, never written) and, on disk, a
// saved project of three ports to open.
class UnsavedWorkTest : public UnsavedProjectTest {
 protected:
  // The saved project is made through the same dialogs a user would use. The import makes `other`
  // the current file, and the confirmed save then writes it.
  void SetUp() override {
    UnsavedProjectTest::SetUp();
    other = folder.root() / "other.vq";
    grid3 = WriteGridDrawing(folder.root() / "grid3.dxf", 3, 2);
    ImportInto(grid3, other);
    // Queued answer for the yes/no confirmation that the save asks.
    prompts.yesNo.push_back(true);
    main().b_save->click();
    ASSERT_TRUE(fs::exists(other)) << prompts.AllMessages().toStdString();
    Restart();
  }
  // Fresh forms holding the unsaved work.
  void Restart() {
    // Destroying the forms first means no state from the previous case reaches the new ones.
    FForms.reset();
    Start();
    main().show();
    // The project file must be absent, so the only copy of the work is in memory.
    fs::remove(project);
    Import();
    // Records left by the import are dropped, so later checks count only what the case itself
    // raised.
    prompts.questions.clear();
    prompts.saveButtons.clear();
    prompts.messages.clear();
  }
  // The import dialog as the user opens and fills it.
  void ImportInto(const std::string& drawing, const fs::path& file) {
    // The file dialog's reply has to be queued before f4_b1 opens it.
    main().i_dxf->click();
    prompts.files.push_back(QString::fromStdString(drawing));
    Form4->f4_b1->click();
    Form4->edt1->setText(Q(file));
    Form4->f4_b4->click();
  }
  bool WorkKept() {
    // Kept means the two original graphs, the original file name and the modified flag are all
    // still there.
    return main().Document().Graphs.size() == 2u && main().p_canvas().p_file == project.string() && main().DocumentModified();
  }

  fs::path other;
  std::string grid3;
};

// Import, Open and Flag each ask before the work goes: Cancel keeps it,
// Discard gives it up, Save writes it first.
TEST_F(UnsavedWorkTest, ReplacingTheProjectAsksToSaveTheWorkFirst) {
  const fs::path imported = folder.root() / "imported.vq";
  // Each road replaces the document its own way. `replaced` recognises its result: three graphs
  // from the opened or imported file, or an empty file name after flagging.
  struct Road {
    const char* name;
    std::function<void()> go;
    std::function<bool()> replaced;
  } const roads[] = {
      {"open",
       [&] {
         prompts.files.push_back(Q(other));
         main().b_Load->click();
       },
       [&] { return main().Document().Graphs.size() == 3u && main().p_canvas().p_file == other.string(); }},
      {"import", [&] { ImportInto(grid3, imported); },
       [&] { return main().Document().Graphs.size() == 3u && main().p_canvas().p_file == imported.string(); }},
      {"flag",
       [&] {
         main().Flag1->trigger();
         // Exactly one tree entry must match. Otherwise setCurrentItem would pick an arbitrary
         // item or fail.
         const auto items = Form3->TreeView1->findItems(QStringLiteral("panel_2x4.vq"), Qt::MatchExactly);
         ASSERT_EQ(items.size(), 1);
         Form3->TreeView1->setCurrentItem(items[0]);
         for (QLineEdit* e : {Form3->Edit1, Form3->Edit3}) e->setText(QStringLiteral("1"));
         for (QLineEdit* e : {Form3->Edit2, Form3->Edit4}) e->setText(QStringLiteral("0"));
         Form3->Button2->click();
       },
       [&] { return main().p_canvas().p_file.empty(); }},
  };
  // Each road is run with each of the three answers, which gives nine runs. Each run starts from a
  // fresh Restart.
  for (const Road& road : roads) {
    for (const SaveAnswer answer : {SaveAnswer::Cancel, SaveAnswer::Discard, SaveAnswer::Save}) {
      // The answer is traced as its enum's integer value, which tells the nine runs apart in
      // failure output.
      SCOPED_TRACE(std::string(road.name) + " " + std::to_string(static_cast<int>(answer)));
      Restart();
      prompts.saveAnswers = {answer};
      road.go();
      // A single question per run: the save prompt must not repeat, for example once from the
      // dialog and again on replacement.
      ASSERT_EQ(prompts.questions.size(), 1u) << prompts.AllMessages().toStdString();
      EXPECT_EQ(prompts.questions[0], Question());
      EXPECT_EQ(prompts.saveButtons.at(0), QStringLiteral("保存|不保存|取消"));
      // Only Save may write the project. Cancel and Discard must leave it absent on disk.
      EXPECT_EQ(fs::exists(project), answer == SaveAnswer::Save);
      if (answer == SaveAnswer::Cancel) {
        EXPECT_TRUE(WorkKept());
        EXPECT_FALSE(road.replaced());
      } else {
        EXPECT_TRUE(road.replaced()) << prompts.AllMessages().toStdString();
      }
    }
  }

  // Nothing unsaved: nothing to ask.
  Restart();
  // Saving first clears the modified state, so opening the other project afterwards must raise no
  // question at all.
  prompts.yesNo.push_back(true);
  main().b_save->click();
  prompts.questions.clear();
  prompts.files.push_back(Q(other));
  main().b_Load->click();
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(main().Document().Graphs.size(), 3u);
}

// Switching language changes the question and its buttons alike. One menu item gives the English
// wording, the other the Chinese one.
TEST_F(UnsavedWorkTest, TheQuestionAndItsButtonsFollowTheLanguage) {
  struct Case {
    std::function<void()> choose;
    QString question;
    QString buttons;
  } const cases[] = {
      {[&] { main().MenuItem20Click(); }, "Prompt|Save the changes to " + Q(project) + "?", "Save|Discard|Cancel"},
      {[&] { main().MenuItem19Click(); }, Question(), "保存|不保存|取消"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.toStdString());
    c.choose();
    // Questions raised while switching language are cleared, so only the one from close() is
    // checked.
    prompts.questions.clear();
    prompts.saveButtons.clear();
    // close() returns false here, so the window stays open after the question is asked.
    EXPECT_FALSE(main().close());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], c.question);
    EXPECT_EQ(prompts.saveButtons[0], c.buttons);
  }
}

// The user chose the path: Save makes the folders it names; when it cannot,
// the message names the file and the cause.
TEST_F(UnsavedProjectTest, SaveMakesTheProjectsMissingFolder) {
  // Setting the path before Import makes the unsaved work name a file two folders below a folder
  // that does not exist.
  project = folder.root() / "new" / "deeper" / "show.vq";
  Import();
  prompts.yesNo.push_back(true);
  main().b_save->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], "Saved successfully: " + Q(project));
  EXPECT_TRUE(fs::is_regular_file(project));

  // A file stands where the folder would go.
  const fs::path blocker = folder.root() / "blocker";
  // A regular file named `blocker` now occupies the place where a folder has to be created.
  std::ofstream(blocker) << "x";
  project = blocker / "sub" / "show.vq";
  FForms.reset();
  Start();
  Import();
  prompts.yesNo.push_back(true);
  main().b_save->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  const QString message = prompts.messages[0];
  EXPECT_TRUE(message.startsWith("Save failed: " + Q(project) + ": 无法创建文件夹 " + Q(blocker / "sub") + "："))
      << message.toStdString();
  // The message must be longer than the fixed prefix, so some cause follows it.
  EXPECT_GT(message.size(), ("Save failed: " + Q(project) + ": 无法创建文件夹 " + Q(blocker / "sub") + "：").size());
  // A failed save leaves the document marked modified and does not replace the blocking file.
  EXPECT_TRUE(main().DocumentModified());
  EXPECT_TRUE(fs::is_regular_file(blocker));
}

}  // namespace
}  // namespace qv::test
