// Texts and menus of the effect, transition, template and music rooms.

#include "host_sdk/core/resources_builtin.h"

namespace host_sdk::detail {

namespace {

// Registers the column headers, favourites folder names and tool tips of the effect and transition
// rooms, together with the two audio fade names and the audio and 3D category labels.
void AddEffectStrings(ResourceTable& table) {
  table.AddStrings({
      {IDS_EFFECT_COL_NAME, L"Name"},
      {IDS_EFFECT_COL_CATEGORY, L"Category"},
      {IDS_EFFECT_COL_VERSION, L"Version"},
      {IDS_EFFECT_FAVORITES, L"My Favorite Effects"},
      {IDS_EFFECT_TIP_KIND, L"Type"},
      {IDS_EFFECT_TIP_3D, L"3D effect"},
      {IDS_EFFECT_ACCELERATED_GPU, L"Accelerated by the graphics card"},
      {IDS_EFFECT_ACCELERATED_HARDWARE, L"Accelerated by the video hardware"},
      {IDS_EFFECT_ACCELERATED_3D, L"Accelerated by the 3D graphics card"},
      {IDS_TRANSITION_COL_NAME, L"Name"},
      {IDS_TRANSITION_COL_CATEGORY, L"Category"},
      {IDS_TRANSITION_FAVORITES, L"My Favorite Transitions"},
      {IDS_AUDIO_TRANSITION_LINEAR, L"Linear Fade"},
      {IDS_AUDIO_TRANSITION_EXPONENTIAL, L"Exponential Fade"},
      {IDS_CATEGORY_AUDIO_TRANSITIONS, L"Audio Transitions"},
      {IDS_CATEGORY_3D, L"3D"},
  });
}

// Names of the effect engine's categories, by the code ranges the rooms use.
void AddCategoryNames(ResourceTable& table) {
  // Most ids here are named constants, but the extra ranges use bare numbers. Each range has
  // exactly as many ids as codes: ten for codes 20 to 29 (17385 to 17394), nine named ones for 50
  // to 58, five for 70 to 74 (17395 to 17399) and eight for 100 to 107 (2636 to 2643). A code
  // added to a range needs an id added to match.
  table.AddStrings({
      {IDS_CATEGORY_BASIC, L"Basic"},
      {IDS_CATEGORY_COLOR, L"Colour"},
      {IDS_CATEGORY_ARTISTIC, L"Artistic"},
      {IDS_CATEGORY_DISTORTION, L"Distortion"},
      {IDS_CATEGORY_LIGHTING, L"Lighting"},
      // codes 20 to 29
      {17385, L"Blur and Sharpen"},
      {17386, L"Accelerated"},
      {17387, L"Film Looks"},
      {17388, L"Motion"},
      {17389, L"Weather"},
      {17390, L"Frames"},
      {17391, L"Mirror"},
      {17392, L"Stylize"},
      {17393, L"Particles"},
      {17394, L"Retro"},
      // codes 50 to 58
      {IDS_CATEGORY_FADE, L"Fade"},
      {IDS_CATEGORY_WIPE, L"Wipe"},
      {IDS_CATEGORY_SLIDE, L"Slide"},
      {IDS_CATEGORY_PUSH, L"Push"},
      {IDS_CATEGORY_ZOOM, L"Zoom"},
      {IDS_CATEGORY_ROTATE, L"Rotate"},
      {IDS_CATEGORY_SHAPE, L"Shape"},
      {IDS_CATEGORY_PAGE_TURN, L"Page Turn"},
      {IDS_CATEGORY_3D_TRANSITIONS, L"3D Transitions"},
      // codes 70 to 74
      {17395, L"Alpha"},
      {17396, L"Blinds"},
      {17397, L"Clock"},
      {17398, L"Dissolve"},
      {17399, L"Mosaic"},
      // codes 100 to 107
      {2636, L"Split"},
      {2637, L"Stretch"},
      {2638, L"Spin"},
      {2639, L"Flip"},
      {2640, L"Cube"},
      {2641, L"Door"},
      {2642, L"Iris"},
      {2643, L"Sweep"},
  });
}

// Registers the column headers, group names and online-link texts of the template rooms. The
// aspect-mismatch text takes two strings: the first fills "a %s project" and the second fills "%s
// projects".
void AddTemplateStrings(ResourceTable& table) {
  table.AddStrings({
      {IDS_TEMPLATE_COL_NAME, L"Name"},
      {IDS_TEMPLATE_COL_CATEGORY, L"Category"},
      {IDS_TITLE_COL_CATEGORY, L"Category"},
      {IDS_TEMPLATE_COL_DATE, L"Date"},
      {IDS_TEMPLATE_CUSTOM, L"Custom"},
      {IDS_TEMPLATE_DOWNLOADED, L"Downloaded"},
      {IDS_TEMPLATE_ANIMATED, L"Animated"},
      {IDS_TEMPLATE_DRAWINGS, L"Drawings"},
      {IDS_TEMPLATE_PACKS, L"Template Packs"},
      {IDS_TEMPLATE_MORE_ONLINE_TIP, L"Get more templates from the community"},
      {IDS_TEMPLATE_MORE_ONLINE, L"More Templates Online"},
      {IDS_TITLE_DEFAULT, L"Default Title"},
      {IDS_TEMPLATE_ASPECT_MISMATCH,
       L"No matching template for a %s project was found. It may be made for %s projects, which are not "
       L"shown."},
  });
}

// Registers the texts of the music composer room. The range message takes five strings in order:
// the typed text, how it was read, the lower bound, the upper bound and the duration that is kept.
// The unreadable message takes two, the typed text and the kept duration, and the added-to-track
// message takes one.
void AddMusicStrings(ResourceTable& table) {
  table.AddStrings({
      {IDS_MUSIC_COL_NAME, L"Name"},
      {IDS_MUSIC_TIP_STYLE, L"Style"},
      {IDS_MUSIC_TIP_SONG, L"Song"},
      {IDS_MUSIC_PROP_SONG, L"Song"},
      {IDS_MUSIC_PROP_STYLE, L"Style"},
      {IDS_MUSIC_COMPOSER, L"Music Composer"},
      {IDS_MUSIC_PROP_DESCRIPTION, L"Description"},
      {IDS_MUSIC_CAPTION_STYLE, L"Style:"},
      {IDS_MUSIC_CAPTION_DURATION, L"Duration:"},
      {IDS_MUSIC_CAPTION_SONGS, L"Songs:"},
      {IDS_MUSIC_CAPTION_VARIATIONS, L"Variations:"},
      {IDS_MUSIC_HEADING, L"Compose background music that fits your video"},
      {IDS_MUSIC_PROGRESS_TITLE, L"Composing music"},
      {IDS_MUSIC_DURATION_RANGE,
       L"\"%s\" reads as %s, which is not a duration the composer takes: it must lie between %s and %s. "
       L"The duration stays %s."},
      {IDS_MUSIC_DURATION_UNREADABLE,
       L"\"%s\" is not a time: type hours, minutes, seconds and frames (HH:MM:SS:FF). The duration stays %s."},
      {IDS_MUSIC_ADDED_TO_TRACK, L"\"%s\" was added to the music track."},
      {IDS_MUSIC_RENDERING, L"Composing the variations..."},
  });
}

// Registers one context menu per room, each a single popup. Add to Timeline and the favourite
// commands carry different ids in each room, for example 1841 in the effect menu and 1843 in the
// title menu.
void AddRoomMenus(ResourceTable& table) {
  table.AddMenu(IDR_MENU_EFFECT_ROOM,
                MenuTemplate{{Popup(L"Effect", {Command(1841, L"Add to Timeline"), Separator(),
                                                Command(1842, L"Add to My Favorites"),
                                                Command(2474, L"Remove from My Favorites")})}});
  table.AddMenu(IDR_MENU_TRANSITION_ROOM,
                MenuTemplate{{Popup(L"Transition", {Command(1846, L"Add to My Favorites"),
                                                    Command(2477, L"Remove from My Favorites")})}});
  // Shared by the picture-in-picture, particle and community rooms.
  table.AddMenu(IDR_MENU_TEMPLATE_ROOM,
                MenuTemplate{{Popup(
                    L"Template",
                    {Command(10711, L"Add to Timeline"), Separator(), Command(11175, L"Edit in Designer..."),
                     Command(11429, L"Rename"), Command(11177, L"Delete"), Separator(),
                     Command(11176, L"Upload to Community..."), Command(16047, L"Search Media...")})}});
  // Only the title menu has a separate command, 2475, for deleting a custom template, next to its
  // plain Delete, 11180.
  table.AddMenu(
      IDR_MENU_TITLE_ROOM,
      MenuTemplate{{Popup(
          L"Title", {Command(1843, L"Add to Timeline"), Command(1844, L"Add to My Favorites"), Separator(),
                     Command(11178, L"Edit in Title Designer..."), Command(11430, L"Rename"),
                     Command(11180, L"Delete"), Command(2475, L"Delete Custom Template"), Separator(),
                     Command(11179, L"Upload to Community..."), Command(16048, L"Search Media...")})}});
  table.AddMenu(IDR_MENU_COMPOSER_ROOM, MenuTemplate{{Popup(L"Music", {Command(2701, L"Add to Music Track"),
                                                                       Command(2699, L"Properties...")})}});
}

}  // namespace

// Fills the given table with the effect texts, the category names, the template texts, the music
// texts and the room menus, in that order.
void AddRoomResources(ResourceTable& table) {
  AddEffectStrings(table);
  AddCategoryNames(table);
  AddTemplateStrings(table);
  AddMusicStrings(table);
  AddRoomMenus(table);
}

}  // namespace host_sdk::detail
