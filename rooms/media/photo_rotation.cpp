/*
 * Makes a quarter-turned copy of a photo on disk. WriteRotatedPhoto reads and turns the picture,
 * then picks a free output name with NextRotatedPhotoName, saves the copy and reports the stereo
 * layout to import it with. A stereo photo is turned view by view through RotateSideBySideViews;
 * any other photo goes through RotateBitmap. The local Bitmap wrapper frees each intermediate
 * handle on every return path. The cancel flag is checked after the turn and again when a save
 * fails.
 */
#include "rooms/media/photo_rotation.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/gdi/image_utils.h"

namespace {

// Owns a bitmap handle for the length of a call.
class Bitmap {
 public:
  explicit Bitmap(HBITMAP handle = nullptr) : handle_(handle) {}
  ~Bitmap() {
    if (handle_) DeleteObject(handle_);
  }
  // Copying is barred so that each handle is deleted by exactly one owner.
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP get() const { return handle_; }

 private:
  HBITMAP handle_;
};

}  // namespace

CString NextRotatedPhotoName(const CString& folderPrefix, const CString& source, const CString& newExtension) {
  const std::filesystem::path path = ToPath(source);
  const CString stem = FromPath(path.stem());
  const CString extension = newExtension.IsEmpty() ? FromPath(path.extension()) : newExtension;
  // Counts up from 1 with no limit and returns the first name that is absent. With prefix "out/"
  // and source "hill.png" it tries out/hill(1).png, then out/hill(2).png. An error from exists
  // leaves it false, so that name is returned.
  for (int n = 1;; ++n) {
    CString candidate;
    candidate.Format(L"%s%s(%d)%s", folderPrefix.GetString(), stem.GetString(), n, extension.GetString());
    std::error_code ec;
    if (!std::filesystem::exists(ToPath(candidate), ec)) return candidate;
  }
}

int RotatedStereoMode(int mode, BOOL clockwise) {
  switch (mode) {
    // A clockwise step goes 2→4→3→5→2 and a counterclockwise step runs the same cycle backwards,
    // so opposite turns cancel: 2 clockwise is 4, and 4 counterclockwise is 2.
    case 2: return clockwise ? 4 : 5;
    case 3: return clockwise ? 5 : 4;
    case 4: return clockwise ? 3 : 2;
    case 5: return clockwise ? 2 : 3;
    default: return mode;
  }
}

HBITMAP RotateSideBySideViews(HBITMAP sideBySide, BOOL clockwise) {
  const QImage whole = host_sdk::ImageFromBitmap(sideBySide);
  // Both views must be the same width, so an odd width yields null.
  if (whole.isNull() || whole.width() % 2 != 0) return nullptr;
  const int w = whole.width() / 2;
  const int h = whole.height();
  const int angle = clockwise ? 90 : 270;
  // Each W x H view becomes H x W, so the two side by side need 2H x W. A 1600 x 600 picture gives
  // 800 x 600 views, a 1200 x 800 result, and the right view drawn from x = 600.
  QImage result(2 * h, w, QImage::Format_RGB32);
  QPainter painter(&result);
  for (int view = 0; view < 2; ++view) {
    Bitmap half(host_sdk::BitmapFromImage(whole.copy(view * w, 0, w, h)));
    Bitmap turned(RotateBitmap(half.get(), angle));
    if (!turned.get()) return nullptr;
    painter.drawImage(view * h, 0, host_sdk::ImageFromBitmap(turned.get()));
  }
  // The painter releases the image before it is converted to a bitmap.
  painter.end();
  return host_sdk::BitmapFromImage(result);
}

RotatedPhoto WriteRotatedPhoto(const CString& source, int format, int stereoMode, BOOL clockwise,
                               const CString& folderPrefix, const std::atomic<bool>* cancel) {
  RotatedPhoto result;
  HBITMAP turned = nullptr;
  if (format == kStereoPhotoFormat) {
    Bitmap picture(LoadWholePicture(source, &result.failure, cancel));
    if (picture.get()) turned = RotateSideBySideViews(picture.get(), clockwise);
  } else {
    turned = RotateBitmap(source, clockwise ? 90 : 270, &result.failure, cancel);
  }
  // Checked before the handle is wrapped, so here the turned bitmap is deleted by hand; a cancel
  // replaces any failure the read set.
  if (cancel && cancel->load()) {
    if (turned) DeleteObject(turned);
    result.failure = PictureReadFailure::kCancelled;
    return result;
  }
  Bitmap rotated(turned);
  if (!rotated.get()) {
    // A reason the read already gave is kept; only a null with no reason becomes kUnreadable.
    if (result.failure == PictureReadFailure::kNone) result.failure = PictureReadFailure::kUnreadable;
    return result;
  }
  IMAGE_FILE_FORMAT imageFormat = GetImageFormat(source);
  CString extension;
  // A picture that cannot be written in its own format (a GIF) is kept as
  // PNG, and named so: other programs open the file by what its name says.
  if (imageFormat == IMAGE_FORMAT_GIF || imageFormat == IMAGE_FORMAT_UNKNOWN) {
    imageFormat = IMAGE_FORMAT_PNG;
    extension = L".png";
  }
  // An empty extension keeps the source's own.
  const CString output = NextRotatedPhotoName(folderPrefix, source, extension);
  if (!SaveImageFromHBitmap(nullptr, rotated.get(), output, imageFormat, cancel)) {
    // A save that fails during cancellation is reported as cancelled, not as notWritten.
    if (cancel && cancel->load()) {
      result.failure = PictureReadFailure::kCancelled;
      return result;
    }
    result.notWritten = true;
    return result;
  }
  result.path = output;
  // A stereo photo turned view by view is still side by side, so its mode is kept; any other photo
  // has its layout turned.
  result.stereoMode = format == kStereoPhotoFormat ? stereoMode : RotatedStereoMode(stereoMode, clockwise);
  return result;
}
