/*
 * Tests the video capture dialog as the main window drives it: a fixture builds one chain of five
 * lamps, an effect of two frames and a 40 x 20 pixel layout box, then writes a 64 x 32 clip
 * painted in quadrants. Each test queues its answers in `prompts`, opens a file through the video
 * button, moves the bars and clicks Collect (`ffplayer_b5`), then waits for `CaptureEnded` before
 * reading the frames appended to the effect. A second fixture saves a configuration, changes the
 * document and checks what `loadbmppz` takes from the file and what it keeps.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <fstream>
#include <stdexcept>

#include "animation_output/tests/support/test_clips.h"
#include "editor/import_dialog.h"
#include "editor/product_dialog.h"
#include "editor/video_capture_dialog.h"
#include "layout_core/frame_store.h"
#include "layout_core/opengl_renderer.h"
#include "layout_core/quad_tree.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// Reads lamp `lamp`'s 4-byte colour from the frame buffer at byte 4 * lamp in native byte order;
// memcpy avoids an unaligned read, and the buffer must hold at least 4 * (lamp + 1) bytes.
std::uint32_t LampValue(const TFrameGraphclass& f, std::size_t lamp) {
  std::uint32_t v;
  std::memcpy(&v, f.FrameBuffer().data() + 4 * lamp, 4);
  return v;
}

// Builds a chain numbered by the current count of graphs and tied to the document's quad tree,
// with lamps numbered from 1 in the order given; that order is the lamp index that `LampValue`
// reads.
std::unique_ptr<TGraph> Chain(TForm1& f, std::int32_t c, const std::vector<TPointF>& lamps) {
  auto chain = std::make_unique<TGraph>(static_cast<std::int32_t>(f.Document().Graphs.size()), f.Document().QuadTree.get());
  chain->SetGC(c);
  chain->SetGP(1);
  std::int32_t id = 1;
  for (const TPointF& p : lamps) {
    chain->AddNode(std::make_unique<TGraphNode>(p.X, p.Y, 0xFF0000FFu, 2.f, id, "", false, id, 1));
    ++id;
  }
  return chain;
}

// The main window with one chain of five lamps: one in the middle of each
// quarter of the layout's box (40 x 20 pixels at 100, 50 on screen) and one
// above and left of it; its one effect holds two frames.
class VideoCaptureDialogTest : public EditorTest {
 protected:
  // The first four lamps sit at the centres of the quarters of the box 100..140 x 50..70, so each
  // samples one quadrant; (90, 40) lies outside it.
  void SetUp() override {
    Start();
    TForm1& f = main();
    f.Document().Graphs.push_back(Chain(f, 1, {{110, 55}, {130, 55}, {110, 65}, {130, 65}, {90, 40}}));
    f.ResetEffectsToOne();
    // Frame k has offset 20 * k and size 20, that is five lamps of 4 bytes each, so the next
    // appended frame starts at offset 40.
    for (int k = 0; k < 2; ++k) f.Document().Effects[0]->AppendFrame(std::make_unique<TFrameGraphclass>(k, 20 * k, 20));
    f.CellDraw();
    // The box is set after `CellDraw` and gives a 40 x 20 pixel sample, the size of `FBitmap`
    // checked below.
    SetBox(100, 50, 140, 70);
    clip = folder.root() / "quad.mkv";
    ClipSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.paint = PaintQuadrants;
    WriteClip(clip, spec);
  }
  // `p_canvas` is read, changed and written back through `set_p_canvas`; scale 1 and zero offsets
  // make layout coordinates equal screen pixels.
  void SetBox(float minX, float minY, float maxX, float maxY) {
    z_canvas_class c = main().p_canvas();
    c.GlobalScale = 1;
    c.GlobalOffsetX = c.GlobalOffsetY = 0;
    c.GlobalMinX = minX;
    c.GlobalMinY = minY;
    c.GlobalMaxX = maxX;
    c.GlobalMaxY = maxY;
    main().set_p_canvas(c);
  }
  // The queued path is the answer to the file prompt that the video button raises.
  void Open(const std::filesystem::path& file) {
    prompts.files.push_back(QString::fromStdString(file.string()));
    main().b_videoClick();
  }
  Tffplayer_control& dialog() { return *ffplayer_control; }
  // Runs the GUI until the capture's worker has ended, then what it posted.
  void WaitForCapture() {
    QEventLoop loop;
    QObject::connect(&dialog(), &Tffplayer_control::CaptureEnded, &loop, &QEventLoop::quit);
    loop.exec();
    // Frames posted just before `CaptureEnded` may still be queued; without this they would not
    // reach the effect before the checks.
    QCoreApplication::sendPostedEvents();
  }
  // True while the dialog holds the layout: set when it opens and cleared when a capture ends or
  // the dialog closes.
  bool Busy() { return main().p_canvas().m_bool; }
  TFrameGraphManager& effect() { return *main().Document().Effects[0]; }
  // Matches a substring of any recorded message, in any order.
  bool Said(const QString& text) const {
    for (const QString& m : prompts.messages) {
      if (m.contains(text)) return true;
    }
    return false;
  }

  std::filesystem::path clip;
};

// The clip has 10 pictures over 0.4 s, 40 ms each; the end defaults to the last frame, 10.
TEST_F(VideoCaptureDialogTest, CapturesTheChosenStretchIntoTheCurrentEffect) {
  Open(clip);
  Tffplayer_control& d = dialog();
  ASSERT_TRUE(d.isVisible());
  EXPECT_TRUE(Busy());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("File Duration: 00:00:00.400"));
  EXPECT_EQ(d.FFrames, 10);
  EXPECT_EQ(d.TrackBar1->maximum(), 10);
  EXPECT_TRUE(d.TrackBar1->isEnabled());
  EXPECT_EQ(d.StatusText(0), QStringLiteral("Frames:10"));
  EXPECT_EQ(d.StatusText(2), QStringLiteral("End Frames:10"));
  EXPECT_EQ(d.end_time, 10);
  EXPECT_EQ(d.FBitmap.Width, 40);
  EXPECT_EQ(d.FBitmap.Height, 20);
  // Pixel (30, 15) lies in the lower right quarter, quadrant 3, of the first picture.
  EXPECT_EQ(d.FBitmap.At(30, 15), QuadrantColour(0, 3));

  struct Step {
    QSlider* bar;
    int position;
    const char* time;
  };
  // A jump seeks; one step either way decodes the next or the previous picture.
  const Step steps[] = {{d.TrackBar1, 3, "00:00:00.120"},
                        {d.TrackBar1, 4, "00:00:00.160"},
                        {d.TrackBar1, 3, "00:00:00.120"},
                        {d.TrackBar2, 5, "00:00:00.200"}};
  // Each position times 40 ms gives the shown time, e.g. 3 → 0.120 s; the label beside the moved
  // bar shows the same time.
  for (const Step& s : steps) {
    s.bar->setValue(s.position);
    EXPECT_EQ(d.lblPTS->text(), QString::fromLatin1(s.time)) << s.position;
    EXPECT_EQ((s.bar == d.TrackBar1 ? d.Label1 : d.Label2)->text(), QString::fromLatin1(s.time));
  }
  // The last decode was picture 5 from `TrackBar2`; pixel (5, 5) lies in quadrant 0.
  EXPECT_EQ(d.FBitmap.At(5, 5), QuadrantColour(5, 0));
  EXPECT_EQ(d.start_time, 3);
  EXPECT_EQ(d.end_time, 5);
  EXPECT_EQ(d.StatusText(1), QStringLiteral("Start Frames:3"));
  EXPECT_EQ(d.StatusText(2), QStringLiteral("END Frames:5"));

  // Collect starts the worker on start 3 to end 5.
  d.ffplayer_b5->click();
  // While the worker runs, nothing may move the decoder or the layout's box.
  for (QWidget* w : std::initializer_list<QWidget*>{d.TrackBar1, d.TrackBar2, d.TrackBar3, d.ffplayer_b4,
                                                    d.ffplayer_b5, d.ffplayer_b6}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  EXPECT_TRUE(main().VideoCaptureRunning);
  WaitForCapture();

  // Frames 4 to 6 follow the picture of the start position, numbered and
  // placed after the effect's two frames.
  ASSERT_EQ(effect().Count(), 5);
  // Three captured frames take clip pictures 4, 5 and 6 at offsets 40, 60 and 80, so the effect
  // grows from 2 to 5 frames.
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TFrameGraphclass& f = effect().Frame(2 + k);
    EXPECT_EQ(f.FrameNumber(), 2 + k);
    EXPECT_EQ(f.Offset(), 40 + 20 * k);
    EXPECT_EQ(f.Size(), 20);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(LampValue(f, q), QuadrantColour(4 + k, q)) << "quadrant " << q;
    // The fifth lamp, outside the box above and left of it, reads quadrant 0's colour.
    EXPECT_EQ(LampValue(f, 4), QuadrantColour(4 + k, 0));
  }
  EXPECT_EQ(main().TotalFrames, 5);
  EXPECT_EQ(main().StatusText(4), QStringLiteral("TotalFrames:5"));
  // The scroll bar runs from 0 to TotalFrames - 1 = 4.
  EXPECT_EQ(main().ScrollBar1->maximum(), 4);
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("nimation recording completed"));
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(main().VideoCaptureRunning);
  // The next showing starts afresh.
  EXPECT_TRUE(d.ffplayer_b5->isEnabled());
  // The decoder is closed once the capture ends.
  EXPECT_FALSE(d.FFDecoder.IsOpen());
}

// Start is 6, so an end of 2 is refused and the end stays 10; an end of 8 is accepted.
TEST_F(VideoCaptureDialogTest, EndBeforeStartIsRefused) {
  Open(clip);
  Tffplayer_control& d = dialog();
  d.TrackBar1->setValue(6);
  d.TrackBar2->setValue(2);
  EXPECT_TRUE(Said(QStringLiteral("END time > start time")));
  EXPECT_EQ(d.end_time, 10);
  d.TrackBar2->setValue(8);
  EXPECT_EQ(d.end_time, 8);
}

// A still picture has no stretch to choose, yet it is still sampled into the 40 x 20 box; (35, 15)
// lies in quadrant 3.
TEST_F(VideoCaptureDialogTest, StillPictureLeavesTheStartBarDisabled) {
  const auto png = folder.root() / "still.png";
  WritePng(png, 16, 8, PaintQuadrants);
  Open(png);
  Tffplayer_control& d = dialog();
  EXPECT_FALSE(d.TrackBar1->isEnabled());
  EXPECT_FALSE(d.TrackBar2->isEnabled());
  ASSERT_EQ(d.FBitmap.Width, 40);
  EXPECT_EQ(d.FBitmap.At(35, 15), QuadrantColour(0, 3));
}

// 2000 bytes of 'x' cannot be opened; Collect still runs, ends with the completion message and
// adds no frame.
TEST_F(VideoCaptureDialogTest, BadFileGivesAMessageAndNoFrames) {
  const auto junk = folder.root() / "junk.avi";
  std::ofstream(junk) << std::string(2000, 'x');
  Open(junk);
  ASSERT_TRUE(Said(QStringLiteral("无法打开文件"))) << prompts.AllMessages().toStdString();
  Tffplayer_control& d = dialog();
  EXPECT_FALSE(d.TrackBar1->isEnabled());
  d.ffplayer_b5->click();
  WaitForCapture();
  EXPECT_EQ(effect().Count(), 2);
  EXPECT_EQ(main().TotalFrames, 2);
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("nimation recording completed"));
  EXPECT_FALSE(Busy());
}

TEST_F(VideoCaptureDialogTest, SamplingSizeOutOfRangeGivesAMessageAndNoCapture) {
  struct Case {
    const char* name;
    float maxX, maxY;
  };
  // A width of 101.4 - 100 = 1.4 pixels lies below 2, and a height of 16385 lies above 16384.
  const Case cases[] = {{"one pixel wide", 101.4f, 70}, {"too high", 140, 50 + 16385}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are cleared for each case, so `Said` sees only this case's.
    prompts.messages.clear();
    SetBox(100, 50, c.maxX, c.maxY);
    Open(clip);
    Tffplayer_control& d = dialog();
    EXPECT_TRUE(Said(QStringLiteral("只能在每边 2 到 16384 像素之间采样"))) << prompts.AllMessages().toStdString();
    EXPECT_FALSE(d.FFDecoder.IsOpen());
    EXPECT_FALSE(d.ffplayer_b5->isEnabled());
    // Calling the handler directly passes the disabled button by, yet it starts no capture.
    d.ffplayer_b5Click();
    EXPECT_FALSE(d.Capturing());
    EXPECT_EQ(effect().Count(), 2);
    // Closing the dialog clears the busy flag even though no capture ran.
    d.ffplayer_b6->click();
    EXPECT_FALSE(Busy());
  }
}

// Closing while the worker runs must stop it at once and release the layout.
TEST_F(VideoCaptureDialogTest, ClosingDuringACaptureStopsItAndClearsTheBusyFlag) {
  Open(clip);
  Tffplayer_control& d = dialog();
  d.ffplayer_b5->click();
  ASSERT_TRUE(d.Capturing());
  // The window frame's close: the worker waits for the GUI, which does not
  // run its pictures before the close.
  d.close();
  EXPECT_FALSE(d.Capturing());
  EXPECT_FALSE(d.isVisible());
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(main().VideoCaptureRunning);
  QCoreApplication::sendPostedEvents();  // late pictures and frames are dropped
  EXPECT_EQ(effect().Count(), 2);
  EXPECT_FALSE(Said(QStringLiteral("nimation recording completed")));
}

TEST_F(VideoCaptureDialogTest, MissingCurrentEffectCapturesNothing) {
  z_canvas_class c = main().p_canvas();
  // `hy_n` picks the current effect; with only one effect, 3 picks none, so the capture completes
  // without writing a frame.
  c.hy_n = 3;
  main().set_p_canvas(c);
  Open(clip);
  dialog().ffplayer_b5->click();
  WaitForCapture();
  EXPECT_EQ(effect().Count(), 2);
  EXPECT_EQ(prompts.messages.back(), QStringLiteral("nimation recording completed"));
  EXPECT_FALSE(dialog().isVisible());
}

// A capture writes into the document it was started on. While it runs, the
// commands that would replace that document are off, and the dialogs that
// were already open refuse with a word; every frame lands in the effect it
// was captured for.
TEST_F(VideoCaptureDialogTest, WhileACaptureRunsNothingReplacesTheProject) {
  // Any attempt to replace the project during a capture must raise this one refusal and leave the
  // chains as they were.
  const QString refusal = QStringLiteral("正在向此项目录制视频。请先关闭视频录制窗口。");
  const std::string drawing = WriteGridDrawing(folder.root() / "other.dxf", 2, 3);
  const TGraph* chain = main().Document().Graphs[0].get();
  TFrameGraphManager* target = main().Document().Effects[0].get();
  Open(clip);
  dialog().ffplayer_b5->click();
  ASSERT_TRUE(dialog().Capturing());

  // The import and load buttons and the open, drawing and flag actions are off for the whole
  // capture.
  for (QWidget* w : std::initializer_list<QWidget*>{main().i_dxf, main().b_Load}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  for (QAction* a : {main().Open1, main().Dxf1, main().Flag1}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

  struct Road {
    const char* name;
    std::function<void()> act;
  } roads[] = {
      {"the import dialog's OK",
       [&] {
         // The drawing is queued for the import dialog's file prompt, then a project path is given
         // before OK.
         prompts.files.push_back(QString::fromStdString(drawing));
         Form4->f4_b1Click();
         Form4->edt1->setText(QString::fromStdString((folder.root() / "other.vq").string()));
         Form4->f4_b4->click();
       }},
      {"the product template's OK", [&] { Form3->Button2->click(); }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    prompts.messages.clear();
    r.act();
    // Exactly one message, the refusal: no partial import and no further prompt.
    EXPECT_EQ(prompts.messages, std::vector<QString>{refusal});
    ASSERT_EQ(main().Document().Graphs.size(), 1u);
    // The same chain object stays, so the project was not rebuilt.
    EXPECT_EQ(main().Document().Graphs[0].get(), chain);
  }

  WaitForCapture();
  ASSERT_EQ(main().Document().Effects.size(), 1u);
  EXPECT_EQ(main().Document().Effects[0].get(), target);
  // Every added frame has the five-lamp size of 20 bytes, so none was written for a different
  // layout.
  ASSERT_GT(effect().Count(), 2);
  for (int k = 2; k < effect().Count(); ++k) EXPECT_EQ(effect().Frame(k).Size(), 20) << k;
  // Once it has ended, the project may be replaced again.
  for (QWidget* w : std::initializer_list<QWidget*>{main().i_dxf, main().b_Load}) EXPECT_TRUE(w->isEnabled());
  for (QAction* a : {main().Open1, main().Dxf1, main().Flag1}) EXPECT_TRUE(a->isEnabled());
}

// The frames follow the effect they were captured for when the effect list
// changes under the capture: deleting an earlier effect moves it up.
TEST_F(VideoCaptureDialogTest, FramesFollowTheirEffectWhenAnEarlierOneIsDeleted) {
  // Adding an effect makes it current, index 1; it starts with no frames.
  main().b_cj_add->click();
  ASSERT_EQ(main().p_canvas().hy_n, 1);
  TFrameGraphManager* target = main().Document().Effects[1].get();
  Open(clip);
  dialog().ffplayer_b5->click();
  ASSERT_TRUE(dialog().Capturing());
  main().TreeView2->setCurrentItem(main().TreeView2->topLevelItem(0));
  // Deleting effect 0 during the capture moves the target to index 0, where the test expects its
  // frames to land.
  main().b_cj_del->click();
  ASSERT_EQ(main().Document().Effects.size(), 1u);
  ASSERT_EQ(main().Document().Effects[0].get(), target);
  WaitForCapture();
  ASSERT_GT(target->Count(), 0);
  // The target had no frames, so the first captured frame is number 0.
  EXPECT_EQ(target->Frame(0).FrameNumber(), 0);
  EXPECT_EQ(main().TotalFrames, target->Count());
}

// After a capture the lamps show the first captured frame, not the colours
// they showed before it.
TEST_F(VideoCaptureDialogTest, AfterACaptureTheLampsShowTheFirstCapturedFrame) {
  // The chain on a controller's port, as an import puts it: its lamps show
  // the frame's colours.
  contro_parameters model;
  // Port 1 for the one chain gives lamps that show frame colours in the locked view.
  model.portn = 1;
  main().BuildControllersFromGraphs(main().Document().Graphs, main().Document().Controllers, model);
  main().lock->click();
  ASSERT_TRUE(main().p_canvas().lock);
  // The box is set again after locking so the capture samples the same 40 x 20 pixels.
  SetBox(100, 50, 140, 70);
  Open(clip);
  dialog().ffplayer_b5->click();
  WaitForCapture();
  ASSERT_GT(effect().Count(), 2);
  const TFrameGraphclass& first = effect().Frame(2);
  const auto& shown = main().Renderer->Instances();
  ASSERT_EQ(shown.size(), 5u);
  for (std::size_t lamp = 0; lamp < shown.size(); ++lamp) {
    SCOPED_TRACE(lamp);
    const std::uint32_t v = LampValue(first, lamp);
    // Bits 16 to 23 of the stored colour are red, 8 to 15 green and 0 to 7 blue, each scaled to
    // 0..1; e.g. 0xFF gives 1.0.
    EXPECT_FLOAT_EQ(shown[lamp].Color.r, static_cast<float>((v >> 16) & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(shown[lamp].Color.g, static_cast<float>((v >> 8) & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(shown[lamp].Color.b, static_cast<float>(v & 0xFF) / 255.0f);
  }
}

// With no chains the video button shows no file prompt and no dialog, and leaves the busy flag
// off.
TEST_F(VideoCaptureDialogTest, NoChainsNoDialog) {
  main().Document().QuadTree->Clear();
  main().Document().Graphs.clear();
  main().b_videoClick();
  EXPECT_TRUE(prompts.filters.empty());
  EXPECT_FALSE(dialog().isVisible());
  EXPECT_FALSE(Busy());
}

// A configuration written by the picture export, and a document that has
// moved on since: other chains, view, background points and project.
class BaseConfigurationTest : public VideoCaptureDialogTest {
 protected:
  // The saved file holds two chains (GC 1 and GC 2), one background point, scale 2.5, offsets (30,
  // -4), year 2024 and port count 4.
  void SetUp() override {
    VideoCaptureDialogTest::SetUp();
    TForm1& f = main();
    f.Document().Graphs.push_back(Chain(f, 2, {{0, 0}, {10, 0}}));
    *f.Document().BgPoints = {TBgPoint{1, 1, 5, 5, 2}};
    z_canvas_class c = f.p_canvas();
    c.GlobalScale = 2.5f;
    c.GlobalOffsetX = 30;
    c.GlobalOffsetY = -4;
    c.year = "2024";
    c.controller_type.portn = 4;
    f.set_p_canvas(c);
    config = folder.root() / "wallbmpconfig.json";
    f.SaveGraphToFile(config.string());

    // The document is then replaced: one chain with GC 7, another background point, a reset view
    // and project fields; `before` snapshots the canvas for `ExpectUnchanged`.
    f.Document().QuadTree->Clear();
    f.Document().Graphs.clear();
    f.Document().Graphs.push_back(Chain(f, 7, {{1, 1}}));
    f.BuildControllersFromGraphs(f.Document().Graphs, f.Document().Controllers, f.p_canvas().controller_type);
    *f.Document().BgPoints = {TBgPoint{9, 9, 0, 0, 1}};
    c = f.p_canvas();
    c.GlobalScale = 1;
    c.GlobalOffsetX = c.GlobalOffsetY = 0;
    c.year = "2025";
    c.p_path = "/projects/show";
    c.p_file = "/projects/show.vq";
    c.m_bool = true;
    c.lock = true;
    c.hy_n = 0;
    f.set_p_canvas(c);
    before = f.p_canvas();
  }
  // Checks that the chain, the background points and the whole canvas are as the second half of
  // SetUp left them.
  void ExpectUnchanged() {
    TForm1& f = main();
    ASSERT_EQ(f.Document().Graphs.size(), 1u);
    EXPECT_EQ(f.Document().Graphs[0]->GC(), 7);
    EXPECT_EQ(*f.Document().BgPoints, (TBgPointList{TBgPoint{9, 9, 0, 0, 1}}));
    EXPECT_EQ(f.p_canvas(), before);
  }
  std::filesystem::path config;
  z_canvas_class before;
};

TEST_F(BaseConfigurationTest, TakesTheLayoutAndViewButKeepsTheProject) {
  // Answering yes to the "saved?" question lets the load go on.
  prompts.yesNo.push_back(true);
  main().loadbmppz(config.string());
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0], QStringLiteral("Prompt|Has the file been saved?"));
  TForm1& f = main();
  ASSERT_EQ(f.Document().Graphs.size(), 2u);
  EXPECT_EQ(f.Document().Graphs[1]->GC(), 2);
  EXPECT_EQ(f.Document().Graphs[1]->Nodes().size(), 2u);
  // The controllers are built from the new chains.
  ASSERT_EQ(f.Document().Controllers.size(), 2u);
  // Controller 1's first port holds the loaded chain with GC 2.
  EXPECT_EQ(f.Document().Controllers[1]->portlist.at(0), f.Document().Graphs[1].get());
  EXPECT_EQ(*f.Document().BgPoints, (TBgPointList{TBgPoint{1, 1, 5, 5, 2}}));
  const z_canvas_class c = f.p_canvas();
  EXPECT_EQ(c.GlobalScale, 2.5f);
  EXPECT_EQ(c.GlobalOffsetX, 30);
  EXPECT_EQ(c.GlobalOffsetY, -4);
  EXPECT_EQ(c.p_path, "/projects/show");
  EXPECT_EQ(c.p_file, "/projects/show.vq");
  EXPECT_EQ(c.year, "2025");
  EXPECT_TRUE(c.m_bool);
  EXPECT_TRUE(c.lock);
  EXPECT_EQ(c.hy_n, 0);
  // The box is redrawn for the new chains and view; lamps are measured from it.
  EXPECT_LT(c.GlobalMinX, 30);
  const auto [x, y] = f.get_pix(10, 0, c);
  // With scale 2.5 and offset 30, layout x 10 maps to 10 * 2.5 + 30 = 55, minus the box's left
  // edge; y 0 maps to -4 minus its top edge.
  EXPECT_EQ(x, static_cast<std::int32_t>(10 * 2.5 + 30 - c.GlobalMinX));
  EXPECT_EQ(y, static_cast<std::int32_t>(-4 - c.GlobalMinY));
}

TEST_F(BaseConfigurationTest, RefusedOrBrokenFilesChangeNothing) {
  // Answering no leaves the document as it was.
  prompts.yesNo.push_back(false);
  main().loadbmppz(config.string());
  ExpectUnchanged();

  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"not JSON", "{\"Graphs\": [", "无效的 JSON 数据"},
      {"not an object", "[1, 2]", "无效的 JSON 数据"},
      {"no chains", R"({"BgPoints":[{"row":1,"col":2,"x":3,"y":4,"Dia":5}],"Contros":[],"IndexMap":[],"Canvas":{}})",
       "Graphs"},
  };
  // Each broken file must throw `runtime_error` whose text holds the expected words, and leave the
  // document untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder.root() / "broken.json";
    std::ofstream(file, std::ios::trunc) << c.text;
    try {
      main().loadbmppz(file.string());
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    ExpectUnchanged();
  }
}

// The configure button reports the bad JSON as a message and keeps the opened clip decoding.
TEST_F(BaseConfigurationTest, ConfigureReportsABrokenFileAndKeepsTheVideo) {
  Open(clip);
  const auto file = folder.root() / "broken.json";
  std::ofstream(file) << "no json";
  prompts.files.push_back(QString::fromStdString(file.string()));
  dialog().ffplayer_b4->click();
  EXPECT_TRUE(Said(QStringLiteral("无效的 JSON 数据")));
  EXPECT_TRUE(dialog().FFDecoder.IsOpen());
}

}  // namespace
}  // namespace qv::test
