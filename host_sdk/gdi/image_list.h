#pragma once
// Image lists: same-size images by index, in the framework's manner. List
// views take their icon sizes from the lists attached to them.

#include <vector>

#include <QImage>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR16 = 0x0010;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;

inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList {
 public:
  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // FALSE for a size below 1 or a list already created.
  BOOL Create(int width, int height, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return handle_; }
  // The list behind a live handle, else null.
  static CImageList* FromHandle(HIMAGELIST handle);

  // Adds the bitmap cut into images of the list's width (a bitmap n widths
  // wide adds n images); with ILC_MASK the mask colour (or the mask bitmap's
  // set pixels) is transparent. Returns the first new index, -1 on failure.
  int Add(CBitmap* bitmap, CBitmap* mask);
  int Add(CBitmap* bitmap, COLORREF maskColor);
  int Add(HBITMAP bitmap, COLORREF maskColor);
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
  BOOL Remove(int index);  // -1 removes all
  int GetImageCount() const;
  BOOL SetImageCount(UINT count);  // new images are blank
  BOOL GetIconSize(int* width, int* height) const;
  CSize GetImageSize() const { return CSize(width_, height_); }
  UINT GetFlags() const { return flags_; }
  BOOL Draw(CDC* dc, int index, POINT at, UINT style);

 private:
  HIMAGELIST handle_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  UINT flags_ = 0;
  int grow_ = 1;
  std::vector<QImage> images_;  // ARGB32 premultiplied; masked pixels transparent
};
