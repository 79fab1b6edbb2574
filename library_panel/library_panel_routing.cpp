// The panel's message routing: which room message, host message and command
// reaches which handler, the three button menus the panel builds itself, and
// the commands and messages that only tell the host.

#include <algorithm>
#include <array>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/hd_video_confirm_dlg.h"
#include "library_frame/library_entity.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "library_frame/online_download_dialogs.h"
#include "library_frame/room_base.h"
#include "rooms/media/media_room_panel.h"

namespace {

// Commands that only forward an event to the host.
struct ForwardedCommand {
  // The command id that is matched.
  UINT command;
  // The host event that is sent when the command matches.
  UINT event;
};
// RunForwardCommand searches this table linearly and the first match wins. Several commands share
// one event.
constexpr ForwardedCommand kForwardedCommands[] = {
    {1829, 2033},
    {1838, 2033},
    {10711, 2033},
    {1818, panel_event::kMoreEffects},
    {1823, panel_event::kMoreEffects},
    {1841, 2037},
    {1843, 2037},
    {2617, 2035},
    {2619, 2036},
    {5563, 2052},
    {7032, 2054},
    {10882, panel_event::kCaptureVideo},
    {10883, 2057},
    {16834, 2138},
    {16835, 2139},
    {16836, 2140},
    {16838, 2141},
    {16839, 2142},
    {16840, 2143},
    {16837, 2146},
    {16841, 2145},
    {17532, 2147},
    {17533, 2148},
    {17534, 2149},
    {17535, 2150},
    {11175, panel_event::kEditTemplate},
    {11178, panel_event::kEditTitleTemplate},
    {16140, panel_event::kNewPiPObject},
    {16141, panel_event::kNewParticleObject},
    {16893, 2062},
    {16894, 2071},
    {17005, 11327},
};

// Room messages that only forward an event (the deleted file's path goes on as text).
constexpr std::array<std::pair<UINT, UINT>, 3> kForwardedMessages = {
    {{WM_ROOM_DRAG_BEGUN, panel_event::kDragBegun},
     {WM_ROOM_CONTEXT_MENU, panel_event::kRoomContextMenu},
     {WM_ROOM_FILE_DELETED, panel_event::kRoomText}}};

// Room messages that send a pre-action.
constexpr std::array<std::pair<UINT, int>, 5> kPreActionMessages = {
    {{WM_ROOM_COLUMN_CLICKED, 3}, {WM_ROOM_RENAMED, 6}, {2077, 7}, {2081, 8}, {WM_ROOM_LEAVING_FOLDER, 21}}};

// Sort and view menu: sub-menu, sort entries by column, view entries.
struct SortViewMenuRow {
  // The room index that selects this row.
  int room;
  int subMenu;
  // Entry i is checked when GetSortColumn returns i.
  std::array<UINT, 5> sortByColumn;  // 0: the column has no entry
  UINT icons;
  UINT largeIcons;
  UINT report;
};
// Rooms without a row here have no sort and view menu, and ShowSortViewMenu returns early for
// them.
constexpr SortViewMenuRow kSortViewMenus[] = {
    {kRoomMedia,
     SORT_VIEW_SUBMENU_MEDIA,
     {panel_cmd::kMediaSortByName, panel_cmd::kMediaSortByDuration, panel_cmd::kMediaSortBySize,
      panel_cmd::kMediaSortByDate, panel_cmd::kMediaSortByFormat},
     panel_cmd::kMediaViewIcons,
     panel_cmd::kMediaViewLargeIcons,
     panel_cmd::kMediaViewReport},
    {kRoomColorBoards, SORT_VIEW_SUBMENU_COLOR_BOARDS, {1805, 1806, 1807, 1808, 1809}, 1810, 17502, 1811},
    {kRoomEffects, SORT_VIEW_SUBMENU_EFFECTS, {1819, 1820, 17029, 0, 0}, 1821, 17225, 1822},
    {kRoomTitles, SORT_VIEW_SUBMENU_TITLES, {1824, 1825, 17001, 0, 0}, 1826, 17229, 1827},
    {kRoomTransitions, SORT_VIEW_SUBMENU_TRANSITIONS, {1814, 1815, 0, 0, 0}, 1816, 17224, 1817},
    {kRoomPiPObjects, SORT_VIEW_SUBMENU_PIP_OBJECTS, {10632, 10644, 16999, 0, 0}, 11412, 17230, 11413},
    {kRoomParticles, SORT_VIEW_SUBMENU_PARTICLES, {16879, 16880, 17000, 0, 0}, 16881, 17231, 16882},
};

// Returns nullptr when the room has no row.
const SortViewMenuRow* SortViewMenuOf(int room) {
  for (const SortViewMenuRow& row : kSortViewMenus)
    if (row.room == room) return &row;
  return nullptr;
}

}  // namespace

// --- window messages ----------------------------------------------------------

BOOL CLibrary_imp::RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  // Returns TRUE when the message is handled. Only the import messages set *result. Messages are
  // tried in the switch first, then the pre-action table, then the forwarded table.
  switch (message) {
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return FALSE;  // the default procedure sees every timer too
    case WM_KEYDOWN:
      OnPanelKeyDown(wParam);
      return TRUE;
    case kMsgImportBegin:
    case kMsgImportCapacity:
    case kMsgAddScene:
      *result = OnImportMessage(message, wParam, lParam);
      return TRUE;
    case panel_msg::kInsertRequest:
      InsertRequest(FALSE);
      return TRUE;
    case WM_ROOM_DELETING:
      // In the media room the pre-action is 10 while it lists files and 11 otherwise; in the
      // colour boards room it is 13. In any other room nothing is sent, but the message still
      // counts as handled.
      if (GetCurrentRoom() == kRoomMedia)
        PreAction(RoomListsFiles() ? 10 : 11);
      else if (GetCurrentRoom() == kRoomColorBoards)
        PreAction(13);
      return TRUE;
    case panel_msg::kMediaDropState:
      // Dropping into the folder manager is enabled only while the media room lists files.
      if (m_pFolderMgr && GetCurrentRoom() == kRoomMedia) m_pFolderMgr->SetDropEnabled(RoomListsFiles());
      return TRUE;
    case panel_msg::kForwardMediaItem:
      ForwardMediaItem(reinterpret_cast<ENTITY*>(lParam));
      return TRUE;
    case kRawPhotoConvertedNotice:
      NotifyHost(panel_event::kRawPictureConverted, reinterpret_cast<const wchar_t*>(lParam));
      return TRUE;
    case kRawPhotoNotConvertedNotice:
      NotifyHost(panel_event::kRawPictureNotConverted, reinterpret_cast<const wchar_t*>(lParam));
      return TRUE;
    case panel_msg::kShowMessage:
      // A null lParam is ignored.
      if (lParam) DumpMessageBox(reinterpret_cast<const wchar_t*>(lParam));
      return TRUE;
    case panel_msg::kEffectDefaultSelection:
      // The default selection applies only when the effects room has no saved folder file; a saved
      // file keeps its own selection.
      if (!PathFileExists(m_rooms[kRoomEffects].folderFilePath))
        m_rooms[kRoomEffects].SELECTIDX = static_cast<int>(lParam);
      return TRUE;
    case panel_msg::kSetInUseMark:
      MediaRoomSetInUseMark(RoomAt(kRoomMedia), wParam, lParam);
      return TRUE;
    case panel_msg::kClearInUseMarks:
      MediaRoomClearInUseMarks(RoomAt(kRoomMedia));
      return TRUE;
    case panel_msg::kConfirmHDVideo:
      ConfirmHDVideo();
      return TRUE;
    default:
      break;
  }
  for (const auto& [roomMessage, action] : kPreActionMessages) {
    if (roomMessage != message) continue;
    PreAction(action);
    return TRUE;
  }
  for (const auto& [roomMessage, event] : kForwardedMessages) {
    if (roomMessage != message) continue;
    // Only the file-deleted message passes lParam on as text; the others send nullptr.
    NotifyHost(event, message == WM_ROOM_FILE_DELETED ? reinterpret_cast<const wchar_t*>(lParam) : nullptr);
    return TRUE;
  }
  return FALSE;
}

// Any media view other than 2 counts as listing files.
int CLibrary_imp::RoomListsFiles() const { return MediaRoomGetView(RoomAt(kRoomMedia)) != 2; }

void CLibrary_imp::OnPanelKeyDown(WPARAM key) {
  // The key goes to the folder list only while the folder manager is visible and its list has
  // focus; otherwise it goes to the current room, if there is one.
  if (m_pFolderMgr && m_pFolderMgr->IsWindowVisible() && m_pFolderMgr->HasListFocus()) {
    if (CWnd* list = m_pFolderMgr->GetList()) list->SendMessage(WM_KEYDOWN, key, 0);
    return;
  }
  if (CVirtualRoom* room = RoomAt(kRoomCurrent)) room->SendMessage(WM_KEYDOWN, key, 0);
}

void CLibrary_imp::ForwardMediaItem(ENTITY* entity) {
  auto* media = dynamic_cast<MEDIAENTITY*>(entity);
  if (!media) return;
  // A video of kind 1 is sent with its decoded name and program index. The decoded index is kept
  // only for subtype 7, so a subtype-7 video decoded with index 3 sends 3, and any other subtype
  // sends -1.
  if (auto* video = dynamic_cast<VIDEOENTITY*>(media); video && media->m_nMediaKind == 1) {
    int index = -1;
    const CString name = DecryptMediaName(media->m_strFileName, &index);
    if (media->m_nMediaSubtype != 7) index = -1;
    NotifyHost(panel_event::kMediaItem, name, video->m_nProgramIndex, index, media->m_nStereoMode);
    return;
  }
  // Every other media entity is sent with its stored file name, program 0 and index -1. Entities
  // that are not media entities were dropped above.
  NotifyHost(panel_event::kMediaItem, media->m_strFileName, 0, -1, media->m_nStereoMode);
}

void CLibrary_imp::ConfirmHDVideo() {
  CHDVideoConfirmDlg dialog(this);
  const BOOL confirmed = dialog.DoModal() == IDOK ? TRUE : FALSE;
  // The answer is saved in the settings, and shadow editing is suppressed whenever the user did
  // not confirm.
  GetDefaultSetting()->SetHDVideoConfirmResult(confirmed);
  if (ShadowMgr* shadows = ShadowMgr::Inst()) shadows->SuppressShadowEdit(!confirmed);
}

void CLibrary_imp::InsertRequest(BOOL variant) {
  // The flags read 1 only for the duration of the NotifyHost call and return to 0 afterwards. The
  // variant flag is touched only when variant is TRUE.
  m_bInsertRequest = 1;
  if (variant) m_bInsertVariant = 1;
  NotifyHost(panel_event::kInsertRequest);
  m_bInsertRequest = 0;
  if (variant) m_bInsertVariant = 0;
}

// --- commands -------------------------------------------------------------------

BOOL CLibrary_imp::RouteCommand(UINT id, UINT code) {
  // Notification codes other than BN_CLICKED are left unhandled.
  if (code != BN_CLICKED) return FALSE;
  // Whoever sends it, a command runs only where its button would.
  if (!IsCommandEnabled(id)) return TRUE;
  // The disabled case above returns TRUE, so a disabled command is treated as handled and reaches
  // no handler.
  switch (id) {
    case panel_cmd::kDetectScenes:
    case panel_cmd::kDetectScenesMenu:
      m_import.DetectScenes();
      return TRUE;
    case panel_cmd::kImportFiles:
      m_import.ImportFilesCommand();
      return TRUE;
    case panel_cmd::kImportFolder:
      m_import.ImportFolderCommand();
      return TRUE;
    case panel_cmd::kSortViewMenu:
      ShowSortViewMenu();
      return TRUE;
    case panel_cmd::kMediaAddMenu:
      ShowMediaAddMenu();
      return TRUE;
    case panel_cmd::kRoomMenu:
      ShowRoomMenu();
      return TRUE;
    case panel_cmd::kOnlineMenu:
      ShowOnlineMenu();
      return TRUE;
    default:
      break;
  }
  // The chain stops at the first TRUE. Because forwarded commands are tried first, an id listed in
  // kForwardedCommands never reaches the other three runners.
  return RunForwardCommand(id) || RunPanelCommand(id) || RunViewSortCommand(id) || RunItemCommand(id);
}

BOOL CLibrary_imp::RunForwardCommand(UINT id) {
  const auto* row = std::find_if(std::begin(kForwardedCommands), std::end(kForwardedCommands),
                                 [id](const ForwardedCommand& c) { return c.command == id; });
  if (row == std::end(kForwardedCommands)) return FALSE;
  NotifyHost(row->event);
  return TRUE;
}

// --- the button menus ----------------------------------------------------------

void CLibrary_imp::TrackButtonMenu(CGMenu& menu, UINT buttonId) {
  CRect rect;
  // The menu opens below the button's bottom-left corner in screen coordinates. When the button is
  // missing, the panel's own window rect is used instead.
  if (CWnd* button = GetDlgItem(static_cast<int>(buttonId)))
    button->GetWindowRect(&rect);
  else
    GetWindowRect(&rect);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, this);
}

void CLibrary_imp::ApplySortViewStates(CGMenu& menu, int room) {
  const SortViewMenuRow* row = SortViewMenuOf(room);
  if (!row) return;
  const int column = GetSortColumn(kRoomCurrent);
  // Zero entries are skipped. For example, a sort column of 1 in the effects room checks 1820 and
  // unchecks 1819 and 17029.
  for (int i = 0; i < static_cast<int>(row->sortByColumn.size()); ++i)
    if (row->sortByColumn[static_cast<std::size_t>(i)])
      menu.CheckMenuItem(row->sortByColumn[static_cast<std::size_t>(i)], i == column ? MF_CHECKED : MF_UNCHECKED);
  CVirtualRoom* current = RoomAt(kRoomCurrent);
  // View 0 checks icons or large icons depending on the room's flag, and view 1 checks report. Any
  // other view value leaves all three unchecked.
  const int view = GetViewMode(0);
  const BOOL large = current ? current->IsLargeIcons() : FALSE;
  menu.CheckMenuItem(row->icons, view == 0 && !large ? MF_CHECKED : MF_UNCHECKED);
  menu.CheckMenuItem(row->largeIcons, view == 0 && large ? MF_CHECKED : MF_UNCHECKED);
  menu.CheckMenuItem(row->report, view == 1 ? MF_CHECKED : MF_UNCHECKED);

  auto grey = [&menu](UINT item, bool greyed, UINT by = MF_BYCOMMAND) {
    menu.EnableMenuItem(item, by | (greyed ? MF_GRAYED : MF_ENABLED));
  };
  switch (room) {
    case kRoomMedia: {
      const int items = GetItemCount(TRUE, kRoomMedia);
      const int selected = GetSelectedCount(kRoomMedia);
      // Select All is greyed when the room is empty or everything is already selected; for
      // example, 5 items with 5 selected.
      grey(panel_cmd::kSelectAll, items == 0 || selected >= items);
      grey(panel_cmd::kMediaDelete, selected == 0);
      grey(panel_cmd::kMediaClearOrFileList, false);
      break;
    }
    case kRoomEffects:
      grey(1818, m_nEffectRoomValue != 0);
      break;
    case kRoomTitles:
      grey(1823, m_nTitleRoomValue != 0);
      break;
    case kRoomTransitions: {
      // Each track group: greyed as a whole, or its two host-enabled entries.
      struct Group {
        int position;
        int whole;   // host value index that greys the group
        UINT first;  // entry enabled by value third
        int third;
        UINT second;
        int fourth;
      };
      // When the option at index whole is 0, the whole sub-menu at position is greyed by position
      // and its entries are left alone. Otherwise each entry is greyed when its own option is 0.
      // This reads m_hostOptions at indices 0 through 6.
      static constexpr Group kGroups[] = {
          {0, 1, 16840, 2, 16841, 3}, {1, 0, 16836, 2, 16837, 3}, {2, 4, 17534, 5, 17535, 6}};
      for (const Group& group : kGroups) {
        if (m_hostOptions[static_cast<std::size_t>(group.whole)] == 0) {
          grey(static_cast<UINT>(group.position), true, MF_BYPOSITION);
          continue;
        }
        if (m_hostOptions[static_cast<std::size_t>(group.third)] == 0) grey(group.first, true);
        if (m_hostOptions[static_cast<std::size_t>(group.fourth)] == 0) grey(group.second, true);
      }
      break;
    }
    default:
      break;
  }
}

void CLibrary_imp::ShowSortViewMenu() {
  const int room = GetCurrentRoom();
  const SortViewMenuRow* row = SortViewMenuOf(room);
  if (!row) return;
  CGMenu menu;
  // If the sub-menu fails to load, the function returns without notifying the host.
  if (!menu.LoadSubMenu(IDR_MENU_LIBRARY_SORT_VIEW, row->subMenu)) return;
  // The host is told before the check states are set and the menu is tracked.
  NotifyHost(panel_event::kButtonMenuOpening);
  ApplySortViewStates(menu, room);
  TrackButtonMenu(menu, panel_cmd::kSortViewMenu);
}

void CLibrary_imp::ShowMediaAddMenu() {
  if (GetCurrentRoom() != kRoomMedia) return;
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_LIBRARY_SORT_VIEW, SORT_VIEW_SUBMENU_MEDIA_ADD)) return;
  NotifyHost(panel_event::kButtonMenuOpening);
  TrackButtonMenu(menu, panel_cmd::kMediaAddMenu);
}

void CLibrary_imp::ShowRoomMenu() {
  if (!GetDlgItem(panel_cmd::kRoomMenu)) return;
  const int room = GetCurrentRoom();
  // Only these four rooms have a room menu, and the room index itself selects the sub-menu.
  if (room != kRoomMedia && room != kRoomTitles && room != kRoomPiPObjects && room != kRoomParticles) return;
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_LIBRARY_ROOM, room)) return;
  NotifyHost(panel_event::kButtonMenuOpening);
  TrackButtonMenu(menu, panel_cmd::kRoomMenu);
}

void CLibrary_imp::ShowOnlineMenu() {
  if (!GetDlgItem(panel_cmd::kOnlineMenu)) return;
  // The network check comes first, so the message box appears even outside the media room.
  if (!IsNetworkAlive()) {
    AfxMessageBox(IDS_NETWORK_UNAVAILABLE, MB_OK);
    return;
  }
  if (GetCurrentRoom() != kRoomMedia) return;
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_ONLINE_DOWNLOAD, 0)) return;
  // Entries with no installed download dialog are removed. The first such lookup also installs the
  // dialogs, exactly once.
  for (UINT id : {kOnlinePhotoDownloadCommand, kOnlineAlbumDownloadCommand, kOnlineSoundDownloadCommand})
    if (!OnlineDownloadEntryShown(id)) menu.RemoveMenu(id, MF_BYCOMMAND);
  NotifyHost(panel_event::kButtonMenuOpening);
  TrackButtonMenu(menu, panel_cmd::kOnlineMenu);
}

// This menu opens at the mouse cursor, is not tied to any button and sends no opening event to the
// host.
void CLibrary_imp::ShowTemplateMenu() {
  CGMenu menu;
  if (!menu.LoadSubMenu(IDR_MENU_TITLE_TEMPLATE, 0)) return;
  CPoint cursor;
  GetCursorPos(&cursor);
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, this);
}
