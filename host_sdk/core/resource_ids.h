/*
 * Names the host's fixed menu and string resource ids, grouped by the panel, room or dialog whose
 * heading they sit under, and gives the positions of the sub-menus inside the library sort menu.
 * Some groups are consecutive id ranges that can be reached by adding an offset to a FIRST
 * constant; most ids are scattered, so each needs its own name and no arithmetic between
 * neighbours holds. A format note lists what the string is formatted with.
 */
#pragma once
// Ids of the host's string and menu resources (resources.h). The numbers are
// fixed by the host; the texts behind them live in the resources_*.cpp tables.
// IDS_ names a string, IDR_ a menu.

#include "host_sdk/core/types.h"

// ---------------------------------------------------------------------------
// Menus

inline constexpr UINT IDR_MENU_COLOR_BOARD_ROOM = 19;      // colour board room's context menu
// The menu ids are neither consecutive nor ordered by room, so each one must be looked up by its
// own name; 21 is not among them.
inline constexpr UINT IDR_MENU_EFFECT_ROOM = 20;           // video effect room's context menu
inline constexpr UINT IDR_MENU_TRANSITION_ROOM = 22;       // transition room's context menu
inline constexpr UINT IDR_MENU_COMPOSER_ROOM = 1300;       // music composer room's context menu
inline constexpr UINT IDR_MENU_MEDIA_ROOM = 11607;         // media room's context menu
inline constexpr UINT IDR_MENU_FOLDER_MANAGER = 16013;     // folder manager's context menu
// The sub-menus of this menu sit at the SORT_VIEW_SUBMENU_ positions below; the sub-menu 6 noted
// here is SORT_VIEW_SUBMENU_MEDIA_ADD.
inline constexpr UINT IDR_MENU_LIBRARY_SORT_VIEW = 16016;  // panel button 1949; sub-menu 6 is button 11167's
inline constexpr UINT IDR_MENU_LIBRARY_ROOM = 16017;       // panel button 2694, one sub-menu per room index
inline constexpr UINT IDR_MENU_TEMPLATE_ROOM = 16045;      // picture-in-picture, particle and community rooms
inline constexpr UINT IDR_MENU_TITLE_ROOM = 16046;         // title room's context menu
inline constexpr UINT IDR_MENU_ONLINE_DOWNLOAD = 16059;    // panel button 10758
inline constexpr UINT IDR_MENU_TITLE_TEMPLATE = 16892;     // panel button 11187 in the title room

// The position of each room's sub-menu in IDR_MENU_LIBRARY_SORT_VIEW.
inline constexpr int SORT_VIEW_SUBMENU_MEDIA = 0;
// Positions run 0 to 7 with no gap, so the sort-view menu needs eight sub-menus for every position
// to be valid, and inserting one in the resource shifts every later position.
inline constexpr int SORT_VIEW_SUBMENU_COLOR_BOARDS = 1;
inline constexpr int SORT_VIEW_SUBMENU_EFFECTS = 2;
inline constexpr int SORT_VIEW_SUBMENU_TITLES = 3;
inline constexpr int SORT_VIEW_SUBMENU_TRANSITIONS = 4;
inline constexpr int SORT_VIEW_SUBMENU_PIP_OBJECTS = 5;
// Position 6 breaks the room pattern of its neighbours: it belongs to a panel button rather than a
// room.
inline constexpr int SORT_VIEW_SUBMENU_MEDIA_ADD = 6;
inline constexpr int SORT_VIEW_SUBMENU_PARTICLES = 7;

// ---------------------------------------------------------------------------
// Library panel

inline constexpr UINT IDS_BOLD_FONT_FACE = 1255;
// _wtoi yields 0 for text that is not a number, so a bad translation of this string gives a zero
// point size rather than an error.
inline constexpr UINT IDS_BOLD_FONT_POINTS = 1257;  // an integer, read with _wtoi

// Import titles and file filters: the filter ids 765 to 768 are consecutive, while the all-files
// label and its pattern sit apart at 11772 and 11773.
inline constexpr UINT IDS_IMPORT_MEDIA_TITLE = 512;
inline constexpr UINT IDS_IMPORT_SCENES_TITLE = 911;
inline constexpr UINT IDS_FILTER_ALL_MEDIA = 765;
inline constexpr UINT IDS_FILTER_VIDEO = 766;
inline constexpr UINT IDS_FILTER_AUDIO = 767;
inline constexpr UINT IDS_FILTER_IMAGE = 768;
inline constexpr UINT IDS_FILTER_ALL_FILES = 11772;
inline constexpr UINT IDS_FILTER_ALL_FILES_PATTERN = 11773;
inline constexpr UINT IDS_IMPORT_FAILED = 3196;
// Both limit texts take the same two arguments, so either id can be passed to the same formatting
// call.
inline constexpr UINT IDS_MEDIA_LIMIT_REACHED = 3205;         // format: limit, system maximum
inline constexpr UINT IDS_MEDIA_LIMIT_REACHED_OLD_OS = 3206;  // format: limit, system maximum
inline constexpr UINT IDS_HD_VIDEO_CONFIRM = 16351;
inline constexpr UINT IDS_EXTRACT_AUDIO_TITLE = 4999;
inline constexpr UINT IDS_WAVE_FILE_FILTER = 5000;

inline constexpr UINT IDS_NOT_A_TEMPLATE_PACKAGE = 11481;
inline constexpr UINT IDS_TEMPLATE_NOT_INSTALLED = 17591;  // format: the reason
inline constexpr UINT IDS_NETWORK_UNAVAILABLE = 11423;
inline constexpr UINT IDS_CONFIRM_DELETE_ITEMS = 11499;
inline constexpr UINT IDS_COMMUNITY_PAGE_OFFLINE = 16338;
// Holds an address rather than display text; when opened through OpenAddress it must pass
// CheckedWebAddress, so only an absolute http or https address with a host will open.
inline constexpr UINT IDS_MORE_EFFECTS_ADDRESS = 17549;

// Tool tips of the panel's template buttons, per room.
inline constexpr UINT IDS_TIP_TITLE_COMMUNITY = 11356;
// The tool-tip ids are not one range: the title ones sit between 11356 and 11411, the
// picture-in-picture ones mix 11xxx and 17xxx ids, and the particle ones are the consecutive run
// 16283 to 16286.
inline constexpr UINT IDS_TIP_TITLE_UPLOAD = 11385;
inline constexpr UINT IDS_TIP_TITLE_MENU = 11410;
inline constexpr UINT IDS_TIP_TITLE_EDIT = 11411;
inline constexpr UINT IDS_TIP_PIP_COMMUNITY = 11355;
inline constexpr UINT IDS_TIP_PIP_UPLOAD = 11384;
inline constexpr UINT IDS_TIP_PIP_CREATE = 11187;
inline constexpr UINT IDS_TIP_PIP_EDIT = 11188;
inline constexpr UINT IDS_TIP_PIP_EDIT_DRAWING = 17405;
inline constexpr UINT IDS_TIP_PIP_DRAW = 17005;
inline constexpr UINT IDS_TIP_PARTICLE_EDIT = 16283;
inline constexpr UINT IDS_TIP_PARTICLE_CREATE = 16284;
inline constexpr UINT IDS_TIP_PARTICLE_UPLOAD = 16285;
inline constexpr UINT IDS_TIP_PARTICLE_COMMUNITY = 16286;

// Folders and the folder manager.
inline constexpr UINT IDS_FOLDER_COLOR_BOARDS = 743;
// Folder strings: the kind labels 16397 and 16398 and the three tip labels 16399 to 16401 form one
// run, while the other folder ids are scattered.
inline constexpr UINT IDS_FOLDER_ALL_ITEMS = 11589;
inline constexpr UINT IDS_FOLDER_BACKGROUNDS = 16690;
inline constexpr UINT IDS_NEW_FOLDER_NAME = 11056;
inline constexpr UINT IDS_NO_EARLIER_FOLDER = 11140;
inline constexpr UINT IDS_NO_LATER_FOLDER = 11141;
inline constexpr UINT IDS_FOLDER_MANAGER_TIP = 11537;
inline constexpr UINT IDS_FOLDER_NAME_EXISTS = 16035;
inline constexpr UINT IDS_FOLDER_NAME_EMPTY = 16289;
inline constexpr UINT IDS_CONFIRM_DELETE_FOLDER = 16843;
inline constexpr UINT IDS_FOLDER_KIND_BUILT_IN = 16397;
inline constexpr UINT IDS_FOLDER_KIND_USER = 16398;
inline constexpr UINT IDS_FOLDER_TIP_NAME = 16399;
inline constexpr UINT IDS_FOLDER_TIP_KIND = 16400;
inline constexpr UINT IDS_FOLDER_TIP_ITEMS = 16401;

// File properties: headings, labels, units and values.
inline constexpr UINT IDS_PROP_FILE_HEADING = 2810;
// The file heading and its labels run 2810 to 2814; the video heading and labels continue at 2815,
// 2816, 2818 and 2819, with bit rate, aspect ratio and scan type taken from unrelated ranges.
inline constexpr UINT IDS_PROP_PATH = 2811;
inline constexpr UINT IDS_PROP_TYPE = 2812;
inline constexpr UINT IDS_PROP_SIZE = 2813;
inline constexpr UINT IDS_PROP_CREATED = 2814;
inline constexpr UINT IDS_PROP_VIDEO_HEADING = 2815;
inline constexpr UINT IDS_PROP_DURATION = 2816;
inline constexpr UINT IDS_PROP_BIT_RATE = 380;
inline constexpr UINT IDS_PROP_RESOLUTION = 2818;
inline constexpr UINT IDS_PROP_FRAME_RATE = 2819;
inline constexpr UINT IDS_PROP_ASPECT_RATIO = 1221;
inline constexpr UINT IDS_PROP_SCAN_TYPE = 987;
// The four scan values are consecutive, 16857 to 16860, in the order top field first, progressive,
// bottom field first, unknown; any lookup by offset from IDS_SCAN_TOP_FIELD_FIRST depends on that
// order.
inline constexpr UINT IDS_SCAN_TOP_FIELD_FIRST = 16857;
inline constexpr UINT IDS_SCAN_PROGRESSIVE = 16858;
inline constexpr UINT IDS_SCAN_BOTTOM_FIELD_FIRST = 16859;
inline constexpr UINT IDS_SCAN_UNKNOWN = 16860;
inline constexpr UINT IDS_PROP_VARIABLE_FRAME_RATE = 17454;
// Yes and no are not neighbours (17455 and 11769), so a boolean cannot be turned into an id by
// adding 0 or 1.
inline constexpr UINT IDS_PROP_YES = 17455;
inline constexpr UINT IDS_PROP_NO = 11769;
inline constexpr UINT IDS_PROP_PHOTO_HEADING = 2823;
// The photo and audio headings, 2823 and 2820, sit beside this colour-depth label at 2822.
inline constexpr UINT IDS_PROP_COLOR_DEPTH = 2822;
inline constexpr UINT IDS_PROP_AUDIO_HEADING = 2820;
inline constexpr UINT IDS_PROP_SAMPLE_RATE = 3298;
inline constexpr UINT IDS_PROP_CHANNELS = 2837;
// Stereo's id (350) is one below mono's (351), and the three, four and 5.1 channel ids are
// scattered, so a channel count cannot index these ids.
inline constexpr UINT IDS_CHANNELS_MONO = 351;
inline constexpr UINT IDS_CHANNELS_STEREO = 350;
inline constexpr UINT IDS_CHANNELS_THREE = 2839;
inline constexpr UINT IDS_CHANNELS_FOUR = 2841;
inline constexpr UINT IDS_CHANNELS_SURROUND_5_1 = 11349;
inline constexpr UINT IDS_PROP_CAMERA_HEADING = 11319;
inline constexpr UINT IDS_UNIT_FPS = 3212;
inline constexpr UINT IDS_UNIT_KHZ = 130;
inline constexpr UINT IDS_UNIT_KBPS = 473;

// ---------------------------------------------------------------------------
// Media room

inline constexpr UINT IDS_MEDIA_COL_NAME = 734;
// The column headings 734 to 738 and the category names 739 to 742 form one unbroken run, and
// IDS_FOLDER_COLOR_BOARDS at 743 continues it.
inline constexpr UINT IDS_MEDIA_COL_DURATION = 735;
inline constexpr UINT IDS_MEDIA_COL_SIZE = 736;
inline constexpr UINT IDS_MEDIA_COL_DATE = 737;
inline constexpr UINT IDS_MEDIA_COL_FORMAT = 738;  // also the format label of the file properties
inline constexpr UINT IDS_MEDIA_CATEGORY_ALL = 739;
inline constexpr UINT IDS_MEDIA_CATEGORY_VIDEO = 740;
inline constexpr UINT IDS_MEDIA_CATEGORY_AUDIO = 741;
inline constexpr UINT IDS_MEDIA_CATEGORY_PHOTO = 742;
// The 3D category lies outside that run, at 17059.
inline constexpr UINT IDS_MEDIA_CATEGORY_3D = 17059;
inline constexpr UINT IDS_MEDIA_UP_ONE_LEVEL_TIP = 912;
inline constexpr UINT IDS_MEDIA_SHADOW_IN_PROGRESS = 16340;
inline constexpr UINT IDS_MEDIA_SHADOW_READY = 16341;
inline constexpr UINT IDS_MEDIA_SOURCE_FORMAT = 17321;
inline constexpr UINT IDS_MEDIA_SOURCE_FORMAT_3D = 17322;
inline constexpr UINT IDS_FORMAT_UNKNOWN = 1050;  // format: code, sub-code

// Names of video codes and of file, photo and audio formats.
inline constexpr UINT IDS_FORMAT_MPEG1 = 791;
// Format names are grouped loosely by kind: video around 789 to 799 plus scattered higher ids,
// photos at 800 to 803 and 946 to 952 plus a few higher ids, audio at 953 to 955 plus scattered
// ids; no formula leads from a format to its id.
inline constexpr UINT IDS_FORMAT_MPEG2 = 792;
inline constexpr UINT IDS_FORMAT_VCD = 793;
inline constexpr UINT IDS_FORMAT_DVD_VIDEO = 794;
inline constexpr UINT IDS_FORMAT_MPEG4 = 4432;
inline constexpr UINT IDS_FORMAT_AVCHD = 4433;
inline constexpr UINT IDS_FORMAT_H264 = 10723;
inline constexpr UINT IDS_FORMAT_AVI = 789;
inline constexpr UINT IDS_FORMAT_WMV = 790;
inline constexpr UINT IDS_FORMAT_HEVC = 10722;
inline constexpr UINT IDS_FORMAT_QUICKTIME = 796;
inline constexpr UINT IDS_FORMAT_FLASH_VIDEO = 797;
inline constexpr UINT IDS_FORMAT_DV = 798;
inline constexpr UINT IDS_FORMAT_MOTION_JPEG = 11814;
inline constexpr UINT IDS_FORMAT_DVD_VR = 4774;
inline constexpr UINT IDS_FORMAT_DVD_PLUS_VR = 799;
inline constexpr UINT IDS_FORMAT_MPEG2_TS = 5705;
inline constexpr UINT IDS_FORMAT_MATROSKA = 11059;
inline constexpr UINT IDS_FORMAT_3GP = 11320;
inline constexpr UINT IDS_FORMAT_WEBM = 11815;
// The photo ids 800 to 803 and 946 to 952 are two consecutive runs, in the order listed.
inline constexpr UINT IDS_FORMAT_BMP = 800;
inline constexpr UINT IDS_FORMAT_JPEG = 801;
inline constexpr UINT IDS_FORMAT_GIF = 802;
inline constexpr UINT IDS_FORMAT_PNG = 803;
inline constexpr UINT IDS_FORMAT_TIFF = 946;
inline constexpr UINT IDS_FORMAT_TGA = 947;
inline constexpr UINT IDS_FORMAT_PCX = 948;
inline constexpr UINT IDS_FORMAT_ICO = 949;
inline constexpr UINT IDS_FORMAT_WMF = 950;
inline constexpr UINT IDS_FORMAT_EMF = 951;
inline constexpr UINT IDS_FORMAT_JPEG2000 = 952;
inline constexpr UINT IDS_FORMAT_CAMERA_RAW = 4772;
inline constexpr UINT IDS_FORMAT_MPO = 17142;
inline constexpr UINT IDS_FORMAT_JPS = 17143;
// MPEG audio (954) and MP3 (953) are separate strings with adjacent ids, listed here out of id
// order.
inline constexpr UINT IDS_FORMAT_MPEG_AUDIO = 954;
inline constexpr UINT IDS_FORMAT_WAV = 955;
inline constexpr UINT IDS_FORMAT_AC3 = 3315;
inline constexpr UINT IDS_FORMAT_MP3 = 953;
inline constexpr UINT IDS_FORMAT_WMA = 3314;
inline constexpr UINT IDS_FORMAT_AAC = 11811;
inline constexpr UINT IDS_FORMAT_VORBIS = 3318;
inline constexpr UINT IDS_FORMAT_FLAC = 3319;
inline constexpr UINT IDS_FORMAT_AIFF = 3320;
inline constexpr UINT IDS_FORMAT_AMR = 4771;
inline constexpr UINT IDS_FORMAT_LPCM = 11425;
inline constexpr UINT IDS_FORMAT_DTS = 11761;

// Import, scenes, deletion and audio extraction.
inline constexpr UINT IDS_THIS_PROGRAM = 114;
// The raw-conversion strings 11915 to 11922 are consecutive; the no-space message at 1182 sits
// apart from them.
inline constexpr UINT IDS_RAW_CONVERT_NO_SPACE = 1182;
inline constexpr UINT IDS_IMPORT_NO_VIDEO_STREAM = 1409;
inline constexpr UINT IDS_IMPORT_PROTECTED_FILE = 5631;  // format: name, extension, program
inline constexpr UINT IDS_IMPORT_VIDEO_TOO_SHORT = 11442;
inline constexpr UINT IDS_RAW_CONVERT_TITLE = 11915;
inline constexpr UINT IDS_RAW_CONVERT_QUESTION = 11916;      // format: raw file, output file
// Its argument is made of lines of the form IDS_RAW_CONVERT_FAILED_LINE formats, one per raw file.
inline constexpr UINT IDS_RAW_CONVERT_FAILED = 11917;        // format: one "file: reason" a line
inline constexpr UINT IDS_RAW_CONVERT_FAILED_LINE = 11918;   // format: raw file, reason
inline constexpr UINT IDS_RAW_NOT_RAW = 11919;
inline constexpr UINT IDS_RAW_DAMAGED = 11920;
inline constexpr UINT IDS_RAW_NOT_WRITTEN = 11921;           // format: output folder
inline constexpr UINT IDS_RAW_NO_DECODER = 11922;
inline constexpr UINT IDS_SCENE_NAME = 933;                  // format: number, suffix
// The three delete messages each take a path; permission denied (16390) is far from the other two
// (3111 and 3112).
inline constexpr UINT IDS_DELETE_PERMISSION_DENIED = 16390;  // format: path
inline constexpr UINT IDS_DELETE_LOCKED_FILE = 3111;         // format: path
inline constexpr UINT IDS_DELETE_FILE_CONFIRM = 3112;        // format: path
inline constexpr UINT IDS_EXTRACT_AUDIO_FILE_LOCKED = 779;
// The photo-turn strings form the consecutive run 17640 to 17646.
inline constexpr UINT IDS_ROTATED_PHOTOS_SAVED = 17640;  // format: the new files, one a line
inline constexpr UINT IDS_PICTURES_UNREADABLE = 17641;   // format: the files, one a line
// Its argument is made of lines of the form IDS_PHOTO_TURN_FAILED_LINE formats, one per photo.
inline constexpr UINT IDS_PHOTOS_NOT_TURNED = 17642;     // format: one "file: reason" a line
inline constexpr UINT IDS_PHOTO_TURN_FAILED_LINE = 17643;  // format: file, reason
inline constexpr UINT IDS_PHOTO_TURN_UNREADABLE = 17644;
inline constexpr UINT IDS_PHOTO_TURN_TOO_LARGE = 17645;
inline constexpr UINT IDS_PHOTO_TURN_NOT_WRITTEN = 17646;  // format: output folder

// Photo properties (camera information).
inline constexpr UINT IDS_EXIF_CAMERA_MAKER = 11286;
// The camera labels form two runs, 11286 to 11288 and 11314 to 11318, and IDS_PROP_CAMERA_HEADING
// at 11319 follows the second directly.
inline constexpr UINT IDS_EXIF_CAMERA_MODEL = 11287;
inline constexpr UINT IDS_EXIF_DATE_TAKEN = 11288;
inline constexpr UINT IDS_EXIF_DIMENSIONS = 11314;
inline constexpr UINT IDS_EXIF_EXPOSURE_TIME = 11315;
inline constexpr UINT IDS_EXIF_F_NUMBER = 11316;
inline constexpr UINT IDS_EXIF_FLASH = 11317;
inline constexpr UINT IDS_EXIF_SECONDS = 11318;

// ---------------------------------------------------------------------------
// Colour board room

inline constexpr UINT IDS_BOARD_COL_NAME = 754;
// Columns 754 to 757 are consecutive but the date column is 759, so adding a column index to
// IDS_BOARD_COL_NAME fails past blue.
inline constexpr UINT IDS_BOARD_COL_RED = 755;
inline constexpr UINT IDS_BOARD_COL_GREEN = 756;
inline constexpr UINT IDS_BOARD_COL_BLUE = 757;
inline constexpr UINT IDS_BOARD_COL_DATE = 759;

// ---------------------------------------------------------------------------
// Effect and transition rooms

inline constexpr UINT IDS_EFFECT_COL_NAME = 832;
// Effect and transition columns sit together: transitions at 830 and 831, effects at 832 and 833,
// then the template name column 834 and the title category column 835.
inline constexpr UINT IDS_EFFECT_COL_CATEGORY = 833;
inline constexpr UINT IDS_EFFECT_COL_VERSION = 17058;
inline constexpr UINT IDS_EFFECT_FAVORITES = 945;
inline constexpr UINT IDS_EFFECT_TIP_KIND = 17365;
inline constexpr UINT IDS_EFFECT_TIP_3D = 17366;
inline constexpr UINT IDS_EFFECT_ACCELERATED_GPU = 16143;
inline constexpr UINT IDS_EFFECT_ACCELERATED_HARDWARE = 11741;
inline constexpr UINT IDS_EFFECT_ACCELERATED_3D = 16895;
inline constexpr UINT IDS_TRANSITION_COL_NAME = 830;
inline constexpr UINT IDS_TRANSITION_COL_CATEGORY = 831;
inline constexpr UINT IDS_TRANSITION_FAVORITES = 957;
inline constexpr UINT IDS_AUDIO_TRANSITION_LINEAR = 17351;
inline constexpr UINT IDS_AUDIO_TRANSITION_EXPONENTIAL = 17352;
inline constexpr UINT IDS_CATEGORY_AUDIO_TRANSITIONS = 17296;  // engine category 300
inline constexpr UINT IDS_CATEGORY_3D = 17354;                 // 3D effects and 3D templates

// Engine category names: codes 0, 1, 2, 4, 5.
inline constexpr UINT IDS_CATEGORY_BASIC = 2618;
// The five ids are not consecutive, running from 2618 up to 10606, so each code needs its own
// case.
inline constexpr UINT IDS_CATEGORY_COLOR = 2620;
inline constexpr UINT IDS_CATEGORY_ARTISTIC = 2622;
inline constexpr UINT IDS_CATEGORY_DISTORTION = 4683;
inline constexpr UINT IDS_CATEGORY_LIGHTING = 10606;
// Codes 20 to 29 are IDS_CATEGORY_EFFECT_FIRST + (code - 20).
inline constexpr UINT IDS_CATEGORY_EFFECT_FIRST = 17385;
// The last id is FIRST + 9: code 23 gives 17385 + 3 = 17388, and code 29 gives 17394, this
// constant, so any code above 29 falls outside the range.
inline constexpr UINT IDS_CATEGORY_EFFECT_LAST = 17394;
// Codes 50 to 58.
inline constexpr UINT IDS_CATEGORY_FADE = 2623;
// Nine names for the nine codes 50 to 58; their ids jump around between 2623 and 2635 plus 4684,
// so no offset formula applies.
inline constexpr UINT IDS_CATEGORY_WIPE = 2627;
inline constexpr UINT IDS_CATEGORY_SLIDE = 2625;
inline constexpr UINT IDS_CATEGORY_PUSH = 2629;
inline constexpr UINT IDS_CATEGORY_ZOOM = 2631;
inline constexpr UINT IDS_CATEGORY_ROTATE = 2633;
inline constexpr UINT IDS_CATEGORY_SHAPE = 2634;
inline constexpr UINT IDS_CATEGORY_PAGE_TURN = 2635;
inline constexpr UINT IDS_CATEGORY_3D_TRANSITIONS = 4684;
// Codes 70 to 74 are IDS_CATEGORY_PATTERN_FIRST + (code - 70).
inline constexpr UINT IDS_CATEGORY_PATTERN_FIRST = 17395;
// Code 72 gives 17395 + 2 = 17397, and code 74 reaches this constant, 17399.
inline constexpr UINT IDS_CATEGORY_PATTERN_LAST = 17399;
// Codes 100 to 107 are IDS_CATEGORY_MOTION_FIRST + (code - 100).
inline constexpr UINT IDS_CATEGORY_MOTION_FIRST = 2636;
// Code 103 gives 2636 + 3 = 2639, and code 107 reaches this constant; the range begins right after
// IDS_CATEGORY_PAGE_TURN (2635) and does not overlap it.
inline constexpr UINT IDS_CATEGORY_MOTION_LAST = 2643;

// ---------------------------------------------------------------------------
// Template rooms (titles, picture-in-picture objects, particles)

inline constexpr UINT IDS_TEMPLATE_COL_NAME = 834;
// The template rooms share one name column (834) but have two category columns,
// IDS_TEMPLATE_COL_CATEGORY and, for titles, IDS_TITLE_COL_CATEGORY.
inline constexpr UINT IDS_TEMPLATE_COL_CATEGORY = 10643;
inline constexpr UINT IDS_TITLE_COL_CATEGORY = 835;
inline constexpr UINT IDS_TEMPLATE_COL_DATE = 17024;
inline constexpr UINT IDS_TEMPLATE_CUSTOM = 4622;
inline constexpr UINT IDS_TEMPLATE_DOWNLOADED = 11388;
inline constexpr UINT IDS_TEMPLATE_ANIMATED = 17583;
inline constexpr UINT IDS_TEMPLATE_DRAWINGS = 17138;
inline constexpr UINT IDS_TEMPLATE_PACKS = 4764;
inline constexpr UINT IDS_TEMPLATE_MORE_ONLINE_TIP = 11321;
inline constexpr UINT IDS_TEMPLATE_MORE_ONLINE = 11323;
inline constexpr UINT IDS_TITLE_DEFAULT = 4625;
inline constexpr UINT IDS_TEMPLATE_ASPECT_MISMATCH = 11457;  // format: project aspect, other aspect

// ---------------------------------------------------------------------------
// Music page and composer room

inline constexpr UINT IDS_MUSIC_COL_NAME = 3909;
// Music strings fall in runs: 3909 to 3911, 3922 to 3925 and 3940 to 3943, with the heading at
// 5414 and the progress strings at 16848 to 16851 and 16853.
inline constexpr UINT IDS_MUSIC_TIP_STYLE = 3910;
inline constexpr UINT IDS_MUSIC_TIP_SONG = 3911;
inline constexpr UINT IDS_MUSIC_PROP_SONG = 3922;
inline constexpr UINT IDS_MUSIC_PROP_STYLE = 3923;
inline constexpr UINT IDS_MUSIC_COMPOSER = 3924;
inline constexpr UINT IDS_MUSIC_PROP_DESCRIPTION = 3925;
inline constexpr UINT IDS_MUSIC_CAPTION_STYLE = 3940;
inline constexpr UINT IDS_MUSIC_CAPTION_DURATION = 3941;
inline constexpr UINT IDS_MUSIC_CAPTION_SONGS = 3942;
inline constexpr UINT IDS_MUSIC_CAPTION_VARIATIONS = 3943;
inline constexpr UINT IDS_MUSIC_HEADING = 5414;
inline constexpr UINT IDS_MUSIC_PROGRESS_TITLE = 16848;
inline constexpr UINT IDS_MUSIC_DURATION_RANGE = 16849;
inline constexpr UINT IDS_MUSIC_ADDED_TO_TRACK = 16850;
inline constexpr UINT IDS_MUSIC_RENDERING = 16851;
inline constexpr UINT IDS_MUSIC_DURATION_UNREADABLE = 16853;

// ---------------------------------------------------------------------------
// Community pages

inline constexpr UINT IDS_COMMUNITY_CAPTION_PIP = 16313;
// The three community captions, one per template room, are consecutive, 16313 to 16315.
inline constexpr UINT IDS_COMMUNITY_CAPTION_PARTICLES = 16314;
inline constexpr UINT IDS_COMMUNITY_CAPTION_TITLES = 16315;
inline constexpr UINT IDS_COMMUNITY_SITE_LINK = 16342;
inline constexpr UINT IDS_COMMUNITY_SIGN_IN = 16206;
inline constexpr UINT IDS_COMMUNITY_SITE = 16207;
inline constexpr UINT IDS_COMMUNITY_SEARCH_HINT = 16326;
inline constexpr UINT IDS_DEFAULT_LANGUAGE_CODE = 3927;
inline constexpr UINT IDS_NETWORK_LOST_RETRY = 11441;

// ---------------------------------------------------------------------------
// Online download dialogs (photos and sounds)

inline constexpr UINT IDS_DOWNLOAD_FILE_NAME = 1021;
inline constexpr UINT IDS_DOWNLOAD_DESCRIPTION = 11149;
inline constexpr UINT IDS_DOWNLOAD_OWNER = 11508;
inline constexpr UINT IDS_DOWNLOAD_SELECTED_COUNT = 11047;  // format: count

inline constexpr UINT IDS_FLICKR_SIGN_IN = 10762;
inline constexpr UINT IDS_FLICKR_NEXT = 10763;
inline constexpr UINT IDS_FLICKR_CLOSE = 10764;
inline constexpr UINT IDS_FLICKR_BACK = 10961;
inline constexpr UINT IDS_FLICKR_HOME = 10973;
inline constexpr UINT IDS_FLICKR_DOWNLOAD = 10768;
// The three photo sources are consecutive, 11032 to 11034, in the order own, contacts, search.
inline constexpr UINT IDS_FLICKR_SOURCE_OWN = 11032;
inline constexpr UINT IDS_FLICKR_SOURCE_CONTACTS = 11033;
inline constexpr UINT IDS_FLICKR_SOURCE_SEARCH = 11034;
// Download sizes: IDS_FLICKR_SIZE_FIRST to IDS_FLICKR_SIZE_LAST, smallest first.
inline constexpr UINT IDS_FLICKR_SIZE_FIRST = 11006;
// Six sizes, 11006 to 11011: IDS_FLICKR_SIZE_FIRST + i names size i counting from the smallest, so
// i runs from 0 to 5 and i = 2 gives 11008.
inline constexpr UINT IDS_FLICKR_SIZE_LAST = 11011;
// The sort orders are three apart (11096, 11099, 11102) and listed here out of id order.
inline constexpr UINT IDS_FLICKR_SORT_RELEVANT = 11102;
inline constexpr UINT IDS_FLICKR_SORT_RECENT = 11096;
inline constexpr UINT IDS_FLICKR_SORT_INTERESTING = 11099;
inline constexpr UINT IDS_FLICKR_TAGS_TODAY = 11013;
inline constexpr UINT IDS_FLICKR_TAGS_WEEK = 11015;
// Regions of the tag lists (also the Picasa dialog's): IDS_REGION_FIRST to IDS_REGION_LAST.
inline constexpr UINT IDS_REGION_FIRST = 11241;
// Six regions, 11241 to 11246; region i is IDS_REGION_FIRST + i for i from 0 to 5, and both
// dialogs share the one range.
inline constexpr UINT IDS_REGION_LAST = 11246;
inline constexpr UINT IDS_FLICKR_CAPTION = 11142;
inline constexpr UINT IDS_FLICKR_SIGN_IN_FIRST = 11419;
inline constexpr UINT IDS_FLICKR_NOT_IN_SET = 16018;
inline constexpr UINT IDS_FLICKR_PHOTOS = 16410;
inline constexpr UINT IDS_FLICKR_TIME_REFUSED = 17556;
inline constexpr UINT IDS_FLICKR_DOWNLOADING = 11496;

// The album dialog's navigation ids 16090 to 16092 are consecutive, its cancel is 16094, and its
// sources run 16110 to 16112 in the order own, friends, search.
inline constexpr UINT IDS_PICASA_HOME = 16090;
inline constexpr UINT IDS_PICASA_BACK = 16091;
inline constexpr UINT IDS_PICASA_NEXT = 16092;
inline constexpr UINT IDS_PICASA_CANCEL = 16094;
inline constexpr UINT IDS_PICASA_DOWNLOAD = 16106;
inline constexpr UINT IDS_PICASA_CAPTION = 16108;
inline constexpr UINT IDS_PICASA_DOWNLOADING = 16109;
inline constexpr UINT IDS_PICASA_SOURCE_OWN = 16110;
inline constexpr UINT IDS_PICASA_SOURCE_FRIENDS = 16111;
inline constexpr UINT IDS_PICASA_SOURCE_SEARCH = 16112;
inline constexpr UINT IDS_PICASA_SIGN_IN_FAILED = 11376;

// The sound dialog's ids are scattered; play and stop (1932 and 1934) sit far below the rest.
inline constexpr UINT IDS_FREESOUND_CONTINUE = 11415;
inline constexpr UINT IDS_FREESOUND_CLOSE = 11077;
inline constexpr UINT IDS_FREESOUND_DOWNLOAD = 11080;
inline constexpr UINT IDS_FREESOUND_TAGS_VIEW_TIP = 10905;
inline constexpr UINT IDS_FREESOUND_SELECTED_COUNT = 11082;  // format: count
inline constexpr UINT IDS_FREESOUND_TAGS = 11148;
inline constexpr UINT IDS_FREESOUND_CAPTION = 11350;
inline constexpr UINT IDS_FREESOUND_NOTHING_FOUND = 11509;
inline constexpr UINT IDS_FREESOUND_LICENSE = 11510;
inline constexpr UINT IDS_FREESOUND_PLAY = 1932;
inline constexpr UINT IDS_FREESOUND_STOP = 1934;
inline constexpr UINT IDS_FREESOUND_DOWNLOADING = 11495;
// What the download dialogs say when they cannot do their work.
inline constexpr UINT IDS_ONLINE_SERVICE_UNREACHABLE = 17557;
inline constexpr UINT IDS_ONLINE_DOWNLOADS_FAILED = 17559;  // format: failed, total
inline constexpr UINT IDS_MORE_EFFECTS_NOT_CONFIGURED = 17560;
// What a download dialog says when its service lacks settings: the dialog's
// own head (format: the list of what is missing), the missing settings, and
// where they go (format: the settings file's path, where it takes one).
inline constexpr UINT IDS_FLICKR_SETTINGS_MISSING = 17740;
inline constexpr UINT IDS_PICASA_SETTINGS_MISSING = 17741;
inline constexpr UINT IDS_FREESOUND_SETTINGS_MISSING = 17742;
inline constexpr UINT IDS_FLICKR_SETTING_API_KEY = 17743;
inline constexpr UINT IDS_FLICKR_SETTING_SECRET = 17744;
inline constexpr UINT IDS_FLICKR_SETTING_SITE = 17745;
inline constexpr UINT IDS_PICASA_SETTING_FEED = 17746;
inline constexpr UINT IDS_PICASA_SETTING_ACCOUNTS = 17747;
inline constexpr UINT IDS_FREESOUND_SETTING_KEY = 17748;
inline constexpr UINT IDS_FREESOUND_SETTING_SERVER = 17749;
// Two separate joiners let the last gap in the list of missing settings read differently from the
// others.
inline constexpr UINT IDS_ONLINE_SETTINGS_JOIN = 17750;
inline constexpr UINT IDS_ONLINE_SETTINGS_LAST_JOIN = 17751;
inline constexpr UINT IDS_ONLINE_SETTINGS_FILE_NONE = 17752;
inline constexpr UINT IDS_ONLINE_SETTINGS_FILE_ADD = 17753;         // format: path
inline constexpr UINT IDS_ONLINE_SETTINGS_FILE_UNREADABLE = 17754;  // format: path
inline constexpr UINT IDS_ONLINE_DOWNLOADS_NOT_CONTENT = 17590;  // format: the file names

// Texts of the photo download dialog's sign-in and terms steps (ids as their controls').
inline constexpr UINT IDS_FLICKR_STEP1_INTRO = 10962;
// These step texts are consecutive from 10962 to 10969, with the agree text at 10971 and the terms
// text at 11002; as their heading notes, each id is also its control's, so one id serves both the
// control and its text.
inline constexpr UINT IDS_FLICKR_STEP1_QUESTION = 10963;
inline constexpr UINT IDS_FLICKR_STEP1_WITH_ACCOUNT = 10964;
inline constexpr UINT IDS_FLICKR_STEP1_WITHOUT_ACCOUNT = 10965;
inline constexpr UINT IDS_FLICKR_STEP1_WITH_ACCOUNT_NOTE = 10966;
inline constexpr UINT IDS_FLICKR_STEP1_WITHOUT_ACCOUNT_NOTE = 10967;
inline constexpr UINT IDS_FLICKR_STEP1_LICENCE_NOTE = 10968;
inline constexpr UINT IDS_FLICKR_TERMS_TITLE = 10969;
inline constexpr UINT IDS_DOWNLOAD_AGREE = 10971;  // also the sound dialog's
inline constexpr UINT IDS_FLICKR_TERMS_TEXT = 11002;

// Texts of the album download dialog's sign-in and terms steps (ids as their controls').
inline constexpr UINT IDS_PICASA_STEP1_INTRO = 16069;
// The album dialog's step texts fall mostly in 16069 to 16079 and 16085 to 16089, with the
// sign-in, terms and account texts mixed rather than grouped by step.
inline constexpr UINT IDS_PICASA_STEP1_QUESTION = 16073;
inline constexpr UINT IDS_PICASA_STEP1_HINT = 16074;
inline constexpr UINT IDS_PICASA_STEP1_WITH_ACCOUNT = 16085;
inline constexpr UINT IDS_PICASA_ACCOUNT_LABEL = 16076;
inline constexpr UINT IDS_PICASA_PASSWORD_LABEL = 16077;
inline constexpr UINT IDS_PICASA_REMEMBER = 16078;
inline constexpr UINT IDS_PICASA_ACCOUNT_NOTE = 16079;
inline constexpr UINT IDS_PICASA_STEP1_WITHOUT_ACCOUNT = 16086;
inline constexpr UINT IDS_PICASA_STEP1_LICENCE = 16088;
inline constexpr UINT IDS_PICASA_STEP1_LICENCE_NOTE = 16089;
inline constexpr UINT IDS_PICASA_TERMS_TITLE = 16070;
inline constexpr UINT IDS_PICASA_TERMS_INTRO = 16071;
inline constexpr UINT IDS_PICASA_TERMS_TEXT = 16072;
// 16093 sits between the navigation ids 16092 and 16094, so those buttons are not one unbroken
// run.
inline constexpr UINT IDS_PICASA_AGREE = 16093;

// Captions of the photo download dialog's browse step (ids as their controls' where free).
inline constexpr UINT IDS_FLICKR_SEARCH_BUTTON = 10767;
// Browse-step captions: 10902 to 10904 run the page and select-all captions, the tabs use 10906,
// 10974 and 10975, and up-level sits apart at 11043.
inline constexpr UINT IDS_FLICKR_NEXT_PAGE = 10902;
inline constexpr UINT IDS_FLICKR_PREV_PAGE = 10903;
inline constexpr UINT IDS_FLICKR_SELECT_ALL = 10904;
inline constexpr UINT IDS_FLICKR_TAB_TAGS = 10975;  // 10905 is the sound dialog's tip
inline constexpr UINT IDS_FLICKR_TAB_REGIONS = 10906;
inline constexpr UINT IDS_FLICKR_TAB_SEARCH = 10974;
inline constexpr UINT IDS_FLICKR_UP_LEVEL = 11043;
