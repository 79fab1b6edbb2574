#pragma once
// The demo host's main window. It loads the plug-in (libLibrary.so) with
// dlopen as a real host does, creates the library panel with CreateLibrary
// inside itself, calls Initialize, and lists every WM_NOTIFY event the panel
// sends in a log pane beside it. Everything in the panel's area is what the
// plug-in draws; closing releases the panel with ReleaseLibrary.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/core/window.h"
#include "host_sdk/dsp/dsp_engine.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/storage/title_template.h"
#include "host_sdk/ui/skin.h"
#include "host/library_host_raw_copies.h"
#include "library_panel/library_contract.h"

namespace library_host {

// The loaded plug-in and its two entry points.
class PluginLibrary {
 public:
  ~PluginLibrary();
  // False with Error() set when the file or an entry point is missing.
  bool Load(const std::string& path);
  CLibrary* Create(CWnd* parent, CTessellor* layout, CRect* rect) const;
  void Release(CLibrary* library) const;
  // The music page, the plug-in's second export; null when it is missing.
  CSonavelPage* CreateMusicPage(CWnd* parent, CTessellor* layout, CRect* rect) const;
  void ReleaseMusicPage(CSonavelPage* page) const;
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  CreateLibraryFn create_ = nullptr;
  ReleaseLibraryFn release_ = nullptr;
  CreateSonavelPageFn createPage_ = nullptr;
  ReleaseSonavelPageFn releasePage_ = nullptr;
  std::string error_;
};

// Where the demo host finds the plug-in: beside the program, else where the
// build made it.
std::string DefaultPluginPath();

// The browser views' engine cannot sandbox its pages under the root account
// and ends the whole program when it tries; for root (and unless the
// environment already says otherwise) it runs them without the sandbox.
// Called before the application object exists.
void AllowBrowserViewsWithoutSandboxForRoot();

// The name the log gives a panel event code ("event" for one it does not know).
const wchar_t* EventName(UINT code);

// The log pane: the newest lines at the bottom.
class EventLogWnd : public CWnd {
 public:
  static constexpr int kMaxLines = 500;
  void AddLine(const CString& line);
  const std::vector<CString>& Lines() const { return lines_; }
  void OnPaint(CDC& dc) override;

 private:
  std::vector<CString> lines_;
};

// A page of the host's own rooms (audio mixing, background music, chapters,
// subtitles) shown over the panel's room area when its room button is
// pressed: this host has no such room, so the page says what it would hold.
class HostRoomPage : public CWnd {
 public:
  HostRoomPage(CString title, CString text) : title_(std::move(title)), text_(std::move(text)) {}
  const CString& Title() const { return title_; }
  void OnPaint(CDC& dc) override;

 private:
  CString title_;
  CString text_;
};

class HostMainWnd : public CWnd {
 public:
  // Wide enough for the music page's widest row (style, duration, catalogue button).
  static constexpr int kLogWidth = 560;
  // The music page sits above the log in the right-hand column.
  static constexpr int kMusicHeight = 420;
  // Lines of the log that stay in view below the music page at the smallest size.
  static constexpr int kLogMinHeight = 100;
  static constexpr UINT kLogId = 100;

  ~HostMainWnd() override;
  BOOL CreateMain(const RECT& rect);
  // Loads the plug-in and creates and initialises its panel; false with the
  // reason in Error() when that fails.
  bool LoadPanel(const std::string& pluginPath, CTessellor* layout);
  // Gives the panel and the music page back to the plug-in (once), after
  // saving the media room's records into the host's project.
  void ReleasePanel();
  // The project and the board names are written whenever they change: soon
  // after each event of the panel and each input of the user (changes the
  // panel tells nobody about come from the user too), never on a clock
  // while nothing happens.
  static constexpr UINT kSaveSoonMs = 50;
  void SaveSoon();
  // Whether LoadPanel found a project of an earlier run and handed it back.
  bool ProjectLoaded() const { return projectLoaded_; }
  // A run that only looks (a screenshot) leaves the user's project and names
  // as they are: saving them would make the next start's empty project.
  void KeepUsersFiles(bool keep) { keepUsersFiles_ = keep; }
  // What the media room starts with: the named folder's media; without one,
  // the sample folder when no project of an earlier run was loaded and
  // samples are wanted; its raw pictures go to the import unless the run
  // keeps the user's files. Says in the log what was handed and what stayed out.
  void HandStartMedia(const std::filesystem::path& dataDir, const std::filesystem::path& folder, bool samples);

  CLibrary* Panel() const { return panel_; }
  CSonavelPage* MusicPage() const { return musicPage_; }
  // The DSP catalogue was read and handed to the panel (it is read on the
  // pool after the panel shows).
  bool DspCatalogueArrived() const;
  EventLogWnd& Log() { return log_; }
  const std::string& Error() const { return error_; }
  // The panel's rectangle for a client size.
  static CRect PanelRect(int width, int height);
  // The smallest client size at which the panel has the room it asks for
  // (its minimum rectangle), the music page all of its own and the log a few lines.
  CSize MinimumClientSize() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  void Layout();
  // The editing engine over the catalogue beside the program; the effect and
  // transition rooms list nothing without it.
  void HandOverDspEngine();
  // The music engine over its catalogue in the application-data folder, and
  // the music page the host shows beside the panel.
  void OpenMusicPage(CTessellor* layout);
  CRect MusicRect(const CRect& client) const;
  // The media room's records between runs (library_host_project.h).
  void LoadProject();
  // Writes the project and the names where they differ from what was last
  // written (or read at the start).
  void SaveProject();
  // The drop that ends a drag the panel started (panel_event::kDragBegun): the folder
  // under the pointer takes the dragged items.
  void EndItemDrag(CPoint client);
  // The host's room pages: shown on the panel's event for their button,
  // hidden when the panel resets its room buttons.
  void OnPanelEvent(UINT code);
  void ShowRoomPage(std::size_t page);
  void HideRoomPages();
  void DestroyRoomPages();

  // Declared first so they outlive the panel that uses them.
  std::unique_ptr<host_sdk::DspEngine> dspEngine_;
  CTitleTemplate titles_;
  PluginLibrary plugin_;
  CImageMgr images_;  // the thumbnails the panel keeps for the host; outlives the panel
  CLibrary* panel_ = nullptr;
  bool keepUsersFiles_ = false;
  std::unique_ptr<MelodrithHelper> music_;  // outlives the page
  CSonavelPage* musicPage_ = nullptr;
  EventLogWnd log_;
  std::string error_;
  std::array<std::unique_ptr<HostRoomPage>, 4> roomPages_;
  bool projectLoaded_ = false;
  bool draggingItems_ = false;
  // The bytes of the project and of the names as the files hold them.
  std::string savedProject_;
  std::string savedNames_;
  // What became of the raw pictures converted so far (made when first needed).
  std::unique_ptr<RawCopies> rawCopies_;
  RawCopies* RawRecord();
  // The panel's word on a raw picture it was handed (panel_event::kRawPictureConverted and
  // kRawPictureNotConverted), kept in the record.
  void RecordRawPicture(UINT code, const CString& text);
};

}  // namespace library_host
