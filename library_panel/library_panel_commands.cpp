// The panel's commands: the room commands of its button menus, the view,
// sort and item commands of the context menus, and the dialogs they open.
// A command that addresses a missing room, or needs a selection that is
// empty, does nothing.

#include <algorithm>
#include <array>
#include <set>

#include "host_sdk/core/files.h"
#include "host_sdk/core/opener.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/file_property_text.h"
#include "library_frame/library_entity.h"
#include "library_panel/command_ids.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "rooms/colour_boards/colour_board_room_panel.h"
#include "rooms/effects/dsp_room_panel.h"
#include "rooms/templates/template_room_panel.h"

namespace {

// View commands of every room's menu.
constexpr std::array<UINT, 7> kReportViewCommands = {
    panel_cmd::kMediaViewReport, 1811, 1822, 1827, 11413, 16882, 1817};
// The icon and large-icon lists get the same handling in RunViewSortCommand. Only membership in
// kLargeIconCommands decides whether the current room gets its large-icon flag.
constexpr std::array<UINT, 7> kIconViewCommands = {
    panel_cmd::kMediaViewIcons, 1810, 1821, 1826, 11412, 16881, 1816};
constexpr std::array<UINT, 7> kLargeIconCommands = {
    panel_cmd::kMediaViewLargeIcons, 17502, 17225, 17229, 17230, 17231, 17224};

// Pairs a command id with the column index it sorts by. Several ids share one column.
struct SortCommand {
  UINT command;
  int column;
};
// RunViewSortCommand searches this table from the top, so the first entry with a matching id
// decides the column. Each group of entries for a column starts with that column's panel_cmd sort
// command.
constexpr SortCommand kSortCommands[] = {
    {panel_cmd::kMediaSortByName, 0},
    {1805, 0},
    {1819, 0},
    {1824, 0},
    {10632, 0},
    {16879, 0},
    {1814, 0},
    {panel_cmd::kMediaSortByDuration, 1},
    {1806, 1},
    {1820, 1},
    {1825, 1},
    {10644, 1},
    {16880, 1},
    {1815, 1},
    {panel_cmd::kMediaSortBySize, 2},
    {1807, 2},
    {17029, 2},
    {17001, 2},
    {16999, 2},
    {17000, 2},
    {panel_cmd::kMediaSortByDate, 3},
    {1808, 3},
    {panel_cmd::kMediaSortByFormat, 4},
    {1809, 4},
};

// Linear search over an array of any length. N is deduced from the argument, so each command list
// can change size without changing this helper.
template <std::size_t N>
bool Contains(const std::array<UINT, N>& ids, UINT id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// True only for the titles, PiP objects and particles rooms; any other room index, including
// kRoomCurrent, gives false.
bool IsTemplateRoom(int room) { return room == kRoomTitles || room == kRoomPiPObjects || room == kRoomParticles; }

// Returns the text after the last dot, but only when that dot comes after the last slash or
// backslash. For example, "D:\clips\movie.VRO" gives "VRO", and "D:\v1.2\movie" gives an empty
// string. With no dot, both positions are -1 and the result is also empty.
CString ExtensionOf(const CString& path) {
  const int dot = path.ReverseFind(L'.');
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return dot > slash ? path.Mid(dot + 1) : CString();
}

// Strips the folder part, then the extension. "D:\clips\movie.mp4" gives "movie". Because the test
// is dot > 0, a name that only starts with a dot, such as ".wav", is kept whole. With no
// separator, slash is -1 and Mid(0) keeps the whole path.
CString BaseNameOf(const CString& path) {
  const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  CString name = path.Mid(slash + 1);
  const int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

// --- commands of the panel's button menus ------------------------------------------

BOOL CLibrary_imp::RunPanelCommand(UINT id) {
  // Looked up once for all cases. It is null when there is no media room, so each case that uses
  // it checks it first and still returns TRUE.
  CVirtualRoom* media = RoomAt(kRoomMedia);
  switch (id) {
    case panel_cmd::kSelectAll:
    case panel_cmd::kSelectAllKey:
      SelectAll(kRoomCurrent);
      PreAction(5);
      CheckSelectionChange(TRUE, FALSE);
      return TRUE;
    case panel_cmd::kMediaDelete:
    case panel_cmd::kMediaDeleteMenu:
      // With no media room or an empty selection the command does nothing, yet it still counts as
      // handled.
      if (!media || GetSelectedCount(kRoomMedia) == 0) return TRUE;
      // The PreAction code depends on whether the room lists files, and the same choice is made
      // for Delete All.
      PreAction(RoomListsFiles() ? 10 : 11);
      DeleteSelected(kRoomMedia, 0);
      return TRUE;
    case panel_cmd::kMediaClearOrFileList:
      if (!media) return TRUE;
      // When the room lists files, this command clears the media folder with no PreAction or
      // selection refresh. Otherwise it switches the room to its file list.
      if (RoomListsFiles()) {
        m_folders.ClearMediaFolder();
        return TRUE;
      }
      PreAction(7);
      MediaShowFileList();
      CheckSelectionChange(TRUE, FALSE);
      return TRUE;
    case panel_cmd::kColourBoardAdd:
      AddColorBoard();
      return TRUE;
    case panel_cmd::kColourBoardsDefaults:
      if (CVirtualRoom* boards = RoomAt(kRoomColorBoards)) {
        PreAction(14);
        ColorBoardRoomResetDefaults(boards);
        boards->RefreshItems();
        CheckSelectionChange(TRUE, FALSE);
      }
      return TRUE;
    case panel_cmd::kMediaShowScenes: {
      ENTITY* entity = nullptr;
      // Only the first selected item is used. GetNextSelected(-1, ...) gives the first selected
      // index, or a negative value when nothing is selected.
      if (!media || GetNextSelected(-1, &entity, kRoomMedia) < 0 || !entity) return TRUE;
      // Scenes are shown only for MEDIAENTITY items; any other entity leaves the room unchanged.
      auto* video = dynamic_cast<MEDIAENTITY*>(entity);
      if (!video) return TRUE;
      PreAction(7);
      MediaRoomShowScenes(media, DecryptMediaName(video->m_strFileName));
      CheckSelectionChange(TRUE, FALSE);
      return TRUE;
    }
    case panel_cmd::kColourBoardDelete:
      if (!RoomAt(kRoomColorBoards)) return TRUE;
      PreAction(13);
      DeleteSelected(kRoomColorBoards, 0);
      return TRUE;
    case panel_cmd::kMediaDeleteAll:
      if (!media) return TRUE;
      // Selects everything first, so the deletion that follows covers every item in the room and
      // not just the current selection.
      media->SelectAll();
      PreAction(RoomListsFiles() ? 10 : 11);
      MediaDeleteAllEntities(0);
      CheckSelectionChange(TRUE, FALSE);
      return TRUE;
    case panel_cmd::kInsert:
      InsertRequest(FALSE);
      return TRUE;
    case panel_cmd::kInsertVariant:
      InsertRequest(TRUE);
      return TRUE;
    case panel_cmd::kSourceMode3D:
      SetSourceMode3D();
      return TRUE;
    case panel_cmd::kInstallTemplatePackage:
    case panel_cmd::kInstallObjectPackage:
      InstallCommunityFile(id);
      return TRUE;
    case panel_cmd::kPhotoDownload:
    case panel_cmd::kAlbumDownload:
    case panel_cmd::kSoundDownload:
      RunDownloadDialog(id);
      return TRUE;
    case panel_cmd::kMoreTemplates:
      // The result depends on the current room. Rooms other than the three template rooms do
      // nothing, but the command is still reported as handled.
      switch (GetCurrentRoom()) {
        case kRoomTitles:
          ShowTemplateMenu();
          break;
        case kRoomPiPObjects:
          NotifyHost(panel_event::kNewPiPObject);
          break;
        case kRoomParticles:
          NotifyHost(panel_event::kNewParticleObject);
          break;
        default:
          break;
      }
      return TRUE;
    default:
      // FALSE reports that the id is not one of this menu's commands.
      return FALSE;
  }
}

void CLibrary_imp::AddColorBoard() {
  CColorDialog dialog(0, CC_RGBINIT | CC_FULLOPEN, this);
  // If the colour dialog is cancelled, nothing changes and no PreAction runs.
  if (dialog.DoModal() != IDOK) return;
  if (CVirtualRoom* boards = RoomAt(kRoomColorBoards)) {
    // The new board stores the chosen colour, the current time from _time64 and the import value.
    ColorBoardRoomAdd(boards, dialog.GetColor(), _time64(nullptr), m_import.ImportValue());
    boards->RefreshItems();
    boards->SetFocus();
  }
  // Once a colour is confirmed, this runs even when the colour boards room is missing.
  PreAction(12);
  CheckSelectionChange(TRUE, FALSE);
}

void CLibrary_imp::SetSourceMode3D() {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  if (!media) return;
  // The common mode: the first item's, unless the items differ (then 0).
  int commonMode = 0;
  MEDIAENTITY* last = nullptr;
  bool first = true;
  ENTITY* entity = nullptr;
  // The loop stops at the first difference, so selected items after that point keep a mode of 0 if
  // they had one.
  for (int at = GetNextSelected(-1, &entity, kRoomMedia); at >= 0; at = GetNextSelected(at, &entity, kRoomMedia)) {
    auto* item = dynamic_cast<MEDIAENTITY*>(entity);
    if (!item) continue;
    if (item->m_nStereoMode == 0) item->m_nStereoMode = 1;
    last = item;
    if (first) {
      commonMode = item->m_nStereoMode;
      first = false;
    } else if (item->m_nStereoMode != commonMode) {
      commonMode = 0;
      break;
    }
  }
  // With no MEDIAENTITY in the selection, no dialog is shown.
  if (!last) return;
  // The dialog describes the last item visited by the first pass. It is also told whether more
  // than one item is selected.
  CFile3DModeDlgWrapper dialog(this, GetIBasicSetting()->GetLayoutManager(), commonMode, last->m_nMediaKind,
                               last->m_nMediaSubtype, last->m_strFileName, GetSelectedCount(kRoomMedia) > 1);
  const int mode = static_cast<int>(dialog.DoModal());
  // Any result of zero or below leaves every item as it was.
  if (mode <= 0) return;
  for (int at = GetNextSelected(-1, &entity, kRoomMedia); at >= 0; at = GetNextSelected(at, &entity, kRoomMedia)) {
    auto* item = dynamic_cast<MEDIAENTITY*>(entity);
    // Items already in the chosen mode get no notifications at all.
    if (!item || item->m_nStereoMode == mode) continue;
    int index = -1;
    // DecryptMediaName also returns an index through its out parameter. That index becomes the
    // segment for VRO files.
    const CString name = DecryptMediaName(item->m_strFileName, &index);
    int program = 0;
    int segment = -1;
    auto* video = dynamic_cast<VIDEOENTITY*>(item);
    // For kind-1 videos, the program index and segment are sent to the host. The scenes take the
    // new mode here, before the host is asked, so they keep it even when the host refuses below.
    if (video && item->m_nMediaKind == 1) {
      program = video->m_nProgramIndex;
      segment = ExtensionOf(name).CompareNoCase(L"VRO") == 0 ? index : -1;
      for (VIDEOENTITY* scene : video->m_arrScenes) scene->m_nStereoMode = mode;
    }
    // For any mode except 1, the host is asked first. If it sets m_bRetryRequest, the flag is
    // cleared and this item keeps its old mode while the loop moves on.
    if (mode != 1) {
      NotifyHost(panel_event::kStereoModeChanging, name, program, segment, 0);
      if (m_bRetryRequest) {
        m_bRetryRequest = 0;
        continue;
      }
    }
    // Each accepted item is updated, its scene thumbnails refreshed, the host told, and the
    // preview reloaded, one item at a time.
    item->m_nStereoMode = mode;
    if (video) MediaRoomRefreshSceneThumbnails(media, video);
    NotifyHost(panel_event::kStereoModeChanged, name, program, segment, mode);
    MediaRoomReloadPreview(media);
    if (video && item->m_nMediaKind == 1) NotifyHost(panel_event::kVideoStereoModeChanged, name, program, -1, 0);
  }
}

void CLibrary_imp::InstallCommunityFile(UINT id) {
  const bool templateFile = id == panel_cmd::kInstallTemplatePackage;
  const CString caption = templateFile ? L"PVT Files" : L"PVP Files";
  const CString pattern = templateFile ? L"*.pvt" : L"*.pvp";
  CString filter;
  // For template packages this builds "PVT Files (*.pvt)|*.pvt|".
  filter.Format(L"%s (%s)|%s|", caption, pattern, pattern);
  CGFileDialog dialog(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                      filter, this);
  CString folder = GetDefaultSetting()->GetDefaultFolder();
  // Object packages open in the default folder with DEFAULT_CUSTOM_PINP_TEMPLATE appended;
  // template packages open in the default folder itself.
  if (!templateFile) folder += DEFAULT_CUSTOM_PINP_TEMPLATE;
  dialog.SetInitialFolder(folder);
  if (dialog.DoModal() != IDOK) return;
  // The chosen path's extension is checked case-insensitively. On a mismatch, a message is shown
  // and nothing is installed.
  if (ExtensionOf(dialog.GetPathName()).CompareNoCase(templateFile ? L"pvt" : L"pvp") != 0) {
    AfxMessageBox(IDS_NOT_A_TEMPLATE_PACKAGE, MB_OK);
    return;
  }
  // The current room is passed on, so the package is installed for that room's kind.
  m_community.InstallTemplatePackageFile(dialog.GetPathName(), GetCurrentRoom());
}

// --- view, sort and item commands ----------------------------------------------------

BOOL CLibrary_imp::RunViewSortCommand(UINT id) {
  // Checked in order: report view, then icon views, then the sort table. An id found in none of
  // them returns FALSE.
  if (Contains(kReportViewCommands, id)) {
    SetReportView();
    return TRUE;
  }
  if (Contains(kIconViewCommands, id) || Contains(kLargeIconCommands, id)) {
    SetIconView();
    // Icon-view ids pass false here, so switching to plain icons also turns large icons off.
    if (CVirtualRoom* room = RoomAt(kRoomCurrent)) room->SetLargeIcons(Contains(kLargeIconCommands, id));
    return TRUE;
  }
  const auto* sort = std::find_if(std::begin(kSortCommands), std::end(kSortCommands),
                                  [id](const SortCommand& c) { return c.command == id; });
  if (sort == std::end(kSortCommands)) return FALSE;
  PreAction(3);
  // A new column always sorts ascending, and the same column flips direction. For example, if the
  // room is sorted ascending by column 2, id 1807 (also column 2) sorts it descending.
  if (GetSortColumn(kRoomCurrent) != sort->column)
    SortByColumn(sort->column, TRUE, kRoomCurrent);
  else
    SortByColumn(sort->column, IsSortAscending(kRoomCurrent) ? FALSE : TRUE, kRoomCurrent);
  return TRUE;
}

BOOL CLibrary_imp::RunItemCommand(UINT id) {
  const int current = GetCurrentRoom();
  // Starts renaming the first selected item of the given room. It does nothing when that room is
  // missing or has no selection.
  auto renameFirst = [this](int room) {
    CVirtualRoom* target = RoomAt(room);
    if (!target) return;
    const int first = target->GetNextSelected(-1, nullptr);
    if (first >= 0) target->RenameItem(first, nullptr);
  };
  // PreAction runs before any check. The selected index is read from positionRoom and applied to
  // room, so effects take the index from the current room. Folders are recounted even when nothing
  // is selected.
  auto favourite = [this](int room, int positionRoom, BOOL add) {
    PreAction(8);
    CVirtualRoom* target = RoomAt(room);
    CVirtualRoom* positions = RoomAt(positionRoom);
    if (!target || !positions) return;
    const int first = positions->GetNextSelected(-1, nullptr);
    if (first >= 0) DspRoomSetFavourite(target, first, add);
    m_folders.RecountFolders();
  };
  // Deletes only after a Yes to the confirmation. A missing room or a No leaves everything as it
  // is.
  auto deleteTemplates = [this](CVirtualRoom* room) {
    if (!room || AfxMessageBox(IDS_CONFIRM_DELETE_ITEMS, MB_YESNO) != IDYES) return;
    room->DeleteSelected(1);
    m_folders.RecountFolders();
    CheckSelectionChange(TRUE, FALSE);
  };
  switch (id) {
    case panel_cmd::kMediaDeleteWithFiles:
      DeleteMediaWithFiles();
      return TRUE;
    case panel_cmd::kMediaRename:
      renameFirst(kRoomMedia);
      return TRUE;
    case panel_cmd::kColourBoardRename:
      renameFirst(kRoomColorBoards);
      return TRUE;
    case panel_cmd::kRenameInCurrentRoom:
      renameFirst(kRoomCurrent);
      return TRUE;
    case panel_cmd::kTitleRename:
      renameFirst(kRoomTitles);
      return TRUE;
    case panel_cmd::kColourBoardNameByColour: {
      CVirtualRoom* boards = RoomAt(kRoomColorBoards);
      ENTITY* entity = nullptr;
      // If the boards room is missing, entity stays null, so the cast below gives null and the
      // command ends.
      const int first = boards ? boards->GetNextSelected(-1, &entity) : -1;
      auto* board = dynamic_cast<COLORBOARDENTITY*>(entity);
      if (first < 0 || !board) return TRUE;
      CString name;
      // The name is the colour's decimal RGB values, for example 255,128,0 for an orange board.
      name.Format(L"%d,%d,%d", GetRValue(board->m_crColor), GetGValue(board->m_crColor),
                  GetBValue(board->m_crColor));
      boards->RenameItem(first, name);
      return TRUE;
    }
    case panel_cmd::kMediaRenameToFileNames:
      MediaRoomRenameSelectedToFileNames(RoomAt(kRoomMedia));
      return TRUE;
    case panel_cmd::kPhotoRotateClockwise:
    case panel_cmd::kPhotoRotateCounterClockwise:
      // Passes 1 for clockwise and 0 for counter-clockwise.
      MediaRoomRotateSelectedPhotos(RoomAt(kRoomMedia), id == panel_cmd::kPhotoRotateClockwise ? 1 : 0);
      return TRUE;
    case panel_cmd::kTitleDeleteCustom:
      if (CVirtualRoom* titles = RoomAt(kRoomTitles)) {
        const int first = titles->GetNextSelected(-1, nullptr);
        if (first >= 0) TitleRoomDeleteCustomTemplate(titles, first);
      }
      return TRUE;
    case panel_cmd::kEffectFavouriteAdd:
    case panel_cmd::kEffectFavouriteRemove:
      favourite(kRoomEffects, kRoomCurrent, id == panel_cmd::kEffectFavouriteAdd);
      return TRUE;
    case panel_cmd::kTransitionFavouriteAdd:
    case panel_cmd::kTransitionFavouriteRemove:
      favourite(kRoomTransitions, kRoomTransitions, id == panel_cmd::kTransitionFavouriteAdd);
      return TRUE;
    case panel_cmd::kObjectTemplatesDelete:
      // Only the PiP objects and particles rooms can delete templates this way; other rooms ignore
      // the command.
      if (current == kRoomPiPObjects || current == kRoomParticles) deleteTemplates(RoomAt(current));
      return TRUE;
    case panel_cmd::kTitlesDelete:
      deleteTemplates(RoomAt(kRoomTitles));
      return TRUE;
    case panel_cmd::kOpenCommunityRoom:
      // PiP objects and particles open one community page, and titles open the other. Any other
      // room does nothing.
      if (current == kRoomPiPObjects || current == kRoomParticles)
        ShowRoom(kRoomCommunityA);
      else if (current == kRoomTitles)
        ShowRoom(kRoomCommunityB);
      return TRUE;
    case panel_cmd::kTemplateUpload:
      // kTemplateUpload works in all three template rooms, kObjectTemplateUpload in two, and
      // kTitleUpload always targets titles whatever room is current.
      if (IsTemplateRoom(current)) TemplateRoomUploadSelected(RoomAt(current));
      return TRUE;
    case panel_cmd::kObjectTemplateUpload:
      if (current == kRoomPiPObjects || current == kRoomParticles) TemplateRoomUploadSelected(RoomAt(current));
      return TRUE;
    case panel_cmd::kTitleUpload:
      TemplateRoomUploadSelected(RoomAt(kRoomTitles));
      return TRUE;
    case panel_cmd::kTemplateMoreInfo:
      if (current == kRoomTitles)
        NotifyHost(panel_event::kEditTitleTemplate);
      else if (current == kRoomPiPObjects || current == kRoomParticles)
        NotifyHost(panel_event::kEditTemplate);
      return TRUE;
    case panel_cmd::kFileProperties:
      ShowFileProperties();
      return TRUE;
    case panel_cmd::kSearchMedia:
    case panel_cmd::kSearchMediaMenu:
    case panel_cmd::kSearchMediaKey:
      SearchMedia();
      return TRUE;
    case panel_cmd::kShowInFolder:
      ShowFileInFolder();
      return TRUE;
    case panel_cmd::kExtractAudio:
      ExtractAudio();
      return TRUE;
    default:
      return FALSE;
  }
}

void CLibrary_imp::DeleteMediaWithFiles() {
  CVirtualRoom* media = RoomAt(kRoomMedia);
  // Checks the room's own selection count before PreAction, so an empty selection triggers no
  // action.
  if (!media || media->GetSelectedCount() == 0) return;
  PreAction(10);
  // The room decides per item whose file may go (disc files, shared files and
  // the program's own pictures stay); the others leave the library only.
  DeleteSelected(kRoomMedia, 1);
}

void CLibrary_imp::SearchMedia() {
  ENTITY* entity = nullptr;
  // Uses the name of the first selected item in the current room as the search text.
  if (GetNextSelected(-1, &entity, kRoomCurrent) < 0 || !entity) return;
  CSearchMediaDlgWrapper dialog(m_pLayoutMgr, entity->m_szName, this, 0);
  dialog.DoModal();
}

void CLibrary_imp::ShowFileInFolder() {
  // Runs only with exactly one item selected. More than one returns here, and none fails at the
  // next check.
  if (!RoomAt(kRoomMedia) || GetSelectedCount(kRoomMedia) > 1) return;
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity, kRoomMedia) < 0) return;
  auto* item = dynamic_cast<MEDIAENTITY*>(entity);
  // Only media kinds 1 to 3 are shown in the file browser.
  if (!item || item->m_nMediaKind < 1 || item->m_nMediaKind > 3) return;
  ShowInFileBrowser(DecryptMediaName(item->m_strFileName));
}

void CLibrary_imp::ExtractAudio() {
  ENTITY* entity = nullptr;
  if (GetNextSelected(-1, &entity, kRoomCurrent) < 0) return;
  auto* item = dynamic_cast<MEDIAENTITY*>(entity);
  if (!item) return;
  // The save dialog suggests the media's base name, and the "wav" default extension is added to
  // it.
  const CString baseName = BaseNameOf(DecryptMediaName(item->m_strFileName));
  CGFileDialog dialog(FALSE, L"wav", baseName, 528390, LoadResString(IDS_WAVE_FILE_FILTER), this);
  dialog.SetInitialFolder(GetDefaultSetting()->GetDefaultFolder());
  if (dialog.DoModal() != IDOK) return;
  CString path;
  path.Format(L"%s", dialog.GetPathName());
  // The progress dialog is optional. Extraction still runs without it and receives a null dialog.
  if (m_import.ProgressDialog()) {
    m_import.ProgressDialog()->ShowWindow(SW_SHOW);
    m_import.ProgressDialog()->SetTitleLabel(LoadResString(IDS_EXTRACT_AUDIO_TITLE));
    m_import.ProgressDialog()->SetMessageText(path);
    m_import.ProgressDialog()->SetRange(0, 100);
  }
  MediaRoomExtractAudio(RoomAt(kRoomMedia), path, m_import.ProgressDialog());
}

// --- the file properties dialog --------------------------------------------------------

void CLibrary_imp::ShowFileProperties() {
  ENTITY* entity = nullptr;
  // Only the first selected item of the current room is described, and only if it is a
  // MEDIAENTITY.
  if (GetNextSelected(-1, &entity, kRoomCurrent) < 0) return;
  auto* item = dynamic_cast<MEDIAENTITY*>(entity);
  if (!item) return;
  FilePropertyValues values;
  values.mediaKind = item->m_nMediaKind;
  values.path = DecryptMediaName(item->m_strFileName);
  // For kind 3 the type text comes from the audio subtype; every other kind uses the media
  // subtype.
  GetMediaKindText(item->m_nMediaKind == 3 ? item->m_nAudioSubtype : item->m_nMediaSubtype, &values.typeText,
                   item->m_nMediaKind);
  // A negative stored size is shown as 0.
  values.fileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(item->m_llFileSize, 0));
  values.created = item->m_ftCreated;
  values.videoSubtype = item->m_nVideoSubtype;
  values.audioSubtype = item->m_nAudioSubtype;
  if (auto* video = dynamic_cast<VIDEOENTITY*>(item)) {
    GetTypeText(item->m_nVideoSubtype, &values.codecText);
    values.durationText = FrameNumToHMSFTimeEX(video->m_llLength);
    // Clamped to at least 1 so the conversion below never divides by zero.
    const std::int64_t perSecond = std::max<std::int64_t>(GetOneSecondFrameCount(), 1);
    // Converts frames to 100 ns units. For example, 250 frames at 25 per second gives 250 ×
    // 10,000,000 / 25 = 100,000,000, which is 10 s.
    values.duration100ns = video->m_llLength * 10'000'000 / perSecond;
    // The engine reports kbit/s; the dialog works in bit/s.
    values.videoBitRate = static_cast<std::int64_t>(video->m_nInfo20) * 1000;
    values.width = video->m_nWidth;
    values.height = video->m_nHeight;
    values.frameRate = video->m_fInfo18;
    values.aspectX = video->m_nDisplayAspectX;
    values.aspectY = video->m_nDisplayAspectY;
    values.scanType = video->m_nInfo19;
    // The engine reports no variable-rate flag: the line says "No".
    values.variableFrameRate = 0;
    // When the video subtype is 11, the audio type text comes from GetTypeText with that same
    // value. Otherwise it comes from the audio subtype treated as kind 3.
    if (item->m_nVideoSubtype == 11)
      GetTypeText(11, &values.audioTypeText);
    else
      GetMediaKindText(item->m_nAudioSubtype, &values.audioTypeText, 3);
    values.sampleRate = video->m_nInfo4097;
    // Converted the same way as the video rate, so a reported 192 becomes 192000.
    values.audioBitRate = static_cast<std::int64_t>(video->m_nInfo4099) * 1000;
    values.channels = video->m_nInfo4096;
  } else if (auto* photo = dynamic_cast<IMAGEENTITY*>(item)) {
    values.width = photo->m_nWidth;
    values.height = photo->m_nHeight;
    values.bitsPerPixel = photo->m_nInfo15;
    values.exifText = MediaRoomExifSummary(RoomAt(kRoomMedia), values.path);
  } else if (auto* audio = dynamic_cast<AUDIOENTITY*>(item)) {
    GetMediaKindText(item->m_nAudioSubtype, &values.audioTypeText, 3);
    values.durationText = FrameNumToHMSFTimeEX(audio->m_llLength);
    values.sampleRate = audio->m_nInfo4097;
    values.audioBitRate = static_cast<std::int64_t>(audio->m_nInfo4099) * 1000;
    values.channels = audio->m_nInfo4096;
  }
  // ComposeFileProperties turns the gathered values into three heading and text pairs, which fill
  // the dialog in that order.
  const FilePropertyTexts texts = ComposeFileProperties(values);
  CFilePropertyDlgWrapper dialog(texts.heading1, texts.text1, texts.heading2, texts.text2, texts.heading3,
                                 texts.text3, this, GetIBasicSetting()->GetLayoutManager());
  dialog.DoModal();
}
