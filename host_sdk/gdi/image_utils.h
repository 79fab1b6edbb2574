#pragma once
// The host library's picture routines that rooms and dialogs call by name:
// copies, colour boards, nine-part stretching, thumbnail shadows, transparent
// copies, and picture files. Pixel buffers ("pictures") are width x height x 4
// bytes, rows top to bottom, in the byte order of a 32-bit DIB (blue, green,
// red, alpha), so a picture copies byte for byte into a DIB section and back.

#include <atomic>
#include <functional>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/types.h"

// A 32-bit top-down DIB section of the size, all zero; *bits (when given)
// receives its pixel memory. Null for sizes of 0 or above 2^30 bytes.
HBITMAP CreateDIBSection32(int width, int height, void** bits = nullptr);
// Makes one such section of the size on the pool, for the next
// CreateDIBSection32 of that size to take: a large picture's fresh memory
// costs more to touch than anything drawn on it. A few are kept at most.
void PrepareDIBSection32(int width, int height);
// A section of the size made ahead waits to be taken.
bool DIBSection32Ready(int width, int height);

// A new 32-bit bitmap holding the source scaled (smoothly) to width x height;
// 0 for either keeps the source's size. Null for a dead source. The caller owns it.
HBITMAP CopyBitmap(HBITMAP source, int width = 0, int height = 0);
// A new width x height bitmap of one colour.
HBITMAP CreateColorBoardImage(COLORREF color, int width, int height);

// A new bitmap of the source resized to width x height (smooth); the caller owns it.
HBITMAP StretchImage(HBITMAP source, int width, int height);
// Draws the source as a nine-part image into (x, y, width, height): corners
// keep their size, edges stretch along one axis, the centre both ways.
// Magenta (0xFF00FF) pixels are transparent, so a frame image leaves the
// inside as it was. Edges wider than half the target shrink to fit.
BOOL StretchImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int edgeLeft, int edgeTop,
                  int edgeRight, int edgeBottom);
inline BOOL StretchImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int edge) {
  return StretchImage(dc, x, y, width, height, source, edge, edge, edge, edge);
}

// A soft shadow below and to the right of the rectangle (x, y, width,
// height), outside it; the rectangle itself is left alone.
inline constexpr int kThumbnailShadowSize = 4;
void DrawThumbnailShadow(HDC dc, int x, int y, int width, int height);

// Copies width x height pixels of the bitmap, from its top-left corner, to
// (x, y), leaving out the pixels of the transparent colour.
BOOL BitBltTransparentHBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, COLORREF transparent);

// --- stretching and turning
// Stretch modes of StretchBitImage.
inline constexpr int kStretchNearest = 0;  // nearest pixels: hard edges
inline constexpr int kStretchSmooth = 1;   // filtered
// Draws the part (sourceX, sourceY, sourceWidth, sourceHeight) of the bitmap
// into (x, y, width, height) of the context, copying (alpha ignored). FALSE for
// a dead bitmap or context.
BOOL StretchBitImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, int mode);
// The whole bitmap.
BOOL StretchBitImage(HDC dc, int x, int y, int width, int height, HBITMAP source, int mode);
// The whole bitmap into (x, y, width, height) with a raster operation
// (SRCCOPY, NOTSRCCOPY, ...), in the context's own stretch mode.
BOOL StretchBltHBitmap(HDC dc, int x, int y, int width, int height, HBITMAP source, DWORD rop);
// A new bitmap of the source turned clockwise by angle degrees, a multiple of
// 90 (negative turns the other way). Pixels move whole, fourth byte included.
// Null for other angles or a dead source. The caller owns it.
HBITMAP RotateBitmap(HBITMAP source, int angle);
// Why a picture file could not be read whole.
enum class PictureReadFailure {
  kNone,
  kUnreadable,  // missing, not a picture, or its data cannot be decoded or ends early
  kTooLarge,    // more pixels than a 32-bit bitmap may hold (1 GB)
  kCancelled,   // the caller's cancel flag turned true during the read
};
// The picture of a file at its full size, as a program that changes it whole
// (a turn) needs it. A JPEG is read past the image reader's allocation limit
// (128 MB, enough for 32 MP), up to the 1 GB a bitmap may hold, so photos of
// any size a camera makes read; other formats as LTLoadDIBFromFile reads them.
// Null when it cannot be read; *failure (when given) says why. A JPEG whose
// data ends before its last row is damaged, not read with grey rows. With a
// cancel flag, a JPEG's read stops soon after the flag turns true (between
// rows), as kCancelled: a job reading a picture of a camera's size can be
// waited for when its owner goes.
HBITMAP LoadWholePicture(const CString& path, PictureReadFailure* failure = nullptr,
                         const std::atomic<bool>* cancel = nullptr);
// The picture of a file (as LoadWholePicture reads it) turned; null when the
// file cannot be read, *failure (when given) saying why. The cancel flag
// stops the read and the turn (between bands of rows) alike.
HBITMAP RotateBitmap(const CString& path, int angle, PictureReadFailure* failure = nullptr,
                     const std::atomic<bool>* cancel = nullptr);
// Called on the reading thread before each row of a JPEG read whole, with
// the read's cancel flag (one never set when it has none); empty removes it.
// Tests hold a read there.
void SetWholePictureRowHook(std::function<void(const std::atomic<bool>& cancel)> hook);

// The largest 16:9 rectangle centred in the rectangle: a 4:3 poster keeps its
// width and loses height, a wider one the other way round. An empty one stays.
void ChangeDisplayCanvasTo16_9(RECT* rect);

// --- picture files
// A 32-bit top-down DIB of the picture in the file (any format Qt reads:
// PNG, JPEG, BMP, GIF, ICO); null when it cannot be read.
HBITMAP LTLoadDIBFromFile(const CString& path);
// Writes a picture as the file's extension says (".png", ".jpg"/".jpeg" with
// the quality 0-100, ".bmp"); written to a temporary name and renamed.
BOOL SaveImageFromBuffer(const BYTE* pixels, int width, int height, const CString& path, int quality);
BOOL SaveBITMAPtoFile(HBITMAP bitmap, const CString& path, int quality = 90);

// Picture file formats, told by a file's first bytes.
enum IMAGE_FILE_FORMAT {
  IMAGE_FORMAT_UNKNOWN = 0,
  IMAGE_FORMAT_BMP,
  IMAGE_FORMAT_JPEG,
  IMAGE_FORMAT_PNG,
  IMAGE_FORMAT_GIF,
  IMAGE_FORMAT_TIFF,
  IMAGE_FORMAT_WEBP,
};
// The format of the picture in the file by its content, whatever its name
// says; IMAGE_FORMAT_UNKNOWN for a missing or unrecognised file.
IMAGE_FILE_FORMAT GetImageFormat(const CString& path);
// Writes the bitmap in the format (not by the name's extension): BMP, JPEG
// (quality 95), PNG, and TIFF or WebP where Qt has a writer for them; a GIF or
// an unknown format gives FALSE. The fourth byte is kept as alpha in PNG
// unless it is zero throughout (a DIB nobody gave alpha). Written to a
// temporary name and renamed, so a failure leaves an existing file as it was.
// The context is not needed here and may be null. With a cancel flag, the
// encoding stops soon after it turns true, FALSE, and nothing is written.
BOOL SaveImageFromHBitmap(HDC dc, HBITMAP bitmap, const CString& path, IMAGE_FILE_FORMAT format,
                          const std::atomic<bool>* cancel = nullptr);
// Copies the bitmap's pixels into a picture of its size; FALSE for a dead handle.
BOOL GetDIBitsInRGBA(HBITMAP bitmap, BYTE* pixels);

// --- text fitting
// The text, shortened from the end until it fits width pixels in the font
// (the host's standard font when null, else DEFAULT_GUI_FONT); with ellipsis
// the shortened text ends in "...". A text that fits comes back unchanged.
CString StringFitWidth(const CString& text, int width, BOOL ellipsis = TRUE, HFONT font = nullptr);
void StringFitWidth(CString& out, const CString& text, int width, BOOL ellipsis, HFONT font = nullptr);
// Ascent plus descent of the font in pixels (DEFAULT_GUI_FONT when null).
int GetFontHeight(HFONT font);
