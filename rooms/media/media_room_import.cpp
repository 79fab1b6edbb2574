// The media room's import of one file: the room as the target of the import
// roads, with the engine and the services they need.

#include <dlfcn.h>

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
  RoomTarget(CMediaRoom& room, std::vector<ENTITY*>& entities, const CString& folder, int tagMode,
             ENTITY*& lastImported, std::function<void(ENTITY*)> queueThumbnail)
      : room_(room),
        entities_(entities),
        folder_(folder),
        tagMode_(tagMode),
        lastImported_(lastImported),
        queueThumbnail_(std::move(queueThumbnail)) {}

  bool IsImported(const CString& mediaName) override { return room_.FindEntityIndexByFile(mediaName, TRUE) >= 0; }
  std::vector<CString> FolderKeysFor(bool ordinaryFile) override {
    if (folder_.IsEmpty()) return {};
    // Ordinary files skip the marker folder once its background import has ended.
    if (ordinaryFile && folder_ == MARKER_FOLDER_KEY && tagMode_ == 2) return {};
    return {folder_};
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
  RoomTarget target(*this, m_arrEntity, m_strCurrentFolder, m_nFolderTagMode, m_pLastImported,
                    [this](ENTITY* entity) { QueueThumbnail(entity); });
  const CString displayName = record ? CString(record->szName) : CString();
  UINT reason = 0;
  const BOOL imported = ImportMediaFile(target, *m_pImportEngine, mediaName, displayName, record != nullptr,
                                        *m_pImportServices, &reason);
  m_nRawConvertAnswer = m_pImportServices->rawAnswer;
  return imported;
}
