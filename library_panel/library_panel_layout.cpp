// The panel's layout: the relayout of a new size, the host's move, the per-room
// button bar and its scroll buttons, the command-button enable rules and the
// folder manager beside the current room.

#include <algorithm>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/skin.h"
#include "library_frame/library_button_bar.h"
#include "library_frame/library_entity.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"

namespace {

// The host's popup panels, laid into the "SETTINGDIALOG" area.
constexpr UINT kPopupIds[] = {3772, 45, 46, 4878, 1278};
// A host page that each resize sizes to the whole client area, not to the settings area.
constexpr UINT kMusicPageId = 5395;
// The left edge MoveLibrary uses in place of the rooms' tag left edge.
constexpr int kMoveLibraryLeft = 200;
// Size of the safe rect that GetMinMaxSafeRect builds at the view's top-left corner.
constexpr int kSafeWidth = 385;
constexpr int kSafeHeight = 130;
// The PiP type value for which the edit button's tooltip names drawing edit.
constexpr int kPiPSubTypeDrawing = 10;
// The media room's view of one video's scenes (its other view lists files).
constexpr int kMediaSceneView = 2;

// The three helpers below do nothing for a null control.
void Show(CWnd* wnd, BOOL show) {
  if (wnd) wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd* wnd, BOOL enable) {
  if (wnd) wnd->EnableWindow(enable);
}

void Tip(CGButton* button, UINT stringId) {
  if (button) button->SetTooltip(LoadResString(stringId));
}

// The toolbar's command buttons in the skin's order, the first at the right edge.
constexpr UINT kToolbarButtons[] = {
    panel_cmd::kSortViewMenu,   panel_cmd::kMediaAddMenu,  panel_cmd::kDetectScenes,
    panel_cmd::kRoomMenu,       panel_cmd::kOnlineMenu,    panel_cmd::kOpenCommunityRoom,
    panel_cmd::kTemplateUpload, panel_cmd::kMoreTemplates, panel_cmd::kTemplateMoreInfo,
    panel_cmd::kPiPAction,      panel_cmd::kBackButton};
// A combo narrower than this is no use; it is hidden instead.
constexpr int kMinComboWidth = 60;

// Reads the window's own WS_VISIBLE style, so a control marked visible under a hidden parent still
// counts as shown.
bool Shown(const CWnd* wnd) { return wnd && (wnd->GetStyle() & WS_VISIBLE) != 0; }

}  // namespace

// Returns an empty rect when there is no layout.
CRect CLibrary_imp::RoomListRect() const {
  CRect rect;
  if (CTessellor* layout = GetLayout()) layout->GetRectTag(L"ROOMLIST", rect);
  return rect;
}

void CLibrary_imp::MoveRoomsTo(const CRect& rect, BOOL withCommunity) {
  for (int index : {kRoomMedia, kRoomColorBoards, kRoomEffects, kRoomTitles, kRoomTransitions,
                    kRoomPiPObjects, kRoomParticles}) {
    // The effects room moves only when wanted, and the community rooms only when asked, so
    // MoveLibrary leaves the community rooms where they are.
    if (index == kRoomEffects && !IsEffectRoomWanted()) continue;
    if (CVirtualRoom* room = RoomAt(index)) room->MoveRoom(&rect, TRUE, 0);
  }
  if (!withCommunity) return;
  for (int index : {kRoomCommunityA, kRoomCommunityB})
    if (CVirtualRoom* room = RoomAt(index)) room->MoveRoom(&rect, TRUE, 0);
}

void CLibrary_imp::OnPanelSize(int width, int height) {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  CRect view;
  // The layout is refreshed only when the parent view rect is found; the button bar and rooms are
  // laid out either way.
  if (GetParentViewRect(layout->GetViewTag(), CRect(0, 0, width, height), &view)) {
    SetConstParentRect(view);
    layout->RefreshLayout(view, TRUE);
  }
  LayOutButtonBar();

  CRect rooms = RoomListRect();
  if (m_pFolderMgr) {
    // Its skin places it in the panel's client area, as at its own resize.
    m_pFolderMgr->RefreshLayout(CRect(0, 0, width, height));
    CRect folders;
    m_pFolderMgr->GetWindowRect(&folders);
    ScreenToClient(&folders);
    // The folder manager keeps its skin position but runs down to the bottom of the panel.
    folders.bottom = height;
    m_pFolderMgr->MoveWindowPos(folders, TRUE);
    const int current = GetLibraryCurrentRoom();
    // With the current room's folder pane open, the rooms start at the folder manager's right
    // edge. The bounds check guards the m_rooms index.
    if (current >= 0 && current < kRoomCount && m_rooms[current].OPEN) rooms.left = folders.right;
  }
  MoveRoomsTo(rooms, TRUE);

  CRect settings;
  layout->GetRectTag(L"SETTINGDIALOG", settings);
  // Each host popup that is present is laid over the SETTINGDIALOG area and repainted.
  for (UINT id : kPopupIds) {
    if (CWnd* popup = GetDlgItem(static_cast<int>(id))) {
      popup->MoveWindow(settings, TRUE);
      popup->Invalidate();
    }
  }
  if (CWnd* music = GetDlgItem(static_cast<int>(kMusicPageId))) {
    music->MoveWindow(CRect(0, 0, width, height), TRUE);
    music->Invalidate();
  }
  Invalidate();
}

void CLibrary_imp::MoveLibrary(const RECT* rect) {
  // Needs both the media room and the folder manager, because the media room's current position
  // anchors the new rooms rect.
  if (!rect || !RoomAt(kRoomMedia) || !m_pFolderMgr) return;
  CTessellor* layout = GetLayout();
  if (!layout) return;
  SetConstParentRect(*rect);
  layout->RefreshLayout(*rect, TRUE);
  UpdateWndSize();
  CRect view;
  if (layout->GetViewRect(&view)) MoveWindow(view, TRUE);
  // The relayout put the toolbar back at the skin's slots.
  PlaceToolbar();
  const CRect tag = RoomListRect();

  CRect media;
  RoomAt(kRoomMedia)->GetWindowRect(&media);
  ScreenToClient(&media);
  // The width is the tag's right edge less kMoveLibraryLeft. Example: a tag with right 900 and
  // height 400, and the media room at (10, 50), gives rooms (10, 50, 710, 450).
  const CRect rooms(media.left, media.top, media.left + tag.right - kMoveLibraryLeft,
                    media.top + tag.Height());
  MoveRoomsTo(rooms, FALSE);
}

void CLibrary_imp::GetMinMaxSafeRect(RECT* minRect, RECT* maxRect) {
  // Computed once, while the rect is still empty; later calls reuse it even if the view has moved.
  if (m_rcSafe.IsRectEmpty()) {
    CRect view;
    GetViewRect(&view);
    m_rcSafe = CRect(view.left, view.top, view.left + kSafeWidth, view.top + kSafeHeight);
  }
  if (minRect) *minRect = m_rcSafe;
  // The max rect is always returned empty.
  if (maxRect) *maxRect = CRect();
}

void CLibrary_imp::MoveWindowPos(const RECT& rect, BOOL repaint) {
  CLibrary::MoveWindowPos(rect, repaint);
  LayOutButtonBar();
}

void CLibrary_imp::UpdateButtonBar(BOOL all) {
  ApplyButtonBar(all ? kButtonBarAll : GetLibraryCurrentRoom());
}

void CLibrary_imp::ApplyButtonBar(int type) {
  CWnd* required[] = {m_pMediaAddButton, m_pButton11187, m_pButton11188, m_pFilterCombo, m_pDownloadButton,
                      m_pTemplateButton, m_pSceneButton, m_pButton11173, m_pButton11174, m_pSortViewButton,
                      m_pFolderCombo,    m_pTitleCtrl,   m_pButton17005};
  // If any of these thirteen controls is missing, or there is no media room, nothing changes.
  for (CWnd* wnd : required)
    if (!wnd) return;
  if (!RoomAt(kRoomMedia)) return;

  // Every room-dependent control starts hidden, and the switch then shows what the room needs, so
  // a control not named in a case stays hidden.
  for (CWnd* wnd : {static_cast<CWnd*>(m_pMediaAddButton), static_cast<CWnd*>(m_pButton11187),
                    static_cast<CWnd*>(m_pButton11188), static_cast<CWnd*>(m_pFilterCombo),
                    static_cast<CWnd*>(m_pDownloadButton), static_cast<CWnd*>(m_pTemplateButton),
                    static_cast<CWnd*>(m_pSceneButton), static_cast<CWnd*>(m_pButton11173),
                    static_cast<CWnd*>(m_pButton11174), m_pTitleCtrl, static_cast<CWnd*>(m_pButton17005)})
    Show(wnd, FALSE);
  // Under a host's own page the folder combo and the sort menu would show and
  // act on the room hidden beneath it.
  const BOOL roomShown = type != kButtonBarAll || !IsPopupVisible();
  Show(m_pSortViewButton, roomShown);
  Show(m_pFolderCombo, roomShown);
  for (CWnd* wnd : {static_cast<CWnd*>(m_pButton11187), static_cast<CWnd*>(m_pSortViewButton),
                    static_cast<CWnd*>(m_pFilterCombo), static_cast<CWnd*>(m_pTemplateButton),
                    static_cast<CWnd*>(m_pFolderCombo), static_cast<CWnd*>(m_pButton17005)})
    Enable(wnd, TRUE);

  // Shows the five buttons that titles, PiP and particles share.
  auto showTemplateButtons = [this] {
    for (CWnd* wnd : {m_pButton11173, m_pButton11174, m_pTemplateButton, m_pButton11187, m_pButton11188})
      Show(wnd, TRUE);
  };
  switch (type) {
    case kRoomMedia:
      // While the folder combo is at entry 2, the media room keeps these controls hidden.
      if (m_pFolderCombo->GetCurSel() != 2) {
        for (CWnd* wnd : {static_cast<CWnd*>(m_pFilterCombo), static_cast<CWnd*>(m_pMediaAddButton),
                          static_cast<CWnd*>(m_pTemplateButton), static_cast<CWnd*>(m_pSceneButton)})
          Show(wnd, TRUE);
        Enable(m_pTemplateButton, TRUE);
        Show(m_pDownloadButton, TRUE);
      }
      break;
    // Colour boards show none of the media controls and also disable the filter combo and the
    // template button.
    case kRoomColorBoards:
      Enable(m_pFilterCombo, FALSE);
      Enable(m_pTemplateButton, FALSE);
      break;
    case kRoomTitles:
      showTemplateButtons();
      Tip(m_pButton11187, IDS_TIP_TITLE_MENU);
      Tip(m_pButton11188, IDS_TIP_TITLE_EDIT);
      Tip(m_pButton11174, IDS_TIP_TITLE_UPLOAD);
      Tip(m_pButton11173, IDS_TIP_TITLE_COMMUNITY);
      break;
    case kRoomPiPObjects: {
      Show(m_pButton17005, TRUE);
      showTemplateButtons();
      // The first selected item decides the edit tooltip: a PiP entity of the drawing type gets
      // the drawing text, and anything else gets the plain one.
      ENTITY* selected = nullptr;
      GetNextSelected(-1, &selected, kRoomCurrent);
      const auto* pip = dynamic_cast<PIPOBJECT_ENTITY*>(selected);
      Tip(m_pButton11187, IDS_TIP_PIP_CREATE);
      Tip(m_pButton11188,
          pip && pip->m_nPipType == kPiPSubTypeDrawing ? IDS_TIP_PIP_EDIT_DRAWING : IDS_TIP_PIP_EDIT);
      Tip(m_pButton11174, IDS_TIP_PIP_UPLOAD);
      Tip(m_pButton11173, IDS_TIP_PIP_COMMUNITY);
      Tip(m_pButton17005, IDS_TIP_PIP_DRAW);
      break;
    }
    case kRoomParticles:
      showTemplateButtons();
      Tip(m_pButton11187, IDS_TIP_PARTICLE_CREATE);
      Tip(m_pButton11188, IDS_TIP_PARTICLE_EDIT);
      Tip(m_pButton11174, IDS_TIP_PARTICLE_UPLOAD);
      Tip(m_pButton11173, IDS_TIP_PARTICLE_COMMUNITY);
      break;
    case kRoomCommunityA:
    case kRoomCommunityB:
      // Community pages show the title control in place of the folder combo and sort menu, and no
      // folder manager.
      Show(m_pFolderCombo, FALSE);
      Show(m_pSortViewButton, FALSE);
      Show(m_pTitleCtrl, TRUE);
      HideFolderManager();
      break;
    default:
      break;
  }
  const bool community = type == kRoomCommunityA || type == kRoomCommunityB;
  // The back button is shown for community rooms and hidden for any other single room. In
  // all-rooms mode it is left as it was.
  if (community || type != kButtonBarAll) Show(m_pBackButton, community);
  // Emptying the list stops PlaceToolbar from bringing back a combo hidden just above, since it
  // only revisits controls that are visible or on this list.
  m_toolbarNarrowHidden.clear();
  LayOutButtonBar();

  CVirtualRoom* room = RoomAt(type);
  // Community rooms hide and uncheck their folder button and never get the folder manager.
  if (community) {
    if (room) room->ShowFolderButton(SW_HIDE, BST_UNCHECKED);
    return;
  }
  if (type == kButtonBarAll) return;
  const int current = GetLibraryCurrentRoom();
  // The button's check follows the current room's open state, while the folder manager is placed
  // by the open state of type.
  const BOOL currentOpen = current >= 0 && current < kRoomCount && m_rooms[current].OPEN;
  if (room) room->ShowFolderButton(SW_SHOW, currentOpen ? BST_CHECKED : BST_UNCHECKED);
  if (type >= 0 && type < kRoomCount && m_rooms[type].OPEN) PlaceFolderManager(TRUE);
}

void CLibrary_imp::LayOutButtonBar() {
  if (!m_pButtonBar) return;
  CRect client;
  GetClientRect(&client);
  // The bar is fitted to the client height before the scroll buttons read what it can scroll to.
  m_pButtonBar->FitToHeight(client.bottom);
  // The bar shows every button whose slot fits; the one the host hides stays hidden.
  if (GetIBasicSetting()->GetSettingRecord().bHideRoomButton3771)
    if (CGRadioButton* button = RoomButton(panel_cmd::kHostRoomButton3)) button->ShowWindow(SW_HIDE);
  UpdateBarScrollButtons();
  PlaceToolbar();
}

void CLibrary_imp::PlaceToolbar() {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  // The skin's places from the right; the shown buttons take them in order, so
  // a hidden one leaves no gap.
  std::vector<CRect> places;
  // Places are gathered for every toolbar button that exists and has a tag, shown or not, and the
  // shown buttons take them in order. Example: with places p0 (rightmost), p1 and p2, the first
  // button hidden and the next two shown, those two go to p0 and p1.
  std::vector<CWnd*> shown;
  for (UINT id : kToolbarButtons) {
    TAG_INFO info;
    CWnd* button = GetCtrl(id);
    if (!button || !layout->QueryControl(id, &info)) continue;
    places.push_back(info.rect);
    if (Shown(button)) shown.push_back(button);
  }
  // If no button has a tag, the toolbar and the combos are left untouched.
  if (places.empty()) return;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    CRect now;
    shown[i]->GetWindowRect(&now);
    ScreenToClient(&now);
    if (now != places[i]) shown[i]->MoveWindow(places[i], TRUE);
  }

  // The left-hand controls end where the leftmost shown button begins, less
  // the gap the skin keeps between the two combos.
  TAG_INFO filter;
  TAG_INFO folders;
  if (!layout->QueryControl(panel_cmd::kFilterCombo, &filter) ||
      !layout->QueryControl(panel_cmd::kFolderCombo, &folders))
    return;
  // The gap is the skin's space between the two combos. It is reused between every fitted control
  // and before the limit.
  const int gap = folders.rect.left - filter.rect.right;
  // The limit is the left edge of the leftmost used place, or the right edge of the rightmost
  // place when no button shows, less the gap. Example: two buttons shown, places[1].left 460 and
  // gap 8 give 452.
  const int limit = (shown.empty() ? places.front().right : places[shown.size() - 1].left) - gap;
  int nextLeft = 0;
  // Each control starts at its tag's left edge or just after the previous control, and is cut at
  // limit. A combo narrower than kMinComboWidth is hidden and remembered. Example: with limit 120,
  // a filter tag of 10–150 becomes 10–120 (width 110, shown) and nextLeft becomes 128; a folder
  // tag of 160–300 then gives width −40 and is hidden.
  auto fit = [&](CWnd* wnd, UINT id, bool hideNarrow) {
    TAG_INFO info;
    if (!wnd || !layout->QueryControl(id, &info)) return;
    const auto hidden = std::find(m_toolbarNarrowHidden.begin(), m_toolbarNarrowHidden.end(), wnd);
    // Controls hidden by other code are skipped. Ones this function hid for narrowness are
    // retried, so widening the panel brings them back.
    if (!Shown(wnd) && hidden == m_toolbarNarrowHidden.end()) return;
    CRect rect = info.rect;
    rect.left = std::max<int>(rect.left, nextLeft);
    rect.right = std::min<int>(rect.left + info.rect.Width(), limit);
    const bool fits = !hideNarrow || rect.Width() >= kMinComboWidth;
    if (fits) {
      if (hidden != m_toolbarNarrowHidden.end()) m_toolbarNarrowHidden.erase(hidden);
      // Only the title can get here with right before left; it is clamped to zero width.
      rect.right = std::max<int>(rect.right, rect.left);
      CRect now;
      wnd->GetWindowRect(&now);
      ScreenToClient(&now);
      if (now != rect) wnd->MoveWindow(rect, TRUE);
      wnd->ShowWindow(SW_SHOW);
      nextLeft = rect.right + gap;
    } else {
      if (hidden == m_toolbarNarrowHidden.end()) m_toolbarNarrowHidden.push_back(wnd);
      wnd->ShowWindow(SW_HIDE);
    }
  };
  fit(m_pFilterCombo, panel_cmd::kFilterCombo, true);
  fit(m_pFolderCombo, panel_cmd::kFolderCombo, true);
  // The community pages' title: a text, clipped rather than hidden.
  nextLeft = 0;
  fit(m_pTitleCtrl, panel_cmd::kTitleCtrl, false);
}

void CLibrary_imp::UpdateBarScrollButtons() {
  if (!m_pButtonBar) return;
  const BOOL back = m_pButtonBar->CanScrollBack();
  const BOOL forward = m_pButtonBar->CanScrollForward();
  CWnd* backButton = GetCtrl(panel_cmd::kBarBack);
  CWnd* forwardButton = GetCtrl(panel_cmd::kBarForward);
  Enable(backButton, back);
  Enable(forwardButton, forward);
  // Both scroll buttons show when either direction is possible; each is enabled only for its own
  // direction.
  Show(backButton, back || forward);
  Show(forwardButton, back || forward);
}

void CLibrary_imp::OnBarScroll(BOOL forward) {
  if (!m_pButtonBar) return;
  if (forward)
    m_pButtonBar->ScrollForward();
  else
    m_pButtonBar->ScrollBack();
  UpdateBarScrollButtons();
}

BOOL CLibrary_imp::IsCommandEnabled(UINT id) {
  switch (id) {
    case panel_cmd::kDetectScenes:
    case panel_cmd::kDetectScenesMenu: {
      // One file video selected in the file view: a scene has no scenes of its own.
      ENTITY* selected = nullptr;
      // The selection must be exactly one entity that casts to VIDEOENTITY and has the media room
      // kind. Every other command id is enabled.
      return GetLibraryCurrentRoom() == kRoomMedia && MediaViewKind() != kMediaSceneView &&
                     GetSelectedCount(kRoomMedia) == 1 && GetNextSelected(-1, &selected, kRoomMedia) >= 0 &&
                     dynamic_cast<VIDEOENTITY*>(selected) && selected->m_nRoomKind == ROOM_KIND_MEDIA
                 ? TRUE
                 : FALSE;
    }
    default:
      return TRUE;
  }
}

void CLibrary_imp::ApplyEnableRules() {
  const int current = GetLibraryCurrentRoom();
  if (m_pSceneButton) m_pSceneButton->EnableWindow(IsCommandEnabled(panel_cmd::kDetectScenes));
  // The edit button starts disabled. Only titles, PiP or particles with exactly one selected item
  // enable it, and there the upload button follows whether a custom template is selected.
  if (m_pButton11188) m_pButton11188->EnableWindow(FALSE);
  if (current == kRoomTitles || current == kRoomPiPObjects || current == kRoomParticles) {
    if (m_pButton11174) m_pButton11174->EnableWindow(IsSelectedCustomTemplate(current) ? TRUE : FALSE);
    if (m_pButton11188) m_pButton11188->EnableWindow(GetSelectedCount(current) == 1);
  }
}

void CLibrary_imp::OnRoomFolderButton() {
  const int current = GetLibraryCurrentRoom();
  if (current < 0 || current >= kRoomCount) return;
  // Toggles the current room's pane. Media and colour boards share one open state, so toggling
  // either one sets both.
  const int open = m_rooms[current].OPEN ? 0 : 1;
  m_rooms[current].OPEN = open;
  if (current == kRoomMedia || current == kRoomColorBoards)
    m_rooms[current == kRoomMedia ? kRoomColorBoards : kRoomMedia].OPEN = open;
  PlaceFolderManager(open);
}

void CLibrary_imp::HideFolderManager() {
  if (!m_pFolderMgr) return;
  CRect folders;
  m_pFolderMgr->GetWindowRect(&folders);
  ScreenToClient(&folders);
  m_pFolderMgr->ShowWindow(SW_HIDE);
  CVirtualRoom* room = RoomAt(kRoomCurrent);
  if (!room) return;
  CRect rect;
  room->GetWindowRect(&rect);
  ScreenToClient(&rect);
  // The current room widens leftward to where the hidden folder manager began. It is hidden while
  // it moves and shown again afterwards.
  rect.left = folders.left;
  room->ShowWindow(SW_HIDE);
  room->MoveRoom(&rect, TRUE, 0);
  room->ShowWindow(SW_SHOW);
}
