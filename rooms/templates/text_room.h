#pragma once
// CTextRoom: the title templates of the host's title template list
// (CTitleTemplate). The room reads no template files itself: every item of
// the host's list becomes a TITLE_TEMPLATE_ENTITY that remembers its index in
// that list. Deleting a template from the host's list moves the later ones up
// by one, and the room renumbers its entities the same way.
//
// Category keys have one more built-in group than the base: 4 is the
// animated-title group, and the room's own categories start at 5.

#include <memory>

#include "rooms/templates/virtual_template_room.h"

class CTitleTemplate;

class CTextRoom : public CVirtualTemplateRoom {
 public:
  static constexpr UINT kRoomId = 1452;
  static constexpr int kAnimatedCategory = 4;
  static constexpr wchar_t kTemplatePackCategory[] = L"Title Template Pack";
  static constexpr int kTemplatePackCatalogue = 4000;

  CTextRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CTextRoom() override;

  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved) override;
  BOOL DestroyWindow() override;

  // The host's list, set by the panel; not owned. The room stays empty without it.
  void SetTitleTemplate(CTitleTemplate* list) { m_pTitleTemplate = list; }
  CTitleTemplate* GetTitleTemplate() const { return m_pTitleTemplate; }
  void SetMenuValue(int value) { m_nMenuValue = value; }
  int GetMenuValue() const { return m_nMenuValue; }

  // Builds the room's list from the host's list, once it yields titles.
  void InitCategories() override;
  void InitSortCallbacks() override;
  int CreateThumbnail(ENTITY* entity) override;
  int GetRoomType() override { return ROOM_KIND_TITLE; }

  HRESULT AddTemplateFolder(const CString& folder) override;
  CString GetTemplateFolder(ENTITY* entity) override;
  BOOL DeleteTemplateFiles(ENTITY* entity, BOOL deleteFiles) override;
  void PaintTemplateThumbnail(CDC& dc, ENTITY* entity, const CRect& rect) override;
  int GetUploadKind() override { return 1; }

  // Takes item index of the host's list into the room.
  void AddTitleTemplate(int index);
  // listMode: the list position of the first shown title whose list file is
  // path (-1 none); else its position among all entities (0 none).
  int FindTemplateByName(const CString& path, BOOL listMode);
  void EnsureTemplateVisible(int templateIndex);
  // In the custom category: deletes the custom template at the list position
  // from the host's list, its folder and the room, renumbering the others.
  void DeleteCustomTemplate(int index);
  BOOL IsBuilt() const { return m_bBuilt; }

  static int CompareByName(ENTITY* a, ENTITY* b, CLibListCtrl* list);
  static int CompareByCategory(ENTITY* a, ENTITY* b, CLibListCtrl* list);

 protected:
  bool TemplatePathHolds(const ENTITY* entity, const CString& text) const override;
  ItemMenu GetItemMenu() const override;
  void PrepareItemMenu(CGMenu& menu) override;
  BOOL CategoryNameOf(int key, CString& name) override;
  int FirstOwnCategoryKey() const override { return 5; }

 private:
  TITLE_TEMPLATE_ENTITY* BuildTitleEntity(int index);
  void AddPackItem(const CString& name);
  // The list file of the entity's title; empty when the host's list lacks it.
  CString ItemFilePath(const ENTITY* entity) const;

  BOOL m_bBuilt = FALSE;
  CTitleTemplate* m_pTitleTemplate = nullptr;
  IMAGE_INFO m_imgDefault;
  // Guards the template indexes the thumbnail worker reads against renumbering.
  CCriticalSection m_csTemplateIndex;
  int m_nMenuValue = 0;
};
