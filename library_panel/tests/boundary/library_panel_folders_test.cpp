// The folder combo per room and the panel's answers to the folder manager's
// messages, through the real libLibrary.so.

#include <functional>
#include <string>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/archive.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/folder_manager.h"
#include "library_panel/command_ids.h"
#include "rooms/colour_boards/colour_board_room.h"
#include "rooms/templates/text_room.h"
#include "library_panel/library_panel.h"

namespace library_test {
namespace {

// Message boxes answered with OK, their texts kept.
struct BoxRecorder : IModalPresenter {
  // Every modal request is answered with OK, but only message box texts are recorded.
  ModalAnswer Present(const ModalRequest& request) override {
    if (request.kind == ModalRequest::Kind::MessageBox) texts.push_back(std::wstring(request.text));
    return ModalAnswer::Result(IDOK);
  }
  std::vector<std::wstring> texts;
};

std::wstring Res(UINT id) { return std::wstring(LoadResString(id)); }

class FolderTest : public PanelTest {
 protected:
  // The panel is created and initialized before the combo is looked up. The test stops if the
  // folder combo is missing or not a CGComboBox.
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_NE(CreateInitialized(), nullptr);
    combo_ = dynamic_cast<CGComboBox*>(library_->GetDlgItem(panel_cmd::kFolderCombo));
    ASSERT_NE(combo_, nullptr);
  }
  // The folder manager's id goes in wParam, so the panel treats the message as coming from the
  // manager.
  LRESULT Send(UINT message, LPARAM lParam = 0) {
    return library_->SendMessage(message, kFolderMgrId, lParam);
  }
  // A new folder starts its name edit, which runs until the user ends it:
  // Enter, queued ahead, keeps the offered name.
  LRESULT AddFolder() {
    CWnd* manager = library_->GetDlgItem(static_cast<int>(kFolderMgrId));
    CWnd* edit = manager ? manager->GetDlgItem(static_cast<int>(kFolderEditId)) : nullptr;
    EXPECT_NE(edit, nullptr);
    // Posting queues the key ahead of the add. The edit loop started by WM_FOLDER_ADD finds Enter
    // waiting and ends with the offered name.
    if (edit) edit->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    return Send(WM_FOLDER_ADD);
  }
  std::vector<std::wstring> ComboTexts() const {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo_->GetCount(); ++i) texts.push_back(std::wstring(combo_->GetLBText(i)));
    return texts;
  }
  // The archive holds the count, then for each board a colour DWORD and a 64-bit value. It is read
  // back through the colour board room's Serialize.
  void LoadBoards(int count) {
    CArchive out;
    out << static_cast<DWORD>(count);
    for (int i = 0; i < count; ++i) {
      out << static_cast<DWORD>(RGB(30 * i, 20, 30));
      out << static_cast<std::int64_t>(700 + i);
    }
    CArchive in(out.Bytes());
    Room(CColorBoardRoom::kRoomId)->Serialize(in);
  }

  CGComboBox* combo_ = nullptr;
  BoxRecorder boxes_;
  ScopedModalPresenter presenter_{&boxes_};
};

TEST_F(FolderTest, NewFoldersTakeTheNextFreeNameAndJoinTheCombo) {
  library_->ShowRoom(kRoomTitles);
  host_.MainWindow().Clear();
  // The room's category folders come first; new folders join after them.
  std::vector<std::wstring> expected = ComboTexts();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.front(), Res(IDS_FOLDER_ALL_ITEMS));
  // Each add returns 0 and raises one pre-action event. The three names are the base, then base_0
  // and base_1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AddFolder(), 0);
  const std::wstring base = Res(IDS_NEW_FOLDER_NAME);
  expected.insert(expected.end(), {base, base + L"_0", base + L"_1"});
  EXPECT_EQ(ComboTexts(), expected);
  EXPECT_EQ(Codes(),
            (std::vector<UINT>{panel_event::kPreAction, panel_event::kPreAction, panel_event::kPreAction}));
}

TEST_F(FolderTest, FolderComboHoldsEachRoomsFixedEntriesAheadOfItsFolders) {
  const std::wstring all = Res(IDS_FOLDER_ALL_ITEMS);
  const std::wstring base = Res(IDS_NEW_FOLDER_NAME);
  struct Case {
    const char* name;
    int room;
    std::vector<std::wstring> fixed;
  };
  const Case cases[] = {
      {"Media", kRoomMedia, {all, Res(IDS_FOLDER_COLOR_BOARDS), Res(IDS_FOLDER_BACKGROUNDS)}},
      {"ColourBoards", kRoomColorBoards, {all}},
      {"Titles", kRoomTitles, {all}},
      {"Particles", kRoomParticles, {all}},
  };
  for (const Case& c : cases) {
    library_->ShowRoom(c.room);
    AddFolder();
    // The folder list changed: the combo is filled again.
    Send(WM_FOLDER_RENAME_DONE);
    const std::vector<std::wstring> texts = ComboTexts();
    ASSERT_GT(texts.size(), c.fixed.size()) << c.name;
    EXPECT_EQ(std::vector<std::wstring>(texts.begin(), texts.begin() + static_cast<long>(c.fixed.size())),
              c.fixed)
        << c.name;
    // `rfind(base, 0) == 0` checks that the last entry starts with the new-folder name, whatever
    // suffix it got.
    EXPECT_EQ(texts.back().rfind(base, 0), 0u) << c.name;
  }
}

TEST_F(FolderTest, FolderManagerMessagesAndWhatTheyDo) {
  struct Case {
    const char* name;
    int room;  // current before the message
    UINT message;
    LPARAM lParam;
    int currentAfter;
    int comboAfter;
    std::vector<UINT> events;
    std::vector<std::wstring> boxes;
  };
  // A comboAfter of -2 leaves the selection unchecked. In the other cases, folder index n selects
  // combo entry n + 1, because the all-items entry comes first.
  const Case cases[] = {
      // The room switch runs the selection check: the item count changes.
      // The colour boards show with their first board selected.
      {"ColourBoardsChoice",
       kRoomMedia,
       WM_FOLDER_RADIO2,
       0,
       kRoomColorBoards,
       1,
       {panel_event::kSelectionChanged, panel_event::kItemCountChanged, panel_event::kRoomChanged},
       {}},
      {"AllItemsFromColourBoards",
       kRoomColorBoards,
       WM_FOLDER_RADIO1,
       0,
       kRoomMedia,
       0,
       {panel_event::kItemCountChanged},
       {}},
      {"AllItemsInTitles", kRoomTitles, WM_FOLDER_RADIO1, 0, kRoomTitles, 0, {}, {}},
      {"SelectSecondFolder", kRoomTitles, WM_FOLDER_MOVED, 1, kRoomTitles, 2, {}, {}},
      {"SelectNoFolder", kRoomTitles, WM_FOLDER_MOVED, -1, kRoomTitles, 0, {}, {}},
      {"NextWithoutSelection",
       kRoomTitles,
       CRoomFolders::kMsgFindNextFolder,
       0,
       kRoomTitles,
       -2,
       {},
       {Res(IDS_NO_LATER_FOLDER)}},
      {"PreviousWithoutSelection",
       kRoomTitles,
       CRoomFolders::kMsgFindPreviousFolder,
       0,
       kRoomTitles,
       -2,
       {},
       {Res(IDS_NO_EARLIER_FOLDER)}},
  };
  for (const Case& c : cases) {
    library_->ShowRoom(c.room);
    while (combo_->GetCount() < 3) AddFolder();
    combo_->SetCurSel(-1);
    host_.MainWindow().Clear();
    boxes_.texts.clear();
    EXPECT_EQ(Send(c.message, c.lParam), 0) << c.name;
    EXPECT_EQ(library_->GetCurrentRoom(), c.currentAfter) << c.name;
    if (c.comboAfter != -2) {
      EXPECT_EQ(combo_->GetCurSel(), c.comboAfter) << c.name;
    }
    EXPECT_EQ(Codes(), c.events) << c.name;
    EXPECT_EQ(boxes_.texts, c.boxes) << c.name;
  }
}

TEST_F(FolderTest, DeletingTheShownFolderBringsTheRoomBackToAllItems) {
  library_->ShowRoom(kRoomTitles);
  // The user's folders follow the room's category folders.
  const int categories = combo_->GetCount() - 1;
  AddFolder();
  AddFolder();
  // The second new folder is index categories + 1, which shows as combo entry categories + 2.
  library_->SendMessage(WM_FOLDER_SELECT, kFolderMgrId, categories + 1);
  EXPECT_EQ(combo_->GetCurSel(), categories + 2);
  // Deleting it leaves all items, the categories and the first new folder. The selection returns
  // to entry 0.
  EXPECT_EQ(Send(WM_FOLDER_DELETING, categories + 1), 0);
  EXPECT_EQ(combo_->GetCount(), categories + 2);
  EXPECT_EQ(combo_->GetCurSel(), 0);
  // The room lists all its items again: the folder's name filters nothing.
  EXPECT_EQ(Room(CTextRoom::kRoomId)->IsShowAll(), TRUE);
}

TEST_F(FolderTest, ColourBoardFolderCountsAreTheMediaRooms) {
  library_->ShowRoom(kRoomColorBoards);
  LoadBoards(3);
  // Boards 0 and 1 of the three loaded are selected before the drag.
  library_->SelectRange(0, 1, FALSE, kRoomCurrent, TRUE);
  CFolderData folder;
  wcscpy(folder.m_szName, L"Warm");
  folder.m_nEntityCount = 42;
  // The folder's count starts at 42, so the answer must overwrite it.
  EXPECT_EQ(Send(WM_FOLDER_DRAGOVER, reinterpret_cast<LPARAM>(&folder)), 0);
  // Two boards went in, but the count is the media room's, which holds none.
  EXPECT_EQ(folder.m_nEntityCount, 0);
}

TEST_F(FolderTest, RenameWithTheSameNameChangesNothing) {
  library_->ShowRoom(kRoomTitles);
  // Old and new names are equal, so the rename must leave the text room unmodified.
  FOLDER_RENAME_INFO same{0, L"A", L"A"};
  EXPECT_EQ(Send(WM_FOLDER_RENAMED, reinterpret_cast<LPARAM>(&same)), 0);
  EXPECT_EQ(Room(CTextRoom::kRoomId)->IsModified(), FALSE);
}

}  // namespace
}  // namespace library_test
