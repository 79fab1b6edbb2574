// The media room's DVD-VR recordings: their import by segments, one
// segment's entity, and the question the context menu asks of them.

#include "host_sdk/media/media_name.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"
#include "rooms/media/media_vro_import.h"

BOOL CMediaRoom::ImportVroFile(const wchar_t* file, const wchar_t* displayName, int reserved, CGProgressDlg* progress,
                               BOOL withScenes) {
  if (!file || !*file) return FALSE;
  // The import takes a ".VRO" by its segments; any other file is not for this road.
  if (GetMediaImportRoute(DecryptMediaName(file)) != MediaImportRoute::kDvdVr) return FALSE;
  return ImportEntity(file, displayName, reserved, progress, withScenes);
}

MEDIAENTITY* CMediaRoom::CreateVroSegmentEntity(const wchar_t* file, const wchar_t* displayName,
                                                const VRO_CACHE_INFO* info, std::int64_t baseFrame, const wchar_t*) {
  if (!file || !*file || !info) return nullptr;
  MediaEntitySource source;
  source.mediaName = file;
  source.displayName = displayName ? CString(displayName) : CString();
  // Any thread may build an entity: the file is read with an object of the calling thread.
  std::unique_ptr<IMediaObject> engine = MakeMediaObject();
  std::unique_ptr<MEDIAENTITY> entity = BuildVroSegmentEntity(*engine, source, *info, baseFrame, nullptr);
  if (!entity) return nullptr;
  if (!m_strCurrentFolder.IsEmpty()) entity->AddFolderKey(m_strCurrentFolder);
  AttachEntity(entity.get());
  return entity.release();
}

bool CMediaRoom::IsMultiSegmentDvdVr(const MEDIAENTITY* entity) {
  if (!entity || !IsDvdVrEntity(*entity) || !m_pmoMediaClip) return false;
  if (m_pmoMediaClip->LoadClip(DecryptMediaName(entity->m_strFileName)) < 0) return false;
  const int segments = m_pmoMediaClip->GetVROSegmentNum();
  m_pmoMediaClip->Unload();
  return segments >= 2;
}
