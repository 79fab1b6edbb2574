// The host calls the panel by slot: every operation of CLibrary sits in the
// slot the host was built for, one after the other from Initialize on.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "test_support/plugin/library_panel_fixture.h"
#include "test_support/media/media_fixtures.h"
#include "library_panel/library_contract.h"

namespace library_test {
namespace {

// The vtable offset of a virtual member function (Itanium ABI: the pointer
// part holds 1 + the offset); -1 for a non-virtual one.
template <typename F>
std::ptrdiff_t SlotOffset(F member) {
  struct Raw {
    std::uintptr_t ptr;
    std::ptrdiff_t adj;
  };
  // Holds only for a member-function pointer of two words, the function part followed by the
  // this-adjustment that is ignored here. Any other pointer type fails to compile.
  static_assert(sizeof(F) == sizeof(Raw));
  Raw raw{};
  // Copying the bytes reads the pointer's parts without breaking the aliasing rules.
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, a function in the third slot at offset 16 is stored as 17: the low bit
  // is set, so the result is 17 - 1 = 16. A non-virtual function's address has that bit clear and
  // gives -1.
  return (raw.ptr & 1) ? static_cast<std::ptrdiff_t>(raw.ptr - 1) : -1;
}

// Pairs an operation's name, used only in failure messages, with its slot offset.
struct Slot {
  const char* name;
  std::ptrdiff_t offset;
};

// Stringizes the name and takes the slot offset. A non-virtual member gets -1 and then fails the
// order check below.
#define OP(name) Slot{#name, SlotOffset(&CLibrary::name)}

// The host's list of the panel's operations, in slot order.
const Slot kOperations[] = {
    OP(Initialize), OP(CollectMediaEntries), OP(ReloadMediaRoom), OP(SetMediaRoomCallback),
    OP(SetDspRoomContext), OP(SetHostContext), OP(ShowRoom), OP(GetCurrentRoom), OP(SetMediaMarkByPath),
    OP(SetMediaMarkByPathEx), OP(UpdateMediaItemByPath), OP(RunRoomDefault), OP(MoveLibrary), OP(ImportFolder),
    OP(AddFolderFiles), OP(StartImport), OP(ImportFiles), OP(GetMediaEntities), OP(GetSelectedMediaEntities),
    OP(RefreshRoom), OP(SelectTemplateByKey), OP(ResetView), OP(RemoveMissingMedia), OP(IsInsertRequestActive),
    OP(GetMediaClipCount), OP(CallMediaRoomHandler), OP(SetHostText), OP(EnableMediaButton),
    OP(IgnoreHostValue), OP(ImportEntityIntoRoom), OP(RemoveMediaByPath), OP(SetHostOptions),
    OP(SetEffectRoomValue), OP(SetTitleRoomValue), OP(SetMediaRoomValueA), OP(SetMediaRoomValueB),
    OP(SetRoomValue), OP(FindTransitionById), OP(DrawHotItem), OP(SetFolderMgrValue), OP(GetViewRect),
    OP(MediaRoomLookup), OP(GetSettingDialogRect), OP(HitTest), OP(GetFolderAt), OP(GetLibraryMode),
    OP(SetLibraryMode), OP(SetSelectName), OP(FinishImportThread), OP(RunWithDefaultFolder),
    OP(CollectSelectedFolderKeys), OP(StartBackgroundLoading), OP(SetTitleTemplate), OP(GetTransitionValue),
    OP(SelectTitleByKey), OP(SetImportOption), OP(UncheckRoomButtons), OP(CheckButtonA), OP(CheckButtonB),
    OP(CheckButtonC), OP(CheckButtonD), OP(ResetRoomButtons), OP(CheckCurrentRoomButton),
    OP(EnableRoomButtons), OP(UpdateCommands), OP(StartMediaThumbnails), OP(StopMediaThumbnails),
    OP(SetTemplateSelectOption), OP(ClearMediaSearch), OP(SwitchRoomAndCategory), OP(OpenSelectedFolder),
    OP(ClearFolderMgr), OP(DownloadPVFile), OP(GetLastDownload), OP(RefreshTemplateRooms), OP(IsPopupVisible),
    OP(GetVisiblePopupId), OP(IsSelectedFolderUser), OP(IsSelectedFolderDownloaded), OP(GetImportCount),
    OP(UpdateButtonBar), OP(RefreshOnlineState), OP(RedrawRoom), OP(CreateShadowFiles),
    OP(GetSceneDetectDialog), OP(GetImportDialog), OP(GetMediaKindText), OP(GetTypeText),
    OP(GetRoomPosterSize), OP(ApplyTemplateRoomType), OP(ResetMediaRoomValue), OP(FindMediaEntity),
    OP(GetItemCount), OP(GetEntity), OP(GetRandomEntity), OP(GetRandomTransition), OP(FindDspEntityById),
    OP(GetSelectedCount), OP(SelectRange), OP(GetNextSelected), OP(SelectAll), OP(DeleteSelected),
    OP(DeleteAllItems), OP(SetIconView), OP(SetReportView), OP(GetViewMode), OP(SetViewMode),
    OP(GetItemInfo), OP(GetCategory), OP(SetCategory), OP(SortByColumn), OP(GetSortColumn),
    OP(IsSortAscending), OP(RenameItem), OP(IsModified), OP(SelectTemplateByName), OP(FindColorBoard),
    OP(FindEffectById), OP(FindTitles), OP(FindTransitionIndex), OP(FindMediaByName), OP(SelectDspById),
    OP(UpdateMediaFrameRanges), OP(MarkMediaUsed), OP(IsInsertRequestVariant), OP(GetTransitionCount),
    OP(RequestRetry),
};

#undef OP

// A class that adds one operation after the contract's: its slot is the
// first one past the panel's, so nothing is declared after RequestRetry.
class AfterContract : public CLibrary {
 public:
  virtual void Next() = 0;
};

TEST(LibraryContract, OperationsSitInTheHostsSlotOrder) {
  // Adding or dropping an entry fails here, before any slot is compared.
  ASSERT_EQ(std::size(kOperations), 127u);
  // Offsets are measured from Initialize's slot, so any slots ahead of it are not checked.
  const std::ptrdiff_t first = kOperations[0].offset;
  ASSERT_GE(first, 0);
  // Entry i must sit i pointer-widths after Initialize. With 8-byte pointers, ReloadMediaRoom
  // (entry 2) sits at first + 16.
  for (std::size_t i = 0; i < std::size(kOperations); ++i)
    EXPECT_EQ(kOperations[i].offset, first + static_cast<std::ptrdiff_t>(i * sizeof(void*)))
        << kOperations[i].name << " is not in slot " << i;
  // With 8-byte pointers, Next must land at first + 1016. A virtual declared after RequestRetry
  // pushes it further along.
  EXPECT_EQ(SlotOffset(&AfterContract::Next), first + static_cast<std::ptrdiff_t>(127 * sizeof(void*)))
      << "the contract declares operations the host does not know";
}

// FindMediaByName answers the media room list position of the matching item: -1 when the path is
// unknown, 0 before the rooms exist, and 0 for null.
TEST_F(PanelTest, FindMediaByNameAnswersTheMediaRoomsListPosition) {
  ASSERT_NE(Create(), nullptr);
  // Before the rooms exist: 0.
  EXPECT_EQ(library_->FindMediaByName(L"/nowhere/clip.mp4"), 0);
  // Drops the panel that was never initialized so the next part starts on a fresh one.
  Release();

  // This panel is initialized, so its rooms exist and imports have a media room to go into.
  ASSERT_NE(CreateInitialized(), nullptr);
  const std::filesystem::path first = appData_.path() / "first.mp4";
  const std::filesystem::path second = appData_.path() / "second.mp4";
  host_sdk_media_test::WriteClip(first, host_sdk_media_test::SolidClip(0x336699, 4));
  host_sdk_media_test::WriteClip(second, host_sdk_media_test::SolidClip(0x996633, 4));
  ImportFilesToEnd({first, second});
  // Both clips must be in the media room before their positions are asked for.
  ASSERT_EQ(library_->GetItemCount(TRUE, kRoomMedia), 2);

  const int a = library_->FindMediaByName(first.wstring().c_str());
  const int b = library_->FindMediaByName(second.wstring().c_str());
  // The order of the import is not fixed, only that the two clips take positions 0 and 1 between
  // them.
  EXPECT_TRUE((a == 0 && b == 1) || (a == 1 && b == 0)) << a << " " << b;
  EXPECT_EQ(library_->FindMediaByName(L"/nowhere/clip.mp4"), -1);
  // Null answers 0, like the call before initialization, not -1 like an unknown path.
  EXPECT_EQ(library_->FindMediaByName(nullptr), 0);
}

}  // namespace
}  // namespace library_test
