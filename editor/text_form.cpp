/*
 * Runs a tool window that turns rich text typed into RichEdit1 into lamp colours. Rebuild first
 * turns the document into per-line glyph data (FLineData), then lays that out as a pixel matrix,
 * paints it into the lamp matrix tcas1 at the canvas's size, colours the document's graphs from it
 * and redraws the view. The sliders set the offsets, line spacing and glyph threshold; ComboBox1
 * picks static, left or up mode, and Timer1 drives refreshes in the moving modes. In static mode
 * the capture button appends copies of the current lamp picture as frames of the current effect.
 * showEvent resets the dialog for each programmatic opening, and done drops tcas1.
 */
#include "editor/text_form.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

namespace {

// Scale and character spacing passed to BuildTextGridDynamic on every rebuild.
constexpr float kGlyphScale = 1.3f;
constexpr std::int32_t kCharSpacing = 3;

// Modes of ComboBox1.
constexpr int kModeStatic = 0;
// These indices match the three entries langselec puts into ComboBox1.
constexpr int kModeLeft = 1;
constexpr int kModeUp = 2;

// A tickless horizontal slider from 0 to max, set to position.
QSlider* TrackBar(int max, int position) {
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(0, max);
  s->setValue(position);
  s->setTickPosition(QSlider::NoTicks);
  return s;
}

// A 16×12 solid block of the colour, used as a combo-box or button icon.
QIcon Swatch(const QColor& c) {
  QPixmap pm(16, 12);
  pm.fill(c);
  return QIcon(pm);
}

// The colour box's standard and extended colours.
void FillColourBox(QComboBox* box) {
  struct Named {
    const char* name;
    QColor colour;
  };
  const Named colours[] = {
      {"Black", QColor(0, 0, 0)},
      {"Maroon", QColor(128, 0, 0)},
      {"Green", QColor(0, 128, 0)},
      {"Olive", QColor(128, 128, 0)},
      {"Navy", QColor(0, 0, 128)},
      {"Purple", QColor(128, 0, 128)},
      {"Teal", QColor(0, 128, 128)},
      {"Gray", QColor(128, 128, 128)},
      {"Silver", QColor(192, 192, 192)},
      {"Red", QColor(255, 0, 0)},
      {"Lime", QColor(0, 255, 0)},
      {"Yellow", QColor(255, 255, 0)},
      {"Blue", QColor(0, 0, 255)},
      {"Fuchsia", QColor(255, 0, 255)},
      {"Aqua", QColor(0, 255, 255)},
      {"White", QColor(255, 255, 255)},
      {"Money Green", QColor(192, 220, 192)},
      {"Sky Blue", QColor(166, 202, 240)},
      {"Cream", QColor(255, 251, 240)},
      {"Medium Gray", QColor(160, 160, 164)},
  };
  // Each entry keeps its QColor as item data, which BackgroundColour reads. The final "Custom..."
  // entry has no colour until one is chosen, and the activated handler recognises it as the last
  // index.
  for (const Named& n : colours) box->addItem(Swatch(n.colour), QString::fromLatin1(n.name), n.colour);
  box->addItem(QStringLiteral("Custom..."));
}

// The font chooser: the font's name, size and style plus its colour.
bool RunFontDialog(QWidget* owner, QFont& font, QColor& colour) {
  QDialog dlg(owner);
  dlg.setWindowTitle(QStringLiteral("字体设置"));
  // The font dialog is embedded as a plain widget with its own buttons hidden, so the outer
  // OK/Cancel decide the result.
  auto* fonts = new QFontDialog(font, &dlg);
  fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  fonts->setWindowFlags(Qt::Widget);
  auto* pick = new QPushButton(QStringLiteral("颜色"), &dlg);
  QColor chosen = colour;
  pick->setIcon(Swatch(chosen));
  // The lambda captures by reference, which holds because exec() below blocks while these locals
  // are in scope.
  QObject::connect(pick, &QPushButton::clicked, &dlg, [&] {
    const QColor c = QColorDialog::getColor(chosen, &dlg);
    if (c.isValid()) {
      chosen = c;
      pick->setIcon(Swatch(chosen));
    }
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(fonts);
  auto* row = new QHBoxLayout;
  row->addWidget(pick);
  row->addStretch();
  row->addWidget(buttons);
  layout->addLayout(row);
  // font and colour are written only on OK; a cancel leaves both as passed in.
  if (dlg.exec() != QDialog::Accepted) return false;
  font = fonts->currentFont();
  colour = chosen;
  return true;
}

// Converts any colour spec to RGB first, so the channels are valid before they are packed by
// ToTColor.
TColor TColorOf(const QColor& c) {
  const QColor rgb = c.toRgb();
  return ToTColor(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                  static_cast<std::uint8_t>(rgb.blue()));
}

}  // namespace

TForm13::TForm13(TForm1* main) : QDialog(main), FMain(main) {
  setObjectName(QStringLiteral("TForm13"));
  setWindowTitle(QStringLiteral("Word"));
  // A tool window that stays above the main form, so it can be used while the lamps are watched.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setFont(QFont(QStringLiteral("Tahoma")));
  BuildControls();
  resize(368, 504);
  // FIndexMap points at the document's effect list, which static_txt indexes by the canvas's hy_n.
  FIndexMap = &FMain->Document().Effects;
  // F13_b1Click calls through ChooseFont, so assigning another callable replaces the font dialog.
  ChooseFont = [this](QFont& font, QColor& colour) { return RunFontDialog(this, font, colour); };
}

void TForm13::BuildControls() {
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItems(
      {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"), QStringLiteral("下")});
  ComboBox1->setCurrentIndex(0);
  ColorBox1 = new QComboBox(this);
  FillColourBox(ColorBox1);
  ColorBox1->setCurrentIndex(0);

  F13_StaticText5 = new QLabel(QStringLiteral("文字间隔： "), this);
  NumberBox1 = new QSpinBox(this);
  NumberBox1->setRange(0, 1000);
  F13_StaticText7 = new QLabel(QStringLiteral("采集周期： "), this);
  NumberBox2 = new QSpinBox(this);
  NumberBox2->setRange(0, 100000);
  NumberBox2->setValue(10);
  F13_StaticText8 = new QLabel(QStringLiteral("文字方向： "), this);
  ComboBox2 = new QComboBox(this);
  ComboBox2->addItems({QStringLiteral("From left to right, from top to bottom"),
                       QStringLiteral("from top to bottom，From left to right ")});
  ComboBox2->setCurrentIndex(0);

  F13_StaticText1 = new QLabel(QStringLiteral("水平"), this);
  // The offset sliders start at a maximum of 50 until csh widens them to the canvas size.
  // TrackBar5 is the 0–255 glyph threshold, and TrackBar4 (speed) is not connected to any rebuild.
  TrackBar1 = TrackBar(50, 1);
  F13_StaticText2 = new QLabel(QStringLiteral("垂直"), this);
  TrackBar2 = TrackBar(50, 5);
  F13_StaticText4 = new QLabel(QStringLiteral("行距："), this);
  TrackBar3 = TrackBar(50, 5);
  F13_StaticText6 = new QLabel(QStringLiteral("字形阀值："), this);
  TrackBar5 = TrackBar(255, 200);
  F13_StaticText3 = new QLabel(QStringLiteral("速度"), this);
  TrackBar4 = TrackBar(100, 0);

  RichEdit1 = new QTextEdit(this);
  RichEdit1->setAcceptRichText(true);
  RichEdit1->setFont(QFont(QStringLiteral("Tahoma"), 9));
  RichEdit1->setMinimumSize(321, 163);
  // Text starts white on black, so what is typed shows on the lamps over the
  // background box's default black, and reads in the editor as it will there.
  QPalette editorColours = RichEdit1->palette();
  editorColours.setColor(QPalette::Text, Qt::white);
  editorColours.setColor(QPalette::Base, Qt::black);
  RichEdit1->setPalette(editorColours);
  RichEdit1->setTextColor(Qt::white);
  // No context menu: the right button's release rebuilds the preview.
  RichEdit1->setContextMenuPolicy(Qt::NoContextMenu);
  // The filter is installed on the viewport because mouse releases inside a QTextEdit are
  // delivered there.
  RichEdit1->viewport()->installEventFilter(this);

  F13_b1 = new QPushButton(QStringLiteral("字体设置"), this);
  F13_b2 = new QPushButton(QStringLiteral("采集"), this);
  F13_b3 = new QPushButton(QStringLiteral("暂停"), this);
  F13_b4 = new QPushButton(QStringLiteral("关闭"), this);
  for (QPushButton* b : {F13_b1, F13_b2, F13_b3, F13_b4}) b->setAutoDefault(false);

  Timer1 = new QTimer(this);
  // One tick per second while a moving mode is active.
  Timer1->setInterval(1000);

  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(ComboBox1, row, 0);
  grid->addWidget(ColorBox1, row++, 1);
  grid->addWidget(F13_StaticText5, row, 0);
  grid->addWidget(NumberBox1, row++, 1);
  grid->addWidget(F13_StaticText7, row, 0);
  grid->addWidget(NumberBox2, row++, 1);
  grid->addWidget(F13_StaticText8, row, 0);
  grid->addWidget(ComboBox2, row++, 1);
  const std::pair<QLabel*, QSlider*> bars[] = {{F13_StaticText1, TrackBar1},
                                               {F13_StaticText2, TrackBar2},
                                               {F13_StaticText4, TrackBar3},
                                               {F13_StaticText6, TrackBar5},
                                               {F13_StaticText3, TrackBar4}};
  for (const auto& [label, bar] : bars) {
    grid->addWidget(label, row, 0);
    grid->addWidget(bar, row++, 1);
  }
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {F13_b1, F13_b2, F13_b3, F13_b4}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(RichEdit1, 1);
  layout->addLayout(buttons);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { pdcombox(); });
  connect(ColorBox1, &QComboBox::activated, this, [this](int index) {
    if (index != ColorBox1->count() - 1) return;
    const QColor c = QColorDialog::getColor(BackgroundColour(), this);
    if (c.isValid()) {
      ColorBox1->setItemIcon(index, Swatch(c));
      ColorBox1->setItemData(index, c);
    }
  });
  // TrackBar4 is left out, so changing the speed does not rebuild.
  for (QSlider* bar : {TrackBar1, TrackBar2, TrackBar3, TrackBar5}) {
    connect(bar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  }
  // The program's own changes to the text do not rebuild.
  connect(RichEdit1, &QTextEdit::textChanged, this, [this] {
    if (RichEdit1->hasFocus()) Rebuild();
  });
  connect(F13_b1, &QPushButton::clicked, this, [this] { F13_b1Click(); });
  connect(F13_b2, &QPushButton::clicked, this, [this] { F13_b2Click(); });
  connect(F13_b3, &QPushButton::clicked, this, [this] { F13_b3Click(); });
  connect(F13_b4, &QPushButton::clicked, this, [this] { F13_b4Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// Spontaneous shows, sent by the window system rather than by the program, skip the reset. Order
// matters: langselec puts ComboBox1 back to static with its signals blocked, so pdcombox must run
// afterwards to apply that mode.
void TForm13::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  cj_bool = false;
  langselec(FMain->lg);
  csh();
  pdcombox();
}

// The lamp matrix is cleared on every close, so each opening paints from scratch.
void TForm13::done(int result) {
  tcas1.clear();
  QDialog::done(result);
}

// The base result is returned, so the right-button release still reaches the editor after the
// rebuild.
bool TForm13::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    Rebuild();
  }
  return QDialog::eventFilter(watched, event);
}

void TForm13::langselec(const std::string& lg) {
  std::string file;
  if (lg == "cn") file = (FMain->Folders().program / "system" / "Languages" / "cn.ini").string();
  if (lg == "en") file = (FMain->Folders().program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  // If loading fails, the error is shown and neither box nor any caption changes.
  if (!ini.LoadFromFile(file)) {
    FMain->ShowMessage("Error: " + ini.LastError());
    return;
  }
  const bool en = lg == "en";
  // Signals are blocked so that clearing and refilling ComboBox1 does not run pdcombox in the
  // middle of the refill.
  ComboBox1->blockSignals(true);
  ComboBox1->clear();
  if (en) {
    ComboBox1->addItems({QStringLiteral("Static"), QStringLiteral("Left"), QStringLiteral("Up")});
  } else {
    ComboBox1->addItems({QStringLiteral("静态"), QStringLiteral("左"), QStringLiteral("上")});
  }
  ComboBox1->setCurrentIndex(0);
  ComboBox1->blockSignals(false);
  ComboBox2->clear();
  if (en) {
    ComboBox2->addItems({QStringLiteral("From left to right, from top to bottom"),
                         QStringLiteral("from top to bottom，From left to right ")});
  } else {
    ComboBox2->addItems({QStringLiteral("从左至右，从上至下"), QStringLiteral("从上至下，从左至右")});
  }
  ComboBox2->setCurrentIndex(0);

  struct Caption {
    const char* section;
    QWidget* control;
  };
  const Caption captions[] = {
      {"F13_StaticText1", F13_StaticText1},
      {"F13_StaticText2", F13_StaticText2},
      {"F13_StaticText3", F13_StaticText3},
      {"F13_StaticText4", F13_StaticText4},
      {"F13_StaticText5", F13_StaticText5},
      {"F13_StaticText6", F13_StaticText6},
      {"F13_StaticText7", F13_StaticText7},
      {"F13_StaticText8", F13_StaticText8},
      {"f13_b1", F13_b1},
      {"f13_b2", F13_b2},
      {"f13_b3", F13_b3},
      {"f13_b4", F13_b4},
  };
  for (const Caption& c : captions) {
    // Each caption is read from the control's own section under the key lg.
    const QString text = QString::fromStdString(ini.ReadString(c.section, lg, "cn"));
    if (auto* label = qobject_cast<QLabel*>(c.control)) label->setText(text);
    if (auto* button = qobject_cast<QPushButton*>(c.control)) button->setText(text);
  }
}

void TForm13::csh() {
  const z_canvas_class c = FMain->p_canvas();
  // With a zero width or height nothing changes. Otherwise, for example, w = 64 gives TrackBar1 a
  // maximum of 64 and sift_x = 74.
  if (c.h == 0 || c.w == 0) return;
  TrackBar1->setMaximum(c.w);
  TrackBar2->setMaximum(c.h);
  sift_x = c.w + 10;
  sift_y = c.h + 10;
}

// Static mode enables both offsets, disables speed and stops the timer. Left mode disables the
// horizontal offset, since ApplyShiftToCurrentLine then uses sift_x; up mode disables the vertical
// one. Any other index changes nothing.
void TForm13::pdcombox() {
  switch (ComboBox1->currentIndex()) {
    case kModeStatic:
      TrackBar1->setEnabled(true);
      TrackBar2->setEnabled(true);
      TrackBar4->setEnabled(false);
      Timer1->stop();
      break;
    case kModeLeft:
      TrackBar1->setEnabled(false);
      TrackBar2->setEnabled(true);
      TrackBar4->setEnabled(true);
      Timer1->start();
      break;
    case kModeUp:
      TrackBar2->setEnabled(false);
      TrackBar1->setEnabled(true);
      TrackBar4->setEnabled(true);
      Timer1->start();
      break;
    default:
      break;
  }
}

// Uses the editor palette's text colour, not the colour of any single character.
TColor TForm13::EditorTextColour() const { return TColorOf(RichEdit1->palette().color(QPalette::Text)); }

QColor TForm13::BackgroundColour() const {
  const QVariant v = ColorBox1->currentData();
  // Falls back to black when the current item carries no colour, as "Custom..." does before a
  // colour is picked.
  return v.canConvert<QColor>() ? v.value<QColor>() : QColor(Qt::black);
}

// The order is required: BuildPixelMatrix lays out FLineData, which ProcessRichText has just
// rebuilt.
void TForm13::Rebuild() {
  ProcessRichText();
  BuildPixelMatrix();
}

void TForm13::ProcessRichText() {
  FLineData = BuildTextGridDynamic(*RichEdit1->document(), kGlyphScale, kCharSpacing, TrackBar5->value(),
                                   EditorTextColour());
}

void TForm13::BuildPixelMatrix() {
  const TTextPlacement placement{ComboBox2->currentIndex(), TrackBar1->value(), TrackBar2->value(),
                                 TrackBar3->value()};
  FPixelMatrix = LayOutTextPixels(FLineData, placement);
  const z_canvas_class c = FMain->p_canvas();
  // If PaintLampMatrix reports failure, the graphs and the view are left as they were.
  if (!PaintLampMatrix(FPixelMatrix, ColorToRGB(TColorOf(BackgroundColour())), c.h, c.w, tcas1)) return;
  ColourLampsFromMatrix(FMain->Document().Graphs, tcas1, c.h, c.w);
  FMain->RedrawAll();
}

void TForm13::ApplyShiftToCurrentLine() {
  // The line is the cursor's block; an index outside FLineData, as when nothing has been built
  // yet, changes nothing.
  const int line = RichEdit1->textCursor().blockNumber();
  if (line < 0 || static_cast<std::size_t>(line) >= FLineData.size()) return;
  // Every character of the line gets the same shift: sift_x in left mode, the horizontal slider
  // otherwise.
  const std::int32_t x = ComboBox1->currentIndex() == kModeLeft ? sift_x : TrackBar1->value();
  for (TCharInfo& c : FLineData[static_cast<std::size_t>(line)]) {
    c.LineShiftX = x;
    c.LineShiftY = TrackBar2->value();
  }
}

void TForm13::TrackBarChange() {
  ApplyShiftToCurrentLine();
  Rebuild();
}

void TForm13::static_txt() {
  const std::int32_t n = NumberBox2->value();
  // A period below 1 captures nothing.
  if (n < 1) return;
  const z_canvas_class canvas = FMain->p_canvas();
  // Every frame of a capture is the same picture.
  const std::vector<std::uint8_t> bytes = TextFrameBytes(FMain->Document().Graphs, tcas1, canvas.h, canvas.w);
  std::int64_t offset = 0;
  std::int32_t first = -1;
  TFrameGraphManager* target = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t hy_n = FMain->p_canvas().hy_n;
    // at() throws for an index past the list, and a null effect raises runtime_error; F13_b2Click
    // catches both and shows the message.
    const auto& effect = FIndexMap->at(static_cast<std::size_t>(hy_n));
    if (!effect) throw std::runtime_error("FIndexMap[ " + std::to_string(hy_n) + "] Nil");
    if (i == 0) {
      // On the first pass the run's start offset and the effect's frame count before the capture
      // are saved; each AppendTextFrame then returns the offset for the next frame.
      offset = RunStartOffset(*effect);
      first = effect->Count();
      target = effect.get();
    }
    offset = AppendTextFrame(*effect, offset, bytes);
    FMain->CellDraw();
  }
  // The strip marks the first new frame and the lamps show it, as after a
  // palette run or a video capture.
  if (target && target->Count() > first) FMain->SelectFrameCell(first, true);
}

void TForm13::F13_b1Click() {
  QTextCharFormat current = RichEdit1->currentCharFormat();
  QFont font = current.font();
  // The colour is the character's own foreground when it has one, otherwise the editor's text
  // colour.
  QColor colour = current.hasProperty(QTextFormat::ForegroundBrush)
                      ? current.foreground().color()
                      : RichEdit1->palette().color(QPalette::Text);
  // A missing chooser or a cancelled dialog leaves the text unchanged.
  if (!ChooseFont || !ChooseFont(font, colour)) return;
  ApplyFontToSelection(font, colour);
}

void TForm13::ApplyFontToSelection(const QFont& font, const QColor& colour) {
  QTextCharFormat format;
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  format.setForeground(colour);
  // The format is merged into the selection, or into the cursor's format when nothing is selected.
  RichEdit1->mergeCurrentCharFormat(format);
  // This rebuilds directly, because the textChanged handler only rebuilds while the editor has
  // focus.
  Rebuild();
}

void TForm13::F13_b2Click() {
  switch (ComboBox1->currentIndex()) {
    case kModeStatic:
      try {
        static_txt();
      } catch (const std::exception& e) {
        FMain->ShowMessage(std::string(e.what()));
      }
      break;
    // The moving modes only set cj_bool here; F13_b3Click and showEvent clear it.
    case kModeLeft:
    case kModeUp:
      cj_bool = true;
      break;
    default:
      break;
  }
}

void TForm13::F13_b3Click() { cj_bool = false; }

void TForm13::F13_b4Click() { close(); }

void TForm13::Timer1Timer() {
  switch (ComboBox1->currentIndex()) {
    case kModeStatic:
      Timer1->stop();
      F13_b1Click();
      break;
    case kModeLeft:
      // In left mode each tick reapplies the shift to the cursor's line and rebuilds; in up mode a
      // tick does nothing.
      ApplyShiftToCurrentLine();
      Rebuild();
      break;
    default:
      break;
  }
}

}  // namespace qv
