#pragma once
// The texts of the file properties dialog: three sections of heading and
// lines, composed from one media item's values. The panel reads the values
// from the selected entity; everything here is plain formatting, so the
// formats can be checked without a dialog.

#include <cstdint>

#include "host_sdk/core/types.h"

struct FilePropertyValues {
  int mediaKind = 0;  // 1 video, 2 photo, 3 audio
  CString path;       // decoded
  CString typeText;   // the format text of line 2812
  std::uint64_t fileSize = 0;
  FILETIME created{};
  BOOL createdKnown = TRUE;

  // Video and audio.
  CString durationText;
  CString codecText;  // video: the codec text; audio: the format text of its subtype
  int videoSubtype = 0;
  int audioSubtype = 0;
  std::int64_t duration100ns = 0;
  std::int64_t videoBitRate = 0;  // bits per second, 0 unknown
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
  int aspectX = 0;
  int aspectY = 0;
  int scanType = 0;
  int variableFrameRate = 0;
  // The sound: of an audio file, or the video's own.
  CString audioTypeText;
  int sampleRate = 0;            // Hz
  std::int64_t audioBitRate = 0;  // bits per second
  int channels = 0;

  // Photo.
  int bitsPerPixel = 0;
  CString exifText;
};

struct FilePropertyTexts {
  CString heading1, text1, heading2, text2, heading3, text3;
};

FilePropertyTexts ComposeFileProperties(const FilePropertyValues& values);

// The pieces, each as the dialog shows it.
// The bit rate of a video: its own value, else from size and duration less
// the sound's share; never negative.
std::uint32_t VideoBitRate(std::int64_t ownBitRate, std::uint64_t fileSize, std::int64_t duration100ns,
                           std::int64_t audioBitRate);
CString FormatVideoBitRate(std::uint32_t bitsPerSecond);
CString FormatFrameRate(double rate);
CString FormatDisplayAspect(int aspectX, int aspectY, int width, int height);
// Local time "YYYY/MM/DD hh:mm AM".
CString FormatCreationTime(const FILETIME& created, BOOL known);
