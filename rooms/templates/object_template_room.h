#pragma once
// CObjectTemplateRoom: what the particle room and the picture-in-picture
// object room share. Both read template packages from disk with a
// CTemplateListReader on a loading thread of their own, show the panel's
// loading page until it is done, translate category and template names
// through "PiPObject.xml", add the community item and show community
// statistics in their tool tips.
//
// Threads: the loading thread only reads files: it stages the entities it
// made (under m_csStaged) and sets m_bLoaded. Everything that touches the
// room (entities, categories, folders, thumbnails, the thumbnail worker and
// its timer) happens on the GUI thread, in the loading check that timer 3
// runs every 50 ms until the thread is done.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <vector>

#include "library_frame/loading_page.h"
#include "rooms/templates/template_info_source.h"
#include "rooms/templates/template_list_reader.h"
#include "rooms/templates/virtual_template_room.h"

class CObjectTemplateRoom : public CVirtualTemplateRoom {
 public:
  // The tip of a template without a key asks for this one.
  static constexpr wchar_t kFallbackTipKey[] = L"982EE9CD-88ED-47A8-B073-9D7F95CE6DDF";

  CObjectTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id, int readerKind);
  ~CObjectTemplateRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved) override;
  BOOL DestroyWindow() override;

  void OnRoomShown() override;
  void InitSortCallbacks() override;
  // Until the load is done: the loading page (the load's finish refreshes
  // again); then the templates join the room and the filter runs.
  LRESULT RefreshItems() override;
  int CreateThumbnail(ENTITY* entity) override;
  int GetRoomType() override { return ROOM_KIND_TEMPLATE_OBJECT; }

  HRESULT AddTemplateFolder(const CString& folder) override;
  CString GetTemplateFolder(ENTITY* entity) override;
  // Deletes the folder only when it lies directly under one of the room's template roots.
  BOOL DeleteTemplateFiles(ENTITY* entity, BOOL deleteFiles) override;
  void PaintTemplateThumbnail(CDC& dc, ENTITY* entity, const CRect& rect) override;

  // The load is a job of the background-work pool, started once.
  void StartLoadThread() override;
  // Cancels the load and waits until none of it runs.
  void StopLoadThread();
  // Waits until the load's work has ended (tests, shutdown, a first showing).
  void WaitForLoadThread();
  BOOL IsLoaded() const { return m_bLoaded.load(std::memory_order_acquire) ? TRUE : FALSE; }
  CLibraryLoadingPage* GetLoadingPage() const { return m_pLoadingPage.get(); }
  const std::map<CString, CString>& GetTranslations() const { return m_mapTranslation; }
  CTemplateListReader* GetListReader() const { return m_pListReader.get(); }

  static int CompareByName(ENTITY* a, ENTITY* b, CLibListCtrl* list);
  static int CompareByCategory(ENTITY* a, ENTITY* b, CLibListCtrl* list);

 protected:
  bool TemplatePathHolds(const ENTITY* entity, const CString& text) const override;
  // A template without a key shows the statistics of the fallback key.
  CString TipKeyOf(const BASE_TEMPLATE_ENTITY* item) const override;
  ItemMenu GetItemMenu() const override;
  void PrepareItemMenu(CGMenu& menu) override;
  // The list redraws when a tip comes for an item it lost.
  void OnTipWithoutItem() override { RedrawAllItems(); }
  // The picture-in-picture room lists its drawings first and files them in their own group.
  virtual bool HasDrawings() const { return false; }
  // The particle room reads a second template of a folder from "TitleTemplate2.xml".
  virtual bool ReadsSecondList() const { return false; }

  // Reads the templates of one folder without touching the room (any thread).
  HRESULT ReadTemplateFolder(const CString& folder, std::vector<PIPOBJECT_ENTITY*>& entities);
  // The folder of the template's list file, which its script may lie below.
  CString TemplateFolderOf(const PIPOBJECT_ENTITY* entity) const;
  // Takes one entity into the room (GUI thread).
  HRESULT AddTemplateEntity(PIPOBJECT_ENTITY* entity);
  void AddCommunityPackItem();
  // The staged templates join the room, once, after the loading thread ended.
  void TakeLoadedTemplates();
  void LoadTemplateRoots();
  void LoadTemplateRoot(CTemplateListReader& reader, const CString& root);

  int m_nReaderKind;
  std::atomic<bool> m_bLoaded{false};
  std::atomic<bool> m_bStopLoad{false};
  std::unique_ptr<CLibraryLoadingPage> m_pLoadingPage;
  std::unique_ptr<CTemplateListReader> m_pListReader;
  CString m_strMuiObjectTemplateName;
  CString m_strMuiTitleTemplateName;
  std::map<CString, CString> m_mapTranslation;  // GUI thread, taken from the loader's
  HBITMAP m_hDefaultIcon = nullptr;             // the skin's picture
  // The load's job: started, and its work ended (guarded by m_csStaged).
  bool m_bLoadStarted = false;
  bool m_bLoadWorkEnded = false;
  std::condition_variable_any m_loadEnded;
  CCriticalSection m_csStaged;
  std::vector<PIPOBJECT_ENTITY*> m_arrStaged;         // m_csStaged; owned until taken
  std::map<CString, CString> m_mapStagedTranslation;  // m_csStaged
  bool m_bTaken = false;                              // GUI thread
  // Each template's own folder: where its list file lies (GUI thread).
  std::map<const ENTITY*, CString> m_mapTemplateFolder;
  std::map<const ENTITY*, CString> m_mapStagedFolder;  // m_csStaged
};
