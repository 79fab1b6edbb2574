#pragma once
// The media room's import pieces that stand apart from the room's list: which
// road a file takes by its extension, where a converted raw photo goes, and
// the entity built from what the media engine says of a file, with the checks
// that accept or refuse it.

#include <memory>

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

class IMediaObject;

enum class MediaImportRoute {
  kDvdVr,        // ".VRO": by its segments
  kTvRecording,  // ".dvr-ms", ".wtv": through the converter library
  kRawPhoto,     // a camera raw picture: converted to JPEG first
  kGeneral,      // anything else: by its programs when it is a transport stream, else as one file
};
MediaImportRoute GetMediaImportRoute(const CString& path);
// Camera raw extensions (with the dot, any case).
BOOL IsRawImageExtension(const CString& extension);
// "<folder>/<name>.jpg", or "<folder>/<name> (n).jpg" from n = 2 when that
// exists: a conversion never overwrites a JPEG already there.
CString RawPhotoOutputName(const CString& folder, const CString& rawPath);
// The default display name of a path: its file name and extension.
CString DefaultDisplayName(const CString& path);

struct MediaEntitySource {
  CString mediaName;    // kept as the entity's file name
  CString displayName;  // empty: the file name part
  // The folder key a new entity gets; empty for none. Photos imported into a
  // folder also get their aspect class.
  CString folderKey;
  BOOL withScenes = FALSE;  // look for the file's custom scene marks
};

// Loads the file in the engine, checks it and builds the entity; null when
// the engine cannot read it or the host's engine refuses it, with a reason
// in *reason when there is one to tell (string id, 0 for none). The engine
// keeps the file loaded.
std::unique_ptr<MEDIAENTITY> BuildMediaEntity(IMediaObject& engine, const MediaEntitySource& source, UINT* reason);
