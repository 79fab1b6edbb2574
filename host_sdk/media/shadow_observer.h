#pragma once
// How the shadow-file manager reports on a file registered with it.

#include "host_sdk/core/types.h"

inline constexpr int SHADOW_STATE_READY = 1;   // the shadow file is finished
inline constexpr int SHADOW_STATE_FAILED = 2;  // it could not be made

class IShadowObserver {
 public:
  virtual ~IShadowObserver() = default;
  // name: the media name the file was registered under; state: SHADOW_STATE_*.
  // Called on the GUI thread that registered the file. The manager expects true.
  virtual bool OnShadowFileState(const CString& name, int state) = 0;
};
