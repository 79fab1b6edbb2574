/*
 * Builds the shared template room: a virtual list of template entities grouped under integer
 * category keys, with filtering, drawing, renaming, deletion and upload. The fixed keys (version
 * 10, custom, downloaded, 3D) come first, then the room's own categories from FirstOwnCategoryKey,
 * then two more version keys right after them. RefreshItems filters m_arrEntity into
 * m_arrListEntity, and each list row index is a position in that vector. The list paints through
 * the callbacks that SetUpList installs, so Create must run first to make m_pList. Subclasses
 * supply the room type, the folder of a template, thumbnail painting, file deletion and the item
 * menu.
 */
#include "rooms/templates/virtual_template_room.h"

#include <algorithm>
#include <ctime>

#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/lib_tool_tip.h"
#include "rooms/templates/template_list_reader.h"

namespace {

// Dialog resource that UploadSelectedTemplate passes to the upload wizard.
constexpr UINT kUploadWizardDialog = 5374;
// Pixel height added under the icon in DrawItem to hold the name caption.
constexpr int kCaptionHeight = 19;
// Margin by which the poster is grown for the selection shine frame, also given to StretchImage as
// the frame's border.
constexpr int kShineBorder = 6;

// Null for entities that are not templates, such as community and pack items, so every caller
// checks the result before using it.
BASE_TEMPLATE_ENTITY* Template(ENTITY* entity) { return dynamic_cast<BASE_TEMPLATE_ENTITY*>(entity); }

// Copies at most capacity-1 characters and always terminates. With capacity 4, "Hello" becomes
// "Hel". A null buffer or a capacity of zero or less writes nothing.
void CopyText(wchar_t* text, int capacity, const CString& value) {
  if (!text || capacity <= 0) return;
  const int length = std::min(value.GetLength(), capacity - 1);
  std::copy(value.GetString(), value.GetString() + length, text);
  text[length] = 0;
}

// Seconds between 1601 and 1970, the FILETIME and time_t origins.
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600LL;

// Joins the two halves into one 64-bit count of 100-nanosecond ticks since 1601.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

}  // namespace

// The UploadPresetTemplate registry value defaults to FALSE and is only loaded when an upload or
// the context menu needs it.
CVirtualTemplateRoom::CVirtualTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id)
    : CVirtualRoom(parent, layout, rect, id),
      m_regUploadPreset(HKEY_CURRENT_USER, QNV_REG_PATH(), L"UploadPresetTemplate", FALSE) {}

// Inside a destructor this virtual call goes to this class's or its base's DestroyWindow, not to a
// subclass's.
CVirtualTemplateRoom::~CVirtualTemplateRoom() { DestroyWindow(); }

BOOL CVirtualTemplateRoom::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                                  CWnd* parent, UINT id, UINT secondId, CTessellor* layout, int reserved) {
  // The room window has to exist before the list, which CreateList makes as a child using the
  // resolved layout.
  if (!CreateRoomWindow(parent, layout, &rect, id)) return FALSE;
  m_pLayout = layout ? layout : GetLayoutManager();
  if (windowName) SetWindowTextW(windowName);
  if (!CreateList(className, windowName, style, rect, parent, id, secondId, m_pLayout, reserved, FALSE))
    return FALSE;
  // The 3D sub-icon and its rectangle are kept for DrawItem, which marks 3D templates with them;
  // without a skin they stay unset and no mark is drawn.
  if (CTessellor* skin = GetLayout()) {
    m_hSubIcon3D = skin->LoadImageTag(L"ROOM_MEDIA_SUBICON_3D");
    skin->GetRectTag(L"IDC_LIBRARY_3D_SUBICON", m_rcSubIcon3D);
  }
  return TRUE;
}

// Does nothing until Create has made m_pList. Label editing is always switched on here;
// OnBeginLabelEdit is what limits it to custom templates.
void CVirtualTemplateRoom::SetUpList(int nameWidth, UINT categoryHeading, int categoryWidth) {
  if (!m_pList) return;
  BoolReg multiSelect(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableEffectMultSelect", FALSE);
  // If the value fails to load or is anything but 1, the list stays single-select.
  const BOOL multiple = multiSelect.Load() && static_cast<BOOL>(multiSelect) == 1;
  m_pList->ModifyStyle(0, (multiple ? 0 : LVS_SINGLESEL) | LVS_EDITLABELS);
  // Without the draw-item callback the list paints no cell in either view.
  m_pList->SetDrawItemCallback(&CVirtualRoom::ItemBitmapCallback, this);
  // Supplies the name, category and date texts for the three report columns inserted below.
  m_pList->SetDrawSubItemCallback(&CVirtualTemplateRoom::GetSubItemText, this);
  m_pList->InsertColumn(0, LoadResString(IDS_TEMPLATE_COL_NAME), LVCFMT_LEFT, nameWidth);
  m_pList->InsertColumn(1, LoadResString(categoryHeading), LVCFMT_CENTER, categoryWidth);
  // The date column starts at 95 pixels until ResizeRoom splits the full width.
  m_pList->InsertColumn(2, LoadResString(IDS_TEMPLATE_COL_DATE), LVCFMT_CENTER, 95);
}

// ---------------------------------------------------------------------------
// Categories

BOOL CVirtualTemplateRoom::CategoryNameOf(int key, CString& name) {
  // The fixed keys are checked before the own range. With first 5 and three own categories, keys 5
  // to 7 give those names, 8 gives the " v9" group, 9 gives the " v8" group and 10 gives FALSE.
  const int first = FirstOwnCategoryKey();
  const int count = m_arrCategories.GetSize();
  switch (key) {
    case kVersion10Category:
      name = AppendVerNumberToGroupName(L" v10");
      return TRUE;
    case kCustomCategory:
      name = LoadResString(IDS_TEMPLATE_CUSTOM);
      return TRUE;
    case kDownloadedCategory:
      name = LoadResString(IDS_TEMPLATE_DOWNLOADED);
      return TRUE;
    case k3DCategory:
      name = LoadResString(IDS_CATEGORY_3D);
      return TRUE;
    default:
      break;
  }
  if (key >= first && key < first + count) {
    name = m_arrCategories[key - first];
    return TRUE;
  }
  if (key == first + count || key == first + count + 1) {
    name = AppendVerNumberToGroupName(key == first + count ? L" v9" : L" v8");
    return TRUE;
  }
  return FALSE;
}

// Uses the same key layout as CategoryNameOf: version 10, then the two keys just past the own
// categories.
bool CVirtualTemplateRoom::IsVersionCategory(int key) const {
  const int after = FirstOwnCategoryKey() + m_arrCategories.GetSize();
  return key == kVersion10Category || key == after || key == after + 1;
}

// The id reported is the key itself; the text is truncated to capacity.
BOOL CVirtualTemplateRoom::GetItemInfo(int key, int* id, wchar_t* text, int capacity) {
  CString name;
  if (!CategoryNameOf(key, name)) return FALSE;
  if (id) *id = key;
  CopyText(text, capacity, name);
  return TRUE;
}

// Only own categories have names here; the fixed and version keys return FALSE.
BOOL CVirtualTemplateRoom::GetCategoryName(CString categoryKey, CString& name) {
  const int key = KeyOf(categoryKey);
  const int first = FirstOwnCategoryKey();
  if (key < first || key >= first + m_arrCategories.GetSize()) return FALSE;
  name = m_arrCategories[key - first];
  return TRUE;
}

// Counts only this room's templates whose category text equals the key's name and whose aspect
// matches the project. An unknown key counts 0.
int CVirtualTemplateRoom::CountCategoryItems(CString categoryKey) {
  CString name;
  if (!CategoryNameOf(KeyOf(categoryKey), name)) return 0;
  const bool wide = ProjectIs16x9();
  int count = 0;
  for (ENTITY* entity : m_arrEntity)
    if (BASE_TEMPLATE_ENTITY* item = Template(entity);
        item && IsTemplateOfRoom(item) && item->m_strCategory == name && (item->m_b16x9 != 0) == wide)
      ++count;
  return count;
}

// Matches by category text alone, with no aspect or room-kind check.
BOOL CVirtualTemplateRoom::IsEntityInCategory(ENTITY* entity, CString categoryKey) {
  BASE_TEMPLATE_ENTITY* item = Template(entity);
  CString name;
  return item && CategoryNameOf(KeyOf(categoryKey), name) && item->m_strCategory == name ? TRUE : FALSE;
}

// Version, custom and downloaded keys are built in; every other key, the 3D one and unknown ones
// included, counts as a user category.
BOOL CVirtualTemplateRoom::IsUserCategory(CString categoryKey) {
  const int key = KeyOf(categoryKey);
  return IsVersionCategory(key) || key == kCustomCategory || key == kDownloadedCategory ? FALSE : TRUE;
}

// Removes nothing itself: it gathers the folders of this room's templates that carry the folder
// key into folders and skips empty ones. A null array returns TRUE without work.
BOOL CVirtualTemplateRoom::DeleteCategory(CString folderKey, CStringArray* folders) {
  if (!folders) return TRUE;
  for (ENTITY* entity : m_arrEntity)
    if (IsTemplateOfRoom(entity) && entity->HasFolderKey(folderKey)) {
      const CString folder = GetTemplateFolder(entity);
      if (!folder.IsEmpty()) folders->Add(folder);
    }
  return TRUE;
}

// The key of a template is its folder.
BOOL CVirtualTemplateRoom::GetEntityKey(CString& key, ENTITY* entity) {
  if (!IsTemplateOfRoom(entity)) return FALSE;
  key = GetTemplateFolder(entity);
  return TRUE;
}

// Both the room kind and the dynamic type must agree, so an entity of another kind that derives
// from the template type is rejected.
bool CVirtualTemplateRoom::IsTemplateOfRoom(const ENTITY* entity) {
  return entity && entity->m_nRoomKind == GetRoomType() && dynamic_cast<const BASE_TEMPLATE_ENTITY*>(entity);
}

// ---------------------------------------------------------------------------
// The shown list

LRESULT CVirtualTemplateRoom::RefreshItems() {
  // Rebuilds the shown list from every entity. Community items show only in the downloaded folder
  // or with show-all, pack items always show, and other entities show by show-all, by category
  // name in folder view, or by folder key. Templates must also match the project aspect.
  CString name;
  // If the key is unknown, name stays empty, and in folder view only templates with an empty
  // category then match by name.
  CategoryNameOf(GetCategory(), name);
  const CString downloaded = LoadResString(IDS_TEMPLATE_DOWNLOADED);
  const bool wide = ProjectIs16x9();
  const int packKind = GetPackItemKind();
  m_arrListEntity.clear();
  for (ENTITY* entity : m_arrEntity) {
    if (entity->m_nRoomKind == kCommunityItemKind) {
      if (m_strCurrentFolder == downloaded || m_bShowAll) m_arrListEntity.push_back(entity);
      continue;
    }
    if (entity->m_nRoomKind == packKind) {
      m_arrListEntity.push_back(entity);
      continue;
    }
    const BASE_TEMPLATE_ENTITY* item = Template(entity);
    const bool matches = m_bShowAll || (m_bFolderView && item && item->m_strCategory == name) ||
                         entity->HasFolderKey(m_strCurrentFolder);
    // Non-template entities have no aspect flag, so they pass the aspect test.
    if (matches && (!item || (item->m_b16x9 != 0) == wide)) m_arrListEntity.push_back(entity);
  }
  // The virtual count must match the vector before sorting, since rows index into it.
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  SortByColumn(GetSortColumn(), IsSortAscending());
  return CVirtualRoom::RefreshItems();
}

// Counts only selected rows of this room's kind, leaving pack and community rows out; the base
// count includes them.
int CVirtualTemplateRoom::GetSelectedCount() {
  int count = 0;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (entity->m_nRoomKind == GetRoomType()) ++count;
  return count;
}

// Returns the list's total row count, not the number still selected.
int CVirtualTemplateRoom::DeselectSpecialItems() {
  if (!m_pList) return 0;
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity))
    if (entity->m_nRoomKind == GetPackItemKind() || entity->m_nRoomKind == kCommunityItemKind)
      m_pList->SetItemState(i, 0, LVIS_SELECTED);
  return m_pList->GetItemCount();
}

// The new entity joins m_arrEntity, which holds it from then on, but it is shown only after the
// next RefreshItems. Its name is the title cut to kNameChars.
BOOL CVirtualTemplateRoom::AddCommunityPack(const PlaventaInfoClip& clip) {
  auto* pack = new PLAVENTA_PACK_ENTITY();
  if (CTessellor* skin = GetLayout()) pack->m_hPackBitmap = skin->LoadImageTag(L"IDC_STATIC_MORE_TRANSITION");
  pack->m_strPageUrl = clip.PipUrl;
  pack->m_strFileUrl = clip.FileUrl;
  pack->m_strThumbnailUrl = clip.ThumbnailUrl;
  pack->m_strTitle = clip.Title;
  pack->m_nRoomKind = kCommunityItemKind;
  pack->SetType(EDIT_OBJECT_NONE);
  CopyEditObjectName(pack->m_szName, clip.Title.Left(kNameChars));
  m_arrEntity.push_back(pack);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Selection questions and deletion

bool CVirtualTemplateRoom::IsSelectedCustom() {
  if (CVirtualRoom::GetSelectedCount() != 1) return false;
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity) < 0) return false;
  const BASE_TEMPLATE_ENTITY* item = Template(entity);
  return item && item->m_nTemplateType == 1;
}

// Same as IsSelectedCustom for type 2, the downloaded templates.
bool CVirtualTemplateRoom::IsSelectedDownloaded() {
  if (CVirtualRoom::GetSelectedCount() != 1) return false;
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity) < 0) return false;
  const BASE_TEMPLATE_ENTITY* item = Template(entity);
  return item && item->m_nTemplateType == 2;
}

// Runs only when the single selection is custom or downloaded.
BOOL CVirtualTemplateRoom::DeleteSelected(int deleteFiles) {
  if (!IsSelectedCustom() && !IsSelectedDownloaded()) return FALSE;
  NotifyParent(WM_ROOM_DELETING, 0);
  // Deleting row i moves later rows up by one, so the next search starts from i-1 to catch a
  // selected row that slid into position i. The loop stops at the first failed deletion.
  for (int i = GetNextSelected(-1, nullptr); i >= 0; i = GetNextSelected(std::max(i - 1, -1), nullptr))
    if (!DeleteTemplateAt(i, deleteFiles)) break;
  ClearAllSelection();
  NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
  NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
  return TRUE;
}

// The index must be valid for both the list control and the shown vector.
BOOL CVirtualTemplateRoom::DeleteTemplateAt(int index, BOOL deleteFiles) {
  if (!m_pList || index < 0 || index >= m_pList->GetItemCount() ||
      index >= static_cast<int>(m_arrListEntity.size()))
    return FALSE;
  ENTITY* entity = m_arrListEntity[static_cast<std::size_t>(index)];
  if (!entity) return FALSE;
  // The row leaves the control, the vector, the room and the thumbnail queues before
  // DeleteTemplateFiles gets the entity, so nothing here still points at it when the subclass
  // removes it.
  m_pList->DeleteItem(index);
  m_arrListEntity.erase(m_arrListEntity.begin() + index);
  DetachEntity(entity);
  SetVirtualItemCount(static_cast<int>(m_arrListEntity.size()));
  RemoveFromThumbnailQueues(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  // The result is whatever the subclass's file deletion returns.
  return DeleteTemplateFiles(entity, deleteFiles);
}

// Only entities of this room's kind have thumbnails to drop; pack and community entities are just
// freed.
BOOL CVirtualTemplateRoom::DeleteEntity(ENTITY* entity) {
  if (!entity) return FALSE;
  if (entity->m_nRoomKind == GetRoomType()) RemoveThumbnail(entity);
  if (m_pLastAdded == entity) m_pLastAdded = nullptr;
  delete entity;
  return TRUE;
}

void CVirtualTemplateRoom::DeleteAllEntities() { DeleteAllItems(); }

void CVirtualTemplateRoom::SetPendingFolderTags(const CStringArray& folders) {
  m_arrPendingFolderTags.Copy(folders);
}

// Case-insensitive and first match wins. Templates with an empty key are skipped, and an empty
// search key finds nothing.
BASE_TEMPLATE_ENTITY* CVirtualTemplateRoom::FindTemplateByKey(const CString& key) {
  if (key.IsEmpty()) return nullptr;
  for (ENTITY* entity : m_arrEntity)
    if (BASE_TEMPLATE_ENTITY* item = Template(entity);
        item && item->m_szTemplateKey[0] && key.CompareNoCase(item->m_szTemplateKey) == 0)
      return item;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Keys, renaming, upload

void CVirtualTemplateRoom::OnKeyDown(UINT key) {
  // Delete in a user folder (not show-all, not empty, not a built-in or version group name) only
  // takes the selection out of that folder. Elsewhere it deletes custom or downloaded templates
  // after the user confirms.
  if (!m_pList) return;
  if (key == VK_DELETE && CVirtualRoom::GetSelectedCount() > 0) {
    const CString folder = m_strCurrentFolder;
    bool builtIn = folder.IsEmpty();
    // Built-in folders are recognised by their display text, so a user folder with the same name
    // counts as built-in.
    for (UINT id : {IDS_TEMPLATE_CUSTOM, IDS_TEMPLATE_DOWNLOADED, IDS_CATEGORY_3D})
      builtIn = builtIn || folder == LoadResString(id);
    for (const wchar_t* version : {L" v10", L" v9", L" v8"})
      builtIn = builtIn || folder == AppendVerNumberToGroupName(version);
    if (!m_bShowAll && !builtIn) {
      NotifyParent(WM_ROOM_LEAVING_FOLDER, 0);
      RemoveSelectedFromFolder(folder);
      RefreshItems();
      m_pList->SetRedraw(TRUE);
      NotifyParent(WM_ROOM_ITEMS_CHANGED, 0);
    } else if ((IsSelectedCustom() || IsSelectedDownloaded()) &&
               AfxMessageBox(IDS_CONFIRM_DELETE_ITEMS, MB_YESNO) == IDYES) {
      DeleteSelected(TRUE);
      NotifyParent(WM_ROOM_ALWAYS_NOTIFY, 0);
    }
  } else if (key == VK_F2 && CVirtualRoom::GetSelectedCount() == 1) {
    ENTITY* entity = nullptr;
    const int index = GetNextSelected(-1, &entity);
    m_pList->EnsureVisible(index, FALSE);
    m_pList->SetFocus();
    if (IsSelectedCustom()) m_pList->EditLabel(index);
  }
}

// The drag item and point are recorded before pack and community rows are deselected, so only
// template rows are dragged. The parent hears of the drag only if a template is still selected.
LRESULT CVirtualTemplateRoom::OnBeginDrag(const NMLISTVIEW* info) {
  if (!info) return 0;
  m_nDragItem = info->iItem;
  m_ptDrag = info->ptAction;
  DeselectSpecialItems();
  if (GetSelectedCount() > 0) {
    if (m_pList) m_pList->KillAniTimer();
    NotifyParent(WM_ROOM_DRAG_BEGUN, 0);
  }
  return 0;
}

// Returning TRUE cancels the edit, so only custom templates of this room can be renamed. The edit
// box is limited to kNameChars and preloaded with the stored name.
BOOL CVirtualTemplateRoom::OnBeginLabelEdit(const NMLVDISPINFOW* info) {
  ENTITY* entity = nullptr;
  if (!info || !GetEntity(info->item.iItem, &entity, TRUE) || !IsTemplateOfRoom(entity)) return TRUE;
  const BASE_TEMPLATE_ENTITY* item = Template(entity);
  if (item->m_nTemplateType != 1) return TRUE;
  // Stays set while the edit box is open and is cleared in OnEndLabelEdit.
  m_bModified = TRUE;
  if (CEdit* edit = m_pList ? m_pList->GetEditControl() : nullptr) {
    edit->LimitText(kNameChars);
    edit->SetWindowTextW(item->m_szName);
  }
  return FALSE;
}

void CVirtualTemplateRoom::OnEndLabelEdit(const NMLVDISPINFOW* info) {
  m_bModified = FALSE;
  // A null text means the user cancelled, so nothing is renamed or notified.
  if (!info || !info->item.pszText) return;
  NotifyParent(WM_ROOM_RENAMED, 0);
  RenameTemplateAt(info->item.iItem, info->item.pszText);
}

// The name is cut to kNameChars, written through the list reader to the template's folder, and the
// list is re-sorted because the name column may be the sort key.
void CVirtualTemplateRoom::RenameTemplateAt(int index, const CString& name) {
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !IsTemplateOfRoom(entity)) return;
  CopyEditObjectName(entity->m_szName, name.Left(kNameChars));
  // A template without a list file keeps the new name in the room only.
  CTemplateListReader::RenameTemplate(GetTemplateFolder(entity), entity->m_szName);
  SortByColumn(GetSortColumn(), IsSortAscending());
}

// Needs exactly one selected template of this room. Only custom ones may be uploaded, unless the
// UploadPresetTemplate value is 1, which allows any template.
void CVirtualTemplateRoom::UploadSelectedTemplate() {
  if (CVirtualRoom::GetSelectedCount() != 1) return;
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity) < 0 || !IsTemplateOfRoom(entity)) return;
  m_regUploadPreset.Load();
  if (Template(entity)->m_nTemplateType != 1 && static_cast<BOOL>(m_regUploadPreset) != 1) return;
  CString folder = GetTemplateFolder(entity);
  // Every trailing slash or backslash is stripped, then one '/' is added, so "pack\\" becomes
  // "pack/".
  folder.TrimRight(L"/\\");
  folder += L'/';
  CUploadWizardWrapper wizard(kUploadWizardDialog, this, m_pLayout);
  wizard.GetCurrentDlg()->SetTemplateFolder(folder);
  wizard.GetCurrentDlg()->SetContentKind(GetUploadKind());
  wizard.GetCurrentDlg()->DoModal();
}

// ---------------------------------------------------------------------------
// Drawing and report texts

HBITMAP CVirtualTemplateRoom::DrawItem(int index, POINT* dragOffset) {
  // Renders one icon-view cell into a fresh 32-bit bitmap that the caller owns. Layers in order:
  // strip background, shine frame when selected or hot, shadow, then the thumbnail or fixed
  // picture, the 3D mark and the white name caption. If the DC cannot be made, the blank bitmap is
  // still returned.
  ENTITY* entity = nullptr;
  if (!GetEntity(index, &entity, TRUE) || !entity) return nullptr;
  if (dragOffset) {
    // The drag image is held at its centre.
    dragOffset->x = m_nIconWidth / 2;
    dragOffset->y = m_nIconHeight / 2;
  }
  // Both sizes are kept at 1 or more so the DIB can always be created.
  const int width = std::max(m_nIconWidth, 1);
  const int height = std::max(m_nIconHeight + kCaptionHeight, 1);
  HBITMAP bitmap = CreateDIBSection32(width, height);
  CDC dc;
  if (!bitmap || !dc.CreateCompatibleDC(nullptr)) return bitmap;
  HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bitmap));
  if (m_hStripBase) StretchBitImage(dc, 0, 0, width, height, m_hStripBase, kStretchSmooth);

  CRect poster = m_rcPoster;
  const bool wide = ProjectIs16x9();
  // The poster rectangle is reshaped when the project is 16:9, and everything that follows draws
  // into the reshaped one.
  if (wide) ChangeDisplayCanvasTo16_9(&poster);
  const UINT state = m_pList ? m_pList->GetItemState(index, LVIS_SELECTED) : 0;
  if (m_hStripShine && ((state & LVIS_SELECTED) || (m_pList && m_pList->GetHotItem() == index))) {
    CRect frame = poster;
    frame.InflateRect(kShineBorder, kShineBorder);
    StretchImage(dc, frame.left, frame.top, frame.Width(), frame.Height(), m_hStripShine, kShineBorder);
  }
  DrawThumbnailShadow(dc, poster.left, poster.top, poster.Width(), poster.Height());

  CTessellor* skin = GetLayout();
  HBITMAP picture = nullptr;
  if (entity->m_nRoomKind == kCommunityItemKind) {
    if (skin) picture = skin->LoadImageTag(wide ? L"IDC_STATIC_PVICON_16_9" : L"IDC_STATIC_PVICON");
  } else if (entity->m_nRoomKind == GetPackItemKind()) {
    if (skin) picture = skin->LoadImageTag(wide ? m_strPackIcon16x9 : m_strPackIcon);
  } else if (IsTemplateOfRoom(entity)) {
    PaintTemplateThumbnail(dc, entity, poster);
    // The 3D mark sits in the poster's top-left corner, and magenta pixels in it are drawn as
    // transparent.
    if (Template(entity)->m_b3D && m_hSubIcon3D)
      BitBltTransparentHBitmap(dc, poster.left, poster.top, m_rcSubIcon3D.Width(), m_rcSubIcon3D.Height(),
                               m_hSubIcon3D, RGB(0xFF, 0x00, 0xFF));
  }
  if (picture)
    StretchBitImage(dc, poster.left, poster.top, poster.Width(), poster.Height(), picture, kStretchSmooth);

  CRect label;
  GetItemLabelRect(&label);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(GetIBasicSetting()->GetStandardFont()));
  dc.DrawText(CString(entity->m_szName), &label, DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE);
  dc.SelectObject(oldFont);
  // The original bitmap is put back so the DC releases the drawn bitmap before it is returned.
  dc.SelectObject(old);
  return bitmap;
}

// Asking for a template's bitmap moves its thumbnail ahead in the queue. Icon view gets the full
// cell, report view gets a copy of the report icon at small-icon size, and other views get null.
HBITMAP CVirtualTemplateRoom::GetItemBitmap(int index) {
  ENTITY* entity = nullptr;
  if (!m_pList || !GetEntity(index, &entity, TRUE)) return nullptr;
  if (IsTemplateOfRoom(entity)) PrioritizeThumbnail(entity);
  if (m_pList->GetViewType() == LVS_ICON) return DrawItem(index, nullptr);
  if (m_pList->GetViewType() != LVS_REPORT) return nullptr;
  CTessellor* skin = GetLayout();
  HBITMAP icon = skin && !m_strReportIcon.IsEmpty() ? skin->LoadImageTag(m_strReportIcon) : nullptr;
  return icon ? CopyBitmap(icon, std::max(m_nSmallIconWidth, 1), std::max(m_nSmallIconHeight, 1)) : nullptr;
}

void CVirtualTemplateRoom::ResizeRoom(RECT* rect) {
  if (!rect) return;
  // Only the width of this origin-based copy is used, to split the columns.
  CRect origin(*rect);
  origin.OffsetRect(-origin.left, -origin.top);
  // The base places the room window itself, so it gets the rectangle as given.
  CVirtualRoom::ResizeRoom(rect);
  if (!m_pList) return;
  const int width = origin.Width();
  m_pList->SetRedraw(FALSE);
  // The columns take 34, 33 and 33 percent: a width of 300 gives 102, 99 and 99.
  m_pList->SetColumnWidth(0, static_cast<int>(width * 0.34));
  m_pList->SetColumnWidth(1, static_cast<int>(width * 0.33));
  m_pList->SetColumnWidth(2, static_cast<int>(width * 0.33));
  m_pList->SetRedraw(TRUE);
  m_pList->Invalidate(TRUE);
}

CString CVirtualTemplateRoom::CategoryText(const BASE_TEMPLATE_ENTITY* entity) {
  return entity ? entity->m_strCategory : CString();
}

// If either half is zero the text is empty. The ticks become seconds and are shifted to 1970, so
// 116444736000000000 ticks gives 0 seconds, then local time is shown as yy/mm/dd HH:MM.
CString CVirtualTemplateRoom::FormatCreated(const FILETIME& time) {
  if (time.dwLowDateTime == 0 || time.dwHighDateTime == 0) return CString();
  const std::time_t seconds = static_cast<std::time_t>(Ticks(time) / 10'000'000 - kFileTimeEpochSeconds);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return CString();
  char buffer[32] = {};
  if (std::strftime(buffer, sizeof buffer, "%y/%m/%d %H:%M", &local) == 0) return CString();
  return CString(buffer);
}

// The static callback gets the room through context. Column 0 is the name, 1 the category and 2
// the creation date; non-template rows get empty text in columns 1 and 2 but still return TRUE.
BOOL CVirtualTemplateRoom::GetSubItemText(int item, int subItem, wchar_t* text, CWnd* context) {
  auto* room = dynamic_cast<CVirtualTemplateRoom*>(context);
  ENTITY* entity = nullptr;
  if (!room || !text || !room->GetEntity(item, &entity, TRUE) || !entity) return FALSE;
  CString value;
  const BASE_TEMPLATE_ENTITY* tmpl = Template(entity);
  if (subItem == 0)
    value = entity->m_szName;
  else if (subItem == 1 && tmpl)
    value = CategoryText(tmpl);
  else if (subItem == 2 && tmpl)
    value = FormatCreated(tmpl->m_ftCreated);
  CopyText(text, CLibListCtrl::kSubItemTextCapacity, value);
  return TRUE;
}

int CVirtualTemplateRoom::CompareByDate(ENTITY* a, ENTITY* b, CLibListCtrl* list) {
  const BASE_TEMPLATE_ENTITY* first = Template(a);
  const BASE_TEMPLATE_ENTITY* second = Template(b);
  // Non-templates or a missing list compare as equal.
  if (!first || !second || !list) return 0;
  const std::int64_t x = Ticks(first->m_ftCreated);
  const std::int64_t y = Ticks(second->m_ftCreated);
  // Above 0 puts b first: ascending wants the newer one first.
  const int laterB = y > x ? 1 : y < x ? -1 : 0;
  return list->SortAscending() ? laterB : -laterB;
}

// ---------------------------------------------------------------------------
// Messages

BOOL CVirtualTemplateRoom::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Only the list's own notifications are handled here; anything else, or a list with no window,
  // goes to the base.
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (m_pList && header && header->hwndFrom == m_pList->GetSafeHwnd()) {
    switch (header->code) {
      case NM_RCLICK:
        ShowContextMenu();
        if (result) *result = 0;
        return TRUE;
      case LVN_GETINFOTIPW: {
        const LRESULT answer = OnGetInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
        if (result) *result = answer;
        return TRUE;
      }
      case LVN_BEGINDRAG:
        if (result) *result = OnBeginDrag(reinterpret_cast<const NMLISTVIEW*>(lParam));
        return TRUE;
      case LVN_BEGINLABELEDITW:
        // TRUE from OnBeginLabelEdit tells the list to cancel the edit.
        if (result) *result = OnBeginLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        return TRUE;
      case LVN_ENDLABELEDITW:
        OnEndLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lParam));
        // The label is kept by the room itself, so the list is told not to store the text.
        if (result) *result = FALSE;
        return TRUE;
      case LVN_KEYDOWN:
        OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey);
        if (result) *result = 0;
        return TRUE;
      default:
        break;
    }
  }
  return CVirtualRoom::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------------------
// Search, tips and the item menu

int CVirtualTemplateRoom::FindTemplateByPath(const CString& text) {
  // Searches only the shown rows, capped by both the control's and the vector's counts, and
  // returns a row index. On a miss it reports both aspects, since the template may exist only for
  // the other one, and returns -1.
  const int shown = std::min(GetItemCount(TRUE), static_cast<int>(m_arrListEntity.size()));
  for (int i = 0; i < shown; ++i)
    if (TemplatePathHolds(m_arrListEntity[static_cast<std::size_t>(i)], text)) return i;
  // The template may exist for the other aspect only: say which one is in use.
  const bool wide = ProjectIs16x9();
  AfxMessageBox(
      FormatResString(kNoTemplateFoundString, wide ? L"16:9" : L"4:3", wide ? L"4:3" : L"16:9").GetString(),
      MB_OK);
  return -1;
}

void CVirtualTemplateRoom::RefreshOnlineState() {
  // Clearing the cached community info makes later tooltips fetch it again.
  if (m_pInfoFetcher) m_pInfoFetcher->Clear();
}

// Returns 0 unless the hot row is a template of this room. The info source is created on the first
// tooltip, and a malformed key is never queried.
int CVirtualTemplateRoom::FillToolTip(CLibToolTipWnd* tip) {
  ENTITY* entity = nullptr;
  if (!tip || !GetEntity(GetHotItem(), &entity, TRUE) || !IsTemplateOfRoom(entity)) return 0;
  const auto* item = static_cast<const BASE_TEMPLATE_ENTITY*>(entity);
  const CString key = TipKeyOf(item);
  if (!m_pInfoFetcher) m_pInfoFetcher = MakeTemplateInfoSource(this);
  TemplateCommunityInfo info;
  if (IsWellFormedTemplateKey(key)) m_pInfoFetcher->GetTemplateInfo(&info, key);
  // No page link gives kind 2 once a fetch has completed and kind 1 otherwise; a known link gives
  // kind 0 with its link, download count and rating.
  if (info.PipUrl.IsEmpty()) {
    tip->SetItemKind(info.Fetched ? 2 : 1);
  } else {
    tip->SetItemKind(0);
    tip->SetOpenTarget(info.PipUrl);
    tip->SetDownloadCount(info.DownloadCount);
    tip->SetRating(info.RatingScore);
  }
  tip->SetTitleText(item->m_szName);
  tip->SetDescriptionText(item->m_nTemplateType == 1   ? LoadResString(IDS_TEMPLATE_CUSTOM).GetString()
                          : item->m_nTemplateType == 2 ? LoadResString(IDS_TEMPLATE_DOWNLOADED).GetString()
                                                       : item->m_strCategory.GetString());
  return 1;
}

// Only pack and community rows get text here; templates get their tips from FillToolTip. The text
// is truncated to the buffer.
LRESULT CVirtualTemplateRoom::OnGetInfoTip(NMLVGETINFOTIPW* tip) {
  ENTITY* entity = nullptr;
  if (!tip || !GetEntity(tip->iItem, &entity, TRUE) || !entity) {
    OnTipWithoutItem();
    return 0;
  }
  UINT text = 0;
  if (entity->m_nRoomKind == GetPackItemKind()) text = IDS_TEMPLATE_PACKS;
  if (entity->m_nRoomKind == kCommunityItemKind) text = IDS_TEMPLATE_MORE_ONLINE_TIP;
  if (!text || !tip->pszText || tip->cchTextMax <= 0) return 0;
  NotifyParent(WM_ROOM_HOVER_CANCELLED, 0);
  const CString value = LoadResString(text);
  const int length = std::min(value.GetLength(), tip->cchTextMax - 1);
  std::copy(value.GetString(), value.GetString() + length, tip->pszText);
  tip->pszText[length] = 0;
  return 0;
}

void CVirtualTemplateRoom::EnableMenuCommand(CGMenu& menu, UINT command, bool on) {
  menu.EnableMenuItem(command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

void CVirtualTemplateRoom::ShowContextMenu() {
  // Pending selection notices are sent first so the parent sees the current selection before the
  // menu opens.
  FlushSelectionNotify();
  if (m_pNotifyWnd) NotifyParent(WM_ROOM_CONTEXT_MENU, 0);
  const int selected = CVirtualRoom::GetSelectedCount();
  if (selected < 1) return;
  const ItemMenu commands = GetItemMenu();
  CGMenu menu;
  if (!menu.LoadSubMenu(commands.resource, 0)) return;
  m_regUploadPreset.Load();
  const bool custom = IsSelectedCustom();
  const bool downloaded = IsSelectedDownloaded();
  // The subclass prepares the menu first, so the enable states set below win for these five
  // commands.
  PrepareItemMenu(menu);
  EnableMenuCommand(menu, commands.upload, custom || static_cast<BOOL>(m_regUploadPreset) == 1);
  EnableMenuCommand(menu, commands.deleteTemplate, custom || downloaded);
  EnableMenuCommand(menu, commands.rename, custom);
  EnableMenuCommand(menu, commands.edit, selected == 1);
  EnableMenuCommand(menu, commands.searchMedia, selected == 1);
  POINT pt{};
  GetCursorPos(&pt);
  // Commands go to the notify window when there is one, else to the parent.
  menu.TrackPopupMenu(0, pt.x, pt.y, m_pNotifyWnd ? m_pNotifyWnd : GetParent());
}

LRESULT CVirtualTemplateRoom::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Key presses are seen here before the base processes the message as usual.
  if (message == WM_KEYDOWN) OnKeyDown(static_cast<UINT>(wParam));
  return CVirtualRoom::WindowProc(message, wParam, lParam);
}
