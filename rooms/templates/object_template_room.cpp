/*
 * Lists object and title templates read from the template roots, with a few special items ranked
 * ahead of them. A background job reads the language maps and every root's sub-folders into staged
 * entities under m_csStaged; the GUI thread takes them over only when RefreshItems finds the room
 * loaded, and until then it shows a loading page that the job's completion callback refreshes
 * away. Taking the load applies the translations, orders the categories, adds the community pack
 * item and starts the thumbnail thread. AddTemplateFolder adds one folder directly on the GUI
 * thread. Template files are deleted only for folders lying directly under a template root.
 */
#include "rooms/templates/object_template_room.h"

#include <algorithm>
#include <filesystem>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/lib_tool_tip.h"

namespace fs = std::filesystem;

namespace {

// Null for any entity that is not a PIPOBJECT_ENTITY.
PIPOBJECT_ENTITY* Object(ENTITY* entity) { return dynamic_cast<PIPOBJECT_ENTITY*>(entity); }

// Special items sort before the templates: the pack item, then the community item.
int Rank(const ENTITY* entity, int packKind) {
  if (entity->m_nRoomKind == packKind) return 0;
  if (entity->m_nRoomKind == CVirtualTemplateRoom::kCommunityItemKind) return 1;
  return 2;
}

bool IsObjectTemplate(const ENTITY* entity) {
  // Both the kind and the dynamic type must match; CompareByCategory's static_cast relies on this
  // check.
  return entity && entity->m_nRoomKind == ROOM_KIND_TEMPLATE_OBJECT &&
         dynamic_cast<const BASE_TEMPLATE_ENTITY*>(entity);
}

// Turns "C:\T\x\..\a\" into "C:/T/x/../a" and then into "C:/T/a". The trailing slash is trimmed so
// that filename() names the last folder instead of being empty.
fs::path Normalised(CString folder) {
  folder.Replace(L'\\', L'/');
  folder.TrimRight(L'/');
  return ToPath(folder).lexically_normal();
}

}  // namespace

CObjectTemplateRoom::CObjectTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id,
                                         int readerKind)
    : CVirtualTemplateRoom(parent, layout, rect, id), m_nReaderKind(readerKind) {
  m_strPackIcon = L"IDC_STATIC_POU_PIP";
  m_strPackIcon16x9 = L"IDC_STATIC_POU_PIP_16_9";
  m_nCategory = 0;
  m_nViewMode = 0;
  m_nSortColumn = 0;
  EnableHoverTip(TRUE);
  // The upload preset falls back to FALSE when the setting cannot be loaded.
  if (!m_regUploadPreset.Load()) m_regUploadPreset = FALSE;
}

CObjectTemplateRoom::~CObjectTemplateRoom() { DestroyWindow(); }

BOOL CObjectTemplateRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                                 CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CVirtualTemplateRoom::Create(className, windowName, style, rect, parent, id, secondId, layout,
                                    reserved))
    return FALSE;
  m_pList->EnableFadeIn(FALSE);
  SetUpList(200, IDS_TEMPLATE_COL_CATEGORY, 95);
  RECT copy = rect;
  ResizeRoom(&copy);
  if (CTessellor* skin = GetLayout()) m_hDefaultIcon = skin->LoadImageTag(L"IDC_STATIC_MEDIA_ICON");
  // ReadTemplateFolder tries these language-specific list names before the fixed ones.
  m_strMuiObjectTemplateName = GetMUIPiPObjTemplateName();
  m_strMuiTitleTemplateName = GetMUITitleTemplateName();
  // Entities already present are dropped and the categories rebuilt.
  if (!m_arrEntity.empty()) {
    DeleteAllEntities();
    InitCategories();
  }
  // Made once and used on the GUI thread only; the loading code makes readers of its own.
  if (!m_pListReader) m_pListReader = std::make_unique<CTemplateListReader>(m_nReaderKind);
  return TRUE;
}

BOOL CObjectTemplateRoom::DestroyWindow() {
  // The loading page, the thumbnail work and the load job end first. After that, the staged
  // entities nobody took are freed under the same lock the job appended them with.
  m_pLoadingPage.reset();
  EndThumbnailWork();
  StopLoadThread();
  {
    CAutoLock lock(m_csStaged);
    for (PIPOBJECT_ENTITY* entity : m_arrStaged) delete entity;
    m_arrStaged.clear();
    m_mapStagedFolder.clear();
  }
  m_pListReader.reset();
  DeleteAllEntities();
  m_mapTemplateFolder.clear();
  m_hDefaultIcon = nullptr;
  return CVirtualTemplateRoom::DestroyWindow();
}

// ---------------------------------------------------------------------------
// Loading

void CObjectTemplateRoom::StartLoadThread() {
  // A second call does nothing, so at most one load job is submitted per room.
  if (m_bLoadStarted) return;
  m_bLoadStarted = true;
  m_bStopLoad.store(false);
  host_sdk::BackgroundWork::Shared().Submit(
      this,
      [this](host_sdk::JobContext&) {
        std::map<CString, CString> translations;
        // The maps are read off the GUI thread and handed over under the lock; TakeLoadedTemplates
        // later moves them into m_mapTranslation.
        CTemplateListReader::LoadLanguageMaps(translations);
        {
          CAutoLock lock(m_csStaged);
          m_mapStagedTranslation = std::move(translations);
        }
        LoadTemplateRoots();
        CAutoLock lock(m_csStaged);
        // Set under the lock WaitForLoadThread waits with, so that waiter cannot miss the
        // notification.
        m_bLoadWorkEnded = true;
        m_loadEnded.notify_all();
      },
      [this](bool cancelled) {
        // Nothing is marked loaded after a cancel or a stop request.
        if (cancelled || m_bStopLoad.load()) return;
        m_bLoaded.store(true, std::memory_order_release);
        // A showing that found the load running waits on the loading page.
        if (m_pLoadingPage) RefreshItems();
      });
}

void CObjectTemplateRoom::StopLoadThread() {
  // The loops check this flag between folders; CancelOwner withdraws the job itself.
  m_bStopLoad.store(true);
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
}

void CObjectTemplateRoom::WaitForLoadThread() {
  if (!m_bLoadStarted) return;
  {
    std::unique_lock<CCriticalSection> lock(m_csStaged);
    // Returns once the job's body has ended or a stop was requested. In the second case m_bLoaded
    // stays unset.
    m_loadEnded.wait(lock, [this] { return m_bLoadWorkEnded || m_bStopLoad.load(); });
  }
  if (!m_bStopLoad.load()) m_bLoaded.store(true, std::memory_order_release);
}

void CObjectTemplateRoom::LoadTemplateRoots() {
  // A reader of its own: the room's reader belongs to the GUI thread.
  CTemplateListReader reader(m_nReaderKind);
  CStringArray roots;
  reader.CollectTemplateFolders(roots);
  for (const CString& root : roots) {
    // A stop is checked between roots, so the root being read is finished first.
    if (m_bStopLoad.load()) return;
    LoadTemplateRoot(reader, root);
  }
}

void CObjectTemplateRoom::LoadTemplateRoot(CTemplateListReader& reader, const CString& root) {
  // Calling NextSubFolder again with the same pattern yields the next sub-folder, until it returns
  // an empty string.
  for (CString folder = reader.NextSubFolder(root + L"*"); !folder.IsEmpty();
       folder = reader.NextSubFolder(root + L"*")) {
    if (m_bStopLoad.load()) {
      // The open find is closed before an early return.
      reader.CloseFind();
      return;
    }
    std::vector<PIPOBJECT_ENTITY*> found;
    ReadTemplateFolder(folder, found);
    // Reading happens without the lock; the lock is held only to append the entities and record
    // each one's folder.
    CAutoLock lock(m_csStaged);
    m_arrStaged.insert(m_arrStaged.end(), found.begin(), found.end());
    for (const PIPOBJECT_ENTITY* entity : found) m_mapStagedFolder[entity] = folder;
  }
}

HRESULT CObjectTemplateRoom::ReadTemplateFolder(const CString& folder,
                                                std::vector<PIPOBJECT_ENTITY*>& entities) {
  if (m_bStopLoad.load()) return S_OK;
  CString list;
  // The first existing list file wins, in this order: the language-specific object list, the
  // language-specific title list, the title list file, then the object list file. Empty names are
  // skipped. The folder must already end in a slash, since the names are appended directly.
  for (const CString& name : {m_strMuiObjectTemplateName, m_strMuiTitleTemplateName,
                              CString(TITLE_TEMPLATE_LIST_FILE), CString(OBJECT_TEMPLATE_LIST_FILE)})
    if (!name.IsEmpty() && PathFileExists(folder + name)) {
      list = folder + name;
      break;
    }
  if (list.IsEmpty()) return E_FAIL;
  CTemplateListReader reader(m_nReaderKind);
  PIPOBJECT_ENTITY* entity = reader.LoadTemplateFile(list);
  if (entity) entities.push_back(entity);
  // The second list is read only when ReadsSecondList allows it, and its entity is kept even if
  // the first list failed to load.
  if (ReadsSecondList() && PathFileExists(folder + L"TitleTemplate2.xml"))
    if (PIPOBJECT_ENTITY* second = reader.LoadTemplateFile(folder + L"TitleTemplate2.xml"))
      entities.push_back(second);
  // The result reflects only the first list. A stop request returns S_OK with nothing read.
  return entity ? S_OK : E_FAIL;
}

HRESULT CObjectTemplateRoom::AddTemplateFolder(const CString& folder) {
  if (m_bStopLoad.load()) return S_OK;
  CString withSlash = folder;
  withSlash.Replace(L'\\', L'/');
  // "D:\T\a" becomes "D:/T/a/", the form ReadTemplateFolder needs.
  if (!withSlash.IsEmpty() && withSlash[withSlash.GetLength() - 1] != L'/') withSlash += L'/';
  std::vector<PIPOBJECT_ENTITY*> entities;
  const HRESULT result = ReadTemplateFolder(withSlash, entities);
  for (PIPOBJECT_ENTITY* entity : entities) {
    m_mapTemplateFolder[entity] = withSlash;
    AddTemplateEntity(entity);
  }
  // Refreshes only after the room has taken its load. Before that, the entities are already in
  // place and their categories are kept by TakeLoadedTemplates.
  if (!entities.empty() && m_bLoaded.load(std::memory_order_acquire) && m_bTaken) RefreshItems();
  return result;
}

HRESULT CObjectTemplateRoom::AddTemplateEntity(PIPOBJECT_ENTITY* entity) {
  if (!entity) return E_FAIL;
  // A placeholder made from the default icon at thumbnail size stands in until QueueThumbnail's
  // real picture arrives.
  if (m_hDefaultIcon)
    if (HBITMAP placeholder = CopyBitmap(m_hDefaultIcon, kThumbnailWidth, kThumbnailHeight)) {
      InsertThumbnail(placeholder, entity);
      DeleteObject(placeholder);
    }
  // Translations are applied before the category is recorded, and a translated name is cut to
  // kNameChars.
  if (auto it = m_mapTranslation.find(entity->m_strCategory); it != m_mapTranslation.end())
    entity->m_strCategory = it->second;
  if (auto it = m_mapTranslation.find(CString(entity->m_szName)); it != m_mapTranslation.end())
    CopyEditObjectName(entity->m_szName, it->second.Left(kNameChars));
  if (entity->m_nTemplateType == 1) m_bHasCustom = TRUE;
  if (entity->m_nTemplateType == 2) m_bHasDownloaded = TRUE;
  // The category is recorded before types 1 and 2 overwrite it. So m_arrCategories keeps the
  // template's own category while the entity shows Custom or Downloaded.
  if (!entity->m_strCategory.IsEmpty() &&
      std::none_of(m_arrCategories.begin(), m_arrCategories.end(),
                   [entity](const CString& known) { return known == entity->m_strCategory; }))
    m_arrCategories.Add(entity->m_strCategory);
  if (HasDrawings() && entity->m_nPipType == CTemplateListReader::kDrawingPipType)
    entity->AddFolderKey(LoadResString(IDS_TEMPLATE_DRAWINGS));
  if (entity->m_nTemplateType == 1) entity->m_strCategory = LoadResString(IDS_TEMPLATE_CUSTOM);
  if (entity->m_nTemplateType == 2) entity->m_strCategory = LoadResString(IDS_TEMPLATE_DOWNLOADED);
  m_pLastAdded = entity;
  // The current folder is added as a key only after the loaded notice, and never for the Custom or
  // Downloaded folders.
  if (!m_strCurrentFolder.IsEmpty() && m_strCurrentFolder != LoadResString(IDS_TEMPLATE_CUSTOM) &&
      m_strCurrentFolder != LoadResString(IDS_TEMPLATE_DOWNLOADED) && m_bLoadedNotified)
    entity->AddFolderKey(m_strCurrentFolder);
  // Pending tags apply to this entity alone and are then cleared.
  for (const CString& key : m_arrPendingFolderTags) entity->AddFolderKey(key);
  m_arrPendingFolderTags.RemoveAll();
  m_arrEntity.push_back(entity);
  QueueThumbnail(entity);
  return S_OK;
}

void CObjectTemplateRoom::AddCommunityPackItem() {
  PlaventaInfoClip clip;
  const BOOL wide = GetDefaultSetting()->IsProject16x9();
  // The page address depends on the reader kind and on whether the project is 16:9.
  clip.PipUrl = m_nReaderKind == CTemplateListReader::kParticleRoomKind
                    ? CPVURLMgr::GetParticlePageAddress(wide)
                    : CPVURLMgr::GetPiPPageAddress(wide);
  clip.Title = LoadResString(IDS_TEMPLATE_MORE_ONLINE);
  AddCommunityPack(clip);
}

void CObjectTemplateRoom::TakeLoadedTemplates() {
  if (m_bTaken) return;
  m_bTaken = true;
  // Blocks until the job is done. The staged list is swapped out under the lock, so
  // AddTemplateEntity runs without holding it.
  WaitForLoadThread();
  std::vector<PIPOBJECT_ENTITY*> staged;
  {
    CAutoLock lock(m_csStaged);
    staged.swap(m_arrStaged);
    // Moved before AddTemplateEntity runs, because that method reads the translations.
    m_mapTranslation = std::move(m_mapStagedTranslation);
    for (const auto& [entity, folder] : m_mapStagedFolder) m_mapTemplateFolder[entity] = folder;
    m_mapStagedFolder.clear();
  }
  // The drawings lead; categories of templates added before the load stay.
  CStringArray earlier;
  earlier.Append(m_arrCategories);
  m_arrCategories.RemoveAll();
  // For example, earlier {"Fun", "Drawings"} becomes {"Drawings", "Fun"} when the room has
  // drawings.
  if (HasDrawings()) m_arrCategories.Add(LoadResString(IDS_TEMPLATE_DRAWINGS));
  for (const CString& category : earlier)
    if (std::none_of(m_arrCategories.begin(), m_arrCategories.end(),
                     [&category](const CString& known) { return known == category; }))
      m_arrCategories.Add(category);
  AddCommunityPackItem();
  for (PIPOBJECT_ENTITY* entity : staged) AddTemplateEntity(entity);
  // Enables the menu command in PrepareItemMenu.
  m_bCategoriesReady = TRUE;
  StartThumbnailThread();
}

LRESULT CObjectTemplateRoom::RefreshItems() {
  // Before the load is done, the loading page is made once and 0 is returned. The job's completion
  // callback calls back here once it ends.
  if (!IsLoaded()) {
    if (!m_pLoadingPage) {
      CRect client;
      GetClientRect(&client);
      m_pLoadingPage = std::make_unique<CLibraryLoadingPage>(this, m_pLayout, client);
      m_pLoadingPage->ShowWindow(SW_SHOW);
    }
    return 0;
  }
  TakeLoadedTemplates();
  if (m_pLoadingPage) {
    m_pLoadingPage.reset();
    // The parent hears of the page closing only when a page was actually shown.
    NotifyParent(kMsgLoadingPageClosed, 0);
  }
  // Marked before the message: the panel's answer may refresh the room again.
  if (!m_bLoadedNotified) {
    m_bLoadedNotified = TRUE;
    NotifyParent(kMsgRoomLoaded, 0);
  }
  return CVirtualTemplateRoom::RefreshItems();
}

// ---------------------------------------------------------------------------
// Templates and their files

CString CObjectTemplateRoom::GetTemplateFolder(ENTITY* entity) {
  // Empty once DestroyWindow has released the reader.
  if (!m_pListReader) return CString();
  return TemplateFolderOf(Object(entity));
}

CString CObjectTemplateRoom::TemplateFolderOf(const PIPOBJECT_ENTITY* entity) const {
  if (!entity) return CString();
  // A script in a sub-folder would name the sub-folder, which neither holds
  // the list file nor lies directly under a template root.
  if (auto it = m_mapTemplateFolder.find(entity); it != m_mapTemplateFolder.end()) return it->second;
  return CTemplateListReader::GetEntityFolder(entity);
}

bool CObjectTemplateRoom::TemplatePathHolds(const ENTITY* entity, const CString& text) const {
  const auto* object = dynamic_cast<const PIPOBJECT_ENTITY*>(entity);
  return object && object->m_strScriptPath.Find(text.GetString()) >= 0;
}

BOOL CObjectTemplateRoom::DeleteTemplateFiles(ENTITY* entity, BOOL deleteFiles) {
  // The folder is looked up before the entity is deleted and its map entry erased. TRUE is
  // returned even when the files are kept.
  if (!entity) return FALSE;
  RemoveThumbnail(entity);
  const CString folder = GetTemplateFolder(entity);
  m_mapTemplateFolder.erase(entity);
  delete entity;
  if (!deleteFiles || folder.IsEmpty() || !m_pListReader) return TRUE;
  CStringArray roots;
  m_pListReader->CollectTemplateFolders(roots);
  // Example: with root "C:/T/", folder "C:/T/a/" normalises to "C:/T/a", whose parent is the root,
  // so it is deleted. "C:/T/a/b/" has parent "C:/T/a" and is only logged.
  const fs::path target = Normalised(folder);
  const bool underRoot = target.has_filename() && target.filename() != ".." && target.filename() != "." &&
                         std::any_of(roots.begin(), roots.end(), [&target](const CString& root) {
                           return Normalised(root) == target.parent_path();
                         });
  if (underRoot)
    WADeleteDirectory(folder);
  else
    ddumpf(L"CObjectTemplateRoom::DeleteTemplateFiles: %s is not a template folder", folder);
  return TRUE;
}

void CObjectTemplateRoom::PaintTemplateThumbnail(CDC& dc, ENTITY* entity, const CRect& rect) {
  if (!entity) return;
  // The same lock guards m_bThumbReady in CreateThumbnail.
  CAutoLock lock(m_csImage);
  if (m_pImageMgr)
    m_pImageMgr->Paint(&dc, rect.left, rect.top, rect.Width(), rect.Height(), entity->m_ImageInfo);
}

int CObjectTemplateRoom::CreateThumbnail(ENTITY* entity) {
  PIPOBJECT_ENTITY* object = Object(entity);
  // Returns 1 for every object entity, even when no picture loads; OnThumbnailReady is called
  // either way. The ready flag is set only when a scaled copy exists, and both bitmaps are freed
  // afterwards.
  if (!object) return 0;
  HBITMAP picture = LTLoadDIBFromFile(object->m_strThumbPath);
  HBITMAP scaled = picture ? CopyBitmap(picture, kThumbnailWidth, kThumbnailHeight) : nullptr;
  if (scaled) {
    ReplaceThumbnail(scaled, object);
    CAutoLock lock(m_csImage);
    object->m_bThumbReady = 1;
  }
  if (scaled) DeleteObject(scaled);
  if (picture) DeleteObject(picture);
  OnThumbnailReady(object);
  return 1;
}

// ---------------------------------------------------------------------------
// Showing, sorting, tips and the menu

void CObjectTemplateRoom::OnRoomShown() {
  if (!m_pList) return;
  // A negative view mode is clamped to 0 and then masked to the list-type bits.
  m_pList->ModifyStyle(LVS_TYPEMASK, static_cast<DWORD>(std::max(m_nViewMode, 0)) & LVS_TYPEMASK);
  m_pList->SetSortArrow(m_nSortColumn, m_bSortAscending);
  m_pList->Invalidate(TRUE);
}

void CObjectTemplateRoom::InitSortCallbacks() {
  // Column 0 sorts by name, column 1 by category and column 2 by the base room's date.
  m_mapSortFunc[0] = &CObjectTemplateRoom::CompareByName;
  m_mapSortFunc[1] = &CObjectTemplateRoom::CompareByCategory;
  m_mapSortFunc[2] = &CVirtualTemplateRoom::CompareByDate;
}

int CObjectTemplateRoom::CompareByName(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  if (!a || !b || !list) return 0;
  // Logical comparison puts "T2" before "T10", with the arguments swapped for descending order.
  // Otherwise the rank difference decides, whatever the direction: pack against template gives 0 -
  // 2 = -2, and template against community gives 2 - 1 = 1.
  if (IsObjectTemplate(a) && IsObjectTemplate(b))
    return list->SortAscending() ? StrCmpLogicalW(a->m_szName, b->m_szName)
                                 : StrCmpLogicalW(b->m_szName, a->m_szName);
  return Rank(a, kPackItemKind) - Rank(b, kPackItemKind);
}

int CObjectTemplateRoom::CompareByCategory(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  if (!a || !b || !list) return 0;
  if (IsObjectTemplate(a) && IsObjectTemplate(b)) {
    const auto* x = static_cast<const BASE_TEMPLATE_ENTITY*>(a);
    const auto* y = static_cast<const BASE_TEMPLATE_ENTITY*>(b);
    return list->SortAscending() ? StrCmpLogicalW(x->m_strCategory, y->m_strCategory)
                                 : StrCmpLogicalW(y->m_strCategory, x->m_strCategory);
  }
  // Only the pack item is lifted. Any other mixed pair, such as a community item against a
  // template, compares equal.
  const bool packA = a->m_nRoomKind == kPackItemKind;
  const bool packB = b->m_nRoomKind == kPackItemKind;
  return packA == packB ? 0 : packA ? -1 : 1;
}

CString CObjectTemplateRoom::TipKeyOf(const BASE_TEMPLATE_ENTITY* item) const {
  // An empty key falls back to kFallbackTipKey.
  return item->m_szTemplateKey[0] ? CString(item->m_szTemplateKey) : CString(kFallbackTipKey);
}

CVirtualTemplateRoom::ItemMenu CObjectTemplateRoom::GetItemMenu() const {
  return {IDR_MENU_TEMPLATE_ROOM, 11176, 11177, 11429, 11175, 16047};
}

void CObjectTemplateRoom::PrepareItemMenu(CGMenu& menu) {
  // Enabled once TakeLoadedTemplates has set m_bCategoriesReady.
  EnableMenuCommand(menu, 10711, m_bCategoriesReady != FALSE);
}
