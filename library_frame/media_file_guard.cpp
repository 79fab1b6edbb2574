#include "library_frame/media_file_guard.h"

#include <algorithm>

namespace {

// Paths compare as the host's file system does: without regard to case and
// with either separator.
CString Normalised(CString path) {
  path.Replace(L'\\', L'/');
  path.MakeLower();
  return path;
}

}  // namespace

BOOL MayDeleteMediaFile(const CString& path, const std::vector<CString>& pathsStillUsed) {
  if (path.IsEmpty()) return FALSE;
  const int dot = path.ReverseFind(L'.');
  const CString extension = dot < 0 ? CString() : path.Mid(dot + 1);
  if (extension.CompareNoCase(L"VOB") == 0 || extension.CompareNoCase(L"VRO") == 0) return FALSE;
  const CString own = Normalised(path);
  const bool used = std::any_of(pathsStillUsed.begin(), pathsStillUsed.end(),
                                [&own](const CString& other) { return Normalised(other) == own; });
  return used ? FALSE : TRUE;
}
