/*
 * Drives the capture on a shown window, as a user would: a three-chain grid drawing is imported, a
 * flat-coloured clip is opened through the video button, the start and end bars are set and
 * Collect is clicked, then the test waits for the capture to end. It checks every lamp of each
 * captured frame, the last picture shown and the window state afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cstring>

#include "animation_output/tests/support/test_clips.h"
#include "editor/import_dialog.h"
#include "editor/video_capture_dialog.h"
#include "layout_core/frame_store.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// The real windows on a real display: an imported drawing, the video button,
// the two bars and "Collect", as a user drives them.
class VideoCaptureDisplayTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    main().resize(1200, 800);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    // The grid drawing has 3 chains of 6 lamps, 18 in all; the import must finish without any
    // message.
    prompts.files.push_back(QString::fromStdString(WriteGridDrawing(folder.root() / "grid.dxf", 3, 6)));
    Form4->f4_b1Click();
    Form4->edt1->setText(QString::fromStdString((folder.root() / "p.vq").string()));
    Form4->f4_b4Click();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
    ASSERT_EQ(main().Document().Graphs.size(), 3u);
  }
};

TEST_F(VideoCaptureDisplayTest, CapturesPicturesIntoTheEffectWhileShowingThem) {
  const auto clip = folder.root() / "flat.mkv";
  ClipSpec spec;
  spec.width = 96;
  spec.height = 64;
  spec.paint = PaintFlat;
  WriteClip(clip, spec);
  prompts.files.push_back(QString::fromStdString(clip.string()));
  main().b_video->setEnabled(true);
  QTest::mouseClick(main().b_video, Qt::LeftButton);
  ASSERT_NE(ffplayer_control, nullptr);
  Tffplayer_control& d = *ffplayer_control;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  ASSERT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  ASSERT_TRUE(d.TrackBar1->isEnabled());

  // Start 2 and end 4 capture three frames, which are clip pictures 3, 4 and 5, each one flat
  // colour.
  d.TrackBar1->setValue(2);
  d.TrackBar2->setValue(4);
  QTest::mouseClick(d.ffplayer_b5, Qt::LeftButton);
  QEventLoop loop;
  QObject::connect(&d, &Tffplayer_control::CaptureEnded, &loop, &QEventLoop::quit);
  loop.exec();
  // Frames the worker posted before `CaptureEnded` are delivered here, before the checks.
  QCoreApplication::sendPostedEvents();

  const TFrameGraphManager& effect = *main().Document().Effects[0];
  // The imported project's effect starts empty, so it ends with exactly the three captured frames.
  ASSERT_EQ(effect.Count(), 3);
  const std::size_t lamps = 18;
  for (int k = 0; k < 3; ++k) {
    const TFrameGraphclass& f = effect.Frame(k);
    ASSERT_EQ(f.FrameBuffer().size(), 4 * lamps);
    for (std::size_t i = 0; i < lamps; ++i) {
      std::uint32_t v;
      std::memcpy(&v, f.FrameBuffer().data() + 4 * i, 4);
      ASSERT_EQ(v, FlatColour(3 + k)) << "frame " << k << " lamp " << i;
    }
  }
  // The last captured picture was shown, fitted into the picture area.
  const QImage shown = d.Image1->Picture;
  // Only the low 24 bits are compared, since the shown picture's alpha may differ from the
  // colour's.
  EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, FlatColour(5) & 0xFFFFFF);
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("nimation recording completed"));
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(main().p_canvas().m_bool);
  EXPECT_EQ(main().TotalFrames, 3);
}

}  // namespace
}  // namespace qv::test
