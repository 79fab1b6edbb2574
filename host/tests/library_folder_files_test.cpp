// The rooms' folder files across runs of the panel, through the real
// libLibrary.so: what the file holds is what the folder manager and the
// folder combo show, and a room without items keeps its file untouched.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tests/library_panel_fixture.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/listview.h"

namespace library_test {
namespace {

// Fixture helpers that seed and read the per-room folder files under the test's app-data
// directory, and read back what the folder manager's list and the folder combo show.
class FolderFilesTest : public PanelTest {
 protected:
  std::filesystem::path FolderFile(const char* name) const {
    return appData_.path() / "LibraryFolderData" / name;
  }
  // The directory is created first and the file truncated, so each test starts from exactly the
  // given text; binary mode keeps the bytes unchanged, so Read can compare them byte for byte.
  void Write(const char* name, const std::string& text) {
    std::filesystem::create_directories(FolderFile(name).parent_path());
    std::ofstream out(FolderFile(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string Read(const char* name) const {
    std::ifstream in(FolderFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  CWnd* FolderManager() const { return library_->GetDlgItem(static_cast<int>(kFolderMgrId)); }
  std::vector<std::wstring> ManagerFolders() const {
    std::vector<std::wstring> names;
    // When the manager's child is not a CListCtrl the result is simply empty, so an empty vector
    // alone does not prove the list exists.
    auto* list = dynamic_cast<CListCtrl*>(FolderManager()->GetDlgItem(static_cast<int>(kFolderListId)));
    if (!list) return names;
    for (int i = 0; i < list->GetItemCount(); ++i) names.emplace_back(list->GetItemText(i, 0).GetString());
    return names;
  }
  // The combo is looked up by control id 16226; the combo test sends its CBN_SELCHANGE from this
  // same id.
  CGComboBox* FolderCombo() const { return dynamic_cast<CGComboBox*>(library_->GetDlgItem(16226)); }
  std::vector<std::wstring> ComboEntries() const {
    std::vector<std::wstring> entries;
    // FolderCombo() is looked up on every pass and dereferenced without a check, so callers assert
    // it is non-null first.
    for (int i = 0; i < FolderCombo()->GetCount(); ++i) entries.emplace_back(FolderCombo()->GetLBText(i).GetString());
    return entries;
  }
};

TEST_F(FolderFilesTest, ARoomShowsTheFoldersOfItsFileAndKeepsThemAcrossSwitches) {
  // Of the three folders only Trips and Work, with empty KEY, reach the manager; SELECTIDX="1"
  // points at Work, the second shown folder.
  const std::string file =
      R"(<?xml version="1.0"?><FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="1"><FOLDER NAME="Trips" KEY=""/>)"
      R"(<!-- built-in folders come from the room --><FOLDER NAME="Built" KEY="12"/><FOLDER NAME="Work" KEY=""/>)"
      R"(</FOLDERS>)";
  Write("EffectFolder.xml", file);
  // The titles file carries VERSION 1.1, which the titles room is expected to ignore.
  Write("TextFolder.xml", R"(<FOLDERS VERSION="1.1" OPEN="1"><FOLDER NAME="Newer"/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  // The media room has no folder file: only its fixed entries.
  EXPECT_TRUE(ManagerFolders().empty());
  ASSERT_NE(FolderCombo(), nullptr);
  EXPECT_EQ(FolderCombo()->GetCount(), 3);

  // Two passes show that leaving the effect room for the titles room and coming back gives the
  // same folders and selection.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    library_->ShowRoom(kRoomEffects);
    EXPECT_EQ(ManagerFolders(), (std::vector<std::wstring>{L"Trips", L"Work"}));
    const std::vector<std::wstring> entries = ComboEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::vector<std::wstring>(entries.begin() + 1, entries.end()),
              (std::vector<std::wstring>{L"Trips", L"Work"}));
    // The saved choice opened its folder: entry 1 + the one fixed entry.
    EXPECT_EQ(FolderCombo()->GetCurSel(), 2);
    // SELECTIDX 1 picks Work from {Trips, Work}; in the combo that is index 2, since index 0 is
    // the fixed entry.
    EXPECT_EQ(Room(1453)->GetCurrentFolder(), L"Work");
    EXPECT_FALSE(Room(1453)->IsShowAll());
    EXPECT_TRUE(FolderManager()->IsWindowVisible());

    // A file of another version gives the room nothing.
    library_->ShowRoom(kRoomTitles);
    EXPECT_TRUE(ManagerFolders().empty());
  }
  // Release ends the run before the effect file is read back unchanged.
  Release();
  // The effect room has no items, so its file stays as it was.
  EXPECT_EQ(Read("EffectFolder.xml"), file);
}

TEST_F(FolderFilesTest, ChoosingAFolderInTheComboOpensIt) {
  // OPEN="0" keeps the folder manager hidden and SELECTIDX="-1" leaves the combo on entry 0, with
  // the room showing all items.
  Write("TransitionFolder.xml",
        R"(<FOLDERS VERSION="1.0" OPEN="0" SELECTIDX="-1"><FOLDER NAME="Trips"/><FOLDER NAME="Work"/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomTransitions);
  EXPECT_FALSE(FolderManager()->IsWindowVisible());
  EXPECT_EQ(FolderCombo()->GetCurSel(), 0);
  EXPECT_TRUE(Room(1454)->IsShowAll());

  // The selection change is delivered by hand as the WM_COMMAND the panel receives from the combo;
  // entry 1 is the first folder, Trips.
  FolderCombo()->SetCurSel(1);
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(16226, CBN_SELCHANGE), 0);
  EXPECT_EQ(Room(1454)->GetCurrentFolder(), L"Trips");
  EXPECT_FALSE(Room(1454)->IsShowAll());

  // Entry 0 goes back to all items.
  FolderCombo()->SetCurSel(0);
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(16226, CBN_SELCHANGE), 0);
  EXPECT_EQ(Room(1454)->GetCurrentFolder(), L"");
  EXPECT_TRUE(Room(1454)->IsShowAll());
}

TEST_F(FolderFilesTest, TheMediaRoomComesBackToTheColourBoardsChosenInItsFolders) {
  ASSERT_NE(CreateInitialized(), nullptr);
  // The colour-boards button inside the folder manager, clicked at the centre of its client area
  // with a down and an up message.
  auto* colourBoards = dynamic_cast<CGButton*>(FolderManager()->GetDlgItem(11536));
  ASSERT_NE(colourBoards, nullptr);
  CRect rect;
  colourBoards->GetClientRect(&rect);
  const LPARAM at = MAKELPARAM(static_cast<WORD>(rect.Width() / 2), static_cast<WORD>(rect.Height() / 2));
  colourBoards->SendMessage(WM_LBUTTONDOWN, 0, at);
  colourBoards->SendMessage(WM_LBUTTONUP, 0, at);
  ASSERT_EQ(colourBoards->GetCheck(), BST_CHECKED);

  // Leaving keeps the choice in the media room's folders; coming back restores it.
  library_->ShowRoom(kRoomEffects);
  EXPECT_EQ(colourBoards->GetCheck(), BST_UNCHECKED);
  library_->ShowRoom(kRoomMedia);
  // Returning to the media room lands in the colour-boards room, whose window 1455 is shown
  // instead of 1451, with the button checked and combo entry 1 chosen.
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
  EXPECT_TRUE(Room(1455)->IsWindowVisible());
  EXPECT_FALSE(Room(1451)->IsWindowVisible());
  EXPECT_EQ(colourBoards->GetCheck(), BST_CHECKED);
  EXPECT_EQ(FolderCombo()->GetCurSel(), 1);
}

TEST_F(FolderFilesTest, ARestartKeepsBoardsIdListsAndFolders) {
  // Switched on before the first run; the later runs rely on the boards and id list that the first
  // run leaves behind.
  host_.BasicSetting().record.bTaggedStateFile = TRUE;
  Write("TransitionFolder.xml",
        R"(<FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="0"><FOLDER NAME="Soft"><ENTITY KEY="fade"/></FOLDER></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  // The first run has no state file: default boards, empty id lists.
  ASSERT_EQ(library_->GetItemCount(FALSE, kRoomColorBoards), 31);
  CStringArray* transitions = nullptr;
  library_->GetTransitionValue(&transitions);
  ASSERT_NE(transitions, nullptr);
  transitions->Add(L"fade");
  transitions->Add(L"wipe_left");
  library_->SelectRange(0, 0, FALSE, kRoomColorBoards, FALSE);
  library_->DeleteSelected(kRoomColorBoards, 0);
  Release();

  // Runs 2 and 3 both check, so what run 2 reads back must survive its own Release as well.
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_NE(CreateInitialized(), nullptr);
    EXPECT_EQ(library_->GetItemCount(FALSE, kRoomColorBoards), 30);
    // After the deletion a black board is expected at position 0.
    EXPECT_EQ(library_->FindColorBoard(RGB(0, 0, 0), FALSE, kRoomColorBoards), 0);
    library_->GetTransitionValue(&transitions);
    ASSERT_NE(transitions, nullptr);
    EXPECT_EQ(std::vector<CString>(transitions->begin(), transitions->end()),
              (std::vector<CString>{L"fade", L"wipe_left"}));
    library_->ShowRoom(kRoomTransitions);
    EXPECT_EQ(ManagerFolders(), std::vector<std::wstring>{L"Soft"});
    // SELECTIDX="0" with OPEN="1" opens the single folder, Soft, on each run.
    EXPECT_EQ(Room(1454)->GetCurrentFolder(), L"Soft");
    Release();
  }
}

}  // namespace
}  // namespace library_test
