/*
 * 32-bit bitmaps are built in the GDI object table from Qt images and image files, and the helpers
 * here draw, stretch, rotate, save and measure them. Whole JPEG files are decoded with libjpeg in
 * ReadWholeJpeg, which returns through longjmp on errors and on cancellation. Other formats go
 * through QImageReader: LoadWholePicture and the path form of RotateBitmap try the JPEG route
 * first and fall back only when it reports no failure. Saving encodes into a buffer that can stop
 * when a cancel flag is set, then hands the bytes to WriteFileAtomically. CreateDIBSection32 first
 * takes a matching bitmap prepared ahead by PrepareDIBSection32 on the shared background pool,
 * which keeps at most two spare.
 */
#include "host_sdk/gdi/image_utils.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <jpeglib.h>
// After jpeglib.h: the message codes, for the warning of data ending early.
#include <jerror.h>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi_internal.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/storage/settings.h"

using namespace host_sdk::gdi;

namespace {

// The cap on a picture's four-byte-per-pixel buffer, 2^30 bytes.
constexpr qint64 kMaxPictureBytes = qint64(1) << 30;

bool PictureSizeAllowed(int width, int height) {
  // The product is computed in 64 bits so it cannot overflow int. 16384 by 16384 gives exactly
  // 2^30 and is allowed; 20000 by 20000 gives 1.6e9 and is refused.
  return width > 0 && height > 0 && qint64(width) * height * 4 <= kMaxPictureBytes;
}

HBITMAP AddBitmap32(QImage image) {
  BitmapObject b;
  b.image = std::move(image);
  b.dibSection = true;
  return static_cast<HBITMAP>(AddObject(std::move(b)));
}

// The picture's rows top to bottom as 32-bit pixels with their fourth byte as stored.
QImage RawTopDown(const BitmapObject& b) {
  // Bitmaps that are not 32-bit go through Opaque and come out as RGB32. 32-bit bitmaps keep their
  // fourth byte and are flipped when stored bottom-up.
  if (b.BitsPerPixel() != 32) return b.Opaque().convertToFormat(QImage::Format_RGB32);
  // copy() gives the caller pixels separate from the bitmap's own.
  return b.bottomUp ? b.image.mirrored(false, true) : b.image.copy();
}

QString ToQString(const CString& path) {
  // The path goes through its UTF-8 form so non-ASCII names reach Qt intact.
  const std::u8string s = ToPath(path).u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(s.size()));
}

// --- whole JPEG pictures, decoded with libjpeg: the image reader refuses
// anything above its process-wide allocation limit (128 MB), which a photo of
// 54 MP passes; here the bound is the bitmap's own (kMaxPictureBytes).

struct JpegDecode {
  // Everything the error and progress callbacks need is reached through client_data, which points
  // at this struct.
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf back;
  QImage image;
  const std::atomic<bool>* cancel = nullptr;
  bool cancelled = false;
};

// This replaces libjpeg's default exit: control returns to the setjmp in ReadWholeJpeg, which
// destroys the decoder and reports failure.
void OnJpegError(j_common_ptr info) { std::longjmp(static_cast<JpegDecode*>(info->client_data)->back, 1); }
// Library messages are discarded rather than printed.
void OnJpegMessage(j_common_ptr) {}
// Data that ends early (the file, or its data segment at a marker) is read
// on as grey rows with only a warning: a photo cut short is damaged, and a
// header claiming a huge size would otherwise be filled whole with grey.
void OnJpegWarning(j_common_ptr info, int level) {
  // A negative level marks a warning. Only these two warnings end the decode; any other warning
  // lets it continue.
  if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
    OnJpegError(info);
}
// Also called while a progressive file's scans are read at the start.
void OnJpegProgress(j_common_ptr info) {
  // The flag is polled by libjpeg's progress monitor, so cancellation can also interrupt work
  // inside a single library call.
  auto* d = static_cast<JpegDecode*>(info->client_data);
  if (d->cancel && d->cancel->load(std::memory_order_relaxed)) {
    d->cancelled = true;
    std::longjmp(d->back, 1);
  }
}

std::mutex g_rowHookMutex;
// An optional hook called before each decoded row. Each decode copies it under the mutex at the
// start, so changing it mid-decode does not affect a running decode.
std::function<void(const std::atomic<bool>&)> g_rowHook;

// The picture upright, as the image reader's automatic turn leaves it.
QImage Upright(QImage image, QImageIOHandler::Transformations orientation) {
  if (orientation == QImageIOHandler::TransformationNone) return image;
  // In Qt's enum, TransformationRotate270 combines the mirror, flip and rotate-90 bits, so it is
  // matched whole before the bits are applied one by one.
  if (orientation == QImageIOHandler::TransformationRotate270) return image.transformed(QTransform().rotate(270));
  // The remaining combinations mirror and flip first, then add the quarter turn.
  image = std::move(image).mirrored(orientation & QImageIOHandler::TransformationMirror,
                                    orientation & QImageIOHandler::TransformationFlip);
  if (orientation & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
  return image;
}

// True with the whole picture when the file is a JPEG libjpeg decodes to
// RGB; false with failure kNone for a file it leaves to the image reader
// (not a JPEG, CMYK), else false with the reason.
bool ReadWholeJpeg(const CString& path, QImage& out, PictureReadFailure& failure,
                   const std::atomic<bool>* cancel) {
  failure = PictureReadFailure::kNone;
  // The format is sniffed from the file's first bytes, not its extension. A file that is not a
  // JPEG returns false with kNone so the caller tries the image reader.
  if (GetImageFormat(path) != IMAGE_FORMAT_JPEG) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(ToPath(path).c_str(), "rb"), &std::fclose);
  if (!file) {
    failure = PictureReadFailure::kUnreadable;
    return false;
  }
  // On the heap and reached through a pointer set before setjmp: nothing the
  // jump back needs lives in this frame's registers.
  const auto decode = std::make_unique<JpegDecode>();
  // The raw pointer is taken before setjmp, and it is what every later step uses.
  JpegDecode* const d = decode.get();
  d->info.err = jpeg_std_error(&d->errors);
  d->errors.error_exit = OnJpegError;
  d->errors.output_message = OnJpegMessage;
  d->errors.emit_message = OnJpegWarning;
  d->cancel = cancel;
  std::function<void(const std::atomic<bool>&)> rowHook;
  {
    std::lock_guard lock(g_rowHookMutex);
    rowHook = g_rowHook;
  }
  // This flag is handed to the hook when no cancel flag was given, so the hook always receives a
  // valid reference.
  static const std::atomic<bool> kNeverCancelled{false};
  // Every libjpeg error, early end of data, or cancel from the progress monitor lands here. The
  // file is closed by its unique_ptr on return.
  if (setjmp(d->back)) {
    jpeg_destroy_decompress(&d->info);
    failure = d->cancelled ? PictureReadFailure::kCancelled : PictureReadFailure::kUnreadable;
    return false;
  }
  jpeg_create_decompress(&d->info);
  d->info.client_data = d;
  d->progress.progress_monitor = OnJpegProgress;
  d->info.progress = &d->progress;
  jpeg_stdio_src(&d->info, file.get());
  jpeg_read_header(&d->info, TRUE);
  // CMYK and YCCK files return false with kNone, which hands them to the image reader.
  if (d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&d->info);
    return false;
  }
  // The dimensions are clamped before converting to int so huge header values cannot wrap
  // negative; PictureSizeAllowed then rejects them.
  if (!PictureSizeAllowed(static_cast<int>(std::min<JDIMENSION>(d->info.image_width, 1u << 30)),
                          static_cast<int>(std::min<JDIMENSION>(d->info.image_height, 1u << 30)))) {
    jpeg_destroy_decompress(&d->info);
    failure = PictureReadFailure::kTooLarge;
    return false;
  }
  // Blue, green, red, 0xFF: the bytes of a 32-bit DIB pixel.
  d->info.out_color_space = JCS_EXT_BGRA;
  // A null image after this point means the pixel buffer could not be allocated, which is reported
  // as too large.
  jpeg_start_decompress(&d->info);
  d->image = QImage(static_cast<int>(d->info.output_width), static_cast<int>(d->info.output_height),
                    QImage::Format_RGB32);
  if (d->image.isNull()) {
    jpeg_destroy_decompress(&d->info);
    failure = PictureReadFailure::kTooLarge;
    return false;
  }
  // Rows are decoded one at a time straight into the image, so the hook and the cancel flag are
  // checked before every row.
  while (d->info.output_scanline < d->info.output_height) {
    if (rowHook) rowHook(cancel ? *cancel : kNeverCancelled);
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      jpeg_destroy_decompress(&d->info);
      failure = PictureReadFailure::kCancelled;
      return false;
    }
    // Each row targets the next output scanline; jpeg_read_scanlines advances output_scanline.
    JSAMPROW row = d->image.scanLine(static_cast<int>(d->info.output_scanline));
    jpeg_read_scanlines(&d->info, &row, 1);
  }
  jpeg_finish_decompress(&d->info);
  jpeg_destroy_decompress(&d->info);
  file.reset();
  // libjpeg does not apply the EXIF orientation. With auto-transform on, the reader reports the
  // turn it would apply, and Upright applies it to the decoded pixels.
  QImageReader header(ToQString(path));
  header.setAutoTransform(true);
  out = Upright(std::move(d->image), header.transformation());
  if (out.isNull()) {
    failure = PictureReadFailure::kTooLarge;
    return false;
  }
  return true;
}

// A buffer that refuses writes once the flag turns true: the writers give
// up at their next block of bytes, so an encoding stops without waiting for
// the end of the picture.
class CancellableBuffer : public QBuffer {
 public:
  CancellableBuffer(QByteArray* bytes, const std::atomic<bool>* cancel) : QBuffer(bytes), cancel_(cancel) {}

 protected:
  qint64 writeData(const char* data, qint64 length) override {
    // Returning -1 makes the device write fail, which QImageWriter then reports as a failed write.
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) return -1;
    return QBuffer::writeData(data, length);
  }

 private:
  const std::atomic<bool>* cancel_;
};

// The encoded bytes of an image in a Qt format ("png", "jpg", ...); only PNG
// keeps alpha.
bool Encode(const QImage& image, const char* format, int quality, QByteArray& out,
            const std::atomic<bool>* cancel = nullptr) {
  CancellableBuffer buffer(&out, cancel);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // An unknown or unsupported format fails here before anything is encoded.
  if (!writer.canWrite()) return false;
  if (quality >= 0) writer.setQuality(std::clamp(quality, 0, 100));
  // Formats other than PNG are given RGB32, so any alpha is dropped before encoding.
  const QImage toWrite = std::strcmp(format, "png") == 0 ? image : image.convertToFormat(QImage::Format_RGB32);
  // The flag is checked again after writing, because a cancel that arrives after the last block
  // would not make the write itself fail.
  return writer.write(toWrite) && !(cancel && cancel->load());
}

// The Qt format the file extension names, or null.
const char* FormatOfExtension(const CString& path) {
  // Only the text after the last dot counts, compared in lower case: "Photo.JPEG" gives "jpg". A
  // path without a dot gives null.
  if (path.ReverseFind(L'.') < 0) return nullptr;
  CString ext = path.Mid(path.ReverseFind(L'.') + 1);
  ext.MakeLower();
  if (ext == L"png") return "png";
  if (ext == L"jpg" || ext == L"jpeg") return "jpg";
  if (ext == L"bmp") return "bmp";
  return nullptr;
}

BOOL WriteEncoded(const QImage& image, const char* format, const CString& path, int quality,
                  const std::atomic<bool>* cancel = nullptr) {
  QByteArray bytes;
  if (!format || !Encode(image, format, quality, bytes, cancel)) return FALSE;
  std::error_code error;
  // The bytes are written through WriteFileAtomically with owner read and write access and read
  // access for group and others.
  return host_sdk::WriteFileAtomically(ToPath(path), std::string_view(bytes.constData(), bytes.size()), error,
                                       std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read)
             ? TRUE
             : FALSE;
}

// The first bytes of a file (fewer when it is shorter), or nothing when it cannot be read.
std::optional<std::string> ReadFileHead(const std::filesystem::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  // The string is shrunk to the bytes actually read, so a short file gives a shorter string rather
  // than a failure.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

QFont FitFont(HFONT font) {
  if (!font) {
    // A null font falls back to the settings' standard font when settings are available; otherwise
    // the null handle is passed on.
    if (IBasicSetting* settings = GetIBasicSetting()) font = settings->GetStandardFont();
  }
  return MakeQFont(LogFontOf(font));
}

// Sections made ahead on the pool, oldest first, and the sizes being made.
struct SpareSections {
  static constexpr std::size_t kMax = 2;
  std::mutex mutex;
  // Each ready entry pairs a (width, height) with its bitmap. making holds the sizes already
  // queued, so one size is never queued twice.
  std::vector<std::pair<std::pair<int, int>, HBITMAP>> ready;
  std::set<std::pair<int, int>> making;

  // Returns the first bitmap of exactly this size and removes it from the list, handing ownership
  // to the caller. Returns null when none matches.
  HBITMAP Take(int width, int height) {
    std::lock_guard lock(mutex);
    for (auto it = ready.begin(); it != ready.end(); ++it) {
      if (it->first != std::pair(width, height)) continue;
      HBITMAP bitmap = it->second;
      ready.erase(it);
      return bitmap;
    }
    return nullptr;
  }
};

// Never destroyed: the pool may still hand one in while the process ends.
SpareSections& Spares() {
  static auto* spares = new SpareSections;
  return *spares;
}

// A negative biHeight requests a top-down DIB. A non-positive height returns null and clears
// *bits.
HBITMAP MakeDIBSection32(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biBitCount = 32;
  if (height <= 0) {
    if (bits) *bits = nullptr;
    return nullptr;
  }
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits);
}

}  // namespace

HBITMAP CreateDIBSection32(int width, int height, void** bits) {
  if (HBITMAP spare = Spares().Take(width, height)) {
    if (bits) {
      // A spare was made without a bits pointer, so the pointer is taken from the stored image
      // instead.
      auto b = Find<BitmapObject>(spare);
      *bits = b ? b->image.bits() : nullptr;
    }
    return spare;
  }
  return MakeDIBSection32(width, height, bits);
}

void PrepareDIBSection32(int width, int height) {
  // Sizes refused by PictureSizeAllowed are never prepared.
  if (!PictureSizeAllowed(width, height)) return;
  SpareSections& spares = Spares();
  {
    std::lock_guard lock(spares.mutex);
    for (const auto& [size, bitmap] : spares.ready)
      if (size == std::pair(width, height)) return;
    // Nothing is queued when this size is already ready or already being made.
    if (!spares.making.emplace(width, height).second) return;
  }
  // The job holds a reference to the never-destroyed table, so it stays valid however late the job
  // runs.
  host_sdk::BackgroundWork::Shared().Submit(&spares, [&spares, width, height](host_sdk::JobContext&) {
    HBITMAP made = MakeDIBSection32(width, height, nullptr);
    std::lock_guard lock(spares.mutex);
    // The size is cleared from making even when creation failed, so a later call can try again.
    spares.making.erase({width, height});
    if (!made) return;
    spares.ready.emplace_back(std::pair(width, height), made);
    // Beyond two spares the oldest is deleted. Preparing sizes A, B and C in turn leaves B and C.
    if (spares.ready.size() > SpareSections::kMax) {
      DeleteObject(spares.ready.front().second);
      spares.ready.erase(spares.ready.begin());
    }
  });
}

bool DIBSection32Ready(int width, int height) {
  SpareSections& spares = Spares();
  std::lock_guard lock(spares.mutex);
  for (const auto& [size, bitmap] : spares.ready)
    if (size == std::pair(width, height)) return true;
  return false;
}

HBITMAP CopyBitmap(HBITMAP source, int width, int height) {
  auto b = Find<BitmapObject>(source);
  if (!b) return nullptr;
  const QSize own = b->image.size();
  // A width or height of zero or less keeps the source's own dimension.
  if (width <= 0) width = own.width();
  if (height <= 0) height = own.height();
  if (!PictureSizeAllowed(width, height)) return nullptr;
  // At the same size this is a raw copy that keeps the fourth byte. Any other size is scaled from
  // the opaque picture, which loses alpha.
  if (QSize(width, height) == own) return AddBitmap32(RawTopDown(*b));
  const QImage scaled = b->Opaque().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return AddBitmap32(scaled.convertToFormat(QImage::Format_RGB32));
}

HBITMAP CreateColorBoardImage(COLORREF color, int width, int height) {
  if (!PictureSizeAllowed(width, height)) return nullptr;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ToQColor(color));
  return AddBitmap32(std::move(image));
}

HBITMAP StretchImage(HBITMAP source, int width, int height) {
  // Unlike CopyBitmap, this refuses non-positive sizes instead of keeping the source size.
  if (width <= 0 || height <= 0) return nullptr;
  return CopyBitmap(source, width, height);
}

BOOL StretchImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int edgeLeft, int edgeTop,
                  int edgeRight, int edgeBottom) {
  CDC* target = CDC::FromHandle(dc);
  auto b = Find<BitmapObject>(source);
  if (!target || !b || width <= 0 || height <= 0) return FALSE;
  QImage picture = b->Opaque().convertToFormat(QImage::Format_ARGB32);
  // Pixels whose colour is exactly 0xFF00FF, ignoring alpha, become fully transparent; that colour
  // acts as the key.
  for (int row = 0; row < picture.height(); ++row) {
    auto* px = reinterpret_cast<QRgb*>(picture.scanLine(row));
    for (int col = 0; col < picture.width(); ++col)
      if ((px[col] & 0xFFFFFF) == 0xFF00FF) px[col] = 0;
  }
  const int sw = picture.width();
  const int sh = picture.height();
  // Right and bottom may only take what left and top leave, so the two edges never add up to more
  // than the source.
  edgeLeft = std::clamp(edgeLeft, 0, sw);
  edgeRight = std::clamp(edgeRight, 0, sw - edgeLeft);
  edgeTop = std::clamp(edgeTop, 0, sh);
  edgeBottom = std::clamp(edgeBottom, 0, sh - edgeTop);
  // Edges that do not fit the target share it in proportion.
  auto fit = [](int a, int c, int room, int& fa, int& fc) {
    // The zero-sum check prevents division by zero. Example: edges of 10 and 30 squeezed into 20
    // pixels become 5 and 15.
    if (a + c <= room || a + c == 0) {
      fa = a;
      fc = c;
    } else {
      fa = a * room / (a + c);
      fc = room - fa;
    }
  };
  int dl = 0, dr = 0, dt = 0, db = 0;
  fit(edgeLeft, edgeRight, width, dl, dr);
  fit(edgeTop, edgeBottom, height, dt, db);
  // Four cut positions per axis make a 3-by-3 grid. Corners keep their size when they fit, the
  // edges stretch along one axis, and the centre stretches along both.
  const int sx[4] = {0, edgeLeft, sw - edgeRight, sw};
  const int sy[4] = {0, edgeTop, sh - edgeBottom, sh};
  const int dx[4] = {x, x + dl, x + width - dr, x + width};
  const int dy[4] = {y, y + dt, y + height - db, y + height};
  SurfacePainter p(target->Surface());
  if (!p.ok()) return FALSE;
  // Nearest-pixel scaling keeps the transparent key edges hard.
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const QRect from(sx[j], sy[i], sx[j + 1] - sx[j], sy[i + 1] - sy[i]);
      const QRect to(dx[j], dy[i], dx[j + 1] - dx[j], dy[i + 1] - dy[i]);
      // Empty cells, such as zero-width edges or a centre squeezed to nothing, are skipped.
      if (from.isEmpty() || to.isEmpty()) continue;
      p->drawImage(to, picture, from);
    }
  }
  return TRUE;
}

void DrawThumbnailShadow(HDC dc, int x, int y, int width, int height) {
  CDC* target = CDC::FromHandle(dc);
  if (!target || width <= 0 || height <= 0) return;
  SurfacePainter p(target->Surface());
  if (!p.ok()) return;
  const QRect thumbnail(x, y, width, height);
  // Never over the picture itself: everything around it stays drawable.
  QRegion around(thumbnail.adjusted(-kThumbnailShadowSize, -kThumbnailShadowSize, kThumbnailShadowSize,
                                    kThumbnailShadowSize));
  // The clip is the ring around the thumbnail, so the shadow never covers the picture.
  around -= thumbnail;
  p->setClipRegion(around, Qt::IntersectClip);
  p->setPen(Qt::NoPen);
  // Three layers, each one pixel closer: darkest next to the picture.
  const QRect shadow = thumbnail.translated(2, 2);
  // Three translucent rectangles shifted 2 pixels down and right, shrinking from 2 to 0 pixels of
  // growth. The pixels nearest the picture are covered by all three, which makes them darkest.
  for (int grow = 2; grow >= 0; --grow) {
    p->setBrush(QColor(0, 0, 0, 48));
    p->drawRect(shadow.adjusted(-grow, -grow, grow, grow));
  }
}

BOOL BitBltTransparentHBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, COLORREF transparent) {
  CDC* target = CDC::FromHandle(dc);
  // A zero object type means the handle is not a known GDI object.
  if (!target || !GetObjectType(bitmap)) return FALSE;
  CDC memory;
  memory.CreateCompatibleDC(target);
  memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
  return target->TransparentBlt(x, y, width, height, &memory, 0, 0, width, height, transparent);
}

// --- stretching and turning -------------------------------------------------------

BOOL StretchBitImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, int mode) {
  CDC* target = CDC::FromHandle(dc);
  if (!target || !Find<BitmapObject>(source)) return FALSE;
  CDC memory;
  memory.CreateCompatibleDC(target);
  memory.SelectObject(static_cast<HGDIOBJ>(source));
  // kStretchSmooth selects HALFTONE and any other mode selects COLORONCOLOR. The previous mode is
  // restored after the blit.
  const int previous = target->SetStretchBltMode(mode == kStretchSmooth ? HALFTONE : COLORONCOLOR);
  const BOOL done =
      target->StretchBlt(x, y, width, height, &memory, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY);
  target->SetStretchBltMode(previous);
  return done;
}

BOOL StretchBitImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int mode) {
  auto b = Find<BitmapObject>(source);
  if (!b) return FALSE;
  return StretchBitImage(dc, x, y, width, height, source, 0, 0, b->image.width(), b->image.height(), mode);
}

BOOL StretchBltHBitmap(HDC dc, int x, int y, int width, int height, HBITMAP source, DWORD rop) {
  CDC* target = CDC::FromHandle(dc);
  auto b = Find<BitmapObject>(source);
  if (!target || !b) return FALSE;
  CDC memory;
  memory.CreateCompatibleDC(target);
  memory.SelectObject(static_cast<HGDIOBJ>(source));
  return target->StretchBlt(x, y, width, height, &memory, 0, 0, b->image.width(), b->image.height(), rop);
}

HBITMAP RotateBitmap(HBITMAP source, int angle) {
  auto b = Find<BitmapObject>(source);
  if (!b || angle % 90 != 0) return nullptr;
  // Negative and oversized turns are normalised: -90 gives 3 quarters, 450 gives 1.
  const int quarters = ((angle / 90) % 4 + 4) % 4;
  const QImage from = RawTopDown(*b);
  const int w = from.width();
  const int h = from.height();
  // Odd quarter turns swap width and height.
  QImage to(quarters % 2 ? h : w, quarters % 2 ? w : h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const quint32*>(from.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Clockwise: the left column becomes the top row.
      const QPoint p = quarters == 0   ? QPoint(x, y)
                       : quarters == 1 ? QPoint(h - 1 - y, x)
                       : quarters == 2 ? QPoint(w - 1 - x, h - 1 - y)
                                       : QPoint(y, w - 1 - x);
      // Example: with w 4 and h 3, one quarter turn sends source (0,0) to (2,0), the top-right of
      // the 3-wide result.
      reinterpret_cast<quint32*>(to.scanLine(p.y()))[p.x()] = row[x];
    }
  }
  return AddBitmap32(std::move(to));
}

HBITMAP RotateBitmap(const CString& path, int angle, PictureReadFailure* failure, const std::atomic<bool>* cancel) {
  if (failure) *failure = PictureReadFailure::kNone;
  if (angle % 90 != 0) return nullptr;
  PictureReadFailure why = PictureReadFailure::kNone;
  QImage whole;
  if (ReadWholeJpeg(path, whole, why, cancel)) {
    // Turned as a whole image: the bitmap route would copy the picture twice
    // more. A quarter turn of a photo of a camera's size takes a fraction of
    // a second; the cancel is seen before and after it.
    if (cancel && cancel->load()) {
      // The cancel is checked between decoding and turning, because the turn itself cannot be
      // interrupted.
      if (failure) *failure = PictureReadFailure::kCancelled;
      return nullptr;
    }
    QImage turned = whole.transformed(QTransform().rotate(angle));
    // The unturned picture is released before the bitmap is added, lowering peak memory.
    whole = QImage();
    if (turned.isNull()) {
      if (failure) *failure = PictureReadFailure::kTooLarge;
      return nullptr;
    }
    return AddBitmap32(std::move(turned));
  }
  // A JPEG that failed (unreadable, too large or cancelled) is not retried with the image reader.
  if (why != PictureReadFailure::kNone) {
    if (failure) *failure = why;
    return nullptr;
  }
  // Other formats are loaded whole, turned, and the loaded bitmap is deleted.
  HBITMAP loaded = LoadWholePicture(path, failure, cancel);
  if (!loaded) return nullptr;
  HBITMAP turned = RotateBitmap(loaded, angle);
  DeleteObject(loaded);
  return turned;
}

void SetWholePictureRowHook(std::function<void(const std::atomic<bool>& cancel)> hook) {
  std::lock_guard lock(g_rowHookMutex);
  g_rowHook = std::move(hook);
}

void ChangeDisplayCanvasTo16_9(RECT* rect) {
  if (!rect) return;
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  if (w <= 0 || h <= 0) return;
  // The aspect ratios are compared by cross-multiplying in 64 bits. 1000 by 1000 is taller than
  // 16:9, so it keeps height (9000 + 8) / 16 = 563, centred from 218 to 781.
  if (qint64(w) * 9 <= qint64(h) * 16) {
    const int fit = static_cast<int>((qint64(w) * 9 + 8) / 16);
    rect->top += (h - fit) / 2;
    rect->bottom = rect->top + fit;
  } else {
    // Example: 1920 by 800 keeps width (12800 + 4) / 9 = 1422, starting 249 pixels in.
    const int fit = static_cast<int>((qint64(h) * 16 + 4) / 9);
    rect->left += (w - fit) / 2;
    rect->right = rect->left + fit;
  }
}

// --- files ---------------------------------------------------------------------

HBITMAP LTLoadDIBFromFile(const CString& path) {
  // The reader applies the file's stored orientation. The size limit is checked only after the
  // full decode.
  QImageReader reader(ToQString(path));
  reader.setAutoTransform(true);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return nullptr;
  if (!PictureSizeAllowed(image.width(), image.height())) return nullptr;
  return host_sdk::BitmapFromImage(image);
}

HBITMAP LoadWholePicture(const CString& path, PictureReadFailure* failure, const std::atomic<bool>* cancel) {
  if (failure) *failure = PictureReadFailure::kNone;
  PictureReadFailure why = PictureReadFailure::kNone;
  QImage whole;
  if (ReadWholeJpeg(path, whole, why, cancel)) return AddBitmap32(std::move(whole));
  // The image reader is tried only when the JPEG route declined the file. On failure, a readable
  // header that is too big yields kTooLarge; anything else yields kUnreadable.
  if (why == PictureReadFailure::kNone) {
    if (HBITMAP loaded = LTLoadDIBFromFile(path)) return loaded;
    QImageReader reader(ToQString(path));
    const QSize size = reader.size();
    why = size.isValid() && !PictureSizeAllowed(size.width(), size.height()) ? PictureReadFailure::kTooLarge
                                                                            : PictureReadFailure::kUnreadable;
  }
  if (failure) *failure = why;
  return nullptr;
}

BOOL SaveImageFromBuffer(const BYTE* pixels, int width, int height, const CString& path, int quality) {
  if (!pixels || !PictureSizeAllowed(width, height)) return FALSE;
  // The caller's pixels are wrapped without copying, as rows of width * 4 bytes. The buffer must
  // hold width * height * 4 bytes.
  const QImage view(pixels, width, height, width * 4, QImage::Format_ARGB32);
  // The format comes from the path's extension; an unknown extension fails.
  return WriteEncoded(view, FormatOfExtension(path), path, quality);
}

BOOL SaveBITMAPtoFile(HBITMAP bitmap, const CString& path, int quality) {
  const QImage image = host_sdk::ImageFromBitmap(bitmap);
  return image.isNull() ? FALSE : WriteEncoded(image, FormatOfExtension(path), path, quality);
}

IMAGE_FILE_FORMAT GetImageFormat(const CString& path) {
  // Twelve bytes cover the longest signature checked, RIFF followed by WEBP at offset 8.
  const std::optional<std::string> head = ReadFileHead(ToPath(path), 12);
  if (!head) return IMAGE_FORMAT_UNKNOWN;
  const std::string& h = *head;
  auto starts = [&h](std::string_view magic) {
    return h.size() >= magic.size() && h.compare(0, magic.size(), magic) == 0;
  };
  if (starts("\x89PNG\r\n\x1A\n")) return IMAGE_FORMAT_PNG;
  if (starts("\xFF\xD8\xFF")) return IMAGE_FORMAT_JPEG;
  if (starts("GIF87a") || starts("GIF89a")) return IMAGE_FORMAT_GIF;
  // Explicit lengths let the embedded zero bytes be compared.
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return IMAGE_FORMAT_TIFF;
  if (starts("RIFF") && h.size() >= 12 && h.compare(8, 4, "WEBP") == 0) return IMAGE_FORMAT_WEBP;
  // "BM" followed by at least four more bytes counts as BMP.
  if (starts("BM") && h.size() >= 6) return IMAGE_FORMAT_BMP;
  return IMAGE_FORMAT_UNKNOWN;
}

BOOL SaveImageFromHBitmap(HDC, HBITMAP bitmap, const CString& path, IMAGE_FILE_FORMAT format,
                          const std::atomic<bool>* cancel) {
  auto b = Find<BitmapObject>(bitmap);
  if (!b || path.IsEmpty()) return FALSE;
  const char* qtFormat = nullptr;
  // GIF and unknown formats are refused before any pixels are read.
  switch (format) {
    case IMAGE_FORMAT_BMP:
      qtFormat = "bmp";
      break;
    case IMAGE_FORMAT_JPEG:
      qtFormat = "jpg";
      break;
    case IMAGE_FORMAT_PNG:
      qtFormat = "png";
      break;
    case IMAGE_FORMAT_TIFF:
      qtFormat = "tiff";
      break;
    case IMAGE_FORMAT_WEBP:
      qtFormat = "webp";
      break;
    case IMAGE_FORMAT_GIF:
    case IMAGE_FORMAT_UNKNOWN:
      return FALSE;
  }
  bool anyAlpha = false;
  // Alpha is kept only for a 32-bit PNG in which some fourth byte is non-zero. An all-zero fourth
  // byte is treated as no alpha and the file is saved opaque.
  if (format == IMAGE_FORMAT_PNG && b->BitsPerPixel() == 32) {
    const QImage raw = RawTopDown(*b);
    for (int y = 0; y < raw.height() && !anyAlpha; ++y) {
      const auto* row = reinterpret_cast<const quint32*>(raw.constScanLine(y));
      for (int x = 0; x < raw.width() && !anyAlpha; ++x) anyAlpha = (row[x] >> 24) != 0;
    }
  }
  const QImage image =
      anyAlpha ? host_sdk::ImageFromBitmapWithAlpha(bitmap) : host_sdk::ImageFromBitmap(bitmap);
  if (image.isNull()) return FALSE;
  // JPEG is written at quality 95; the other formats use the writer's default.
  return WriteEncoded(image, qtFormat, path, format == IMAGE_FORMAT_JPEG ? 95 : -1, cancel);
}

BOOL GetDIBitsInRGBA(HBITMAP bitmap, BYTE* pixels) {
  auto b = Find<BitmapObject>(bitmap);
  if (!b || !pixels) return FALSE;
  // pixels must hold width * height * 4 bytes. Success requires GetBitmapBits to copy exactly that
  // many.
  const LONG size = static_cast<LONG>(qint64(b->image.width()) * b->image.height() * 4);
  return GetBitmapBits(bitmap, size, pixels) == size ? TRUE : FALSE;
}

// --- text fitting --------------------------------------------------------------

CString StringFitWidth(const CString& text, int width, BOOL ellipsis, HFONT font) {
  CString out;
  StringFitWidth(out, text, width, ellipsis, font);
  return out;
}

// Fits the text into width pixels of the given font (or the settings' font), trimming from the end
// and optionally appending "...".
void StringFitWidth(CString& out, const CString& text, int width, BOOL ellipsis, HFONT font) {
  const QFontMetrics m(FitFont(font));
  const QString q = QString::fromWCharArray(text.GetString(), text.GetLength());
  if (m.horizontalAdvance(q) <= width) {
    out = text;
    return;
  }
  const QString tail = ellipsis ? QStringLiteral("...") : QString();
  // Characters are removed from the end until the text plus tail fits, or nothing of the text is
  // left.
  qsizetype keep = q.size();
  while (keep > 0 && m.horizontalAdvance(q.left(keep) + tail) > width) --keep;
  // When even the tail alone is too wide, dots are chopped next, so the result can be fewer dots
  // or empty.
  QString result = q.left(keep) + tail;
  while (!result.isEmpty() && m.horizontalAdvance(result) > width) result.chop(1);
  out = CString(result.toStdWString());
}

// Returns the font's line height in pixels, the same value DrawText uses per line.
int GetFontHeight(HFONT font) { return QFontMetrics(MakeQFont(LogFontOf(font))).height(); }
