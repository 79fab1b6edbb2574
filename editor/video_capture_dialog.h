#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "animation_output/video_capture.h"
#include "animation_output/video_decoder.h"
#include "editor/background_job.h"

class QCloseEvent;
class QLabel;
class QPainter;
class QPushButton;
class QRect;
class QResizeEvent;
class QShowEvent;
class QSlider;
class QStatusBar;

namespace qv {

class TForm1;
class TFrameGraphManager;
class TGuiHandoff;

// The dialog's picture area: a picture of the area's size that the dialog
// paints into and the widget shows.
class TFrameImage : public QWidget {
 public:
  explicit TFrameImage(QWidget* parent = nullptr);
  QImage Picture;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Stretches the bitmap into the largest centred rectangle of its aspect
// ratio inside `target`; draws nothing for an empty bitmap.
void FitDraw(QPainter& painter, const QRect& target, const TBgraBitmap& bitmap);

// Video capture to frames: the user scrubs a media file to a first and a
// last frame and captures that stretch into the current effect. The capture
// decodes and samples in a background job; each picture is shown and each
// frame appended on the GUI thread while the job waits.
class Tffplayer_control : public QDialog {
  Q_OBJECT

 public:
  explicit Tffplayer_control(QWidget* parent = nullptr);
  ~Tffplayer_control() override;

  void FormCreate();
  void FormShow();
  void FormResize();
  // Ends a running capture, clears the main window's busy flag and releases
  // the file, so that the next showing starts like a new dialog.
  void FormClose();
  void FormDestroy();
  void TrackBar1Change();
  void TrackBar2Change();
  void ffplayer_b4Click();
  void ffplayer_b5Click();
  void ffplayer_b6Click();
  void SetupTrackBar();
  void ClearFrameView();
  void DrawCurrentFrame();
  void ReadAndDrawFrame(std::int64_t APTS);
  void ReadAndDrawNextFrame();
  void ReadAndDrawPreviousFrame();
  // The capture; runs in the background job.
  void CaptureAndSaveFramesBinary();
  static std::uint32_t GetPixelNearest(const TBgraBitmap& bitmap, float AX, float AY) {
    return qv::GetPixelNearest(bitmap, AX, AY);
  }
  void langselec(const std::string& lang);

  bool Capturing() const { return FCapture.Busy(); }

  std::int64_t FDuration = 0;
  bool FChanging = false;
  std::int32_t FLastPosition = 0;
  TBgraBitmap FBitmap;
  std::int32_t FFrames = 0;
  std::int64_t FCurrentPTS = 0;
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  TVideoDecoder FFDecoder;

  TFrameImage* Image1 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QLabel* lblPTS = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLabel* Label1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* ffplayer_b1 = nullptr;
  QPushButton* ffplayer_b2 = nullptr;
  QPushButton* ffplayer_b5 = nullptr;
  QPushButton* ffplayer_b4 = nullptr;
  QPushButton* ffplayer_b6 = nullptr;
  QStatusBar* StatusBar1 = nullptr;

  // Status panel i (0 to 2) of the dialog's own status bar.
  QString StatusText(int i) const;

 signals:
  // A capture's job has ended.
  void CaptureEnded();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool ScrubTo(QSlider* bar);
  class WorkerHost;
  void BuildControls();
  void SetStatusText(int i, const QString& text);
  // The sampling size, or a message and false when it is out of range.
  bool CheckSamplingSize();
  void SetCaptureControls(bool capturing);
  // Cancels a running capture and waits for its job.
  void StopCapture();
  void CaptureFinished();
  // The frame counts, grids and status of the main window after a capture.
  void EndOfCapture(bool announce);
  // The effect the running capture writes into, while the main window's
  // effect list still holds it; null otherwise.
  TFrameGraphManager* TargetEffect() const;

  BackgroundJob FCapture;
  std::unique_ptr<TGuiHandoff> FHandoff;
  bool FCaptureActive = false;
  TCaptureJob FJob;
  std::int32_t FEffect = 0;
  TFrameGraphManager* FTarget = nullptr;
  std::int32_t FFirstFrame = 0;
  std::vector<QLabel*> FStatusPanels;
};

}  // namespace qv
