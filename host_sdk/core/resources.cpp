#include "host_sdk/core/resources.h"

#include <mutex>

namespace host_sdk::detail {
// resources_table.cpp
void AddBuiltInResources(ResourceTable& table);
}  // namespace host_sdk::detail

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

ResourceTable& HostResources() {
  static ResourceTable* table = [] {
    auto* t = new ResourceTable;  // lives for the whole process; workers may read it during exit
    host_sdk::detail::AddBuiltInResources(*t);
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

BOOL LoadMenuResource(UINT id, MenuTemplate& menu) { return HostResources().FindMenu(id, menu) ? TRUE : FALSE; }
