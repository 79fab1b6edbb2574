#pragma once
// CVirtualDspRoom: the common base of the video effect and transition rooms.
// Both list the host engine's effects by id and keep a favourites list of
// ids (the custom list, category 99) that the state file stores.
//
// Built so far: the custom list and its state-file block, look-ups by id,
// folder keys. Not built yet: the list loaders (StartLoadThread starts
// nothing, so the rooms hold no effects), categories, item drawing and the
// thumbnail renderer (RenderThumbnail gives none).

#include "host_sdk/core/types.h"
#include "library_frame/room_base.h"

// The host's effect engine; the rooms only keep the pointer.
class IDspEngine;

class CVirtualDspRoom : public CVirtualRoom {
 public:
  static constexpr int kCustomCategory = 99;

  CVirtualDspRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CVirtualDspRoom() override;

  // The room window and its list; also loads the 3D badge and its rectangle.
  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              UINT secondId, CTessellor* layout, int reserved);
  BOOL DestroyWindow() override;

  void SetDspContext(IDspEngine* engine) { m_pDspEngine = engine; }
  IDspEngine* GetDspContext() const { return m_pDspEngine; }
  virtual void StartLoadThread();
  // The RGBA thumbnail of the id, new[]'d for the caller; null while no
  // renderer exists.
  virtual BYTE* RenderThumbnail(const char* id, int* width, int* height, BOOL flag1, BOOL flag2);

  BOOL FindEntityById(ENTITY** entity, int* position, const char* id);
  // inList: the list position (-1 none); else 1 or 0 for presence.
  int FindById(const char* id, BOOL inList);

  // The favourites (the custom list).
  CStringArray& GetSavedIds() { return m_arrCustomIds; }
  BOOL IsInCustomList(const char* id);
  void SetCustomListMember(const char* id, BOOL add);
  void SetCustomListMemberAt(int index, BOOL add);

  // --- folder keys: the entity's id
  BOOL GetEntityKey(CString& key, ENTITY* entity) override;
  BOOL DeleteCategory(CString folderKey, CStringArray* keys) override;

  // --- room hooks
  HBITMAP DrawItem(int index, POINT* dragOffset) override;
  LRESULT RefreshItems() override;
  BOOL DeleteEntity(ENTITY* entity) override;

 protected:
  // Storing: the tag (when wanted), the count and the ids; loading: the
  // count and the ids into an emptied custom list.
  void SerializeCustomList(CArchive& archive, const wchar_t* tag);

  IDspEngine* m_pDspEngine = nullptr;  // not owned
  CStringArray m_arrCustomIds;
  HBITMAP m_h3DIcon = nullptr;  // the skin owns it
  CRect m_rc3DSubIcon;
};
