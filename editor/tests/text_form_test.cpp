/*
 * Tests TForm13, the dialog that turns formatted text into lamp colours and effect frames. The
 * fixture fills the main document with a 32 by 40 lamp grid, one chain per row, sizes the canvas
 * to match and leaves a single effect. Tests type coloured, sized text into RichEdit1, rebuild the
 * preview with a right-button release, then check the preview matrix tcas1, the lamp colours, and
 * the frames that F13_b2Click appends to the effect. Frame buffers hold four bytes per lamp, in
 * the order the chains and lamps were added. Further tests cover captions by language, the modes
 * that start Timer1, the background colour, closing, a missing effect and choosing a font.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <set>
#include <utility>

#include "editor/frame_strip.h"
#include "editor/text_form.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Grid size; the chains, the canvas and every frame size derive from it.
constexpr int kRows = 32;
constexpr int kCols = 40;

// Returns the family of the first font file that loads, or an empty string, in which case the
// tests are skipped.
QString KnownFont() {
  for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", QV_SYSTEM_DIR "/arial.ttf"}) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty()) {
      return QFontDatabase::applicationFontFamilies(id).front();
    }
  }
  return {};
}

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// A full lamp grid: one chain per grid row, bottom row first, lamps left to right.
class TextFormTest : public EditorTest {
 protected:
  void SetUp() override {
    family = KnownFont();
    // Skips before Start, so no forms are built when no font is available.
    if (family.isEmpty()) GTEST_SKIP() << "no known font file";
    Start();
    for (int r = 1; r <= kRows; ++r) {
      auto chain = std::make_unique<TGraph>(r, nullptr);
      // Lamp c of chain r is placed at x=c, y=r.
      for (int c = 1; c <= kCols; ++c) {
        chain->AddNode(std::make_unique<TGraphNode>(static_cast<float>(c), static_cast<float>(r), 0xFF000000u,
                                                    1.f, c, "", false, c, r));
      }
      main().Document().Graphs.push_back(std::move(chain));
    }
    // p_canvas returns a copy, so the canvas is changed and then set back.
    z_canvas_class canvas = main().p_canvas();
    canvas.h = kRows;
    canvas.w = kCols;
    main().set_p_canvas(canvas);
    // Leaves the single effect that Effect() reads at index 0.
    main().ResetEffectsToOne();
    // A fixed family keeps the rasterised glyph sizes the same on every machine.
    dialog().RichEdit1->setFont(QFont(family, 9));
  }
  TForm13& dialog() { return *Form13; }
  TFrameGraphManager& Effect() { return *main().Document().Effects.at(0); }
  // Row and column are both 1-based. Row 1 is the first chain, the bottom row.
  TGraphNode& Lamp(int row, int col) { return *main().Document().Graphs.at(row - 1)->Nodes().at(col - 1); }

  void Type(const QString& text, QColor colour, int points) {
    QTextCursor cursor(dialog().RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontPointSize(points);
    // Each inserted character carries its colour and point size, which FLineData later reports as
    // Color and FontSize.
    cursor.insertText(text, f);
  }
  // The right button released over the editor rebuilds the preview.
  void RightClickEditor() {
    // Only a release is sent, with no press before it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog().RichEdit1->viewport(), &release);
  }
  void SetTrackBars(int horizontal, int vertical, int spacing) {
    dialog().TrackBar1->setValue(horizontal);
    dialog().TrackBar2->setValue(vertical);
    dialog().TrackBar3->setValue(spacing);
  }
  // The lamps (row, column) whose colour in frame `frame` is `rgb`.
  std::set<std::pair<int, int>> LampsOf(int frame, std::uint32_t rgb) {
    // The first three bytes form the colour with byte 0 lowest, and the fourth byte must be 0. For
    // example, the bytes {0, 0, 0xFF, 0} give 0xFF0000.
    std::set<std::pair<int, int>> lamps;
    const auto& bytes = Effect().Frame(frame).FrameBuffer();
    std::size_t i = 0;
    for (int r = 1; r <= kRows; ++r) {
      // i advances four bytes per lamp, row by row, matching the order of the chains and lamps.
      for (int c = 1; c <= kCols; ++c, i += 4) {
        const std::uint32_t v = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16;
        if (v == rgb && bytes[i + 3] == 0) lamps.insert({r, c});
      }
    }
    return lamps;
  }

  QString family;
};

// Text typed without choosing a font colour shows on the lamps over the
// background box's default black.
TEST_F(TextFormTest, TypedTextStartsWhiteOverTheBlackBackground) {
  dialog().show();
  EXPECT_EQ(dialog().BackgroundColour(), QColor(Qt::black));
  dialog().RichEdit1->setFont(QFont(family, 12));
  dialog().RichEdit1->insertPlainText(QStringLiteral("HH"));
  RightClickEditor();
  int white = 0, black = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      // Masks off the top byte, so only the colour is compared.
      const TAlphaColor rgb = Lamp(r, c).fcolor() & 0xFFFFFFu;
      white += rgb == 0xFFFFFFu;
      black += rgb == 0;
    }
  }
  EXPECT_GT(white, 10);
  // Every lamp must be pure white or pure black, with no in-between shades.
  EXPECT_EQ(white + black, kRows * kCols);
}

TEST_F(TextFormTest, ShowingReadsCaptionsByLanguageCode) {
  folder.Write("system/Languages/cn.ini",
               "[F13_StaticText1]\ncn=水平位置\n[f13_b2]\ncn=开始采集\n[F13_StaticText2]\nlg=不读\n");
  folder.Write("system/Languages/en.ini", "[F13_StaticText1]\nen=Horizontal\n[F13_B4]\nen=Close\n");
  dialog().show();
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(dialog().F13_StaticText1->text(), QStringLiteral("水平位置"));
  EXPECT_EQ(dialog().F13_b2->text(), QStringLiteral("开始采集"));
  EXPECT_EQ(dialog().F13_StaticText2->text(), QStringLiteral("cn"));  // only the key "cn" counts
  // Combo items do not come from the INI files; each language has its own fixed lists.
  EXPECT_EQ(Items(dialog().ComboBox1), QStringList({"静态", "左", "上"}));
  EXPECT_EQ(Items(dialog().ComboBox2), QStringList({"从左至右，从上至下", "从上至下，从左至右"}));
  dialog().hide();

  main().lg = "en";
  // Index 2 is set before showing again to prove that showing resets it to 0 and leaves Timer1
  // stopped.
  dialog().ComboBox1->setCurrentIndex(2);
  dialog().show();
  EXPECT_EQ(dialog().F13_StaticText1->text(), QStringLiteral("Horizontal"));
  EXPECT_EQ(dialog().F13_b4->text(), QStringLiteral("Close"));
  EXPECT_EQ(Items(dialog().ComboBox1), QStringList({"Static", "Left", "Up"}));
  EXPECT_EQ(dialog().ComboBox1->currentIndex(), 0);
  EXPECT_EQ(dialog().ComboBox2->itemText(1), QStringLiteral("from top to bottom，From left to right "));
  EXPECT_FALSE(dialog().Timer1->isActive());
}

TEST_F(TextFormTest, UnknownLanguageKeepsTheDesignItems) {
  // There is no fr.ini, so one error is shown and the design-time items and captions remain.
  main().lg = "fr";
  dialog().show();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("Error: "))) << prompts.messages[0].toStdString();
  EXPECT_EQ(Items(dialog().ComboBox1), QStringList({"左", "右", "上", "下"}));
  EXPECT_EQ(dialog().F13_b2->text(), QStringLiteral("采集"));
}

TEST_F(TextFormTest, ShowingSizesTheOffsetsAndModesSwitchTheTimer) {
  dialog().show();
  EXPECT_EQ(dialog().TrackBar1->maximum(), kCols);
  EXPECT_EQ(dialog().TrackBar2->maximum(), kRows);
  // The offsets are the grid size plus 10: 40+10=50 and 32+10=42.
  EXPECT_EQ(dialog().sift_x, kCols + 10);
  EXPECT_EQ(dialog().sift_y, kRows + 10);
  EXPECT_FALSE(dialog().Timer1->isActive());
  EXPECT_FALSE(dialog().TrackBar4->isEnabled());

  // Indexes 1 and 2 start Timer1, and each enables a different track bar pair; index 0 stops the
  // timer.
  dialog().ComboBox1->setCurrentIndex(1);
  EXPECT_TRUE(dialog().Timer1->isActive());
  EXPECT_FALSE(dialog().TrackBar1->isEnabled());
  EXPECT_TRUE(dialog().TrackBar2->isEnabled());
  EXPECT_TRUE(dialog().TrackBar4->isEnabled());
  dialog().ComboBox1->setCurrentIndex(2);
  EXPECT_TRUE(dialog().Timer1->isActive());
  EXPECT_TRUE(dialog().TrackBar1->isEnabled());
  EXPECT_FALSE(dialog().TrackBar2->isEnabled());
  dialog().ComboBox1->setCurrentIndex(0);
  EXPECT_FALSE(dialog().Timer1->isActive());
}

TEST_F(TextFormTest, TextIsWrittenInBothDirections) {
  dialog().show();
  Type(QStringLiteral("HH"), QColor(255, 0, 0), 12);
  // Horizontal offset 2, vertical offset 1, spacing 1.
  SetTrackBars(2, 1, 1);
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    dialog().ComboBox2->setCurrentIndex(direction);
    RightClickEditor();
    ASSERT_EQ(dialog().FLineData.size(), 1u);
    ASSERT_EQ(dialog().FLineData[0].size(), 2u);
    ASSERT_EQ(static_cast<int>(dialog().tcas1.size()), kRows);
    // The lamps each H lights: its cropped grid placed per direction.
    std::set<std::pair<int, int>> expected;
    const TCharInfoArray& line = dialog().FLineData[0];
    for (int j = 0; j < 2; ++j) {
      const TCharInfo& c = line[j];
      for (int r = 0; r < c.GridHeight; ++r) {
        for (int k = 0; k < c.GridWidth; ++k) {
          if (!c.Grid[r][k]) continue;
          // Direction 0 places characters side by side at their own X positions. Direction 1
          // stacks them, with one blank row between stacked glyphs.
          const int x = direction == 0 ? 2 + c.Position.X + k : 2 + k;
          const int y = direction == 0 ? 1 + r : 1 + j * (c.GridHeight + 1) + r;
          // y counts grid rows from the top, while chains count from the bottom, so y=1 becomes
          // row 32.
          expected.insert({kRows - (y - 1), x});
        }
      }
    }
    ASSERT_GT(expected.size(), 20u);
    // The capture appends its frame at index before.
    const int before = Effect().Count();
    dialog().NumberBox2->setValue(1);
    dialog().F13_b2Click();
    ASSERT_EQ(Effect().Count(), before + 1);
    EXPECT_EQ(LampsOf(before, 0xFF0000), expected);
    // Every lamp not lit by the text stays black.
    EXPECT_EQ(LampsOf(before, 0x000000).size(), static_cast<std::size_t>(kRows * kCols) - expected.size());
    // The preview shows the same picture on the lamps.
    const auto [row, col] = *expected.begin();
    EXPECT_EQ(Lamp(row, col).fcolor(), 0xFF0000u);
  }
}

TEST_F(TextFormTest, StaticCaptureAppendsIdenticalFramesAndRefreshesTheStrip) {
  dialog().show();
  Type(QStringLiteral("Hi"), QColor(0, 0, 255), 10);
  RightClickEditor();
  // The run goes on from a frame already in the effect.
  Effect().AppendFrame(std::make_unique<TFrameGraphclass>(0, 0, 8));
  dialog().NumberBox2->setValue(3);
  dialog().F13_b2Click();
  ASSERT_EQ(Effect().Count(), 4);
  const std::int64_t size = 4 * kRows * kCols;
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(Effect().Frame(i).FrameNumber(), i);
    EXPECT_EQ(Effect().Frame(i).Offset(), 8 + (i - 1) * size);
    EXPECT_EQ(Effect().Frame(i).Size(), size);
    EXPECT_EQ(Effect().Frame(i).FrameBuffer(), Effect().Frame(1).FrameBuffer());
  }
  EXPECT_FALSE(LampsOf(1, 0x0000FF).empty());
  EXPECT_EQ(main().TotalFrames, 4);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:4"));
  // The strip marks the run's first frame and the lamps show it.
  EXPECT_EQ(main().StringGrid1->Col(), 1);
  const auto& first = Effect().Frame(1).FrameBuffer();
  int unlike = 0;
  std::size_t i = 0;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c, i += 4) {
      // Compares the full value including the top byte, so the lamps must match the frame exactly.
      const auto colour = static_cast<TAlphaColor>(first[i] | first[i + 1] << 8 | first[i + 2] << 16 | first[i + 3] << 24);
      if (Lamp(r, c).fcolor() != colour) ++unlike;
    }
  }
  EXPECT_EQ(unlike, 0);

  // The moving modes only raise the capture flag; pause lowers it.
  dialog().ComboBox1->setCurrentIndex(1);
  dialog().F13_b2Click();
  EXPECT_TRUE(dialog().cj_bool);
  dialog().F13_b3Click();
  EXPECT_FALSE(dialog().cj_bool);
  dialog().ComboBox1->setCurrentIndex(0);
  // A count of 0 in static mode appends nothing.
  dialog().NumberBox2->setValue(0);
  dialog().F13_b2Click();
  EXPECT_EQ(Effect().Count(), 4);
}

TEST_F(TextFormTest, BackgroundColourShowsAtTheNextRebuild) {
  dialog().show();
  Type(QStringLiteral("T"), QColor(0, 255, 0), 12);
  RightClickEditor();
  // Lamp (1,1) is the bottom-left lamp, which the letter does not cover. Changing the colour alone
  // does not repaint it.
  EXPECT_EQ(Lamp(1, 1).fcolor(), 0u);
  dialog().ColorBox1->setCurrentIndex(dialog().ColorBox1->findText(QStringLiteral("Red")));
  EXPECT_EQ(Lamp(1, 1).fcolor(), 0u);
  RightClickEditor();
  EXPECT_EQ(Lamp(1, 1).fcolor(), 0xFF0000u);
  dialog().NumberBox2->setValue(1);
  dialog().F13_b2Click();
  const auto& bytes = Effect().Frame(0).FrameBuffer();
  // Red is stored with byte 2 set to 0xFF and the fourth byte left at 0.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0);
}

TEST_F(TextFormTest, EmptiedTextLeavesThePreviewAndEmptiedLinesDisappear) {
  dialog().show();
  // A marker colour shows that rebuilding from an empty editor leaves the lamps untouched.
  Lamp(kRows, 1).set_fcolor(0x12345678u);
  RightClickEditor();
  EXPECT_TRUE(dialog().tcas1.empty());
  EXPECT_EQ(Lamp(kRows, 1).fcolor(), 0x12345678u);

  Type(QStringLiteral("L\nL"), QColor(255, 255, 255), 9);
  RightClickEditor();
  auto lit = [&] {
    int n = 0;
    for (const auto& row : dialog().tcas1) {
      for (const TPixel& p : row) n += p.Color == 0xFFFFFFu;
    }
    return n;
  };
  const int both = lit();
  ASSERT_GT(both, 0);
  QTextCursor cursor(dialog().RichEdit1->document());
  cursor.movePosition(QTextCursor::End);
  // Removes the second "L", leaving an empty second line that drops out, so half the lit lamps
  // remain.
  cursor.deletePreviousChar();
  RightClickEditor();
  EXPECT_EQ(lit() * 2, both);

  // A cleared editor keeps the last matrix, both in size and in lit count.
  dialog().RichEdit1->clear();
  const TLampMatrix before = dialog().tcas1;
  RightClickEditor();
  ASSERT_EQ(dialog().tcas1.size(), before.size());
  EXPECT_EQ(lit() * 2, both);
}

TEST_F(TextFormTest, ClosingEmptiesTheMatrixAndALaterCaptureWritesBlack) {
  dialog().show();
  Type(QStringLiteral("O"), QColor(255, 255, 0), 12);
  RightClickEditor();
  ASSERT_FALSE(dialog().tcas1.empty());
  // Closing empties tcas1, so a later capture writes a frame of all zero bytes.
  dialog().F13_b4Click();
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_TRUE(dialog().tcas1.empty());
  dialog().NumberBox2->setValue(1);
  dialog().F13_b2Click();
  ASSERT_EQ(Effect().Count(), 1);
  EXPECT_EQ(Effect().Frame(0).FrameBuffer(), std::vector<std::uint8_t>(4 * kRows * kCols, 0));
}

TEST_F(TextFormTest, MissingEffectReportsTheIndexError) {
  dialog().show();
  z_canvas_class canvas = main().p_canvas();
  // With hy_n at 4 and only one effect present, the capture shows one message and appends nothing.
  canvas.hy_n = 4;
  main().set_p_canvas(canvas);
  dialog().F13_b2Click();
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(Effect().Count(), 0);
}

TEST_F(TextFormTest, ChosenFontAppliesToTheSelection) {
  dialog().show();
  Type(QStringLiteral("ab"), QColor(0, 0, 0), 9);
  QTextCursor cursor(dialog().RichEdit1->document());
  // Selects only the second character, "b".
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  dialog().RichEdit1->setTextCursor(cursor);
  QFont offered;
  // Replaces the font dialog. The callback sees the selection's current 9-point font and answers
  // 20 points in colour (0,128,255).
  dialog().ChooseFont = [&](QFont& font, QColor& colour) {
    offered = font;
    font.setPointSize(20);
    colour = QColor(0, 128, 255);
    return true;
  };
  dialog().F13_b1Click();
  EXPECT_EQ(offered.pointSize(), 9);
  ASSERT_EQ(dialog().FLineData.at(0).size(), 2u);
  EXPECT_EQ(dialog().FLineData[0][0].FontSize, 9);
  EXPECT_EQ(dialog().FLineData[0][1].FontSize, 20);
  // Color keeps red in the low byte and blue in the high byte, so (0,128,255) becomes 0xFF8000.
  EXPECT_EQ(dialog().FLineData[0][1].Color, 0xFF8000u);
  EXPECT_GT(dialog().FLineData[0][1].GridHeight, dialog().FLineData[0][0].GridHeight);
}

}  // namespace
}  // namespace qv::test
