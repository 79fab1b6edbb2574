#pragma once
// Where the host's drawing meets Qt: a device context over an image the host
// (or a test) owns, and pixel copies between bitmaps and images. The demo host
// composes windows into such an image; tests read pixels from it.

#include <QImage>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"

// Draws straight into the image, which must outlive the context and be
// 32-bit (RGB32, ARGB32 or ARGB32_Premultiplied).
class CImageDC : public CDC {
 public:
  explicit CImageDC(QImage& target);
  ~CImageDC() override;
};

namespace host_sdk {

// A top-down RGB32 copy of the bitmap's pixels (alpha ignored); null image
// for a dead handle.
QImage ImageFromBitmap(HBITMAP bitmap);
// The same pixels with their alpha byte read as premultiplied alpha.
QImage ImageFromBitmapWithAlpha(HBITMAP bitmap);
// A new 32-bit top-down DIB holding the image (premultiplied alpha kept).
HBITMAP BitmapFromImage(const QImage& image);

// Text needs the GUI application; tests and tools without one get an
// offscreen one made on the process's main thread. Throws std::logic_error
// when none exists and the caller is another thread.
void EnsureGuiApplication();

}  // namespace host_sdk
