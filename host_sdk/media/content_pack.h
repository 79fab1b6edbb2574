#pragma once
// Content packs: add-on folders of backgrounds, picture-in-picture objects,
// particles and the like. A pack is a folder in "ContentPacks/" of the
// program's folder (packs that ship) or of the application-data folder (packs
// the user added); inside, one sub-folder per kind of content, named as the
// callers ask for it ("Background", "PiPObject", "ParticleObject", ...).

#include "host_sdk/core/types.h"

class CContentPackHelper {
 public:
  // Whether any pack is installed.
  static BOOL IsContentPackExist();
  // The folders of that kind of content over all packs, each ending with a
  // separator: the program's packs first, then the user's, each set in
  // natural order of pack names. A pack without that sub-folder gives none.
  static CStringArray GetContentPath(const CString& kind);
};
