/*
 * Keeps every drawing object (bitmap, pen, brush, font, region) in one process-wide table behind a
 * mutex and hands out handles that are keys into it; the plain API functions and the CGdiObject
 * wrappers create, query, change and delete objects through those handles. Lookups return shared
 * pointers, so an object a caller still holds outlives DeleteObject, while the deleted handle
 * finds nothing afterwards. Stock objects are made on first request, cached per kind and never
 * removed. Bitmaps keep a QImage whose format follows the bit depth, plus a bottom-up flag that
 * the row-copying functions translate.
 */
#include "host_sdk/gdi/gdi_objects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygon>

#include "host_sdk/gdi/gdi_internal.h"
#include "host_sdk/gdi/gdi_qt.h"

namespace host_sdk::gdi {
namespace {

// Sizes above this are refused before anything is allocated.
constexpr qint64 kMaxBitmapBytes = qint64(1) << 30;

// The object table: objects maps handle keys to shared objects, stock maps a stock kind
// (WHITE_BRUSH, kStockBitmap, ...) to its key, and every access goes through mutex.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  std::unordered_map<int, std::uintptr_t> stock;
  // Handles are never reused: a stale handle finds nothing.
  std::uintptr_t next = 0x10000;
};

// Allocated once and never destroyed, so calls made from other static destructors late in shutdown
// still find the table.
Table& TheTable() {
  static Table* table = new Table;  // lives to the end of the process
  return *table;
}

// A handle is the table key reinterpreted as a pointer; this recovers the key.
std::uintptr_t Key(HGDIOBJ h) { return reinterpret_cast<std::uintptr_t>(h); }

// Caller holds the mutex. The counter advances before use, so the first handle is 0x10004 and
// every key is a multiple of 4 above 0x10000, never zero, which keeps null meaning no object.
HGDIOBJ AddLocked(Table& t, Object object) {
  t.next += 4;
  t.objects.emplace(t.next, std::make_shared<Object>(std::move(object)));
  return reinterpret_cast<HGDIOBJ>(t.next);
}

// Refuses zero or negative sides and sizes over kMaxBitmapBytes, computed in 64 bits so the
// product cannot overflow; 16384 x 16384 at 4 bytes is exactly 1 << 30 and passes, 16385 x 16384
// does not.
bool SizeAllowed(int width, int height, int bytesPerPixel) {
  return width > 0 && height > 0 && qint64(width) * height * bytesPerPixel <= kMaxBitmapBytes;
}

}  // namespace

// Locks and stores; the returned handle is never handed out again, even after deletion.
HGDIOBJ AddObject(Object object) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  return AddLocked(t, std::move(object));
}

// Null returns null without locking. The shared pointer keeps the object alive for the caller even
// if DeleteObject erases it from the table meanwhile.
std::shared_ptr<Object> FindObject(HGDIOBJ handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(Key(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

// A linear scan of the stock map's values under the lock; there are only as many entries as stock
// kinds requested so far.
bool IsStockObject(HGDIOBJ handle) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  for (const auto& [which, key] : t.stock)
    if (key == Key(handle)) return true;
  return false;
}

// Derived from the QImage format: BGR888 is 24, Indexed8 is 8, and RGB32 or any other format
// counts as 32.
int BitmapObject::BitsPerPixel() const {
  switch (image.format()) {
    case QImage::Format_BGR888:
      return 24;
    case QImage::Format_Indexed8:
      return 8;
    default:
      return 32;
  }
}

// For 32-bit pixels the same memory is reinterpreted as RGB32, which makes Qt treat the fourth
// byte as opaque; a bottom-up bitmap is mirrored vertically, producing a copy, otherwise the
// result aliases the bitmap's pixels.
QImage BitmapObject::Opaque() const {
  QImage view = image;
  if (image.format() != QImage::Format_BGR888 && image.format() != QImage::Format_Indexed8)
    view = QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
  return bottomUp ? view.mirrored(false, true) : view;
}

// A 32-bit bitmap's memory is read as premultiplied ARGB without conversion, so the fourth byte
// must already be premultiplied alpha; 24- and 8-bit bitmaps have none and come out fully opaque.
QImage BitmapObject::WithAlpha() const {
  if (BitsPerPixel() != 32) return Opaque().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
              QImage::Format_ARGB32_Premultiplied);
  return bottomUp ? view.mirrored(false, true) : view;
}

// The plain RGB32 conversion forces the fourth byte to 0xFF; when the source has alpha that result
// is replaced below.
BitmapObject MakeBitmap32(const QImage& image) {
  BitmapObject b;
  b.image = image.convertToFormat(QImage::Format_RGB32);
  if (image.hasAlphaChannel()) {
    // Keep the alpha byte, premultiplied, in the fourth byte of each pixel.
    const QImage pre = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A fresh RGB32 image filled row by row with the premultiplied pixels, copying width * 4 bytes
    // per line because scan lines may be padded differently.
    b.image = QImage(pre.width(), pre.height(), QImage::Format_RGB32);
    for (int y = 0; y < pre.height(); ++y)
      std::memcpy(b.image.scanLine(y), pre.constScanLine(y), static_cast<std::size_t>(pre.width()) * 4);
  }
  return b;
}

// A negative lfHeight asks MakeQFont for a character height in pixels, so this is 12-pixel Arial
// at normal weight.
LOGFONTW DefaultGuiLogFont() {
  LOGFONTW lf;
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  std::wcsncpy(lf.lfFaceName, L"Arial", LF_FACESIZE - 1);
  return lf;
}

// Falls back rather than failing, so text code always has a font even for a null, deleted or
// non-font handle.
LOGFONTW LogFontOf(HFONT font) {
  if (auto f = Find<FontObject>(font)) return f->font;
  return DefaultGuiLogFont();
}

// QFont needs the GUI application to exist, hence EnsureGuiApplication first. An empty face name
// falls back to Arial.
QFont MakeQFont(const LOGFONTW& lf) {
  EnsureGuiApplication();
  std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
  QFont font(face.empty() ? QStringLiteral("Arial") : QString::fromStdWString(face));
  font.setStyleHint(QFont::SansSerif);
  // Negative height is the character height in pixels (at least 1); zero gives 12 pixels.
  if (lf.lfHeight < 0) {
    font.setPixelSize(std::max<int>(1, -lf.lfHeight));
  } else if (lf.lfHeight > 0) {
    // A positive height is the cell: find the character size whose ascent
    // plus descent makes it.
    QFont probe = font;
    // Measures at 100 pixels and scales: if ascent plus descent there were 115, lfHeight 16
    // becomes lround(16 * 100 / 115) = 14 pixels.
    probe.setPixelSize(100);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(lf.lfHeight * 100.0 / (cell > 0 ? cell : 100.0)))));
  } else {
    font.setPixelSize(12);
  }
  // Zero or negative weight means normal; others are clamped to 1..1000 and passed to QFont as
  // they are.
  const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  return font;
}

}  // namespace host_sdk::gdi

using namespace host_sdk::gdi;

// number * numerator is formed in 64 bits so it cannot overflow before the division; a zero
// denominator gives -1.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(number) * numerator;
  // C++ division truncates toward zero; the remainder then rounds half away from zero: MulDiv(5,
  // 1, 2) gives q = 2, r = 1, 2 >= 2, so 3; MulDiv(-5, 1, 2) gives -2, r = -1, signs differ, so
  // -3.
  long long q = product / denominator;
  const long long r = product % denominator;
  // Half away from zero.
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator))) q += ((product < 0) != (denominator < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

// ---------------------------------------------------------------------------

BOOL DeleteObject(HGDIOBJ object) {
  // Null fails. Stock handles report success but stay in the table, so deleting one a caller was
  // given (for instance by CreateBrushIndirect with BS_NULL) leaves it usable for everyone else.
  if (!object) return FALSE;
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  for (const auto& [which, key] : t.stock)
    if (key == Key(object)) return TRUE;
  return t.objects.erase(Key(object)) ? TRUE : FALSE;
}

// A handle not in the table may be a device context: a surface bound to an external image reports
// OBJ_DC, a memory context OBJ_MEMDC; anything else gives 0.
DWORD GetObjectType(HGDIOBJ object) {
  std::shared_ptr<Object> o = FindObject(object);
  if (!o) {
    if (CDC* dc = CDC::FromHandle(static_cast<HDC>(object))) return dc->Surface().external ? OBJ_DC : OBJ_MEMDC;
    return 0;
  }
  // The indices follow the alternative order of Object (bitmap, pen, brush, font, region);
  // reordering the variant must reorder these cases.
  switch (o->index()) {
    case 0:
      return OBJ_BITMAP;
    case 1:
      return OBJ_PEN;
    case 2:
      return OBJ_BRUSH;
    case 3:
      return OBJ_FONT;
    default:
      return OBJ_REGION;
  }
}

// Copies the object's description into out when size holds the whole structure and returns the
// bytes written; a short buffer, null out, a dead handle or a region gives 0.
int GetObject(HGDIOBJ object, int size, void* out) {
  std::shared_ptr<Object> o = FindObject(object);
  if (!o || !out) return 0;
  if (auto* b = std::get_if<BitmapObject>(o.get())) {
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm;
    bm.bmWidth = b->image.width();
    bm.bmHeight = b->image.height();
    bm.bmBitsPixel = static_cast<WORD>(b->BitsPerPixel());
    bm.bmWidthBytes = static_cast<LONG>(b->image.bytesPerLine());
    // Only DIB sections expose their pixel memory; other bitmaps report null bits.
    bm.bmBits = b->dibSection ? const_cast<uchar*>(b->image.constBits()) : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof bm;
  }
  if (auto* p = std::get_if<PenObject>(o.get())) {
    if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
    std::memcpy(out, &p->pen, sizeof(LOGPEN));
    return sizeof(LOGPEN);
  }
  if (auto* b = std::get_if<BrushObject>(o.get())) {
    if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
    std::memcpy(out, &b->brush, sizeof(LOGBRUSH));
    return sizeof(LOGBRUSH);
  }
  if (auto* f = std::get_if<FontObject>(o.get())) {
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &f->font, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  return 0;
}

// Each stock kind is created on its first request and its key cached, all under the lock, so
// concurrent first calls still produce a single object per kind; unknown kinds give null and
// create nothing.
HGDIOBJ GetStockObject(int which) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  if (auto it = t.stock.find(which); it != t.stock.end()) return reinterpret_cast<HGDIOBJ>(it->second);
  Object object;
  auto brush = [](UINT style, COLORREF c) {
    BrushObject b;
    b.brush.lbStyle = style;
    b.brush.lbColor = c;
    return b;
  };
  auto pen = [](int style, COLORREF c) {
    PenObject p;
    p.pen.lopnStyle = static_cast<UINT>(style);
    p.pen.lopnWidth.x = 1;
    p.pen.lopnColor = c;
    return p;
  };
  switch (which) {
    case WHITE_BRUSH: object = brush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: object = brush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: object = brush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: object = brush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: object = brush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: object = brush(BS_NULL, 0); break;
    case WHITE_PEN: object = pen(PS_SOLID, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = pen(PS_SOLID, RGB(0, 0, 0)); break;
    case NULL_PEN: object = pen(PS_NULL, 0); break;
    // SYSTEM_FONT and DEFAULT_GUI_FONT describe the same font but, being cached per kind, get
    // separate handles.
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: object = FontObject{DefaultGuiLogFont()}; break;
    case kStockBitmap: {
      BitmapObject b;
      b.image = QImage(1, 1, QImage::Format_RGB32);
      b.image.fill(0);
      object = std::move(b);
      break;
    }
    default: return nullptr;
  }
  // Registered under the lock already held, through AddLocked rather than AddObject, which would
  // lock again.
  HGDIOBJ h = AddLocked(t, std::move(object));
  t.stock[which] = Key(h);
  return h;
}

// --- bitmaps ---------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Only single-plane 32-bit bitmaps are made; others, and sizes SizeAllowed refuses, give null.
  // Pixels start black.
  if (planes != 1 || bitsPerPixel != 32 || !SizeAllowed(width, height, 4)) return nullptr;
  BitmapObject b;
  b.image = QImage(width, height, QImage::Format_RGB32);
  if (b.image.isNull()) return nullptr;
  b.image.fill(0);
  // bits holds rows of exactly width * 4 bytes, top row first, with no padding between rows.
  if (bits) {
    const auto* src = static_cast<const uchar*>(bits);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(b.image.scanLine(y), src + row * static_cast<std::size_t>(y), row);
  }
  return static_cast<HBITMAP>(AddObject(std::move(b)));
}

// The context is ignored: every compatible bitmap is a black 32-bit bitmap.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

// bits is cleared first so every failure leaves it null. Only uncompressed DIB_RGB_COLORS bitmaps
// in process memory (no section handle) are made.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || section || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // A zero height is refused, and INT32_MIN because negating it below would overflow.
  if (h.biCompression != BI_RGB || h.biPlanes != 1 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  QImage::Format format;
  switch (h.biBitCount) {
    case 32: format = QImage::Format_RGB32; break;
    case 24: format = QImage::Format_BGR888; break;
    case 8: format = QImage::Format_Indexed8; break;
    default: return nullptr;
  }
  // The size check uses 4 bytes per pixel for every depth, so 24- and 8-bit bitmaps are limited as
  // if they were 32-bit.
  if (!SizeAllowed(width, height, 4)) return nullptr;
  BitmapObject b;
  b.image = QImage(width, height, format);
  if (b.image.isNull()) return nullptr;
  b.image.fill(0);
  // A positive header height means rows lie bottom to top; a negative one means top-down.
  b.bottomUp = h.biHeight > 0;
  b.dibSection = true;
  if (h.biBitCount == 8) {
    // biClrUsed of zero means a full 256-entry palette; otherwise up to 256 entries are read and
    // the rest of the table is padded with black, so every index has a colour.
    const int colours = h.biClrUsed == 0 ? 256 : static_cast<int>(std::min<DWORD>(h.biClrUsed, 256));
    const RGBQUAD* palette = info->bmiColors;
    QVector<QRgb> table;
    table.reserve(256);
    for (int i = 0; i < colours; ++i) {
      const RGBQUAD& q = *(palette + i);
      table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    while (table.size() < 256) table.push_back(qRgb(0, 0, 0));
    b.image.setColorTable(table);
  }
  HBITMAP handle = static_cast<HBITMAP>(AddObject(std::move(b)));
  // The pointer refers to the pixels of the image held in the table, so it stays usable while the
  // object exists and its image is not replaced.
  if (bits) {
    auto bitmap = Find<BitmapObject>(handle);
    *bits = bitmap->image.bits();
  }
  return handle;
}

namespace {

// Copies rows between the bitmap (32 or 24 bits) and a caller buffer laid
// out as the header says. toBitmap chooses the direction.
int CopyDIBRows(HBITMAP bitmap, UINT startRow, UINT rows, void* buffer, const BITMAPINFOHEADER& h, bool toBitmap) {
  // Only 32- or 24-bit uncompressed buffers and 32- or 24-bit bitmaps take part; anything else
  // copies nothing and returns 0.
  auto b = Find<BitmapObject>(bitmap);
  if (!b || !buffer || (h.biBitCount != 32 && h.biBitCount != 24) || h.biCompression != BI_RGB) return 0;
  if (b->BitsPerPixel() == 8) return 0;
  const int width = b->image.width();
  const int height = b->image.height();
  // The header must match the bitmap's width and height in magnitude; its sign picks the buffer's
  // row order.
  if (h.biWidth != width || (h.biHeight != height && h.biHeight != -height)) return 0;
  const bool bufferTopDown = h.biHeight < 0;
  const int bpp = h.biBitCount / 8;
  // Buffer rows are padded to four bytes: 5 pixels at 3 bytes are 15 bytes, stored in 16; at 4
  // bytes no padding occurs.
  const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 3) & ~std::size_t(3);
  // A bottom-up buffer counts rows from the picture's bottom, as the host
  // does; a top-down one from its top. The buffer starts with the first row copied.
  const UINT first = std::min<UINT>(startRow, static_cast<UINT>(height));
  // Rows past the bitmap are dropped: with height 10, startRow 8 and rows 5 only 2 rows are
  // copied, and startRow 12 copies none.
  const UINT count = std::min<UINT>(rows, static_cast<UINT>(height) - first);
  auto* bytes = static_cast<uchar*>(buffer);
  const int imgBpp = b->BitsPerPixel() / 8;
  for (UINT i = 0; i < count; ++i) {
    const int n = static_cast<int>(first + i);
    // For a bottom-up buffer of height 10, buffer row 0 is picture row 9; a bottom-up bitmap
    // stores picture row 9 at image row 0.
    const int pictureRow = bufferTopDown ? n : height - 1 - n;
    const int imageRow = b->bottomUp ? height - 1 - pictureRow : pictureRow;
    uchar* buf = bytes + stride * i;
    uchar* img = b->image.scanLine(imageRow);
    for (int x = 0; x < width; ++x) {
      uchar* bp = buf + x * bpp;
      uchar* ip = img + x * imgBpp;
      if (toBitmap) {
        ip[0] = bp[0];
        ip[1] = bp[1];
        ip[2] = bp[2];
        // Only the first three bytes are converted per pixel; a missing fourth byte is written as
        // 0xFF whichever way the copy goes.
        if (imgBpp == 4) ip[3] = bpp == 4 ? bp[3] : 0xFF;
      } else {
        bp[0] = ip[0];
        bp[1] = ip[1];
        bp[2] = ip[2];
        if (bpp == 4) bp[3] = imgBpp == 4 ? ip[3] : 0xFF;
      }
    }
  }
  return static_cast<int>(count);
}

}  // namespace

// With null bits nothing is copied: the header is filled with the bitmap's size, keeping the
// caller's row order, and the height is returned.
int GetDIBits(HDC, HBITMAP bitmap, UINT startRow, UINT rows, void* bits, BITMAPINFO* info, UINT usage) {
  if (!info || usage != DIB_RGB_COLORS) return 0;
  auto b = Find<BitmapObject>(bitmap);
  if (!b) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits) {
    const bool topDown = h.biHeight < 0;
    h.biWidth = b->image.width();
    h.biHeight = topDown ? -b->image.height() : b->image.height();
    // A zero bit count takes the bitmap's own depth, except that 8-bit bitmaps are described as
    // 32-bit.
    if (h.biBitCount == 0) h.biBitCount = static_cast<WORD>(b->BitsPerPixel() == 8 ? 32 : b->BitsPerPixel());
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((static_cast<std::size_t>(h.biWidth) * h.biBitCount / 8 + 3) & ~std::size_t(3)) *
                                       static_cast<std::size_t>(b->image.height()));
    return b->image.height();
  }
  return CopyDIBRows(bitmap, startRow, rows, bits, h, false);
}

// The same row copy as GetDIBits, from the caller's buffer into the bitmap.
int SetDIBits(HDC, HBITMAP bitmap, UINT startRow, UINT rows, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info || usage != DIB_RGB_COLORS) return 0;
  return CopyDIBRows(bitmap, startRow, rows, const_cast<void*>(bits), info->bmiHeader, true);
}

// Returns the bytes written, at most size, as unpadded rows of width * 4 bytes, top row first.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out) {
  auto b = Find<BitmapObject>(bitmap);
  if (!b || !out || size <= 0) return 0;
  const int height = b->image.height();
  const std::size_t row = static_cast<std::size_t>(b->image.width()) * 4;
  // 32-bit rows are copied raw (alpha byte included); others converted.
  const QImage converted = b->BitsPerPixel() == 32 ? QImage() : b->Opaque().convertToFormat(QImage::Format_RGB32);
  std::size_t done = 0;
  auto* dest = static_cast<uchar*>(out);
  // Stops at the byte budget, possibly inside a row; a bottom-up bitmap is read from its last
  // image row so the output stays top-down.
  for (int y = 0; y < height && done < static_cast<std::size_t>(size); ++y) {
    const uchar* src = converted.isNull() ? b->image.constScanLine(b->bottomUp ? height - 1 - y : y)
                                          : converted.constScanLine(y);
    const std::size_t n = std::min(row, static_cast<std::size_t>(size) - done);
    std::memcpy(dest + done, src, n);
    done += n;
  }
  return static_cast<LONG>(done);
}

// Only 32-bit bitmaps accept raw rows; bits must be top-down rows of width * 4 bytes, and copying
// stops after size bytes, possibly inside a row.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
  auto b = Find<BitmapObject>(bitmap);
  if (!b || !bits || b->BitsPerPixel() != 32) return 0;
  const std::size_t row = static_cast<std::size_t>(b->image.width()) * 4;
  std::size_t done = 0;
  const auto* src = static_cast<const uchar*>(bits);
  for (int y = 0; y < b->image.height() && done < size; ++y) {
    const int imageRow = b->bottomUp ? b->image.height() - 1 - y : y;
    const std::size_t n = std::min<std::size_t>(row, size - done);
    std::memcpy(b->image.scanLine(imageRow), src + done, n);
    done += n;
  }
  return static_cast<LONG>(done);
}

// --- pens, brushes, fonts --------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color) {
  // Styles outside PS_SOLID..PS_INSIDEFRAME give null; a negative width is stored as 0.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  PenObject p;
  p.pen.lopnStyle = static_cast<UINT>(style);
  p.pen.lopnWidth.x = std::max(width, 0);
  p.pen.lopnColor = color;
  return static_cast<HPEN>(AddObject(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  BrushObject b;
  b.brush.lbStyle = BS_SOLID;
  b.brush.lbColor = color;
  return static_cast<HBRUSH>(AddObject(std::move(b)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  BrushObject b;
  b.brush.lbStyle = BS_HATCHED;
  b.brush.lbColor = color;
  b.brush.lbHatch = static_cast<ULONG_PTR>(hatch);
  return static_cast<HBRUSH>(AddObject(std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto source = Find<BitmapObject>(bitmap);
  if (!source) return nullptr;
  BrushObject b;
  b.brush.lbStyle = BS_PATTERN;
  // The trailing copy gives the brush its own pixels, so later changes to the bitmap, or deleting
  // it, leave the brush's pattern as it was.
  b.pattern = source->Opaque().convertToFormat(QImage::Format_RGB32).copy();
  return static_cast<HBRUSH>(AddObject(std::move(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // A null brush is the shared stock object rather than a new one.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // For BS_PATTERN the lbHatch field carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

// The face name is forced to end within LF_FACESIZE, so code reading it as a string stops inside
// the array.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  FontObject f{*font};
  f.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(std::move(f)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
  // Every argument is narrowed into the logical font; the style flags become 0 or 1 and the face
  // name is cut to LF_FACESIZE - 1 characters.
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// --- regions ---------------------------------------------------------------

namespace {

HRGN AddRegion(QRegion region) { return static_cast<HRGN>(AddObject(RegionObject{std::move(region)})); }

// Swapped coordinates are put in order first, and the right and bottom edges stay excluded: (10,
// 10, 0, 0) becomes a 10 x 10 rectangle at the origin.
QRect NormalRect(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  return ToQRect(r);
}

// An empty region is NULLREGION, one rectangle SIMPLEREGION, more COMPLEXREGION.
int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Curved paths become a polygon and then a pixel region with winding fill.
QRegion PathRegion(const QPainterPath& path) {
  return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return AddRegion(QRegion(NormalRect(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return AddRegion(QRegion(NormalRect(left, top, right, bottom), QRegion::Ellipse));
}

// The ellipse width and height are diameters, so half of each is passed as the corner radius.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  const QRect r = NormalRect(left, top, right, bottom);
  QPainterPath path;
  path.addRoundedRect(QRectF(r), ellipseWidth / 2.0, ellipseHeight / 2.0);
  return AddRegion(PathRegion(path));
}

// Fewer than two points, or none given, make no region; fillMode picks winding or alternate
// filling.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 2) return nullptr;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint((points + i)->x, (points + i)->y);
  return AddRegion(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// dest must already exist as a region; its contents are replaced and the result's kind is
// returned.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = Find<RegionObject>(dest);
  auto ra = Find<RegionObject>(a);
  if (!d || !ra) return RGN_ERROR;
  // RGN_COPY reads only a, so b may be null for it.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return RegionKind(d->region);
  }
  auto rb = Find<RegionObject>(b);
  if (!rb) return RGN_ERROR;
  switch (mode) {
    // Each result is computed before being assigned, so dest may be the same region as a or b.
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    default: return RGN_ERROR;
  }
  return RegionKind(d->region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = Find<RegionObject>(region);
  if (!r) return FALSE;
  r->region = QRegion(NormalRect(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = Find<RegionObject>(region);
  if (!r) return RGN_ERROR;
  r->region.translate(dx, dy);
  return RegionKind(r->region);
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = Find<RegionObject>(region);
  // An empty region gives an all-zero box through FromQRect.
  if (!r || !box) return RGN_ERROR;
  *box = FromQRect(r->region.boundingRect());
  return RegionKind(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = Find<RegionObject>(region);
  return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = Find<RegionObject>(region);
  return r && rect && r->region.intersects(ToQRect(*rect)) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Find<RegionObject>(a);
  auto rb = Find<RegionObject>(b);
  return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

// --- wrappers ----------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Refuses when a handle is already held or the new one is null, so a wrapper's Create call returns
// FALSE when the underlying creation failed.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

// Hands ownership back to the caller; the destructor will then leave the object alone.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

// The wrapper forgets the handle even if the table no longer had it, so a second call returns
// FALSE.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  const BOOL done = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return done;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bitmap) {
  return bitmap ? CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                               bitmap->bmBits)
                : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

CSize CBitmap::GetSize() const {
  BITMAP bm;
  return GetBitmap(&bm) ? CSize(bm.bmWidth, bm.bmHeight) : CSize();
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush(*bitmap)) : FALSE;
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

// pointSize is in tenths of a point, stored in lfHeight for CreatePointFontIndirect to convert.
BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
  LOGFONTW lf;
  lf.lfHeight = pointSize;
  if (faceName) std::wcsncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}

// Tenths of a point to pixels at 96 per inch, negated to mean character height: 120 (12 pt) gives
// -MulDiv(120, 96, 720) = -16.
BOOL CFont::CreatePointFontIndirect(const LOGFONTW* font, CDC*) {
  if (!font) return FALSE;
  LOGFONTW lf = *font;
  // lfHeight holds tenths of a point here.
  lf.lfHeight = -MulDiv(font->lfHeight, 96, 720);
  return CreateFontIndirect(&lf);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return Attach(::CreateRoundRectRgn(left, top, right, bottom, ellipseWidth, ellipseHeight));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return Attach(::CreatePolygonRgn(points, count, fillMode));
}
// This wrapper's own region is the destination and must already exist; a null a or b is passed on
// as a null handle.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn(*this, a ? static_cast<HRGN>(*a) : nullptr, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
