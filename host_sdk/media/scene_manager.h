#pragma once
// The custom scene marks of a video (frame positions where the user or the
// scene detection cut it), kept in a side file beside the video:
// "<video file>.scenes".
//
// The side file is UTF-8 text, one item a line:
//   qv-scenes 1              format and version
//   rate <num>/<den>         the frame rate the positions count in
//   <frame> <value>          one line per mark, in the store's order
//   end <count>              the number of marks, closing the file
// Positions are read back at the project's frame rate (converted when the
// file was written at another; marks that then fall on one frame become one,
// the first in the file's order). Anything else, a cut-off file or one above
// 1 MiB is a broken store: it reads as a failure with a text saying what is
// wrong, and it is never overwritten.

#include <cstdint>
#include <utility>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/media_probe.h"

class SceneManager {
 public:
  // (frame position, the caller's value kept with it)
  using Mark = std::pair<std::int64_t, int>;

  // Opens the store of the video named (a media name or a path; all programs
  // of a stream share one store) and reads it when there is one. The media
  // object of the callers' form is not needed: the marks are all in the file.
  explicit SceneManager(const CString& mediaName, IMediaProbe* media = nullptr);

  // TRUE with the marks (none when the video has no store yet); FALSE when
  // the store is broken or unreadable (GetErrorText says why).
  BOOL GetAllCustomScene(std::vector<Mark>& marks) const;
  // FALSE for a negative position, one that has a mark already, or a broken store.
  BOOL AddCustomScene(std::int64_t frame, int value);
  // FALSE when no mark sits at frame.
  BOOL RemoveScene(std::int64_t frame);
  // Writes the store to a temporary name beside it and renames it into place;
  // with no marks left the side file is removed. FALSE (GetErrorText) when
  // that fails or the store read was broken.
  BOOL WriteToRV();

  const CString& GetErrorText() const { return error_; }
  const CString& GetStorePath() const { return storePath_; }
  // The side file of a video; empty for an empty name.
  static CString StorePathOf(const CString& mediaName);

 private:
  bool Read();

  CString storePath_;
  std::vector<Mark> marks_;
  bool broken_ = false;
  CString error_;
};
