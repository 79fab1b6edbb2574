// The panel's set-up, the room switch and the room buttons.

#include <algorithm>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/library_button_bar.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "library_panel/folder_files.h"
#include "library_panel/library_state_panel.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"

namespace {

// kMaxPath sizes the buffer for the application data path in Initialize; kWndHelperFlags is passed
// unchanged to RegisterWnd.
constexpr int kMaxPath = 260;
constexpr DWORD kWndHelperFlags = 0x04000000;

// Room buttons in the order of m_roomButtons.
constexpr std::array<UINT, 10> kRoomButtonIds = {
    panel_cmd::kRoomButtonMedia,       panel_cmd::kRoomButtonEffects, panel_cmd::kRoomButtonTitles,
    panel_cmd::kRoomButtonTransitions, panel_cmd::kHostRoomButton1,   panel_cmd::kHostRoomButton2,
    panel_cmd::kHostRoomButton3,       panel_cmd::kHostRoomButton4,   panel_cmd::kRoomButtonPiPObjects,
    panel_cmd::kRoomButtonParticles};
// The order in which they join the button bar.
constexpr std::array<UINT, 10> kButtonBarOrder = {
    panel_cmd::kRoomButtonMedia,     panel_cmd::kRoomButtonEffects, panel_cmd::kRoomButtonPiPObjects,
    panel_cmd::kRoomButtonParticles, panel_cmd::kRoomButtonTitles,  panel_cmd::kRoomButtonTransitions,
    panel_cmd::kHostRoomButton1,     panel_cmd::kHostRoomButton2,   panel_cmd::kHostRoomButton3,
    panel_cmd::kHostRoomButton4};
// The order in which UncheckRoomButtons unchecks them.
constexpr std::array<UINT, 10> kUncheckOrder = {
    panel_cmd::kRoomButtonMedia,       panel_cmd::kRoomButtonTitles,     panel_cmd::kRoomButtonEffects,
    panel_cmd::kRoomButtonTransitions, panel_cmd::kRoomButtonPiPObjects, panel_cmd::kHostRoomButton1,
    panel_cmd::kHostRoomButton2,       panel_cmd::kHostRoomButton3,      panel_cmd::kHostRoomButton4,
    panel_cmd::kRoomButtonParticles};

// These message numbers are matched in WindowProc.
constexpr UINT kMsgLinkCommunityItems = 2130;
constexpr UINT kMsgCommunityOffline = 2132;
// Room and folder messages of the folder files and folder choice.
constexpr UINT kMsgReloadFolders = 2104;
constexpr UINT kMsgRoomListLoaded = 2134;

// Child windows of the host's own panels, opened by the extra room buttons.
constexpr std::array<UINT, 5> kPopupIds = {45, 46, 3772, 4878, 1278};

// Library room buttons and their rooms (the media button is resolved at the click).
int RoomOfButton(UINT id) {
  // Host, back and reset buttons give -1, and OnCommand uses a result of 0 or more to send a click
  // to OnLibraryRoomButton. The media button always maps to kRoomMedia here.
  switch (id) {
    case panel_cmd::kRoomButtonMedia:
      return kRoomMedia;
    case panel_cmd::kRoomButtonEffects:
      return kRoomEffects;
    case panel_cmd::kRoomButtonTitles:
      return kRoomTitles;
    case panel_cmd::kRoomButtonTransitions:
      return kRoomTransitions;
    case panel_cmd::kRoomButtonPiPObjects:
      return kRoomPiPObjects;
    case panel_cmd::kRoomButtonParticles:
      return kRoomParticles;
    default:
      return -1;
  }
}

}  // namespace

// The slot comes from the id's position in kRoomButtonIds, so that array and m_roomButtons must
// stay in the same order. Unknown ids give nullptr, which SetRoomButtonCheck then ignores.
CGRadioButton* CLibrary_imp::RoomButton(UINT id) const {
  for (std::size_t i = 0; i < kRoomButtonIds.size(); ++i)
    if (kRoomButtonIds[i] == id) return m_roomButtons[i];
  return nullptr;
}

void CLibrary_imp::SetRoomButtonCheck(UINT id, int check) {
  if (CGRadioButton* button = RoomButton(id)) button->SetCheck(check);
}

BOOL CLibrary_imp::IsEffectRoomWanted() const {
  // The setting is read again on every call, so a change takes effect at the next room-button
  // check.
  return !GetIBasicSetting()->GetSettingRecord().bNoEffectRoom;
}

// The button bar must exist before this runs, since the room buttons are added to it here;
// Initialize creates the bar first.
void CLibrary_imp::LookUpControls() {
  m_pMediaAddButton = GetCtrl<CGButton>(panel_cmd::kMediaAddMenu);
  m_pSortViewButton = GetCtrl<CGButton>(panel_cmd::kSortViewMenu);
  m_pSceneButton = GetCtrl<CGButton>(panel_cmd::kDetectScenes);
  m_pTemplateButton = GetCtrl<CGButton>(panel_cmd::kRoomMenu);
  m_pDownloadButton = GetCtrl<CGButton>(panel_cmd::kOnlineMenu);
  for (std::size_t i = 0; i < kRoomButtonIds.size(); ++i)
    m_roomButtons[i] = GetCtrl<CGRadioButton>(kRoomButtonIds[i]);
  // Buttons join the bar in kButtonBarOrder, which differs from the slot order.
  for (UINT id : kButtonBarOrder) m_pButtonBar->AddButton(RoomButton(id), TRUE);

  m_pFilterCombo = GetCtrl<CGComboBox>(panel_cmd::kFilterCombo);
  m_pFolderCombo = GetCtrl<CGComboBox>(panel_cmd::kFolderCombo);
  m_pButton11173 = GetCtrl<CGButton>(panel_cmd::kOpenCommunityRoom);
  m_pButton11174 = GetCtrl<CGButton>(panel_cmd::kTemplateUpload);
  m_pButton11187 = GetCtrl<CGButton>(panel_cmd::kMoreTemplates);
  m_pButton11188 = GetCtrl<CGButton>(panel_cmd::kTemplateMoreInfo);
  m_pBackButton = GetCtrl<CGButton>(panel_cmd::kBackButton);
  m_pButton17005 = GetCtrl<CGButton>(panel_cmd::kPiPAction);
}

void CLibrary_imp::BuildTitleFont() {
  const CString face = LoadResString(IDS_BOLD_FONT_FACE);
  const int points = _wtoi(LoadResString(IDS_BOLD_FONT_POINTS));
  m_titleFont.DeleteObject();
  // Points become pixels at 96 per inch, and the negative value asks for character height: 9
  // points gives -(9*96)/72 = -12. Weight 700 is bold. The old font is deleted first so the call
  // can be repeated.
  m_titleFont.CreateFont(-(points * 96) / 72, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, face);
  m_pTitleCtrl = GetCtrl(panel_cmd::kTitleCtrl);
  // Only a CControlWnd title control receives the font.
  if (auto* title = dynamic_cast<CControlWnd*>(m_pTitleCtrl)) title->SetFont(m_titleFont, TRUE);
}

// Returns 0 when CreateRooms or CreateRoomWindows fails, and 1 otherwise. The button bar comes
// before the control lookup, and the rooms exist before the layout sizes, bitmaps and folder
// manager are set up.
int CLibrary_imp::Initialize() {
  m_pButtonBar = std::make_unique<LibraryButtonBar>(this);
  LookUpControls();
  BuildTitleFont();
  if (GetIBasicSetting()->GetSettingRecord().bHideRoomButton3771)
    if (CGRadioButton* button = RoomButton(panel_cmd::kHostRoomButton3)) button->ShowWindow(SW_HIDE);

  m_import.CreateProgressDialog(m_pLayoutMgr, this);

  CRect roomRect;
  if (CTessellor* layout = GetLayout()) layout->GetRectTag(L"ROOM", roomRect);
  if (!CreateRooms(roomRect)) return 0;

  if (CTessellor* layout = GetLayout()) {
    CRect rect;
    // A missing layout tag leaves the earlier size in place.
    if (layout->GetRectTag(L"IDC_LIBRARY_ICONVIEW_ICON_LARGE", rect))
      m_iconSize = CSize(rect.Width(), rect.Height());
    if (layout->GetRectTag(L"IDC_LIBRARY_REPORTVIEW_ICON", rect))
      m_reportIconSize = CSize(rect.Width(), rect.Height());
    layout->GetRectTag(L"IDC_LIBRARY_POSTER_LARGE", m_rcPoster);
    layout->GetRectTag(L"IDC_LIBRARY_MAXPOSTER", m_rcMaxPoster);
    CRect shift;
    if (layout->GetRectTag(L"IDC_LIBRARY_TOOLTIPS_SHIFT_RECT", shift)) m_pTips->SetShift(shift);
  }
  if (!CreateRoomWindows(roomRect)) return 0;
  LoadStripBitmaps();
  HandOutBitmaps();

  m_pFolderMgr = std::make_unique<CLibraryFolderMgr>(this, m_pLayoutMgr, roomRect);
  m_pFolderMgr->ShowWindow(SW_SHOW);

  wchar_t buffer[kMaxPath] = {};
  // Without an application data path, the data directory, the room folder files and the state file
  // are all skipped.
  if (WAGetApplicationDataPath(buffer, kMaxPath)) {
    CreateDir(CString(buffer) + LIBRARY_FOLDER_DATA_DIR);
    LoadRoomFolderFiles(m_rooms, buffer);
    ReadLibraryStateFile(buffer, {m_pColorBoardRoom.get(), m_pEffectRoom.get(), m_pTransitionRoom.get()});
  }

  // The media room is shown before the command rules, the filter combo and the closed folder
  // manager are set up, and the bar is laid out last.
  ShowRoom(kRoomMedia);
  ApplyEnableRules();
  RefillFilterCombo();
  PlaceFolderManager(FALSE);
  LayOutButtonBar();
  GetWndHelper()->RegisterWnd(this, kWndHelperFlags);
  return 1;
}

// Sets the folder button on the current room, shows or hides the manager, and then moves the
// room's left edge. With the manager spanning client x 0 to 200, the room starts at 200 when open
// and at 0 when closed, taking the space back. Without a manager nothing happens; without a room
// only the manager changes.
void CLibrary_imp::PlaceFolderManager(BOOL open) {
  if (!m_pFolderMgr) return;
  CVirtualRoom* room = RoomAt(RoomSlots::Current());
  if (room) room->ShowFolderButton(SW_SHOW, open ? BST_CHECKED : BST_UNCHECKED);
  CRect folders;
  m_pFolderMgr->GetWindowRect(&folders);
  ScreenToClient(&folders);
  // The media layout is used only when opening, and only for the media or colour-board room.
  if (open) m_pFolderMgr->SetMediaRoomLayout(RoomSlots::Current() == kRoomMedia || RoomSlots::Current() == kRoomColorBoards);
  m_pFolderMgr->ShowWindow(open ? SW_SHOW : SW_HIDE);
  if (!room) return;
  CRect rect;
  room->GetWindowRect(&rect);
  ScreenToClient(&rect);
  rect.left = open ? folders.right : folders.left;
  // Hidden while it moves, so the old and the new place never show together.
  const BOOL visible = room->IsWindowVisible();
  room->ShowWindow(SW_HIDE);
  room->MoveRoom(&rect, TRUE, 0);
  if (visible) room->ShowWindow(SW_SHOW);
}

int CLibrary_imp::ShowRoom(int room) {
  // The outgoing room's SelectRange runs with notify FALSE, so this step sends no event.
  SelectRange(-1, -1, FALSE, kRoomCurrent, FALSE);
  const int oldIndex = RoomSlots::Current();
  RoomSlots::SetCurrent(room);
  CheckCurrentRoomButton();

  // PrepareRoom runs only for an index inside the room range; RoomAt then decides whether there is
  // a window to focus.
  if (room >= 0 && room < kRoomCount) PrepareRoom(room, oldIndex);
  CVirtualRoom* shown = RoomAt(room);
  if (shown) shown->SetFocus();
  // Media and colour boards share one folder manager state, so moving between them neither saves
  // nor loads folders.
  const bool withinMedia = (room == kRoomMedia || room == kRoomColorBoards) &&
                           (oldIndex == kRoomMedia || oldIndex == kRoomColorBoards);
  if (!withinMedia && room != oldIndex) {
    m_folders.SaveFolderManagerState(oldIndex);
    m_folders.LoadRoomFolders(room);
    // A saved colour-board choice of the media room made index 1 current.
    if (RoomSlots::Current() != room) shown = RoomAt(RoomSlots::Current());
  }

  if (shown && room >= 0 && room < kRoomCount) {
    // Each room's OPEN value decides whether the folder manager is placed open; the PiP and
    // particle rooms also reload their items.
    PlaceFolderManager(m_rooms[room].OPEN == 1);
    if (room == kRoomPiPObjects || room == kRoomParticles) shown->RefreshItems();
  }
  if (room >= 0 && room < kRoomCount) {
    m_folders.RecountFolders();
    // The room now current: a saved colour-board choice made it index 1.
    ApplyButtonBar(RoomSlots::Current());
  }
  // Every room is hidden first, so only the shown room is left visible.
  for (const LibraryRoomSlot& slot : m_rooms)
    if (slot.room) slot.room->ShowWindow(SW_HIDE);
  if (shown) shown->ShowWindow(SW_SHOW);

  m_pTips->Hide();
  RefillFilterCombo();
  // The first item is picked before the check, so the host hears the
  // selection the room ends with, not the empty one between.
  m_folders.SelectFirstItem(shown);
  // With no earlier room the check is skipped, and the snapshot and item count stay as they were.
  if (oldIndex != kRoomNone) CheckSelectionChange(TRUE, FALSE);
  if (shown) shown->OnRoomShown();
  Invalidate(TRUE);
  return oldIndex;
}

int CLibrary_imp::GetCurrentRoom() { return RoomSlots::Current(); }

// Input is blocked while the buttons and host are reset. The result is what EnableWindow(TRUE)
// returns, which is nonzero when the window was still disabled at that point.
int CLibrary_imp::ResetView() {
  EnableWindow(FALSE);
  UncheckRoomButtons();
  ResetRoomButtons();
  PreAction(18);
  NotifyHost(panel_event::kResetView);
  return EnableWindow(TRUE);
}

void CLibrary_imp::UncheckRoomButtons() {
  for (UINT id : kUncheckOrder) SetRoomButtonCheck(id, BST_UNCHECKED);
}

// Each of CheckButtonA to CheckButtonD clears all room buttons and then checks one host button: A
// the third, B the first, C the second and D the fourth.
void CLibrary_imp::CheckButtonA() {
  UncheckRoomButtons();
  SetRoomButtonCheck(panel_cmd::kHostRoomButton3, BST_CHECKED);
}

void CLibrary_imp::CheckButtonB() {
  UncheckRoomButtons();
  SetRoomButtonCheck(panel_cmd::kHostRoomButton1, BST_CHECKED);
}

void CLibrary_imp::CheckButtonC() {
  UncheckRoomButtons();
  SetRoomButtonCheck(panel_cmd::kHostRoomButton2, BST_CHECKED);
}

void CLibrary_imp::CheckButtonD() {
  UncheckRoomButtons();
  SetRoomButtonCheck(panel_cmd::kHostRoomButton4, BST_CHECKED);
}

void CLibrary_imp::ResetRoomButtons() {
  // The six reset events always go to the host in this order, and then the tips are hidden.
  for (UINT code :
       {panel_event::kRoomButtonsReset, panel_event::kRoomButtonsReset2, panel_event::kRoomButtonsReset3,
        panel_event::kRoomButtonsReset4, panel_event::kRoomButtonsReset5, panel_event::kRoomButtonsReset6})
    NotifyHost(code);
  m_pTips->Hide();
}

// Media and colour boards share the media button, titles and community B share the titles button,
// and effects gets its button only when the effect room is wanted. Any other room leaves every
// button as it was.
void CLibrary_imp::CheckCurrentRoomButton() {
  UINT id = 0;
  switch (RoomSlots::Current()) {
    case kRoomMedia:
    case kRoomColorBoards:
      id = panel_cmd::kRoomButtonMedia;
      break;
    case kRoomEffects:
      if (IsEffectRoomWanted()) id = panel_cmd::kRoomButtonEffects;
      break;
    case kRoomTitles:
    case kRoomCommunityB:
      id = panel_cmd::kRoomButtonTitles;
      break;
    case kRoomTransitions:
      id = panel_cmd::kRoomButtonTransitions;
      break;
    case kRoomPiPObjects:
      id = panel_cmd::kRoomButtonPiPObjects;
      break;
    case kRoomParticles:
      id = panel_cmd::kRoomButtonParticles;
      break;
    default:
      break;
  }
  if (!id) return;
  // The buttons are one radio group: checking one clears the others.
  for (UINT other : kRoomButtonIds) SetRoomButtonCheck(other, other == id ? BST_CHECKED : BST_UNCHECKED);
}

void CLibrary_imp::EnableRoomButtons(BOOL enable) {
  for (CGRadioButton* button : m_roomButtons)
    if (button) button->EnableWindow(enable);
}

BOOL CLibrary_imp::IsPopupVisible() { return GetVisiblePopupId() != 0; }

// Gives the first visible popup in kPopupIds order, or 0 when none is visible.
int CLibrary_imp::GetVisiblePopupId() {
  for (UINT id : kPopupIds) {
    CWnd* popup = GetDlgItem(static_cast<int>(id));
    if (popup && popup->IsWindowVisible()) return static_cast<int>(id);
  }
  return 0;
}

void CLibrary_imp::OnLibraryRoomButton(UINT id) {
  int index = RoomOfButton(id);
  // Keeps the unmapped room for the already-current test. The media button with a nonzero media
  // room type while colour boards are current compares kRoomMedia with kRoomColorBoards, so colour
  // boards are shown again.
  const int currentTest = index;
  if (id == panel_cmd::kRoomButtonMedia && MediaGetRoomType() != 0) index = kRoomColorBoards;
  // Clicking the current room's button does nothing unless a host popup is visible; in that case
  // the room is shown again.
  if (RoomSlots::Current() == currentTest && !IsPopupVisible()) return;
  PreAction(1);
  ShowRoom(index);
  // Checked again because loading folders inside ShowRoom can change the current room.
  CheckCurrentRoomButton();
  ResetRoomButtons();
  NotifyHost(panel_event::kRoomChanged);
}

// Does nothing when the id is unknown or the button's popup is already visible; the reset button
// has no popup test. Input is disabled for the steps, and every path that runs ends with
// kRoomChanged.
void CLibrary_imp::OnHostPanelButton(UINT id) {
  struct HostPanelSteps {
    UINT button;
    UINT popup;  // 0: no test
  };
  static constexpr HostPanelSteps kPanels[] = {{panel_cmd::kHostRoomButton1, 45},
                                                {panel_cmd::kHostRoomButton2, 46},
                                                {panel_cmd::kHostRoomButton3, 3772},
                                                {panel_cmd::kHostRoomButton4, 4878},
                                                {panel_cmd::kResetViewButton, 0}};
  const auto* panel =
      std::find_if(std::begin(kPanels), std::end(kPanels), [id](const auto& p) { return p.button == id; });
  if (panel == std::end(kPanels)) return;
  if (panel->popup) {
    CWnd* popup = GetDlgItem(static_cast<int>(panel->popup));
    if (popup && popup->IsWindowVisible()) return;
  }
  EnableWindow(FALSE);
  switch (id) {
    case panel_cmd::kHostRoomButton1:
    case panel_cmd::kHostRoomButton2:
      ResetRoomButtons();
      SetRoomButtonCheck(id, BST_CHECKED);
      PreAction(id == panel_cmd::kHostRoomButton1 ? 15 : 16);
      NotifyHost(id == panel_cmd::kHostRoomButton1 ? panel_event::kHostRoom1 : panel_event::kHostRoom2);
      break;
    // The third host button is checked before kHostPageOpening, while the fourth is checked after
    // it; each keeps its own order.
    case panel_cmd::kHostRoomButton3:
      SetRoomButtonCheck(panel_cmd::kHostRoomButton3, BST_CHECKED);
      NotifyHost(panel_event::kHostPageOpening);
      ResetRoomButtons();
      PreAction(17);
      NotifyHost(panel_event::kHostRoom3);
      NotifyHost(panel_event::kHostPageShown);
      break;
    case panel_cmd::kHostRoomButton4:
      NotifyHost(panel_event::kHostPageOpening);
      SetRoomButtonCheck(panel_cmd::kHostRoomButton4, BST_CHECKED);
      ResetRoomButtons();
      PreAction(19);
      NotifyHost(panel_event::kHostRoom4);
      NotifyHost(panel_event::kHostPageShown);
      break;
    default:  // panel_cmd::kResetViewButton
      ResetRoomButtons();
      PreAction(17);
      NotifyHost(panel_event::kResetView);
      break;
  }
  EnableWindow(TRUE);
  NotifyHost(panel_event::kRoomChanged);
}

// Returns to the first of titles, PiP or particles whose button is checked; with none checked
// nothing happens.
void CLibrary_imp::OnBackButton() {
  for (UINT id :
       {panel_cmd::kRoomButtonTitles, panel_cmd::kRoomButtonPiPObjects, panel_cmd::kRoomButtonParticles}) {
    CGRadioButton* button = RoomButton(id);
    if (button && button->GetCheck() == BST_CHECKED) {
      OnLibraryRoomButton(id);
      return;
    }
  }
}

void CLibrary_imp::OnCommunityOffline(CWnd* page) {
  // Only the community page that is currently shown reacts; messages from a hidden page are
  // ignored.
  const bool current = (page && page == RoomAt(kRoomCommunityA) && RoomSlots::Current() == kRoomCommunityA) ||
                       (page && page == RoomAt(kRoomCommunityB) && RoomSlots::Current() == kRoomCommunityB);
  if (!current) return;
  AfxMessageBox(IDS_COMMUNITY_PAGE_OFFLINE, MB_OK);
  // Community B checks the titles button, so going back from it returns to the titles room.
  OnBackButton();
}

BOOL CLibrary_imp::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Room, host and back buttons react only to clicks, while bar scrolling and hiding the folder
  // manager react to any notification code.
  if (code == BN_CLICKED) {
    if (RoomOfButton(id) >= 0) {
      OnLibraryRoomButton(id);
      return TRUE;
    }
    if (id == panel_cmd::kHostRoomButton1 || id == panel_cmd::kHostRoomButton2 || id == panel_cmd::kHostRoomButton3 ||
        id == panel_cmd::kHostRoomButton4 || id == panel_cmd::kResetViewButton) {
      OnHostPanelButton(id);
      return TRUE;
    }
    if (id == panel_cmd::kBackButton) {
      OnBackButton();
      return TRUE;
    }
  }
  if (id == panel_cmd::kBarBack || id == panel_cmd::kBarForward) {
    OnBarScroll(id == panel_cmd::kBarForward);
    return TRUE;
  }
  if (id == panel_cmd::kHideFolderManager) {
    HideFolderManager();
    return TRUE;
  }
  if (id == panel_cmd::kFolderCombo && code == CBN_SELCHANGE) {
    m_folders.OnFolderComboChanged();
    return TRUE;
  }
  if (id == panel_cmd::kFilterCombo && code == CBN_SELCHANGE) {
    OnFilterComboChanged();
    return TRUE;
  }
  // Anything not handled here is passed to RouteCommand, and only then to the base class.
  if (RouteCommand(id, code)) return TRUE;
  return CLibrary::OnCommand(wParam, lParam);
}

LRESULT CLibrary_imp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The folder manager gets the first chance at every message, and when it handles one its result
  // is returned unchanged.
  if (LRESULT result = 0; m_folders.OnFolderManagerMessage(message, lParam, &result)) return result;
  switch (message) {
    case WM_SIZE:
      OnPanelSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ROOM_FOLDER_BUTTON:
      OnRoomFolderButton();
      return 0;
    case WM_ROOM_HOVER_DUE:
      return m_pTips->OnHoverDue();
    case WM_ROOM_HOVER_CANCELLED:
      m_pTips->Hide();
      return 0;
    case WM_ROOM_MOUSE_LEFT:
      return m_pTips->OnMouseLeft(lParam);
    case WM_PV_TEMPLATE_INFO_READY:
      return m_pTips->OnTemplateInfoArrived();
    case kMsgLinkCommunityItems:
      return m_community.LinkCommunityItems();
    case WM_TIMER:
      // Only the tips timer is handled here; other timers take the normal routing.
      if (wParam == CRoomTips::kTimerId) {
        m_pTips->OnTimer();
        return 0;
      }
      return RouteOrDefault(message, wParam, lParam);
    case kMsgPreAction:
      return OnPreAction(wParam, lParam);
    case WM_ROOM_ALWAYS_NOTIFY:
      CheckSelectionChange(TRUE, FALSE);
      return 0;
    case WM_ROOM_SELECTION_CHANGED:
      return OnRoomSelectionChanged(static_cast<UINT>(wParam));
    case kMsgCommunityOffline:
      OnCommunityOffline(reinterpret_cast<CWnd*>(lParam));
      return 0;
    case WM_FOLDER_SELECT:
      m_folders.OnFolderChosen(static_cast<int>(lParam));
      return 0;
    case kMsgReloadFolders:
      m_folders.LoadRoomFolders(RoomSlots::Current());
      return 0;
    case WM_FOLDER_RADIO3:
      m_folders.ShowBackgroundsFolder();
      return 0;
    case kMsgRoomListLoaded:
      m_folders.OnRoomLoaded(static_cast<UINT>(wParam));
      return 0;
    case panel_msg::kFolderClicked:
      m_folders.OnFolderClicked(static_cast<int>(lParam));
      return 0;
    default:
      return RouteOrDefault(message, wParam, lParam);
  }
}

LRESULT CLibrary_imp::RouteOrDefault(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The base window procedure runs only when RouteMessage leaves the message unhandled.
  if (RouteMessage(message, wParam, lParam, &result)) return result;
  return CLibrary::WindowProc(message, wParam, lParam);
}
