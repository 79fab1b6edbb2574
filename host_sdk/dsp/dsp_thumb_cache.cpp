#include "host_sdk/dsp/dsp_thumb_cache.h"

#include <atomic>

#include "host_sdk/core/files.h"

namespace {

std::atomic<DWORD> g_gpuBits{0};

bool Allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

CString GetDSPThumbCacheFolder(int /*scope*/, int kind) {
  return WAGetApplicationDataPath() + (kind == DSP_THUMB_CACHE_TRANSITIONS ? L"DspThumbnails/Transitions"
                                                                           : L"DspThumbnails/Effects");
}

CString GetDSPThumbCacheFileName(const char* id) {
  if (!id) return CString();
  const char* start = id;
  for (const char* c = id; *c; ++c)
    if (*c == '\\' || *c == '/') start = c + 1;
  // Only a whitelisted form reaches the file system, so no id names a file
  // outside the folder or a device.
  CString name;
  for (const char* c = start; *c; ++c) name += static_cast<wchar_t>(Allowed(*c) ? *c : '_');
  if (name.IsEmpty()) return name;
  return name + L".png";
}

BOOL GetDSPThumbCacheFilePath(CString& path, const char* id, int kind) {
  const CString name = GetDSPThumbCacheFileName(id);
  if (name.IsEmpty()) {
    path.Empty();
    return FALSE;
  }
  path = GetDSPThumbCacheFolder(1, kind) + L"/" + name;
  return PathFileExists(path);
}

DWORD GetHardWareSupportEffectType() { return g_gpuBits.load(); }

void SetHardWareSupportEffectType(DWORD bits) { g_gpuBits.store(bits); }
