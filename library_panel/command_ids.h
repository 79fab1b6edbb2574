#pragma once
// The command and message numbers the panel dispatches on, by name. The
// numbers are fixed: they are the host's menu, button and message numbers.

#include "host_sdk/core/types.h"

namespace panel_cmd {

// --- buttons of the panel (clicks)
inline constexpr UINT kDetectScenes = 1948;
inline constexpr UINT kDetectScenesMenu = 1834;
inline constexpr UINT kImportFiles = 1789;
inline constexpr UINT kImportFolder = 1790;
inline constexpr UINT kSortViewMenu = 1949;
inline constexpr UINT kMediaAddMenu = 11167;
inline constexpr UINT kRoomMenu = 2694;
inline constexpr UINT kOnlineMenu = 10758;
inline constexpr UINT kPiPAction = 17005;  // the picture-in-picture room's own button

// --- the media room's sort and view commands (the sort-view menu)
inline constexpr UINT kMediaSortByName = 1793;
inline constexpr UINT kMediaSortByDuration = 1794;
inline constexpr UINT kMediaSortBySize = 1795;
inline constexpr UINT kMediaSortByDate = 1796;
inline constexpr UINT kMediaSortByFormat = 1797;
inline constexpr UINT kMediaViewIcons = 1798;
inline constexpr UINT kMediaViewLargeIcons = 17202;
inline constexpr UINT kMediaViewReport = 1799;

// --- commands of the button menus
inline constexpr UINT kSelectAll = 1800;
inline constexpr UINT kSelectAllKey = 7031;
inline constexpr UINT kMediaDelete = 1801;
inline constexpr UINT kMediaDeleteMenu = 1831;
inline constexpr UINT kMediaClearOrFileList = 1802;  // clears the open folder, or shows the file list
inline constexpr UINT kColourBoardAdd = 1803;
inline constexpr UINT kColourBoardsDefaults = 1804;
inline constexpr UINT kMediaShowScenes = 1835;
inline constexpr UINT kColourBoardDelete = 1839;
inline constexpr UINT kMediaDeleteAll = 11168;
inline constexpr UINT kInsert = 1830;
inline constexpr UINT kInsertVariant = 17301;
inline constexpr UINT kSourceMode3D = 17053;
inline constexpr UINT kInstallTemplatePackage = 11082;  // .pvt
inline constexpr UINT kInstallObjectPackage = 11081;    // .pvp
inline constexpr UINT kPhotoDownload = 10760;
inline constexpr UINT kAlbumDownload = 16058;
inline constexpr UINT kSoundDownload = 10761;
inline constexpr UINT kMoreTemplates = 11187;

// --- item commands of the context menus
inline constexpr UINT kMediaDeleteWithFiles = 1832;
inline constexpr UINT kMediaRename = 1833;
inline constexpr UINT kColourBoardRename = 1840;
inline constexpr UINT kRenameInCurrentRoom = 11429;
inline constexpr UINT kTitleRename = 11430;
inline constexpr UINT kColourBoardNameByColour = 2676;
inline constexpr UINT kMediaRenameToFileNames = 2674;
inline constexpr UINT kPhotoRotateClockwise = 5492;
inline constexpr UINT kPhotoRotateCounterClockwise = 5493;
inline constexpr UINT kTitleDeleteCustom = 2475;
inline constexpr UINT kEffectFavouriteAdd = 1842;
inline constexpr UINT kEffectFavouriteRemove = 2474;
inline constexpr UINT kTransitionFavouriteAdd = 1846;
inline constexpr UINT kTransitionFavouriteRemove = 2477;
inline constexpr UINT kObjectTemplatesDelete = 11177;
inline constexpr UINT kTitlesDelete = 11180;
inline constexpr UINT kOpenCommunityRoom = 11173;
inline constexpr UINT kTemplateUpload = 11174;
inline constexpr UINT kObjectTemplateUpload = 11176;
inline constexpr UINT kTitleUpload = 11179;
inline constexpr UINT kTemplateMoreInfo = 11188;
inline constexpr UINT kFileProperties = 1836;
inline constexpr UINT kSearchMedia = 11590;
inline constexpr UINT kSearchMediaMenu = 16047;
inline constexpr UINT kSearchMediaKey = 16048;
inline constexpr UINT kShowInFolder = 16852;
inline constexpr UINT kExtractAudio = 4998;

// --- room buttons (1982: the media room, resolved at the click)
inline constexpr UINT kRoomButtonMedia = 1982;
inline constexpr UINT kRoomButtonEffects = 1983;
inline constexpr UINT kRoomButtonTitles = 1984;
inline constexpr UINT kRoomButtonTransitions = 1985;
inline constexpr UINT kRoomButtonPiPObjects = 10557;
inline constexpr UINT kRoomButtonParticles = 16262;

// --- the extra room buttons, which open the host's own panels, and the
// button that gives the host its view back
inline constexpr UINT kHostRoomButton1 = 2017;
inline constexpr UINT kHostRoomButton2 = 2019;
inline constexpr UINT kHostRoomButton3 = 3771;
inline constexpr UINT kHostRoomButton4 = 3766;
inline constexpr UINT kResetViewButton = 3802;

// --- the room button bar's scroll buttons, the community pages' back
// button and the folder manager's hide command
inline constexpr UINT kBarBack = 16135;
inline constexpr UINT kBarForward = 16136;
inline constexpr UINT kBackButton = 16256;
inline constexpr UINT kHideFolderManager = 11538;

// --- combo boxes of the panel (selection changes)
inline constexpr UINT kFolderCombo = 16226;
inline constexpr UINT kFilterCombo = 1981;

// --- the community pages' title text
inline constexpr UINT kTitleCtrl = 16730;

}  // namespace panel_cmd

namespace panel_msg {

// Window messages the rooms and the host send the panel.
inline constexpr UINT kInsertRequest = 2048;
inline constexpr UINT kMediaDropState = 2093;
inline constexpr UINT kForwardMediaItem = 2085;  // lParam: the entity
inline constexpr UINT kShowMessage = 2105;       // lParam: the text
inline constexpr UINT kEffectDefaultSelection = 2109;
inline constexpr UINT kSetInUseMark = 1424;
inline constexpr UINT kClearInUseMarks = 1425;
inline constexpr UINT kConfirmHDVideo = 2144;
inline constexpr UINT kFolderClicked = 2100;  // from the folder manager

}  // namespace panel_msg

namespace panel_event {

// Event codes the panel sends the host (NotifyHost).
inline constexpr UINT kRoomChanged = 2025;
inline constexpr UINT kSelectionChanged = 2026;
inline constexpr UINT kCategoryChanged = 2027;
inline constexpr UINT kItemCountChanged = 2032;
inline constexpr UINT kPreAction = 2041;
inline constexpr UINT kSelectionRefreshed = 2070;
inline constexpr UINT kResetView = 2121;
inline constexpr UINT kRoomText = 2042;  // a room's text, forwarded
inline constexpr UINT kInsertRequest = 2048;
inline constexpr UINT kMediaItem = 2058;  // the item picked in the media room
inline constexpr UINT kStereoModeChanged = 2072;
inline constexpr UINT kStereoModeChanging = 2108;
// ResetRoomButtons sends all six, in this order: the host closes the pages
// of its own rooms.
inline constexpr UINT kRoomButtonsReset = 2117;
inline constexpr UINT kRoomButtonsReset2 = 2123;
inline constexpr UINT kRoomButtonsReset3 = 2122;
inline constexpr UINT kRoomButtonsReset4 = 2115;
inline constexpr UINT kRoomButtonsReset5 = 2125;
inline constexpr UINT kRoomButtonsReset6 = 2127;
// The extra room buttons (panel_cmd::kHostRoomButton1 to 4): each asks the
// host for its page; 3 and 4 wrap theirs in kHostPageOpening and kHostPageShown.
inline constexpr UINT kHostRoom1 = 2114;
inline constexpr UINT kHostRoom2 = 2116;
inline constexpr UINT kHostRoom3 = 2120;
inline constexpr UINT kHostRoom4 = 2124;
inline constexpr UINT kHostPageOpening = 2051;
inline constexpr UINT kHostPageShown = 2050;
inline constexpr UINT kImportBegin = 2118;
inline constexpr UINT kImportFiles = 2136;
// Scene detection: the video's scenes were collected, the dialog is about to
// open (with the video's name) and is open; the end comes when the dialog
// closed without scenes or the scene import finished.
inline constexpr UINT kScenesListed = 2030;
inline constexpr UINT kSceneDialogOpening = 2063;
inline constexpr UINT kSceneDialogShown = 2067;
inline constexpr UINT kSceneDetectionEnded = 2064;
// Around the host's own file dialog of the file import.
inline constexpr UINT kFileDialogOpening = 2068;
inline constexpr UINT kFileDialogClosed = 2069;
// A panel button's drop-down menu is about to open.
inline constexpr UINT kButtonMenuOpening = 2028;
// A room's context menu and drag, passed on from the room's messages.
inline constexpr UINT kRoomContextMenu = 2029;
inline constexpr UINT kDragBegun = 2031;
inline constexpr UINT kMoreEffects = 2038;
inline constexpr UINT kCaptureVideo = 2056;
// The template rooms' edit and create buttons: the host's designers do the work.
inline constexpr UINT kEditTemplate = 2059;
inline constexpr UINT kEditTitleTemplate = 2060;
inline constexpr UINT kNewPiPObject = 2061;
inline constexpr UINT kNewParticleObject = 2066;
// After kStereoModeChanged, for a video (text: its path).
inline constexpr UINT kVideoStereoModeChanged = 2073;
// After an import, for each raw picture the user agreed to convert: its
// copy is in the media room (text: the raw picture's path and the copy's, a
// line each) or it could not be converted (text: its path).
inline constexpr UINT kRawPictureConverted = 2160;
inline constexpr UINT kRawPictureNotConverted = 2161;

}  // namespace panel_event
