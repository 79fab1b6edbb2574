/*
 * Runs the video capture tool window. It opens the main window's video file in a decoder scaled to
 * the layout's on-screen size. The user scrubs with three bars: TrackBar1 sets the start,
 * TrackBar2 the end, and TrackBar3 follows the shown picture. Collect captures the frames from
 * start to end into the effect that is current at that moment. The capture runs on FCapture's
 * worker; its host decodes there and reaches the GUI only through FHandoff's blocking calls, which
 * draw each picture and append each frame. Ending, closing and destruction all stop the worker
 * before the decoder and bitmap go.
 */
#include "editor/video_capture_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "animation_output/video_capture_handoff.h"
#include "editor/forms.h"
#include "editor/frame_strip.h"
#include "editor/language_files.h"
#include "editor/main_window.h"
#include "editor/user_prompts.h"
#include "layout_core/delphi_round.h"
#include "layout_core/frame_store.h"
#include "layout_core/ini_file_manager.h"

namespace qv {

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
// The range each bar has until a file gives a frame count.
constexpr int kInitialTrackMax = 225;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Resets FChanging however the handler leaves.
class ChangingScope {
 public:
  // The flag is set on entry and set to false on exit, even when an exception leaves the handler.
  // It does not restore an earlier value, so both users create one only after checking that the
  // flag is clear.
  explicit ChangingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~ChangingScope() { FFlag = false; }
  ChangingScope(const ChangingScope&) = delete;
  ChangingScope& operator=(const ChangingScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

TFrameImage::TFrameImage(QWidget* parent) : QWidget(parent) {}

void TFrameImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Before any picture exists, the area is painted plain sky blue.
  if (Picture.isNull()) {
    p.fillRect(rect(), kSkyBlue);
  } else {
    p.drawImage(0, 0, Picture);
  }
}

void FitDraw(QPainter& painter, const QRect& target, const TBgraBitmap& bitmap) {
  if (bitmap.Empty()) return;
  // FitRect gives the box inside the target that the bitmap is scaled into, as an offset and a
  // size; an empty box draws nothing.
  const TFitRect r = FitRect(bitmap.Width, bitmap.Height, target.width(), target.height());
  if (r.Empty()) return;
  // The fourth byte is the lamps' white, not transparency: show the colour.
  const QImage image(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height,
                     static_cast<qsizetype>(bitmap.Width) * 4, QImage::Format_RGB32);
  // The QImage wraps the bitmap's pixels without copying, with a stride of four bytes per pixel,
  // so it is used only within this call. Smooth transformation softens the scaling.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(QRect(target.left() + r.left, target.top() + r.top, r.width, r.height), image);
}

// The capture's view of the dialog: decoding on the worker, showing and
// appending through blocking calls into the GUI thread.
class Tffplayer_control::WorkerHost : public TCaptureHost {
 public:
  explicit WorkerHost(Tffplayer_control& dialog) : FDialog(dialog) {}

  // Decoding stops as soon as the handoff is cancelled or the decoder has no more pictures.
  bool NextPicture() override { return !FDialog.FHandoff->Cancelled() && FDialog.FFDecoder.Decode(); }

  const TBgraBitmap* ShowPicture() override {
    // Call blocks the worker while DrawCurrentFrame fills FBitmap on the GUI thread. The bitmap
    // goes back to the worker only when Call reports that the drawing ran; otherwise the result is
    // null.
    if (!FDialog.FHandoff->Call([this] { FDialog.DrawCurrentFrame(); })) return nullptr;
    return &FDialog.FBitmap;
  }

  bool HandOver(std::unique_ptr<TFrameGraphclass> frame) override {
    // std::function needs a copyable callable, so the unique frame moves into a shared_ptr that
    // the lambda can capture.
    std::shared_ptr<TFrameGraphclass> shared(std::move(frame));
    return FDialog.FHandoff->Call([this, shared]() mutable {
      // The effect may have gone while the capture ran: the frame goes too.
      if (TFrameGraphManager* effect = FDialog.TargetEffect()) {
        effect->AppendFrame(std::make_unique<TFrameGraphclass>(std::move(*shared)));
      }
    });
  }

 private:
  Tffplayer_control& FDialog;
};

// A tool window that stays above the main window, with only a title and a close button.
Tffplayer_control::Tffplayer_control(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Tffplayer_control"));
  setWindowTitle(QStringLiteral("player_control"));
  BuildControls();
  resize(342, 451);
  // The video button lives on the main window; its handler is part of the
  // capture (main_window_video.cpp).
  if (TForm1* main = qobject_cast<TForm1*>(parent); main && main->b_video) {
    // UniqueConnection keeps a second dialog from connecting the video button twice.
    connect(main->b_video, &QToolButton::clicked, main, &TForm1::b_videoClick, Qt::UniqueConnection);
  }
  FormCreate();
}

Tffplayer_control::~Tffplayer_control() {
  // The capture uses the decoder and the bitmap: it ends before they go.
  StopCapture();
  FormDestroy();
  // The global ffplayer_control is cleared when it points here, so nothing reaches the destroyed
  // dialog through it.
  if (ffplayer_control == this) ffplayer_control = nullptr;
}

void Tffplayer_control::BuildControls() {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(4, 4, 4, 0);
  box->setSpacing(3);
  Image1 = new TFrameImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  box->addWidget(Image1, 1);

  auto slider = [this](const char* name) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, kInitialTrackMax);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
  };
  // TrackBar3 gets no handler; DrawCurrentFrame moves it to show where the picture is.
  TrackBar3 = slider("TrackBar3");
  box->addWidget(TrackBar3);
  lblPTS = new QLabel(this);
  box->addWidget(lblPTS);

  auto row = [&](QSlider* s, QLabel* l) {
    auto* h = new QHBoxLayout;
    h->addWidget(s, 1);
    l->setMinimumWidth(90);
    h->addWidget(l);
    box->addLayout(h);
  };
  TrackBar1 = slider("TrackBar1");
  Label1 = new QLabel(QStringLiteral("0"), this);
  row(TrackBar1, Label1);
  TrackBar2 = slider("TrackBar2");
  Label2 = new QLabel(this);
  row(TrackBar2, Label2);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  // Start and End begin disabled and get no click handler here; the start and end of a capture
  // come from the bars.
  ffplayer_b1 = button("ffplayer_b1", QStringLiteral("Start"));
  ffplayer_b2 = button("ffplayer_b2", QStringLiteral("End"));
  ffplayer_b5 = button("ffplayer_b5", QStringLiteral("Collect"));
  ffplayer_b4 = button("ffplayer_b4", QStringLiteral("Configure"));
  ffplayer_b6 = button("ffplayer_b6", QStringLiteral("Close"));
  ffplayer_b1->setEnabled(false);
  ffplayer_b2->setEnabled(false);
  box->addLayout(buttons);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  for (const QString& text :
       {QStringLiteral("frame：0"), QStringLiteral("Star Frame:0"), QStringLiteral("End Frame:0")}) {
    auto* l = new QLabel(text, StatusBar1);
    l->setFixedWidth(100);
    StatusBar1->addWidget(l);
    // Panel 0 shows the frame count, 1 the start and 2 the end; these are the indexes
    // SetStatusText uses.
    FStatusPanels.push_back(l);
  }
  box->addWidget(StatusBar1);

  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(ffplayer_b4, &QPushButton::clicked, this, [this] { ffplayer_b4Click(); });
  connect(ffplayer_b5, &QPushButton::clicked, this, [this] { ffplayer_b5Click(); });
  connect(ffplayer_b6, &QPushButton::clicked, this, [this] { ffplayer_b6Click(); });
}

// at() throws std::out_of_range for any index other than 0 to 2.
QString Tffplayer_control::StatusText(int i) const { return FStatusPanels.at(static_cast<std::size_t>(i))->text(); }

void Tffplayer_control::SetStatusText(int i, const QString& text) {
  FStatusPanels.at(static_cast<std::size_t>(i))->setText(text);
}

void Tffplayer_control::FormCreate() {
  FBitmap.Clear();
  ClearFrameView();
}

void Tffplayer_control::FormDestroy() { FBitmap.Clear(); }

void Tffplayer_control::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void Tffplayer_control::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

bool Tffplayer_control::CheckSamplingSize() {
  // Without a main window, a default canvas is measured and the size check judges that.
  const z_canvas_class c = Form1 ? Form1->p_canvas() : z_canvas_class{};
  const TSamplingSize size = SamplingSize(c);
  if (size.Valid()) return true;
  const QString text = UiText("msg_sampling_size",
                              "The layout is %1 x %2 pixels on screen; video can be sampled only at %3 to %4 "
                              "pixels on each side. Zoom the view and try again.")
                           .arg(size.w)
                           .arg(size.h)
                           .arg(kMinSamplingSide)
                           .arg(kMaxSamplingSide);
  Prompts().Message(this, text);
  return false;
}

void Tffplayer_control::FormShow() {
  // Every show starts over: the previous file is closed and the view, bars and counts are reset
  // before the current file is opened.
  FFDecoder.CloseFile();
  if (Form1) langselec(Form1->lg);
  ClearFrameView();
  // A layout too small or too large to sample leaves Collect disabled and no file open.
  if (!CheckSamplingSize()) {
    ffplayer_b5->setEnabled(false);
    return;
  }
  const std::string file = Form1 ? Form1->fmov_path : std::string();
  if (!FFDecoder.LoadFile(file)) {
    Prompts().Message(
        this, UiText("msg_cannot_open_media", "Cannot open the file %1: %2").arg(Q(file), UiText(FFDecoder.LastErrorText())));
    return;
  }
  const std::int64_t duration = FFDecoder.GetFileStreamInfo();
  // A stream without a known duration leaves the title and FDuration as reset, and keeps the start
  // bar disabled.
  if (duration != kNoTime) {
    setWindowTitle(QStringLiteral("File Duration: %1").arg(Q(DurationToStr(duration))));
  }
  const TSamplingSize size = SamplingSize(Form1->p_canvas());
  FFDecoder.SetScaleSize(size.w, size.h);
  const bool video = FFDecoder.VideoStreamCount() > 0;
  TrackBar1->setEnabled(duration != kNoTime && FFDecoder.GetFormatName() != "image1" && video);
  if (duration != kNoTime) FDuration = duration;
  if (video) {
    const TVideoStreamInfo info = FFDecoder.GetVideoStreamInfo();
    // A frame count of 0 or less leaves FFrames at 0, so the bars keep their previous maximum.
    const std::int32_t frames = VideoFrameCount(duration, info);
    if (frames > 0) FFrames = frames;
    ReadAndDrawNextFrame();
  }
  SetupTrackBar();
  start_time = 0;
  end_time = TrackBar1->maximum();
  ffplayer_b5->setEnabled(true);
}

void Tffplayer_control::ClearFrameView() {
  FDuration = 0;
  FFrames = 0;
  FCurrentPTS = 0;
  const TSamplingSize size = SamplingSize(Form1 ? Form1->p_canvas() : z_canvas_class{});
  // A box out of range gets no picture rather than an enormous one.
  if (size.Valid()) {
    FBitmap.SetSize(size.w, size.h);
  } else {
    FBitmap.Clear();
  }
  Image1->Picture = QImage(Image1->size(), QImage::Format_RGB32);
  Image1->Picture.fill(kSkyBlue);
  Image1->update();
  // setValue here fires the bar handlers, but ScrubTo ignores a disabled bar, so the reset decodes
  // nothing.
  for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) {
    s->setEnabled(false);
    s->setValue(0);
  }
  // With FFrames at 0, SetupTrackBar keeps each maximum and only refreshes the ticks, page steps
  // and values.
  SetupTrackBar();
  lblPTS->setText(Q(DurationToStr(0)));
}

void Tffplayer_control::SetupTrackBar() {
  // The start bar's enabled state is saved and given back to all three bars at the end. Disabling
  // them meanwhile makes the value changes below skip ScrubTo.
  const bool enabled = TrackBar1->isEnabled();
  for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setEnabled(false);
  // The start bar's relative position survives a new maximum: value 50 of 225 is 0.222, which
  // becomes 200 when 900 frames set the maximum.
  const double ratio =
      TrackBar1->maximum() > 0 ? static_cast<double>(TrackBar1->value()) / TrackBar1->maximum() : 0.0;
  if (FFrames > 0) {
    for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setMaximum(FFrames);
    SetStatusText(2, QStringLiteral("End Frames:%1").arg(FFrames));
    SetStatusText(0, QStringLiteral("Frames:%1").arg(FFrames));
    Label2->setText(QString::number(FFrames));
  }
  const int max1 = TrackBar1->maximum();
  // Ticks come every tenth of the range, at least 1, so 900 gives 90. Page steps are 2 below 10, 5
  // up to 99, and a twentieth from 100 on, so 900 gives 45.
  const int tick = max1 <= 10 ? 1 : max1 / 10;
  for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setTickInterval(tick);
  if (max1 <= 9) {
    for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setPageStep(2);
  } else if (max1 >= 100) {
    TrackBar1->setPageStep(max1 / 20);
    TrackBar2->setPageStep(TrackBar2->maximum() / 20);
    TrackBar3->setPageStep(TrackBar2->maximum() / 20);
  } else {
    for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setPageStep(5);
  }
  TrackBar1->setValue(static_cast<int>(DelphiRound(max1 * ratio)));
  TrackBar3->setValue(static_cast<int>(DelphiRound(TrackBar3->maximum() * ratio)));
  // The end bar always goes to its maximum. FLastPosition follows the start bar, so the next move
  // counts from there.
  TrackBar2->setValue(TrackBar2->maximum());
  FLastPosition = TrackBar1->value();
  for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setEnabled(enabled);
}

// Moves the picture to a track bar's position: one step reads the neighbour
// picture, a jump seeks. Returns false when the bar is not to be followed.
bool Tffplayer_control::ScrubTo(QSlider* bar) {
  // FChanging blocks re-entry while a scrub is drawing; a disabled bar or a file without video
  // does nothing.
  if (FChanging || !bar->isEnabled() || FFDecoder.VideoStreamCount() == 0) return false;
  const int position = bar->value();
  if (position == FLastPosition) return false;
  ChangingScope changing(FChanging);
  const int max = bar->maximum();
  // The bar's position as a share of the duration: 450 of 900 with a duration of 60000000 gives
  // 30000000. This target is used only for a jump.
  const std::int64_t target =
      max > 0 ? DelphiRound(static_cast<double>(position) / max * static_cast<double>(FDuration)) : 0;
  // A move of exactly one position decodes the next or previous picture instead of seeking.
  if (position == FLastPosition + 1) {
    ReadAndDrawNextFrame();
  } else if (position == FLastPosition - 1) {
    ReadAndDrawPreviousFrame();
  } else {
    ReadAndDrawFrame(target);
  }
  FLastPosition = bar->value();
  return true;
}

void Tffplayer_control::TrackBar1Change() {
  // The position is read before ScrubTo. start_time is kept in bar positions, that is frames, not
  // in time units.
  const int position = TrackBar1->value();
  if (!ScrubTo(TrackBar1)) return;
  Label1->setText(Q(DurationToStr(FCurrentPTS)));
  SetStatusText(1, QStringLiteral("Start Frames:%1").arg(position));
  start_time = position;
}

void Tffplayer_control::TrackBar2Change() {
  const int position = TrackBar2->value();
  if (!ScrubTo(TrackBar2)) return;
  Label2->setText(Q(DurationToStr(FCurrentPTS)));
  SetStatusText(2, QStringLiteral("END Frames:%1").arg(position));
  // An end before the start is refused with a message and end_time keeps its old value; the bar
  // stays where it was dragged.
  if (position < start_time) {
    Prompts().Message(this, QStringLiteral("END time > start time"));
  } else {
    end_time = position;
  }
}

void Tffplayer_control::ReadAndDrawFrame(std::int64_t APTS) {
  // Seeks with flags 0, then backward, then any, taking the first that succeeds; if all three
  // fail, nothing is drawn.
  if (!FFDecoder.Seek(APTS, 0) && !FFDecoder.Seek(APTS, TVideoDecoder::kSeekBackward) &&
      !FFDecoder.Seek(APTS, TVideoDecoder::kSeekAny)) {
    return;
  }
  while (FFDecoder.Decode()) {
    // Decoding then runs forward to the first picture at or after the target. A target of 0 or
    // less draws the first picture decoded, and running out of pictures draws nothing.
    if (APTS <= 0 || FFDecoder.CurrentPTS() >= APTS) {
      DrawCurrentFrame();
      return;
    }
  }
}

void Tffplayer_control::ReadAndDrawNextFrame() {
  if (FFDecoder.Decode()) DrawCurrentFrame();
}

void Tffplayer_control::ReadAndDrawPreviousFrame() {
  if (FFDecoder.DecodePreviousFrame()) DrawCurrentFrame();
}

void Tffplayer_control::DrawCurrentFrame() {
  const std::int64_t pts = FFDecoder.CurrentPTS();
  FCurrentPTS = pts == kNoTime ? 0 : pts;
  lblPTS->setText(Q(DurationToStr(FCurrentPTS)));
  if (!FChanging && FDuration > 0) {
    ChangingScope changing(FChanging);
    const int max = TrackBar3->maximum();
    // TrackBar3 follows the picture: a maximum of 900 with a PTS 20 of 60 seconds in gives 300,
    // capped at the maximum. This is skipped during a scrub and when the duration is 0, which
    // would divide by zero.
    const double position = static_cast<double>(max) * static_cast<double>(FCurrentPTS) / FDuration;
    TrackBar3->setValue(static_cast<int>(std::min<std::int64_t>(max, DelphiRound(position))));
  }
  // When the decoder cannot fill the bitmap, the previous picture stays on screen.
  if (FFDecoder.CopyToBitmap(FBitmap)) {
    Image1->Picture.fill(kSkyBlue);
    QPainter p(&Image1->Picture);
    FitDraw(p, Image1->Picture.rect(), FBitmap);
    Image1->update();
  }
}

void Tffplayer_control::FormResize() {
  SetupTrackBar();
  // The picture is rebuilt at the widget's new size. With a bitmap it is redrawn; without one, and
  // outside a capture, the whole view resets.
  Image1->Picture = QImage(Image1->size(), QImage::Format_RGB32);
  Image1->Picture.fill(kSkyBlue);
  if (FBitmap.Width > 0) {
    QPainter p(&Image1->Picture);
    FitDraw(p, Image1->Picture.rect(), FBitmap);
  } else if (!Capturing()) {
    ClearFrameView();
  }
  Image1->update();
}

void Tffplayer_control::ffplayer_b4Click() {
  // Only .json files are offered; a cancel or a missing main window does nothing.
  const auto file = Prompts().OpenFileName(this, QStringLiteral("json|*.json"), QString());
  if (!file || !Form1) return;
  try {
    // A failure is shown with the exception's text and leaves the dialog as it was. On success,
    // FormShow reopens the view from the main window's state.
    Form1->loadbmppz(file->toStdString());
  } catch (const std::exception& e) {
    Prompts().Message(this, Q(e.what()));
    return;
  }
  FormShow();
}

void Tffplayer_control::ffplayer_b5Click() {
  TForm1* main = Form1;
  // Collect is refused while a capture runs or when the layout cannot be sampled.
  if (!main || Capturing() || !CheckSamplingSize()) return;
  const int max = TrackBar1->maximum();
  // The decoder moves to the start bar's position, so the capture begins there.
  ReadAndDrawFrame(max > 0 ? DelphiRound(static_cast<double>(TrackBar1->value()) / max * FDuration) : 0);
  ffplayer_b5->setEnabled(false);

  // What the worker needs, taken now: the view and the lamp positions of
  // this moment, so the GUI may change the document while it runs.
  const z_canvas_class canvas = main->p_canvas();
  FEffect = canvas.hy_n;
  FJob = TCaptureJob{};
  FJob.pixels = LampPixels(SnapshotLampPositions(main->Document().Graphs), canvas);
  FJob.firstNumber = main->TotalFrames;
  const EffectList& effects = main->Document().Effects;
  // The effect index must name an existing, non-null entry; otherwise nothing is targeted and the
  // frame count is 0.
  const bool effectExists =
      FEffect >= 0 && static_cast<std::size_t>(FEffect) < effects.size() && effects[FEffect] != nullptr;
  // The frames belong to this effect object, wherever the list moves it.
  FTarget = effectExists ? effects[FEffect].get() : nullptr;
  // FFirstFrame is the effect's frame count before the capture, which is the index the first
  // appended frame gets.
  FFirstFrame = effectExists ? effects[FEffect]->Count() : 0;
  FJob.firstOffset = effectExists ? CaptureStartOffset(*effects[FEffect]) : 0;
  // Frames from start to end inclusive: start 10 and end 40 give 31, and an end before the start
  // gives 0.
  FJob.count = effectExists ? std::max<std::int64_t>(0, end_time - start_time + 1) : 0;

  // The handoff sends each GUI call through FCapture.Post. It is made before the job starts, so
  // the worker always finds it.
  FHandoff = std::make_unique<TGuiHandoff>([this](std::function<void()> work) { FCapture.Post(std::move(work)); });
  FCaptureActive = true;
  SetCaptureControls(true);
  FCapture.Start([this] { CaptureAndSaveFramesBinary(); }, [this] { CaptureFinished(); });
}

void Tffplayer_control::CaptureAndSaveFramesBinary() {
  WorkerHost host(*this);
  try {
    CaptureFrames(FJob, host);
  } catch (const std::exception&) {
    // A frame that cannot be made ends the capture; what was appended stays.
  }
  // The end goes through Call, so the grid updates, the message and the close all happen on the
  // GUI thread.
  FHandoff->Call([this] { EndOfCapture(true); });
}

TFrameGraphManager* Tffplayer_control::TargetEffect() const {
  // FTarget is compared only by address and returned only while it is still in the effect list, so
  // a removed effect is never dereferenced.
  if (!Form1 || !FTarget) return nullptr;
  for (const auto& effect : Form1->Document().Effects) {
    if (effect.get() == FTarget) return FTarget;
  }
  return nullptr;
}

void Tffplayer_control::EndOfCapture(bool announce) {
  TForm1* main = Form1;
  if (main) {
    const EffectList& effects = main->Document().Effects;
    const std::int32_t current = main->p_canvas().hy_n;
    TFrameGraphManager* target = TargetEffect();
    // The strip shows the current effect: it follows the capture only when
    // that is the effect the frames went into.
    const bool shown = target && current >= 0 && static_cast<std::size_t>(current) < effects.size() &&
                       effects[static_cast<std::size_t>(current)].get() == target;
    if (shown) {
      // The counts come from the effect. With 12 frames plus 31 captured, it has 43 columns, the
      // second grid 42, and the scroll bar a maximum of 42.
      main->TotalFrames = target->Count();
      main->StringGrid1->SetColCount(main->TotalFrames);
      main->TotalFrames_d = main->TotalFrames - 1;
      main->StringGrid2->SetColCount(main->TotalFrames_d);
      main->ScrollBar1->setMaximum(std::max(0, main->TotalFrames - 1));
      main->SetStatusText(4, QStringLiteral("TotalFrames:%1").arg(main->TotalFrames));
    }
    main->CellDraw();
    // The lamps show the first captured frame, not what they showed before.
    if (shown && target->Count() > FFirstFrame) main->SelectFrameCell(FFirstFrame, true);
  }
  if (!announce) return;
  Prompts().Message(this, QStringLiteral("nimation recording completed"));
  // The close is queued, so it runs only after this call and the worker's Call have returned.
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void Tffplayer_control::CaptureFinished() {
  // FCaptureActive lets only one of this and FormClose reset the controls and tell the main
  // window.
  if (FCaptureActive) {
    FCaptureActive = false;
    SetCaptureControls(false);
    if (Form1) Form1->RecordingThreadTerminated();
  }
  emit CaptureEnded();
}

void Tffplayer_control::StopCapture() {
  if (!FCapture.Busy()) return;
  // FHandoff exists only once Collect has started a capture, so the Busy check comes first.
  // Cancelling before Stop ends further GUI calls and makes NextPicture return false.
  FHandoff->Cancel();
  FCapture.Stop();
}

void Tffplayer_control::SetCaptureControls(bool capturing) {
  if (Form1) Form1->SetVideoCaptureRunning(capturing);
  if (capturing) {
    for (QSlider* s : {TrackBar1, TrackBar2, TrackBar3}) s->setEnabled(false);
  }
  ffplayer_b4->setEnabled(!capturing);
  ffplayer_b6->setEnabled(!capturing);
}

void Tffplayer_control::ffplayer_b6Click() {
  if (Form1) Form1->RecordingThreadTerminated();
  close();
}

// Esc goes through close, so FormClose's cleanup runs then too.
void Tffplayer_control::reject() { close(); }

void Tffplayer_control::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void Tffplayer_control::FormClose() {
  // Taken before StopCapture, which ends the job, so a cancelled capture still updates the grid.
  // EndOfCapture(false) does this without the message or the close.
  const bool wasCapturing = Capturing();
  StopCapture();
  if (FCaptureActive) {
    // Cancelled midway: the frames appended so far stay and are counted.
    FCaptureActive = false;
    SetCaptureControls(false);
    if (wasCapturing) EndOfCapture(false);
    emit CaptureEnded();
  }
  if (Form1) Form1->RecordingThreadTerminated();
  FFDecoder.CloseFile();
  FormDestroy();
  ffplayer_b5->setEnabled(true);
  setWindowTitle(QStringLiteral("player_control"));
}

void Tffplayer_control::langselec(const std::string& lang) {
  if (!Form1) return;
  std::string file;
  // Only "cn" and "en" name a file; any other code leaves the name empty, so loading fails and the
  // error is shown.
  if (lang == "cn") file = (Form1->Folders().program / "system" / "Languages" / "cn.ini").string();
  if (lang == "en") file = (Form1->Folders().program / "system" / "Languages" / "en.ini").string();
  TIniFileManager ini;
  if (!ini.LoadFromFile(file)) {
    Form1->ShowMessage("Error: " + ini.LastError());
    return;
  }
  // Each button's caption is the "lg" key of the section named after the button, or "cn" when that
  // key is absent.
  auto text = [&](const char* section) { return Q(ini.ReadString(section, "lg", "cn")); };
  ffplayer_b1->setText(text("ffplayer_b1"));
  ffplayer_b2->setText(text("ffplayer_b2"));
  ffplayer_b4->setText(text("ffplayer_b4"));
  ffplayer_b5->setText(text("ffplayer_b5"));
  ffplayer_b6->setText(text("ffplayer_b6"));
}

}  // namespace qv
