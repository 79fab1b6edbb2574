/*
 * Gives each entity kind its edit-object type in its constructor and keeps an entity's folder keys
 * as a list without duplicates. The image information starts at -1 for index and size, and both
 * flags start at 0.
 */
#include "library_frame/library_entity.h"

#include <algorithm>

ENTITY::ENTITY() {
  m_ImageInfo.nIndex = -1;
  m_ImageInfo.bFlag1 = 0;
  m_ImageInfo.bFlag2 = 0;
  m_ImageInfo.nWidth = -1;
  m_ImageInfo.nHeight = -1;
}

ENTITY::~ENTITY() = default;

// Keys match by CString equality.
BOOL ENTITY::HasFolderKey(CString key) const {
  return std::find(m_lstFolderKeys.begin(), m_lstFolderKeys.end(), key) != m_lstFolderKeys.end() ? TRUE
                                                                                                 : FALSE;
}

void ENTITY::RemoveFolderKey(CString key) {
  auto it = std::find(m_lstFolderKeys.begin(), m_lstFolderKeys.end(), key);
  // Only the first match is erased, which is enough because AddFolderKey never stores a key twice.
  if (it != m_lstFolderKeys.end()) m_lstFolderKeys.erase(it);
}

void ENTITY::AddFolderKey(CString key) {
  if (!HasFolderKey(key)) m_lstFolderKeys.push_back(std::move(key));
}

COLORBOARDENTITY::COLORBOARDENTITY() { SetType(EDIT_OBJECT_COLORBOARD); }

// The media, base-template, community and effect bases set no type. Their subclasses or the
// listing room set it.
MEDIAENTITY::MEDIAENTITY() = default;

IMAGEENTITY::IMAGEENTITY() { SetType(EDIT_OBJECT_PHOTO); }

VIDEOENTITY::VIDEOENTITY() { SetType(EDIT_OBJECT_VIDEO); }

AUDIOENTITY::AUDIOENTITY() { SetType(EDIT_OBJECT_AUDIO); }

COMPOSERENTITY::COMPOSERENTITY() { SetType(EDIT_OBJECT_COMPOSER); }

BASE_TEMPLATE_ENTITY::BASE_TEMPLATE_ENTITY() = default;

TITLE_TEMPLATE_ENTITY::TITLE_TEMPLATE_ENTITY() { SetType(EDIT_OBJECT_TITLE_TEMPLATE); }

PIPOBJECT_ENTITY::PIPOBJECT_ENTITY() { SetType(EDIT_OBJECT_PIP); }

PV_ENTITY::PV_ENTITY() = default;

// Packs and sub-folders are not edit objects, so they get EDIT_OBJECT_NONE.
PLAVENTA_PACK_ENTITY::PLAVENTA_PACK_ENTITY() { SetType(EDIT_OBJECT_NONE); }

SUB_FOLDER_ENTITY::SUB_FOLDER_ENTITY() { SetType(EDIT_OBJECT_NONE); }

DSPENTITY::DSPENTITY() = default;

TRANSITIONENTITY::TRANSITIONENTITY() { SetType(EDIT_OBJECT_TRANSITION); }

EFFECTENTITY::EFFECTENTITY() { SetType(EDIT_OBJECT_EFFECT); }
