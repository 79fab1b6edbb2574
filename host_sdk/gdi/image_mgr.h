#pragma once
// The thumbnail store: one picture per item, addressed by the item's
// IMAGE_INFO record. The thumbnail workers insert and delete while the GUI
// thread paints, so every operation takes the store's own lock; painting
// copies the picture under the lock and draws after releasing it.

#include <vector>

#include <QImage>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/threads.h"

// An item's entry in a CImageMgr. Slot and the two flag bytes are the
// store's; width and height are the stored picture's. A fresh record (slot -1)
// names nothing.
struct IMAGE_INFO {
  int nIndex = -1;
  BYTE bFlag1 = 0;
  BYTE bFlag2 = 0;
  int nWidth = -1;
  int nHeight = -1;
};

class CImageMgr {
 public:
  // Stores a copy of the bitmap and fills the record. A record that still
  // names a picture of this store gets the new picture in the same slot.
  // FALSE (record unchanged) for a null record or a dead bitmap.
  BOOL InsertImage(HBITMAP bitmap, IMAGE_INFO* info);
  // Frees the record's picture and resets the record to slot -1, sizes -1.
  // FALSE when the record names nothing here (also a stale record whose slot
  // was freed and reused).
  BOOL DeleteImage(IMAGE_INFO* info);
  // Draws the record's picture stretched (smoothly) into (x, y, width, height).
  BOOL Paint(CDC* dc, int x, int y, int width, int height, const IMAGE_INFO& info);
  BOOL Paint(HDC dc, int x, int y, int width, int height, const IMAGE_INFO& info);
  BOOL HasImage(const IMAGE_INFO& info) const;
  // A copy of the record's picture, null when it names nothing.
  QImage GetImage(const IMAGE_INFO& info) const;
  int GetImageCount() const;
  void RemoveAll();

 private:
  struct Slot {
    QImage image;
    BYTE generation = 0;
    bool used = false;
  };
  // Caller holds lock_.
  const Slot* Find(const IMAGE_INFO& info) const;

  mutable CCriticalSection lock_;
  std::vector<Slot> slots_;
  std::vector<int> free_;
  int count_ = 0;
};
