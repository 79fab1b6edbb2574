/*
 * Builds the music page: a skinned dialog with a style combo, a duration edit, a song list and a
 * composer room, and forwards the host's queries to the room. The catalogue of styles and songs is
 * read from the engine on a background job. While it runs, the main window is disabled, a timer
 * feeds the progress dialog, and the room is not refilled. When the read ends, OnCatalogueRead
 * fills the combo and the song list, selects the first song and sets the room's title index.
 * Choosing a style rereads the songs at once, and a new song row stops playback and refills the
 * room.
 */
#include "rooms/music/sonavel_page.h"

#include <algorithm>
#include <set>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_combo.h"
#include "host_sdk/ui/controls_edit.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/music/sonavel_page_imp.h"

namespace {

constexpr wchar_t kSkinFile[] = L"skin_SonavelPage.xml";
constexpr wchar_t kProgressSkin[] = L"skin_ProgressDlgEx_edit.xml";
constexpr UINT kMsgShowPage = 10538;
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kDisabledText = RGB(0xD6, 0xD6, 0xD6);

// The engine hands names back whole; the page keeps what a name field holds.
CString FitName(const CString& name) { return name.Left(CSonavelPage_imp::kNameCapacity - 1); }

}  // namespace

CSonavelPage::CSonavelPage(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CGBaseDlg(parent, kTemplateId, layout, kSkinFile, rect) {}

CSonavelPage::~CSonavelPage() = default;

// ---------------------------------------------------------------------------

CSonavelPage_imp::CSonavelPage_imp(CWnd* parent, CTessellor* layout, const RECT& rect)
    : CSonavelPage(parent, layout, rect),
      m_pCreateLayout(layout),
      m_rcCreate(rect),
      m_regDuration(HKEY_CURRENT_USER, QNV_REG_PATH(), L"HarmovelDuration") {
  // Parented to the main window and shown without a cancel button, so a catalogue read cannot be
  // stopped from the dialog.
  m_pProgress = std::make_unique<CGProgressDlg>(layout, kProgressSkin, GetIBasicSetting()->GetMainWnd(),
                                                LoadResString(IDS_MUSIC_PROGRESS_TITLE));
  m_pProgress->ShowCancelBtn(FALSE);
}

// DestroyWindow stops the job before the progress dialog it updates is released.
CSonavelPage_imp::~CSonavelPage_imp() {
  DestroyWindow();
  m_pProgress.reset();
}

// Every frame/seconds conversion below guards against a zero or negative value from here.
std::int64_t CSonavelPage_imp::FramesPerSecond() { return GetOneSecondFrameCount(); }

// A second call while the window exists returns TRUE. On success OnInitDialog is run here by hand;
// it builds the room and the song list and starts the first catalogue read.
BOOL CSonavelPage_imp::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return TRUE;
  if (!CreateSkinned(m_pCreateLayout, kSkinFile, parent, templateId, m_rcCreate,
                     WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS))
    return FALSE;
  return OnInitDialog();
}

BOOL CSonavelPage_imp::OnInitDialog() {
  CGBaseDlg::OnInitDialog();
  SetDlgCtrlID(static_cast<int>(kTemplateId));
  m_pStyleCombo = GetCtrl<CGComboBox>(IDC_STYLE);
  if (m_pStyleCombo) m_pStyleCombo->ResetContent();
  m_pDurationEdit = GetCtrl<CGSpinTimeEdit>(IDC_DURATION);

  // Each caption control gets its resource text and the page's white/grey text colours.
  static constexpr std::pair<UINT, UINT> kCaptions[] = {{3935, IDS_MUSIC_CAPTION_STYLE},
                                                        {3936, IDS_MUSIC_CAPTION_DURATION},
                                                        {3937, IDS_MUSIC_CAPTION_SONGS},
                                                        {3938, IDS_MUSIC_CAPTION_VARIATIONS}};
  for (const auto& [control, text] : kCaptions)
    if (auto* caption = GetCtrl<CGStatic>(control)) {
      caption->SetWindowTextW(LoadResString(text).GetString());
      caption->SetTextColor(kWhite, 0, 0, kDisabledText);
    }
  m_pCatalogueButton = GetCtrl<CGButton>(IDC_CATALOGUE);
  if (m_pCatalogueButton) {
    m_pCatalogueButton->SetTextColor(CGButton::Colors{kWhite, kWhite, kWhite, kDisabledText},
                                     CGButton::Colors{0, 0, 0, kDisabledText});
    m_pCatalogueButton->SetWindowTextW(LoadResString(IDS_MUSIC_COMPOSER).GetString());
  }

  LOGFONTW font;
  font.lfHeight = PointsToLogicalHeight(_wtoi(LoadResString(IDS_BOLD_FONT_POINTS).GetString()));
  font.lfWeight = FW_BOLD;
  font.lfCharSet = DEFAULT_CHARSET;
  // The face name is cut to fit lfFaceName.
  const CString face = LoadResString(IDS_BOLD_FONT_FACE).Left(LF_FACESIZE - 1);
  std::copy_n(face.GetString(), face.GetLength(), font.lfFaceName);
  m_boldFont.CreateFontIndirect(&font);
  if (auto* heading = GetCtrl<CGStatic>(IDC_HEADING)) {
    heading->SetFont(static_cast<HFONT>(m_boldFont.GetSafeHandle()));
    heading->SetTextColor(kWhite, 0, 0, kDisabledText);
    heading->SetWindowTextW(LoadResString(IDS_MUSIC_HEADING).GetString());
  }

  if (CTessellor* layout = GetLayout()) {
    static constexpr const wchar_t* kStripTags[] = {L"ROOM_STRIPBITMAP_SHADOW16_9", L"ROOM_STRIPBITMAP_SHADOW4_3",
                                                    L"ROOM_STRIPBITMAP_BASE", L"ROOM_STRIPBITMAP_SHINE",
                                                    L"ROOM_STRIPBITMAP_SELECT"};
    // Indices follow kStripTags; SetStripBitmaps later takes them as base, shine, select, 4:3 and
    // 16:9.
    for (int i = 0; i < 5; ++i) m_hStrips[i] = layout->LoadImageTag(kStripTags[i]);
    m_hBackground = layout->LoadImageTag(L"ROOM_BK");
  }
  CreateComposerRoom();
  GetWndHelper()->RegisterWnd(this, kWndHelperFlags);
  m_bRegistered = true;
  return TRUE;
}

// Reads item metrics and the room rect from the layout and makes the room; on failure the room is
// dropped, so every later m_pRoom test fails. On success the duration is applied, the room filled
// and placed, the song list built and the catalogue read started.
void CSonavelPage_imp::CreateComposerRoom() {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  CRect icon, reportIcon, poster, roomRect;
  layout->GetRectTag(L"IDC_LIBRARY_ICONVIEW_ICON", icon);
  layout->GetRectTag(L"IDC_LIBRARY_REPORTVIEW_ICON", reportIcon);
  layout->GetRectTag(L"IDC_LIBRARY_POSTER", poster);
  layout->GetRectTag(L"LISTCTRL_VARIATION", roomRect);

  m_pRoom = std::make_unique<CHarmovel>(this, m_pCreateLayout, &roomRect, CHarmovel::kRoomId);
  // Run before the room's Create, so the edit holds the stored duration by the first
  // ApplyDuration.
  InitDurationEdit();
  m_pRoom->SetItemMetrics(icon.Width(), icon.Height(), reportIcon.Width(), reportIcon.Height(), poster,
                          CRect(0, 0, 0, 0));
  if (!m_pRoom->Create(roomRect, this, layout)) {
    ddumpf("music page: the composer room could not be made");
    m_pRoom->DestroyWindow();
    m_pRoom.reset();
    return;
  }
  m_pRoom->SetRoomBackground(m_hBackground);
  m_pRoom->SetStripBitmaps(m_hStrips[2], m_hStrips[3], m_hStrips[4], m_hStrips[1], m_hStrips[0]);
  DragAcceptFiles(m_pRoom->GetSafeHwnd(), FALSE);
  ApplyDuration();
  // No job runs yet at this point, so the room fills at once.
  RefillRoom();
  m_pRoom->MoveRoom(&roomRect, TRUE, 0);
  CreateSongList();
  StartRefresh();
  // Applied again once the list is set up; ApplyDuration does nothing when the room already holds
  // the edit's value.
  ApplyDuration();
}

// The control takes the LISTCTRL_SONG rect; its inner list is narrowed by the MCTSCROLLBAR tag's
// width and the bar fills the strip on the right. A 300-wide rect with a 16-wide bar gives a
// 284-wide list and a bar at x 284.
void CSonavelPage_imp::CreateSongList() {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  auto list = std::make_unique<CHarmovelTitleListCtrl>();
  TAG_INFO bar;
  layout->QueryTag(L"MCTSCROLLBAR", &bar);
  CRect rect;
  layout->GetRectTag(L"LISTCTRL_SONG", rect);
  if (!list->Create(rect, this, IDC_HARMOVEL_SONG_LIST)) return;
  const int barWidth = bar.rect.Width();
  list->CreateList(CRect(0, 0, rect.Width() - barWidth, rect.Height() + 1));
  list->SetTextColor(kWhite);
  HBITMAP images[4] = {};
  // At most four pictures are loaded; missing ones stay null.
  for (int i = 0; i < 4 && i < static_cast<int>(bar.images.size()); ++i)
    layout->LoadImageW(bar.images[static_cast<std::size_t>(i)].GetString(), &images[i]);
  list->CreateScrollBar(bar, images, rect.Width() - barWidth, 0);
  // The list's background is rebuilt from the page's ROOM_BK picture.
  list->SetBackground(m_hBackground);
  list->ShowWindow(SW_SHOW);
  // A failed Create returns early and frees the control, so m_pSongList stays null.
  m_pSongList = std::move(list);
}

// Stops the job first, since its completion touches the combo, the room and the list. Every child
// pointer is then cleared, so the page's methods become no-ops. Returns FALSE when the window is
// already gone.
BOOL CSonavelPage_imp::DestroyWindow() {
  StopRefresh();
  m_songRows.clear();
  if (m_pRoom) {
    m_pRoom->DestroyWindow();
    m_pRoom.reset();
  }
  if (m_pSongList) {
    m_pSongList->DestroyWindow();
    m_pSongList.reset();
  }
  if (m_bRegistered) {
    GetWndHelper()->UnregisterWnd(this);
    m_bRegistered = false;
  }
  m_pStyleCombo = nullptr;
  m_pDurationEdit = nullptr;
  m_pCatalogueButton = nullptr;
  if (!m_hWnd) return FALSE;
  return CSonavelPage::DestroyWindow();
}

// ---------------------------------------------------------------------------
// The host's operations

void CSonavelPage_imp::ShowPage(int show) {
  // Needs the duration edit. Showing loads the stored seconds, or kDefaultSeconds, into the edit
  // and applies them; hiding saves the edit's frames as seconds, so 900 frames at 30 fps store
  // 30.0.
  if (!m_pDurationEdit) return;
  const std::int64_t fps = FramesPerSecond();
  if (show) {
    MelodrithHelper::Inst()->InitCaller();
    const float seconds = m_regDuration.Load() ? static_cast<float>(static_cast<double>(m_regDuration))
                                               : kDefaultSeconds;
    if (fps > 0) m_pDurationEdit->SetTotalFrameNum(static_cast<std::int64_t>(static_cast<float>(fps) * seconds));
    ApplyDuration();
  } else if (fps > 0) {
    m_regDuration = static_cast<double>(m_pDurationEdit->GetTotalFrameNum()) / static_cast<double>(fps);
  }
  if (show == IsWindowVisible()) return;
  SendMessage(kMsgShowPage, 4, 0);
  if (show) {
    ShowWindow(SW_SHOW);
  } else {
    // Hiding clears the room's selection first.
    if (m_pRoom) m_pRoom->ClearAllSelection();
    ShowWindow(SW_HIDE);
  }
}

CString CSonavelPage_imp::GetText() { return m_strText; }

// These forwards give 0, or -1 for indices, when the room was never made.
int CSonavelPage_imp::GetItemCount() { return m_pRoom ? m_pRoom->GetItemCount(FALSE) : 0; }

int CSonavelPage_imp::GetSelectedCount() { return m_pRoom ? m_pRoom->GetSelectedCount() : 0; }

int CSonavelPage_imp::GetNextSelected(int start, ENTITY** entity) {
  return m_pRoom ? m_pRoom->GetNextSelected(start, entity) : -1;
}

int CSonavelPage_imp::GetEntityAt(int index, ENTITY** entity) {
  return m_pRoom ? m_pRoom->GetEntity(index, entity, TRUE) : 0;
}

int CSonavelPage_imp::GetHotItem() { return m_pRoom ? m_pRoom->GetHotItem() : -1; }

HBITMAP CSonavelPage_imp::DrawItem(int index, POINT* offset) {
  return m_pRoom ? m_pRoom->DrawItem(index, offset) : nullptr;
}

int CSonavelPage_imp::SelectRange(int first, int last, int keep) {
  return m_pRoom ? m_pRoom->SelectRange(first, last, keep) : 0;
}

void CSonavelPage_imp::SetMenuCommandFlag(int flag) {
  if (m_pRoom) m_pRoom->SetMenuCommandFlag(flag);
}

// Sends WM_NOTIFY synchronously to the main window with the page's id in wParam and idFrom; the
// header is on the stack and is valid only during the send.
void CSonavelPage_imp::NotifyHost(UINT code) {
  CWnd* host = GetIBasicSetting()->GetMainWnd();
  if (!host || !host->GetSafeHwnd()) return;
  NMHDR header;
  header.hwndFrom = m_hWnd;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  header.code = code;
  host->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

// ---------------------------------------------------------------------------
// Layout

void CSonavelPage_imp::PlaceChildren(int extraHeight) {
  CTessellor* layout = GetLayout();
  if (!layout) return;
  if (m_pSongList) {
    TAG_INFO bar;
    layout->QueryTag(L"MCTSCROLLBAR", &bar);
    CRect rect;
    layout->GetRectTag(L"LISTCTRL_SONG", rect);
    m_pSongList->MoveWindow(&rect, TRUE);
    // The bar covers the list's right strip, bar.rect.Width() wide; extraHeight lengthens the bar,
    // 1 from MoveToRect and 0 from OnSize.
    m_pSongList->Layout(bar, rect.Width() - bar.rect.Width(), 0, rect.Width(), rect.Height() + extraHeight);
  }
  if (m_pRoom) {
    CRect rect;
    layout->GetRectTag(L"LISTCTRL_VARIATION", rect);
    m_pRoom->MoveRoom(&rect, TRUE, 0);
  }
}

void CSonavelPage_imp::OnSize() {
  CTessellor* layout = GetLayout();
  // m_bInSize blocks re-entry while the layout is refreshed and children move.
  if (!layout || !m_hWnd || m_bInSize) return;
  m_bInSize = true;
  CRect client;
  GetClientRect(&client);
  CRect parentView;
  if (GetParentViewRect(layout->GetViewTag().GetString(), client, &parentView)) {
    SetConstParentRect(parentView);
    layout->RefreshLayout(parentView, TRUE);
    PlaceChildren(0);
    PlaceCloseButton();
  }
  m_bInSize = false;
}

void CSonavelPage_imp::MoveToRect(const RECT& parentRect) {
  CTessellor* layout = GetLayout();
  if (!m_hWnd || !layout) return;
  // The guard is held while the page itself moves, so the WM_SIZE from MoveWindow does not rerun
  // OnSize; children are then placed once.
  m_bInSize = true;
  SetConstParentRect(parentRect);
  layout->RefreshLayout(parentRect, TRUE);
  UpdateWndSize();
  CRect view;
  if (layout->GetViewRect(&view)) MoveWindow(&view, TRUE);
  m_bInSize = false;
  PlaceChildren(1);
  PlaceCloseButton();
}

void CSonavelPage_imp::MoveWindowPos(const RECT& rect, BOOL repaint) {
  CSonavelPage::MoveWindowPos(rect, repaint);
  PlaceCloseButton();
}

// Does nothing unless both the button and the tag exist; a 600-wide page with a tag left of -40
// puts the button at x 560.
void CSonavelPage_imp::PlaceCloseButton() {
  CWnd* button = GetCtrl(IDC_CLOSE);
  CTessellor* layout = GetLayout();
  CRect tag;
  if (!button || !layout || !layout->HasTag(L"IDC_LIBRARY_CLOSE_HARMOVEL") ||
      !layout->GetRectTag(L"IDC_LIBRARY_CLOSE_HARMOVEL", tag))
    return;
  CRect client;
  GetClientRect(&client);
  // The tag's left edge counts from the page's right edge.
  button->MoveWindow(client.Width() + tag.left, tag.top, tag.Width(), tag.Height(), TRUE);
}

// ---------------------------------------------------------------------------
// The catalogue

std::vector<CString> CSonavelPage_imp::ReadStyles(MelodrithHelper& engine, const std::atomic<bool>* cancel) {
  // Enumerates styles until EnumFilter fails or cancel is set. A style's index in the vector is
  // the number later passed to the engine.
  std::vector<CString> styles;
  CString name;
  for (int i = 0; engine.EnumFilter(i, name); ++i) {
    if (cancel && cancel->load()) break;
    styles.push_back(FitName(name));
  }
  return styles;
}

std::vector<HarmovelSong> CSonavelPage_imp::ReadSongs(MelodrithHelper& engine, int style,
                                                      std::atomic<int>* readPosition,
                                                      std::atomic<int>* readTotal,
                                                      const std::atomic<bool>* cancel) {
  // Two engine searches for the style: the composer search gathers trimmed names into a set, then
  // the all-songs search lists every song, flagged composable when its name is in the set, with
  // its position i as the title index. Both searches change the engine's search state, so the UI
  // paths skip this while a job runs.
  std::set<std::wstring> composable;
  engine.SetSearchType(MELODRITH_SEARCH_COMPOSER);
  engine.SetStyleFilter(style);
  engine.RefreshStyleSelector();
  for (int i = 0, n = engine.GetNumChoices(); i < n; ++i) {
    CString name;
    engine.EnumComposerFilter(i, name);
    // Names are matched by trimmed text, so songs with the same name share one composable flag.
    composable.insert(FitName(name).Str());
  }

  engine.SetSearchType(MELODRITH_SEARCH_ALL);
  engine.RefreshStyleSelector();
  engine.SetStyleFilter(style);
  const int count = engine.GetNumChoices();
  if (readTotal) readTotal->store(count);
  std::vector<HarmovelSong> songs;
  for (int i = 0; i < count; ++i) {
    if (cancel && cancel->load()) break;
    if (readPosition) readPosition->store(i);
    CString name;
    // A name the engine cannot give is listed as it came (empty).
    engine.EnumComposerFilter(i, name);
    name = FitName(name);
    songs.push_back({name, composable.count(name.Str()) ? 1 : 0, i});
  }
  return songs;
}

// Returns 0 on success and E_FAIL without a combo or room; the combo is emptied even when the room
// is missing. Each entry's item data is its style index.
HRESULT CSonavelPage_imp::FillStyleCombo(const std::vector<CString>& styles) {
  if (!m_pStyleCombo) return E_FAIL;
  m_pStyleCombo->ResetContent();
  if (!m_pRoom) return E_FAIL;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const int at = m_pStyleCombo->InsertString(static_cast<int>(i), styles[i].GetString());
    m_pStyleCombo->SetItemData(at, static_cast<DWORD_PTR>(i));
  }
  return 0;
}

// Replaces every row with one per song. The records live in m_songRows, and rows point at them, so
// they must outlive the rows. After sorting, row 0 is selected and the room's title index set from
// it, or 0 when no row qualifies.
void CSonavelPage_imp::FillTitleList(const std::vector<HarmovelSong>& songs) {
  if (!m_pSongList) return;
  m_pSongList->DeleteAllRows();
  m_songRows.clear();
  m_pSongList->ShowWindow(SW_HIDE);
  if (m_pProgress) {
    m_pProgress->SetRange(0, static_cast<int>(songs.size()));
    m_pProgress->SetStep(1);
  }
  int row = 0;
  for (const HarmovelSong& song : songs) {
    auto record = std::make_unique<HARMOVEL_SONG_ROW>();
    record->nComposable = song.composable;
    record->nTitleIndex = song.titleIndex;
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row++;
    item.pszText = const_cast<LPWSTR>(song.name.GetString());
    item.iImage = 0;
    item.lParam = reinterpret_cast<LPARAM>(record.get());
    m_pSongList->InsertRow(item);
    m_songRows.push_back(std::move(record));
  }
  // Sorting reinserts the rows, so the selection is applied after it.
  m_pSongList->SortRows();
  m_pSongList->SelectOnly(0);
  m_pSongList->ShowWindow(SW_SHOW);
  int titleIndex = 0;
  if (!m_pSongList->GetSelectedTitleIndex(&titleIndex)) titleIndex = 0;
  if (m_pRoom) m_pRoom->SetTitleIndex(titleIndex);
  m_pSongList->EnsureRowVisible(0);
}

void CSonavelPage_imp::OnStyleSelected() {
  // The worker owns the engine's search until its catalogue is applied,
  // which chooses a style anew.
  if (!m_pStyleCombo || IsRefreshing()) return;
  m_nStyleIndex = m_pStyleCombo->GetCurSel();
  if (m_pRoom) m_pRoom->SetCategory(m_nStyleIndex);
  // Songs are read synchronously here, without progress or cancel.
  FillTitleList(ReadSongs(*MelodrithHelper::Inst(), m_nStyleIndex));
  ApplySelection();
}

void CSonavelPage_imp::RefillRoom() {
  // While the worker reads, the engine's search belongs to it; the
  // catalogue it hands over refills the room.
  if (m_pRoom && !IsRefreshing()) m_pRoom->FillVariationList();
  // Runs even when the fill is skipped, so the progress UI tracks the room's render.
  FollowRender();
}

// Needs exactly one selected row. Only a changed title index empties the room before setting it;
// the room is refilled either way.
void CSonavelPage_imp::ApplySelection() {
  if (!m_pSongList || !m_pRoom) return;
  int row = -1;
  int count = 0;
  m_pSongList->GetSelection(&row, &count);
  if (count != 1 || row < 0) return;
  int titleIndex = 0;
  if (!m_pSongList->GetSelectedTitleIndex(&titleIndex)) titleIndex = 0;
  if (titleIndex != m_pRoom->GetTitleIndex()) {
    m_pRoom->DeleteAllItems();
    m_pRoom->SetTitleIndex(titleIndex);
  }
  RefillRoom();
}

// Stops the engine and rewinds it to 0 before the room switches titles; E_FAIL without the list or
// the room.
HRESULT CSonavelPage_imp::OnStopPlayback() {
  if (!m_pSongList || !m_pRoom) return E_FAIL;
  MelodrithHelper* engine = MelodrithHelper::Inst();
  engine->Stop();
  engine->SeekPosition(0);
  ApplySelection();
  return 0;
}

void CSonavelPage_imp::ShowMelodrithDialog() {
  // The catalogue is reread only when the engine's dialog reports a change.
  if (MelodrithHelper::Inst()->PopMelodrithDialog(this) == MELODRITH_CATALOGUE_CHANGED) StartRefresh();
}

// Runs on the worker. Returns with no songs when there are no styles or cancel arrives; the songs
// are read for style 0, the style OnCatalogueRead selects.
HarmovelCatalogue CSonavelPage_imp::ReadCatalogue(host_sdk::JobContext& job) {
  HarmovelCatalogue catalogue;
  MelodrithHelper& engine = *MelodrithHelper::Inst();
  catalogue.styles = ReadStyles(engine, &job.CancelFlag());
  if (catalogue.styles.empty() || job.Cancelled()) return catalogue;
  std::atomic<int> position{0};
  std::atomic<int> total{0};
  // The songs' reading is what takes long; its position is the progress.
  catalogue.songs = ReadSongs(engine, 0, &position, &total, &job.CancelFlag());
  job.SetProgress(position.load(), total.load());
  return catalogue;
}

// A call during a running job only sets m_bRefreshAgain, and OnCatalogueRead then starts one more
// read, so many calls end up as one. Otherwise the main window is disabled and remembered only if
// it was enabled, the progress timer and dialog start, and the job is submitted with the page as
// its owner.
void CSonavelPage_imp::StartRefresh() {
  if (!m_hWnd) return;
  if (IsRefreshing()) {
    m_bRefreshAgain = true;
    return;
  }
  m_bRefreshAgain = false;
  CWnd* main = GetIBasicSetting()->GetMainWnd();
  if (main && main->GetSafeHwnd() && main->IsWindowEnabled()) {
    main->EnableWindow(FALSE);
    m_hDisabledMain = main->GetSafeHwnd();
  }
  SetTimer(kProgressTimer, kProgressTimerMs);
  if (m_pProgress) m_pProgress->ShowWindow(SW_SHOW);
  // Shared by both lambdas: the worker fills it and the completion reads it, with null passed for
  // a cancelled job. The worker captures only the snapshot, not the page.
  auto snapshot = std::make_shared<HarmovelCatalogue>();
  m_refreshJob = host_sdk::BackgroundWork::Shared().Submit(
      this, [snapshot](host_sdk::JobContext& job) { *snapshot = ReadCatalogue(job); },
      [this, snapshot](bool cancelled) { OnCatalogueRead(cancelled ? nullptr : snapshot.get()); });
}

void CSonavelPage_imp::EndRefreshUi() {
  if (m_hWnd) KillTimer(kProgressTimer);
  if (m_pProgress) m_pProgress->ShowWindow(SW_HIDE);
  // The main window may be gone by now, so the handle is checked first.
  if (m_hDisabledMain && IsWindow(m_hDisabledMain)) CWnd::FromHandle(m_hDisabledMain)->EnableWindow(TRUE);
  m_hDisabledMain = nullptr;
}

void CSonavelPage_imp::StopRefresh() {
  // Cancels every job the page owns, drops any pending rerun and restores the UI.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
  m_refreshJob = host_sdk::JobHandle();
  m_bRefreshAgain = false;
  EndRefreshUi();
}

void CSonavelPage_imp::OnCatalogueRead(const HarmovelCatalogue* snapshot) {
  // Ticks once while the handle is still valid, so the dialog shows the job's final progress
  // before it hides.
  OnProgressTimer();
  m_refreshJob = host_sdk::JobHandle();
  EndRefreshUi();
  // A cancelled job, an empty style list or a failed combo fill leave the combo and list as they
  // were.
  if (snapshot && FillStyleCombo(snapshot->styles) == 0 && !snapshot->styles.empty()) {
    m_pStyleCombo->SetCurSel(0);
    m_nStyleIndex = 0;
    if (m_pRoom) m_pRoom->SetCategory(0);
    FillTitleList(snapshot->songs);
    ApplySelection();
  }
  // A read asked for during this one starts now.
  if (m_bRefreshAgain) StartRefresh();
}

// Job progress wins over the room's render progress; with neither, the range becomes 0..0.
void CSonavelPage_imp::OnProgressTimer() {
  if (!m_pProgress) return;
  std::pair<std::int64_t, std::int64_t> progress{0, 0};
  if (m_refreshJob.Valid())
    progress = m_refreshJob.Progress();
  else if (m_pRoom)
    progress = m_pRoom->RenderProgress();
  // The dialog counts in ints: large totals are shown in thousandths.
  const std::int64_t scale = progress.second > 1'000'000 ? progress.second / 1000 : 1;
  // A total of 5,000,000 gives a scale of 5000, so the range is 0..1000 and a position of
  // 2,500,000 shows as 500.
  const int total = static_cast<int>(progress.second / scale);
  int lower = 0, upper = 0;
  m_pProgress->GetRange(lower, upper);
  if (upper != total) m_pProgress->SetRange(0, total);
  m_pProgress->SetPos(static_cast<int>(progress.first / scale));
}

void CSonavelPage_imp::FollowRender() {
  // During a catalogue read the progress UI belongs to it, and EndRefreshUi ends it.
  if (IsRefreshing()) return;
  if (m_pRoom && m_pRoom->IsRendering()) {
    SetTimer(kProgressTimer, kProgressTimerMs);
    if (m_pProgress) m_pProgress->ShowWindow(SW_SHOW);
    return;
  }
  if (m_hWnd) KillTimer(kProgressTimer);
  if (m_pProgress) m_pProgress->ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------
// The duration

BOOL CSonavelPage_imp::InitDurationEdit() {
  // Sets the edit's frame rate, display, limits from kMinSeconds to kMaxSeconds in frames, and the
  // stored or default duration; 12.5 seconds at 30 fps give 375 frames. Returns whether a stored
  // value existed.
  float seconds = kDefaultSeconds;
  const BOOL stored = m_regDuration.Load();
  if (stored) seconds = static_cast<float>(static_cast<double>(m_regDuration));
  const std::int64_t fps = FramesPerSecond();
  if (m_pDurationEdit && fps > 0) {
    m_pDurationEdit->SetFrameRate(static_cast<int>(fps));
    m_pDurationEdit->SetFrameDisplayType(1);
    m_pDurationEdit->SetDropFrameMode(IsDropFrameMode());
    m_pDurationEdit->SetMinTimeLength(kMinSeconds * fps);
    m_pDurationEdit->SetMaxTimeLength(kMaxSeconds * fps);
    m_pDurationEdit->SetTotalFrameNum(static_cast<std::int64_t>(static_cast<float>(fps) * seconds));
  }
  return stored;
}

LRESULT CSonavelPage_imp::LoadDuration() {
  const std::int64_t fps = FramesPerSecond();
  // Returns 0 whether a value was loaded or not.
  if (!m_pDurationEdit || fps <= 0 || !m_regDuration.Load()) return 0;
  const float seconds = static_cast<float>(static_cast<double>(m_regDuration));
  m_pDurationEdit->SetTotalFrameNum(static_cast<std::int64_t>(static_cast<float>(fps) * seconds));
  ApplyDuration();
  return 0;
}

// Converts frames to seconds, so 450 frames at 30 fps give 15.0. The room is changed and the
// registry written only when the value differs from the room's, so repeated focus loss or Enter do
// nothing more.
void CSonavelPage_imp::ApplyDuration() {
  const std::int64_t fps = FramesPerSecond();
  if (!m_pDurationEdit || !m_pRoom || fps <= 0) return;
  const float seconds = static_cast<float>(static_cast<long double>(m_pDurationEdit->GetTotalFrameNum()) /
                                           static_cast<long double>(fps));
  if (seconds == m_pRoom->GetDuration()) return;
  m_pRoom->SetDuration(seconds);
  RefillRoom();
  m_regDuration = static_cast<double>(seconds);
}

void CSonavelPage_imp::RefuseTypedDuration() {
  if (!m_pDurationEdit) return;
  // The edit shows the duration that stays; the user hears why at once.
  const CString typed = m_pDurationEdit->GetRefusedText();
  const CString stays = m_pDurationEdit->FormatFrames(m_pDurationEdit->GetTotalFrameNum());
  // A negative result means the typed text could not be read; otherwise the message shows the
  // parsed value with the edit's limits.
  const std::int64_t frames = m_pDurationEdit->ParseFrames(typed);
  const CString text =
      frames < 0 ? FormatResString(IDS_MUSIC_DURATION_UNREADABLE, typed.GetString(), stays.GetString())
                 : FormatResString(IDS_MUSIC_DURATION_RANGE, typed.GetString(),
                                   m_pDurationEdit->FormatFrames(frames).GetString(),
                                   m_pDurationEdit->FormatFrames(m_pDurationEdit->GetMinTimeLength()).GetString(),
                                   m_pDurationEdit->FormatFrames(m_pDurationEdit->GetMaxTimeLength()).GetString(),
                                   stays.GetString());
  AfxMessageBox(text.GetString(), MB_OK | MB_ICONWARNING);
}

// Walks the room's whole selection and keeps the render of each composer entity; other entity
// types are skipped.
void CSonavelPage_imp::KeepSelectedRenders() {
  if (!m_pRoom) return;
  ENTITY* entity = nullptr;
  for (int row = m_pRoom->GetNextSelected(-1, &entity); row >= 0; row = m_pRoom->GetNextSelected(row, &entity))
    if (const auto* composer = dynamic_cast<const COMPOSERENTITY*>(entity))
      MelodrithHelper::Inst()->KeepRender(composer->m_strTrack);
}

// The host is told even with nothing selected; the message box appears only when the first
// selected item is a composer entity.
void CSonavelPage_imp::AddSelectionToTrack() {
  ENTITY* entity = nullptr;
  const int row = m_pRoom ? m_pRoom->GetNextSelected(-1, &entity) : -1;
  const auto* composer = dynamic_cast<const COMPOSERENTITY*>(entity);
  // Renders are kept before the host is told, as in the drag case.
  KeepSelectedRenders();
  NotifyHost(SONAVEL_NOTIFY_ADD_TO_TRACK);
  if (row < 0 || !composer) return;
  AfxMessageBox(FormatResString(IDS_MUSIC_ADDED_TO_TRACK, composer->m_szName).GetString(),
                MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// File properties

void CSonavelPage_imp::ShowFileProperties() {
  // Uses only the first selected item, and only when it is a composer entity; its song and style
  // make the details lines.
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity) < 0 || !entity) return;
  const auto* composer = dynamic_cast<const COMPOSERENTITY*>(entity);
  if (!composer) return;
  CString song, style, variation, description;
  MelodrithHelper::Inst()->GetMelodrithDataByString(composer->m_strTrack, song, style, variation, description);
  CString details;
  CString line;
  line.Format(L"%s: %s\r\n", LoadResString(IDS_MUSIC_PROP_SONG), song);
  details += line;
  line.Format(L"%s: %s\r\n", LoadResString(IDS_MUSIC_PROP_STYLE), style);
  details += line;
  CFilePropertyDlgWrapper dialog(LoadResString(IDS_MUSIC_COMPOSER), details,
                                 LoadResString(IDS_MUSIC_PROP_DESCRIPTION), description, CString(), CString(),
                                 this, GetIBasicSetting()->GetLayoutManager());
  dialog.GetCurrentDlg()->DoModal();
}

// ---------------------------------------------------------------------------
// Messages

BOOL CSonavelPage_imp::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Button clicks count only with a control handle in lParam; menu commands arrive with code 0 and
  // lParam 0.
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_STYLE && code == CBN_SELCHANGE) {
    OnStyleSelected();
    return TRUE;
  }
  if (id == IDC_CATALOGUE && code == BN_CLICKED && lParam) {
    ShowMelodrithDialog();
    return TRUE;
  }
  if (id == IDC_CLOSE && code == BN_CLICKED && lParam) {
    NotifyHost(SONAVEL_NOTIFY_CLOSE);
    return TRUE;
  }
  if (id == IDC_DURATION && code == EN_VALUE_REFUSED) {
    RefuseTypedDuration();
    return TRUE;
  }
  if (id == IDC_DURATION && code == EN_KILLFOCUS) {
    ApplyDuration();
    return TRUE;
  }
  if (code == 0 && lParam == 0) {
    if (id == ID_HARMOVEL_ADD_TO_TRACK) {
      AddSelectionToTrack();
      return TRUE;
    }
    if (id == ID_HARMOVEL_PROPERTIES) {
      ShowFileProperties();
      return TRUE;
    }
  }
  return CSonavelPage::OnCommand(wParam, lParam);
}

LRESULT CSonavelPage_imp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning 1 skips the default erase.
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (static_cast<UINT_PTR>(wParam) == kProgressTimer) {
        OnProgressTimer();
        return 0;
      }
      break;
    case WM_SIZE: {
      // The base class handles WM_SIZE before the children are laid out.
      const LRESULT result = CSonavelPage::WindowProc(message, wParam, lParam);
      OnSize();
      return result;
    }
    case WM_DESTROY:
      // The host may destroy the page with its own window; no job of the
      // page or its room may outlive it.
      StopRefresh();
      // Jobs owned by the room are cancelled as well as the page's own.
      if (m_pRoom) host_sdk::BackgroundWork::Shared().CancelOwner(m_pRoom.get(), true);
      break;
    case WM_HARMOVEL_ITEMS_READY:
      // The room reports new items; progress is refreshed and the dialog follows whether rendering
      // goes on.
      OnProgressTimer();
      FollowRender();
      return 0;
    case WM_HARMOVEL_SONG_SELECTED:
      // A new row in the song list stops playback and switches the room's title.
      OnStopPlayback();
      return 0;
    case WM_ROOM_SELECTION_CHANGED:
      NotifyHost(SONAVEL_NOTIFY_SELECTION_CHANGED);
      return 0;
    case WM_HARMOVEL_DRAG_PLACEABLE:
      // The host takes the dragged files; no later prune may delete them.
      KeepSelectedRenders();
      NotifyHost(SONAVEL_NOTIFY_DRAG_PLACEABLE);
      return 0;
    case WM_HARMOVEL_RIGHT_CLICK:
      NotifyHost(SONAVEL_NOTIFY_RIGHT_CLICK);
      return 0;
    case WM_SONAVEL_APPLY_DURATION:
      ApplyDuration();
      return 0;
    case WM_EDIT_KEY:
      // Enter in the duration takes the value it shows (read back by then).
      if (static_cast<UINT>(wParam) == IDC_DURATION && static_cast<UINT>(lParam) == VK_RETURN) {
        ApplyDuration();
        return 0;
      }
      break;
    case WM_SONAVEL_RESET_DURATION:
      // Resets the edit from the stored value or the default, then applies it.
      InitDurationEdit();
      ApplyDuration();
      return 0;
    case WM_SONAVEL_LOAD_DURATION:
      return LoadDuration();
    default:
      break;
  }
  return CSonavelPage::WindowProc(message, wParam, lParam);
}
