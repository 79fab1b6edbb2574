#pragma once
// CTextRoom: the title templates of the host's title-template list. See
// CVirtualTemplateRoom for what is not built; in particular the room does not
// list the templates of its title-template list yet.

#include "rooms/templates/virtual_template_room.h"

class CTitleTemplate;

class CTextRoom : public CVirtualTemplateRoom {
 public:
  static constexpr UINT kRoomId = 1452;

  CTextRoom(CWnd* parent, CTessellor* layout, const RECT* rect, UINT id);
  ~CTextRoom() override;

  // The host's list, set before the window is created; not owned.
  void SetTitleTemplate(CTitleTemplate* list) { m_pTitleTemplate = list; }
  CTitleTemplate* GetTitleTemplate() const { return m_pTitleTemplate; }
  void SetMenuValue(int value) { m_nMenuValue = value; }
  int GetMenuValue() const { return m_nMenuValue; }

  // inList: the list position (-1 none); else 1 or 0 for presence.
  int FindTemplateByName(const CString& name, BOOL inList);
  void EnsureTemplateVisible(int templateIndex);
  // Deletes the custom template at the list position from the host's list
  // and the room.
  void DeleteCustomTemplate(int index);

  int GetRoomType() override { return ROOM_KIND_TITLE; }

 private:
  CTitleTemplate* m_pTitleTemplate = nullptr;
  int m_nMenuValue = 0;
};
