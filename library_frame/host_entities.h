#pragma once
// What a host reads of the rooms' items through the panel's operations
// (CLibrary::GetEntity and the like): the base of every entity and the colour
// board. The contract re-exports this header, so the host never includes the
// frame; the rest of the entity family is in library_entity.h.

#include <vector>

#include "host_sdk/core/edit_base_object.h"
#include "host_sdk/core/types.h"
#include "host_sdk/gdi/image_mgr.h"

class ENTITY : public CEditBaseObject {
 public:
  ENTITY();
  ~ENTITY() override;

  // Folder keys compare exactly, case-sensitive; the list keeps insertion
  // order and AddFolderKey never adds a key twice.
  BOOL HasFolderKey(CString key) const;
  void RemoveFolderKey(CString key);
  void AddFolderKey(CString key);

  // The key last given by CVirtualRoom::AddSelectedToFolder; the effect and
  // transition rooms keep their category name here.
  CString m_strLastFolderKey;
  std::vector<CString> m_lstFolderKeys;
  // The media room marks items that the host's project uses (above 0).
  int m_nInUse = 0;
  // The entity's entry in the room's image manager; slot -1: no thumbnail.
  IMAGE_INFO m_ImageInfo;
};

class COLORBOARDENTITY : public ENTITY {
 public:
  COLORBOARDENTITY();

  COLORREF m_crColor = 0;
  __time64_t m_tmCreated = 0;  // seconds since 1970 UTC
};
