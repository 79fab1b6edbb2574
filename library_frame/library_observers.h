#pragma once
// Interfaces through which the host's services call the panel back.

#include <cstdint>

#include "host_sdk/core/types.h"
#include "host_sdk/media/shadow_observer.h"

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// IShadowObserver, through which the shadow-file manager reports on a file,
// is the media layer's (host_sdk/media/shadow_observer.h).

// The host's status service tells of a change of its status.
class CStatusObserver {
 public:
  virtual ~CStatusObserver() = default;
  virtual HRESULT OnStatusChanged() = 0;
  virtual HRESULT OnStatusText(const wchar_t* /*text*/) { return E_NOTIMPL; }
  virtual HRESULT OnStatusProgress(int /*percent*/) { return E_NOTIMPL; }

  int m_nStatus = 0;
  int m_nIndex = -1;
  int m_nValue = 0;
};
