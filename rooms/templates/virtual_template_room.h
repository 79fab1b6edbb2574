#pragma once
// CVirtualTemplateRoom: the common base of the title, picture-in-picture and
// particle template rooms. Items are BASE_TEMPLATE_ENTITY records keyed by
// their template key.
//
// Built so far: folder keys, look-ups by key and by name, the selection
// answers, removal, pending folder tags. Not built yet: reading the template
// lists (the rooms hold no templates; StartLoadThread and AddTemplateFolder
// add none), item drawing, thumbnails, the upload wizard and the menus.

#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

class CVirtualTemplateRoom : public CVirtualRoom {
 public:
  static constexpr int kDownloadedCategory = 2;
  // Shown when no template holds the searched text.
  static constexpr UINT kNoTemplateFoundString = IDS_TEMPLATE_ASPECT_MISMATCH;

  CVirtualTemplateRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CVirtualTemplateRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);

  // Starts reading the room's template list unless a reader runs.
  virtual void StartLoadThread();
  // Adds the templates of a folder; the last one becomes the room's last added.
  virtual void AddTemplateFolder(const CString& folder);
  BOOL RemoveItemAt(int index, BOOL flag);
  // Exactly one entity selected and it is a custom template.
  bool IsSelectedCustom();
  void SetPendingFolderTags(const CStringArray& folders);
  const CStringArray& GetPendingFolderTags() const { return m_arrPendingFolderTags; }
  // The list position of the first template whose name holds the text; when
  // none, tells the user and gives -1.
  int FindTemplateContaining(const CString& text);
  BASE_TEMPLATE_ENTITY* FindTemplateByKey(const CString& key);
  void UploadSelectedTemplate();
  bool IsDownloadedCategory(int category) const { return category == kDownloadedCategory; }
  int GetDownloadedCategory() const { return kDownloadedCategory; }

  // --- folder keys: the template key
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL DeleteCategory(CString folderKey, CStringArray* keys) override;

  // --- room hooks
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  LRESULT RefreshItems() override;
  BOOL DeleteEntity(ENTITY* entity) override;

 protected:
  CStringArray m_arrPendingFolderTags;
};
