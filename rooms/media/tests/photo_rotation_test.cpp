/*
 * Checks that WriteRotatedPhoto turns a picture a quarter turn into a new file and reports the
 * stereo layout of the result, and that RotatedStereoMode maps each layout for both directions.
 * The tests draw pictures whose colours and corner marks are easy to tell apart, save them in a
 * temporary folder, rotate them, and then read back the sizes and sampled pixels. Results are
 * saved into a folder path given with a trailing slash, and the source file's bytes are compared
 * before and after.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "rooms/media/photo_rotation.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;

// Colours far apart, so JPEG keeps them apart.
const QColor kLeft(220, 20, 20);
const QColor kRight(20, 20, 220);
const QColor kMark(20, 220, 20);

// Each channel may differ by up to 39, so a colour still matches after JPEG compression or
// resampling has moved it slightly.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// Two views of w x h side by side, each with a green mark in its top-left corner.
QImage StereoPicture(int w, int h) {
  // The picture is 2w wide and h high: the left view is red, the right view is blue, and each view
  // has a green mark of w/4 by h/4 at its own top-left.
  QImage image(2 * w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, w, h, kLeft);
  p.fillRect(w, 0, w, h, kRight);
  p.fillRect(0, 0, w / 4, h / 4, kMark);
  p.fillRect(w, 0, w / 4, h / 4, kMark);
  return image;
}

// With kStereoPhotoFormat, each 160x90 view is turned on its own to 90x160, and the two views stay
// side by side, so the output is 180x160 and the stereo mode stays 2.
TEST(PhotoRotation, StereoPhotoTurnsViewByViewAndStaysSideBySide) {
  constexpr int w = 160;
  constexpr int h = 90;
  struct Case {
    const char* name;
    BOOL clockwise;
    // The mark is 40x22 before the turn. Clockwise, it lands at the right edge, at x 68..89 and y
    // 0..39, so (86,4) is inside it. Counter-clockwise, it lands at the bottom-left, so (4,156) is
    // inside it.
    QPoint markInView;  // where a view's top-left corner goes, in the H x W view
  };
  const Case cases[] = {
      {"clockwise", TRUE, QPoint(h - 4, 4)},
      {"counter-clockwise", FALSE, QPoint(4, w - 4)},
  };
  TempFolder temp;
  const fs::path source = temp / "pair.png";
  ASSERT_TRUE(StereoPicture(w, h).save(QString::fromStdString(source.string())));
  const CString folder = FromPath(temp / "out") + L"/";
  // The output folder is created before any rotation writes into it.
  fs::create_directories(temp / "out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RotatedPhoto rotated = WriteRotatedPhoto(FromPath(source), kStereoPhotoFormat, 2, c.clockwise, folder);
    ASSERT_FALSE(rotated.path.IsEmpty());
    EXPECT_EQ(rotated.stereoMode, 2) << "still side by side";
    const QImage out(QString::fromStdString(ToPath(rotated.path).string()));
    ASSERT_EQ(out.size(), QSize(2 * h, w));
    // (45,80) is the centre of the left view, and (135,80) is the same point in the right view.
    // Red at the first point shows the views did not swap places.
    EXPECT_TRUE(Near(out.pixelColor(h / 2, w / 2), kLeft)) << "left view on the left";
    EXPECT_TRUE(Near(out.pixelColor(h + h / 2, w / 2), kRight));
    EXPECT_TRUE(Near(out.pixelColor(c.markInView), kMark));
    // The right view starts h = 90 pixels to the right, so its mark is the left view's mark
    // shifted by 90.
    EXPECT_TRUE(Near(out.pixelColor(c.markInView + QPoint(h, 0)), kMark));
  }
}

// A 64x32 JPEG is turned twice into the folder named by the last argument. That folder is the temp
// root, not the photo's own folder, and each turn takes the next free number.
TEST(PhotoRotation, EachTurnIsANewNumberedFileAndTheSourceStays) {
  TempFolder temp;
  const fs::path source = temp / "photos" / "beach.jpg";
  fs::create_directories(source.parent_path());
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(kLeft);
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string()), "JPEG"));
  const std::string before = TempFolder::Read(source);
  const CString folder = FromPath(temp.path()) + L"/";

  const RotatedPhoto first = WriteRotatedPhoto(FromPath(source), 11, 1, TRUE, folder);
  const RotatedPhoto second = WriteRotatedPhoto(FromPath(source), 11, 1, FALSE, folder);
  EXPECT_EQ(ToPath(first.path), temp / "beach(1).jpg");
  EXPECT_EQ(ToPath(second.path), temp / "beach(2).jpg");
  for (const CString& out : {first.path, second.path}) {
    const QImage image(QString::fromStdString(ToPath(out).string()));
    // Either direction turns 64x32 into 32x64.
    EXPECT_EQ(image.size(), QSize(32, 64));
  }
  EXPECT_EQ(TempFolder::Read(source), before);

  // A missing source produces no file, and its path comes back empty.
  const RotatedPhoto missing = WriteRotatedPhoto(FromPath(temp / "none.jpg"), 11, 1, TRUE, folder);
  EXPECT_TRUE(missing.path.IsEmpty());
  // After beach(1) and beach(2), the next free name is beach(3).
  EXPECT_EQ(ToPath(NextRotatedPhotoName(folder, FromPath(source))), temp / "beach(3).jpg");
}

TEST(PhotoRotation, StereoLayoutOfATurnedPicture) {
  struct Case {
    int mode;
    int clockwise;
    int counterClockwise;
  };
  // Modes 0, 1 and 6 are unchanged by a turn. Modes 2 to 5 change, and each counter-clockwise
  // entry undoes the clockwise one: mode 2 turned clockwise gives 4, and mode 4 turned
  // counter-clockwise gives 2.
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 4, 5}, {3, 5, 4}, {4, 3, 2}, {5, 2, 3}, {6, 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(RotatedStereoMode(c.mode, TRUE), c.clockwise);
    EXPECT_EQ(RotatedStereoMode(c.mode, FALSE), c.counterClockwise);
  }
  TempFolder temp;
  const fs::path source = temp / "sbs.png";
  ASSERT_TRUE(StereoPicture(40, 20).save(QString::fromStdString(source.string())));
  const RotatedPhoto turned = WriteRotatedPhoto(FromPath(source), 12, 2, TRUE, FromPath(temp.path()) + L"/");
  EXPECT_EQ(turned.stereoMode, 4);
  // With format 12, the whole 80x20 picture turns as one piece to 20x80. This differs from the
  // view-by-view turn of the first test, and the reported mode follows the table (2 becomes 4).
  EXPECT_EQ(QImage(QString::fromStdString(ToPath(turned.path).string())).size(), QSize(20, 80));
}

}  // namespace
