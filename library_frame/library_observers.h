#pragma once
// Interfaces through which the host's services call the panel back.

#include <cstdint>

#include "host_sdk/core/types.h"

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// The shadow-file manager reports the state of a file registered with it.
class IShadowObserver {
 public:
  virtual ~IShadowObserver() = default;
  // name: the media name the file was registered under; state 1: the shadow
  // file is finished. The manager expects true.
  virtual bool OnShadowFileState(const CString& name, int state) = 0;
};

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
