/*
 * Tests CImageMgr, a store of images addressed through IMAGE_INFO records, and CImageList.
 * InsertImage fills a record with its slot and size, Paint and GetImage read through that record,
 * and DeleteImage resets its fields to -1. A copy of a record made before deletion must stop
 * matching once its slot is reused. One test runs four inserting and deleting threads beside a
 * painting thread and then checks every record against the store. The image list test covers
 * creation, strips split into icons, counts, masked drawing and lookup by handle.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"

namespace {

// Builds an opaque one-colour bitmap; the caller owns the returned handle and deletes it.
HBITMAP Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF000000 | colour);
  return host_sdk::BitmapFromImage(image);
}

TEST(ImageMgr, InsertPaintDelete) {
  CImageMgr store;
  IMAGE_INFO info;
  HBITMAP red = Solid(4, 3, 0xFF0000);
  ASSERT_TRUE(store.InsertImage(red, &info));
  DeleteObject(red);  // the store keeps its own copy
  EXPECT_GE(info.nIndex, 0);
  EXPECT_EQ(info.nWidth, 4);
  EXPECT_EQ(info.nHeight, 3);
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  CImageDC dc(canvas);
  // The 4 x 3 image is stretched into the 8 x 6 box at (1, 1), so (5, 4) falls inside and is red,
  // while (9, 9) lies outside and keeps the black fill.
  ASSERT_TRUE(store.Paint(&dc, 1, 1, 8, 6, info));
  EXPECT_EQ(canvas.pixel(5, 4) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(canvas.pixel(9, 9) & 0xFFFFFF, 0u);
  ASSERT_TRUE(store.DeleteImage(&info));
  EXPECT_EQ(info.nIndex, -1);
  EXPECT_EQ(info.nWidth, -1);
  // After deletion the reset record can neither paint nor be deleted again, and the store is
  // empty.
  EXPECT_FALSE(store.Paint(&dc, 0, 0, 4, 4, info));
  EXPECT_FALSE(store.DeleteImage(&info));
  EXPECT_EQ(store.GetImageCount(), 0);
}

TEST(ImageMgr, InsertingAgainReplacesInTheSameSlot) {
  CImageMgr store;
  IMAGE_INFO info;
  HBITMAP a = Solid(2, 2, 0x00FF00), b = Solid(5, 5, 0x0000FF);
  ASSERT_TRUE(store.InsertImage(a, &info));
  const int slot = info.nIndex;
  // A record that already names a slot makes the insert reuse that slot: the count stays 1, and
  // the width and pixels become those of b.
  ASSERT_TRUE(store.InsertImage(b, &info));
  EXPECT_EQ(info.nIndex, slot);
  EXPECT_EQ(info.nWidth, 5);
  EXPECT_EQ(store.GetImageCount(), 1);
  EXPECT_EQ(store.GetImage(info).pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  // A null bitmap fails and leaves the record as it was.
  EXPECT_FALSE(store.InsertImage(nullptr, &info));
  EXPECT_EQ(info.nWidth, 5);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(ImageMgr, StaleRecordNamesNothingAfterItsSlotIsReused) {
  CImageMgr store;
  IMAGE_INFO first, kept, second;
  HBITMAP a = Solid(2, 2, 0xFF0000), b = Solid(3, 3, 0x00FF00);
  store.InsertImage(a, &first);
  kept = first;  // a copy the caller forgot to reset
  store.DeleteImage(&first);
  store.InsertImage(b, &second);
  // The new image lands in the freed slot, so the index alone cannot tell kept from second; the
  // store must reject kept on something else the record carries.
  EXPECT_EQ(second.nIndex, kept.nIndex);
  EXPECT_FALSE(store.HasImage(kept));
  EXPECT_FALSE(store.DeleteImage(&kept));
  EXPECT_TRUE(store.HasImage(second));
  DeleteObject(a);
  DeleteObject(b);
}

// Workers insert and delete while the GUI thread paints, as the thumbnail
// workers do; every record must end up consistent with the store.
TEST(ImageMgr, WorkersAndPainterShareTheStore) {
  CImageMgr store;
  constexpr int kWorkers = 4;
  constexpr int kItems = 50;
  std::vector<std::vector<IMAGE_INFO>> records(kWorkers, std::vector<IMAGE_INFO>(kItems));
  // The count is kWorkers + 1 so that the painting thread also waits, and all threads are released
  // together.
  std::latch start(kWorkers + 1);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      start.arrive_and_wait();
      for (int i = 0; i < kItems; ++i) {
        // Width 8 + w marks which worker made each image, and the final checks compare against it.
        HBITMAP bitmap = Solid(8 + w, 6, static_cast<QRgb>(0x010101 * (i + 1)));
        store.InsertImage(bitmap, &records[w][i]);
        DeleteObject(bitmap);
        // Every third item (i = 0, 3, ..., 48) is deleted, which is 17 of 50 per worker and leaves
        // 33.
        if (i % 3 == 0) store.DeleteImage(&records[w][i]);
      }
    });
  }
  QImage canvas(16, 16, QImage::Format_RGB32);
  CImageDC dc(canvas);
  start.arrive_and_wait();
  for (int round = 0; round < 200; ++round) {
    IMAGE_INFO probe;
    // The probe names slots 0 to 39 with several bFlag1 values, so it meets live, freed and unused
    // slots at unpredictable moments; Paint's result is ignored, since what matters is that it
    // runs beside the writers.
    probe.nIndex = round % 40;
    probe.bFlag2 = 1;
    for (BYTE generation = 1; generation < 4; ++generation) {
      probe.bFlag1 = generation;
      store.Paint(&dc, 0, 0, 16, 16, probe);
    }
  }
  for (auto& t : workers) t.join();
  int kept = 0;
  for (int w = 0; w < kWorkers; ++w)
    for (int i = 0; i < kItems; ++i) {
      const bool expected = i % 3 != 0;
      EXPECT_EQ(store.HasImage(records[w][i]) != FALSE, expected) << w << "/" << i;
      if (expected) {
        EXPECT_EQ(records[w][i].nWidth, 8 + w);
        EXPECT_EQ(store.GetImage(records[w][i]).width(), 8 + w);
        ++kept;
      }
    }
  // Four workers keeping 33 each give kept = 132, and the store must hold exactly that many
  // images.
  EXPECT_EQ(store.GetImageCount(), kept);
}

TEST(ImageList, SizesAndStrips) {
  CImageList list;
  ASSERT_TRUE(list.Create(16, 12, ILC_COLOR32 | ILC_MASK, 0, 1));
  // A second Create on a list that already exists fails.
  EXPECT_FALSE(list.Create(16, 12, ILC_COLOR32, 0, 1));
  int w = 0, h = 0;
  ASSERT_TRUE(list.GetIconSize(&w, &h));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(CImageList::FromHandle(list.GetSafeHandle()), &list);
  // A strip three images wide adds three.
  HBITMAP strip = Solid(48, 12, 0xFF00FF);
  // At icon width 16, the 48-pixel strip becomes three images, and Add returns 0, the index of the
  // first.
  EXPECT_EQ(list.Add(strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(list.GetImageCount(), 3);
  ASSERT_TRUE(list.SetImageCount(5));
  EXPECT_EQ(list.GetImageCount(), 5);
  // Masked pixels stay transparent when drawn.
  QImage canvas(16, 12, QImage::Format_RGB32);
  canvas.fill(0xFF00FF00);
  CImageDC dc(canvas);
  // The strip is entirely magenta, the mask colour, so transparent drawing leaves the green canvas
  // showing through.
  ASSERT_TRUE(list.Draw(&dc, 1, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_EQ(canvas.pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
  // Index 7 is beyond the count of 5, so Draw fails.
  EXPECT_FALSE(list.Draw(&dc, 7, CPoint(0, 0), ILD_NORMAL));
  HIMAGELIST handle = list.GetSafeHandle();
  ASSERT_TRUE(list.DeleteImageList());
  // After DeleteImageList the old handle no longer maps back to the object; a zero width makes
  // Create fail.
  EXPECT_EQ(CImageList::FromHandle(handle), nullptr);
  EXPECT_FALSE(CImageList().Create(0, 10, ILC_COLOR8, 0, 1));
  DeleteObject(strip);
}

}  // namespace
