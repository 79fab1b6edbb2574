/*
 * Fixed-size images are kept in a vector, and each created list is registered under a
 * counter-based handle in a process-wide table guarded by a mutex, which lets FromHandle find the
 * object behind a handle. Create must run first: Add, Remove, SetImageCount and GetIconSize all
 * refuse to work without a handle. DeleteImageList, also run by the destructor, removes the table
 * entry and clears the images. Add cuts a bitmap into list-width pieces and passes each through
 * Masked, which makes masked pixels transparent and the rest opaque. Draw paints one stored image
 * onto a DC's surface.
 */
#include "host_sdk/gdi/image_list.h"

#include <mutex>
#include <unordered_map>

#include "host_sdk/gdi/gdi_internal.h"

using namespace host_sdk::gdi;

namespace {

struct ListTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, CImageList*> lists;
  // The counter advances by 4 before each Create, so handles keep growing and an erased handle is
  // not handed out again while the counter runs.
  std::uintptr_t next = 0x5000000;
};

ListTable& Lists() {
  // The table is allocated once and never freed, so a destructor that runs late in process exit
  // still finds it.
  static ListTable* table = new ListTable;
  return *table;
}

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  // A second Create on a live list fails instead of resetting it; DeleteImageList must come first.
  if (handle_ || width < 1 || height < 1) return FALSE;
  width_ = width;
  height_ = height;
  flags_ = flags;
  grow_ = std::max(grow, 1);
  images_.clear();
  // Negative counts become 0 and the reserve is capped at 4096 entries. The list can still grow
  // past that through push_back.
  images_.reserve(static_cast<std::size_t>(std::clamp(initial, 0, 4096)));
  ListTable& t = Lists();
  std::lock_guard lock(t.mutex);
  t.next += 4;
  t.lists.emplace(t.next, this);
  handle_ = reinterpret_cast<HIMAGELIST>(t.next);
  return TRUE;
}

BOOL CImageList::DeleteImageList() {
  if (!handle_) return FALSE;
  {
    ListTable& t = Lists();
    std::lock_guard lock(t.mutex);
    // The entry is erased under the lock, so FromHandle stops returning this list before its
    // images are cleared.
    t.lists.erase(reinterpret_cast<std::uintptr_t>(handle_));
  }
  handle_ = nullptr;
  images_.clear();
  width_ = height_ = 0;
  return TRUE;
}

CImageList* CImageList::FromHandle(HIMAGELIST handle) {
  ListTable& t = Lists();
  std::lock_guard lock(t.mutex);
  auto it = t.lists.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.lists.end() ? nullptr : it->second;
}

namespace {

// The picture as premultiplied ARGB with the masked pixels transparent.
QImage Masked(const QImage& picture, const QImage* mask, const COLORREF* maskColor) {
  // The image is converted to straight ARGB so the alpha byte can be set per pixel before the
  // final premultiply.
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      bool transparent = false;
      // A mask pixel with any non-zero colour bits marks the picture pixel transparent. Pixels
      // outside a smaller mask stay opaque.
      if (mask && x < mask->width() && y < mask->height()) transparent = (mask->pixel(x, y) & 0xFFFFFF) != 0;
      if (maskColor) transparent = transparent || FromQRgb(px[x]) == *maskColor;
      // Transparent pixels become all zero, and every other pixel is forced fully opaque,
      // discarding any alpha the picture had.
      px[x] = transparent ? 0 : (px[x] | 0xFF000000);
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  if (!handle_ || !bitmap) return -1;
  auto b = Find<BitmapObject>(*bitmap);
  if (!b) return -1;
  const QImage picture = b->Opaque();
  std::shared_ptr<BitmapObject> m = mask ? Find<BitmapObject>(*mask) : nullptr;
  const QImage maskImage = m ? m->Opaque() : QImage();
  const int first = GetImageCount();
  // Integer division: a 40-pixel-wide bitmap in a 16-pixel list adds 2 images and ignores the last
  // 8 columns. A bitmap narrower than one width still adds one image.
  const int count = std::max(1, picture.width() / width_);
  for (int i = 0; i < count; ++i) {
    const QImage part = picture.copy(i * width_, 0, width_, height_);
    const QImage maskPart = maskImage.isNull() ? QImage() : maskImage.copy(i * width_, 0, width_, height_);
    // The mask bitmap is applied only when the list was created with ILC_MASK.
    images_.push_back(Masked(part, (flags_ & ILC_MASK) && !maskPart.isNull() ? &maskPart : nullptr, nullptr));
  }
  // The index of the first new image. Example: adding 2 images to a list of 3 returns 3, and the
  // new images are 3 and 4.
  return first;
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColor) {
  return bitmap ? Add(static_cast<HBITMAP>(*bitmap), maskColor) : -1;
}

int CImageList::Add(HBITMAP bitmap, COLORREF maskColor) {
  if (!handle_) return -1;
  auto b = Find<BitmapObject>(bitmap);
  if (!b) return -1;
  const QImage picture = b->Opaque();
  const int first = GetImageCount();
  const int count = std::max(1, picture.width() / width_);
  // Without ILC_MASK the colour is not used, and every pixel is opaque.
  for (int i = 0; i < count; ++i)
    images_.push_back(Masked(picture.copy(i * width_, 0, width_, height_), nullptr,
                             (flags_ & ILC_MASK) ? &maskColor : nullptr));
  return first;
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask) {
  if (index < 0 || index >= GetImageCount() || !bitmap) return FALSE;
  auto b = Find<BitmapObject>(*bitmap);
  if (!b) return FALSE;
  std::shared_ptr<BitmapObject> m = mask ? Find<BitmapObject>(*mask) : nullptr;
  // Only the top-left area of one image's size is taken from each bitmap. Here the mask is applied
  // whether or not ILC_MASK is set.
  const QImage maskImage = m ? m->Opaque().copy(0, 0, width_, height_) : QImage();
  images_[static_cast<std::size_t>(index)] =
      Masked(b->Opaque().copy(0, 0, width_, height_), maskImage.isNull() ? nullptr : &maskImage, nullptr);
  return TRUE;
}

BOOL CImageList::Remove(int index) {
  if (!handle_) return FALSE;
  // -1 clears every image but keeps the handle, size and flags.
  if (index == -1) {
    images_.clear();
    return TRUE;
  }
  if (index < 0 || index >= GetImageCount()) return FALSE;
  images_.erase(images_.begin() + index);
  return TRUE;
}

int CImageList::GetImageCount() const { return static_cast<int>(images_.size()); }

BOOL CImageList::SetImageCount(UINT count) {
  if (!handle_ || count > 100000) return FALSE;
  QImage blank(width_, height_, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  // Growing appends transparent images at the end; shrinking drops the last ones. The surviving
  // images keep their indexes.
  images_.resize(count, blank);
  return TRUE;
}

BOOL CImageList::GetIconSize(int* width, int* height) const {
  if (!handle_ || !width || !height) return FALSE;
  *width = width_;
  *height = height_;
  return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT) {
  if (!dc || index < 0 || index >= GetImageCount()) return FALSE;
  SurfacePainter p(dc->Surface());
  if (!p.ok()) return FALSE;
  // The image is drawn at its stored size and blended over the surface using its alpha.
  p->drawImage(QPoint(at.x, at.y), images_[static_cast<std::size_t>(index)]);
  return TRUE;
}
