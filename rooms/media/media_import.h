#pragma once
// The media room's import pieces that stand apart from the room's list: which
// road a file takes by its extension, where a converted raw photo goes, and
// the entity built from what the media engine says of a file, with the checks
// that accept or refuse it.

#include <functional>
#include <memory>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/raw_photo.h"
#include "host_sdk/media/tv_converter.h"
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

// Where imported entities go: the media room (or a test's list).
class IMediaImportTarget {
 public:
  virtual ~IMediaImportTarget() = default;
  // Whether the media name is among the entities already.
  virtual bool IsImported(const CString& mediaName) = 0;
  // The folder keys a new entity gets; ordinaryFile: not a program or
  // segment of a recording (the marker folder may refuse those).
  virtual std::vector<CString> FolderKeysFor(bool ordinaryFile) = 0;
  // Takes the new entity (appended, made the last imported, thumbnail queued).
  virtual void Add(std::unique_ptr<MEDIAENTITY> entity) = 0;
  // The same for a program or segment of a recording, which holds a file
  // reference only when the room's category shows it.
  virtual void AddProgramOrSegment(std::unique_ptr<MEDIAENTITY> entity) { Add(std::move(entity)); }
  // Tells the user why a file was refused, in a message box on the GUI
  // thread; a target that shows nothing (a test's list) may leave it out.
  virtual void ShowMessage(const CString& /*text*/, UINT /*flags*/) {}
  // A notice with a text for the target's owner (kImportNoticeText).
  virtual void Notify(UINT /*message*/, const CString& /*text*/) {}
  // A raw picture the user agreed to convert that could not be, with why;
  // told at once in a message of its own unless the target gathers them.
  virtual void RawPhotoNotConverted(const CString& rawPath, const CString& why);
  // A raw picture converted and its copy imported.
  virtual void RawPhotoConverted(const CString& /*rawPath*/, const CString& /*jpegPath*/) {}
};

// One raw picture that could not be converted, and why.
struct RawConversionFailure {
  CString rawPath;
  CString why;
};
// The one message that names every raw picture of an import that could not be converted.
CString RawConversionFailedMessage(const std::vector<RawConversionFailure>& failures);

// The notice whose text the owner shows in a message box.
inline constexpr UINT kImportNoticeText = 2105;

// What the roads other than the ordinary one need; kept for the room's life.
struct MediaImportServices {
  CString defaultFolder;                          // where converted raw photos go
  const host_sdk::TvConverterLibrary* tvConverter = nullptr;  // null: recordings are refused
  int tvConverterSetting = 0;
  // 3 ask before converting, 0 convert all without asking, 1 convert this and
  // ask again, 2 convert no raw photo any more.
  int rawAnswer = 3;
  // Asks whether to convert (raw path, JPEG path) and returns one of the
  // answers above, or -1 when the question could not be shown (the answer
  // becomes 3 and the photo is skipped); unset: it cannot be shown.
  std::function<int(const CString&, const CString&)> askRawConversion;
  std::unique_ptr<host_sdk::IRawPhotoConverter> rawConverter;
};

// "<name><extension> is copy-protected ..." for the file of a media name.
CString ProtectedFileMessage(const CString& mediaName);
// "Cannot import ..." with the reason (a string id, 0 for none) and the path.
CString ImportFailedMessage(const CString& path, UINT reason);
// The message box flags of that refusal.
inline constexpr UINT kImportFailedBoxFlags = 0x10000;

// Imports one ordinary file (no program or segment road); TRUE when it is
// there afterwards.
BOOL ImportGeneralFile(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                       const CString& displayName, BOOL withScenes, UINT* reason);
// The programs of a transport stream (all, or the one the name carries):
// 1 when any was added (or is there), -1 when it is a stream but none could
// be added, 0 when the file is not a multi-program stream.
int ImportTransportStreamPrograms(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                                  const CString& displayName, BOOL withScenes);
// The import of a file by its road (see MediaImportRoute). A file already
// imported gives TRUE and adds nothing.
BOOL ImportMediaFile(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                     const CString& displayName, BOOL withScenes, MediaImportServices& services, UINT* reason);
