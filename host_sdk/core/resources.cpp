/*
 * Keeps the process's string and menu resources in one table keyed by id, behind a shared mutex so
 * lookups share the lock and additions take it alone; an addition replaces any entry with the same
 * id. HostResources builds the table on first call from the four built-in part tables, and the
 * Load and Afx functions read through it. The table's own address serves as the one
 * resource-module handle.
 */
#include "host_sdk/core/resources.h"

#include <mutex>

#include "host_sdk/core/resources_builtin.h"

// The writer lock is held once for the whole list; each text is copied into a CString, and an id
// repeated in the list keeps its last text.
void ResourceTable::AddStrings(std::initializer_list<ResourceString> strings) {
  std::unique_lock lock(mutex_);
  for (const auto& s : strings) strings_[s.id] = CString(s.text);
}

void ResourceTable::AddString(UINT id, const CString& text) {
  std::unique_lock lock(mutex_);
  strings_[id] = text;
}

void ResourceTable::AddMenu(UINT id, MenuTemplate menu) {
  std::unique_lock lock(mutex_);
  menus_[id] = std::move(menu);
}

// Copies the text out while the reader lock is held, so no reference into the map escapes; on a
// miss text stays as it was.
bool ResourceTable::FindString(UINT id, CString& text) const {
  std::shared_lock lock(mutex_);
  auto it = strings_.find(id);
  if (it == strings_.end()) return false;
  text = it->second;
  return true;
}

bool ResourceTable::FindMenu(UINT id, MenuTemplate& menu) const {
  std::shared_lock lock(mutex_);
  auto it = menus_.find(id);
  if (it == menus_.end()) return false;
  menu = it->second;
  return true;
}

bool ResourceTable::HasString(UINT id) const {
  std::shared_lock lock(mutex_);
  return strings_.count(id) != 0;
}

bool ResourceTable::HasMenu(UINT id) const {
  std::shared_lock lock(mutex_);
  return menus_.count(id) != 0;
}

ResourceTable& HostResources() {
  static ResourceTable* table = [] {
    auto* t = new ResourceTable;  // lives for the whole process; workers may read it during exit
    host_sdk::detail::AddPanelResources(*t);
    host_sdk::detail::AddMediaResources(*t);
    host_sdk::detail::AddRoomResources(*t);
    host_sdk::detail::AddOnlineResources(*t);
    return t;
  }();
  return *table;
}

BOOL LoadResString(UINT id, CString& text) {
  if (HostResources().FindString(id, text)) return TRUE;
  text.Empty();
  return FALSE;
}

CString LoadResString(UINT id) {
  CString text;
  LoadResString(id, text);
  return text;
}

BOOL LoadMenuResource(UINT id, MenuTemplate& menu) {
  return HostResources().FindMenu(id, menu) ? TRUE : FALSE;
}

HINSTANCE AfxGetResourceHandle() {
  // A handle is only an id; the table's address names the one resource module.
  return reinterpret_cast<HINSTANCE>(&HostResources());
}

HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type) {
  // An integer name is zero above its low 16 bits; the id is those bits, so MAKEINTRESOURCE(7)
  // gives id 7.
  if (name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
  const auto id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  const ResourceTable& table = HostResources();
  // Types are compared as pointer values, which works because RT_MENU and RT_STRING are integer
  // names too.
  if (type == RT_MENU) return table.HasMenu(id) ? AfxGetResourceHandle() : nullptr;
  if (type == RT_STRING) return table.HasString(id) ? AfxGetResourceHandle() : nullptr;
  return nullptr;
}

BOOL LoadMenuResource(HINSTANCE module, UINT id, MenuTemplate& menu) {
  if (module == nullptr || module != AfxGetResourceHandle()) return FALSE;
  return LoadMenuResource(id, menu);
}
