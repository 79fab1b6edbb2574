/*
 * Turns a raw camera picture into a JPEG and answers how much free space a folder has. With
 * QV_HAVE_LIBRAW, LibRawConverter opens, unpacks and processes the picture into an 8-bit RGB
 * memory image and saves it at quality 95. Without LibRaw the factory returns null, so callers
 * must check it. The free-space query is a hook that can be replaced at any time; with no hook
 * set, the Windows call answers.
 */
#include "host_sdk/media/raw_photo.h"

#include <QImage>

#include <filesystem>
#include <mutex>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"

#if defined(QV_HAVE_LIBRAW)
#include <libraw/libraw.h>
#endif

namespace host_sdk {

#if defined(QV_HAVE_LIBRAW)

namespace {

class LibRawConverter : public IRawPhotoConverter {
 public:
  RawExport ExportImage(const CString& rawPath, const CString& jpegPath, BOOL halfSize) override {
    LibRaw raw;
    const std::filesystem::path source = ToPath(rawPath);
    // The decoder knows a raw picture by its header; a file it cannot place
    // (a short text file reads as an input error) is none it can read.
    if (raw.open_file(source.c_str()) != LIBRAW_SUCCESS) return RawExport::kNotRaw;
    // output_bps 8 makes the memory image 8 bits per channel, which the check below expects.
    raw.imgdata.params.half_size = halfSize ? 1 : 0;
    raw.imgdata.params.output_bps = 8;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS) return RawExport::kDamaged;
    int error = 0;
    libraw_processed_image_t* image = raw.dcraw_make_mem_image(&error);
    if (!image) return RawExport::kDamaged;
    // Any image that is not a three-colour 8-bit bitmap stays kDamaged.
    RawExport result = RawExport::kDamaged;
    if (image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8) {
      // QImage wraps LibRaw's buffer without copying it, so it must be saved before
      // dcraw_clear_mem frees that buffer.
      const QImage picture(image->data, image->width, image->height, image->width * 3, QImage::Format_RGB888);
      const std::filesystem::path target = ToPath(jpegPath);
      std::filesystem::path partial = target;
      partial += ".part";
      std::error_code ec;
      bool written = false;
      // The JPEG is written under ".part" and renamed afterwards, so the target name shows only a
      // finished file; a failed save or rename removes the partial file.
      if (picture.save(QString::fromStdString(partial.string()), "JPEG", 95)) {
        std::filesystem::rename(partial, target, ec);
        written = !ec;
      }
      if (!written) std::filesystem::remove(partial, ec);
      result = written ? RawExport::kWritten : RawExport::kNotWritten;
    }
    LibRaw::dcraw_clear_mem(image);
    return result;
  }
};

}  // namespace

std::unique_ptr<IRawPhotoConverter> CreateRawPhotoConverter() { return std::make_unique<LibRawConverter>(); }

#else

std::unique_ptr<IRawPhotoConverter> CreateRawPhotoConverter() { return nullptr; }

#endif

namespace {

std::mutex g_freeSpaceMutex;
FreeSpaceQuery g_freeSpace;

}  // namespace

void SetFreeSpaceQuery(FreeSpaceQuery query) {
  std::lock_guard lock(g_freeSpaceMutex);
  g_freeSpace = std::move(query);
}

BOOL QueryFreeSpace(const CString& folder, ULONGLONG* freeBytes) {
  // The hook is copied under the lock and called outside it, so a slow query never blocks
  // SetFreeSpaceQuery, and a concurrent replacement cannot swap it mid-call.
  FreeSpaceQuery query;
  {
    std::lock_guard lock(g_freeSpaceMutex);
    query = g_freeSpace;
  }
  if (query) return query(folder, freeBytes);
  // Reports the bytes available to the calling user; freeBytes may be null when only success
  // matters.
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(folder.GetString(), &available, nullptr, nullptr)) return FALSE;
  if (freeBytes) *freeBytes = available.QuadPart;
  return TRUE;
}

}  // namespace host_sdk
