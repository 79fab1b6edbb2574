/*
 * CTextRoom lists title templates from the host's template store, together with a community item
 * and, when the catalogue has packs, a pack item. Create prepares the list and a default
 * thumbnail. InitCategories then adds the special items and one entity per template through
 * AddTitleTemplate and BuildTitleEntity, refreshes the list and starts the thumbnail thread. The
 * worker's CreateThumbnail reads a template item under m_csTemplateIndex, which is the same lock
 * DeleteTemplateFiles holds while it renumbers indices. m_csImage guards the image manager and the
 * thumbnail-ready flags, and CompareTitles keeps the default title first in every sort.
 */
#include "rooms/templates/text_room.h"

#include <algorithm>

#include "host_sdk/core/resources.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/lib_tool_tip.h"

namespace {

// A null entity, a kind other than ROOM_KIND_TITLE, or a failed cast all give nullptr, so callers
// can use the result as a title test.
TITLE_TEMPLATE_ENTITY* Title(ENTITY* entity) {
  return entity && entity->m_nRoomKind == ROOM_KIND_TITLE ? dynamic_cast<TITLE_TEMPLATE_ENTITY*>(entity)
                                                          : nullptr;
}

// Special items sort before the titles: the pack item, then the community item.
int Rank(const ENTITY* entity) {
  // CompareTitles subtracts ranks, so a pack item against a title gives 0 - 2 = -2 and the pack
  // comes first in either sort direction.
  if (entity->m_nRoomKind == CVirtualTemplateRoom::kPackItemKind) return 0;
  if (entity->m_nRoomKind == CVirtualTemplateRoom::kCommunityItemKind) return 1;
  return 2;
}

bool IsDefaultTitle(const ENTITY* entity) {
  // The name is matched case-insensitively against the localized default-title string.
  return CString(entity->m_szName).CompareNoCase(LoadResString(IDS_TITLE_DEFAULT)) == 0;
}

// Two titles: the default title first in both directions, else compare(a, b)
// in the list's direction; other pairs by rank.
template <class Compare>
int CompareTitles(ENTITY* a, ENTITY* b, CLibListCtrl* list, Compare compare) {
  if (!a || !b || !list) return 0;
  TITLE_TEMPLATE_ENTITY* x = Title(a);
  TITLE_TEMPLATE_ENTITY* y = Title(b);
  // Rank decides any pair that is not two titles, before the direction is consulted.
  if (!x || !y) return Rank(a) - Rank(b);
  const bool defaultX = IsDefaultTitle(x);
  const bool defaultY = IsDefaultTitle(y);
  // This is checked before the direction, so the default title stays on top in descending order
  // too.
  if (defaultX != defaultY) return defaultX ? -1 : 1;
  // Descending order swaps the arguments rather than negating the result.
  return list->SortAscending() ? compare(x, y) : compare(y, x);
}

CString FolderOf(CString path) {
  // For example "C:\a\b.xml" becomes "C:/a/b.xml" and yields "C:/a/", and a path with no separator
  // yields an empty string.
  path.Replace(L'\\', L'/');
  const int slash = path.ReverseFind(L'/');
  return slash < 0 ? CString() : path.Left(slash + 1);
}

void CopyKey(wchar_t (&target)[kTemplateKeyLength], const CString& key) {
  // At most kTemplateKeyLength - 1 characters are copied, so longer keys are cut and the
  // terminator always fits.
  const int length = std::min(key.GetLength(), kTemplateKeyLength - 1);
  for (int i = 0; i < length; ++i) target[i] = key[i];
  target[length] = 0;
}

}  // namespace

CTextRoom::CTextRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualTemplateRoom(parent, layout, rect, id) {
  m_strReportIcon = L"ROOM_REPORT_ICON_TITLE";
  m_strPackIcon = L"IDC_STATIC_POU_TEXT";
  m_strPackIcon16x9 = L"IDC_STATIC_POU_TEXT_16_9";
  m_nCategory = 0;
  m_nViewMode = 0;
  m_nSortColumn = 0;
  // If the stored preset cannot be loaded, it falls back to FALSE.
  if (!m_regUploadPreset.Load()) m_regUploadPreset = FALSE;
  EnableHoverTip(TRUE);
}

CTextRoom::~CTextRoom() { DestroyWindow(); }

BOOL CTextRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, UINT secondId, CTessellor* layout, int reserved) {
  if (!CVirtualTemplateRoom::Create(className, windowName, style, rect, parent, id, secondId, layout,
                                    reserved))
    return FALSE;
  m_pList->EnableFadeIn(FALSE);
  SetUpList(535, IDS_TITLE_COL_CATEGORY, 185);
  RECT copy = rect;
  // ResizeRoom takes a mutable pointer and rect is a const reference, so a copy is passed.
  ResizeRoom(&copy);
  // The skin's media icon is scaled to thumbnail size and stored as m_imgDefault. Each missing
  // step silently leaves no default image.
  if (CTessellor* skin = GetLayout())
    if (HBITMAP icon = skin->LoadImageTag(L"IDC_STATIC_MEDIA_ICON"))
      if (HBITMAP scaled = CopyBitmap(icon, kThumbnailWidth, kThumbnailHeight)) {
        CAutoLock lock(m_csImage);
        if (m_pImageMgr) m_pImageMgr->InsertImage(scaled, &m_imgDefault);
        // The scaled bitmap is deleted right after the insert, and m_imgDefault is what stays in
        // use.
        DeleteObject(scaled);
      }
  // Entities left over from earlier use are cleared and the list is rebuilt.
  if (!m_arrEntity.empty()) {
    DeleteAllEntities();
    InitCategories();
  }
  return TRUE;
}

BOOL CTextRoom::DestroyWindow() {
  // Thumbnail work ends before the entities are deleted, since CreateThumbnail works on entity
  // pointers.
  EndThumbnailWork();
  DeleteAllEntities();
  {
    CAutoLock lock(m_csImage);
    // A negative index means the default image was never inserted.
    if (m_pImageMgr && m_imgDefault.nIndex >= 0) m_pImageMgr->DeleteImage(&m_imgDefault);
  }
  return CVirtualTemplateRoom::DestroyWindow();
}

// ---------------------------------------------------------------------------
// Categories and the list

BOOL CTextRoom::CategoryNameOf(int key, CString& name) {
  if (key == kAnimatedCategory) {
    name = LoadResString(IDS_TEMPLATE_ANIMATED);
    return TRUE;
  }
  return CVirtualTemplateRoom::CategoryNameOf(key, name);
}

void CTextRoom::InitCategories() {
  // The list is rebuilt only until a build has produced titles, and not at all without a template
  // store.
  if (m_bBuilt || !m_pTitleTemplate) return;
  m_arrCategories.RemoveAll();
  DeleteAllEntities();

  PlaventaInfoClip clip;
  // The online title page address depends on whether the project is 16:9.
  clip.PipUrl = CPVURLMgr::GetTitlePageAddress(GetDefaultSetting()->IsProject16x9());
  clip.Title = LoadResString(IDS_TEMPLATE_MORE_ONLINE);
  AddCommunityPack(clip);
  // The pack item appears only when the agent reports at least one subcategory.
  if (CQuaspireAgent* agent = GetIBasicSetting()->GetQuaspireAgent();
      agent && agent->GetSubCategoryCount(kTemplatePackCatalogue, kTemplatePackCategory, TRUE) >= 1)
    AddPackItem(LoadResString(IDS_TEMPLATE_PACKS));
  const int count = m_pTitleTemplate->GetTemplateCount();
  for (int i = 0; i < count; ++i) AddTitleTemplate(i);

  // The loaded message is sent only once for the room's lifetime.
  if (!m_bLoadedNotified) NotifyParent(kMsgRoomLoaded, 0);
  m_bLoadedNotified = TRUE;
  m_bCategoriesReady = TRUE;
  RefreshItems();
  StartThumbnailThread();
  if (m_pList && m_pList->GetItemCount() > 0) m_pList->EnsureVisible(0, FALSE);
  // m_bBuilt becomes TRUE only if a title was added, so an empty store lets a later call try
  // again.
  m_bBuilt = std::any_of(m_arrEntity.begin(), m_arrEntity.end(),
                         [](const ENTITY* entity) { return entity->m_nRoomKind == ROOM_KIND_TITLE; });
}

void CTextRoom::AddPackItem(const CString& name) {
  auto* pack = new EFFECTENTITY();
  pack->m_nRoomKind = kPackItemKind;
  CopyEditObjectName(pack->m_szName, name.Left(kNameChars));
  m_arrEntity.push_back(pack);
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

TITLE_TEMPLATE_ENTITY* CTextRoom::BuildTitleEntity(int index) {
  TITLE_TEMPLATE_ITEM item;
  // A missing store or an unreadable index builds nothing.
  if (!m_pTitleTemplate || !m_pTitleTemplate->GetTemplateItem(index, &item)) return nullptr;
  auto* entity = new TITLE_TEMPLATE_ENTITY();
  entity->m_nRoomKind = ROOM_KIND_TITLE;
  // Custom maps to 1, downloaded to 2 and everything else to 0. The type then picks the category
  // shown.
  entity->m_nTemplateType = item.nType == TITLE_TEMPLATE_CUSTOM       ? 1
                            : item.nType == TITLE_TEMPLATE_DOWNLOADED ? 2
                                                                      : 0;
  entity->m_strCategory = entity->m_nTemplateType == 1   ? LoadResString(IDS_TEMPLATE_CUSTOM)
                          : entity->m_nTemplateType == 2 ? LoadResString(IDS_TEMPLATE_DOWNLOADED)
                                                         : item.strCategory;
  entity->m_strLastFolderKey = entity->m_strCategory;
  // Group, animated and 3D become folder keys in addition to the category.
  if (!item.strGroup.IsEmpty()) entity->AddFolderKey(item.strGroup);
  if (item.bExtraGroup) entity->AddFolderKey(LoadResString(IDS_TEMPLATE_ANIMATED));
  if (item.b3D) {
    entity->AddFolderKey(LoadResString(IDS_CATEGORY_3D));
    entity->m_b3D = 1;
  }
  entity->m_ftCreated = item.ftCreated;
  CopyKey(entity->m_szTemplateKey, item.strTemplateKey);
  CopyKey(entity->m_szParentTemplateKey, item.strParentTemplateKey);
  entity->m_b16x9 = item.b16x9 ? 1 : 0;
  CopyEditObjectName(entity->m_szName, item.strName.Left(kNameChars));
  entity->m_nTemplateIndex = index;

  if (entity->m_nTemplateType == 1) m_bHasCustom = TRUE;
  if (entity->m_nTemplateType == 2) m_bHasDownloaded = TRUE;
  // Only built-in categories that are non-empty and not yet listed are added, so duplicates are
  // skipped.
  if (entity->m_nTemplateType == 0 && !item.strCategory.IsEmpty() &&
      std::none_of(m_arrCategories.begin(), m_arrCategories.end(),
                   [&item](const CString& known) { return known == item.strCategory; }))
    m_arrCategories.Add(item.strCategory);
  return entity;
}

void CTextRoom::AddTitleTemplate(int index) {
  TITLE_TEMPLATE_ENTITY* entity = BuildTitleEntity(index);
  if (entity) {
    m_pLastAdded = entity;
    // A title added while a folder is open is tagged with that folder, except for the custom and
    // downloaded folders.
    if (!m_strCurrentFolder.IsEmpty() && m_strCurrentFolder != LoadResString(IDS_TEMPLATE_CUSTOM) &&
        m_strCurrentFolder != LoadResString(IDS_TEMPLATE_DOWNLOADED))
      entity->AddFolderKey(m_strCurrentFolder);
    // Pending tags are consumed only when an entity was built; after a failure they wait for the
    // next add.
    for (const CString& key : m_arrPendingFolderTags) entity->AddFolderKey(key);
    m_arrPendingFolderTags.RemoveAll();
    m_arrEntity.push_back(entity);
    QueueThumbnail(entity);
  }
  // The parent is notified even when no entity could be built.
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
}

// ---------------------------------------------------------------------------
// Templates and their files

CString CTextRoom::ItemFilePath(const ENTITY* entity) const {
  const auto* title = dynamic_cast<const TITLE_TEMPLATE_ENTITY*>(entity);
  TITLE_TEMPLATE_ITEM item;
  // Non-titles and items the store cannot return give an empty path.
  if (!title || entity->m_nRoomKind != ROOM_KIND_TITLE || !m_pTitleTemplate ||
      !m_pTitleTemplate->GetTemplateItem(title->m_nTemplateIndex, &item))
    return CString();
  return item.strFilePath;
}

HRESULT CTextRoom::AddTemplateFolder(const CString& folder) {
  if (!m_pTitleTemplate) return E_FAIL;
  m_pTitleTemplate->InitTemplateListByPath(folder);
  // The folder is loaded into the store first and then looked up. A failed lookup adds nothing and
  // returns E_FAIL.
  const int index = m_pTitleTemplate->GetTemplateIndex(folder);
  if (index < 0) return E_FAIL;
  AddTitleTemplate(index);
  RefreshItems();
  return S_OK;
}

CString CTextRoom::GetTemplateFolder(ENTITY* entity) { return FolderOf(ItemFilePath(entity)); }

bool CTextRoom::TemplatePathHolds(const ENTITY* entity, const CString& text) const {
  // This is a substring test on the file path, not an equality test.
  return entity && entity->m_nRoomKind == ROOM_KIND_TITLE && dynamic_cast<const TITLE_TEMPLATE_ENTITY*>(entity) &&
         ItemFilePath(entity).Find(text.GetString()) >= 0;
}

int CTextRoom::FindTemplateByName(const CString& path, BOOL listMode) {
  // A miss returns -1 in list mode, and 0 otherwise, including for an empty path.
  if (path.IsEmpty()) return listMode ? -1 : 0;
  if (listMode) {
    // The scan stops at the smaller of the shown count and the vector size.
    const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
    for (int i = 0; i < shown; ++i)
      if (Title(m_arrListEntity[static_cast<std::size_t>(i)]) &&
          ItemFilePath(m_arrListEntity[static_cast<std::size_t>(i)]) == path)
        return i;
    return -1;
  }
  for (std::size_t i = 0; i < m_arrEntity.size(); ++i)
    if (ItemFilePath(m_arrEntity[i]) == path) return static_cast<int>(i);
  return 0;
}

void CTextRoom::EnsureTemplateVisible(int templateIndex) {
  for (std::size_t i = 0; i < m_arrListEntity.size(); ++i)
    if (TITLE_TEMPLATE_ENTITY* item = Title(m_arrListEntity[i]);
        item && item->m_nTemplateIndex == templateIndex) {
      // The position in m_arrListEntity is passed, not the template index.
      EnsureVisible(static_cast<int>(i));
      return;
    }
}

BOOL CTextRoom::DeleteTemplateFiles(ENTITY* entity, BOOL deleteFiles) {
  if (!entity) return FALSE;
  // The thumbnail is removed even when the files are kept.
  RemoveThumbnail(entity);
  if (TITLE_TEMPLATE_ENTITY* title = Title(entity); title && deleteFiles && m_pTitleTemplate) {
    const int deleted = title->m_nTemplateIndex;
    // The host's list deletes the folder itself, and only inside its custom
    // and downloaded roots; its later templates move up by one. The thumbnail
    // worker reads an index and its item under the same lock.
    CAutoLock lock(m_csTemplateIndex);
    // Renumbering happens only if the store deleted the template: after deleting index 3, titles
    // at 4 and 5 become 3 and 4.
    if (m_pTitleTemplate->DelTemplate(deleted))
      for (ENTITY* other : m_arrEntity)
        if (TITLE_TEMPLATE_ENTITY* later = Title(other);
            later && later != title && later->m_nTemplateIndex >= deleted)
          --later->m_nTemplateIndex;
  }
  // The entity is freed in every case, so the caller must drop its pointer.
  delete entity;
  return TRUE;
}

void CTextRoom::DeleteCustomTemplate(int index) {
  ENTITY* entity = nullptr;
  // Deletion works only in the custom category and only on custom titles (type 1).
  if (!GetEntity(index, &entity, TRUE) || GetCategory() != kCustomCategory) return;
  TITLE_TEMPLATE_ENTITY* title = Title(entity);
  if (!title || title->m_nTemplateType != 1) return;
  DeleteTemplateAt(index, TRUE);
  InitCategories();
}

// Until the thumbnail is ready, the default image is painted.
void CTextRoom::PaintTemplateThumbnail(CDC& dc, ENTITY* entity, const CRect& rect) {
  const auto* title = dynamic_cast<const BASE_TEMPLATE_ENTITY*>(entity);
  if (!title) return;
  CAutoLock lock(m_csImage);
  if (m_pImageMgr)
    m_pImageMgr->Paint(&dc, rect.left, rect.top, rect.Width(), rect.Height(),
                       title->m_bThumbReady ? title->m_ImageInfo : m_imgDefault);
}

int CTextRoom::CreateThumbnail(ENTITY* entity) {
  TITLE_TEMPLATE_ENTITY* title = Title(entity);
  if (!title || !m_pTitleTemplate) return 0;
  TITLE_TEMPLATE_ITEM item;
  bool found = false;
  {
    // Only the item lookup is locked; the file load and scaling run without holding
    // m_csTemplateIndex.
    CAutoLock lock(m_csTemplateIndex);
    found = m_pTitleTemplate->GetTemplateItem(title->m_nTemplateIndex, &item) != FALSE;
  }
  HBITMAP picture = found && !item.strThumbPath.IsEmpty() ? LTLoadDIBFromFile(item.strThumbPath) : nullptr;
  if (picture) {
    if (HBITMAP scaled = CopyBitmap(picture, kThumbnailWidth, kThumbnailHeight)) {
      ReplaceThumbnail(scaled, title);
      DeleteObject(scaled);
      CAutoLock lock(m_csImage);
      // The flag is set under m_csImage, the same lock PaintTemplateThumbnail reads it under.
      title->m_bThumbReady = 1;
    }
    DeleteObject(picture);
  }
  // The callback fires and 1 is returned for every title, even when no picture was loaded.
  OnThumbnailReady(title);
  return 1;
}

// ---------------------------------------------------------------------------
// Sorting, tips and the menu

int CTextRoom::CompareByName(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  return CompareTitles(a, b, list, [](const TITLE_TEMPLATE_ENTITY* x, const TITLE_TEMPLATE_ENTITY* y) {
    // StrCmpLogicalW compares digit runs as numbers, so "Title 2" sorts before "Title 10".
    return StrCmpLogicalW(x->m_szName, y->m_szName);
  });
}

int CTextRoom::CompareByCategory(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  return CompareTitles(a, b, list, [](const TITLE_TEMPLATE_ENTITY* x, const TITLE_TEMPLATE_ENTITY* y) {
    // Categories compare case-insensitively.
    return x->m_strCategory.CompareNoCase(y->m_strCategory);
  });
}

void CTextRoom::InitSortCallbacks() {
  // Keys 0, 1 and 2 select sorting by name, category and date. Date comparison is left to the base
  // class.
  m_mapSortFunc[0] = &CTextRoom::CompareByName;
  m_mapSortFunc[1] = &CTextRoom::CompareByCategory;
  m_mapSortFunc[2] = &CVirtualTemplateRoom::CompareByDate;
}

CVirtualTemplateRoom::ItemMenu CTextRoom::GetItemMenu() const {
  return {IDR_MENU_TITLE_ROOM, 11179, 11180, 11430, 11178, 16048};
}

void CTextRoom::PrepareItemMenu(CGMenu& menu) {
  EnableMenuCommand(menu, 1843, true);
  menu.RemoveMenu(1844, MF_BYCOMMAND);
  // Command 2475 is enabled only in the custom category, matching where DeleteCustomTemplate acts.
  EnableMenuCommand(menu, 2475, GetCategory() == kCustomCategory);
}
