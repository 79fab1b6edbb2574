// The panel's side of "library.cfg": where the file lies and when it is read
// and written. Kept apart from the file's format, which the fuzz target of
// the state file links without the panel.
#include <optional>

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/storage/settings.h"
#include "library_panel/library_panel.h"
#include "library_panel/library_state_file.h"

namespace {

constexpr wchar_t kStateFileName[] = L"library.cfg";
// Far above any file the rooms write; a bigger file is not read at all.
constexpr std::uintmax_t kMaxStateFileBytes = 64u << 20;

}  // namespace

void CLibrary_imp::ReadStateFile(const CString& appDataFolder) {
  std::optional<CArchive> archive =
      CArchive::OpenForLoading(ToPath(appDataFolder + kStateFileName), kMaxStateFileBytes);
  LoadLibraryState(archive ? &*archive : nullptr, GetIBasicSetting()->IsTaggedStateFile() != FALSE,
                   {m_pColorBoardRoom.get(), m_pEffectRoom.get(), m_pTransitionRoom.get()});
}

void CLibrary_imp::WriteStateFile(const CString& appDataFolder) {
  CArchive archive;
  WriteLibraryState(archive, {m_pColorBoardRoom.get(), m_pEffectRoom.get(), m_pTransitionRoom.get()});
  std::error_code error;
  if (!archive.SaveToFile(ToPath(appDataFolder + kStateFileName), error))
    ddumpf(L"library.cfg not written: %s", error.message().c_str());
}
