#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "animation_output/effect_generators.h"
#include "animation_output/effect_palette.h"
#include "editor/main_window.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPainter;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qv {

// The colour list's strip: one 35-pixel column per colour, row 0 the 1-based
// position, row 1 the swatch, row 2 empty. Painted, not made of items, so
// long lists cost nothing. The owner paints the cells through OnDrawCell.
class ColourGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit ColourGrid(QWidget* parent = nullptr);

  int ColCount() const { return FColCount; }
  void SetColCount(int count);
  // The current column; setting it selects that column alone.
  int Col() const { return FCol; }
  void SetCol(int col);
  // The selected range of columns, left <= right.
  int SelLeft() const { return std::min(FAnchor, FCol); }
  int SelRight() const { return std::max(FAnchor, FCol); }
  // Extends the selection from the current anchor to `col`, as a drag does.
  void ExtendTo(int col);

  static constexpr int kColWidth = 35;
  static constexpr int kRowHeight = 24;
  static constexpr int kRows = 3;

  std::function<void(QPainter&, int col, int row, const QRect& cell)> OnDrawCell;

 signals:
  void Pressed(Qt::MouseButton button);
  void Released(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int ColumnAt(int x) const;
  void UpdateScrollRange();
  void ScrollTo(int col);

  int FColCount = 1;
  int FCol = 0;
  int FAnchor = 0;
};

// A picture that acts as a button and moves one pixel when pressed (right)
// and hovered (down).
class PressImage : public QLabel {
  Q_OBJECT

 public:
  explicit PressImage(QWidget* parent = nullptr);

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

// A plain colour swatch that reports mouse presses.
class ColourShape : public QFrame {
  Q_OBJECT

 public:
  explicit ColourShape(QColor colour, bool hoverMoves, QWidget* parent = nullptr);
  QColor Colour() const { return FColour; }
  void SetColour(const QColor& colour);

 signals:
  void Pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor FColour;
  bool FHoverMoves;
};

// The effect editor: a colour list built from palettes, gradients, custom
// colours and palette files, and the movements that turn it into frames of
// the current effect.
class TForm11 : public QDialog {
  Q_OBJECT

 public:
  // The program creates the dialog with the main window as its parent.
  explicit TForm11(TForm1* main);
  ~TForm11() override;

  // Life.
  void FormCreate();
  void FormShow();

  // Palettes.
  void PageControl1Change();
  void ComboBox2Change();
  void tiaose_s(std::int32_t n);
  void tiaose_f(std::int32_t n);
  // Image1Click ... Image28Click by image number; Panel4Click is image 4.
  void ImageClick(int image);
  void Image29Click();

  // Custom colour.
  void Shape1MouseDown();
  void Shape2MouseDown();
  void Shape3MouseDown();
  void Edit4Change();
  void Edit5Change() { Edit4Change(); }
  void Edit6Change() { Edit4Change(); }
  void Edit9Change();
  void Button5Click();

  // The list.
  void N1Click();
  void N2Click();
  void N3Click();
  void f11_delClick();
  void f11_clearClick();
  void f11_closeClick();
  void set_frams_rect();
  bool CellDraw();
  void StringGrid1MouseDown(Qt::MouseButton button);
  void StringGrid1MouseUp();
  // The fill of row 1 of column `col`, or nothing when the cell is not
  // painted (while the mouse is held on the grid, or for an empty list).
  std::optional<QColor> SwatchColour(int col) const;

  // Palette files.
  void f11_saveClick();
  void f11_openClick();
  void cli_txt();
  void cli_cli();

  // Movements.
  void ComboBox1Change();
  void Action1Execute();
  void Action2Execute();
  void Action3Execute();
  void Action4Execute();
  void lmove();
  void rmove();
  void umove();
  void dmove();
  void zt();

  void langselec(const std::string& lg);

  // Fields.
  std::int32_t mouse_num = 0;
  std::int32_t color_num = 0;
  std::int32_t color_class = 0;
  std::int32_t color_sele = 0;
  TPaletteSet tiaose_port;
  QString hexdat;
  TEffectCanvas t_canvs;
  std::int32_t dangqian_js = 0;
  TColorList Tcolortlist;
  std::int32_t dangqing_index = 0;
  EffectList* FIndexMap = nullptr;
  // The save dialog's chosen file name.
  QString SaveFileName;
  // The colour chooser; tests answer it instead of a modal dialog.
  std::function<std::optional<QColor>(const QColor& initial)> ChooseColour;

  // Controls.
  QGroupBox* f11_g1 = nullptr;
  ColourGrid* StringGrid1 = nullptr;
  QLabel* f11_l1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QPushButton* f11_open = nullptr;
  QPushButton* f11_save = nullptr;
  QPushButton* f11_del = nullptr;
  QPushButton* f11_clear = nullptr;
  QLineEdit* Edit8 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* f11_TabSheet1 = nullptr;
  QWidget* f11_TabSheet2 = nullptr;
  QWidget* f11_TabSheet3 = nullptr;
  // Image1 ... Image28 at index 1 ... 28 (index 0 unused), each on its panel.
  std::array<PressImage*, 29> Images{};
  std::array<QFrame*, 29> Panels{};
  QGroupBox* f11_g2 = nullptr;
  QLabel* f11_l2 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLabel* f11_l3 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* f11_l4 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* f11_g3 = nullptr;
  QLabel* f11_l5 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* Button1 = nullptr;
  QToolButton* Button2 = nullptr;
  QToolButton* Button3 = nullptr;
  QToolButton* Button4 = nullptr;
  QGroupBox* f11_g4 = nullptr;
  ColourShape* Shape1 = nullptr;
  PressImage* Image29 = nullptr;
  ColourShape* Shape2 = nullptr;
  ColourShape* Shape3 = nullptr;
  QTabWidget* PageControl2 = nullptr;
  QWidget* TabSheet1 = nullptr;  // DEC
  QWidget* TabSheet2 = nullptr;  // HEX
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* f11_close = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* Action1 = nullptr;
  QAction* Action2 = nullptr;
  QAction* Action3 = nullptr;
  QAction* Action4 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Panel4 answers a click like Image4.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildPaletteTab(QWidget* page, const std::array<int, 14>& images);
  void BuildCustomTab();
  void BuildActions();
  // Draws the palettes of both palette tabs into their images.
  void PaintPaletteImages(std::int32_t n);
  void StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& cell);
  // Inserts at the insert position; in the append mode that is the end.
  void InsertColour(const t_color& colour, bool advance);
  // The size in ComboBox2, checked.
  std::int32_t PaletteSize() const;
  t_color DecimalColour() const;
  t_color HexColour();
  void RunMovement(TGeneratorStep step);
  void ShowText(const QString& text);
  // Runs a handler, showing any error it raises as the program's error box.
  void Guard(const std::function<void()>& handler);

  TForm1& FMain;
  bool FCreated = false;
};

}  // namespace qv
