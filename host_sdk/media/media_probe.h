#pragma once
// What the media services need to know about a video, asked of the media
// engine. The media object the rooms hold (the engine's wrapper) answers it;
// tests answer with a table.

#include "host_sdk/core/types.h"

// The engine's container code of a transport stream (which may hold several
// programs).
inline constexpr int MEDIA_FORMAT_TRANSPORT_STREAM = 8;

struct VIDEO_PROBE_INFO {
  int format = 0;  // the engine's container code
  BOOL hasVideo = FALSE;
  int width = 0;  // coded size in pixels
  int height = 0;
  int aspectX = 0;  // display aspect; both 0 when the file gives none
  int aspectY = 0;
};

class IMediaProbe {
 public:
  virtual ~IMediaProbe() = default;
  // Facts of the file at path (for a multi-program stream, of the program
  // given; -1 the first). FALSE when the file cannot be opened.
  virtual BOOL ProbeVideo(const CString& path, int programIndex, VIDEO_PROBE_INFO* info) = 0;
};
