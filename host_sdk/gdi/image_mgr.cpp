/*
 * Pictures are stored in reusable slots behind one lock. Callers receive an IMAGE_INFO record
 * holding a slot index, a generation byte and a marker byte. Find runs with the lock held and
 * accepts a record only while its slot is in use and still carries the record's generation, so
 * records kept past DeleteImage or RemoveAll stop matching. Freed slots go on a free list, which
 * InsertImage draws from before growing the vector, bumping the slot's generation each time. Paint
 * takes a copy through GetImage and draws after the lock is released.
 */
#include "host_sdk/gdi/image_mgr.h"

#include "host_sdk/gdi/gdi_internal.h"
#include "host_sdk/gdi/gdi_qt.h"

using namespace host_sdk::gdi;

// A record is valid when its slot is in use with the generation stored in
// bFlag1 and bFlag2 is 1: a record kept after its picture was deleted (and the
// slot reused) names nothing.

const CImageMgr::Slot* CImageMgr::Find(const IMAGE_INFO& info) const {
  // bFlag2 must be exactly 1, so a default record, whose flag is 0, never matches.
  if (info.nIndex < 0 || info.nIndex >= static_cast<int>(slots_.size()) || info.bFlag2 != 1) return nullptr;
  const Slot& slot = slots_[static_cast<std::size_t>(info.nIndex)];
  return slot.used && slot.generation == info.bFlag1 ? &slot : nullptr;
}

BOOL CImageMgr::InsertImage(HBITMAP bitmap, IMAGE_INFO* info) {
  if (!info) return FALSE;
  // Copied before the lock: the bitmap table has a lock of its own.
  QImage picture = host_sdk::ImageFromBitmap(bitmap);
  if (picture.isNull()) return FALSE;
  CAutoLock lock(lock_);
  int index = info->nIndex;
  // A record that still matches keeps its slot and generation, and only its picture is replaced.
  // An unmatched record gets a fresh slot.
  if (!Find(*info)) {
    if (!free_.empty()) {
      // The most recently freed slot is reused first.
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<int>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // The generation runs from 1 to 255 and then wraps back to 1, never 0. A slot's first use
    // therefore gets generation 1.
    slot.generation = static_cast<BYTE>(slot.generation == 255 ? 1 : slot.generation + 1);
    slot.used = true;
    ++count_;
  }
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  info->nIndex = index;
  info->bFlag1 = slot.generation;
  info->bFlag2 = 1;
  info->nWidth = picture.width();
  info->nHeight = picture.height();
  slot.image = std::move(picture);
  return TRUE;
}

BOOL CImageMgr::DeleteImage(IMAGE_INFO* info) {
  if (!info) return FALSE;
  CAutoLock lock(lock_);
  if (!Find(*info)) return FALSE;
  Slot& slot = slots_[static_cast<std::size_t>(info->nIndex)];
  // The picture is released immediately, even though stale records may still name this slot.
  slot.image = QImage();
  slot.used = false;
  free_.push_back(info->nIndex);
  // The record is then reset to its defaults: index -1, flags 0, sizes -1.
  --count_;
  *info = IMAGE_INFO{};
  return TRUE;
}

QImage CImageMgr::GetImage(const IMAGE_INFO& info) const {
  CAutoLock lock(lock_);
  const Slot* slot = Find(info);
  // A shallow copy: slots get new pictures, never changed ones.
  return slot ? slot->image : QImage();
}

BOOL CImageMgr::HasImage(const IMAGE_INFO& info) const {
  CAutoLock lock(lock_);
  return Find(info) ? TRUE : FALSE;
}

BOOL CImageMgr::Paint(CDC* dc, int x, int y, int width, int height, const IMAGE_INFO& info) {
  if (!dc || width <= 0 || height <= 0) return FALSE;
  const QImage picture = GetImage(info);
  if (picture.isNull()) return FALSE;
  SurfacePainter p(dc->Surface());
  if (!p.ok()) return FALSE;
  // Smooth scaling is used only when the target size differs from the picture's size.
  p->setRenderHint(QPainter::SmoothPixmapTransform, picture.size() != QSize(width, height));
  // Source mode copies the picture's pixels, alpha included, over the destination instead of
  // blending with it.
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(QRect(x, y, width, height), picture);
  return TRUE;
}

BOOL CImageMgr::Paint(HDC dc, int x, int y, int width, int height, const IMAGE_INFO& info) {
  return Paint(CDC::FromHandle(dc), x, y, width, height, info);
}

int CImageMgr::GetImageCount() const {
  CAutoLock lock(lock_);
  return count_;
}

void CImageMgr::RemoveAll() {
  CAutoLock lock(lock_);
  // Freed slots keep their generation, so old records fail Find, and the slots are queued for
  // reuse. slots_ itself never shrinks.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].used) continue;
    slots_[i].used = false;
    slots_[i].image = QImage();
    free_.push_back(static_cast<int>(i));
  }
  count_ = 0;
}
