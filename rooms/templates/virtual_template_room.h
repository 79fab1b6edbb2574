#pragma once
// CVirtualTemplateRoom: the common base of the title, picture-in-picture and
// particle template rooms. Items are BASE_TEMPLATE_ENTITY records (category,
// preset/custom/downloaded, aspect ratio), plus two kinds of special items: the
// template-pack item (kind GetPackItemKind) and the community item that opens
// the community page for more templates (kind ROOM_KIND_TEMPLATE_PACK).
//
// The base keeps the category table (built-in groups and the room's own
// category names), the filter that combines category, user folder and the
// project's aspect ratio, the icon-view drawing, the report columns, in-place
// renaming (written to the template's list file), deletion, the Delete and F2
// keys, the upload wizard, the item menu, the tips and the search by path. The
// concrete rooms say how templates are found, loaded, painted and deleted from
// disk, and which commands their menu holds.
//
// Folder files store templates by their template folder (GetEntityKey).

#include <memory>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/types.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/room_base.h"
#include "rooms/templates/template_info_source.h"

class CGMenu;

class CVirtualTemplateRoom : public CVirtualRoom {
 public:
  // What the template rooms tell the panel (wParam: the room's control id).
  static constexpr UINT kMsgLoadingPageClosed = 2104;
  static constexpr UINT kMsgRoomLoaded = 2134;

  // Category keys of the built-in groups; the room's own categories follow
  // them, then the " v9" and " v8" version groups.
  static constexpr int kVersion10Category = 0;
  static constexpr int kCustomCategory = 1;
  static constexpr int kDownloadedCategory = 2;
  static constexpr int k3DCategory = 3;
  static constexpr int kPackItemKind = ROOM_KIND_TITLE_EFFECT;
  static constexpr int kCommunityItemKind = ROOM_KIND_TEMPLATE_PACK;
  static constexpr int kNameChars = kEditObjectNameLength - 1;
  static constexpr int kThumbnailWidth = 120;
  static constexpr int kThumbnailHeight = 90;
  // Shown when no template holds the searched path.
  static constexpr UINT kNoTemplateFoundString = IDS_TEMPLATE_ASPECT_MISMATCH;

  CVirtualTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CVirtualTemplateRoom() override;

  // The room window and its list; also the 3D badge and its size from the layout.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, UINT secondId, CTessellor* layout, int reserved);

  // --- room operations the base answers for every template room
  BOOL GetItemInfo(int key, int* id, wchar_t* text, int capacity) override;
  int GetSelectedCount() override;
  BOOL DeleteSelected(int deleteFiles) override;
  LRESULT RefreshItems() override;
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL GetCategoryName(CString categoryKey, CString& name) override;
  int CountCategoryItems(CString categoryKey) override;
  BOOL IsEntityInCategory(ENTITY* entity, CString categoryKey) override;
  BOOL IsUserCategory(CString categoryKey) override;
  BOOL DeleteCategory(CString folderKey, CStringArray* folders) override;
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  HBITMAP GetItemBitmap(int index) override;
  void ResizeRoom(RECT* rect) override;
  BOOL DeleteEntity(ENTITY* entity) override;
  // The hot template's name, its kind or category and its community statistics.
  int FillToolTip(CLibToolTipWnd* tip) override;
  void RefreshOnlineState() override;

  // --- what the concrete rooms add or answer
  // Starts reading the room's templates in the background (rooms that read files).
  virtual void StartLoadThread() {}
  virtual int DeselectSpecialItems();
  virtual BOOL AddCommunityPack(const PlaventaInfoClip& clip);
  // Adds the templates of one template folder (ending with '/').
  virtual HRESULT AddTemplateFolder(const CString& folder) = 0;
  // The folder of the entity's template, ending with '/'; empty when none.
  virtual CString GetTemplateFolder(ENTITY* entity) = 0;
  // The list position of the first shown template whose path holds the text;
  // when none does, tells the user and gives -1.
  virtual int FindTemplateByPath(const CString& text);
  // Takes list item index out of the room and frees its entity (deleting its
  // folder with deleteFiles). FALSE for an index outside the list.
  virtual BOOL DeleteTemplateAt(int index, BOOL deleteFiles);
  virtual BOOL DeleteTemplateFiles(ENTITY* entity, BOOL deleteFiles) = 0;
  virtual int GetPackItemKind() { return kPackItemKind; }
  virtual void PaintTemplateThumbnail(CDC& dc, ENTITY* entity, const CRect& rect) = 0;
  // Content kind for the upload wizard: 0 picture-in-picture, 1 title, 3 particle.
  virtual int GetUploadKind() = 0;

  // The panel's removal of one list item (the folder stays on disk).
  BOOL RemoveItemAt(int index, BOOL deleteFiles) { return DeleteTemplateAt(index, deleteFiles); }
  // Delete: leave the user folder, or delete one custom or downloaded
  // template after asking; F2: rename a custom template in place.
  void OnKeyDown(UINT key);
  // Exactly one item selected and its entity is a custom (downloaded) template.
  bool IsSelectedCustom();
  bool IsSelectedDownloaded();
  // Folder keys the next template added receives; the room forgets them then.
  void SetPendingFolderTags(const CStringArray& folders);
  const CStringArray& GetPendingFolderTags() const { return m_arrPendingFolderTags; }
  BASE_TEMPLATE_ENTITY* FindTemplateByKey(const CString& key);
  void UploadSelectedTemplate();
  void DeleteAllEntities();
  // Sets a custom template's name, writes it to its list file and sorts again.
  void RenameTemplateAt(int index, const CString& name);

  bool IsVersionCategory(int key) const;
  bool IsCustomCategory(int key) const { return key == kCustomCategory; }
  bool IsDownloadedCategory(int category) const { return category == kDownloadedCategory; }
  int GetDownloadedCategory() const { return kDownloadedCategory; }
  const CStringArray& GetCategories() const { return m_arrCategories; }
  BOOL HasCustom() const { return m_bHasCustom; }
  BOOL HasDownloaded() const { return m_bHasDownloaded; }

  // The report texts: 0 the name, 1 the category, 2 the creation time.
  static BOOL GetSubItemText(int item, int subItem, wchar_t* text, CWnd* context);
  // Report column 2: newer first in the ascending direction.
  static int CompareByDate(ENTITY* a, ENTITY* b, CLibListCtrl* list);
  // The creation time as the date column shows it; empty when unset.
  static CString FormatCreated(const FILETIME& time);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Whether the entity is one of the room's templates and its path (the
  // object's script, the title's list file) holds the text.
  virtual bool TemplatePathHolds(const ENTITY* entity, const CString& text) const = 0;
  // The key whose community statistics the tip of a template shows.
  virtual CString TipKeyOf(const BASE_TEMPLATE_ENTITY* item) const { return item->m_szTemplateKey; }
  // The room's item menu: its resource and the commands every template room
  // sets the same way, each its own number in each menu.
  struct ItemMenu {
    UINT resource = 0;
    UINT upload = 0;          // a custom template, or any with preset uploads on
    UINT deleteTemplate = 0;  // a custom or downloaded template
    UINT rename = 0;          // a custom template
    UINT edit = 0;            // exactly one item
    UINT searchMedia = 0;     // exactly one item
  };
  virtual ItemMenu GetItemMenu() const = 0;
  // The room's own entries of the loaded menu, set before the common ones.
  virtual void PrepareItemMenu(CGMenu& menu) = 0;
  static void EnableMenuCommand(CGMenu& menu, UINT command, bool on);
  // Right click: the item menu at the cursor, its commands going to the panel.
  void ShowContextMenu();
  // The list's tip of the pack and community items.
  LRESULT OnGetInfoTip(NMLVGETINFOTIPW* tip);
  // A tip asked for an item the list cannot give.
  virtual void OnTipWithoutItem() {}

  // The name of a category key; the title room inserts one more built-in key.
  virtual BOOL CategoryNameOf(int key, CString& name);
  // Number of keys before the room's own categories (4; 5 in the title room).
  virtual int FirstOwnCategoryKey() const { return 4; }
  bool IsTemplateOfRoom(const ENTITY* entity);
  static bool ProjectIs16x9() { return GetDefaultSetting()->IsProject16x9() ? true : false; }
  // The key of the current category as the interface passes it.
  static int KeyOf(const CString& categoryKey) { return _wtoi(categoryKey); }
  // Adds the report columns (name width, category heading) and registers the callbacks.
  void SetUpList(int nameWidth, UINT categoryHeading, int categoryWidth);
  // Text of a template's category column.
  static CString CategoryText(const BASE_TEMPLATE_ENTITY* entity);

  LRESULT OnBeginDrag(const NMLISTVIEW* info);
  BOOL OnBeginLabelEdit(const NMLVDISPINFOW* info);
  void OnEndLabelEdit(const NMLVDISPINFOW* info);

  CStringArray m_arrPendingFolderTags;
  BoolReg m_regUploadPreset;
  CStringArray m_arrCategories;
  CString m_strPackIcon;
  CString m_strPackIcon16x9;
  HBITMAP m_hSubIcon3D = nullptr;  // the skin's picture
  CRect m_rcSubIcon3D;
  BOOL m_bHasCustom = FALSE;
  BOOL m_bHasDownloaded = FALSE;
  std::unique_ptr<ITemplateInfoSource> m_pInfoFetcher;
};
