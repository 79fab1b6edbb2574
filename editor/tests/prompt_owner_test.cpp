/*
 * Checks which widget is recorded as the owner of a user prompt. The fixture opens a grid drawing
 * with one controller. Each case then shows a dialog or clears the active window, makes a message
 * appear, and compares the owner recorded for the last message with the widget it expects. A
 * second test shows a modal dialog and expects PromptOwner to return that dialog whether it is
 * asked for the main window or for no widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <functional>

#include "editor/output_dialog.h"
#include "editor/text_form.h"
#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// A message box belongs to the window the user works in, so it opens above
// it and not behind a dialog that stays on top.
class PromptOwnerTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    const std::string dxf = WriteGridDrawing(folder.root() / "grid.dxf", 2, 4);
    contro_parameters p;
    p.controllerID = 4;
    p.t_name = "TRX-1";
    p.portn = 8;
    p.portmax = 512;
    main().opendxf(dxf, p);
    main().ResetEffectsToOne();
    main().z_path = "cn";
  }
  void TearDown() override {
    // Clears the active window so that a window activated by one test does not carry over into the
    // next.
    QApplication::setActiveWindow(nullptr);
    EditorTest::TearDown();
  }
  static void Activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
  }
};

TEST_F(PromptOwnerTest, MessagesGoToTheWindowTheUserWorksIn) {
  struct Case {
    const char* name;
    std::function<void()> act;  // opens what the user works in and makes a message appear
    QString message;
    std::function<QWidget*()> owner;
  } cases[] = {
      {"the output dialog's OK",
       [&] {
         main().b_outbinout();
         // Form10 is activated after b_outbinout so it is the window in use when its OK button is
         // clicked; the folder queued next answers the folder prompt that the click raises.
         Activate(Form10);
         prompts.folders.push_back(QString::fromStdString((folder.root() / "sd").string()));
         Form10->Button1->click();
       },
       QStringLiteral("OUT OK"), [] { return static_cast<QWidget*>(Form10); }},
      {"the main window's message while the text dialog is active",
       [&] {
         main().b_wordClick();
         Activate(Form13);
         main().ShowMessage(QStringLiteral("from the main window"));
       },
       QStringLiteral("from the main window"), [] { return static_cast<QWidget*>(Form13); }},
      {"the text dialog open on top but not active",
       [&] {
         main().b_wordClick();
         // With no window active, the owner is still expected to be Form13, because b_wordClick
         // left it shown on top of the main window.
         QApplication::setActiveWindow(nullptr);
         main().ShowMessage(QStringLiteral("covered otherwise"));
       },
       QStringLiteral("covered otherwise"), [] { return static_cast<QWidget*>(Form13); }},
      {"no dialog open",
       [&] {
         QApplication::setActiveWindow(nullptr);
         main().ShowMessage(QStringLiteral("plain"));
       },
       QStringLiteral("plain"), [&] { return static_cast<QWidget*>(&main()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both dialogs are hidden before each case so that one left open by an earlier case cannot
    // take the next message.
    Form10->hide();
    Form13->hide();
    c.act();
    ASSERT_FALSE(prompts.messages.empty());
    // The output's message goes on with the folders it wrote.
    EXPECT_TRUE(prompts.messages.back().startsWith(c.message)) << prompts.AllMessages().toStdString();
    EXPECT_EQ(prompts.messageOwners.back(), c.owner());
  }
}

TEST_F(PromptOwnerTest, AModalDialogTakesEveryPrompt) {
  QDialog modal(&main());
  modal.setModal(true);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  EXPECT_EQ(PromptOwner(&main()), &modal);
  EXPECT_EQ(PromptOwner(nullptr), &modal);
}

}  // namespace
}  // namespace qv::test
