#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "animation_output/colour_models.h"
#include "animation_output/controller_output.h"
#include "animation_output/output_settings.h"
#include "animation_output/vqmor_firmware.h"
#include "layout_core/user_text.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace qv {

class TForm1;

// "OUT SD": gamma, channel maxima, channel order and PWM of the SD-card
// output, and the OK that writes one folder per controller with one ".bin"
// per effect. The settings live for the program's run and are never saved.
class TForm10 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm10(TForm1& main, QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void TrackBar1Change();
  // Channel maximum of channel k (0..3), from bar k + 2.
  void TrackBarMaxChange(int k);
  void TrackBar2Change() { TrackBarMaxChange(0); }
  void TrackBar3Change() { TrackBarMaxChange(1); }
  void TrackBar4Change() { TrackBarMaxChange(2); }
  void TrackBar5Change() { TrackBarMaxChange(3); }
  // Box n (0..3) was set to another colour.
  void ColorBoxChange(int n);
  void cl_ordcolor(const std::string& s, int n);
  void setgamaa(double gmm);
  void Button1Click();
  void out_bin();
  void Button2Click();

  void SetBrightnessPct(std::int32_t Pct);
  void SetBrightnessMode(TBrightnessMode Mode);
  void AdjustRGBPerceptual(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;

  double GammaValue() const { return FGamma; }
  std::int32_t BrightnessPct() const { return FBrightnessPct; }
  TBrightnessMode BrightnessMode() const { return FBrightnessMode; }
  // The report of the last run of out_bin.
  const OutputReport& LastReport() const { return FLastReport; }

  TGammaTables gamma_table{};
  QString out_path;

  QGroupBox* GroupBox1 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  std::array<QLabel*, 4> ChannelLabels{};  // Label2..Label5
  std::array<QSlider*, 4> MaxBars{};       // TrackBar2..TrackBar5
  std::array<QLabel*, 4> MaxLabels{};      // Label6..Label9
  QGroupBox* GroupBox3 = nullptr;
  std::array<QGroupBox*, 4> ChannelBoxes{};  // GroupBox4..GroupBox7
  std::array<QComboBox*, 4> ColorBoxes{};    // ColorBox1..ColorBox4
  QLabel* Label10 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void RefreshOrder();
  // The id that picks the maxima's mode; nothing when there are no controllers.
  std::optional<std::int32_t> FirstControllerID() const;
  // The firmware values of the "VQ-MOR" models, read once from the program's
  // system folder; a file that cannot be read is reported on OK.
  void LoadFirmware();
  // False, with a message, when there is nothing to write with.
  bool CanWrite();
  // Runs the writers on a worker while a busy dialog keeps the GUI alive and
  // the document untouched.
  OutputReport RunJob(const OutputJob& job);

  TForm1& FMain;
  double FGamma = kDefaultGamma;
  std::int32_t FBrightnessPct = 100;
  TBrightnessMode FBrightnessMode = bmHSV_VScale;
  QString FLastFolder;
  std::optional<VqmorFirmware> FFirmware;
  UserText FFirmwareError;
  OutputReport FLastReport;
  // The user chose to replace the existing output folder.
  bool FReplaceOutput = false;
};

}  // namespace qv
