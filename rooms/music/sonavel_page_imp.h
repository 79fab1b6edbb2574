#pragma once
// CSonavelPage_imp: the music page's one implementation. It owns the song
// list, the composer room, the duration setting ("HarmovelDuration", seconds)
// and the catalogue worker.
//
// The catalogue job reads the engine's styles and the first style's songs
// into a snapshot on the background-work pool; its finish applies it on the
// GUI thread to the combo, the song list and the room. Only one read runs at
// a time (a refresh asked for meanwhile runs after it); destroying the page
// cancels it and waits for it. The host's main window is disabled while it runs and enabled
// again on the GUI thread however the run ends.

#include <atomic>
#include <memory>
#include <vector>

#include "host_sdk/core/background_work.h"

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "rooms/music/harmovel_room.h"
#include "rooms/music/harmovel_title_list.h"
#include "rooms/music/sonavel_page.h"

class CGButton;
class CGComboBox;
class CGProgressDlg;
class CGSpinTimeEdit;
class MelodrithHelper;

// One song as the catalogue lists it for a style.
struct HarmovelSong {
  CString name;
  int composable = 0;
  int titleIndex = 0;
};

struct HarmovelCatalogue {
  std::vector<CString> styles;
  std::vector<HarmovelSong> songs;  // of style 0
};

class CSonavelPage_imp : public CSonavelPage {
 public:
  static constexpr UINT IDC_DURATION = 3898;
  static constexpr UINT IDC_STYLE = 3903;
  static constexpr UINT IDC_CATALOGUE = 3953;
  static constexpr UINT IDC_CLOSE = 3958;
  static constexpr UINT IDC_HEADING = 5413;
  static constexpr UINT_PTR kProgressTimer = 1;
  static constexpr UINT kProgressTimerMs = 100;
  static constexpr float kDefaultSeconds = 30.0f;
  static constexpr int kMinSeconds = 5;
  static constexpr int kMaxSeconds = 3600;
  static constexpr int kNameCapacity = 256;
  static constexpr DWORD kWndHelperFlags = 0x4000000;

  CSonavelPage_imp(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CSonavelPage_imp() override;

  BOOL Create(UINT templateId, CWnd* parent) override;
  BOOL DestroyWindow() override;
  BOOL OnInitDialog() override;
  // Enter and Escape never end the page.
  void OnOK() override {}
  void OnCancel() override {}
  void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE) override;

  void ShowPage(int show) override;
  CString GetText() override;
  int GetItemCount() override;
  int GetSelectedCount() override;
  int GetNextSelected(int start, ENTITY** entity) override;
  int GetEntityAt(int index, ENTITY** entity) override;
  void MoveToRect(const RECT& parentRect) override;
  int GetHotItem() override;
  HBITMAP DrawItem(int index, POINT* offset) override;
  int SelectRange(int first, int last, int keep) override;
  void SetMenuCommandFlag(int flag) override;

  // --- the catalogue
  // Reads the styles, then style 0's songs, on the worker.
  void StartRefresh();
  bool IsRefreshing() const { return m_refreshJob.Valid(); }
  HRESULT FillStyleCombo(const std::vector<CString>& styles);
  void FillTitleList(const std::vector<HarmovelSong>& songs);
  void OnStyleSelected();
  void ApplySelection();
  HRESULT OnStopPlayback();
  void ShowMelodrithDialog();
  // The engine's styles and one style's songs, composable ones marked by
  // exact name. readPosition and readTotal follow the reading when given.
  static std::vector<CString> ReadStyles(MelodrithHelper& engine, const std::atomic<bool>* cancel = nullptr);
  static std::vector<HarmovelSong> ReadSongs(MelodrithHelper& engine, int style,
                                             std::atomic<int>* readPosition = nullptr,
                                             std::atomic<int>* readTotal = nullptr,
                                             const std::atomic<bool>* cancel = nullptr);

  // --- the duration
  BOOL InitDurationEdit();
  LRESULT LoadDuration();
  void ApplyDuration();
  // The edit refused a typed duration and shows the one that stays: a
  // message says what was refused, why, and what stays.
  void RefuseTypedDuration();
  // Tells the host to add the selected variation and the user that it was.
  void AddSelectionToTrack();
  // The selected items' files go to the host (a drag, an add): the engine keeps them.
  void KeepSelectedRenders();

  // What the page holds, for tests.
  CHarmovel* GetRoom() const { return m_pRoom.get(); }
  CHarmovelTitleListCtrl* GetSongList() const { return m_pSongList.get(); }
  CGComboBox* GetStyleCombo() const { return m_pStyleCombo; }
  CGSpinTimeEdit* GetDurationEdit() const { return m_pDurationEdit; }
  CGProgressDlg* GetProgressDialog() const { return m_pProgress.get(); }
  int GetStyleIndex() const { return m_nStyleIndex; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The styles and style 0's songs, read on a pool thread.
  static HarmovelCatalogue ReadCatalogue(host_sdk::JobContext& job);
  // Null when the read was cancelled.
  void OnCatalogueRead(const HarmovelCatalogue* snapshot);
  // The progress dialog shows while the room renders its items.
  void FollowRender();
  void StopRefresh();
  void EndRefreshUi();
  void NotifyHost(UINT code);
  void CreateComposerRoom();
  void CreateSongList();
  // The song list and the room at their tags; the song list's scroll bar
  // is its tag's height plus extraHeight.
  void PlaceChildren(int extraHeight);
  void OnSize();
  void PlaceCloseButton();
  void ShowFileProperties();
  void OnProgressTimer();
  void RefillRoom();
  static std::int64_t FramesPerSecond();

  CTessellor* m_pCreateLayout;
  CRect m_rcCreate;
  DoubleReg m_regDuration;
  CString m_strText;
  std::unique_ptr<CGProgressDlg> m_pProgress;
  std::unique_ptr<CHarmovel> m_pRoom;
  std::unique_ptr<CHarmovelTitleListCtrl> m_pSongList;
  CGButton* m_pCatalogueButton = nullptr;
  CGSpinTimeEdit* m_pDurationEdit = nullptr;
  CGComboBox* m_pStyleCombo = nullptr;
  HBITMAP m_hStrips[5] = {};       // the layout's: shadow 16:9, shadow 4:3, base, shine, select
  HBITMAP m_hBackground = nullptr;  // the layout's
  std::vector<std::unique_ptr<HARMOVEL_SONG_ROW>> m_songRows;
  CFont m_boldFont;
  int m_nStyleIndex = 0;
  bool m_bRegistered = false;
  bool m_bInSize = false;

  host_sdk::JobHandle m_refreshJob;
  bool m_bRefreshAgain = false;
  CWnd* m_pDisabledMain = nullptr;
  HWND m_hDisabledMain = nullptr;
};
