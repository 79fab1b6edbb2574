// The host's own texts and menus, by resource id. Format strings here are
// checked against their arguments when they are used (FormatResString).

#include "host_sdk/core/resources.h"

namespace host_sdk::detail {

namespace {

// Builds a plain text command: id is the command the menu reports when the entry is chosen,
// MF_STRING marks a text entry, and the empty vector means no sub-items.
MenuItemTemplate Command(UINT id, const wchar_t* text) { return MenuItemTemplate{id, text, MF_STRING, {}}; }

// Builds a sub-menu entry with id 0, since a popup is not itself a command. MF_POPUP marks it, and
// items is moved in, so the caller's vector is not copied.
MenuItemTemplate Popup(const wchar_t* text, std::vector<MenuItemTemplate> items) {
  return MenuItemTemplate{0, text, MF_POPUP, std::move(items)};
}

}  // namespace

// Registers the host's built-in texts under bare numeric ids, plus one folder menu. Both
// media-limit texts take two integers. The wave filter keeps the pipe-separated filter form that
// ends in a double pipe.
void AddBuiltInResources(ResourceTable& table) {
  table.AddStrings({
      // import
      {512, L"Importing media files"},
      {911, L"Importing scenes"},
      {3196, L"The file cannot be imported:"},
      {3205, L"The media library holds at most %d items; this system allows up to %d."},
      {3206, L"The media library holds at most %d items; this system allows up to %d."},
      {765, L"All Media Files"},
      {766, L"Video Files"},
      {767, L"Audio Files"},
      {768, L"Image Files"},
      {11772, L"All Files"},
      {11773, L"*.*"},
      {4999, L"Extracting audio"},
      {5000, L"Wave Files (*.wav)|*.wav||"},
      {16351, L"This video is in high definition. Smooth editing needs a shadow file, which takes a while to make. "
              L"Make shadow files for high-definition videos?"},
      // folders
      {743, L"Color Boards"},
      {11589, L"All Items"},
      {16690, L"Backgrounds"},
      {11056, L"New Folder"},
      {11140, L"No earlier folder holds the selected item."},
      {11141, L"No later folder holds the selected item."},
      {11537, L"Folder manager"},
      {16035, L"A folder with this name already exists."},
      {16289, L"A folder name cannot be empty."},
      {16843, L"Delete the selected folder?"},
      {16397, L"Built-in folder"},
      {16398, L"User folder"},
      {16399, L"Name"},
      {16400, L"Type"},
      {16401, L"Items"},
      // items and community
      {11423, L"The network is not available. Check the connection and try again."},
      {11481, L"This file is not a template package (.pvt or .pvp)."},
      {11499, L"Delete the selected items?"},
      // fonts
      {1255, L"Arial"},
      {1257, L"9"},
  });

  table.AddMenu(16013, MenuTemplate{{Popup(L"Folder", {Command(16014, L"Rename"), Command(16015, L"Delete")})}});
}

}  // namespace host_sdk::detail
