#pragma once
// Building blocks of the built-in resource tables (resources_*.cpp). Internal
// to the resource library: callers use resources.h and resource_ids.h.

#include <utility>
#include <vector>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"

namespace host_sdk::detail {

inline MenuItemTemplate Command(UINT id, const wchar_t* text) {
  return MenuItemTemplate{id, text, MF_STRING, {}};
}

inline MenuItemTemplate Separator() { return MenuItemTemplate{0, CString(), MF_SEPARATOR, {}}; }

inline MenuItemTemplate Popup(const wchar_t* text, std::vector<MenuItemTemplate> items) {
  return MenuItemTemplate{0, text, MF_POPUP, std::move(items)};
}

// One table per part of the library, so each file stays about one subject.
void AddPanelResources(ResourceTable& table);   // panel, folders, file properties, panel menus
void AddMediaResources(ResourceTable& table);   // media and colour board rooms
void AddRoomResources(ResourceTable& table);    // effect, transition, template and music rooms
void AddOnlineResources(ResourceTable& table);  // community pages and download dialogs

}  // namespace host_sdk::detail
