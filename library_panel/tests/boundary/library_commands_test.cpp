// The panel's commands, room messages and button menus as the host sees
// them, through the real libLibrary.so: which events a command sends, what
// the menus check and grey per room, and the dialogs the commands open.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/folder_manager.h"
#include "rooms/media/media_room.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"

namespace library_test {
namespace {

// Fixture for the command tests: each test starts with an initialised panel and every modal the
// panel opens (menu, message box, file or colour dialog) goes to the scripted presenter. The
// presenter is declared before the scope that installs it, so members are destroyed in reverse
// order and the scope removes it before the presenter itself dies.
class CommandTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs against
    // a null panel.
    ASSERT_NE(CreateInitialized(), nullptr);
  }

  void TearDown() override {
    // Checked before the base teardown, while the panel still exists: the presenter must have
    // recorded no failures and must have no scripted answers left unused.
    EXPECT_TRUE(presenter_.Failures().empty());
    EXPECT_EQ(presenter_.Pending(), 0u);
    // The probe is process-wide; tests such as the online-menu one install a lambda, and leaving
    // it set would carry into every later test.
    host_sdk::SetNetworkProbe(nullptr);
    PanelTest::TearDown();
  }


  // Shows a room, then clears the main window's record, so Codes() afterwards holds only what the
  // next command or message sends and not the room switch's own notifications.
  void ShowRoomQuietly(int room) {
    library_->ShowRoom(room);
    host_.MainWindow().Clear();
  }

  // The entries of the last menu shown, sub-menus flattened, by command id.
  const MenuItemTemplate* MenuEntry(UINT id) {
    // Only the latest request is looked at, and it must be a menu; anything else gives null.
    const std::vector<ModalRequest> seen = presenter_.Seen();
    if (seen.empty() || seen.back().kind != ModalRequest::Kind::Menu) return nullptr;
    // The menu is copied into the fixture because the returned pointer would otherwise point into
    // the local copy `seen`, which dies on return. Each call replaces lastMenu_, so earlier
    // pointers are invalid after the next call.
    lastMenu_ = seen.back().menu;
    return Find(lastMenu_, id);
  }

  // Depth-first search in menu order: popup entries never match by id, but their sub-items are
  // searched, so a command nested in a sub-menu is found. The first match wins.
  static const MenuItemTemplate* Find(const std::vector<MenuItemTemplate>& items, UINT id) {
    for (const MenuItemTemplate& item : items) {
      if (!item.IsPopup() && item.id == id) return &item;
      if (const MenuItemTemplate* inner = Find(item.items, id)) return inner;
    }
    return nullptr;
  }

  bool Grey(UINT id) {
    const MenuItemTemplate* entry = MenuEntry(id);
    // A missing entry fails the test here and then reads as not grey, so an id absent from the
    // menu is reported rather than passing as enabled.
    EXPECT_NE(entry, nullptr) << id;
    return entry && (entry->flags & MF_GRAYED) != 0;
  }

  bool Checked(UINT id) {
    const MenuItemTemplate* entry = MenuEntry(id);
    EXPECT_NE(entry, nullptr) << id;
    return entry && (entry->flags & MF_CHECKED) != 0;
  }

  // The menu's group at a position (the transition track groups).
  bool GroupGrey(int position) {
    // Reads top-level entries of the last request by index: position 2 of a menu with three groups
    // is the third group. An index past the end, or no request at all, reads as not grey.
    const std::vector<ModalRequest> seen = presenter_.Seen();
    if (seen.empty() || position >= static_cast<int>(seen.back().menu.size())) return false;
    return (seen.back().menu[static_cast<std::size_t>(position)].flags & MF_GRAYED) != 0;
  }

  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scope_{&presenter_};
  // Backing store for the pointers MenuEntry returns; it holds the last menu looked into.
  std::vector<MenuItemTemplate> lastMenu_;
};

// One command case: the room shown first, the command id sent, and the exact notification codes
// the main window must record, in order. An empty list means the command must tell the host
// nothing.
struct CommandCase {
  const char* name;
  int room;
  UINT command;
  std::vector<UINT> events;
};

TEST_F(CommandTest, CommandsSendTheirEvents) {
  const CommandCase cases[] = {
      {"get more effects", kRoomEffects, 1818, {panel_event::kMoreEffects}},
      {"capture video", kRoomMedia, 10882, {panel_event::kCaptureVideo}},
      {"record voice-over", kRoomMedia, 10883, {2057}},
      {"voice track all clips", kRoomTransitions, 16834, {2138}},
      {"video track selected", kRoomTransitions, 16837, {2146}},
      {"overlay track selected", kRoomTransitions, 16841, {2145}},
      {"audio track last", kRoomTransitions, 17535, {2150}},
      {"create pip object", kRoomPiPObjects, 16140, {panel_event::kNewPiPObject}},
      {"create 3D title", kRoomTitles, 16894, {2071}},
      {"panel button 17005", kRoomMedia, panel_cmd::kPiPAction, {11327}},
      {"template button in pip room",
       kRoomPiPObjects,
       panel_cmd::kMoreTemplates,
       {panel_event::kNewPiPObject}},
      {"template button in particle room",
       kRoomParticles,
       panel_cmd::kMoreTemplates,
       {panel_event::kNewParticleObject}},
      {"template button in media room", kRoomMedia, panel_cmd::kMoreTemplates, {}},
      {"edit button in title room",
       kRoomTitles,
       panel_cmd::kTemplateMoreInfo,
       {panel_event::kEditTitleTemplate}},
      {"edit button in pip room",
       kRoomPiPObjects,
       panel_cmd::kTemplateMoreInfo,
       {panel_event::kEditTemplate}},
      {"insert request", kRoomMedia, panel_cmd::kInsert, {panel_event::kInsertRequest}},
      {"insert request variant", kRoomTitles, panel_cmd::kInsertVariant, {panel_event::kInsertRequest}},
      // Without a selection these open nothing and tell nothing.
      {"properties without selection", kRoomMedia, panel_cmd::kFileProperties, {}},
      {"search without selection", kRoomMedia, panel_cmd::kSearchMedia, {}},
      {"show in folder without selection", kRoomMedia, panel_cmd::kShowInFolder, {}},
      {"extract audio without selection", kRoomMedia, panel_cmd::kExtractAudio, {}},
      {"3D mode without selection", kRoomMedia, panel_cmd::kSourceMode3D, {}},
      {"scene detection without selection", kRoomMedia, panel_cmd::kDetectScenes, {}},
      {"media add menu outside the media room", kRoomTitles, panel_cmd::kMediaAddMenu, {}},
      {"sort and view menu of community titles", kRoomCommunityB, panel_cmd::kSortViewMenu, {}},
      // The media room's list commands tell the host before they act.
      {"remove all media", kRoomMedia, panel_cmd::kMediaDeleteAll, {panel_event::kPreAction}},
      {"delete without selection", kRoomMedia, panel_cmd::kMediaDelete, {}},
      {"delete with files without selection", kRoomMedia, panel_cmd::kMediaDeleteWithFiles, {}},
      {"show scenes without selection", kRoomMedia, panel_cmd::kMediaShowScenes, {}},
      {"show all media", kRoomMedia, panel_cmd::kMediaClearOrFileList, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the record per case, so codes from one case never show up in the next one's
    // comparison.
    ShowRoomQuietly(c.room);
    Command(c.command);
    // The whole sequence is compared, so an extra, missing or reordered event fails the case.
    EXPECT_EQ(Codes(), c.events);
  }
}

TEST_F(CommandTest, InsertRequestFlagsHoldOnlyDuringTheEvent) {
  struct Seen {
    int active;
    int variant;
  };
  std::vector<Seen> seen;
  // The flags are read inside the handler, that is, while the event is being delivered; the checks
  // after the three sends show what they read once it has returned.
  host_.MainWindow().OnNotifyCode(panel_event::kInsertRequest, [&](const NMHDR&, LPARAM) -> LRESULT {
    seen.push_back({library_->IsInsertRequestActive(), library_->IsInsertRequestVariant()});
    return 0;
  });
  Command(panel_cmd::kInsert);
  Command(panel_cmd::kInsertVariant);
  // The raw message takes the same path as the two commands and gives the third event: seen
  // becomes active 1 / variant 0, then variant 1, then active 1 again.
  library_->SendMessage(panel_msg::kInsertRequest, 0, 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].active, 1);
  EXPECT_EQ(seen[0].variant, 0);
  EXPECT_EQ(seen[1].variant, 1);
  EXPECT_EQ(seen[2].active, 1);
  // Both flags are back to 0 after each event, so they hold only while the notification runs.
  EXPECT_EQ(library_->IsInsertRequestActive(), 0);
  EXPECT_EQ(library_->IsInsertRequestVariant(), 0);
}

TEST_F(CommandTest, RoomMessagesReachTheHost) {
  struct MessageCase {
    const char* name;
    int room;
    UINT message;
    WPARAM wParam;
    const wchar_t* text;
    std::vector<UINT> events;
  };
  // Per these cases, the pre-action message is forwarded only for wParam 9 and only in the media
  // room. The deleting message is forwarded in the media room but not among the colour boards.
  const MessageCase cases[] = {
      {"pre-action 9 in the media room",
       kRoomMedia,
       CLibrary_imp::kMsgPreAction,
       9,
       nullptr,
       {panel_event::kPreAction}},
      {"pre-action 9 in the title room", kRoomTitles, CLibrary_imp::kMsgPreAction, 9, nullptr, {}},
      {"pre-action 3 in the media room", kRoomMedia, CLibrary_imp::kMsgPreAction, 3, nullptr, {}},
      {"drag begun in a room", kRoomMedia, WM_ROOM_DRAG_BEGUN, 0, nullptr, {panel_event::kDragBegun}},
      {"context menu of a room", kRoomTitles, WM_ROOM_CONTEXT_MENU, 0, nullptr, {panel_event::kRoomContextMenu}},
      {"room text", kRoomMedia, WM_ROOM_FILE_DELETED, 0, L"status text", {panel_event::kRoomText}},
      {"drag of a column", kRoomMedia, WM_ROOM_RENAMED, 0, nullptr, {panel_event::kPreAction}},
      {"delete key in the media room",
       kRoomMedia,
       WM_ROOM_DELETING,
       0,
       nullptr,
       {panel_event::kPreAction}},
      {"delete key in the colour boards", kRoomColorBoards, WM_ROOM_DELETING, 0, nullptr, {}},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRoomQuietly(c.room);
    // The text pointer travels as LPARAM; a null text becomes an LPARAM of 0.
    library_->SendMessage(c.message, c.wParam, reinterpret_cast<LPARAM>(c.text));
    EXPECT_EQ(Codes(), c.events);
    // When a text was passed and an event is expected, the event must carry that same string,
    // showing the text crossed into the host and not only the code.
    if (c.text && !c.events.empty()) {
      ASSERT_FALSE(Events().empty());
      EXPECT_EQ(Events().front().text, std::wstring(c.text));
    }
  }
}

TEST_F(CommandTest, SortViewMenuChecksTheRoomsColumnAndView) {
  ShowRoomQuietly(kRoomMedia);
  // Column 2, ascending, in the current room; the menu below must check the size entry for it.
  library_->SortByColumn(2, TRUE, kRoomCurrent);
  Command(panel_cmd::kMediaViewReport);  // report view
  // The scripted answer 0 dismisses the menu without choosing a command, so opening it sends only
  // the menu-opening event.
  presenter_.ExpectMenu(0);
  Command(panel_cmd::kSortViewMenu);
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kButtonMenuOpening});
  EXPECT_FALSE(Checked(panel_cmd::kMediaSortByName));
  EXPECT_TRUE(Checked(panel_cmd::kMediaSortBySize));
  EXPECT_TRUE(Checked(panel_cmd::kMediaViewReport));
  EXPECT_FALSE(Checked(panel_cmd::kMediaViewIcons));
  EXPECT_FALSE(Checked(panel_cmd::kMediaViewLargeIcons));
  // An empty media room has nothing to select or delete.
  EXPECT_TRUE(Grey(panel_cmd::kSelectAll));
  // Grey and Checked each re-read the latest request, so all these checks are made against the one
  // menu just opened.
  EXPECT_TRUE(Grey(panel_cmd::kMediaDelete));
  EXPECT_FALSE(Grey(panel_cmd::kMediaClearOrFileList));

  // Each view change needs a fresh menu to show its check marks, so a new answer is scripted
  // before each opening.
  Command(panel_cmd::kMediaViewLargeIcons);  // large icons
  presenter_.ExpectMenu(0);
  Command(panel_cmd::kSortViewMenu);
  EXPECT_TRUE(Checked(panel_cmd::kMediaViewLargeIcons));
  EXPECT_FALSE(Checked(panel_cmd::kMediaViewIcons));
  EXPECT_FALSE(Checked(panel_cmd::kMediaViewReport));
  Command(panel_cmd::kMediaViewIcons);
  presenter_.ExpectMenu(0);
  Command(panel_cmd::kSortViewMenu);
  EXPECT_TRUE(Checked(panel_cmd::kMediaViewIcons));
  EXPECT_FALSE(Checked(panel_cmd::kMediaViewLargeIcons));
}

TEST_F(CommandTest, HostValuesGreyMenuEntries) {
  struct GreyCase {
    const char* name;
    int room;
    // Calls a host setter on the panel before the menu opens. `entries` checks single commands by
    // id; `groups` checks top-level entries by position.
    std::function<void(CLibrary*)> set;
    std::vector<std::pair<UINT, bool>> entries;
    std::vector<std::pair<int, bool>> groups;
  };
  const GreyCase cases[] = {
      {"effect room value 0", kRoomEffects, [](CLibrary* l) { l->SetEffectRoomValue(0); }, {{1818, false}}, {}},
      {"effect room value 1", kRoomEffects, [](CLibrary* l) { l->SetEffectRoomValue(1); }, {{1818, true}}, {}},
      {"title room value 1", kRoomTitles, [](CLibrary* l) { l->SetTitleRoomValue(1); }, {{1823, true}}, {}},
      {"transitions all off",
       kRoomTransitions,
       [](CLibrary* l) { l->SetHostOptions(0, 0, 0, 0, 0, 0, 0); },
       {},
       {{0, true}, {1, true}, {2, true}}},
      {"transitions partly on",
       kRoomTransitions,
       [](CLibrary* l) { l->SetHostOptions(1, 1, 0, 1, 1, 1, 0); },
       {{16836, true}, {16840, true}, {16837, false}, {16841, false}, {17534, false}, {17535, true}},
       {{0, false}, {1, false}, {2, false}}},
  };
  for (const GreyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRoomQuietly(c.room);
    // The setter runs after the room is shown and before the menu is built, so the menu reflects
    // the value just set.
    c.set(library_);
    presenter_.ExpectMenu(0);
    Command(panel_cmd::kSortViewMenu);
    EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kButtonMenuOpening});
    for (const auto& [id, grey] : c.entries) EXPECT_EQ(Grey(id), grey) << id;
    // Group positions index the top-level entries of the menu opened just above, for example the
    // three track groups of the transitions room.
    for (const auto& [position, grey] : c.groups) EXPECT_EQ(GroupGrey(position), grey) << position;
  }
}

TEST_F(CommandTest, MenuCommandsComeBackToThePanel) {
  ShowRoomQuietly(kRoomMedia);
  // The scripted answer is a command id. The panel receives it as a command and sends the same
  // event the first test expects when that id is sent directly in the media room.
  presenter_.ExpectMenu(10882);
  Command(panel_cmd::kMediaAddMenu);
  EXPECT_EQ(Codes(), (std::vector<UINT>{panel_event::kButtonMenuOpening, panel_event::kCaptureVideo}));

  // No ShowRoomQuietly precedes this step, so the record is cleared by hand.
  host_.MainWindow().Clear();
  presenter_.ExpectMenu(0);
  Command(panel_cmd::kRoomMenu);
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kButtonMenuOpening});
  // The colour board room has no room menu.
  ShowRoomQuietly(kRoomColorBoards);
  // No menu answer is scripted for this call, and the codes must stay empty: the colour board room
  // opens nothing and says nothing.
  Command(panel_cmd::kRoomMenu);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(CommandTest, SortingTwiceByOneColumnTurnsTheDirection) {
  ShowRoomQuietly(kRoomMedia);
  // A new column starts ascending. Here Duration gives column 1 ascending, Duration again keeps
  // column 1 but turns to descending, and Name gives column 0 ascending again.
  Command(panel_cmd::kMediaSortByDuration);
  EXPECT_EQ(library_->GetSortColumn(kRoomCurrent), 1);
  EXPECT_EQ(library_->IsSortAscending(kRoomCurrent), 1);
  Command(panel_cmd::kMediaSortByDuration);
  EXPECT_EQ(library_->GetSortColumn(kRoomCurrent), 1);
  EXPECT_EQ(library_->IsSortAscending(kRoomCurrent), 0);
  Command(panel_cmd::kMediaSortByName);
  EXPECT_EQ(library_->GetSortColumn(kRoomCurrent), 0);
  EXPECT_EQ(library_->IsSortAscending(kRoomCurrent), 1);
}

TEST_F(CommandTest, OnlineMenuWhileTheNetworkIsDownOnlyTellsSo) {
  host_sdk::SetNetworkProbe([] { return false; });
  // With the probe reporting no network, only the scripted message box may appear.
  presenter_.ExpectMessageBox(IDOK);
  Command(panel_cmd::kOnlineMenu);
  // Exactly one request: the box was shown and no menu followed it.
  ASSERT_EQ(presenter_.Seen().size(), 1u);
  EXPECT_EQ(presenter_.Seen()[0].text, LoadResString(IDS_NETWORK_UNAVAILABLE));
  EXPECT_TRUE(Codes().empty());

  // With the network up, the same command opens its menu instead.
  host_sdk::SetNetworkProbe([] { return true; });
  presenter_.ExpectMenu(0);
  Command(panel_cmd::kOnlineMenu);
  EXPECT_EQ(Codes(), std::vector<UINT>{panel_event::kButtonMenuOpening});
  // Each download dialog the plug-in has is on the menu, the album dialog too.
  EXPECT_NE(MenuEntry(panel_cmd::kAlbumDownload), nullptr);
  EXPECT_NE(MenuEntry(panel_cmd::kPhotoDownload), nullptr);
  EXPECT_NE(MenuEntry(panel_cmd::kSoundDownload), nullptr);
}

// A file of the right extension goes on to the unpacker; one that is no
// package is refused there, with the reason after the same text.
TEST_F(CommandTest, InstallingACommunityFileChecksItsExtension) {
  // Each case writes a one-byte file so the chosen path exists. The open-file answer returns that
  // path, and the IDOK answer closes whichever box follows.
  qv::test::TempFolder folder;
  struct InstallCase {
    const char* name;
    UINT command;
    const wchar_t* file;
    bool refused;
  };
  const InstallCase cases[] = {
      {"template file", panel_cmd::kInstallTemplatePackage, L"title.pvt", false},
      {"template file in capitals", panel_cmd::kInstallTemplatePackage, L"TITLE.PVT", false},
      {"pack file", panel_cmd::kInstallObjectPackage, L"pack.pvp", false},
      {"pack given for a template", panel_cmd::kInstallTemplatePackage, L"pack.pvp", true},
      {"no extension", panel_cmd::kInstallObjectPackage, L"pack", true},
  };
  for (const InstallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so Seen holds only this case's two requests.
    presenter_.Reset();
    const std::filesystem::path path = folder.path() / c.file;
    std::ofstream(path).put('x');
    presenter_.Expect(ModalRequest::Kind::OpenFile, ModalAnswer::Files({CString(path.wstring().c_str())}));
    presenter_.ExpectMessageBox(IDOK);
    Command(c.command);
    const std::vector<ModalRequest> seen = presenter_.Seen();
    ASSERT_EQ(seen.size(), 2u);
    // The open dialog offers a single filter.
    EXPECT_EQ(seen[0].filter.size(), 1u);
    // A wrong extension is refused with exactly the text. A right one, matched regardless of case
    // (TITLE.PVT passes), reaches the unpacker, which fails on the one-byte file and shows the
    // same text with a reason appended: it starts at 0 and is longer.
    if (c.refused) {
      EXPECT_EQ(seen[1].text, LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE));
    } else {
      EXPECT_EQ(seen[1].text.Find(LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE)), 0);
      EXPECT_GT(seen[1].text.GetLength(), LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE).GetLength());
    }
  }
}

TEST_F(CommandTest, AddColourBoardTakesTheChosenColour) {
  ShowRoomQuietly(kRoomColorBoards);
  const COLORREF colour = RGB(12, 34, 56);
  // Reads 0 before and 1 after, so the add put in a board with exactly the chosen colour.
  EXPECT_EQ(library_->FindColorBoard(colour, FALSE, kRoomColorBoards), 0);
  presenter_.Expect(ModalRequest::Kind::Dialog, CColorDialog::MakeAnswer(IDOK, colour), L"CColorDialog");
  Command(panel_cmd::kColourBoardAdd);
  EXPECT_EQ(library_->FindColorBoard(colour, FALSE, kRoomColorBoards), 1);

  // A cancelled dialog adds nothing, even though its answer still carries a colour.
  presenter_.Expect(ModalRequest::Kind::Dialog, CColorDialog::MakeAnswer(IDCANCEL, RGB(1, 1, 1)), L"CColorDialog");
  Command(panel_cmd::kColourBoardAdd);
  EXPECT_EQ(library_->FindColorBoard(RGB(1, 1, 1), FALSE, kRoomColorBoards), 0);
}

TEST_F(CommandTest, HDVideoConfirmationKeepsTheAnswerAndSuppressesShadowEditingOnNo) {
  struct ConfirmCase {
    const char* name;
    INT_PTR answer;
    BOOL kept;
    BOOL suppressed;
  };
  const ConfirmCase cases[] = {{"no", IDCANCEL, FALSE, TRUE}, {"yes", IDOK, TRUE, FALSE}};
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The hook ends each modal dialog at once with the case's answer. It captures the loop
    // variable by reference, which stays alive while SendMessage runs.
    host_sdk::SetModalDialogHook([&c](CGBaseDlg& dialog) { dialog.EndDialog(c.answer); });
    library_->SendMessage(panel_msg::kConfirmHDVideo, 0, 0);
    // Cancel keeps FALSE and suppresses shadow editing; OK keeps TRUE and leaves it allowed.
    EXPECT_EQ(GetDefaultSetting()->GetHDVideoConfirmResult(), c.kept);
    EXPECT_EQ(ShadowMgr::Inst()->IsShadowEditSuppressed(), c.suppressed);
  }
  // The hook and the suppression are global, so both are reset after the loop to keep them from
  // reaching later tests.
  host_sdk::SetModalDialogHook(nullptr);
  ShadowMgr::Inst()->SuppressShadowEdit(FALSE);
}

// Folder records the host hands back come out again, once per name, as
// zero-filled folder records after the room's own items.
TEST_F(CommandTest, FolderRecordsGoInAndComeOutOncePerName) {
  auto folder = [](const wchar_t* name) {
    // Value-initialised with (), so every field other than kind and name is zero. The copy stops
    // one short of the field, leaving its last character as the terminator.
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = MEDIA_ROOM_ITEM::kFolder;
    wcsncpy(record->szName, name, kMediaRoomRecordText - 1);
    return record;
  };
  auto release = [](std::vector<MEDIA_ROOM_ITEM*>& records) {
    for (MEDIA_ROOM_ITEM* record : records) delete record;  // folder records carry no arrays
    records.clear();
  };
  // Collects the room, keeps the folder names in order, and requires every folder record to come
  // back zeroed apart from kind, name and the import flag, which is 1. The records are freed here.
  auto folderNames = [this, &release] {
    std::vector<MEDIA_ROOM_ITEM*> out;
    EXPECT_EQ(library_->CollectMediaEntries(&out), 1);
    std::vector<std::wstring> names;
    for (const MEDIA_ROOM_ITEM* record : out) {
      if (record->nKind != MEDIA_ROOM_ITEM::kFolder) continue;
      names.push_back(record->szName);
      EXPECT_EQ(record->bImport, 1);
      EXPECT_EQ(record->szFile[0], L'\0');
      EXPECT_EQ(record->nStereoMode, 0);
      EXPECT_EQ(record->pFolderKeys, nullptr);
      EXPECT_EQ(record->nFolderKeyCount, 0u);
      EXPECT_EQ(record->pScenes, nullptr);
      EXPECT_EQ(record->nSceneCount, 0u);
    }
    release(out);
    return names;
  };

  // A null list is refused with 0; the names collected next are the baseline.
  EXPECT_EQ(library_->ReloadMediaRoom(nullptr), 0);
  const std::vector<std::wstring> before = folderNames();
  // "Holiday" and "holiday" differ only in case, and the list is reloaded twice; the expected
  // result adds just "Holiday" and "Work" once. Names compare without case, repeats are dropped,
  // and the first spelling is kept.
  std::vector<MEDIA_ROOM_ITEM*> records{folder(L"Holiday"), folder(L"holiday"), folder(L"Work")};
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  release(records);

  std::vector<std::wstring> expected = before;
  expected.push_back(L"Holiday");
  expected.push_back(L"Work");
  EXPECT_EQ(folderNames(), expected);
  // A null output vector is also accepted, with 1.
  EXPECT_EQ(library_->CollectMediaEntries(nullptr), 1);
}

// A host's folder record may use its name field to the last character: the
// name is read within the field. The record ends where the host's memory
// ends (an inaccessible page follows) and every field after the name is
// non-zero, so a read that looks for a terminator past the field faults.
TEST_F(CommandTest, AFolderNameFillingItsFieldIsReadWithinIt) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  ASSERT_LE(sizeof(MEDIA_ROOM_ITEM), page);
  void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* base = static_cast<unsigned char*>(mapped);
  ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
  // The record ends at the last accessible byte: with a 4096-byte page, a record of N bytes starts
  // at base + 4096 − N, and its next byte lies in the PROT_NONE page.
  unsigned char* at = base + page - sizeof(MEDIA_ROOM_ITEM);
  // Placement new needs properly aligned storage, so the position is checked before the record is
  // built there.
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(MEDIA_ROOM_ITEM), 0u);
  // Padding keeps these bytes: default initialisation leaves it alone.
  std::memset(at, 'Z', sizeof(MEDIA_ROOM_ITEM));
  // Placement new without parentheses default-initialises the record, so the 'Z' bytes in any
  // padding and in unassigned fields remain.
  auto* record = new (at) MEDIA_ROOM_ITEM;
  record->nKind = MEDIA_ROOM_ITEM::kFolder;
  // Every character of the name is 'F', with no terminator inside the field.
  std::wmemset(record->szName, L'F', kMediaRoomRecordText);
  record->nStereoMode = 'Z';
  // Non-null arrays and non-zero counts ensure that nothing after the name reads as a zero
  // terminator.
  record->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(1);
  record->nFolderKeyCount = 1;
  record->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(1);
  record->nSceneCount = 1;
  record->nReserved = 'Z';

  ShowRoomQuietly(kRoomMedia);
  std::vector<MEDIA_ROOM_ITEM*> records{record};
  EXPECT_EQ(library_->ReloadMediaRoom(&records), 1);
  // A placement-constructed object needs its destructor called by hand. The memory is then
  // unmapped, so anything collected later must come from the copy the panel made during the
  // reload.
  record->~MEDIA_ROOM_ITEM();
  ASSERT_EQ(munmap(mapped, 2 * page), 0);

  std::vector<MEDIA_ROOM_ITEM*> out;
  ASSERT_EQ(library_->CollectMediaEntries(&out), 1);
  std::vector<std::wstring> folders;
  for (MEDIA_ROOM_ITEM* item : out) {
    // Each returned record is freed in the same loop, whatever its kind.
    if (item->nKind == MEDIA_ROOM_ITEM::kFolder) folders.emplace_back(ReadRecordText(item->szName).GetString());
    delete item;
  }
  // The folder keeps as much of the name as a folder holds, and nothing else.
  EXPECT_NE(std::find(folders.begin(), folders.end(), std::wstring(259, L'F')), folders.end())
      << testing::PrintToString(folders.size());
}

// Message 2093 lets the folder manager take drops while the media room lists
// its files; in another room it leaves the manager as it is.
TEST_F(CommandTest, FolderManagerTakesDropsWhileTheMediaRoomListsFiles) {
  // The folder manager is reached through the panel's child-window id and cast to its known type.
  auto* manager = static_cast<CLibraryFolderMgr*>(library_->GetDlgItem(kFolderMgrId));
  ASSERT_NE(manager, nullptr);
  struct DropCase {
    const char* name;
    int room;
    int before;
    int after;
  };
  // In the media room the message turns drops on (0 to 1). Among the colour boards it leaves
  // either state unchanged.
  const DropCase cases[] = {
      {"media room listing files", kRoomMedia, 0, 1},
      {"colour boards leave it refused", kRoomColorBoards, 0, 0},
      {"colour boards leave it accepted", kRoomColorBoards, 1, 1},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRoomQuietly(c.room);
    manager->SetDropEnabled(c.before);
    library_->SendMessage(panel_msg::kMediaDropState, 0, 0);
    EXPECT_EQ(manager->IsDropEnabled(), c.after);
    // The message is internal: it sends the host no events.
    EXPECT_TRUE(Codes().empty());
  }
  // Restores drop acceptance after the cases have changed it.
  manager->SetDropEnabled(1);
}

// Folders the host hands back show in the folder manager at once when the
// media room is current, each counted (no item is in them yet).
TEST_F(CommandTest, ReloadedFoldersShowCountedInTheFolderManager) {
  auto* manager = static_cast<CLibraryFolderMgr*>(library_->GetDlgItem(kFolderMgrId));
  ASSERT_NE(manager, nullptr);
  ShowRoomQuietly(kRoomMedia);
  // A folder the user has just made, not yet kept in the room's slot.
  CFolderLC* list = manager->GetList();
  ASSERT_NE(list, nullptr);
  // The folder is added straight to the list with its own data, bypassing ReloadMediaRoom, like a
  // folder the user has just made.
  auto* fresh = new CFolderData();
  wcsncpy(fresh->m_szName, L"Fresh", 259);
  list->SetItemData(list->InsertItem(list->GetItemCount(), L"Fresh"), reinterpret_cast<DWORD_PTR>(fresh));
  auto* record = new MEDIA_ROOM_ITEM();
  record->nKind = MEDIA_ROOM_ITEM::kFolder;
  wcsncpy(record->szName, L"Holiday", kMediaRoomRecordText - 1);
  std::vector<MEDIA_ROOM_ITEM*> records{record};
  ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
  // The record is freed right after the reload, so what the list shows must be the panel's own
  // copy.
  delete record;

  // The list's items carry the folder records; the new folder survives.
  std::vector<std::wstring> names;
  const CFolderData* shown = nullptr;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    names.emplace_back(list->GetItemText(i, 0).GetString());
    if (names.back() == L"Holiday") shown = reinterpret_cast<const CFolderData*>(list->GetItemData(i));
  }
  // The reload appends "Holiday" after the fresh folder rather than rebuilding the list without
  // it.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Fresh", L"Holiday"}));
  ASSERT_NE(shown, nullptr);
  // A reloaded folder starts with an entity count of 0, since nothing is in it yet.
  EXPECT_EQ(shown->m_nEntityCount, 0);
  // The folder is kept once when the host collects the room again.
  std::vector<MEDIA_ROOM_ITEM*> out;
  ASSERT_EQ(library_->CollectMediaEntries(&out), 1);
  int named = 0;
  for (MEDIA_ROOM_ITEM* item : out) {
    if (item->nKind == MEDIA_ROOM_ITEM::kFolder && CString(item->szName) == L"Holiday") ++named;
    if (item->nKind == MEDIA_ROOM_ITEM::kFolder) delete item;
  }
  // Exactly one "Holiday" on collecting: the folder appears once, not once from the list and again
  // from the room's records.
  EXPECT_EQ(named, 1);
}

}  // namespace
}  // namespace library_test
