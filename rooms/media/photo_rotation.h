#pragma once
// Rotated copies of photos: the source is never changed; each turn is written
// as a new file into the host's default folder, which the room then imports.
// A stereo photo (format 13) is turned view by view, so that the copy is again
// a side-by-side stereo photo.

#include <atomic>

#include "host_sdk/core/types.h"
#include "host_sdk/gdi/image_utils.h"

inline constexpr int kStereoPhotoFormat = 13;

// The first free "<folder><name>(<n>)<extension>" from n = 1; the folder is
// used as a prefix, as the host gives it. The extension is the source's
// unless one (with its dot) is given.
CString NextRotatedPhotoName(const CString& folderPrefix, const CString& source, const CString& extension = CString());
// The stereo layout of a photo turned a quarter: side by side becomes one
// above the other and back. 0, 1 and layouts beyond 5 stay as they are.
int RotatedStereoMode(int mode, BOOL clockwise);
// A side-by-side picture of two W x H views turned view by view: two H x W
// views side by side, the left view still on the left. Null for a dead source
// or an odd width. The caller owns the result.
HBITMAP RotateSideBySideViews(HBITMAP sideBySide, BOOL clockwise);

struct RotatedPhoto {
  CString path;        // empty when nothing was written
  int stereoMode = 1;  // the layout the copy is to be imported with
  // Why nothing was written: the photo could not be read (failure), or it
  // was read and the copy could not be written (notWritten).
  PictureReadFailure failure = PictureReadFailure::kNone;
  bool notWritten = false;
};
// Writes the turned copy of the photo; format 13 keeps its two views side by
// side. A format that cannot be written again (GIF) is written as PNG under a
// ".png" name. The photo is read at its full size, whatever its size (up to a
// bitmap's 1 GB). Nothing is written when the photo cannot be read. With a
// cancel flag, the reading, the turn and the encoding stop soon after it
// turns true (failure kCancelled), and nothing is written.
RotatedPhoto WriteRotatedPhoto(const CString& source, int format, int stereoMode, BOOL clockwise,
                               const CString& folderPrefix, const std::atomic<bool>* cancel = nullptr);
