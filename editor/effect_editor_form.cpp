/*
 * Implements a colour-sequence editor: the user builds a colour list (Tcolortlist) from generated
 * palettes, a two-colour gradient, a typed colour or a palette file, then runs a movement
 * generator that turns the list into new frames of the current effect. ColourGrid shows the list
 * as numbered columns with a shift-extendable selection, while PressImage and ColourShape are
 * small clickable pictures and swatches. An insertion mode (dangqing_index) and position
 * (dangqian_js) decide where added colours go, and handlers that change the list finish with
 * set_frams_rect to resync grid, selection and count. Most handlers run through Guard, which turns
 * a thrown std::exception into a message.
 */
#include "editor/effect_editor_form.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "animation_output/palette_files.h"
#include "editor/command_needs.h"
#include "editor/user_prompts.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Going through QFile::encodeName makes non-ASCII names follow Qt's file-name encoding rather than
// raw UTF-8.
std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QColor ToQColor(const t_color& c) { return QColor(c.r, c.g, c.b); }

// The fourth byte, the white level, is set to 0, and any alpha is dropped.
t_color ToColour(const QColor& c) {
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue()), 0};
}

// Images of the two palette tabs, by palette: left column top to bottom
// (palettes 0 to 6), then the right column (7 to 13).
constexpr std::array<int, 14> kSingleImages = {5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// For example, image 21 sits at index 7, so it shows full palette 7, the top of the right column.
constexpr std::array<int, 14> kFullImages = {22, 23, 24, 25, 26, 27, 28, 21, 7, 6, 4, 3, 2, 1};

// The palette shown by an image, or -1.
int PaletteOf(const std::array<int, 14>& images, int image) {
  // This is a linear search: image 9 gives 2 in kSingleImages and -1 in kFullImages.
  for (std::size_t p = 0; p < images.size(); ++p)
    if (images[p] == image) return static_cast<int>(p);
  return -1;
}

// Selected swatches in the colour grid are painted in this colour.
const QColor kHighlight(100, 176, 6);
constexpr int kPaletteWidth = 106;
constexpr int kPaletteHeight = 16;

QPixmap PalettePicture(const TColorList& palette) {
  QPixmap pix(kPaletteWidth, kPaletteHeight);
  pix.fill(Qt::lightGray);
  // An empty palette gives a plain light-grey strip.
  if (palette.empty()) return pix;
  QPainter p(&pix);
  // The strip is split into equal bands. With 32 colours a band is 3.3125 px: colour 0 fills x 0
  // to 2 and colour 1 starts at x 3.
  const double band = static_cast<double>(kPaletteWidth) / static_cast<double>(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const int x0 = static_cast<int>(band * static_cast<double>(i));
    const int x1 = static_cast<int>(band * static_cast<double>(i + 1));
    // When bands are narrower than a pixel, as with 256 colours, x1 can equal x0. The width of 1
    // then overpaints the previous colour rather than skipping this one.
    p.fillRect(x0, 0, std::max(x1 - x0, 1), kPaletteHeight, ToQColor(palette[i]));
  }
  return pix;
}

// The pictures of the movement buttons: 0 to 3 the four pushes, 13 the whole
// effect.
QIcon ButtonImage(const QStyle& style, int index) {
  switch (index) {
    case 0:
      return style.standardIcon(QStyle::SP_ArrowLeft);
    case 1:
      return style.standardIcon(QStyle::SP_ArrowRight);
    case 2:
      return style.standardIcon(QStyle::SP_ArrowUp);
    case 3:
      return style.standardIcon(QStyle::SP_ArrowDown);
    // Index 13 and any other index not listed above fall here.
    default:
      return style.standardIcon(QStyle::SP_BrowserReload);
  }
}

QRegularExpressionValidator* DigitsOnly(QObject* parent) {
  // The empty string also matches, so an edit can be cleared.
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

}  // namespace

// ---------------------------------------------------------------------------
// ColourGrid

ColourGrid::ColourGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  // The grid has a fixed height and scrolls only sideways.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setSingleStep(kColWidth);
  UpdateScrollRange();
}

void ColourGrid::SetColCount(int count) {
  // A negative count becomes 0. The current column and the anchor are clamped into the new range,
  // or to 0 when the grid is empty.
  FColCount = std::max(count, 0);
  FCol = std::clamp(FCol, 0, std::max(FColCount - 1, 0));
  FAnchor = std::clamp(FAnchor, 0, std::max(FColCount - 1, 0));
  UpdateScrollRange();
  viewport()->update();
}

void ColourGrid::SetCol(int col) {
  // Moving both the column and the anchor collapses the selection to this single column.
  FCol = FAnchor = std::clamp(col, 0, std::max(FColCount - 1, 0));
  ScrollTo(FCol);
  viewport()->update();
}

void ColourGrid::ExtendTo(int col) {
  // The anchor stays, so the selection spans from the anchor to col.
  FCol = std::clamp(col, 0, std::max(FColCount - 1, 0));
  ScrollTo(FCol);
  viewport()->update();
}

int ColourGrid::ColumnAt(int x) const {
  // The scroll offset is added before dividing: with the bar scrolled by three columns, x = 0 maps
  // to column 3. Points past the last column give -1.
  const int col = (x + horizontalScrollBar()->value()) / kColWidth;
  return col < FColCount ? col : -1;
}

void ColourGrid::UpdateScrollRange() {
  const int content = FColCount * kColWidth;
  horizontalScrollBar()->setPageStep(viewport()->width());
  // For example, 40 columns in a viewport ten columns wide scroll from 0 to 30 column widths. When
  // all columns fit, the range is 0 to 0.
  horizontalScrollBar()->setRange(0, std::max(content - viewport()->width(), 0));
}

void ColourGrid::ScrollTo(int col) {
  QScrollBar* bar = horizontalScrollBar();
  const int left = col * kColWidth;
  // Scrolls only as far as needed to show the whole column, either on the left or on the right
  // edge.
  if (left < bar->value())
    bar->setValue(left);
  else if (left + kColWidth > bar->value() + viewport()->width())
    bar->setValue(left + kColWidth - viewport()->width());
}

void ColourGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().base());
  const int offset = horizontalScrollBar()->value();
  const int first = offset / kColWidth;
  // Only the visible columns are painted, including a partly visible last one. With no columns,
  // last is -1 and nothing is drawn.
  const int last = std::min(FColCount - 1, (offset + viewport()->width()) / kColWidth);
  p.setPen(palette().mid().color());
  for (int col = first; col <= last; ++col) {
    for (int row = 0; row < kRows; ++row) {
      const QRect cell(col * kColWidth - offset, row * kRowHeight, kColWidth, kRowHeight);
      // Row 0 is the header row with a button-coloured background.
      if (row == 0) p.fillRect(cell, palette().button());
      if (OnDrawCell) OnDrawCell(p, col, row, cell.adjusted(0, 0, -1, -1));
      // The pen is reset because the OnDrawCell callback may change it before the border is drawn.
      p.setPen(palette().mid().color());
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
}

void ColourGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int col = ColumnAt(event->position().toPoint().x());
    if (col >= 0) {
      // Shift-click extends the selection from the anchor. A plain click starts a new selection.
      if (event->modifiers() & Qt::ShiftModifier)
        ExtendTo(col);
      else
        SetCol(col);
    }
  }
  // This is emitted after the selection update and for any button, even outside the columns, so
  // listeners already read the new Col().
  emit Pressed(event->button());
}

void ColourGrid::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    const int col = ColumnAt(event->position().toPoint().x());
    // Dragging with the left button extends the selection, but only when the column under the
    // pointer changes.
    if (col >= 0 && col != FCol) ExtendTo(col);
  }
}

void ColourGrid::mouseReleaseEvent(QMouseEvent* event) { emit Released(event->button()); }

void ColourGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new viewport width changes both the page step and the maximum scroll value.
  UpdateScrollRange();
}

// ---------------------------------------------------------------------------
// PressImage and ColourShape

PressImage::PressImage(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

void PressImage::mousePressEvent(QMouseEvent* event) {
  // A 1 px shift right while pressed gives press feedback; the release undoes it.
  move(x() + 1, y());
  QLabel::mousePressEvent(event);
}

void PressImage::mouseReleaseEvent(QMouseEvent* event) {
  move(x() - 1, y());
  // Clicked is emitted only for a left-button release inside the label, so dragging off cancels
  // the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

// Hover shifts the label 1 px down, and leaveEvent moves it back.
void PressImage::enterEvent(QEnterEvent*) { move(x(), y() + 1); }

void PressImage::leaveEvent(QEvent*) { move(x(), y() - 1); }

ColourShape::ColourShape(QColor colour, bool hoverMoves, QWidget* parent)
    : QFrame(parent), FColour(colour), FHoverMoves(hoverMoves) {}

void ColourShape::SetColour(const QColor& colour) {
  FColour = colour;
  update();
}

void ColourShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FColour);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourShape::mousePressEvent(QMouseEvent*) {
  // Only shapes created with hoverMoves shift. Pressed is emitted for every button either way.
  if (FHoverMoves) move(x() + 1, y());
  emit Pressed();
}

void ColourShape::mouseReleaseEvent(QMouseEvent*) {
  if (FHoverMoves) move(x() - 1, y());
}

void ColourShape::enterEvent(QEnterEvent*) {
  if (FHoverMoves) move(x(), y() + 1);
}

void ColourShape::leaveEvent(QEvent*) {
  if (FHoverMoves) move(x(), y() - 1);
}

// ---------------------------------------------------------------------------
// TForm11: building

TForm11::TForm11(TForm1* main) : QDialog(main), FMain(*main) {
  setObjectName(QStringLiteral("TForm11"));
  // ChooseColour is a replaceable function. A cancelled dialog gives an invalid colour, which maps
  // to nullopt, so callers keep the old colour.
  ChooseColour = [this](const QColor& initial) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(initial, this);
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  // Widgets must exist before FormCreate uses them. FCreated is set last so the guarded change
  // handlers do nothing while the dialog is still being built.
  BuildControls();
  FormCreate();
  FCreated = true;
}

TForm11::~TForm11() = default;

void TForm11::BuildControls() {
  setWindowTitle(QStringLiteral("效果编辑"));
  setWindowFlag(Qt::Tool);
  // The size is fixed because every child is placed with absolute geometry.
  setFixedSize(635, 728);

  f11_g1 = new QGroupBox(QStringLiteral("已选色"), this);
  f11_g1->setGeometry(8, 4, 619, 170);
  StringGrid1 = new ColourGrid(f11_g1);
  StringGrid1->setGeometry(10, 20, 531, 104);
  QFont gridFont(QStringLiteral("Tahoma"));
  gridFont.setPixelSize(9);
  gridFont.setBold(true);
  StringGrid1->setFont(gridFont);
  // The grid only paints frames and the header background; the text and swatches come from
  // StringGrid1DrawCell.
  StringGrid1->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& cell) {
    StringGrid1DrawCell(p, col, row, cell);
  };
  // A right-click opens PopupMenu1, whose items choose where new colours are inserted.
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  f11_l1 = new QLabel(QStringLiteral("颜色总数 "), f11_g1);
  f11_l1->setGeometry(548, 20, 64, 18);
  Edit3 = new QLineEdit(QStringLiteral("0"), f11_g1);
  Edit3->setGeometry(548, 40, 64, 22);
  // Edit3 only shows the colour count, which set_frams_rect writes.
  Edit3->setReadOnly(true);
  Edit3->setValidator(DigitsOnly(Edit3));
  f11_open = new QPushButton(QStringLiteral("打开"), f11_g1);
  f11_open->setGeometry(548, 68, 64, 26);
  f11_save = new QPushButton(QStringLiteral("保存"), f11_g1);
  f11_save->setGeometry(548, 98, 64, 26);
  f11_del = new QPushButton(QStringLiteral("删除"), f11_g1);
  f11_del->setGeometry(10, 132, 80, 28);
  f11_clear = new QPushButton(QStringLiteral("清空"), f11_g1);
  f11_clear->setGeometry(96, 132, 80, 28);

  Edit8 = new QLineEdit(this);
  Edit8->setGeometry(8, 180, 619, 24);
  // Edit8 is a read-only display of the current insertion point, written by FormCreate and the
  // menu handlers.
  Edit8->setEnabled(false);
  QFont bold = Edit8->font();
  bold.setBold(true);
  Edit8->setFont(bold);

  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(8, 210, 304, 300);
  PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { width: 100px; height: 25px; }"));
  f11_TabSheet1 = new QWidget;
  f11_TabSheet2 = new QWidget;
  f11_TabSheet3 = new QWidget;
  PageControl1->addTab(f11_TabSheet1, QStringLiteral("单色"));
  PageControl1->addTab(f11_TabSheet2, QStringLiteral("全彩"));
  PageControl1->addTab(f11_TabSheet3, QStringLiteral("自选"));
  BuildPaletteTab(f11_TabSheet1, kSingleImages);
  BuildPaletteTab(f11_TabSheet2, kFullImages);
  BuildCustomTab();

  f11_g2 = new QGroupBox(QStringLiteral("设置"), this);
  f11_g2->setGeometry(316, 210, 311, 106);
  f11_l2 = new QLabel(QStringLiteral("颜色精分"), f11_g2);
  f11_l2->setGeometry(12, 24, 74, 22);
  ComboBox2 = new QComboBox(f11_g2);
  ComboBox2->setGeometry(90, 22, 100, 24);
  // The palette size is editable text, and PaletteSize parses whatever is typed there.
  ComboBox2->setEditable(true);
  for (const char* item : {"8", "16", "24", "32", "40", "48", "56", "64", "128", "256"})
    ComboBox2->addItem(QString::fromLatin1(item));
  ComboBox2->setCurrentText(QStringLiteral("32"));
  f11_l3 = new QLabel(QStringLiteral("步进"), f11_g2);
  f11_l3->setGeometry(12, 52, 74, 22);
  Edit2 = new QLineEdit(QStringLiteral("1"), f11_g2);
  Edit2->setGeometry(90, 50, 100, 22);
  Edit2->setValidator(DigitsOnly(Edit2));
  f11_l4 = new QLabel(QStringLiteral("节拍"), f11_g2);
  f11_l4->setGeometry(12, 78, 74, 22);
  Edit1 = new QLineEdit(QStringLiteral("300"), f11_g2);
  Edit1->setGeometry(90, 76, 100, 22);
  Edit1->setValidator(DigitsOnly(Edit1));

  f11_g3 = new QGroupBox(QStringLiteral("动作"), this);
  f11_g3->setGeometry(316, 322, 311, 114);
  f11_l5 = new QLabel(QStringLiteral("效果动作"), f11_g3);
  f11_l5->setGeometry(12, 24, 74, 22);
  ComboBox1 = new QComboBox(f11_g3);
  ComboBox1->setGeometry(90, 22, 100, 24);
  ComboBox1->addItems({QStringLiteral("推移"), QStringLiteral("整体")});
  ComboBox1->setCurrentIndex(0);
  QToolButton** buttons[] = {&Button1, &Button2, &Button3, &Button4};
  for (int i = 0; i < 4; ++i) {
    QToolButton* b = new QToolButton(f11_g3);
    b->setGeometry(12 + i * 72, 54, 66, 52);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The four movement buttons start with the push-arrow images. ComboBox1Change swaps them
    // later.
    b->setIcon(ButtonImage(*style(), i));
    *buttons[i] = b;
  }

  f11_g4 = new QGroupBox(QStringLiteral("自定义"), this);
  f11_g4->setGeometry(316, 442, 311, 90);
  Shape1 = new ColourShape(Qt::red, true, f11_g4);
  Shape1->setGeometry(30, 26, 49, 49);
  Image29 = new PressImage(f11_g4);
  Image29->setGeometry(122, 20, 65, 62);
  Shape2 = new ColourShape(Qt::red, true, f11_g4);
  Shape2->setGeometry(230, 26, 49, 49);

  f11_close = new QPushButton(QStringLiteral("关闭"), this);
  f11_close->setGeometry(527, 690, 100, 30);

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QStringLiteral("追加"));
  N2 = PopupMenu1->addAction(QStringLiteral("前插"));
  N3 = PopupMenu1->addAction(QStringLiteral("后插"));

  // BuildActions must run after Button1 to Button4 exist, because it wires each button to its
  // action.
  BuildActions();

  connect(f11_open, &QPushButton::clicked, this, [this] { f11_openClick(); });
  connect(f11_save, &QPushButton::clicked, this, [this] { f11_saveClick(); });
  connect(f11_del, &QPushButton::clicked, this, [this] { f11_delClick(); });
  connect(f11_clear, &QPushButton::clicked, this, [this] { f11_clearClick(); });
  connect(f11_close, &QPushButton::clicked, this, [this] { f11_closeClick(); });
  // The tab and palette-size handlers are ignored until construction ends. FormCreate sets up the
  // first palettes itself.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (FCreated) PageControl1Change();
  });
  connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] {
    if (FCreated) ComboBox2Change();
  });
  // This one is unguarded, and FormCreate also calls ComboBox1Change directly to set the initial
  // icons.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(Image29, &PressImage::Clicked, this, [this] { Image29Click(); });
  connect(Shape1, &ColourShape::Pressed, this, [this] { Shape1MouseDown(); });
  connect(Shape2, &ColourShape::Pressed, this, [this] { Shape2MouseDown(); });
  connect(Shape3, &ColourShape::Pressed, this, [this] { Shape3MouseDown(); });
  connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
  connect(Edit5, &QLineEdit::textChanged, this, [this] { Edit5Change(); });
  connect(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
  connect(Edit9, &QLineEdit::textChanged, this, [this] { Edit9Change(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  connect(StringGrid1, &ColourGrid::Pressed, this, [this](Qt::MouseButton b) { StringGrid1MouseDown(b); });
  connect(StringGrid1, &ColourGrid::Released, this, [this] { StringGrid1MouseUp(); });
  connect(StringGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(StringGrid1->mapToGlobal(pos)); });
}

void TForm11::BuildPaletteTab(QWidget* page, const std::array<int, 14>& images) {
  for (std::size_t p = 0; p < images.size(); ++p) {
    const int image = images[p];
    // Fourteen panels form two columns of seven. For example, p = 9 gives column 1, row 2, placed
    // at x 154, y 86.
    const int column = p < 7 ? 0 : 1;
    const int row = static_cast<int>(p % 7);
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("Panel%1").arg(image));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(14 + column * 140, 14 + row * 36, kPaletteWidth + 4, kPaletteHeight + 4);
    auto* picture = new PressImage(panel);
    picture->setObjectName(QStringLiteral("Image%1").arg(image));
    picture->setGeometry(2, 2, kPaletteWidth, kPaletteHeight);
    // Panels and Images are indexed by image number, not by palette, so both tabs share them
    // without overlap.
    Panels[static_cast<std::size_t>(image)] = panel;
    Images[static_cast<std::size_t>(image)] = picture;
    connect(picture, &PressImage::Clicked, this, [this, image] { ImageClick(image); });
  }
  // The panel around Image4 answers a click like the image.
  if (QFrame* panel4 = Panels[4]) {
    // The dynamic property tells eventFilter which image this panel stands for.
    panel4->installEventFilter(this);
    panel4->setProperty("qv_click_as_image", 4);
  }
}

void TForm11::BuildCustomTab() {
  Shape3 = new ColourShape(Qt::red, false, f11_TabSheet3);
  Shape3->setGeometry(12, 12, 121, 113);
  Shape3->setCursor(Qt::PointingHandCursor);
  PageControl2 = new QTabWidget(f11_TabSheet3);
  PageControl2->setGeometry(142, 8, 146, 120);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PageControl2->addTab(TabSheet1, QStringLiteral("DEC"));
  PageControl2->addTab(TabSheet2, QStringLiteral("HEX"));
  QLabel** labels[] = {&Label1, &Label2, &Label3};
  QLineEdit** edits[] = {&Edit4, &Edit5, &Edit6};
  const char* names[] = {"R  ", "G  ", "B  "};
  for (int i = 0; i < 3; ++i) {
    *labels[i] = new QLabel(QString::fromLatin1(names[i]), TabSheet1);
    (*labels[i])->setGeometry(8, 8 + i * 28, 24, 22);
    *edits[i] = new QLineEdit(QStringLiteral("0"), TabSheet1);
    (*edits[i])->setGeometry(34, 6 + i * 28, 90, 22);
    (*edits[i])->setValidator(DigitsOnly(*edits[i]));
  }
  Edit9 = new QLineEdit(QStringLiteral("000000"), TabSheet2);
  Edit9->setGeometry(8, 8, 110, 22);
  Edit9->setMaxLength(6);
  // The HEX tab starts out current, so Button5Click reads Edit9 until the user switches to DEC.
  PageControl2->setCurrentWidget(TabSheet2);

  Label4 = new QLabel(QStringLiteral("NUM: "), f11_TabSheet3);
  Label4->setGeometry(12, 142, 40, 22);
  Edit7 = new QLineEdit(QStringLiteral("1"), f11_TabSheet3);
  Edit7->setGeometry(56, 140, 70, 22);
  Edit7->setValidator(DigitsOnly(Edit7));
  Button5 = new QPushButton(QStringLiteral("ADD"), f11_TabSheet3);
  Button5->setGeometry(136, 138, 80, 26);
}

void TForm11::BuildActions() {
  struct Spec {
    QAction** action;
    const char* caption;
    Qt::Key key;
    QToolButton* button;
    void (TForm11::*run)();
  };
  const Spec specs[] = {
      {&Action1, "CRTL+A", Qt::Key_A, Button1, &TForm11::Action1Execute},
      {&Action2, "CRTL+D", Qt::Key_D, Button2, &TForm11::Action2Execute},
      {&Action3, "CRTL+W", Qt::Key_W, Button3, &TForm11::Action3Execute},
      {&Action4, "CRTL+S", Qt::Key_S, Button4, &TForm11::Action4Execute},
  };
  for (const Spec& s : specs) {
    auto* a = new QAction(QString::fromLatin1(s.caption), this);
    // The shortcuts are attached to the dialog, so they work whether or not their buttons are
    // visible.
    a->setShortcut(QKeySequence(Qt::CTRL | s.key));
    addAction(a);
    const auto run = s.run;
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    s.button->setText(a->text());
    // A button click triggers its action, so clicks and shortcuts share one path into
    // Action1Execute to Action4Execute.
    connect(s.button, &QToolButton::clicked, a, &QAction::trigger);
    *s.action = a;
  }
}

void TForm11::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only programmatic shows rerun FormShow. A window-system restore keeps the current state.
  if (!event->spontaneous()) FormShow();
}

bool TForm11::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const QVariant image = watched->property("qv_click_as_image");
    if (image.isValid()) {
      ImageClick(image.toInt());
      // Returning true consumes the press, so the panel does nothing else with it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Life

void TForm11::FormCreate() {
  mouse_num = 0;
  dangqian_js = 0;
  dangqing_index = 0;
  hexdat = QStringLiteral("0123456789ABCDEF");
  // A bad palette size here only shows a message instead of aborting construction.
  Guard([this] { tiaose_s(PaletteSize()); });
  // FIndexMap points into the main window's document, so it must outlive this dialog; RunMovement
  // checks the index before each use.
  FIndexMap = &FMain.Document().Effects;
  // Together with dangqing_index 0, this starts in append mode.
  dangqian_js = static_cast<std::int32_t>(Tcolortlist.size());
  Edit8->setText(QStringLiteral("末尾追加"));
  ComboBox1Change();
  // Image29 previews the gradient between the two custom colours as a two-band strip.
  Image29->setPixmap(PalettePicture({ToColour(Shape1->Colour()), ToColour(Shape2->Colour())}));
}

void TForm11::FormShow() {
  const z_canvas_class canvas = FMain.p_canvas();
  // t_canvs is sized rows by columns (h, w) from the current layout before any movement runs.
  t_canvs.SetSize(canvas.h, canvas.w);
  set_frams_rect();
  PageControl1Change();
  langselec(FMain.lg);
}

// ---------------------------------------------------------------------------
// Palettes

std::int32_t TForm11::PaletteSize() const {
  return PaletteSizeFromText(ComboBox2->currentText().toStdString());
}

void TForm11::PageControl1Change() {
  const int tab = PageControl1->currentIndex();
  // The custom tab has no palettes, so switching to it changes nothing.
  if (tab != 0 && tab != 1) return;
  std::int32_t n = 0;
  try {
    n = PaletteSize();
  } catch (const std::out_of_range& e) {
    // A refused size leaves the palettes empty, so their buttons add nothing.
    ShowText(Q(e.what()));
  } catch (const std::exception& e) {
    ShowText(Q(e.what()));
    return;
  }
  // After an out_of_range error, n is still 0, so the chosen tab's palettes are rebuilt as empty.
  if (tab == 0)
    tiaose_s(n);
  else
    tiaose_f(n);
}

void TForm11::ComboBox2Change() { PageControl1Change(); }

void TForm11::tiaose_s(std::int32_t n) {
  tiaose_port = qv::tiaose_s(n);
  // Both tabs are repainted, so the hidden one also matches the current size.
  PaintPaletteImages(n);
}

void TForm11::tiaose_f(std::int32_t n) {
  tiaose_port = qv::tiaose_f(n);
  PaintPaletteImages(n);
}

void TForm11::PaintPaletteImages(std::int32_t n) {
  const TPaletteSet single = qv::tiaose_s(n);
  const TPaletteSet full = qv::tiaose_f(n);
  for (std::size_t p = 0; p < kPaletteCount; ++p) {
    Images[static_cast<std::size_t>(kSingleImages[p])]->setPixmap(PalettePicture(single[p]));
    Images[static_cast<std::size_t>(kFullImages[p])]->setPixmap(PalettePicture(full[p]));
  }
}

void TForm11::ImageClick(int image) {
  const int single = PaletteOf(kSingleImages, image);
  const int full = PaletteOf(kFullImages, image);
  // Each image number is in only one table, so at most one of single and full is non-negative.
  const int p = single >= 0 ? single : full;
  if (p < 0) return;
  // tiaose_port holds the set built for the tab last shown, which is the tab whose image was
  // clicked.
  const TColorList& palette = tiaose_port[static_cast<std::size_t>(p)];
  if (palette.empty()) return;

  // A full-colour palette is appended at the end and ignores the insertion point.
  if (full >= 0) {
    Tcolortlist.insert(Tcolortlist.end(), palette.begin(), palette.end());
    set_frams_rect();
    return;
  }
  // Without a white channel, single-colour palettes go to the insertion point in their own order.
  if (FMain.p_canvas().list_RGBWY_p <= 0) {
    for (const t_color& c : palette) InsertColour(c, true);
    set_frams_rect();
  } else if (p == 6 || p == 13) {
    // The white ramps carry their level in the white byte.
    for (const t_color& c : palette) Tcolortlist.push_back({0, 0, 0, c.r});
    set_frams_rect();
  } else if (FMain.lg == "cn") {
    ShowText(QStringLiteral("白色通道请选择单白色"));
  } else {
    ShowText(QStringLiteral("W CH please select W Color"));
  }
}

// The gradient from Shape1 to Shape2 has PaletteSize steps and is appended at the end. A bad size
// throws inside Guard and adds nothing.
void TForm11::Image29Click() {
  Guard([this] {
    const TColorList g =
        GradientColours(ToColour(Shape1->Colour()), ToColour(Shape2->Colour()), PaletteSize());
    Tcolortlist.insert(Tcolortlist.end(), g.begin(), g.end());
    set_frams_rect();
  });
}

// ---------------------------------------------------------------------------
// Custom colour

void TForm11::Shape1MouseDown() {
  // A cancelled picker leaves both the swatch and the preview unchanged.
  if (const auto c = ChooseColour(Shape1->Colour())) {
    Shape1->SetColour(*c);
    Image29->setPixmap(PalettePicture({ToColour(Shape1->Colour()), ToColour(Shape2->Colour())}));
  }
}

void TForm11::Shape2MouseDown() {
  if (const auto c = ChooseColour(Shape2->Colour())) {
    Shape2->SetColour(*c);
    Image29->setPixmap(PalettePicture({ToColour(Shape1->Colour()), ToColour(Shape2->Colour())}));
  }
}

void TForm11::Shape3MouseDown() {
  if (const auto c = ChooseColour(Shape3->Colour())) {
    Shape3->SetColour(*c);
    // Writing the decimal edits fires their change handlers, which recompute Shape3 from the
    // edits.
    Edit4->setText(QString::number(c->red()));
    Edit5->setText(QString::number(c->green()));
    Edit6->setText(QString::number(c->blue()));
  }
}

t_color TForm11::DecimalColour() const {
  const auto low = [](const QLineEdit* e) {
    // The cast keeps only the low byte, so typed values wrap: 300 becomes 44.
    return static_cast<std::uint8_t>(EditTextToInt(e->text().toStdString()));
  };
  return {low(Edit4), low(Edit5), low(Edit6), 0};
}

t_color TForm11::HexColour() {
  const std::string text = TrimEditText(Edit9->text().toStdString());
  // The message does not stop the conversion; HexToColour still runs on the text.
  if (!IsHexText(text)) ShowText(QStringLiteral("They are not hex-16"));
  return HexToColour(text);
}

void TForm11::Edit4Change() {
  // DecimalColour reads all three edits, so Shape3 always reflects R, G and B together.
  Guard([this] { Shape3->SetColour(ToQColor(DecimalColour())); });
}

void TForm11::Edit9Change() {
  Guard([this] { Shape3->SetColour(ToQColor(HexColour())); });
}

void TForm11::Button5Click() {
  Guard([this] {
    // A count of 0 or less adds nothing, but the grid is still refreshed.
    const std::int32_t num = EditTextToInt(Edit7->text().toStdString());
    t_color colour;
    // With a white channel, only a grey colour adds white, at its level: (128,128,128) gives white
    // 128, while (255,0,0) gives white 0.
    if (FMain.p_canvas().list_RGBWY_p >= 1) {
      const QColor s = Shape3->Colour();
      const bool grey = s.red() == s.green() && s.green() == s.blue();
      colour = {0, 0, 0, static_cast<std::uint8_t>(grey ? s.red() : 0)};
    } else if (PageControl2->currentWidget() == TabSheet2) {
      colour = HexColour();
    } else {
      colour = DecimalColour();
    }
    // Without advancing, every copy lands at the same index. The copies are identical, so their
    // order does not matter.
    for (std::int32_t i = 0; i < num; ++i) InsertColour(colour, false);
    set_frams_rect();
  });
}

void TForm11::InsertColour(const t_color& colour, bool advance) {
  const auto count = static_cast<std::int32_t>(Tcolortlist.size());
  // Append mode (dangqing_index 0) moves the insertion point to the end before each insert.
  if (dangqing_index == 0) dangqian_js = count;
  const std::int32_t at = std::clamp(dangqian_js, 0, count);
  Tcolortlist.insert(Tcolortlist.begin() + at, colour);
  // Advancing keeps a sequence in order. Inserting [a,b,c] at 2 into [x,y,z] gives x,y,a,b,c,z,
  // with the point ending at 5. Without it the result would be c,b,a.
  dangqian_js = advance ? at + 1 : at;
}

// ---------------------------------------------------------------------------
// The list

void TForm11::N1Click() {
  // The mode and position are both set here. InsertColour keeps moving the append point to the
  // end.
  dangqing_index = 0;
  dangqian_js = static_cast<std::int32_t>(Tcolortlist.size());
  Edit8->setText(QStringLiteral("末尾追加"));
}

void TForm11::N2Click() {
  dangqing_index = 1;
  // Col() comes from the last left-click, because a right-click does not move the grid selection.
  dangqian_js = StringGrid1->Col();
  Edit8->setText(QString::number(dangqian_js) + QStringLiteral("前插入"));
}

void TForm11::N3Click() {
  dangqing_index = 2;
  dangqian_js = StringGrid1->Col() + 1;
  Edit8->setText(QString::number(dangqian_js) + QStringLiteral("后插入"));
}

void TForm11::f11_delClick() {
  if (Tcolortlist.empty()) return;
  const int last = static_cast<int>(Tcolortlist.size()) - 1;
  // The selection is clamped into the list, and both ends are inclusive. With 10 colours and
  // columns 2 to 4 selected, three colours go and seven remain.
  const int left = std::clamp(StringGrid1->SelLeft(), 0, last);
  const int right = std::clamp(StringGrid1->SelRight(), 0, last);
  Tcolortlist.erase(Tcolortlist.begin() + left, Tcolortlist.begin() + right + 1);
  // The insertion point is capped so it never lies past the end of the shorter list.
  dangqian_js = std::min(dangqian_js, static_cast<std::int32_t>(Tcolortlist.size()));
  set_frams_rect();
}

void TForm11::f11_clearClick() {
  Tcolortlist.clear();
  // The insertion mode is kept. Only the position returns to 0.
  dangqian_js = 0;
  set_frams_rect();
}

void TForm11::f11_closeClick() { close(); }

void TForm11::set_frams_rect() {
  // shrink_to_fit releases spare capacity after large deletes.
  Tcolortlist.shrink_to_fit();
  const auto count = static_cast<int>(Tcolortlist.size());
  StringGrid1->SetColCount(count);
  // This selects the insertion column, clamped to the last colour: with 7 colours in append mode
  // (js 7) it selects 6. An empty list selects 0.
  StringGrid1->SetCol(std::max(std::min(dangqian_js, count - 1), 0));
  Edit3->setText(QString::number(count));
  CellDraw();
}

bool TForm11::CellDraw() {
  try {
    // The grid accepts input only when there are at least two colours.
    StringGrid1->setEnabled(Tcolortlist.size() >= 2);
    StringGrid1->viewport()->update();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<QColor> TForm11::SwatchColour(int col) const {
  // While a mouse button is held on the grid (mouse_num 1), no swatches are drawn.
  if (mouse_num == 1 || col < 0 || static_cast<std::size_t>(col) >= Tcolortlist.size()) return std::nullopt;
  const t_color& c = Tcolortlist[static_cast<std::size_t>(col)];
  if (col >= StringGrid1->SelLeft() && col <= StringGrid1->SelRight()) {
    // A colour that equals the highlight shows black so the selection stays visible.
    const bool same = c.r == kHighlight.red() && c.g == kHighlight.green() && c.b == kHighlight.blue();
    // A colour that equals the highlight draws black, so that selected cell still stands out.
    return same ? QColor(Qt::black) : kHighlight;
  }
  return ToQColor(c);
}

void TForm11::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& cell) {
  if (row == 0) {
    painter.setPen(palette().buttonText().color());
    // The header shows one-based numbers: column 0 reads 1.
    painter.drawText(cell, Qt::AlignCenter, QString::number(col + 1));
  } else if (row == 1) {
    if (const auto fill = SwatchColour(col)) painter.fillRect(cell, *fill);
  }
}

void TForm11::StringGrid1MouseDown(Qt::MouseButton button) {
  StringGrid1->viewport()->update();
  // Any button hides the swatches until release. A left click also copies the clicked colour into
  // the decimal edits, which updates Shape3.
  mouse_num = 1;
  if (button == Qt::LeftButton && !Tcolortlist.empty()) {
    // The grid updated Col() before emitting Pressed, so this is the clicked column.
    const int col = std::clamp(StringGrid1->Col(), 0, static_cast<int>(Tcolortlist.size()) - 1);
    const t_color& c = Tcolortlist[static_cast<std::size_t>(col)];
    Edit4->setText(QString::number(c.r));
    Edit5->setText(QString::number(c.g));
    Edit6->setText(QString::number(c.b));
  }
}

void TForm11::StringGrid1MouseUp() {
  mouse_num = 0;
  StringGrid1->viewport()->update();
}

// ---------------------------------------------------------------------------
// Palette files

void TForm11::f11_saveClick() {
  const auto name =
      Prompts().SaveFileName(this, QStringLiteral("txt|*.txt|cli|*.cli"), QStringLiteral("*.cli"));
  if (!name) return;
  SaveFileName = *name;
  // The extension as typed, compared case-sensitively.
  const QString file = QFileInfo(*name).fileName();
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot >= 0 ? file.mid(dot) : QString();
  if (ext == QStringLiteral(".txt"))
    cli_txt();
  else if (ext == QStringLiteral(".cli"))
    cli_cli();
}

void TForm11::cli_txt() {
  Guard([this] { WriteTxtFile(ToPath(SaveFileName), Tcolortlist); });
}

void TForm11::cli_cli() {
  Guard([this] {
    WriteCliFile(ToPath(SaveFileName), Tcolortlist);
    // The message appears only if WriteCliFile returned without throwing; otherwise Guard shows
    // the error.
    ShowText(QStringLiteral("保存完成"));
  });
}

void TForm11::f11_openClick() {
  const auto name = Prompts().OpenFileName(this, QStringLiteral("CLI|*.cli"), QString());
  if (!name) return;
  Guard([this, &name] {
    // The whole file is checked before the list changes.
    const TColorList colours = ReadCliFile(ToPath(*name));
    // Loaded colours go to the insertion point in file order, because InsertColour advances after
    // each one.
    for (const t_color& c : colours) InsertColour(c, true);
    ShowText(QStringLiteral("调入完成"));
    set_frams_rect();
  });
}

// ---------------------------------------------------------------------------
// Movements

void TForm11::ComboBox1Change() {
  const bool push = ComboBox1->currentIndex() == 0;
  for (QToolButton* b : {Button1, Button2, Button3, Button4}) b->setEnabled(true);
  // Whole-effect mode (index 1) hides the three direction buttons and keeps only Button1.
  for (QToolButton* b : {Button2, Button3, Button4}) b->setVisible(push);
  if (push) {
    Button1->setIcon(ButtonImage(*style(), 0));
    Button2->setIcon(ButtonImage(*style(), 1));
    Button3->setIcon(ButtonImage(*style(), 2));
    Button4->setIcon(ButtonImage(*style(), 3));
  } else {
    // Index 13 falls to the default image in ButtonImage.
    Button1->setIcon(ButtonImage(*style(), 13));
  }
}

void TForm11::Action1Execute() {
  if (ComboBox1->currentIndex() == 0)
    lmove();
  else if (ComboBox1->currentIndex() == 1)
    zt();
}

void TForm11::Action2Execute() {
  // The shortcuts stay active while these buttons are hidden, so whole-effect mode ignores them
  // here.
  if (ComboBox1->currentIndex() == 0) rmove();
}

void TForm11::Action3Execute() {
  if (ComboBox1->currentIndex() == 0) umove();
}

void TForm11::Action4Execute() {
  if (ComboBox1->currentIndex() == 0) dmove();
}

void TForm11::lmove() { RunMovement(&qv::lmove); }
void TForm11::rmove() { RunMovement(&qv::rmove); }
void TForm11::umove() { RunMovement(&qv::umove); }
void TForm11::dmove() { RunMovement(&qv::dmove); }
void TForm11::zt() { RunMovement(&qv::zt); }

void TForm11::RunMovement(TGeneratorStep step) {
  // With no colours there is nothing to generate, and no message is shown.
  if (Tcolortlist.empty()) return;
  {
    const std::int32_t k = FMain.p_canvas().hy_n;
    // This check only shows a friendly message. The check inside Guard also rejects a null effect.
    if (k < 0 || static_cast<std::size_t>(k) >= FIndexMap->size()) {
      ShowText(NoEffectMessage());
      return;
    }
  }
  Guard([this, step] {
    const z_canvas_class canvas = FMain.p_canvas();
    // Edit1 is the frame count, which defaults to 300.
    const std::int32_t frames = EditTextToInt(Edit1->text().toStdString());
    // The effect is looked up before the grid moves, so a missing effect
    // leaves everything as it was.
    const auto n = static_cast<std::int64_t>(FIndexMap->size());
    if (canvas.hy_n < 0 || canvas.hy_n >= n || !(*FIndexMap)[static_cast<std::size_t>(canvas.hy_n)])
      throw std::out_of_range("List index out of bounds (" + std::to_string(canvas.hy_n) + ")");
    TFrameGraphManager& effect = *(*FIndexMap)[static_cast<std::size_t>(canvas.hy_n)];
    // The layout may have changed while the dialog stayed open.
    if (t_canvs.Rows() != canvas.h || t_canvs.Cols() != canvas.w) t_canvs.SetSize(canvas.h, canvas.w);
    // For example, an effect with 40 frames that gains frames selects index 40, the first new one.
    // If no frames were added, the selection is untouched.
    const std::int32_t first = effect.Count();
    RunGenerator(step, Tcolortlist, frames, canvas.list_RGBWY_p, FMain.Document().Graphs, t_canvs, effect);
    FMain.CellDraw();
    // The strip marks the first new frame and the lamps show it, as after a
    // video capture, instead of the strip and the lamps telling apart.
    if (effect.Count() > first) FMain.SelectFrameCell(first, true);
  });
}

// ---------------------------------------------------------------------------
// Captions

void TForm11::langselec(const std::string& lg) {
  std::string file;
  // Only "cn" and "en" name a file. For any other code the path stays empty and the load result
  // decides.
  if (lg == "cn") file = (FMain.Folders().program / "system" / "Languages" / "cn.ini").string();
  if (lg == "en") file = (FMain.Folders().program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  if (!ini.LoadFromFile(file)) {
    ShowText(Q("Error: " + ini.LastError()));
    return;
  }
  const auto text = [&](const char* section, const char* fallback = "cn") {
    // Each language has its own file, so every section is read under the fixed key "lg". A missing
    // key gives the fallback.
    return Q(ini.ReadString(section, "lg", fallback));
  };
  f11_g1->setTitle(text("f11_g1"));
  f11_l1->setText(text("f11_l1"));
  f11_open->setText(text("f11_open"));
  f11_save->setText(text("f11_save"));
  f11_del->setText(text("f11_del"));
  f11_clear->setText(text("f11_clear"));
  PageControl1->setTabText(0, text("f11_TabSheet1"));
  PageControl1->setTabText(1, text("f11_TabSheet2"));
  // The custom-colour tab uses its own caption as the fallback, not "cn".
  PageControl1->setTabText(2, text("f11_TabSheet3", "自选"));
  f11_g2->setTitle(text("f11_g2"));
  f11_g3->setTitle(text("f11_g3"));
  f11_g4->setTitle(text("f11_g4"));
  f11_l2->setText(text("f11_l2"));
  f11_l3->setText(text("f11_l3"));
  f11_l4->setText(text("f11_l4"));
  f11_l5->setText(text("f11_l5"));
  f11_close->setText(text("f11_close"));
}

// ---------------------------------------------------------------------------

void TForm11::ShowText(const QString& text) { Prompts().Message(this, text); }

// Only std::exception is caught. The handler's partial effects stay, and ErrorText turns the error
// into the shown message.
void TForm11::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    // When memory runs out, a run has added nothing.
    ShowText(ErrorText(e));
  }
}

}  // namespace qv
