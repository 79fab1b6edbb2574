// The media room's import of one file: the room as the target of the import
// roads, with the engine and the services they need.

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/library_strings.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"

namespace {

// The folder this plug-in was loaded from: the converter library sits beside it.
CString PluginFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) || !info.dli_fname) return CString();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? CString() : FromPath(self.parent_path());
}

class RoomTarget : public IMediaImportTarget {
 public:
  RoomTarget(CMediaRoom& room, std::vector<ENTITY*>& entities, const CString& folder,
             const std::vector<CString>& extraKeys, int tagMode, ENTITY*& lastImported,
             std::function<void(ENTITY*)> queueThumbnail)
      : room_(room),
        entities_(entities),
        folder_(folder),
        extraKeys_(extraKeys),
        tagMode_(tagMode),
        lastImported_(lastImported),
        queueThumbnail_(std::move(queueThumbnail)) {}

  bool IsImported(const CString& mediaName) override { return room_.FindEntityIndexByFile(mediaName, TRUE) >= 0; }
  std::vector<CString> FolderKeysFor(bool ordinaryFile) override {
    std::vector<CString> keys;
    // Ordinary files skip the marker folder once its background import has ended.
    if (!folder_.IsEmpty() && !(ordinaryFile && folder_ == MARKER_FOLDER_KEY && tagMode_ == 2)) {
      keys.push_back(folder_);
    }
    keys.insert(keys.end(), extraKeys_.begin(), extraKeys_.end());
    return keys;
  }
  void Add(std::unique_ptr<MEDIAENTITY> entity) override {
    ENTITY* added = entity.release();
    entities_.push_back(added);
    lastImported_ = added;
    queueThumbnail_(added);
  }

 private:
  CMediaRoom& room_;
  std::vector<ENTITY*>& entities_;
  CString folder_;
  const std::vector<CString>& extraKeys_;
  int tagMode_;
  ENTITY*& lastImported_;
  std::function<void(ENTITY*)> queueThumbnail_;
};

}  // namespace

BOOL CMediaRoom::ImportEntity(const CString& mediaName, const MEDIA_ROOM_ITEM* record, int, CGProgressDlg*, BOOL) {
  m_pLastImported = nullptr;
  ddumpf(L"CMediaRoom::ImportEntity %s", mediaName.GetString());
  if (mediaName.IsEmpty()) return FALSE;
  if (!m_pImportEngine) m_pImportEngine = std::make_unique<MediaObjWrapper>();
  // Imports run on the panel's import worker; the engine answers the caller's thread.
  m_pImportEngine->AdoptByCurrentThread();
  if (!m_pImportServices) {
    m_pImportServices = std::make_unique<MediaImportServices>();
    m_pImportServices->tvConverter = host_sdk::TvConverterLibrary::Get(PluginFolder());
    m_pImportServices->tvConverterSetting = GetIBasicSetting()->GetRecordedTvConverterOption();
  }
  m_pImportServices->defaultFolder = GetDefaultSetting()->GetDefaultFolder();
  m_pImportServices->rawAnswer = m_nRawConvertAnswer;
  RoomTarget target(*this, m_arrEntity, m_strCurrentFolder, m_lstExtraFolderKeys, m_nFolderTagMode, m_pLastImported,
                    [this](ENTITY* entity) { QueueThumbnail(entity); });
  const CString displayName = record ? CString(record->szName) : CString();
  UINT reason = 0;
  const BOOL imported = ImportMediaFile(target, *m_pImportEngine, mediaName, displayName, record != nullptr,
                                        *m_pImportServices, &reason);
  m_nRawConvertAnswer = m_pImportServices->rawAnswer;
  return imported;
}

void CMediaRoom::ImportEntityRecords(MediaRoomItemList* list) {
  if (!list) return;
  const CString savedFolder = m_strCurrentFolder;
  const auto isMedia = [](const MEDIA_ROOM_ITEM* r) {
    return r && r->nKind != MEDIA_ROOM_ITEM::kFolder && r->bImport;
  };
  const auto counted = static_cast<int>(std::count_if(list->begin(), list->end(), isMedia));
  int done = 0;
  for (const MEDIA_ROOM_ITEM* record : *list) {
    if (!isMedia(record)) continue;
    m_lstExtraFolderKeys.clear();
    for (unsigned k = 0; k < record->nFolderKeyCount; ++k) m_lstExtraFolderKeys.emplace_back(record->pFolderKeys[k]);
    ImportEntity(record->szFile, record, 0, nullptr, TRUE);
    m_lstExtraFolderKeys.clear();
    ++done;
    if (m_pfnImportProgress && counted > 0) {
      const int progress = static_cast<int>(static_cast<double>(done) / counted * m_nImportProgressScale);
      m_pfnImportProgress(progress, DecryptMediaName(record->szFile).GetString(), m_nImportProgressContext);
    }
    for (unsigned s = 0; s < record->nSceneCount; ++s) {
      const MEDIA_ROOM_SCENE& scene = record->pScenes[s];
      AddScene(record->szFile, scene.llInPoint, scene.llOutPoint, scene.szName, nullptr);
    }
  }
  DetachPreview();
  m_strCurrentFolder = savedFolder;
  RefreshItems();
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}
