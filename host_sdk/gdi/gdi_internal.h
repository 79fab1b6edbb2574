#pragma once
// Inside the drawing module: the object table and the drawing surface behind
// a device context. Not for callers outside host_sdk's gdi sources.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"

namespace host_sdk::gdi {

struct BitmapObject {
  // Format_RGB32 for 32 bits per pixel (the fourth byte is kept but read as
  // opaque), Format_BGR888 for 24, Format_Indexed8 for 8.
  QImage image;
  // A DIB section whose rows lie bottom to top in memory: the image's first
  // row is the picture's last.
  bool bottomUp = false;
  bool dibSection = false;

  int BitsPerPixel() const;
  // The picture top-down with alpha ignored (RGB32 or the 24/8-bit image);
  // shares memory when no flip is needed, so use it before the bitmap changes.
  QImage Opaque() const;
  // The picture top-down with the fourth byte as premultiplied alpha.
  QImage WithAlpha() const;
};

struct PenObject {
  LOGPEN pen;
};

struct BrushObject {
  LOGBRUSH brush;
  QImage pattern;  // BS_PATTERN
};

struct FontObject {
  LOGFONTW font;
};

struct RegionObject {
  QRegion region;
};

using Object = std::variant<BitmapObject, PenObject, BrushObject, FontObject, RegionObject>;

// The 1 x 1 bitmap a new memory context starts with (a stock object).
inline constexpr int kStockBitmap = 1000;

HGDIOBJ AddObject(Object object);
std::shared_ptr<Object> FindObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle) {
  std::shared_ptr<Object> object = FindObject(handle);
  if (!object || !std::holds_alternative<T>(*object)) return nullptr;
  return std::shared_ptr<T>(object, &std::get<T>(*object));
}
bool IsStockObject(HGDIOBJ handle);

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline CRect FromQRect(const QRect& r) {
  return r.isEmpty() ? CRect() : CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

// The font a LOGFONTW asks for (needs the GUI application).
QFont MakeQFont(const LOGFONTW& font);
LOGFONTW DefaultGuiLogFont();
// The logical font of a handle, or the default GUI font for a null or dead one.
LOGFONTW LogFontOf(HFONT font);

// A fresh 32-bit top-down bitmap object of the image's size and pixels.
BitmapObject MakeBitmap32(const QImage& image);

// What a device context draws on and with.
class Surface {
 public:
  struct State {
    HBITMAP bitmap = nullptr;
    std::shared_ptr<BitmapObject> bitmapObject;
    HPEN pen = nullptr;
    std::shared_ptr<PenObject> penObject;
    HBRUSH brush = nullptr;
    std::shared_ptr<BrushObject> brushObject;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    QPoint viewportOrg;
    QPoint brushOrg;
    QPoint currentPos;
    std::optional<QRegion> clip;  // device coordinates
  };

  Surface();
  explicit Surface(QImage* external);

  State state;
  std::vector<State> saved;
  QImage* external = nullptr;

  bool HasTarget() const;
  QSize Size() const;
  // The pixels drawn on, top-down; bitmap sections stored bottom-up come
  // flipped (a copy).
  QImage SourceOpaque() const;
  QImage SourceWithAlpha() const;
  // The area that can be drawn: the surface and the clip region, in device coordinates.
  QRegion DrawableRegion() const;
  QPoint ToDevice(int x, int y) const { return QPoint(x, y) + state.viewportOrg; }
};

// A painter on a surface for one operation: clipped, with the viewport origin
// applied, no antialiasing (edges are exact as on the host). Targets QPainter
// cannot draw on (8-bit) are painted through a 32-bit copy written back after.
class SurfacePainter {
 public:
  explicit SurfacePainter(Surface& surface, bool deviceCoordinates = false);
  ~SurfacePainter();
  SurfacePainter(const SurfacePainter&) = delete;
  SurfacePainter& operator=(const SurfacePainter&) = delete;

  bool ok() const { return ok_; }
  QPainter& operator*() { return painter_; }
  QPainter* operator->() { return &painter_; }

 private:
  Surface& surface_;
  QImage* target_ = nullptr;
  QImage scratch_;
  bool viaScratch_ = false;
  bool ok_ = false;
  QPainter painter_;
};

}  // namespace host_sdk::gdi
