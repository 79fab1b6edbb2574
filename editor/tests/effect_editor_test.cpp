/*
 * Tests the effect editor dialog Form11. It builds a colour list (Tcolortlist) from palette
 * images, gradients, typed colours and palette files. The insert position (dangqian_js) comes from
 * the grid column and the insert mode. The list is then run across the layout's lamps, appending
 * frames to the current effect and refreshing the main window. The fixture sets the channel mode
 * and layout through the main window's canvas record and reads frames back as four bytes per lamp.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <fstream>
#include <iterator>

#include "animation_output/palette_files.h"
#include "animation_output/tests/support/t_color_print.h"
#include "editor/effect_editor_form.h"
#include "editor/frame_strip.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Builds a t_color from red, green, blue and white, in that order; white defaults to 0.
constexpr t_color C(int r, int g, int b, int w = 0) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
          static_cast<std::uint8_t>(w)};
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EffectEditorTest : public EditorTest {
 protected:
  void SetUp() override { Start(); }
  TForm11& dialog() { return *Form11; }
  // Setting the size text makes the dialog rebuild its palettes.
  void SetSize(const char* n) { dialog().ComboBox2->setCurrentText(QString::fromLatin1(n)); }
  // list_RGBWY_p is the channel mode on the canvas record; the white-channel test uses 1.
  void SetChannelMode(std::int32_t mode) {
    z_canvas_class c = main().p_canvas();
    c.list_RGBWY_p = mode;
    main().set_p_canvas(c);
  }
  // Installs a list, picks the append mode with N1Click and refreshes the grid with
  // set_frams_rect.
  void SetList(TColorList colours) {
    dialog().Tcolortlist = std::move(colours);
    dialog().N1Click();
    dialog().set_frams_rect();
  }
  // One chain of `cols` lamps on grid row 1 and one empty effect, current.
  void OneRowLayout(int cols) {
    auto chain = std::make_unique<TGraph>(1, nullptr);
    for (int c = 1; c <= cols; ++c)
      chain->AddNode(
          std::make_unique<TGraphNode>(static_cast<float>(c), 0.f, 0xFF000000u, 1.f, c, "", false, c, 1));
    main().Document().Graphs.push_back(std::move(chain));
    z_canvas_class canvas = main().p_canvas();
    canvas.h = 1;
    canvas.w = cols;
    main().set_p_canvas(canvas);
    main().ResetEffectsToOne();
  }
  TFrameGraphManager& Effect() { return *main().Document().Effects.at(0); }
  // The red bytes of a frame's lamps.
  std::vector<int> Reds(int frame) {
    std::vector<int> reds;
    const auto& bytes = Effect().Frame(frame).FrameBuffer();
    // Each lamp takes four bytes as B G R W, so red sits at offset 2 of each record.
    for (std::size_t i = 2; i < bytes.size(); i += 4) reds.push_back(bytes[i]);
    return reds;
  }
};

TEST_F(EffectEditorTest, StartsEmptyInAppendModeWithTheSingleColourPalettes) {
  EXPECT_TRUE(dialog().Tcolortlist.empty());
  EXPECT_EQ(dialog().dangqian_js, 0);
  EXPECT_EQ(dialog().dangqing_index, 0);
  EXPECT_EQ(dialog().Edit8->text(), QStringLiteral("末尾追加"));
  EXPECT_EQ(dialog().ComboBox2->currentText(), QStringLiteral("32"));
  EXPECT_EQ(dialog().tiaose_port, tiaose_s(32));
  // FIndexMap points at the document's own effect list.
  EXPECT_EQ(dialog().FIndexMap, &main().Document().Effects);
  EXPECT_EQ(dialog().PageControl2->currentWidget(), dialog().TabSheet2);
}

TEST_F(EffectEditorTest, PalettesFollowTheActiveTabAndSize) {
  SetSize("8");
  EXPECT_EQ(dialog().tiaose_port, tiaose_s(8));
  dialog().PageControl1->setCurrentIndex(1);
  EXPECT_EQ(dialog().tiaose_port, tiaose_f(8));
  SetSize("24");
  EXPECT_EQ(dialog().tiaose_port, tiaose_f(24));
  dialog().PageControl1->setCurrentIndex(2);
  SetSize("16");
  EXPECT_EQ(dialog().tiaose_port, tiaose_f(24));  // the custom page builds nothing
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();

  // A refused size empties the palettes, so their images add nothing.
  dialog().PageControl1->setCurrentIndex(1);
  // 300 is outside the allowed range of 1 to 256.
  SetSize("300");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Palette size must be between 1 and 256"));
  // The refused size left the palettes empty, so clicking an image adds nothing.
  dialog().ImageClick(22);
  EXPECT_TRUE(dialog().Tcolortlist.empty());
  SetSize("");
  // An empty size text fails integer conversion, and its message is shown.
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("'' is not a valid integer value"));
}

TEST_F(EffectEditorTest, FullColourImagesAppendWhateverTheInsertMode) {
  SetList({C(1, 1, 1), C(2, 2, 2), C(3, 3, 3)});
  dialog().StringGrid1->SetCol(0);
  // N2Click chooses insert-before at column 0. The full-colour palette below still lands after the
  // three colours and leaves the position at 0.
  dialog().N2Click();
  dialog().PageControl1->setCurrentIndex(1);
  dialog().ImageClick(22);  // top left: palette 0
  // The three colours plus a 32-colour palette make 35.
  ASSERT_EQ(dialog().Tcolortlist.size(), 35u);
  EXPECT_EQ(dialog().Tcolortlist[3], C(255, 0, 0));
  EXPECT_EQ(dialog().Tcolortlist[34], C(255, 248, 0));
  EXPECT_EQ(dialog().dangqian_js, 0);
  dialog().ImageClick(1);  // bottom right: palette 13, the white-to-red fade reversed
  EXPECT_EQ(dialog().Tcolortlist.back(), C(255, 255, 255));
  // Edit3 shows the list length: 35 plus another 32 makes 67.
  EXPECT_EQ(dialog().Edit3->text(), QStringLiteral("67"));
}

TEST_F(EffectEditorTest, InsertModesPlaceSingleColourPalettesAndAddedColours) {
  SetSize("8");
  // Appending the 8-colour red ramp moves the position to 8.
  dialog().ImageClick(5);  // red ramp, appended
  ASSERT_EQ(dialog().Tcolortlist.size(), 8u);
  EXPECT_EQ(dialog().dangqian_js, 8);

  dialog().StringGrid1->SetCol(2);
  dialog().N3Click();
  // Insert-after at column 2 shows the 1-based position 3.
  EXPECT_EQ(dialog().Edit8->text(), QStringLiteral("3后插入"));
  dialog().ImageClick(8);  // green ramp after the third swatch
  ASSERT_EQ(dialog().Tcolortlist.size(), 16u);
  // At size 8 the green ramp steps by 32 (0, 32, …, 224) and is inserted from index 3.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog().Tcolortlist[3 + i], C(0, 32 * i, 0)) << i;
  // The red swatch that was at index 3 (value 96, three steps of 32) moves to index 11, which is
  // also the new position (3+8).
  EXPECT_EQ(dialog().Tcolortlist[11], C(96, 0, 0));
  EXPECT_EQ(dialog().dangqian_js, 11);

  // "ADD" inserts NUM copies at the position without advancing it.
  dialog().StringGrid1->SetCol(0);
  dialog().N2Click();
  EXPECT_EQ(dialog().Edit8->text(), QStringLiteral("0前插入"));
  dialog().Edit9->setText(QStringLiteral("ff8000"));
  dialog().Edit7->setText(QStringLiteral("2"));
  // Button5 inserts Edit7 copies of Edit9's colour at the position. Since the position does not
  // advance, the blue added second ends up in front of the two oranges.
  dialog().Button5Click();
  dialog().Edit9->setText(QStringLiteral("0000ff"));
  dialog().Edit7->setText(QStringLiteral("1"));
  dialog().Button5Click();
  ASSERT_EQ(dialog().Tcolortlist.size(), 19u);
  EXPECT_EQ(dialog().Tcolortlist[0], C(0, 0, 255));
  EXPECT_EQ(dialog().Tcolortlist[1], C(255, 128, 0));
  EXPECT_EQ(dialog().Tcolortlist[2], C(255, 128, 0));

  dialog().N1Click();
  dialog().PageControl2->setCurrentWidget(dialog().TabSheet1);
  // Only the low byte of 300 is kept, which gives 44.
  dialog().Edit4->setText(QStringLiteral("300"));  // the low byte counts
  dialog().Edit5->setText(QStringLiteral("5"));
  dialog().Edit6->setText(QStringLiteral("6"));
  // A count of 0 adds nothing.
  dialog().Edit7->setText(QStringLiteral("0"));
  dialog().Button5Click();
  EXPECT_EQ(dialog().Tcolortlist.size(), 19u);
  dialog().Edit7->setText(QStringLiteral("1"));
  dialog().Button5Click();
  EXPECT_EQ(dialog().Tcolortlist.back(), C(44, 5, 6));
  EXPECT_EQ(dialog().Shape3->Colour(), QColor(44, 5, 6));
  // Edit3 shows the new length: 19 plus 1.
  EXPECT_EQ(dialog().Edit3->text(), QStringLiteral("20"));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectEditorTest, WhiteChannelTakesOnlyTheWhiteRamps) {
  SetSize("8");
  SetChannelMode(1);
  dialog().ImageClick(13);
  ASSERT_EQ(dialog().Tcolortlist.size(), 8u);
  EXPECT_EQ(dialog().Tcolortlist[0], C(0, 0, 0, 0));
  // A white ramp keeps red, green and blue at zero and steps white from 0 to 224.
  EXPECT_EQ(dialog().Tcolortlist[7], C(0, 0, 0, 224));
  dialog().ImageClick(20);
  EXPECT_EQ(dialog().Tcolortlist[8], C(0, 0, 0, 224));

  dialog().ImageClick(5);
  main().lg = "en";
  // Both refusals are reported, first in the default language and then in English after lg
  // changes. The list stays at 8 plus 8.
  dialog().ImageClick(9);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("白色通道请选择单白色"));
  EXPECT_EQ(prompts.messages[1], QStringLiteral("W CH please select W Color"));
  EXPECT_EQ(dialog().Tcolortlist.size(), 16u);

  // "ADD" puts a grey's level into white; other colours give white 0.
  dialog().Edit9->setText(QStringLiteral("323232"));
  // A grey with all three channels at 0x32 gives white 50. A colour whose channels differ gives
  // white 0.
  dialog().Button5Click();
  dialog().Edit9->setText(QStringLiteral("323233"));
  dialog().Button5Click();
  EXPECT_EQ(dialog().Tcolortlist[16], C(0, 0, 0, 50));
  EXPECT_EQ(dialog().Tcolortlist[17], C(0, 0, 0, 0));
}

TEST_F(EffectEditorTest, HexAndDecimalTextsPaintTheCustomSwatch) {
  dialog().Edit9->setText(QStringLiteral("ff8000"));
  EXPECT_EQ(dialog().Shape3->Colour(), QColor(255, 128, 0));
  // An invalid hex text gives two messages and leaves the swatch at its last good colour.
  dialog().Edit9->setText(QStringLiteral("G0"));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("They are not hex-16"));
  EXPECT_EQ(prompts.messages[1], QStringLiteral("Error: not a Hex String"));
  EXPECT_EQ(dialog().Shape3->Colour(), QColor(255, 128, 0));

  // "ADD" with a bad hex text adds nothing.
  dialog().Button5Click();
  EXPECT_TRUE(dialog().Tcolortlist.empty());

  prompts.messages.clear();
  // Clearing a decimal edit reports the failed integer conversion.
  dialog().Edit4->setText(QString());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("'' is not a valid integer value"));

  // ChooseColour replaces the colour dialog, so the test supplies the answer.
  dialog().ChooseColour = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
  dialog().Shape3MouseDown();
  EXPECT_EQ(dialog().Edit4->text(), QStringLiteral("10"));
  // The chosen colour's red goes to Edit4 and its blue to Edit6.
  EXPECT_EQ(dialog().Edit6->text(), QStringLiteral("30"));
  EXPECT_EQ(dialog().Shape3->Colour(), QColor(10, 20, 30));
}

TEST_F(EffectEditorTest, GradientRunsBetweenTheTwoChosenColours) {
  std::vector<QColor> answers = {Qt::black, Qt::white};
  dialog().ChooseColour = [&](const QColor&) {
    const QColor c = answers.front();
    answers.erase(answers.begin());
    return std::optional<QColor>(c);
  };
  // Shape1 takes the gradient's start colour and Shape2 its end colour.
  dialog().Shape1MouseDown();
  dialog().Shape2MouseDown();
  dialog().Image29Click();
  ASSERT_EQ(dialog().Tcolortlist.size(), 32u);
  // The first swatch is one step past black (8), and the last is white itself.
  EXPECT_EQ(dialog().Tcolortlist[0], C(8, 8, 8));
  EXPECT_EQ(dialog().Tcolortlist[31], C(255, 255, 255));

  // A cancelled choice leaves Shape1's colour as it was.
  dialog().ChooseColour = [](const QColor&) { return std::optional<QColor>(); };  // cancelled
  dialog().Shape1MouseDown();
  EXPECT_EQ(dialog().Shape1->Colour(), QColor(Qt::black));
  dialog().Shape1->SetColour(Qt::white);
  dialog().Image29Click();
  // Two equal ends add a single swatch, so the list grows from 32 to 33.
  EXPECT_EQ(dialog().Tcolortlist.size(), 33u);
}

TEST_F(EffectEditorTest, DeletingTheSelectionAndEnablingTheGrid) {
  SetList({C(1, 0, 0), C(2, 0, 0), C(3, 0, 0), C(4, 0, 0), C(5, 0, 0)});
  EXPECT_TRUE(dialog().StringGrid1->isEnabled());
  dialog().StringGrid1->SetCol(1);
  // Columns 1 to 3 are selected.
  dialog().StringGrid1->ExtendTo(3);
  dialog().f11_delClick();
  EXPECT_EQ(dialog().Tcolortlist, (TColorList{C(1, 0, 0), C(5, 0, 0)}));
  // The position sat at the end (5) and drops by the three colours removed.
  EXPECT_EQ(dialog().dangqian_js, 2);
  dialog().StringGrid1->SetCol(1);
  // Extending from column 1 back to 0 selects both remaining colours.
  dialog().StringGrid1->ExtendTo(0);
  dialog().f11_delClick();
  EXPECT_TRUE(dialog().Tcolortlist.empty());
  EXPECT_EQ(dialog().dangqian_js, 0);
  EXPECT_EQ(dialog().Edit3->text(), QStringLiteral("0"));
  // An empty list shows a count of 0 and disables the grid.
  EXPECT_FALSE(dialog().StringGrid1->isEnabled());
  dialog().f11_delClick();  // nothing to delete

  SetList({C(9, 9, 9)});
  // A one-colour list also leaves the grid disabled.
  EXPECT_FALSE(dialog().StringGrid1->isEnabled());
  dialog().f11_clearClick();
  EXPECT_TRUE(dialog().Tcolortlist.empty());
  // Clearing removes every grid column.
  EXPECT_EQ(dialog().StringGrid1->ColCount(), 0);
}

TEST_F(EffectEditorTest, SwatchesShowTheListAndHighlightTheSelection) {
  SetList({C(1, 2, 3, 4), C(100, 176, 6), C(7, 8, 9), C(100, 176, 6)});
  dialog().StringGrid1->SetCol(1);
  dialog().StringGrid1->ExtendTo(2);
  // White is ignored when a swatch is shown.
  EXPECT_EQ(dialog().SwatchColour(0), QColor(1, 2, 3));
  // The highlight colour is 100,176,6. Selected swatch 1 already has that colour, so it shows
  // black instead. Selected swatch 2 shows the highlight, and unselected swatch 3 shows its own
  // colour.
  EXPECT_EQ(dialog().SwatchColour(1), QColor(Qt::black));  // the highlight colour itself
  EXPECT_EQ(dialog().SwatchColour(2), QColor(100, 176, 6));
  EXPECT_EQ(dialog().SwatchColour(3), QColor(100, 176, 6));
  // There is no swatch past the end of the list.
  EXPECT_EQ(dialog().SwatchColour(4), std::nullopt);

  // A press copies the current colour into the decimal edits and hides the swatches until release.
  dialog().StringGrid1->SetCol(2);
  dialog().StringGrid1MouseDown(Qt::LeftButton);
  EXPECT_EQ(dialog().mouse_num, 1);
  EXPECT_EQ(dialog().SwatchColour(0), std::nullopt);
  EXPECT_EQ(dialog().Edit4->text(), QStringLiteral("7"));
  EXPECT_EQ(dialog().Edit5->text(), QStringLiteral("8"));
  EXPECT_EQ(dialog().Shape3->Colour(), QColor(7, 8, 9));
  dialog().StringGrid1MouseUp();
  EXPECT_EQ(dialog().mouse_num, 0);
  EXPECT_EQ(dialog().SwatchColour(0), QColor(1, 2, 3));
}

TEST_F(EffectEditorTest, PaletteFilesSaveAndLoadThroughTheDialogs) {
  const auto cli = folder.root() / "colours.cli";
  const auto txt = folder.root() / "colours.txt";
  SetList({C(255, 0, 0, 1), C(0, 128, 7, 2)});

  prompts.files = {QString::fromStdString(cli.string())};
  dialog().f11_saveClick();
  // The .cli file must match CliBytes for the same list.
  EXPECT_EQ(ReadBytes(cli), CliBytes(dialog().Tcolortlist));
  EXPECT_EQ(prompts.filters.back(), QStringLiteral("txt|*.txt|cli|*.cli"));
  prompts.files = {QString::fromStdString(txt.string())};
  dialog().f11_saveClick();
  // The text export leaves out white and writes the numbers padded as shown. Only one of the two
  // saves shows a message.
  EXPECT_EQ(ReadBytes(txt), "255,0   ,0   ,0   ,128,7   ,");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("保存完成"));

  // Other extensions, capitals included, save nothing and say nothing.
  for (const char* name : {"upper.CLI", "upper.TXT", "plain.dat", "noext"}) {
    prompts.files = {QString::fromStdString((folder.root() / name).string())};
    dialog().f11_saveClick();
    EXPECT_FALSE(std::filesystem::exists(folder.root() / name)) << name;
  }
  EXPECT_EQ(prompts.messages.size(), 1u);

  // Loading in the insert-before mode at column 0 puts the file's colours first, in order.
  SetList({C(9, 9, 9)});
  dialog().StringGrid1->SetCol(0);
  dialog().N2Click();
  prompts.files = {QString::fromStdString(cli.string())};
  dialog().f11_openClick();
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("调入完成"));
  EXPECT_EQ(dialog().Tcolortlist, (TColorList{C(255, 0, 0, 1), C(0, 128, 7, 2), C(9, 9, 9)}));
  // The position ends after the two loaded colours.
  EXPECT_EQ(dialog().dangqian_js, 2);
  // Saving offers both formats, while loading offers only .cli.
  EXPECT_EQ(prompts.filters.back(), QStringLiteral("CLI|*.cli"));
}

TEST_F(EffectEditorTest, EmptyAndDamagedPaletteFiles) {
  const auto empty = folder.root() / "empty.cli";
  const auto damaged = folder.root() / "damaged.cli";
  const auto txt = folder.root() / "none.txt";
  prompts.files = {QString::fromStdString(empty.string()), QString::fromStdString(txt.string())};
  dialog().f11_saveClick();
  dialog().f11_saveClick();
  // An empty list saves as a four-byte count of zero.
  EXPECT_EQ(ReadBytes(empty), std::string(4, '\0'));
  EXPECT_FALSE(std::filesystem::exists(txt));  // an empty list exports nothing

  // An empty file into an empty list: done, and the position stays 0.
  prompts.messages.clear();
  prompts.files = {QString::fromStdString(empty.string())};
  dialog().f11_openClick();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("调入完成"));
  EXPECT_EQ(dialog().dangqian_js, 0);
  EXPECT_EQ(dialog().StringGrid1->Col(), 0);

  // A count larger than the file holds is refused and the list stays.
  SetList({C(1, 2, 3)});
  // The header claims three colours, but only two four-byte records follow.
  std::ofstream(damaged, std::ios::binary) << std::string("\x03\0\0\0\x01\x01\x01\x01\x02\x02\x02\x02", 12);
  prompts.messages.clear();
  prompts.files = {QString::fromStdString(damaged.string())};
  dialog().f11_openClick();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("调色板文件")))
      << prompts.messages[0].toStdString();
  // The refused file leaves the list unchanged.
  EXPECT_EQ(dialog().Tcolortlist, (TColorList{C(1, 2, 3)}));

  // Cancelling does nothing.
  prompts.files.clear();
  // An empty answer list stands for cancelled file dialogs.
  dialog().f11_openClick();
  dialog().f11_saveClick();
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(EffectEditorTest, PushLeftAppendsFramesAndRefreshesTheMainWindow) {
  OneRowLayout(4);
  dialog().show();
  SetList({C(255, 0, 0), C(0, 255, 0), C(0, 0, 255)});
  dialog().Edit1->setText(QStringLiteral("5"));
  // Button1 pushes the list in from the right for Edit1's frame count. It appends to the current
  // effect.
  dialog().Button1->click();
  ASSERT_EQ(Effect().Count(), 5);
  // Each frame shifts the colours one lamp left, with the list cycling in at the right edge: frame
  // 0 lights only the last lamp red, and frame 3 shows R G B R.
  EXPECT_EQ(Reds(0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(Reds(3), (std::vector<int>{255, 0, 0, 255}));
  const std::vector<std::uint8_t>& last = Effect().Frame(4).FrameBuffer();
  // Green, blue, red, green as B G R W.
  EXPECT_EQ(last, (std::vector<std::uint8_t>{0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}));
  EXPECT_EQ(Effect().Frame(4).FrameNumber(), 4);
  EXPECT_EQ(main().TotalFrames, 5);
  // Status panel 4 shows the frame total.
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:5"));

  // The other pushes enter at their own edge.
  dialog().Edit1->setText(QStringLiteral("2"));
  // Button2 pushes from the other edge and appends frames 5 and 6.
  dialog().Button2->click();
  EXPECT_EQ(Reds(5), (std::vector<int>{255, 0, 0, 255}));  // R G B R
  EXPECT_EQ(Reds(6), (std::vector<int>{0, 255, 0, 0}));    // G R G B
  EXPECT_EQ(main().TotalFrames, 7);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

// After a run the strip marks the first new frame and the lamps show that
// frame, as after a video capture: the strip and the view never disagree.
TEST_F(EffectEditorTest, ARunShowsItsFirstFrameWhereTheStripMarksIt) {
  OneRowLayout(3);
  // Checks that the strip's column is the frame and that each lamp's colour equals its four frame
  // bytes packed low byte first.
  const auto shown = [&](int frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(main().StringGrid1->Col(), frame);
    const auto& bytes = Effect().Frame(frame).FrameBuffer();
    const auto& lamps = main().Document().Graphs[0]->Nodes();
    for (std::size_t i = 0; i < lamps.size(); ++i) {
      const std::uint8_t* b = &bytes[i * 4];
      EXPECT_EQ(lamps[i]->fcolor(), static_cast<TAlphaColor>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24)) << i;
    }
  };
  dialog().show();
  SetList({C(255, 0, 0), C(0, 255, 0), C(0, 0, 255)});
  dialog().Edit1->setText(QStringLiteral("4"));
  dialog().Button1->click();
  ASSERT_EQ(Effect().Count(), 4);
  shown(0);
  // A later run onto frames already there: its first frame is the fifth.
  dialog().Edit1->setText(QStringLiteral("2"));
  dialog().Button2->click();
  ASSERT_EQ(Effect().Count(), 6);
  shown(4);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
}

TEST_F(EffectEditorTest, WholeModeRunsOnlyTheFirstAction) {
  OneRowLayout(2);
  dialog().show();
  SetList({C(255, 0, 0), C(0, 255, 0)});
  dialog().Edit1->setText(QStringLiteral("3"));
  dialog().ComboBox1->setCurrentIndex(1);
  // Whole mode, index 1, hides the second and fourth push buttons. Actions 2 to 4 then add
  // nothing.
  EXPECT_TRUE(dialog().Button2->isHidden());
  EXPECT_TRUE(dialog().Button4->isHidden());
  for (QAction* a : {dialog().Action2, dialog().Action3, dialog().Action4}) a->trigger();
  EXPECT_EQ(Effect().Count(), 0);
  dialog().Action1->trigger();
  ASSERT_EQ(Effect().Count(), 3);
  // In whole mode every lamp takes the same colour each frame, cycling red, green, red.
  EXPECT_EQ(Reds(0), (std::vector<int>{255, 255}));
  EXPECT_EQ(Reds(1), (std::vector<int>{0, 0}));
  EXPECT_EQ(Reds(2), (std::vector<int>{255, 255}));
  dialog().ComboBox1->setCurrentIndex(0);
  EXPECT_FALSE(dialog().Button2->isHidden());
}

TEST_F(EffectEditorTest, RunsThatCannotStartChangeNothing) {
  OneRowLayout(2);
  dialog().show();
  // An empty list: not even the main window is touched.
  main().TotalFrames = 42;
  // An empty list returns before anything is touched.
  dialog().Action1->trigger();
  EXPECT_EQ(main().TotalFrames, 42);

  SetList({C(255, 0, 0)});
  dialog().Edit1->setText(QString());
  dialog().Action1->trigger();
  ASSERT_EQ(prompts.messages.size(), 1u);
  // An empty count text is reported, and the frame total stays untouched.
  EXPECT_EQ(prompts.messages[0], QStringLiteral("'' is not a valid integer value"));
  EXPECT_EQ(main().TotalFrames, 42);

  // A count of 0 adds no frame but refreshes the main window.
  dialog().Edit1->setText(QStringLiteral("0"));
  dialog().Action1->trigger();
  EXPECT_EQ(Effect().Count(), 0);
  EXPECT_EQ(main().TotalFrames, 0);

  // No effect at the current index: reported, and the working grid keeps still.
  main().Document().Effects.clear();
  dialog().Edit1->setText(QStringLiteral("3"));
  dialog().Action1->trigger();
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("没有选中的效果。请先导入图纸或打开项目。"));
  // The working grid cell keeps the default t_color.
  EXPECT_EQ(dialog().t_canvs.Cell(0, 1), t_color{});
}

TEST_F(EffectEditorTest, ShowingSizesTheGridAndLoadsTheCaptions) {
  // The language file holds only two captions; the others keep their built-in texts.
  folder.Write("system/Languages/en.ini", "[f11_g1]\r\nlg=Colours\r\n[f11_close]\r\nlg=Close\r\n");
  main().lg = "en";
  OneRowLayout(3);
  dialog().show();
  EXPECT_EQ(dialog().t_canvs.Rows(), 1);
  EXPECT_EQ(dialog().t_canvs.Cols(), 3);
  EXPECT_EQ(dialog().f11_g1->title(), QStringLiteral("Colours"));
  EXPECT_EQ(dialog().f11_close->text(), QStringLiteral("Close"));
  EXPECT_EQ(dialog().f11_open->text(), QStringLiteral("cn"));
  EXPECT_EQ(dialog().PageControl1->tabText(2), QStringLiteral("自选"));
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();

  // No language file: an error, and the captions stay.
  dialog().langselec("xx");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Error: "))) << prompts.messages[0].toStdString();
  EXPECT_EQ(dialog().f11_g1->title(), QStringLiteral("Colours"));
}

}  // namespace
}  // namespace qv::test
