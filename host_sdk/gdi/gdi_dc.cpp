/*
 * Implements a device context (CDC) on top of Qt images. Each CDC owns a Surface that draws either
 * on a selected bitmap object or on an external QImage, and every drawing call opens a short-lived
 * SurfacePainter on it that applies clip, viewport origin and bottom-up rows. Handles (HDC) are
 * numbers in a process-wide, mutex-guarded table that maps each back to its CDC, and the plain HDC
 * functions look the CDC up and forward to its methods. Blits go through DoBlit, which normalises
 * negative extents, plans which part of the source to read and whether to copy it, and then draws
 * with the mode the raster operation or blend asks for.
 */
#include "host_sdk/gdi/gdi_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QPolygon>

#include "host_sdk/gdi/gdi_internal.h"
#include "host_sdk/core/window.h"

using namespace host_sdk::gdi;

namespace host_sdk::gdi {

// --- surface ---------------------------------------------------------------

Surface::Surface() = default;

// An image context draws on target and refuses bitmap selection.
Surface::Surface(QImage* target) : external(target) {}

// Without an external image, a context has a target only once a bitmap with pixels is selected.
bool Surface::HasTarget() const {
  if (external) return !external->isNull();
  return state.bitmapObject && !state.bitmapObject->image.isNull();
}

QSize Surface::Size() const {
  if (external) return external->size();
  return state.bitmapObject ? state.bitmapObject->image.size() : QSize();
}

// A 32-bit external image is wrapped in place as RGB32 without copying its pixels, so its alpha
// byte is ignored. Images of other depths are converted.
QImage Surface::SourceOpaque() const {
  if (external) {
    if (external->depth() != 32) return external->convertToFormat(QImage::Format_RGB32);
    return QImage(external->constBits(), external->width(), external->height(), external->bytesPerLine(),
                  QImage::Format_RGB32);
  }
  return state.bitmapObject ? state.bitmapObject->Opaque() : QImage();
}

QImage Surface::SourceWithAlpha() const {
  if (external) return external->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return state.bitmapObject ? state.bitmapObject->WithAlpha() : QImage();
}

// The whole surface, cut down to the clip region when one is set. The clip is kept in device
// coordinates.
QRegion Surface::DrawableRegion() const {
  QRegion all(QRect(QPoint(0, 0), Size()));
  return state.clip ? all.intersected(*state.clip) : all;
}

// --- painter ---------------------------------------------------------------

SurfacePainter::SurfacePainter(Surface& surface, bool deviceCoordinates) : surface_(surface) {
  // ok_ stays false when there is no target or the painter cannot start, and callers check ok()
  // before drawing.
  if (!surface.HasTarget()) return;
  target_ = surface.external ? surface.external : &surface.state.bitmapObject->image;
  const QImage::Format f = target_->format();
  QImage* paintOn = target_;
  // Formats other than the three 32-bit ones, such as 8-bit indexed, are painted on an RGB32 copy
  // that the destructor writes back.
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) {
    scratch_ = target_->convertToFormat(QImage::Format_RGB32);
    paintOn = &scratch_;
    viaScratch_ = true;
  }
  if (!painter_.begin(paintOn)) return;
  // Antialiasing is off so shapes land on whole pixels, while text stays smoothed.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // A bottom-up bitmap stores its last row first, so y is flipped: a fill of device row 0 lands on
  // image row height - 1.
  if (!surface.external && surface.state.bitmapObject->bottomUp)
    painter_.setWorldTransform(QTransform(1, 0, 0, -1, 0, target_->height()));
  // The clip is set before the viewport translation, so it stays in device coordinates.
  if (surface.state.clip) painter_.setClipRegion(*surface.state.clip);
  // deviceCoordinates skips the viewport offset, for callers already working in device pixels.
  if (!deviceCoordinates) painter_.translate(surface.state.viewportOrg);
  ok_ = true;
}

SurfacePainter::~SurfacePainter() {
  if (painter_.isActive()) painter_.end();
  // Nothing to write back when drawing went straight to the target or never started.
  if (!viaScratch_ || !ok_) return;
  // Write the 32-bit copy back into the target's own memory, which a DIB
  // section's owner may hold a pointer to.
  const QImage back = target_->format() == QImage::Format_Indexed8
                          ? scratch_.convertToFormat(QImage::Format_Indexed8, target_->colorTable())
                          : scratch_.convertToFormat(target_->format());
  // Copies the shorter of the two row lengths, so neither row is overrun.
  const std::size_t row = static_cast<std::size_t>(std::min(back.bytesPerLine(), target_->bytesPerLine()));
  for (int y = 0; y < target_->height(); ++y) std::memcpy(target_->scanLine(y), back.constScanLine(y), row);
}

}  // namespace host_sdk::gdi

namespace {

// --- context handles ---------------------------------------------------------

struct DcTable {
  // Guards contexts, owned and next.
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, CDC*> contexts;
  std::unordered_set<std::uintptr_t> owned;  // made by the plain CreateCompatibleDC
  // Each handle adds 4 to this counter, so the first is 0x7000004 and none is null.
  std::uintptr_t next = 0x7000000;
};

DcTable& Contexts() {
  // Allocated once and never deleted, so it still exists while CDC destructors run at exit.
  static DcTable* table = new DcTable;
  return *table;
}

// The 1 x 1 bitmap a new memory context starts with.
HBITMAP DefaultBitmap() { return static_cast<HBITMAP>(GetStockObject(kStockBitmap)); }

// Unknown styles draw solid lines.
Qt::PenStyle QtPenStyle(UINT style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Widths below 1 are drawn as 1.
QPen MakePen(const Surface& s) {
  LOGPEN lp;
  lp.lopnWidth.x = 1;
  if (s.state.penObject) lp = s.state.penObject->pen;
  QPen pen(ToQColor(lp.lopnColor));
  pen.setStyle(QtPenStyle(lp.lopnStyle));
  pen.setWidth(std::max<int>(lp.lopnWidth.x, 1));
  // Flat caps leave out a line's last pixel, as the host's lines do.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Only a selected pen of null style counts. With no pen selected, shapes are outlined.
bool PenIsNull(const Surface& s) { return s.state.penObject && s.state.penObject->pen.lopnStyle == PS_NULL; }

Qt::BrushStyle HatchStyle(ULONG_PTR hatch) {
  switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    // Any other hatch value gives the diagonal cross.
    default: return Qt::DiagCrossPattern;
  }
}

// Fills a shape with a brush the way the host does: hatches get the
// background colour behind them in OPAQUE mode; pattern brushes tile from the
// brush origin (device coordinates).
template <class Draw>
void FillWithBrush(QPainter& p, const Surface& s, const BrushObject* brush, Draw draw) {
  // A null or BS_NULL brush draws nothing, and so does any style not listed below.
  if (!brush || brush->brush.lbStyle == BS_NULL) return;
  // The pen is cleared so that draw() only fills.
  p.setPen(Qt::NoPen);
  switch (brush->brush.lbStyle) {
    case BS_SOLID:
      p.setBrush(ToQColor(brush->brush.lbColor));
      draw();
      break;
    case BS_HATCHED:
      // The background colour goes under the hatch first, so it shows in the gaps.
      if (s.state.bkMode == OPAQUE) {
        p.setBrush(ToQColor(s.state.bkColor));
        draw();
      }
      p.setBrush(QBrush(ToQColor(brush->brush.lbColor), HatchStyle(brush->brush.lbHatch)));
      // The brush origin is in device pixels while the painter is shifted by the viewport origin.
      // Subtracting viewportOrg lines the pattern up with the device grid.
      p.setBrushOrigin(s.state.brushOrg - s.state.viewportOrg);
      draw();
      break;
    case BS_PATTERN:
      p.setBrush(QBrush(brush->pattern));
      p.setBrushOrigin(s.state.brushOrg - s.state.viewportOrg);
      draw();
      break;
    default:
      break;
  }
}

// With no brush selected, fills use a static white solid brush.
const BrushObject* SelectedBrush(const Surface& s) {
  if (s.state.brushObject) return s.state.brushObject.get();
  static const BrushObject white = [] {
    BrushObject b;
    b.brush.lbColor = RGB(255, 255, 255);
    return b;
  }();
  return &white;
}

// Only XOR and NOT are mapped, and every other mode draws normally.
QPainter::CompositionMode PenMode(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Swaps edges so that left <= right and top <= bottom before converting.
QRect Normal(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  return ToQRect(r);
}

// The part of a rectangle (in source coordinates) that lies on the source,
// and where it lands in the destination rectangle.
struct BlitPlan {
  QImage image;  // the source, or a copy of the part drawn
  QRect from;    // the part of image drawn
  // Where the drawn part lands in the destination. Its edges are fractional when scaled.
  QRectF target;
  bool exact = false;  // 1:1 at whole pixels
};

// The source is read in place unless it must be turned, is the very memory
// drawn on, or is a part smoothed when scaled (which would blend in the pixels
// around it): a copy of a large picture costs more than the drawing itself.
bool PlanBlit(const QImage& source, QRect sourceRect, QRect destRect, bool mirrorX, bool mirrorY, bool sameMemory,
              bool smooth, BlitPlan& plan) {
  // Example: a source 100 wide, sourceRect from x = -10 with width 100, and destRect width 200.
  // available is x 0..89 (90 wide), fx = 2 and leftSkip = 10, so the target starts 20 right of
  // destRect's left and is 180 wide.
  const QRect available = sourceRect.intersected(source.rect());
  if (available.isEmpty() || destRect.isEmpty()) return false;
  const double fx = double(destRect.width()) / sourceRect.width();
  const double fy = double(destRect.height()) / sourceRect.height();
  // When mirrored, the part cut off at the source's right edge is the part missing at the
  // destination's left.
  const int leftSkip = mirrorX ? sourceRect.right() - available.right() : available.left() - sourceRect.left();
  const int topSkip = mirrorY ? sourceRect.bottom() - available.bottom() : available.top() - sourceRect.top();
  plan.target = QRectF(destRect.left() + leftSkip * fx, destRect.top() + topSkip * fy, available.width() * fx,
                       available.height() * fy);
  plan.exact = fx == 1.0 && fy == 1.0;
  // Smoothing a part of a larger image would blend in its neighbours, so such a part is copied
  // out.
  const bool smoothedPart = smooth && !plan.exact && available != source.rect();
  if (mirrorX || mirrorY || sameMemory || smoothedPart) {
    // For the same memory, the copy also reads the source before drawing changes it.
    plan.image = source.copy(available);
    if (mirrorX || mirrorY) plan.image = plan.image.mirrored(mirrorX, mirrorY);
    plan.from = plan.image.rect();
  } else {
    // QImage shares its data here, so no pixels are copied.
    plan.image = source;
    plan.from = available;
  }
  return true;
}

// The pixels a surface draws on (null without a target).
const uchar* TargetBits(const Surface& surface) {
  if (surface.external) return surface.external->constBits();
  return surface.state.bitmapObject ? std::as_const(surface.state.bitmapObject->image).constBits() : nullptr;
}

// ok reports whether the ROP is one of the five handled. DoBlit fails on any other.
QPainter::CompositionMode RopMode(DWORD rop, bool& ok) {
  ok = true;
  switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    default:
      ok = false;
      return QPainter::CompositionMode_Source;
  }
}

// These five use only the brush or the destination, so BitBlt and StretchBlt send them to PatBlt.
bool NeedsSource(DWORD rop) {
  return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// Normalises a signed extent: returns the rectangle and whether it was negative.
QRect Extent(int x, int y, int w, int h, bool& flipX, bool& flipY) {
  // Example: x = 10, w = -4 covers columns 7..10, since x becomes 10 + (-4) + 1 = 7 and w becomes
  // 4.
  flipX = w < 0;
  flipY = h < 0;
  if (flipX) {
    x += w + 1;
    w = -w;
  }
  if (flipY) {
    y += h + 1;
    h = -h;
  }
  return QRect(x, y, w, h);
}

enum class BlitKind { Copy, Transparent, Alpha };

// kind chooses between a raster copy, a colour-keyed copy (key) and a blend (blend). rop matters
// only for Copy.
BOOL DoBlit(CDC& dest, int x, int y, int w, int h, CDC* source, int sx, int sy, int sw, int sh, BlitKind kind,
            DWORD rop, UINT key, BLENDFUNCTION blend) {
  Surface& d = dest.Surface();
  // A missing source or target fails. Zero sizes succeed without drawing.
  if (!source || !d.HasTarget() || !source->Surface().HasTarget()) return FALSE;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return TRUE;
  const Surface& s = source->Surface();
  bool dfx = false, dfy = false, sfx = false, sfy = false;
  const QRect destRect = Extent(x, y, w, h, dfx, dfy);
  QRect sourceRect = Extent(sx, sy, sw, sh, sfx, sfy);
  // Source coordinates are logical, so the source's viewport origin turns them into its device
  // pixels. The painter shifts the destination's.
  sourceRect.translate(s.state.viewportOrg);

  // Per-pixel alpha is read only for an AlphaBlend with AC_SRC_ALPHA. Otherwise the source is read
  // as opaque.
  const bool withAlpha = kind == BlitKind::Alpha && (blend.AlphaFormat & AC_SRC_ALPHA);
  const QImage image = withAlpha ? s.SourceWithAlpha() : s.SourceOpaque();
  const uchar* drawnOn = TargetBits(d);
  // When both contexts draw on the same pixels, the source is read from a copy.
  const bool sameMemory = drawnOn && drawnOn == TargetBits(s);
  const bool smooth = d.state.stretchMode == HALFTONE;
  BlitPlan plan;
  // Opposite signs on the two extents mirror the picture, and equal signs cancel. A source
  // rectangle wholly off the source succeeds without drawing.
  if (!PlanBlit(image, sourceRect, destRect, dfx != sfx, dfy != sfy, sameMemory, smooth, plan)) return TRUE;

  SurfacePainter p(d);
  if (!p.ok()) return FALSE;
  // Smoothing happens only in HALFTONE mode, and only when scaled.
  p->setRenderHint(QPainter::SmoothPixmapTransform, smooth && !plan.exact);
  switch (kind) {
    case BlitKind::Copy: {
      bool known = false;
      p->setCompositionMode(RopMode(rop, known));
      if (!known) return FALSE;
      // At 1:1 the part is drawn at whole pixels. Otherwise it is stretched into the fractional
      // target.
      if (plan.exact)
        p->drawImage(plan.target.topLeft().toPoint(), plan.image, plan.from);
      else
        p->drawImage(plan.target, plan.image, QRectF(plan.from));
      break;
    }
    case BlitKind::Transparent: {
      // Compare colours before scaling, then scale the mask with the picture.
      QImage keyed = plan.image.copy(plan.from).convertToFormat(QImage::Format_ARGB32);
      // COLORREF keeps red in its low byte, so the key is rebuilt as a QRgb and compared on colour
      // bytes only.
      const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
      for (int row = 0; row < keyed.height(); ++row) {
        auto* px = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        // Key-coloured pixels become fully transparent and all others fully opaque.
        for (int col = 0; col < keyed.width(); ++col)
          px[col] = (px[col] & 0xFFFFFF) == keyRgb ? 0 : (px[col] | 0xFF000000);
      }
      // The target size is rounded and at least 1 x 1. Fast scaling keeps the mask's edges hard
      // instead of blending them.
      const QSize size(std::max(1, int(std::lround(plan.target.width()))),
                       std::max(1, int(std::lround(plan.target.height()))));
      if (keyed.size() != size) keyed = keyed.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      p->drawImage(QPoint(int(std::lround(plan.target.left())), int(std::lround(plan.target.top()))), keyed);
      break;
    }
    case BlitKind::Alpha:
      // Only AC_SRC_OVER is handled. A constant alpha of 255 is full strength and 128 about half.
      if (blend.BlendOp != AC_SRC_OVER) return FALSE;
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      p->setOpacity(blend.SourceConstantAlpha / 255.0);
      if (plan.exact)
        p->drawImage(plan.target.topLeft().toPoint(), plan.image, plan.from);
      else
        p->drawImage(plan.target, plan.image, QRectF(plan.from));
      break;
  }
  return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------

CDC::CDC() : surface_(std::make_unique<host_sdk::gdi::Surface>()) {}

// A handle still registered is removed, so FromHandle cannot return this object after it is
// destroyed.
CDC::~CDC() { UnregisterHandle(); }

void CDC::RegisterHandle() {
  // Registering twice keeps the first handle.
  if (m_hDC) return;
  DcTable& t = Contexts();
  std::lock_guard lock(t.mutex);
  t.next += 4;
  t.contexts.emplace(t.next, this);
  m_hDC = reinterpret_cast<HDC>(t.next);
}

void CDC::UnregisterHandle() {
  if (!m_hDC) return;
  DcTable& t = Contexts();
  std::lock_guard lock(t.mutex);
  t.contexts.erase(reinterpret_cast<std::uintptr_t>(m_hDC));
  m_hDC = nullptr;
}

CDC* CDC::FromHandle(HDC dc) {
  // Null and unknown handles give null, and each plain function below then returns its failure
  // value.
  if (!dc) return nullptr;
  DcTable& t = Contexts();
  std::lock_guard lock(t.mutex);
  auto it = t.contexts.find(reinterpret_cast<std::uintptr_t>(dc));
  return it == t.contexts.end() ? nullptr : it->second;
}

// Refuses a context that already has a handle, and the argument is unused. The fresh surface
// starts with the stock 1 x 1 bitmap selected before it gets a handle.
BOOL CDC::CreateCompatibleDC(CDC*) {
  if (m_hDC) return FALSE;
  surface_ = std::make_unique<host_sdk::gdi::Surface>();
  SelectObject(static_cast<HGDIOBJ>(DefaultBitmap()));
  RegisterHandle();
  return TRUE;
}

BOOL CDC::DeleteDC() {
  // The handle is removed and the state replaced, which drops the selected objects, clip and saved
  // states.
  if (!m_hDC) return FALSE;
  UnregisterHandle();
  surface_ = std::make_unique<host_sdk::gdi::Surface>();
  return TRUE;
}

// --- objects -----------------------------------------------------------------

HBITMAP CDC::SelectObject(CBitmap* bitmap) {
  // A null object selects nothing and returns null.
  return bitmap ? static_cast<HBITMAP>(SelectObject(static_cast<HGDIOBJ>(bitmap->m_hObject))) : nullptr;
}
HPEN CDC::SelectObject(CPen* pen) { return pen ? static_cast<HPEN>(SelectObject(pen->m_hObject)) : nullptr; }
HBRUSH CDC::SelectObject(CBrush* brush) {
  return brush ? static_cast<HBRUSH>(SelectObject(brush->m_hObject)) : nullptr;
}
HFONT CDC::SelectObject(CFont* font) { return font ? static_cast<HFONT>(SelectObject(font->m_hObject)) : nullptr; }

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  std::shared_ptr<Object> o = FindObject(object);
  // Handles that name no object select nothing.
  if (!o) return nullptr;
  auto& st = surface_->state;
  if (std::holds_alternative<BitmapObject>(*o)) {
    if (surface_->external) return nullptr;  // an image context draws on its image only
    HGDIOBJ old = st.bitmap;
    st.bitmap = static_cast<HBITMAP>(object);
    // Aliasing shared_ptr: it points at the BitmapObject inside the variant but keeps the whole
    // object alive while selected.
    st.bitmapObject = std::shared_ptr<BitmapObject>(o, &std::get<BitmapObject>(*o));
    return old;
  }
  if (std::holds_alternative<PenObject>(*o)) {
    // With nothing selected before, the stock black pen is returned as the old one, matching
    // GetCurrentObject.
    HGDIOBJ old = st.pen ? st.pen : GetStockObject(BLACK_PEN);
    st.pen = static_cast<HPEN>(object);
    st.penObject = std::shared_ptr<PenObject>(o, &std::get<PenObject>(*o));
    return old;
  }
  if (std::holds_alternative<BrushObject>(*o)) {
    HGDIOBJ old = st.brush ? st.brush : GetStockObject(WHITE_BRUSH);
    st.brush = static_cast<HBRUSH>(object);
    st.brushObject = std::shared_ptr<BrushObject>(o, &std::get<BrushObject>(*o));
    return old;
  }
  if (std::holds_alternative<FontObject>(*o)) {
    HGDIOBJ old = st.font ? st.font : GetStockObject(DEFAULT_GUI_FONT);
    // Fonts keep only the handle.
    st.font = static_cast<HFONT>(object);
    return old;
  }
  // A region becomes the clipping region; the host answers with its kind.
  CRgn region;
  // The caller's region is attached only for the call and detached before the local CRgn is
  // destroyed.
  region.Attach(object);
  const int kind = SelectClipRgn(&region);
  region.Detach();
  // The region's kind is returned in place of an object handle.
  return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(kind));
}

HGDIOBJ CDC::SelectStockObject(int which) { return SelectObject(GetStockObject(which)); }

HGDIOBJ CDC::GetCurrentObject(UINT kind) const {
  const auto& st = surface_->state;
  switch (kind) {
    case OBJ_BITMAP: return st.bitmap;
    case OBJ_PEN: return st.pen ? st.pen : GetStockObject(BLACK_PEN);
    case OBJ_BRUSH: return st.brush ? st.brush : GetStockObject(WHITE_BRUSH);
    case OBJ_FONT: return st.font ? st.font : GetStockObject(DEFAULT_GUI_FONT);
    default: return nullptr;
  }
}

CSize CDC::GetSurfaceSize() const {
  const QSize s = surface_->Size();
  return CSize(s.width(), s.height());
}

// --- attributes ----------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(surface_->state.textColor, color); }
COLORREF CDC::GetTextColor() const { return surface_->state.textColor; }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(surface_->state.bkColor, color); }
COLORREF CDC::GetBkColor() const { return surface_->state.bkColor; }
int CDC::SetBkMode(int mode) {
  // Other modes are refused with 0 and leave the mode unchanged.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(surface_->state.bkMode, mode);
}
int CDC::GetBkMode() const { return surface_->state.bkMode; }
int CDC::SetStretchBltMode(int mode) {
  // Only modes from BLACKONWHITE to HALFTONE are accepted.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(surface_->state.stretchMode, mode);
}
int CDC::GetStretchBltMode() const { return surface_->state.stretchMode; }
UINT CDC::SetTextAlign(UINT align) { return std::exchange(surface_->state.textAlign, align); }
UINT CDC::GetTextAlign() const { return surface_->state.textAlign; }
int CDC::SetROP2(int mode) { return std::exchange(surface_->state.rop2, mode); }
int CDC::GetROP2() const { return surface_->state.rop2; }

CPoint CDC::SetViewportOrg(int x, int y) {
  const QPoint old = std::exchange(surface_->state.viewportOrg, QPoint(x, y));
  return CPoint(old.x(), old.y());
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  const QPoint old = surface_->state.viewportOrg;
  surface_->state.viewportOrg += QPoint(dx, dy);
  return CPoint(old.x(), old.y());
}
CPoint CDC::GetViewportOrg() const { return CPoint(surface_->state.viewportOrg.x(), surface_->state.viewportOrg.y()); }
CPoint CDC::SetBrushOrg(int x, int y) {
  const QPoint old = std::exchange(surface_->state.brushOrg, QPoint(x, y));
  return CPoint(old.x(), old.y());
}
CPoint CDC::GetBrushOrg() const { return CPoint(surface_->state.brushOrg.x(), surface_->state.brushOrg.y()); }

int CDC::SaveDC() {
  // Returns the new depth, which is 1 for the first save.
  surface_->saved.push_back(surface_->state);
  return static_cast<int>(surface_->saved.size());
}

BOOL CDC::RestoreDC(int level) {
  auto& saved = surface_->saved;
  // Negative levels count back from the top: with 3 saved, -1 restores level 3 and -3 level 1.
  if (level < 0) level = static_cast<int>(saved.size()) + 1 + level;
  if (level < 1 || level > static_cast<int>(saved.size())) return FALSE;
  surface_->state = saved[static_cast<std::size_t>(level - 1)];
  // Restoring a level drops it and every later one.
  saved.resize(static_cast<std::size_t>(level - 1));
  return TRUE;
}

// --- clipping --------------------------------------------------------------------

namespace {
// Measured on the drawable region, so only the part of a clip that lies on the surface counts.
int ClipKind(const Surface& s) {
  const QRegion r = s.DrawableRegion();
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// With no clip, the whole surface takes its place, so AND, OR, XOR and DIFF combine with that.
QRegion CurrentClip(const Surface& s) { return s.state.clip ? *s.state.clip : QRegion(QRect(QPoint(0, 0), s.Size())); }
}  // namespace

int CDC::SelectClipRgn(CRgn* region) {
  if (!region) {
    surface_->state.clip.reset();
    return SIMPLEREGION;
  }
  return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
  auto& st = surface_->state;
  if (!region) {
    // A null region may only clear the clip.
    if (mode != RGN_COPY) return RGN_ERROR;
    st.clip.reset();
    return SIMPLEREGION;
  }
  auto r = Find<RegionObject>(*region);
  if (!r) return RGN_ERROR;
  const QRegion current = CurrentClip(*surface_);
  switch (mode) {
    // The region is taken in device coordinates, with no viewport shift.
    case RGN_COPY: st.clip = r->region; break;
    case RGN_AND: st.clip = current.intersected(r->region); break;
    case RGN_OR: st.clip = current.united(r->region); break;
    case RGN_XOR: st.clip = current.xored(r->region); break;
    case RGN_DIFF: st.clip = current.subtracted(r->region); break;
    default: return RGN_ERROR;
  }
  return ClipKind(*surface_);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  // The rectangle is logical, so the viewport origin moves it into the clip's device coordinates.
  QRect r = Normal(left, top, right, bottom).translated(surface_->state.viewportOrg);
  surface_->state.clip = CurrentClip(*surface_).intersected(r);
  return ClipKind(*surface_);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  QRect r = Normal(left, top, right, bottom).translated(surface_->state.viewportOrg);
  surface_->state.clip = CurrentClip(*surface_).subtracted(r);
  return ClipKind(*surface_);
}

int CDC::GetClipBox(RECT* rect) const {
  if (!rect) return RGN_ERROR;
  // The box is turned back into logical coordinates.
  const QRect box = surface_->DrawableRegion().boundingRect().translated(-surface_->state.viewportOrg);
  *rect = FromQRect(box);
  return ClipKind(*surface_);
}

BOOL CDC::PtVisible(int x, int y) const {
  return surface_->DrawableRegion().contains(surface_->ToDevice(x, y)) ? TRUE : FALSE;
}

// --- pixels and copies ---------------------------------------------------------------

COLORREF CDC::GetPixel(int x, int y) const {
  const QPoint d = surface_->ToDevice(x, y);
  // Pixels outside the surface or the clip read as CLR_INVALID.
  if (!surface_->HasTarget() || !surface_->DrawableRegion().contains(d)) return CLR_INVALID;
  if (surface_->external) return FromQRgb(surface_->external->pixel(d));
  const BitmapObject& b = *surface_->state.bitmapObject;
  // Bottom-up bitmaps store rows reversed, so device row y reads image row height - 1 - y.
  return FromQRgb(b.image.pixel(d.x(), b.bottomUp ? b.image.height() - 1 - d.y() : d.y()));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  // Goes through the painter, so viewport, clip and row order all apply. It returns the requested
  // colour.
  SurfacePainter p(*surface_);
  if (!p.ok()) return CLR_INVALID;
  p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
  return color;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
  if (!NeedsSource(rop)) return PatBlt(x, y, width, height, rop);
  return DoBlit(*this, x, y, width, height, source, sourceX, sourceY, width, height, BlitKind::Copy, rop, 0, {});
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, DWORD rop) {
  if (!NeedsSource(rop)) return PatBlt(x, y, width, height, rop);
  return DoBlit(*this, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, BlitKind::Copy, rop,
                0, {});
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY,
                         int sourceWidth, int sourceHeight, UINT transparent) {
  // Negative extents, which DoBlit would mirror, are refused here.
  if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
  return DoBlit(*this, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                BlitKind::Transparent, SRCCOPY, transparent, {});
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, BLENDFUNCTION blend) {
  if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return FALSE;
  return DoBlit(*this, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, BlitKind::Alpha,
                SRCCOPY, 0, blend);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  bool fx = false, fy = false;
  // Negative extents are normalised, since direction does not matter for a fill.
  const QRect r = Extent(x, y, width, height, fx, fy);
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  switch (rop) {
    case BLACKNESS: p->fillRect(r, Qt::black); break;
    case WHITENESS: p->fillRect(r, Qt::white); break;
    case DSTINVERT:
      // This mode inverts whatever lies under r and ignores the fill colour.
      p->setCompositionMode(QPainter::RasterOp_NotDestination);
      p->fillRect(r, Qt::black);
      break;
    case PATCOPY:
      FillWithBrush(*p, *surface_, SelectedBrush(*surface_), [&] { p->drawRect(r); });
      break;
    case PATINVERT:
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      FillWithBrush(*p, *surface_, SelectedBrush(*surface_), [&] { p->drawRect(r); });
      break;
    default: return FALSE;
  }
  return TRUE;
}

// --- fills and frames --------------------------------------------------------------

void CDC::FillRect(const RECT* rect, CBrush* brush) {
  if (brush) FillRect(rect, static_cast<HBRUSH>(*brush));
}

void CDC::FillRect(const RECT* rect, HBRUSH brush) {
  auto b = Find<BrushObject>(brush);
  // An unknown brush handle or a null rectangle draws nothing.
  if (!rect || !b) return;
  const QRect r = Normal(rect->left, rect->top, rect->right, rect->bottom);
  SurfacePainter p(*surface_);
  if (!p.ok()) return;
  FillWithBrush(*p, *surface_, b.get(), [&] { p->drawRect(r); });
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  if (rect) FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
  bool fx = false, fy = false;
  const QRect r = Extent(x, y, width, height, fx, fy);
  SurfacePainter p(*surface_);
  if (p.ok()) p->fillRect(r, ToQColor(color));
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
  if (brush) FrameRect(rect, static_cast<HBRUSH>(*brush));
}

void CDC::FrameRect(const RECT* rect, HBRUSH brush) {
  auto b = Find<BrushObject>(brush);
  if (!rect || !b) return;
  const QRect r = Normal(rect->left, rect->top, rect->right, rect->bottom);
  if (r.isEmpty()) return;
  SurfacePainter p(*surface_);
  if (!p.ok()) return;
  // The frame is r minus its interior one pixel in, so a rectangle 2 or fewer pixels wide is
  // filled entirely.
  QRegion frame(r);
  frame -= r.adjusted(1, 1, -1, -1);
  FillWithBrush(*p, *surface_, b.get(), [&] {
    for (const QRect& part : frame) p->drawRect(part);
  });
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect)
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left edges stop one pixel short, so the bottom-right colour owns the top-right and
  // bottom-left corners. Width 10 gives a top line of 9 pixels and a right line of full height.
  FillSolidRect(x, y, width - 1, 1, topLeft);
  FillSolidRect(x, y, 1, height - 1, topLeft);
  FillSolidRect(x + width - 1, y, 1, height, bottomRight);
  FillSolidRect(x, y + height - 1, width, 1, bottomRight);
}

void CDC::InvertRect(const RECT* rect) {
  if (rect) PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

void CDC::DrawFocusRect(const RECT* rect) {
  if (!rect) return;
  const QRect r = Normal(rect->left, rect->top, rect->right, rect->bottom);
  if (r.width() < 1 || r.height() < 1) return;
  SurfacePainter p(*surface_);
  if (!p.ok()) return;
  // Every other pixel of the border inverted: drawing it twice removes it.
  p->setCompositionMode(QPainter::RasterOp_NotDestination);
  // Top and bottom rows are inverted at every other column from the left.
  for (int x = r.left(); x <= r.right(); x += 2) {
    p->fillRect(QRect(x, r.top(), 1, 1), Qt::black);
    // A one-row rectangle has its row inverted once only.
    if (r.bottom() != r.top()) p->fillRect(QRect(x, r.bottom(), 1, 1), Qt::black);
  }
  // The sides start two rows down and stop before the bottom row, so no corner pixel is inverted
  // twice.
  for (int y = r.top() + 2; y < r.bottom(); y += 2) {
    p->fillRect(QRect(r.left(), y, 1, 1), Qt::black);
    if (r.right() != r.left()) p->fillRect(QRect(r.right(), y, 1, 1), Qt::black);
  }
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  auto r = region ? Find<RegionObject>(*region) : nullptr;
  auto b = brush ? Find<BrushObject>(*brush) : nullptr;
  if (!r || !b) return FALSE;
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  FillWithBrush(*p, *surface_, b.get(), [&] {
    for (const QRect& part : r->region) p->drawRect(part);
  });
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
  auto r = region ? Find<RegionObject>(*region) : nullptr;
  auto b = brush ? Find<BrushObject>(*brush) : nullptr;
  // A null region or brush, or a width or height below 1, fails.
  if (!r || !b || width < 1 || height < 1) return FALSE;
  // The border is what an inward shift in any direction uncovers.
  QRegion inner = r->region;
  // inner keeps what stays inside the region when shifted width left and right and height up and
  // down. With width 1 on a 10 x 10 square, inner is the middle 8 x 8 and the frame is the outer
  // ring.
  inner &= r->region.translated(width, 0);
  inner &= r->region.translated(-width, 0);
  inner &= r->region.translated(0, height);
  inner &= r->region.translated(0, -height);
  const QRegion frame = r->region.subtracted(inner);
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  FillWithBrush(*p, *surface_, b.get(), [&] {
    for (const QRect& part : frame) p->drawRect(part);
  });
  return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region) {
  auto r = region ? Find<RegionObject>(*region) : nullptr;
  if (!r) return FALSE;
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  FillWithBrush(*p, *surface_, SelectedBrush(*surface_), [&] {
    for (const QRect& part : r->region) p->drawRect(part);
  });
  return TRUE;
}

// --- shapes ------------------------------------------------------------------------

namespace {

// Draws a closed shape: the interior with the brush, then the outline with
// the pen. outline(rect) draws in the rectangle a one-pixel pen strokes on
// the edges of; a null pen leaves the shape one pixel smaller, as on the host.
template <class Shape>
BOOL DrawShape(Surface& s, QRect r, Shape shape) {
  // Empty rectangles succeed without drawing.
  if (r.width() < 1 || r.height() < 1) return TRUE;
  SurfacePainter p(s);
  if (!p.ok()) return FALSE;
  p->setCompositionMode(PenMode(s.state.rop2));
  // One pixel in from the right and bottom: a one-pixel pen stroking this rectangle's edges covers
  // columns left to right - 1.
  const QRect inner(r.left(), r.top(), r.width() - 1, r.height() - 1);
  if (PenIsNull(s)) {
    // With a null pen only the brush fills the one-pixel-smaller rectangle.
    FillWithBrush(*p, s, SelectedBrush(s), [&] { shape(*p, QRectF(inner).adjusted(0, 0, 0, 0)); });
    return TRUE;
  }
  const QPen pen = MakePen(s);
  // A wide pen is centred on the outline, which moves in by half its width minus half a pixel to
  // keep the stroke inside. Width 5 gives an inset of 2.
  const double inset = pen.width() > 1 ? pen.width() / 2.0 - 0.5 : 0.0;
  const QRectF outline = QRectF(inner).adjusted(inset, inset, -inset, -inset);
  FillWithBrush(*p, s, SelectedBrush(s), [&] { shape(*p, outline); });
  p->setBrush(Qt::NoBrush);
  p->setPen(pen);
  shape(*p, outline);
  return TRUE;
}

}  // namespace

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  return DrawShape(*surface_, Normal(left, top, right, bottom), [](QPainter& p, const QRectF& r) { p.drawRect(r); });
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return DrawShape(*surface_, Normal(left, top, right, bottom), [&](QPainter& p, const QRectF& r) {
    p.drawRoundedRect(r, ellipseWidth / 2.0, ellipseHeight / 2.0);
  });
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  return DrawShape(*surface_, Normal(left, top, right, bottom), [](QPainter& p, const QRectF& r) { p.drawEllipse(r); });
}

BOOL CDC::Polygon(const POINT* points, int count) {
  // At least two points are needed. The fill uses even-odd, and the outline closes the polygon.
  if (!points || count < 2) return FALSE;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint((points + i)->x, (points + i)->y);
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  p->setCompositionMode(PenMode(surface_->state.rop2));
  FillWithBrush(*p, *surface_, SelectedBrush(*surface_), [&] { p->drawPolygon(polygon, Qt::OddEvenFill); });
  if (!PenIsNull(*surface_)) {
    p->setBrush(Qt::NoBrush);
    p->setPen(MakePen(*surface_));
    p->drawPolygon(polygon);
  }
  return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  // A null pen draws nothing but still succeeds.
  if (PenIsNull(*surface_)) return TRUE;
  p->setCompositionMode(PenMode(surface_->state.rop2));
  p->setPen(MakePen(*surface_));
  for (int i = 1; i < count; ++i) {
    const QPoint a((points + i - 1)->x, (points + i - 1)->y);
    const QPoint b((points + i)->x, (points + i)->y);
    // Zero-length segments are skipped.
    if (a != b) p->drawLine(a, b);
  }
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
  const QPoint old = std::exchange(surface_->state.currentPos, QPoint(x, y));
  return CPoint(old.x(), old.y());
}

CPoint CDC::GetCurrentPosition() const {
  return CPoint(surface_->state.currentPos.x(), surface_->state.currentPos.y());
}

BOOL CDC::LineTo(int x, int y) {
  const QPoint from = surface_->state.currentPos;
  const QPoint to(x, y);
  // The current position moves even when nothing is drawn.
  surface_->state.currentPos = to;
  if (from == to || PenIsNull(*surface_)) return TRUE;
  SurfacePainter p(*surface_);
  if (!p.ok()) return FALSE;
  p->setCompositionMode(PenMode(surface_->state.rop2));
  p->setPen(MakePen(*surface_));
  p->drawLine(from, to);
  return TRUE;
}

// --- client contexts -------------------------------------------------------------

CClientDC::CClientDC(CWnd* wnd) : wnd_(wnd) {
  CRect rc;
  if (wnd) wnd->GetClientRect(&rc);
  // Draws on a black scratch image the size of the client area, at least 1 x 1. The destructor
  // invalidates the window, so it repaints itself.
  scratch_ = std::make_unique<QImage>(std::max(1, rc.Width()), std::max(1, rc.Height()), QImage::Format_RGB32);
  scratch_->fill(Qt::black);
  Surface().external = scratch_.get();
  RegisterHandle();
}

CClientDC::~CClientDC() {
  UnregisterHandle();
  if (wnd_ && IsWindow(wnd_->m_hWnd)) wnd_->Invalidate(FALSE);
}

// --- plain functions ----------------------------------------------------------------

HDC CreateCompatibleDC(HDC other) {
  // The heap CDC is recorded in owned, so the plain DeleteDC deletes it.
  auto dc = std::make_unique<CDC>();
  if (!dc->CreateCompatibleDC(CDC::FromHandle(other))) return nullptr;
  HDC h = dc->GetSafeHdc();
  DcTable& t = Contexts();
  {
    std::lock_guard lock(t.mutex);
    t.owned.insert(reinterpret_cast<std::uintptr_t>(h));
  }
  // Ownership passes to the handle table only after the handle is recorded.
  dc.release();
  return h;
}

BOOL DeleteDC(HDC dc) {
  CDC* object = CDC::FromHandle(dc);
  if (!object) return FALSE;
  bool owned = false;
  {
    DcTable& t = Contexts();
    std::lock_guard lock(t.mutex);
    // Only handles made by the plain CreateCompatibleDC are deleted.
    owned = t.owned.erase(reinterpret_cast<std::uintptr_t>(dc)) > 0;
  }
  if (owned) {
    delete object;
    return TRUE;
  }
  // A CDC not made here only loses its handle and state, and its owner still destroys it.
  return object->DeleteDC();
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SelectObject(object) : nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->GetCurrentObject(kind) : nullptr;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  CDC* d = CDC::FromHandle(dest);
  return d ? d->BitBlt(x, y, width, height, CDC::FromHandle(source), sourceX, sourceY, rop) : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
  CDC* d = CDC::FromHandle(dest);
  return d ? d->StretchBlt(x, y, width, height, CDC::FromHandle(source), sourceX, sourceY, sourceWidth,
                           sourceHeight, rop)
           : FALSE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent) {
  CDC* d = CDC::FromHandle(dest);
  return d ? d->TransparentBlt(x, y, width, height, CDC::FromHandle(source), sourceX, sourceY, sourceWidth,
                               sourceHeight, transparent)
           : FALSE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend) {
  CDC* d = CDC::FromHandle(dest);
  return d ? d->AlphaBlend(x, y, width, height, CDC::FromHandle(source), sourceX, sourceY, sourceWidth, sourceHeight,
                           blend)
           : FALSE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->PatBlt(x, y, width, height, rop) : FALSE;
}

int SetStretchBltMode(HDC dc, int mode) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SetStretchBltMode(mode) : 0;
}

int SetBkMode(HDC dc, int mode) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SetBkMode(mode) : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SetBkColor(color) : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SetTextColor(color) : CLR_INVALID;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CDC* c = CDC::FromHandle(dc);
  // GetObjectType turns away a brush handle that names no object.
  if (!c || !rect || !GetObjectType(brush)) return 0;
  c->FillRect(rect, brush);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CDC* c = CDC::FromHandle(dc);
  if (!c || !rect || !GetObjectType(brush)) return 0;
  c->FrameRect(rect, brush);
  return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->GetPixel(x, y) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SetPixel(x, y, color) : CLR_INVALID;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->DrawText(text, count, rect, format) : 0;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  CDC* c = CDC::FromHandle(dc);
  if (!c || !size) return FALSE;
  *size = c->GetTextExtent(text, count);
  return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->GetTextMetrics(metrics) : FALSE;
}

int SelectClipRgn(HDC dc, HRGN region) {
  CDC* c = CDC::FromHandle(dc);
  if (!c) return RGN_ERROR;
  // A null region clears the clip.
  if (!region) return c->SelectClipRgn(nullptr);
  CRgn r;
  r.Attach(region);
  const int kind = c->SelectClipRgn(&r);
  r.Detach();
  return kind;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->IntersectClipRect(left, top, right, bottom) : RGN_ERROR;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  CDC* c = CDC::FromHandle(dc);
  if (!c) return FALSE;
  const CPoint old = c->SetViewportOrg(x, y);
  // previous is optional.
  if (previous) *previous = old;
  return TRUE;
}

int SaveDC(HDC dc) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->SaveDC() : 0;
}

BOOL RestoreDC(HDC dc, int level) {
  CDC* c = CDC::FromHandle(dc);
  return c ? c->RestoreDC(level) : FALSE;
}
