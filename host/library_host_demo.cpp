/*
 * Loads a library panel plug-in with dlopen and hosts it in a main window, with an event log and,
 * when the plug-in provides one, a music page in a column on the right. HostMainWnd::LoadPanel
 * drives start-up in order: plug-in, panel, DSP catalogue read on a background pool, music page,
 * and then the saved project. Each notification from the panel is written to the log and may open
 * or hide placeholder host room pages, record a raw-picture conversion, or start a mouse-capturing
 * drag. Any notification also restarts a save timer, so a burst of changes leads to a single
 * SaveProject. ReleasePanel tears things down in reverse and saves before the panel is released.
 */
#include "host/library_host_demo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/music/melodrith_helper.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host/library_host_project.h"
#include "host/library_host_samples.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_contract.h"

namespace library_host {

namespace {

constexpr COLORREF kBackground = RGB(0x20, 0x23, 0x29);
constexpr COLORREF kLogBackground = RGB(0x16, 0x18, 0x1C);
constexpr COLORREF kLogText = RGB(0xC8, 0xD0, 0xDA);
// The vertical step between log lines in pixels; painting also stops once a line would sit a full
// step above the top.
constexpr int kLineHeight = 16;
// The id that SaveSoon sets and WM_TIMER compares against wParam.
constexpr UINT_PTR kSaveSoonTimer = 1;

// "1 folder", "3 folders".
std::string Counted(int count, const char* noun) {
  // Adds "s" unless the count is exactly 1, so 0 gives "0 folders".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

CString DescribeEvent(const LibraryNotify& notify) {
  // A text of two lines (a raw picture and its copy) stays on the log's one line.
  CString text = notify.strText;
  text.Replace(L"\n", L" -> ");
  CString line;
  // Prints the code, its name, room, selection count and quoted text, then the parameters in the
  // order 1, 0, 2.
  line.Format(L"%d %s  room %d  sel %d  \"%s\"  %d %d %d", static_cast<int>(notify.hdr.code),
              EventName(notify.hdr.code), notify.nRoom, notify.nSelCount, text.GetString(), notify.nParam1,
              notify.nParam0, notify.nParam2);
  return line;
}

}  // namespace

// Looks codes up in a map built once on the first call, as a function static; unmapped codes fall
// back to a generic word.
const wchar_t* EventName(UINT code) {
  static const std::map<UINT, const wchar_t*> kNames = {
      {22, L"items dropped on a folder"},
      {panel_event::kRoomChanged, L"room changed"},
      {panel_event::kSelectionChanged, L"selection changed"},
      {panel_event::kCategoryChanged, L"category changed"},
      {panel_event::kButtonMenuOpening, L"button menu opening"},
      {panel_event::kRoomContextMenu, L"room request"},
      {panel_event::kScenesListed, L"scenes collected"},
      {panel_event::kDragBegun, L"drag begun"},
      {panel_event::kItemCountChanged, L"item count changed"},
      {2033, L"add to timeline"},
      {2035, L"command 2617"},
      {2036, L"command 2619"},
      {2037, L"command 1841/1843"},
      {panel_event::kMoreEffects, L"command 1818/1823"},
      {panel_event::kPreAction, L"media action"},
      {panel_event::kRoomText, L"room text"},
      {panel_event::kInsertRequest, L"insert request"},
      {panel_event::kHostPageShown, L"host page shown"},
      {panel_event::kHostPageOpening, L"host page opening"},
      {2052, L"command 5563"},
      {2054, L"command 7032"},
      {panel_event::kCaptureVideo, L"command 10882"},
      {2057, L"command 10883"},
      {panel_event::kMediaItem, L"media item"},
      {panel_event::kEditTemplate, L"template command"},
      {panel_event::kEditTitleTemplate, L"title template command"},
      {panel_event::kNewPiPObject, L"command 16140"},
      {2062, L"command 16893"},
      {panel_event::kSceneDialogOpening, L"scene dialog opening"},
      {panel_event::kSceneDetectionEnded, L"scene detection ended"},
      {panel_event::kNewParticleObject, L"command 16141"},
      {panel_event::kSceneDialogShown, L"scene dialog open"},
      {panel_event::kFileDialogOpening, L"file dialog opening"},
      {panel_event::kFileDialogClosed, L"file dialog closed"},
      {panel_event::kSelectionRefreshed, L"selection refreshed"},
      {2071, L"command 16894"},
      {panel_event::kStereoModeChanged, L"stereo mode changed"},
      {panel_event::kVideoStereoModeChanged, L"video stereo mode changed"},
      {panel_event::kStereoModeChanging, L"stereo mode changing"},
      {panel_event::kHostRoom1, L"audio mixing"},
      {panel_event::kRoomButtonsReset4, L"room buttons reset"},
      {panel_event::kHostRoom2, L"background music"},
      {panel_event::kRoomButtonsReset, L"room buttons reset"},
      {panel_event::kImportBegin, L"import started"},
      {panel_event::kHostRoom3, L"chapters"},
      {panel_event::kResetView, L"view reset"},
      {panel_event::kRoomButtonsReset3, L"room buttons reset"},
      {panel_event::kRoomButtonsReset2, L"room buttons reset"},
      {panel_event::kHostRoom4, L"subtitles"},
      {panel_event::kRoomButtonsReset5, L"room buttons reset"},
      {panel_event::kRoomButtonsReset6, L"room buttons reset"},
      {panel_event::kImportFiles, L"import files"},
      {panel_event::kRawPictureConverted, L"raw picture converted"},
      {panel_event::kRawPictureNotConverted, L"raw picture not converted"},
      {11327, L"object command"},
  };
  const auto found = kNames.find(code);
  if (found != kNames.end()) return found->second;
  // For example, an unmapped 2140 reads "command" and 2151 reads "event"; the range 2138 to 2150
  // includes both ends.
  return code >= 2138 && code <= 2150 ? L"command" : L"event";
}

// ---------------------------------------------------------------------------
// PluginLibrary

PluginLibrary::~PluginLibrary() {
  // The handle is set only when dlopen succeeded, and after closing it every function pointer
  // taken from it dangles.
  if (handle_) dlclose(handle_);
}

bool PluginLibrary::Load(const std::string& path) {
  // RTLD_NOW resolves every symbol when the library loads, so unresolved dependencies fail here
  // and not at a later call; RTLD_LOCAL keeps the plug-in's symbols out of later lookups by other
  // libraries.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // dlerror can return null, so a fixed text stands in.
    const char* reason = dlerror();
    error_ = reason ? reason : "the plug-in cannot be loaded";
    return false;
  }
  create_ = reinterpret_cast<CreateLibraryFn>(dlsym(handle_, kCreateLibraryExport));
  release_ = reinterpret_cast<ReleaseLibraryFn>(dlsym(handle_, kReleaseLibraryExport));
  createPage_ = reinterpret_cast<CreateSonavelPageFn>(dlsym(handle_, kCreateSonavelPageExport));
  releasePage_ = reinterpret_cast<ReleaseSonavelPageFn>(dlsym(handle_, kReleaseSonavelPageExport));
  // Only the library exports are required; missing page exports leave CreateMusicPage returning
  // nullptr. When a required export is missing, the library stays open until the destructor closes
  // it.
  if (!create_ || !release_) {
    error_ = path + ": CreateLibrary or ReleaseLibrary is missing";
    return false;
  }
  return true;
}

CLibrary* PluginLibrary::Create(CWnd* parent, CTessellor* layout, CRect* rect) const {
  return create_ ? create_(parent, layout, rect) : nullptr;
}

CSonavelPage* PluginLibrary::CreateMusicPage(CWnd* parent, CTessellor* layout, CRect* rect) const {
  return createPage_ ? createPage_(parent, layout, rect) : nullptr;
}

// Accepts a null page and a missing release export without doing anything.
void PluginLibrary::ReleaseMusicPage(CSonavelPage* page) const {
  if (page && releasePage_) releasePage_(page);
}

void PluginLibrary::Release(CLibrary* library) const {
  if (release_) release_(library);
}

// Prefers libLibrary.so next to the running module, and otherwise uses the path fixed at build
// time.
std::string DefaultPluginPath() {
  const std::filesystem::path beside =
      std::filesystem::path(WideToUtf8(WAGetModulePath().GetString())) / "libLibrary.so";
  if (std::filesystem::exists(beside)) return beside.string();
  return LIBRARY_PLUGIN_PATH;
}

void AllowBrowserViewsWithoutSandboxForRoot() {
  // Only when the effective user is root, and with overwrite 0, so a value already in the
  // environment is kept.
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

// ---------------------------------------------------------------------------
// EventLogWnd

void EventLogWnd::AddLine(const CString& line) {
  // Keeps at most kMaxLines by dropping the oldest line from the front; Invalidate(TRUE) erases
  // the background before the repaint.
  lines_.push_back(line);
  if (static_cast<int>(lines_.size()) > kMaxLines) lines_.erase(lines_.begin());
  Invalidate(TRUE);
}

void EventLogWnd::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kLogBackground);
  if (HFONT font = GetIBasicSetting()->GetStandardFont()) dc.SelectObject(static_cast<HGDIOBJ>(font));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kLogText);
  // Draws newest first at the bottom, 4 pixels up, and each older line one step higher; a line
  // whose y is still above -kLineHeight is drawn because part of it shows.
  int y = client.bottom - kLineHeight - 4;
  for (auto line = lines_.rbegin(); line != lines_.rend() && y > -kLineHeight; ++line, y -= kLineHeight)
    dc.TextOut(6, y, *line);
}

// ---------------------------------------------------------------------------
// HostMainWnd

HostMainWnd::~HostMainWnd() {
  // The panel is released first, which saves the project and destroys the room pages inside it,
  // and only then the window.
  ReleasePanel();
  DestroyWindow();
}

CRect HostMainWnd::PanelRect(int width, int height) {
  // The panel takes all the width left of the log column, clamped to 0 when the window is narrower
  // than that column.
  return CRect(0, 0, std::max(0, width - kLogWidth), height);
}

CSize HostMainWnd::MinimumClientSize() const {
  CRect least;
  if (panel_) panel_->GetMinMaxSafeRect(&least, nullptr);
  // Width is the panel's minimum plus the log column; height is the larger of the panel's minimum
  // and the music page plus the log's minimum.
  return CSize(least.Width() + kLogWidth, std::max<int>(least.Height(), kMusicHeight + kLogMinHeight));
}

BOOL HostMainWnd::CreateMain(const RECT& rect) {
  if (!Create(L"LibraryHost", L"Library host", WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr, 0)) return FALSE;
  host_sdk::RegisterTopWindow(this);
  CRect client;
  GetClientRect(&client);
  // The log starts as the full-height right column; Layout later moves it below the music page.
  CRect logRect(client.right - kLogWidth, 0, client.right, client.bottom);
  return log_.Create(L"EventLog", L"", WS_CHILD | WS_VISIBLE, logRect, this, kLogId);
}

// On any failure the reason is left in error_ and false is returned. Context and titles are handed
// over before Initialize, and the saved snapshots come last so the first SaveProject sees nothing
// changed.
bool HostMainWnd::LoadPanel(const std::string& pluginPath, CTessellor* layout) {
  if (!plugin_.Load(pluginPath)) {
    error_ = plugin_.Error();
    return false;
  }
  CRect client;
  GetClientRect(&client);
  CRect rect = PanelRect(client.Width(), client.Height());
  panel_ = plugin_.Create(this, layout, &rect);
  if (!panel_) {
    error_ = "CreateLibrary gave no panel";
    return false;
  }
  panel_->SetHostContext(&images_);
  // The title room lists what the host's title list holds.
  panel_->SetTitleTemplate(&titles_);
  if (!panel_->Initialize()) {
    error_ = "the panel could not set itself up";
    return false;
  }
  log_.AddLine(L"panel ready");
  HandOverDspEngine();
  OpenMusicPage(layout);
  LoadProject();
  // What the panel holds now is what the files hold: nothing to write until it changes.
  savedProject_ = EncodeMediaProject(panel_);
  savedNames_ = EncodeColourBoardNames(panel_);
  return true;
}

void HostMainWnd::LoadProject() {
  const std::filesystem::path dataDir = WideToUtf8(WAGetApplicationDataPath().GetString());
  // Without an application data folder there is no project to read.
  if (dataDir.empty()) return;
  std::string error;
  const LoadedProject project = LoadMediaProject(panel_, MediaProjectPath(dataDir), &error);
  if (!error.empty()) log_.AddLine(CString(Utf8ToWide("the project cannot be read: " + error).c_str()));
  std::string namesError;
  // The colour board names are read even when the project failed, and each error is logged on its
  // own line.
  LoadColourBoardNames(panel_, ColourBoardNamesPath(dataDir), &namesError);
  if (!namesError.empty())
    log_.AddLine(CString(Utf8ToWide("the colour board names cannot be read: " + namesError).c_str()));
  if (!project.found) return;
  projectLoaded_ = true;
  std::string line = Counted(project.items, "media item") + " and " + Counted(project.folders, "folder") +
                     " from the project";
  // For example, 10 items with 7 held logs "3 of the items are missing or cannot be read".
  if (project.held < project.items)
    line += "; " + std::to_string(project.items - project.held) + " of the items are missing or cannot be read";
  log_.AddLine(CString(Utf8ToWide(line).c_str()));
}

void HostMainWnd::HandStartMedia(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                                 bool samples) {
  std::filesystem::path media = folder;
  // The samples only on a first start: afterwards the project holds what the user kept.
  if (media.empty() && samples && !projectLoaded_) media = EnsureSampleMedia(dataDir);
  // An explicit folder always wins; with none and no samples to fall back on, nothing is imported.
  if (media.empty() || !panel_) return;
  // A run that only looks writes no converted copies either.
  const MediaHandOver handed = HandMediaToPanel(panel_, media, !keepUsersFiles_, RawRecord());
  log_.AddLine(CString(Utf8ToWide(std::to_string(handed.imported) + " media files from " + media.string()).c_str()));
  if (!handed.raw.empty()) {
    const std::string line = Counted(static_cast<int>(handed.raw.size()), "raw picture") +
                             " handed to the import; converted copies go to " +
                             WideToUtf8(GetDefaultSetting()->GetDefaultFolder().GetString());
    log_.AddLine(CString(Utf8ToWide(line).c_str()));
  }
  if (handed.rawHeld > 0) {
    const std::string line =
        Counted(handed.rawHeld, "raw picture") + " already in the media room as converted copies";
    log_.AddLine(CString(Utf8ToWide(line).c_str()));
  }
  // Each file left out goes both to stderr and to the log.
  for (const auto& [file, reason] : handed.leftOut) {
    const std::string line = "not imported: " + file.filename().string() + ": " + reason;
    std::fprintf(stderr, "LibraryHost: %s\n", line.c_str());
    log_.AddLine(CString(Utf8ToWide(line).c_str()));
  }
}

// Created lazily on the first call once the data folder is known; otherwise this returns null, and
// later calls reuse the same record.
RawCopies* HostMainWnd::RawRecord() {
  const std::filesystem::path dataDir = WideToUtf8(WAGetApplicationDataPath().GetString());
  if (!rawCopies_ && !dataDir.empty()) rawCopies_ = std::make_unique<RawCopies>(RawCopiesPath(dataDir));
  return rawCopies_.get();
}

void HostMainWnd::RecordRawPicture(UINT code, const CString& text) {
  // With keepUsersFiles_ set nothing is recorded.
  RawCopies* record = keepUsersFiles_ ? nullptr : RawRecord();
  if (!record) return;
  std::string error;
  if (code == panel_event::kRawPictureNotConverted) {
    record->NotConverted(ToPath(text), &error);
  } else {
    // A converted event carries "raw\ncopy"; no break (-1) or a break at position 0 (empty raw
    // path) is ignored. For example, "a.cr2\nb.jpg" gives 5, raw "a.cr2", copy "b.jpg".
    const int lineBreak = text.Find(L'\n');
    if (lineBreak <= 0) return;
    record->Converted(ToPath(text.Left(lineBreak)), ToPath(text.Mid(lineBreak + 1)), &error);
  }
  if (!error.empty()) std::fprintf(stderr, "LibraryHost: the record of converted raw pictures: %s\n", error.c_str());
}

void HostMainWnd::SaveSoon() {
  // Once the change has been made (a rename tells before it renames); a
  // burst of events and keys is one write.
  if (m_hWnd) SetTimer(kSaveSoonTimer, kSaveSoonMs);
}

void HostMainWnd::SaveProject() {
  const std::filesystem::path dataDir = WideToUtf8(WAGetApplicationDataPath().GetString());
  // Skipped without a panel or data folder, or when the user's files are to be left alone.
  if (!panel_ || dataDir.empty() || keepUsersFiles_) return;
  // Each written whole to a temporary name and renamed over the old file: a
  // crash leaves the last state or the new one, never half of either.
  const auto write = [](const std::filesystem::path& file, const std::string& bytes, std::string& saved,
                        const char* what) {
    // Unchanged bytes are not written, and the snapshot advances only on success, so a failed
    // write is tried again at the next save.
    if (bytes == saved) return;
    std::error_code failure;
    if (host_sdk::WriteFileAtomically(file, bytes, failure))
      saved = bytes;
    else
      std::fprintf(stderr, "LibraryHost: the %s cannot be saved: %s: %s\n", what, file.string().c_str(),
                   failure.message().c_str());
  };
  write(MediaProjectPath(dataDir), EncodeMediaProject(panel_), savedProject_, "project");
  write(ColourBoardNamesPath(dataDir), EncodeColourBoardNames(panel_), savedNames_, "colour board names");
}

namespace {

// The host's rooms the panel has buttons for: the page's control id (the
// panel looks for it among its children), the event that opens it, its texts.
struct HostRoom {
  UINT pageId;
  UINT openEvent;
  const wchar_t* title;
  const wchar_t* text;
};
// A room's index here is also its slot in roomPages_, which ShowRoomPage uses.
const HostRoom kHostRooms[] = {
    {45, panel_event::kHostRoom1, L"Audio mixing",
     L"This demo host has no audio mixer. In a video editor this page holds the mixer of the project's "
     L"audio tracks: the volume, balance and fades of each track."},
    {46, panel_event::kHostRoom2, L"Background music",
     L"This demo host's background music is the music composer at the top right: choose a style and a song, "
     L"set the duration and add a variation to the music track."},
    {3772, panel_event::kHostRoom3, L"Chapters",
     L"This demo host keeps no chapter list. In a video editor this page lists the chapter marks of the "
     L"production that a disc menu offers."},
    {4878, panel_event::kHostRoom4, L"Subtitles",
     L"This demo host keeps no subtitles. In a video editor this page lists the subtitle lines of the "
     L"project with their start and end times."},
};
// The template rooms' create buttons ask the host's designers for a new
// object; this host has none, and says so instead of doing nothing.
const std::pair<UINT, const wchar_t*> kDesignerEvents[] = {
    {panel_event::kNewPiPObject,
     L"This demo host has no designer for picture-in-picture objects. In a video editor this button "
     L"opens it to make a new object, which then joins this room."},
    {panel_event::kNewParticleObject,
     L"This demo host has no designer for particle objects. In a video editor this button opens it to "
     L"make a new particle object, which then joins this room."},
};
// ResetRoomButtons: the host closes its room pages.
constexpr UINT kResetEvents[] = {panel_event::kRoomButtonsReset,  panel_event::kRoomButtonsReset2,
                                 panel_event::kRoomButtonsReset3, panel_event::kRoomButtonsReset4,
                                 panel_event::kRoomButtonsReset5, panel_event::kRoomButtonsReset6};
constexpr COLORREF kPageBackground = RGB(0x25, 0x29, 0x30);
constexpr COLORREF kPageTitle = RGB(0xF0, 0xF2, 0xF5);

}  // namespace

// The title sits in a 24-pixel strip at the top, and the text wraps below it inside 24-pixel
// margins.
void HostRoomPage::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kPageBackground);
  if (HFONT font = GetIBasicSetting()->GetStandardFont()) dc.SelectObject(static_cast<HGDIOBJ>(font));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kPageTitle);
  CRect title(client.left + 24, client.top + 24, client.right - 24, client.top + 48);
  dc.DrawText(title_, &title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  dc.SetTextColor(kLogText);
  CRect text(client.left + 24, client.top + 60, client.right - 24, client.bottom - 24);
  dc.DrawText(text_, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

void HostMainWnd::OnPanelEvent(UINT code) {
  // A reset event hides every room page and does nothing else.
  if (std::find(std::begin(kResetEvents), std::end(kResetEvents), code) != std::end(kResetEvents)) {
    HideRoomPages();
    return;
  }
  // A matching open event shows that room's page; a designer event shows a modal message box.
  for (std::size_t i = 0; i < std::size(kHostRooms); ++i)
    if (kHostRooms[i].openEvent == code) ShowRoomPage(i);
  for (const auto& [event, text] : kDesignerEvents)
    if (event == code) AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void HostMainWnd::ShowRoomPage(std::size_t page) {
  if (!panel_ || page >= roomPages_.size()) return;
  // Over the room area: right of the room buttons, below the toolbar.
  CRect client;
  panel_->GetClientRect(&client);
  CRect area = client;
  // When the media room button exists, the page starts 2 pixels right of it and at its top;
  // otherwise it covers the panel's whole client area.
  if (CWnd* buttons = panel_->GetDlgItem(panel_cmd::kRoomButtonMedia)) {
    CRect button;
    buttons->GetWindowRect(&button);
    panel_->ScreenToClient(&button);
    area.left = button.right + 2;
    area.top = button.top;
  }
  std::unique_ptr<HostRoomPage>& wnd = roomPages_[page];
  // Each page is created once, on its first show, as a child of the panel under its page id; a
  // failed creation is dropped so the next show tries again.
  if (!wnd) {
    const HostRoom& room = kHostRooms[page];
    wnd = std::make_unique<HostRoomPage>(room.title, room.text);
    if (!wnd->Create(L"HostRoomPage", room.title, WS_CHILD, area, panel_, room.pageId)) {
      wnd.reset();
      return;
    }
  }
  wnd->MoveWindow(area, FALSE);
  wnd->ShowWindow(SW_SHOW);
  wnd->Invalidate(TRUE);
  // The page covers the room: the room's own buttons and filter go with it
  // (a library room's button brings them back).
  panel_->UpdateButtonBar(TRUE);
}

void HostMainWnd::HideRoomPages() {
  // Hidden pages keep their windows and are reused by the next show.
  for (std::unique_ptr<HostRoomPage>& page : roomPages_)
    if (page && page->m_hWnd) page->ShowWindow(SW_HIDE);
}

void HostMainWnd::DestroyRoomPages() {
  for (std::unique_ptr<HostRoomPage>& page : roomPages_) {
    // The window goes first, then the object that owns it.
    if (page && page->m_hWnd) page->DestroyWindow();
    page.reset();
  }
}

void HostMainWnd::EndItemDrag(CPoint client) {
  draggingItems_ = false;
  // Capture is released only if this window still holds it.
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  if (!panel_) return;
  ClientToScreen(&client);
  // The drop point is handed to the panel in screen coordinates.
  panel_->SetFolderMgrValue(client.x, client.y);
}

CRect HostMainWnd::MusicRect(const CRect& client) const {
  // The same right column as the log, from the top, at most kMusicHeight tall.
  const int left = std::max(0, static_cast<int>(client.right) - kLogWidth);
  return CRect(left, 0, client.right, std::min(static_cast<int>(client.bottom), kMusicHeight));
}

void HostMainWnd::OpenMusicPage(CTessellor* layout) {
  music_ = std::make_unique<MelodrithHelper>(WAGetApplicationDataPath() + L"Melodrith");
  // Without a running engine there is no music page, and the start-up goes on.
  if (!music_->InitCaller()) {
    log_.AddLine(L"the music engine could not start: no music page");
    music_.reset();
    return;
  }
  // Registers the helper for global access; ReleasePanel clears it before destroying the helper.
  MelodrithHelper::SetInst(music_.get());
  CRect client;
  GetClientRect(&client);
  CRect rect = MusicRect(client);
  musicPage_ = plugin_.CreateMusicPage(this, layout, &rect);
  // A page made but not created is handed back; ReleaseMusicPage also accepts null.
  if (!musicPage_ || !musicPage_->Create(CSonavelPage::kTemplateId, this)) {
    log_.AddLine(L"the plug-in gave no music page");
    plugin_.ReleaseMusicPage(musicPage_);
    musicPage_ = nullptr;
    return;
  }
  musicPage_->MoveToRect(rect);
  musicPage_->ShowPage(SW_SHOW);
  // The log now moves below the music page.
  Layout();
}

void HostMainWnd::HandOverDspEngine() {
  const std::filesystem::path catalogue =
      std::filesystem::path(WideToUtf8(WAGetModulePath().GetString())) / "system" / "dsp_catalogue.json";
  // Read on the pool, so the window shows before it; the effect and
  // transition rooms fill when it arrives.
  struct Read {
    std::vector<host_sdk::DspSpec> specs;
    std::string error;
  };
  // The worker and the completion share this through the shared pointer, so the result lives on
  // between them.
  auto read = std::make_shared<Read>();
  host_sdk::BackgroundWork::Shared().Submit(
      this,
      [catalogue, read](host_sdk::JobContext&) {
        try {
          read->specs = host_sdk::LoadDspCatalogue(catalogue);
        } catch (const host_sdk::DspCatalogueError& error) {
          read->error = error.what();
        }
      },
      [this, read](bool cancelled) {
        // A completion after cancellation, or once the panel is gone, does nothing.
        if (cancelled || !panel_) return;
        if (!read->error.empty()) {
          log_.AddLine(CString(Utf8ToWide(read->error).c_str()));
          return;
        }
        dspEngine_ = std::make_unique<host_sdk::DspEngine>(std::move(read->specs));
        panel_->SetDspRoomContext(dspEngine_.get());
        // Background loading starts only once the DSP context is set.
        panel_->StartBackgroundLoading();
      });
}

bool HostMainWnd::DspCatalogueArrived() const { return dspEngine_ != nullptr; }

void HostMainWnd::ReleasePanel() {
  // A catalogue still being read is dropped with the panel it was for.
  host_sdk::BackgroundWork::Shared().CancelOwner(this, true);
  if (musicPage_) {
    CSonavelPage* page = musicPage_;
    // The member is cleared before the release, so it never points at a page being released.
    musicPage_ = nullptr;
    plugin_.ReleaseMusicPage(page);
  }
  if (music_) {
    MelodrithHelper::SetInst(nullptr);
    music_.reset();
  }
  if (!panel_) return;
  // Saving encodes from panel_, so it must come before the panel is released.
  SaveProject();
  // The pages are the host's windows inside the panel: gone before it.
  DestroyRoomPages();
  CLibrary* panel = panel_;
  panel_ = nullptr;
  plugin_.Release(panel);
}

void HostMainWnd::Layout() {
  CRect client;
  GetClientRect(&client);
  const CRect panelRect = PanelRect(client.Width(), client.Height());
  // A plain move: the panel's own relayout fills its width with the rooms,
  // where MoveLibrary keeps them at the width of its fixed formula.
  if (panel_ && panel_->m_hWnd) panel_->MoveWindow(panelRect, TRUE);
  // The log starts below the music page when there is one, otherwise at the top.
  int logTop = 0;
  if (musicPage_) {
    const CRect music = MusicRect(client);
    musicPage_->MoveToRect(music);
    logTop = music.bottom;
  }
  if (log_.m_hWnd) log_.MoveWindow(CRect(panelRect.right, logTop, client.right, client.bottom), TRUE);
}

LRESULT HostMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only notifications from the panel are handled, and all are swallowed. Each is logged and
      // routed, raw-picture events are recorded, and a save is scheduled.
      if (panel_ && header && header->hwndFrom == panel_->m_hWnd) {
        log_.AddLine(DescribeEvent(*reinterpret_cast<const LibraryNotify*>(lParam)));
        OnPanelEvent(header->code);
        if (header->code == panel_event::kRawPictureConverted || header->code == panel_event::kRawPictureNotConverted)
          RecordRawPicture(header->code, reinterpret_cast<const LibraryNotify*>(lParam)->strText);
        SaveSoon();
        // The panel began dragging items: the host follows the mouse to the drop.
        if (header->code == panel_event::kDragBegun) {
          draggingItems_ = true;
          // Capture makes the button-up reach this window even over another one.
          SetCapture(m_hWnd);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // A button-up ends a drag in progress; otherwise default handling applies.
      if (draggingItems_) {
        EndItemDrag(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);

    case CLibrary::kMsgShadowReady: {
      CString line;
      // wParam carries a wide string pointer.
      line.Format(L"2053 shadow ready  %s", reinterpret_cast<const wchar_t*>(wParam));
      log_.AddLine(line);
      return 0;
    }
    case WM_SIZE: {
      // Default handling runs first, so Layout reads the new client size.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Layout();
      return result;
    }
    case WM_TIMER:
      if (wParam == kSaveSoonTimer) {
        // Killing the timer makes each SaveSoon lead to a single save.
        KillTimer(kSaveSoonTimer);
        SaveProject();
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void HostMainWnd::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  // Only the background is filled; the child windows cover the rest.
  dc.FillSolidRect(&client, kBackground);
}

}  // namespace library_host
