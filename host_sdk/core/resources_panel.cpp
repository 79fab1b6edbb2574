// Texts and menus of the library panel: import, folders, the button bar, the
// file properties and the panel's own button menus.

#include "host_sdk/core/resources_builtin.h"

namespace host_sdk::detail {

namespace {

// Registers the library panel's texts with the table in one AddStrings call, each entry pairing a
// resource id with its text. Texts with printf-style fields expect their arguments in order: each
// media-limit text takes two integers, and the uninstalled-template text takes one string. The
// bold font's point size is stored as the text "9", not as a number.
void AddPanelStrings(ResourceTable& table) {
  // The wave-file filter text follows the pipe-separated form of file-dialog filters: label, then
  // pattern, then a closing double pipe.
  table.AddStrings({
      {IDS_BOLD_FONT_FACE, L"Arial"},
      {IDS_BOLD_FONT_POINTS, L"9"},
      // import
      {IDS_IMPORT_MEDIA_TITLE, L"Importing media files"},
      {IDS_IMPORT_SCENES_TITLE, L"Importing scenes"},
      {IDS_IMPORT_FAILED, L"The file cannot be imported:"},
      {IDS_MEDIA_LIMIT_REACHED, L"The media library holds at most %d items; this system allows up to %d."},
      {IDS_MEDIA_LIMIT_REACHED_OLD_OS,
       L"The media library holds at most %d items; this system allows up to %d."},
      {IDS_FILTER_ALL_MEDIA, L"All Media Files"},
      {IDS_FILTER_VIDEO, L"Video Files"},
      {IDS_FILTER_AUDIO, L"Audio Files"},
      {IDS_FILTER_IMAGE, L"Image Files"},
      {IDS_FILTER_ALL_FILES, L"All Files"},
      {IDS_FILTER_ALL_FILES_PATTERN, L"*.*"},
      {IDS_EXTRACT_AUDIO_TITLE, L"Extracting audio"},
      {IDS_WAVE_FILE_FILTER, L"Wave Files (*.wav)|*.wav||"},
      {IDS_HD_VIDEO_CONFIRM,
       L"This video is in high definition. Smooth editing needs a shadow file, which takes a while to make. "
       L"Make shadow files for high-definition videos?"},
      // commands
      {IDS_NOT_A_TEMPLATE_PACKAGE, L"This file is not a template package (.pvt or .pvp)."},
      {IDS_TEMPLATE_NOT_INSTALLED, L"The downloaded template was not installed: %s"},
      {IDS_NETWORK_UNAVAILABLE, L"The network is not available. Check the connection and try again."},
      {IDS_CONFIRM_DELETE_ITEMS, L"Delete the selected items?"},
      {IDS_COMMUNITY_PAGE_OFFLINE,
       L"The community page cannot be reached. Check the network connection and try again later."},
      {IDS_MORE_EFFECTS_ADDRESS, L"https://library.example.com/effects/"},
      // tool tips of the template buttons
      {IDS_TIP_TITLE_COMMUNITY, L"Find more title templates in the community"},
      {IDS_TIP_TITLE_UPLOAD, L"Share the selected title template with the community"},
      {IDS_TIP_TITLE_MENU, L"Create a title template"},
      {IDS_TIP_TITLE_EDIT, L"Edit the selected title in the title designer"},
      {IDS_TIP_PIP_COMMUNITY, L"Find more picture-in-picture objects in the community"},
      {IDS_TIP_PIP_UPLOAD, L"Share the selected picture-in-picture object with the community"},
      {IDS_TIP_PIP_CREATE, L"Create a picture-in-picture object"},
      {IDS_TIP_PIP_EDIT, L"Edit the selected object in the object designer"},
      {IDS_TIP_PIP_EDIT_DRAWING, L"Edit the selected drawing in the drawing designer"},
      {IDS_TIP_PIP_DRAW, L"Make a new drawing"},
      {IDS_TIP_PARTICLE_EDIT, L"Edit the selected particle object in the particle designer"},
      {IDS_TIP_PARTICLE_CREATE, L"Create a particle object"},
      {IDS_TIP_PARTICLE_UPLOAD, L"Share the selected particle object with the community"},
      {IDS_TIP_PARTICLE_COMMUNITY, L"Find more particle objects in the community"},
      // folders
      {IDS_FOLDER_COLOR_BOARDS, L"Colour Boards"},
      {IDS_FOLDER_ALL_ITEMS, L"All Items"},
      {IDS_FOLDER_BACKGROUNDS, L"Backgrounds"},
      {IDS_NEW_FOLDER_NAME, L"New Folder"},
      {IDS_NO_EARLIER_FOLDER, L"No earlier folder holds the selected item."},
      {IDS_NO_LATER_FOLDER, L"No later folder holds the selected item."},
      {IDS_FOLDER_MANAGER_TIP, L"Folder manager"},
      {IDS_FOLDER_NAME_EXISTS, L"A folder with this name already exists."},
      {IDS_FOLDER_NAME_EMPTY, L"A folder name cannot be empty."},
      {IDS_CONFIRM_DELETE_FOLDER, L"Delete the selected folder?"},
      {IDS_FOLDER_KIND_BUILT_IN, L"Built-in folder"},
      {IDS_FOLDER_KIND_USER, L"User folder"},
      {IDS_FOLDER_TIP_NAME, L"Name"},
      {IDS_FOLDER_TIP_KIND, L"Type"},
      {IDS_FOLDER_TIP_ITEMS, L"Items"},
  });
}

// Registers the labels of the file property sheet: headings for the file, video, photo, audio and
// camera groups, the property names under them, and the fixed values some properties show, such as
// the scan types, yes and no, and the channel layouts from mono to 5.1 surround.
void AddFilePropertyStrings(ResourceTable& table) {
  table.AddStrings({
      {IDS_PROP_FILE_HEADING, L"File"},
      {IDS_PROP_PATH, L"Location"},
      {IDS_PROP_TYPE, L"Type"},
      {IDS_PROP_SIZE, L"Size"},
      {IDS_PROP_CREATED, L"Created"},
      {IDS_PROP_VIDEO_HEADING, L"Video"},
      {IDS_PROP_DURATION, L"Duration"},
      {IDS_PROP_BIT_RATE, L"Bit rate"},
      {IDS_PROP_RESOLUTION, L"Resolution"},
      {IDS_PROP_FRAME_RATE, L"Frame rate"},
      {IDS_PROP_ASPECT_RATIO, L"Aspect ratio"},
      {IDS_PROP_SCAN_TYPE, L"Scan type"},
      {IDS_SCAN_TOP_FIELD_FIRST, L"Interlaced, top field first"},
      {IDS_SCAN_PROGRESSIVE, L"Progressive"},
      {IDS_SCAN_BOTTOM_FIELD_FIRST, L"Interlaced, bottom field first"},
      {IDS_SCAN_UNKNOWN, L"Unknown"},
      {IDS_PROP_VARIABLE_FRAME_RATE, L"Variable frame rate"},
      {IDS_PROP_YES, L"Yes"},
      {IDS_PROP_NO, L"No"},
      {IDS_PROP_PHOTO_HEADING, L"Photo"},
      {IDS_PROP_COLOR_DEPTH, L"Colour depth"},
      {IDS_PROP_AUDIO_HEADING, L"Audio"},
      {IDS_PROP_SAMPLE_RATE, L"Sample rate"},
      {IDS_PROP_CHANNELS, L"Channels"},
      {IDS_CHANNELS_MONO, L"Mono"},
      {IDS_CHANNELS_STEREO, L"Stereo"},
      {IDS_CHANNELS_THREE, L"3 channels"},
      {IDS_CHANNELS_FOUR, L"4 channels"},
      {IDS_CHANNELS_SURROUND_5_1, L"5.1 surround"},
      {IDS_PROP_CAMERA_HEADING, L"Camera"},
      // the frame rate's format puts the blank before its unit; the other two
      // units follow their value directly, so they carry their own
      {IDS_UNIT_FPS, L"fps"},
      {IDS_UNIT_KHZ, L" kHz"},
      {IDS_UNIT_KBPS, L" kbps"},
  });
}

// Sort entries, view entries (icons, large icons, details) and any further
// entries of one room's sub-menu of the sort and view menu.
MenuItemTemplate SortViewMenu(const wchar_t* text, std::vector<MenuItemTemplate> sort, UINT icons,
                              UINT largeIcons, UINT details, std::vector<MenuItemTemplate> further = {}) {
  // Takes the sort entries by value and moves them in, so the sort block comes first without a
  // copy. The view entries always follow after one separator.
  std::vector<MenuItemTemplate> items = std::move(sort);
  items.push_back(Separator());
  items.push_back(Command(icons, L"Icons"));
  items.push_back(Command(largeIcons, L"Large Icons"));
  items.push_back(Command(details, L"Details"));
  // A second separator and the further entries are added only when there are some, so a room with
  // none ends on Details and not on a trailing separator. Media, for example, gets five sort
  // entries, a separator, three view entries, a separator and three further entries: thirteen in
  // all.
  if (!further.empty()) {
    items.push_back(Separator());
    // further is this function's own copy, so moving its items out leaves the caller's vector
    // untouched.
    for (auto& item : further) items.push_back(std::move(item));
  }
  return Popup(text, std::move(items));
}

// One track's group of the transition menu: the first two entries act on all
// clips, the last two on the selected clips (the host enables those).
MenuItemTemplate TransitionGroup(const wchar_t* text, UINT first) {
  // The four commands take consecutive ids from first, so each group needs a free run of four. The
  // video track's group starts at 16834 and uses 16834 to 16837; the overlay track's starts at
  // 16838 and uses the next four, 16838 to 16841.
  return Popup(text, {Command(first, L"Random Transitions to All Clips"),
                      Command(first + 1, L"Selected Transition to All Clips"),
                      Command(first + 2, L"Random Transitions to Selected Clips"),
                      Command(first + 3, L"Selected Transition to Selected Clips")});
}

// Builds the whole sort and view menu. This overload takes no arguments, so the calls inside that
// pass arguments resolve to the six-parameter helper above. Its eight sub-menus are, in order,
// Media, Colour Boards, Video Effects, Titles, Transitions, Picture-in-Picture Objects, Add Media
// and Particle Objects. Transitions and Add Media are written out by hand because their layout
// differs from the helper's sort, view and further pattern.
MenuTemplate SortViewMenu() {
  return MenuTemplate{{
      SortViewMenu(
          L"Media",
          {Command(1793, L"Sort by Name"), Command(1794, L"Sort by Duration"), Command(1795, L"Sort by Size"),
           Command(1796, L"Sort by Date"), Command(1797, L"Sort by Format")},
          1798, 17202, 1799,
          {Command(1800, L"Select All"), Command(1801, L"Delete"), Command(1802, L"Show All Media")}),
      SortViewMenu(
          L"Colour Boards",
          {Command(1805, L"Sort by Name"), Command(1806, L"Sort by Red"), Command(1807, L"Sort by Green"),
           Command(1808, L"Sort by Blue"), Command(1809, L"Sort by Date")},
          1810, 17502, 1811,
          {Command(1803, L"Add Colour Board..."), Command(1839, L"Delete"),
           Command(1804, L"Restore Default Boards")}),
      SortViewMenu(L"Video Effects",
                   {Command(1819, L"Sort by Name"), Command(1820, L"Sort by Category"),
                    Command(17029, L"Sort by Version")},
                   1821, 17225, 1822, {Command(1818, L"Get More Effects...")}),
      SortViewMenu(L"Titles",
                   {Command(1824, L"Sort by Name"), Command(1825, L"Sort by Category"),
                    Command(17001, L"Sort by Date")},
                   1826, 17229, 1827, {Command(1823, L"Get More Title Templates...")}),
      // The host greys the three track groups by position, so they come first.
      Popup(L"Transitions",
            {TransitionGroup(L"Overlay Track", 16838), TransitionGroup(L"Video Track", 16834),
             TransitionGroup(L"Audio Track", 17532), Separator(), Command(1814, L"Sort by Name"),
             Command(1815, L"Sort by Category"), Separator(), Command(1816, L"Icons"),
             Command(17224, L"Large Icons"), Command(1817, L"Details")}),
      SortViewMenu(L"Picture-in-Picture Objects",
                   {Command(10632, L"Sort by Name"), Command(10644, L"Sort by Category"),
                    Command(16999, L"Sort by Date")},
                   11412, 17230, 11413),
      Popup(L"Add Media",
            {Command(1789, L"Import Media Files..."), Command(1790, L"Import a Folder..."), Separator(),
             Command(10882, L"Capture Video..."), Command(10883, L"Record Voice-over...")}),
      SortViewMenu(L"Particle Objects",
                   {Command(16879, L"Sort by Name"), Command(16880, L"Sort by Category"),
                    Command(17000, L"Sort by Date")},
                   16881, 17231, 16882),
  }};
}

// The room menu has one sub-menu per room index; rooms without commands of
// their own keep an empty one so that the index still picks the sub-menu.
MenuTemplate RoomMenu() {
  // Returns a fresh vector on each call, so Titles, the picture-in-picture list and the particle
  // list each get their own copy of the two install commands.
  auto install = [] {
    return std::vector<MenuItemTemplate>{Command(11082, L"Install Template File (.pvt)..."),
                                         Command(11081, L"Install Template Pack (.pvp)...")};
  };
  // Each of these two rooms puts its create command first, then a separator, then the install
  // commands appended below.
  std::vector<MenuItemTemplate> pip{Command(16140, L"Create Picture-in-Picture Object..."), Separator()};
  std::vector<MenuItemTemplate> particles{Command(16141, L"Create Particle Object..."), Separator()};
  // The loop keeps the lambda's temporary alive while it runs. push_back copies each item, so the
  // appended entries outlive that temporary.
  for (auto& item : install()) pip.push_back(item);
  for (auto& item : install()) particles.push_back(item);
  // The popups' order is the room index: Media is 0, Titles 3, Picture-in-Picture Objects 5 and
  // Particle Objects 8, nine in all. Inserting or moving a popup shifts the index of every room
  // after it.
  return MenuTemplate{{
      Popup(L"Media", {Command(7031, L"Select All"), Command(1831, L"Delete Selected"), Separator(),
                       Command(11168, L"Remove All Media")}),
      Popup(L"Colour Boards", {}),
      Popup(L"Video Effects", {}),
      Popup(L"Titles", install()),
      Popup(L"Transitions", {}),
      Popup(L"Picture-in-Picture Objects", std::move(pip)),
      Popup(L"Community Objects", {}),
      Popup(L"Community Titles", {}),
      Popup(L"Particle Objects", std::move(particles)),
  }};
}

// Registers the panel's five menus under their menu ids. The sort and view menu and the room menu
// come from the builders above. The download, title-template and folder menus are each a single
// popup written out here.
void AddPanelMenus(ResourceTable& table) {
  table.AddMenu(IDR_MENU_LIBRARY_SORT_VIEW, SortViewMenu());
  table.AddMenu(IDR_MENU_LIBRARY_ROOM, RoomMenu());
  table.AddMenu(IDR_MENU_ONLINE_DOWNLOAD,
                MenuTemplate{{Popup(L"Download", {Command(10760, L"Photos from Flickr..."),
                                                  Command(16058, L"Photos from Picasa..."),
                                                  Command(10761, L"Sounds from FreeSound...")})}});
  table.AddMenu(IDR_MENU_TITLE_TEMPLATE,
                MenuTemplate{{Popup(L"Title Template", {Command(16893, L"Create 2D Title Template..."),
                                                        Command(16894, L"Create 3D Title Template...")})}});
  // This folder menu has the same label and the same command ids, 16014 and 16015, as the one
  // AddBuiltInResources registers under id 16013.
  table.AddMenu(IDR_MENU_FOLDER_MANAGER,
                MenuTemplate{{Popup(L"Folder", {Command(16014, L"Rename"), Command(16015, L"Delete")})}});
}

}  // namespace

// The only function in this file visible outside it. It fills the given table with the panel
// texts, then the file property labels, then the panel menus.
void AddPanelResources(ResourceTable& table) {
  AddPanelStrings(table);
  AddFilePropertyStrings(table);
  AddPanelMenus(table);
}

}  // namespace host_sdk::detail
