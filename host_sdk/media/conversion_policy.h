#pragma once
// Which videos get a shadow file (a lighter copy for smooth editing) or a
// stream index, and where those files live.
//
// Both live in the application-data folder, under "MediaCache/Shadow/" and
// "MediaCache/Splitter/", named after the source file, its program index, its
// size and its modification time: a source that changes gets new ones, and a
// file there is complete, because it only appears there by a rename.

#include "host_sdk/core/types.h"
#include "host_sdk/media/media_probe.h"

class ConversionPolicy {
 public:
  // HD (at least 1280 x 720 coded pixels) shown wide: a display aspect within
  // 3 % of 16:9, taken from aspectX:aspectY when both are given, else from
  // the coded size.
  static BOOL CheckHDCriterionAndAspectRatio(int width, int height, int aspectX, int aspectY);
  // A video (of the program the media name carries) meeting the criterion
  // above; FALSE without a media object or when it cannot open the file.
  static BOOL IsHDVideoFile(const CString& mediaName, IMediaProbe* media);
  // An HD video whose shadow file is not ready yet.
  static BOOL IsConversionNeeded(const CString& mediaName, IMediaProbe* media);
  // A transport stream whose index has not been built yet.
  static BOOL IsStreamParseNeeded(const CString& mediaName, IMediaProbe* media);

  // Where the stream index of the file goes; creates the folder. Empty when
  // the file does not exist.
  static CString GenerateSplitterPath(const CString& mediaName);
  // Where the shadow file of the file (and program) goes; empty when the file
  // does not exist.
  static CString GetShadowFilePath(const CString& mediaName);
  static BOOL IsShadowFileReady(const CString& mediaName);
};
