/*
 * Drives the frame copy, paste, delete and double dialogs through the main window as a user would,
 * then checks the current effect, the clipboard and the prompts each action leaves. Effects are
 * built from strings, one frame per letter with that letter in the frame's first buffer byte, so
 * Tags reads an effect back as the same string. The RangeCases table feeds one parameterised test
 * that opens a dialog, types into its fields, clicks its action button and compares the outcome.
 * The other tests cover the openers' checks, the clipboard's tie to its effect, the fields'
 * initial values and validators, and design texts.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>
#include <functional>
#include <string>
#include <vector>

#include "editor/copy_frames_dialog.h"
#include "editor/delete_frames_dialog.h"
#include "editor/double_frames_dialog.h"
#include "editor/frame_strip.h"
#include "editor/paste_frames_dialog.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// The frames of an effect as the letters of their one-byte buffers.
std::string Tags(const TFrameGraphManager& e) {
  std::string s;
  // Only byte 0 of each frame is read, in list order, so an effect built from "ABC" reads back as
  // "ABC" and a reordering or duplication shows up as a different string.
  for (const auto& f : e.FrameList()) s += static_cast<char>(f->FrameBuffer().at(0));
  return s;
}

// Builds an effect with one frame per character of tags, in order; an empty string gives an effect
// with no frames, which the opener tests use for "no frames yet".
std::unique_ptr<TFrameGraphManager> Effect(const std::string& tags) {
  auto e = std::make_unique<TFrameGraphManager>();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // These frames are numbered from 0. The range test checks numbering from 1 only when an edit
    // changed the frames, so effects left as built never fail that check.
    auto f = std::make_unique<TFrameGraphclass>(static_cast<std::int32_t>(i), static_cast<std::int64_t>(i), 1);
    f->FrameBuffer()[0] = static_cast<std::uint8_t>(tags[i]);
    e->AppendFrame(std::move(f));
  }
  return e;
}

class FrameDialogsTest : public EditorTest {
 protected:
  // Each test starts from a freshly started editor, so dialog fields and the clipboard hold
  // nothing from another test.
  void SetUp() override { Start(); }

  // Replaces all of the document's effects, selects effect current and redraws the frame strip;
  // the assert stops the test at once if CellDraw reports failure.
  void UseEffects(std::vector<std::string> effects, std::int32_t current = 0) {
    main().Document().Effects.clear();
    for (const std::string& tags : effects) main().Document().Effects.push_back(Effect(tags));
    // The canvas comes back by value: the selection changes only when the edited copy is passed
    // back through set_p_canvas.
    z_canvas_class c = main().p_canvas();
    c.hy_n = current;
    main().set_p_canvas(c);
    ASSERT_TRUE(main().CellDraw());
  }

  // Follows hy_n, so it changes with every new selection; at() checks the index, so call it only
  // while hy_n names an existing effect.
  TFrameGraphManager& Current() { return *main().Document().Effects.at(static_cast<std::size_t>(main().p_canvas().hy_n)); }

  // The clipboard's frames, read by pasting them into a scratch list.
  std::string Clipboard() {
    // An empty clipboard reads as "", the same string the failing copy cases expect when nothing
    // was copied beforehand.
    if (!Current().HasClipboardContent()) return {};
    TFrameGraphManager scratch;
    // Pasting at 0 into an empty scratch list yields the clipboard's frames in order and leaves
    // the current effect unchanged.
    Current().PasteFrameRange(&scratch, 0);
    return Tags(scratch);
  }
};

// PasteAfter opens the same dialog as Paste but clicks its second button, which
// DesignTextsAndHiddenPasteAfter shows is hidden from the user.
enum class Dialog { Copy, Paste, PasteAfter, Delete, Double };

struct RangeCase {
  const char* name;
  Dialog dialog;
  // The current effect's frames, one letter each; effect 0 is always "Z".
  const char* frames;
  // Frames copied beforehand (0-based, inclusive); {-1, -1} for none.
  int clipStart, clipEnd;
  std::vector<const char*> edits;  // Edit1, Edit2, Edit3 as typed
  const char* after;               // the effect's frames afterwards
  // Null skips the clipboard check.
  const char* clipboard;           // the clipboard afterwards (copy cases)
  // Every prompt the action shows, in order; empty means none at all.
  std::vector<const char*> messages;
  // Whether the dialog is still visible after the click.
  bool staysOpen;
};

std::string PrintCase(const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; }

class RangeCases : public FrameDialogsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeCases, ChangeTheCurrentEffectOrReport) {
  const RangeCase& c = GetParam();
  // Effect 0 is a one-frame "Z" and the case's effect is selected as effect 1, so an action aimed
  // at the wrong effect shows up in the last checks.
  UseEffects({"Z", c.frames}, 1);
  // Copies into the current effect's own clipboard with 0-based inclusive bounds: 0, 0 puts just
  // the first frame there, 1, 2 the second and third.
  if (c.clipStart >= 0) Current().CopyFrameRange(&Current(), c.clipStart, c.clipEnd);
  // Cleared so that only prompts from opening the dialog and clicking its button are compared.
  prompts.messages.clear();

  QDialog* dialog = nullptr;
  std::vector<QLineEdit*> edits;
  QPushButton* button = nullptr;
  switch (c.dialog) {
    case Dialog::Copy:
      main().copy2Click();
      dialog = Form5;
      edits = {Form5->Edit1, Form5->Edit2};
      button = Form5->f5_copy;
      break;
    case Dialog::Paste:
    case Dialog::PasteAfter:
      main().pate2Click();
      dialog = Form6;
      edits = {Form6->Edit1};
      // Paste clicks the first button, PasteAfter the second, in the same dialog.
      button = c.dialog == Dialog::Paste ? Form6->f6_Button1 : Form6->f6_Button2;
      break;
    case Dialog::Delete:
      main().delcirClick();
      dialog = Form8;
      edits = {Form8->Edit1, Form8->Edit2};
      button = Form8->f8_del;
      break;
    case Dialog::Double:
      main().doubleClick();
      dialog = Form9;
      edits = {Form9->Edit1, Form9->Edit2, Form9->Edit3};
      button = Form9->f9_raise;
      break;
  }
  // The opener refuses with a prompt when its checks fail; printing every message names the reason
  // when a dialog did not appear.
  ASSERT_TRUE(dialog->isVisible()) << prompts.AllMessages().toStdString();
  // Guards the typed values against the dialog's field count, so a row with too few or too many
  // entries fails here instead of mis-typing.
  ASSERT_EQ(edits.size(), c.edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(QString::fromUtf8(c.edits[i]));
  button->click();

  EXPECT_EQ(Tags(Current()), c.after);
  if (c.clipboard) {
    EXPECT_EQ(Clipboard(), c.clipboard);
  }
  std::vector<std::string> shown;
  for (const QString& m : prompts.messages) shown.push_back(m.toStdString());
  EXPECT_EQ(shown, std::vector<std::string>(c.messages.begin(), c.messages.end()));
  EXPECT_EQ(dialog->isVisible(), c.staysOpen);
  // Every edit leaves the frames numbered from 1 and the strip refreshed;
  // the other effect is never touched.
  if (std::string(c.after) != c.frames) {
    // Renumbering is checked only after a change: a case whose frames stay as built keeps the
    // 0-based numbers Effect gave them.
    for (std::int32_t i = 0; i < Current().Count(); ++i) EXPECT_EQ(Current().Frame(i).FrameNumber(), i + 1) << i;
  }
  // Both the frame total and the strip's column count must follow the effect, also after deleting
  // every frame, when both are 0.
  EXPECT_EQ(main().TotalFrames, Current().Count());
  EXPECT_EQ(main().StringGrid1->ColCount(), Current().Count());
  EXPECT_EQ(Tags(*main().Document().Effects[0]), "Z");
  dialog->hide();
}

// Worked rows: CopyStart5End2 types 5 and 2, taken in either order as 1-based, so frames 2 to 5,
// "BCDE", replace the "A" copied before; paste at 1 with "BC" copied gives "BCABCD"; delete 1 to 3
// reports 0-based "Frames 0 to 2"; double 2 to 3 with Multiple 1 gives "ABBCCD".
const RangeCase kRangeCases[] = {
    // Copy: 1-based in the dialog, in either order; the clipboard is replaced.
    {"CopyStart5End2CopiesFrames2To5", Dialog::Copy, "ABCDEF", 0, 0, {"5", "2"}, "ABCDEF", "BCDE", {}, false},
    {"CopyWholeEffect", Dialog::Copy, "ABC", -1, -1, {"1", "3"}, "ABC", "ABC", {}, false},
    {"CopyStart0", Dialog::Copy, "ABCDEF", 0, 1, {"0", "3"}, "ABCDEF", "AB", {"Invalid frame range!"}, true},
    {"CopyPastTheEnd", Dialog::Copy, "ABCDEF", -1, -1, {"1", "7"}, "ABCDEF", "", {"Invalid frame range!"}, true},
    {"CopyEmptyField", Dialog::Copy, "ABC", -1, -1, {"", "2"}, "ABC", "", {"'' 不是有效的整数值"}, true},
    {"CopyHugeNumber", Dialog::Copy, "ABC", -1, -1, {"1", "99999999999"}, "ABC", "",
     {"'99999999999' 不是有效的整数值"}, true},
    // Paste: the first pasted frame becomes frame p.
    {"PasteAt1InsertsBeforeTheFirst", Dialog::Paste, "ABCD", 1, 2, {"1"}, "BCABCD", nullptr, {}, false},
    {"PasteAtCountPlus1Appends", Dialog::Paste, "ABCD", 1, 2, {"5"}, "ABCDBC", nullptr, {}, false},
    {"PasteInTheMiddle", Dialog::Paste, "ABCD", 0, 0, {"3"}, "ABACD", nullptr, {}, false},
    {"PastePastTheEnd", Dialog::Paste, "ABCD", 1, 2, {"6"}, "ABCD", nullptr, {"Invalid destination index"}, true},
    {"PasteAt0", Dialog::Paste, "ABCD", 1, 2, {"0"}, "ABCD", nullptr, {"Invalid destination index"}, true},
    {"PasteEmptyClipboard", Dialog::Paste, "ABCD", -1, -1, {"1"}, "ABCD", nullptr, {"Clipboard is empty"}, true},
    {"PasteEmptyField", Dialog::Paste, "ABCD", 0, 0, {""}, "ABCD", nullptr, {"'' 不是有效的整数值"}, true},
    {"PasteAfterFrame1", Dialog::PasteAfter, "ABCD", 1, 2, {"1"}, "ABCBCD", nullptr, {}, false},
    // Delete: the message names the 0-based bounds; a bad range is reported
    // and the dialog closes all the same.
    {"Delete1To3OfTen", Dialog::Delete, "ABCDEFGHIJ", -1, -1, {"1", "3"}, "DEFGHIJ", nullptr,
     {"Frames 0 to 2 have been deleted."}, false},
    {"DeleteReversed", Dialog::Delete, "ABCDEFGHIJ", -1, -1, {"3", "1"}, "DEFGHIJ", nullptr,
     {"Frames 0 to 2 have been deleted."}, false},
    {"DeleteAll", Dialog::Delete, "ABC", -1, -1, {"1", "3"}, "", nullptr, {"Frames 0 to 2 have been deleted."}, false},
    {"DeletePastTheEnd", Dialog::Delete, "ABC", -1, -1, {"2", "4"}, "ABC", nullptr, {"Invalid frame range!"}, false},
    {"DeleteStart0", Dialog::Delete, "ABC", -1, -1, {"0", "2"}, "ABC", nullptr, {"Invalid frame range!"}, false},
    {"DeleteEmptyField", Dialog::Delete, "ABC", -1, -1, {"1", ""}, "ABC", nullptr,
     {"'' 不是有效的整数值"}, true},
    // Double: every frame of the range then occurs Multiple + 1 times.
    {"Double2To3Once", Dialog::Double, "ABCD", -1, -1, {"2", "3", "1"}, "ABBCCD", nullptr, {}, false},
    {"DoubleOneFrameTwice", Dialog::Double, "AB", -1, -1, {"2", "2", "2"}, "ABBB", nullptr, {}, false},
    {"DoubleZeroTimes", Dialog::Double, "ABCD", -1, -1, {"1", "4", "0"}, "ABCD", nullptr, {}, false},
    {"DoubleReversed", Dialog::Double, "ABCD", -1, -1, {"3", "2", "1"}, "ABCD", nullptr, {"Invalid frame range"}, true},
    {"DoublePastTheEnd", Dialog::Double, "ABCD", -1, -1, {"1", "5", "1"}, "ABCD", nullptr, {"Invalid frame range"},
     true},
    {"DoubleEmptyMultiple", Dialog::Double, "ABCD", -1, -1, {"1", "2", ""}, "ABCD", nullptr,
     {"'' 不是有效的整数值"}, true},
};

// PrintCase makes each row's name its test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FrameDialogs, RangeCases, ::testing::ValuesIn(kRangeCases), PrintCase);

TEST_F(FrameDialogsTest, OpenersCheckTheCurrentEffect) {
  struct Opener {
    const char* name;
    std::function<void()> open;
    std::function<QWidget*()> dialog;
    // The fewest frames the command accepts: 2 for copy, paste and delete, 1 for double.
    int needed;
  };
  const Opener openers[] = {
      {"copy", [&] { main().copy2Click(); }, [] { return static_cast<QWidget*>(Form5); }, 2},
      {"paste", [&] { main().pate2Click(); }, [] { return static_cast<QWidget*>(Form6); }, 2},
      {"delete", [&] { main().delcirClick(); }, [] { return static_cast<QWidget*>(Form8); }, 2},
      {"double", [&] { main().doubleClick(); }, [] { return static_cast<QWidget*>(Form9); }, 1},
  };
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    // Effect 1 is made current with needed - 1 frames, one short: a single frame for the commands
    // needing two, none for double.
    UseEffects({"AB", std::string(static_cast<std::size_t>(o.needed - 1), 'A')}, 1);
    prompts.messages.clear();
    o.open();
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The interface is Chinese.
    EXPECT_EQ(prompts.messages[0], o.needed == 1 ? QStringLiteral("所选效果还没有帧：请先用画板、文字或视频生成帧。")
                                                 : QStringLiteral("此操作需要所选效果至少有 2 帧，现有 1 帧。"));
    EXPECT_FALSE(o.dialog()->isVisible());

    z_canvas_class c = main().p_canvas();
    // With two effects, index 2 points past the list and stands for no selection, which brings the
    // no-effect message instead.
    c.hy_n = 2;
    main().set_p_canvas(c);
    o.open();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1], QStringLiteral("没有选中的效果。请先导入图纸或打开项目。"));
    EXPECT_FALSE(o.dialog()->isVisible());

    // Effect 0, "AB", has two frames, enough for every command, so each dialog now opens and stays
    // above the main window.
    c.hy_n = 0;
    main().set_p_canvas(c);
    o.open();
    EXPECT_TRUE(o.dialog()->isVisible());
    EXPECT_TRUE(o.dialog()->windowFlags() & Qt::WindowStaysOnTopHint);
    o.dialog()->hide();
  }
}

// Right after start there is no effect: the tool strip's commands say what
// they need instead of the lists' index errors.
TEST_F(FrameDialogsTest, RightAfterStartTheCommandsSayTheyNeedAnEffect) {
  const QString noEffect = QStringLiteral("没有选中的效果。请先导入图纸或打开项目。");
  const struct {
    const char* name;
    QToolButton* button;
  } commands[] = {{"play", main().play},
                  {"play below the strip", main().Button3},
                  {"copy", main().copy2},
                  {"paste", main().pate2},
                  {"double", main().double_}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    prompts.messages.clear();
    // Clicking goes through each tool button's signal, so the same refusal must come from the
    // button path as from the click handlers.
    c.button->setEnabled(true);  // play waits for the design lock; the others are there at start
    c.button->click();
    ASSERT_EQ(prompts.messages.size(), 1u) << prompts.AllMessages().toStdString();
    EXPECT_EQ(prompts.messages[0], noEffect);
  }
  // Form8 is absent because delete is not among the tool-strip commands tried here.
  for (QWidget* w : {static_cast<QWidget*>(Form5), static_cast<QWidget*>(Form6), static_cast<QWidget*>(Form9)})
    EXPECT_FALSE(w->isVisible());

  // With an effect but no frames, playing says so too.
  UseEffects({""});
  prompts.messages.clear();
  main().play->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("所选效果还没有帧：请先用画板、文字或视频生成帧。"));
  // The refusal comes before playback starts, so the frame timer never runs.
  EXPECT_FALSE(main().Timer1->isActive());
}

TEST_F(FrameDialogsTest, ClipboardBelongsToItsEffect) {
  UseEffects({"ABC", "XY"}, 0);
  main().copy2Click();
  // OK is clicked with the fields as the dialog filled them.
  Form5->f5_copy->click();  // 1 to the frame count: the whole effect
  EXPECT_EQ(Clipboard(), "ABC");

  // The effects tree gets two items so that choosing the second one switches the canvas selection
  // to effect 1, as the assert then checks.
  main().TreeView2->clear();
  new QTreeWidgetItem(main().TreeView2, QStringList(QStringLiteral("Effect[1]")));
  new QTreeWidgetItem(main().TreeView2, QStringList(QStringLiteral("Effect[2]")));
  main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(1));
  ASSERT_EQ(main().p_canvas().hy_n, 1);
  prompts.messages.clear();
  main().pate2Click();
  Form6->f6_Button1->click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  // Effect 1 has no clipboard of its own, so the copy taken from effect 0 is not offered, "XY" is
  // unchanged, and the paste dialog stays open after the report.
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Clipboard is empty"));
  EXPECT_EQ(Tags(Current()), "XY");
  EXPECT_TRUE(Form6->isVisible());
}

TEST_F(FrameDialogsTest, DialogsFillTheirFieldsWhenShown) {
  UseEffects({"ABCDEFG"});
  // Copy forgets what was typed when closed; delete keeps it.
  main().copy2Click();
  // The end field starts at the frame count, 7 here.
  EXPECT_EQ(Form5->Edit2->text(), QStringLiteral("7"));
  Form5->Edit1->setText(QStringLiteral("4"));
  Form5->f5_cancel->click();
  main().copy2Click();
  // After Cancel, reopening copy resets the start field to 1.
  EXPECT_EQ(Form5->Edit1->text(), QStringLiteral("1"));
  Form5->hide();

  main().delcirClick();
  EXPECT_EQ(Form8->Edit2->text(), QStringLiteral("7"));
  Form8->Edit1->setText(QStringLiteral("4"));
  Form8->f8_cancel->click();
  main().delcirClick();
  // After Cancel, reopening delete keeps the 4 that was typed.
  EXPECT_EQ(Form8->Edit1->text(), QStringLiteral("4"));
  Form8->hide();

  // Double takes the range selected in the frame strip.
  main().StringGrid1->SetSelection(2, 1);
  main().StringGrid1->ExtendSelection(4);
  main().doubleClick();
  EXPECT_EQ(Form9->Edit1->text(), QStringLiteral("3"));
  EXPECT_EQ(Form9->Edit2->text(), QStringLiteral("5"));
  Form9->hide();

  // Digits only.
  int pos = 0;
  QString typed = QStringLiteral("-3");
  // A minus sign is rejected outright, so negative bounds cannot be typed.
  EXPECT_EQ(Form5->Edit1->validator()->validate(typed, pos), QValidator::Invalid);
  typed = QStringLiteral("12");
  EXPECT_EQ(Form9->Edit3->validator()->validate(typed, pos), QValidator::Acceptable);
  // Opening, cancelling and validating show no prompt at any point.
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(FrameDialogsTest, DesignTextsAndHiddenPasteAfter) {
  EXPECT_EQ(Form5->windowTitle(), QStringLiteral("Copy"));
  EXPECT_EQ(Form6->windowTitle(), QStringLiteral("b"));
  EXPECT_EQ(Form6->f6_Button1->text(), QStringLiteral("Paste "));
  EXPECT_EQ(Form8->windowTitle(), QStringLiteral("DEL"));
  EXPECT_EQ(Form9->windowTitle(), QStringLiteral("raise"));
  EXPECT_EQ(Form9->f9_num->text(), QStringLiteral("Multiple"));
  UseEffects({"AB"});
  main().pate2Click();
  // The after-paste button stays hidden even while its dialog is shown.
  EXPECT_FALSE(Form6->f6_Button2->isVisible());
  EXPECT_TRUE(Form6->f6_Button1->isVisible());
}

}  // namespace
}  // namespace qv::test
