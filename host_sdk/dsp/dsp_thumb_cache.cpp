/*
 * Builds the thumbnail cache's folders, file names and paths, and writes thumbnails as PNG through
 * a temporary file and a rename. The accelerator bits live in one atomic value any thread may read
 * or set.
 */
#include "host_sdk/dsp/dsp_thumb_cache.h"

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "host_sdk/core/files.h"

namespace {

std::atomic<DWORD> g_gpuBits{0};

bool Allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

// scope does not change the folder; any kind other than transitions gives the effects folder.
CString GetDSPThumbCacheFolder(int /*scope*/, int kind) {
  return WAGetApplicationDataPath() + (kind == DSP_THUMB_CACHE_TRANSITIONS ? L"DspThumbnails/Transitions"
                                                                           : L"DspThumbnails/Effects");
}

CString GetDSPThumbCacheFileName(const char* id) {
  if (!id) return CString();
  const char* start = id;
  // Only text after the last slash or backslash is kept: QV_TR/Wipe Left becomes Wipe_Left.png,
  // and an id ending in a separator gives an empty name.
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

BOOL SaveDSPThumbCacheFile(const BYTE* pixels, int width, int height, const CString& path) {
  if (!pixels || width <= 0 || height <= 0 || path.IsEmpty()) return FALSE;
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >= (std::uint64_t(1) << 30))
    return FALSE;
  // The QImage reads the caller's pixels in place; ARGB32 matches blue, green, red, alpha order on
  // a little-endian machine.
  const QImage view(pixels, width, height, width * 4, QImage::Format_ARGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !view.save(&buffer, "PNG", 75)) return FALSE;
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(path.GetString());
  std::filesystem::path temp = target;
  // The process id and a counter keep concurrent writers from sharing a temporary file.
  temp += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    if (!out.good()) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return FALSE;
    }
  }
  std::error_code error;
  // The rename replaces an existing file; on failure the temporary file is removed and any old
  // thumbnail stays.
  std::filesystem::rename(temp, target, error);
  if (!error) return TRUE;
  std::error_code ignored;
  std::filesystem::remove(temp, ignored);
  return FALSE;
}

DWORD GetHardWareSupportEffectType() { return g_gpuBits.load(); }

void SetHardWareSupportEffectType(DWORD bits) { g_gpuBits.store(bits); }
