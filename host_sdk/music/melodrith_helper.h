#pragma once
// The host's music engine (Melodrith) as the music page and the composer room
// reach it: styles, a search over the songs (all songs, or those the composer
// can vary) filtered by style, one selected song, its variations arranged to
// a target duration and rendered to wave files, the preview's stop and seek
// state, and the engine's own dialog.
//
// The catalogue lives in a folder of its own (catalogue.h), generated there on
// first use; rendered files go to its "Renders/" sub-folder, named after what
// they hold, and are reused while the arrangement and the sound font stay the
// same. A render handed to the host (dragged, added to a track) is never
// deleted: it is listed in "Renders/kept.lst" and, should that list not be
// written, kept for the session all the same. The other renders are pruned,
// oldest first, to a bounded cache. The sound font is the setting
// "SoundFont" under QNV_REG_PATH() + "\Melodrith", else the General MIDI font
// the build found.
//
// Texts come back as CString; callers with fixed fields cut them to fit.
// Every operation locks the engine, so the page's worker and the GUI thread
// may both call it; rendering holds only the renderer's lock.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/music/arranger.h"
#include "host_sdk/music/catalogue.h"
#include "host_sdk/music/wave_render.h"
#include "host_sdk/ui/menus_dialogs.h"

class CWnd;


inline constexpr int MELODRITH_SEARCH_ALL = 0;
inline constexpr int MELODRITH_SEARCH_COMPOSER = 1;
// PopMelodrithDialog's result when the catalogue (songs shown or sound font) changed.
inline constexpr INT_PTR MELODRITH_CATALOGUE_CHANGED = 0x40003;

class MelodrithHelper {
 public:
  // The engine the host installed, else one over "Melodrith/" in the
  // application-data folder, made on first call.
  static MelodrithHelper* Inst();
  // The engine stays the caller's; null returns to the default one.
  static void SetInst(MelodrithHelper* engine);

  explicit MelodrithHelper(const CString& folder, int sampleRate = 44100);
  ~MelodrithHelper();
  MelodrithHelper(const MelodrithHelper&) = delete;
  MelodrithHelper& operator=(const MelodrithHelper&) = delete;

  // Reads the catalogue, generating it when the folder has none; FALSE with
  // GetLastErrorText when it cannot be read.
  BOOL InitCaller();
  CString GetLastErrorText() const;
  CString GetFolder() const;
  // The setting, else the default font.
  CString GetSoundFontPath() const;
  // Stores the setting; an empty path returns to the default font.
  static void SetSoundFontSetting(const CString& path);

  // --- styles and the search
  // Style index's name; FALSE past the last style.
  BOOL EnumFilter(int index, CString& name);
  void SetSearchType(int type);  // MELODRITH_SEARCH_ALL or MELODRITH_SEARCH_COMPOSER
  int GetSearchType() const;
  void SetStyleFilter(int style);
  int GetStyleFilter() const;
  // Re-reads the songs of the current search.
  void RefreshStyleSelector();
  // Songs in the current search.
  int GetNumChoices();
  // Song name by index in the current search; FALSE (and empty) beyond it.
  BOOL EnumComposerFilter(int index, CString& name);

  // --- one song. The title index counts the enabled songs of the style
  // filter in catalogue order (the search of type 0), whatever the search type.
  // Selects the song for the calls below: info texts are the style and a
  // description; trackCount is the song's instrument tracks.
  BOOL GetMelodrithInfo(int titleIndex, CString& info1, CString& songName, CString& info3, int& trackCount);
  // placeable: whether the song may be placed on the timeline; seconds: its
  // playing time as written, rounded up.
  BOOL GetEntityInfo(int titleIndex, int& placeable, int& seconds);
  int GetSelectedTitle() const;  // -1 without a selection
  // The selected song as written, rendered: only for single-track songs.
  BOOL GetMeloTrackFromTitle(CString& trackPath);
  // Arranges the selected song's variations that reach the duration; FALSE
  // for a song the composer cannot vary, no selection, a duration that is not
  // a positive number, or no variation reaching it.
  BOOL GetVariationSelector(float seconds, int& count);
  // Variation index of the last selector: its name and its rendered file.
  BOOL GetMeloTrackFromVariation(int index, CString& name, CString& trackPath);
  // What a rendered file holds: song name, style, variation ("" for the song
  // as written) and a description with length and tempo. FALSE for files not
  // rendered by this engine's catalogue.
  BOOL GetMelodrithDataByString(const CString& trackPath, CString& songName, CString& style, CString& variation,
                                CString& description);

  // --- rendering off the GUI thread. A plan is a copy of what the selected
  // song's items need; any thread may render its items.
  struct RenderPlan {
    host_sdk::music::Song song;
    std::vector<host_sdk::music::Arrangement> arrangements;
    std::vector<CString> names;  // one per arrangement
  };
  // The variations of the last selector, or (asWritten) the selected song as
  // written when it has a single track; FALSE when there is nothing to render.
  BOOL GetRenderPlan(RenderPlan& plan, bool asWritten);
  // Renders (or finds) one item of a plan; FALSE when cancelled or failed.
  BOOL RenderPlanItem(const RenderPlan& plan, int index, CString& trackPath,
                      const host_sdk::music::WaveRenderer::RenderControl& control = {});
  // The rendered file's length in bytes for a plan item (what the pruning counts).
  std::uintmax_t PlanItemBytes(const RenderPlan& plan, int index) const;
  // A render handed to the host (added to a track, dragged): never pruned.
  void KeepRender(const CString& trackPath);
  // Deletes rendered files other than those in use and those kept, oldest
  // first, until the rest takes at most budgetBytes (the engine's own budget
  // without it).
  void PruneRenders(const std::vector<CString>& inUse, std::uintmax_t budgetBytes);
  void PruneRenders(const std::vector<CString>& inUse) { PruneRenders(inUse, RenderCacheBytes()); }
  static constexpr std::uintmax_t kRenderCacheBytes = std::uintmax_t(256) << 20;
  // The bytes of renders kept beyond those in use and those handed over.
  void SetRenderCacheBytes(std::uintmax_t bytes) { cacheBytes_.store(bytes); }
  std::uintmax_t RenderCacheBytes() const { return cacheBytes_.load(); }

  // --- the preview's state (the stand-in plays nothing aloud)
  void Play();
  void Stop();
  BOOL IsPlaying() const;
  // Seconds from the start; FALSE for a negative or non-finite position.
  BOOL SeekPosition(double seconds);
  double GetPosition() const;

  // --- the engine's dialog, through the host's modal presenter: a Dialog
  // request named kDialogName with texts = {sound font, then each song's
  // name} and values = {each song's shown flag}. IDOK answers carry texts =
  // {sound font, empty for the default} and values = the flags. Returns
  // MELODRITH_CATALOGUE_CHANGED when something changed and was saved, else
  // the dialog's result (IDCANCEL when the answer could not be used, after
  // a message box saying why).
  static constexpr const wchar_t* kDialogName = L"CMelodrithDlg";
  INT_PTR PopMelodrithDialog(CWnd* parent = nullptr);
  static ModalAnswer MakeDialogAnswer(INT_PTR result, const CString& soundFont, std::vector<std::int64_t> shown);

 private:
  bool EnsureLoadedLocked();
  std::vector<int> SongsOfStyleLocked(bool composerOnly) const;
  const host_sdk::music::Song* TitleLocked(int titleIndex) const;
  // Renders (or finds) the file of an arrangement; takes only the renderer's lock.
  BOOL RenderToFile(const host_sdk::music::Song& song, const host_sdk::music::Arrangement& arrangement,
                    CString& path, const host_sdk::music::WaveRenderer::RenderControl& control = {});
  std::filesystem::path RenderPath(const host_sdk::music::Song& song,
                                   const host_sdk::music::Arrangement& arrangement) const;
  std::filesystem::path KeptListPath() const { return folder_ / "Renders" / "kept.lst"; }

  std::filesystem::path folder_;
  int sampleRate_;
  mutable std::mutex mutex_;  // everything below
  bool loaded_ = false;
  host_sdk::music::Catalogue catalogue_;
  CString error_;
  int searchType_ = MELODRITH_SEARCH_ALL;
  int styleFilter_ = 0;
  std::vector<int> choices_;  // song indexes of the current search
  int selected_ = -1;         // song index
  int selectedTitle_ = -1;
  std::vector<host_sdk::music::Arrangement> variations_;
  bool playing_ = false;
  double position_ = 0;

  std::mutex renderMutex_;  // the synthesiser
  // The renders handed over this session and the kept list; a prune holds it
  // from reading the list to its last delete, so a render kept meanwhile stays.
  std::mutex keptMutex_;
  std::set<std::string> keptThisSession_;  // file names
  std::atomic<std::uintmax_t> cacheBytes_{kRenderCacheBytes};
  std::unique_ptr<host_sdk::music::WaveRenderer> renderer_;
};
