/*
 * Ties the state file's format to a file named library.cfg in the application-data folder. The
 * file is read only up to 64 MiB and written whole.
 */
#include "library_panel/library_state_panel.h"

#include <optional>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"

namespace {

constexpr wchar_t kStateFileName[] = L"library.cfg";
// Far above any file the rooms write; a bigger file is not read at all.
constexpr std::uintmax_t kMaxStateFileBytes = 64u << 20;

}  // namespace

void ReadLibraryStateFile(const CString& appDataFolder, const LibraryStateRooms& rooms) {
  std::optional<CArchive> archive =
      CArchive::OpenForLoading(ToPath(appDataFolder + kStateFileName), kMaxStateFileBytes);
  // When no archive comes back, for example over the size limit, the load takes the no-file path.
  LoadLibraryState(archive ? &*archive : nullptr, GetIBasicSetting()->IsTaggedStateFile() != FALSE, rooms);
}

void WriteLibraryStateFile(const CString& appDataFolder, const LibraryStateRooms& rooms) {
  CArchive archive;
  WriteLibraryState(archive, rooms);
  std::error_code error;
  // A failed save is only traced. The caller is not told.
  if (!archive.SaveToFile(ToPath(appDataFolder + kStateFileName), error))
    ddumpf(L"library.cfg not written: %s", error.message().c_str());
}
