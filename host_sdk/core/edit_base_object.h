#pragma once
// The host library's base of every editing object the host and its plug-ins
// hand to each other: a type code, a room-kind bit and an 80-character
// display name. The plug-in reads and writes these three members directly.

#include "host_sdk/core/types.h"

// What kind of editing object an item is.
enum EDIT_OBJECT_TYPE : int {
  EDIT_OBJECT_NONE = 0,
  EDIT_OBJECT_VIDEO = 1,
  EDIT_OBJECT_AUDIO = 2,
  EDIT_OBJECT_PHOTO = 3,
  EDIT_OBJECT_COLORBOARD = 4,
  EDIT_OBJECT_EFFECT = 5,
  EDIT_OBJECT_TRANSITION = 6,
  EDIT_OBJECT_COMPOSER = 7,
  EDIT_OBJECT_PIP = 8,
  EDIT_OBJECT_PIP_KIND4 = 9,       // picture-in-picture object of template sub-type 4
  EDIT_OBJECT_COMMUNITY_PIP = 10,  // community item of page modes 0 and 3
  EDIT_OBJECT_TITLE_TEMPLATE = 11,
  EDIT_OBJECT_COMMUNITY_TITLE = 12,  // community item of the other page modes
  EDIT_OBJECT_PIP_KIND10 = 39,       // picture-in-picture object of template sub-type 10
  EDIT_OBJECT_AUDIO_TRANSITION = 41,
};

inline constexpr int kEditObjectNameLength = 80;

class CEditBaseObject {
 public:
  CEditBaseObject() = default;
  virtual ~CEditBaseObject() = default;
  CEditBaseObject(const CEditBaseObject&) = delete;
  CEditBaseObject& operator=(const CEditBaseObject&) = delete;

  virtual EDIT_OBJECT_TYPE GetType() const { return m_eType; }
  virtual void SetType(EDIT_OBJECT_TYPE type) { m_eType = type; }
  // The host library's own consistency check; every object passes it here.
  virtual BOOL Exam() { return TRUE; }

  EDIT_OBJECT_TYPE m_eType = EDIT_OBJECT_NONE;
  int m_nRoomKind = 0;
  wchar_t m_szName[kEditObjectNameLength] = {};
};

// Copies at most 80 characters of text (null: none) into an 80-character
// name and forces the 80th to the terminator, so the name keeps at most 79.
inline void CopyEditObjectName(wchar_t (&name)[kEditObjectNameLength], const wchar_t* text) {
  int i = 0;
  if (text)
    for (; i < kEditObjectNameLength && text[i] != 0; ++i) name[i] = text[i];
  for (; i < kEditObjectNameLength; ++i) name[i] = 0;
  name[kEditObjectNameLength - 1] = 0;
}
