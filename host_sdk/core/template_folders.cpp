/*
 * Resolves the documents folders that template packages live under. Each getter first reads its
 * override under the shared mutex. If none is set, it falls back to the desktop's documents folder
 * or to "Public/Documents/" in the application-data folder. With create set, it then makes the
 * folder and gives an empty text when that fails. The download base comes from the common
 * documents path, cut back to its parent.
 */
#include "host_sdk/core/template_folders.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <mutex>

#include "host_sdk/core/files.h"

namespace {

std::mutex g_documentsMutex;
CString g_documentsOverride;
CString g_commonDocumentsOverride;

bool EndsWithSeparator(const CString& folder) {
  return !folder.IsEmpty() && (folder[folder.GetLength() - 1] == L'/' || folder[folder.GetLength() - 1] == L'\\');
}

// An empty text stays empty, so clearing an override still reads as unset. "docs" gets
// kPathSeparator appended, while "docs/" stays as it is.
CString WithSeparator(CString folder) {
  if (!folder.IsEmpty() && !EndsWithSeparator(folder)) folder += kPathSeparator;
  return folder;
}

// The returned copy is built before the lock is released, so a reader never sees a half-written
// override.
CString Override(const CString& value) {
  std::lock_guard lock(g_documentsMutex);
  return value;
}

// Without create, the folder is returned whether or not it exists.
CString Ensure(const CString& folder, BOOL create) {
  if (folder.IsEmpty()) return CString();
  if (create && !CreateDir(folder)) return CString();
  return folder;
}

}  // namespace

void SetDocumentsPath(const CString& folder) {
  std::lock_guard lock(g_documentsMutex);
  g_documentsOverride = WithSeparator(folder);
}

void SetCommonDocumentsPath(const CString& folder) {
  std::lock_guard lock(g_documentsMutex);
  g_commonDocumentsOverride = WithSeparator(folder);
}

CString WAGetDocumentsPath(BOOL create) {
  CString folder = Override(g_documentsOverride);
  if (folder.IsEmpty()) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    folder = WithSeparator(CString(desktop.toStdWString()));
  }
  return Ensure(folder, create);
}

CString WAGetCommonDocumentsPath(BOOL create) {
  CString folder = Override(g_commonDocumentsOverride);
  if (folder.IsEmpty()) {
    const CString appData = WAGetApplicationDataPath();
    if (!appData.IsEmpty()) folder = appData + L"Public/Documents/";
  }
  return Ensure(folder, create);
}

// For "/home/u/Public/Documents/", the trim leaves "/home/u/Public/Documents". The cut then falls
// on the last slash, and the result is "/home/u/Public/".
CString WAGetDownloadedTemplateBase(BOOL create) {
  CString common = WAGetCommonDocumentsPath(create);
  if (common.IsEmpty()) return CString();
  common.TrimRight(L"/\\");
  const int cut = std::max(common.ReverseFind(L'/'), common.ReverseFind(L'\\'));
  // Downloads never go straight into the root, and a lone name has no parent to use.
  if (cut <= 0) return CString();
  return common.Left(cut + 1);
}

CString AppendVerNumberToGroupName(const CString& versionSuffix) {
  return CString(L"QNV Templates") + versionSuffix;
}
