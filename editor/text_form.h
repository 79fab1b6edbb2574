#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <cstdint>
#include <functional>
#include <string>

#include "animation_output/text_grid.h"
#include "animation_output/text_grid_frames.h"
#include "editor/main_window.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTextEdit;
class QTimer;

namespace qv {

// Text to frames: formatted text typed in the editor is rasterised, laid out
// on the lamp grid as a preview and written as identical frames of the
// current effect.
class TForm13 : public QDialog {
  Q_OBJECT

 public:
  // The program creates the dialog once, with the main window as its parent.
  explicit TForm13(TForm1* main);

  // Captions and the two boxes' items from the language file of `lg`; the
  // key read is the code itself.
  void langselec(const std::string& lg);
  // Offsets' maxima and the shift start from the lamp grid.
  void csh();
  // Enables the offsets and the timer for the selected mode.
  void pdcombox();

  // The preview: ProcessRichText then BuildPixelMatrix.
  void Rebuild();
  void ProcessRichText();
  void BuildPixelMatrix();
  void ApplyShiftToCurrentLine();
  // Appends NumberBox2 copies of the lamp matrix to the current effect. Lamps
  // the matrix does not cover (nothing built yet, or the grid grew since) are
  // written black.
  void static_txt();

  void F13_b1Click();
  void F13_b2Click();
  void F13_b3Click();
  void F13_b4Click();
  void Timer1Timer();
  // The font chooser's result applied to the selection, then the preview.
  void ApplyFontToSelection(const QFont& font, const QColor& colour);

  // The background colour selected in ColorBox1.
  QColor BackgroundColour() const;

  // Asks for a font and colour, starting from the given ones; false on
  // cancel. Tests replace it.
  std::function<bool(QFont&, QColor&)> ChooseFont;

  TLineInfoArray FLineData;
  TPixelMatrix FPixelMatrix;
  TLampMatrix tcas1;
  EffectList* FIndexMap = nullptr;
  std::int32_t sift_x = 0;
  std::int32_t sift_y = 0;
  bool cj_bool = false;

  QComboBox* ComboBox1 = nullptr;  // mode: static, left, up
  QComboBox* ColorBox1 = nullptr;
  QLabel* F13_StaticText1 = nullptr;
  QLabel* F13_StaticText2 = nullptr;
  QLabel* F13_StaticText3 = nullptr;
  QLabel* F13_StaticText4 = nullptr;
  QLabel* F13_StaticText5 = nullptr;
  QLabel* F13_StaticText6 = nullptr;
  QLabel* F13_StaticText7 = nullptr;
  QLabel* F13_StaticText8 = nullptr;
  QSpinBox* NumberBox1 = nullptr;  // character spacing, not read
  QSpinBox* NumberBox2 = nullptr;  // frames a static capture writes
  QComboBox* ComboBox2 = nullptr;  // direction
  QSlider* TrackBar1 = nullptr;    // horizontal offset
  QSlider* TrackBar2 = nullptr;    // vertical offset
  QSlider* TrackBar3 = nullptr;    // line spacing
  QSlider* TrackBar4 = nullptr;    // speed, not read
  QSlider* TrackBar5 = nullptr;    // glyph threshold
  QTextEdit* RichEdit1 = nullptr;
  QPushButton* F13_b1 = nullptr;
  QPushButton* F13_b2 = nullptr;
  QPushButton* F13_b3 = nullptr;
  QPushButton* F13_b4 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void TrackBarChange();
  TColor EditorTextColour() const;

  TForm1* FMain;
};

}  // namespace qv
