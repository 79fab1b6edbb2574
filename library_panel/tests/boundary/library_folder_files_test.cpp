// The rooms' folder files across runs of the panel, through the real
// libLibrary.so: what the file holds is what the folder manager and the
// folder combo show, and a room without items keeps its file untouched.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/listview.h"
#include "library_panel/command_ids.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/effects/effect_room.h"
#include "rooms/effects/transition_room.h"
#include "rooms/media/media_room.h"
#include "rooms/templates/pip_object_room.h"
#include "library_frame/folder_manager.h"
#include "rooms/templates/particle_room.h"
#include "rooms/templates/text_room.h"

namespace library_test {
namespace {

// A room with a folder file of its own: its name, index, window and file.
struct RoomCase {
  const char* name;
  int room;
  UINT id;
  const char* file;
};

class FolderFilesTest : public PanelTest {
 protected:
  std::filesystem::path FolderFile(const char* name) const {
    return appData_.path() / "LibraryFolderData" / name;
  }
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
    auto* list = dynamic_cast<CListCtrl*>(FolderManager()->GetDlgItem(static_cast<int>(kFolderListId)));
    if (!list) return names;
    for (int i = 0; i < list->GetItemCount(); ++i) names.emplace_back(list->GetItemText(i, 0).GetString());
    return names;
  }
  // The names of the room's own categories, which head its folders.
  std::vector<std::wstring> Categories(int room) const {
    std::vector<std::wstring> names;
    wchar_t name[260] = {};
    int id = 0;
    for (int i = 0; library_->GetItemInfo(i, &id, name, 260, room); ++i) names.emplace_back(name);
    return names;
  }
  CGComboBox* FolderCombo() const { return dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo)); }
  std::vector<std::wstring> ComboEntries() const {
    std::vector<std::wstring> entries;
    for (int i = 0; i < FolderCombo()->GetCount(); ++i) entries.emplace_back(FolderCombo()->GetLBText(i).GetString());
    return entries;
  }
};

TEST_F(FolderFilesTest, ARoomShowsTheFoldersOfItsFileAndKeepsThemAcrossSwitches) {
  const std::string file =
      R"(<?xml version="1.0"?><FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="1"><FOLDER NAME="Trips" KEY=""/>)"
      R"(<!-- built-in folders come from the room --><FOLDER NAME="Built" KEY="12"/><FOLDER NAME="Work" KEY=""/>)"
      R"(</FOLDERS>)";
  Write("EffectFolder.xml", file);
  Write("TextFolder.xml", R"(<FOLDERS VERSION="1.1" OPEN="1"><FOLDER NAME="Newer"/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  // The media room has no folder file: only its fixed entries.
  EXPECT_TRUE(ManagerFolders().empty());
  ASSERT_NE(FolderCombo(), nullptr);
  EXPECT_EQ(FolderCombo()->GetCount(), 3);

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    library_->ShowRoom(kRoomEffects);
    // The room's own categories come first; the file's category folder is not kept.
    std::vector<std::wstring> folders = Categories(kRoomEffects);
    folders.insert(folders.end(), {L"Trips", L"Work"});
    EXPECT_EQ(ManagerFolders(), folders);
    const std::vector<std::wstring> entries = ComboEntries();
    ASSERT_EQ(entries.size(), folders.size() + 1);
    EXPECT_EQ(std::vector<std::wstring>(entries.begin() + 1, entries.end()), folders);
    // The saved choice opened folder 1 of that list: entry 1 + the one fixed entry.
    EXPECT_EQ(FolderCombo()->GetCurSel(), 2);
    EXPECT_EQ(Room(CEffectRoom::kRoomId)->GetCurrentFolder(), CString(folders[1].c_str()));
    EXPECT_FALSE(Room(CEffectRoom::kRoomId)->IsShowAll());
    EXPECT_TRUE(FolderManager()->IsWindowVisible());

    // A file of another version gives the room nothing beyond its categories.
    library_->ShowRoom(kRoomTitles);
    EXPECT_EQ(ManagerFolders(), Categories(kRoomTitles));
  }
  Release();
  // The effect room has no items, so its file stays as it was.
  EXPECT_EQ(Read("EffectFolder.xml"), file);
}

TEST_F(FolderFilesTest, ChoosingAFolderInTheComboOpensIt) {
  Write("TransitionFolder.xml",
        R"(<FOLDERS VERSION="1.0" OPEN="0" SELECTIDX="-1"><FOLDER NAME="Trips"/><FOLDER NAME="Work"/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  library_->ShowRoom(kRoomTransitions);
  EXPECT_FALSE(FolderManager()->IsWindowVisible());
  EXPECT_EQ(FolderCombo()->GetCurSel(), 0);
  EXPECT_TRUE(Room(CTransitionRoom::kRoomId)->IsShowAll());

  // The user's folders follow the room's category folders.
  const std::vector<std::wstring> entries = ComboEntries();
  const auto trips = std::find(entries.begin(), entries.end(), L"Trips");
  ASSERT_NE(trips, entries.end());
  FolderCombo()->SetCurSel(static_cast<int>(trips - entries.begin()));
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  EXPECT_EQ(Room(CTransitionRoom::kRoomId)->GetCurrentFolder(), L"Trips");
  EXPECT_FALSE(Room(CTransitionRoom::kRoomId)->IsShowAll());

  // Entry 0 goes back to all items.
  FolderCombo()->SetCurSel(0);
  library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
  EXPECT_EQ(Room(CTransitionRoom::kRoomId)->GetCurrentFolder(), L"");
  EXPECT_TRUE(Room(CTransitionRoom::kRoomId)->IsShowAll());
}

// A template room opens the folder its file names; an index past its folders
// opens none, and the room lists all its templates instead of none.
TEST_F(FolderFilesTest, ATemplateRoomOpensItsSavedFolderOrElseShowsAllItems) {
  const RoomCase cases[] = {
      {"picture-in-picture objects", kRoomPiPObjects, CPiPObjectRoom::kRoomId, "PinPFolder.xml"},
      {"particles", kRoomParticles, CParticleRoom::kRoomId, "ParticleFolder.xml"},
  };
  for (const RoomCase& c : cases)
    Write(c.file, R"(<FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="40"><FOLDER NAME="Trips"/><FOLDER NAME="Work"/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    library_->ShowRoom(c.room);
    EXPECT_TRUE(Room(c.id)->IsShowAll());
    EXPECT_EQ(Room(c.id)->GetCurrentFolder(), L"");
    EXPECT_EQ(FolderCombo()->GetCurSel(), 0);

    // A folder chosen in the combo is the one the room opens when it comes back.
    const std::vector<std::wstring> entries = ComboEntries();
    const auto work = std::find(entries.begin(), entries.end(), L"Work");
    ASSERT_NE(work, entries.end());
    const int entry = static_cast<int>(work - entries.begin());
    FolderCombo()->SetCurSel(entry);
    library_->SendMessage(WM_COMMAND, MAKEWPARAM(panel_cmd::kFolderCombo, CBN_SELCHANGE), 0);
    library_->ShowRoom(kRoomTransitions);
    library_->ShowRoom(c.room);
    EXPECT_FALSE(Room(c.id)->IsShowAll());
    EXPECT_EQ(Room(c.id)->GetCurrentFolder(), L"Work");
    EXPECT_EQ(FolderCombo()->GetCurSel(), entry);
  }
}

TEST_F(FolderFilesTest, TheMediaRoomComesBackToTheColourBoardsChosenInItsFolders) {
  ASSERT_NE(CreateInitialized(), nullptr);
  auto* colourBoards = dynamic_cast<CGButton*>(FolderManager()->GetDlgItem(kFolderRadio2Id));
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
  EXPECT_EQ(library_->GetCurrentRoom(), kRoomColorBoards);
  EXPECT_TRUE(Room(CColorBoardRoom::kRoomId)->IsWindowVisible());
  EXPECT_FALSE(Room(CMediaRoom::kRoomId)->IsWindowVisible());
  EXPECT_EQ(colourBoards->GetCheck(), BST_CHECKED);
  EXPECT_EQ(FolderCombo()->GetCurSel(), 1);
}

TEST_F(FolderFilesTest, ARestartKeepsBoardsIdListsAndFolders) {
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

  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_NE(CreateInitialized(), nullptr);
    EXPECT_EQ(library_->GetItemCount(FALSE, kRoomColorBoards), 30);
    EXPECT_EQ(library_->FindColorBoard(RGB(0, 0, 0), FALSE, kRoomColorBoards), 0);
    library_->GetTransitionValue(&transitions);
    ASSERT_NE(transitions, nullptr);
    EXPECT_EQ(std::vector<CString>(transitions->begin(), transitions->end()),
              (std::vector<CString>{L"fade", L"wipe_left"}));
    library_->ShowRoom(kRoomTransitions);
    // The room's categories head the list again; the saved index 0 opens the first.
    std::vector<std::wstring> folders = Categories(kRoomTransitions);
    ASSERT_FALSE(folders.empty());
    folders.emplace_back(L"Soft");
    EXPECT_EQ(ManagerFolders(), folders);
    EXPECT_EQ(Room(CTransitionRoom::kRoomId)->GetCurrentFolder(), CString(folders.front().c_str()));
    Release();
  }
}

// Each room's own categories head its folders, rebuilt from the room on every
// visit: a category folder kept in the file is not brought back.
TEST_F(FolderFilesTest, ARoomsCategoriesHeadItsFoldersAheadOfTheUsersOwn) {
  const RoomCase cases[] = {
      {"effects", kRoomEffects, CEffectRoom::kRoomId, "EffectFolder.xml"},
      {"titles", kRoomTitles, CTextRoom::kRoomId, "TextFolder.xml"},
      {"picture-in-picture objects", kRoomPiPObjects, CPiPObjectRoom::kRoomId, "PinPFolder.xml"},
      {"particles", kRoomParticles, CParticleRoom::kRoomId, "ParticleFolder.xml"},
  };
  for (const RoomCase& c : cases)
    Write(c.file, R"(<FOLDERS VERSION="1.0" OPEN="1" SELECTIDX="-1"><FOLDER NAME="Stale" KEY="77"/>)"
                  R"(<FOLDER NAME="Mine" KEY=""/></FOLDERS>)");
  ASSERT_NE(CreateInitialized(), nullptr);
  auto* list = dynamic_cast<CListCtrl*>(FolderManager()->GetDlgItem(static_cast<int>(kFolderListId)));
  ASSERT_NE(list, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    for (const RoomCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " pass " + std::to_string(pass));
      library_->ShowRoom(c.room);
      std::vector<std::wstring> expected;
      wchar_t name[260] = {};
      int id = 0;
      for (int i = 0; library_->GetItemInfo(i, &id, name, 260, c.room); ++i) {
        expected.emplace_back(name);
        ASSERT_LT(i, list->GetItemCount());
        const auto* record = reinterpret_cast<const CFolderData*>(list->GetItemData(i));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_bProtected, 1);
        EXPECT_EQ(std::wstring(record->m_szKey), std::to_wstring(id));
        EXPECT_EQ(record->m_nEntityCount, Room(c.id)->CountCategoryItems(record->m_szKey));
      }
      EXPECT_FALSE(expected.empty());
      expected.emplace_back(L"Mine");
      EXPECT_EQ(ManagerFolders(), expected);
      // The combo lists the same folders after its one fixed entry.
      const std::vector<std::wstring> entries = ComboEntries();
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(std::vector<std::wstring>(entries.begin() + 1, entries.end()), expected);
    }
  }
}

// A template room opens the folder of its downloaded templates; the host's
// template-select option decides whether that also reaches the combo.
TEST_F(FolderFilesTest, ATemplateRoomOpensTheFolderOfItsDownloadedTemplates) {
  struct OptionCase {
    const char* name;
    int option;
    bool comboFollows;
  };
  const OptionCase cases[] = {{"notified", 1, true}, {"silent", 0, false}};
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(CreateInitialized(), nullptr);
    library_->SetTemplateSelectOption(c.option);
    library_->ShowRoom(kRoomPiPObjects);
    FolderCombo()->SetCurSel(0);
    ASSERT_TRUE(library_->ApplyTemplateRoomType());

    auto* list = dynamic_cast<CListCtrl*>(FolderManager()->GetDlgItem(static_cast<int>(kFolderListId)));
    ASSERT_NE(list, nullptr);
    int downloaded = -1;
    for (int i = 0; i < list->GetItemCount() && downloaded < 0; ++i)
      if (std::wstring(reinterpret_cast<const CFolderData*>(list->GetItemData(i))->m_szKey) == L"2") downloaded = i;
    ASSERT_GE(downloaded, 0);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), downloaded);
    CVirtualRoom* room = Room(CPiPObjectRoom::kRoomId);
    EXPECT_FALSE(room->IsShowAll());
    EXPECT_TRUE(room->IsFolderView());
    EXPECT_EQ(room->GetCategory(), 2);
    EXPECT_EQ(room->GetCurrentFolder(), list->GetItemText(downloaded, 0));
    EXPECT_EQ(FolderCombo()->GetCurSel(), c.comboFollows ? downloaded + 1 : 0);
    Release();
  }
}

}  // namespace
}  // namespace library_test
