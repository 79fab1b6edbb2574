#pragma once
// The host's resource library: string and menu tables by id. The ids are in
// resource_ids.h; the texts are ours (English) and live in resources_*.cpp,
// one table per part of the library; modules may add their own at start-up. A
// format string only ever comes from the table: FormatResString takes an id,
// never a text, and checks the arguments against the format.

#include <initializer_list>
#include <map>
#include <shared_mutex>
#include <vector>

#include "host_sdk/core/trace.h"
#include "host_sdk/core/types.h"

// Menu item flags (as in menu resources).
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// One entry of a menu: a command, a separator or a sub-menu.
struct MenuItemTemplate {
  UINT id = 0;  // command id; 0 for separators and sub-menus
  CString text;
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> items;  // entries of a sub-menu (MF_POPUP)

  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
  bool IsPopup() const { return (flags & MF_POPUP) != 0; }
};

// A menu resource: its top-level entries, usually the sub-menus callers pick.
struct MenuTemplate {
  std::vector<MenuItemTemplate> items;
};

struct ResourceString {
  UINT id;
  const wchar_t* text;
};

class ResourceTable {
 public:
  // Later additions replace earlier ones with the same id.
  void AddStrings(std::initializer_list<ResourceString> strings);
  void AddString(UINT id, const CString& text);
  void AddMenu(UINT id, MenuTemplate menu);
  bool FindString(UINT id, CString& text) const;
  bool FindMenu(UINT id, MenuTemplate& menu) const;
  bool HasString(UINT id) const;
  bool HasMenu(UINT id) const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<UINT, CString> strings_;
  std::map<UINT, MenuTemplate> menus_;
};

// The process's table, filled with the built-in texts on first use.
ResourceTable& HostResources();

// The text of a string resource; FALSE (and an empty text) when the id is unknown.
BOOL LoadResString(UINT id, CString& text);
CString LoadResString(UINT id);
// The menu resource; FALSE when the id is unknown.
BOOL LoadMenuResource(UINT id, MenuTemplate& menu);

// Resources by name and type, as resource modules are searched: a name is an
// integer id made with MAKEINTRESOURCE, a type RT_MENU or RT_STRING (a string
// is named by its own id, not by a block of sixteen).
inline LPCTSTR MAKEINTRESOURCE(UINT id) {
  return reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCTSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }
inline const LPCTSTR RT_MENU = MAKEINTRESOURCE(4);
inline const LPCTSTR RT_STRING = MAKEINTRESOURCE(6);

// The module that holds the host's resource library.
HINSTANCE AfxGetResourceHandle();
// The module that holds the resource, or null when none does (a named rather
// than numbered resource, or a type other than RT_MENU and RT_STRING, is in
// none): callers skip a menu that cannot be found.
HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type);
// The menu resource of that module; FALSE for another module or an unknown id.
BOOL LoadMenuResource(HINSTANCE module, UINT id, MenuTemplate& menu);

// The string resource id used as a format with typed arguments. An unknown id
// gives an empty text (traced); arguments that do not fit the format raise
// FormatError.
template <class... Args>
CString FormatResString(UINT id, const Args&... args) {
  CString format;
  if (!LoadResString(id, format)) {
    ddumpf(L"FormatResString: no string %u", id);
    return CString();
  }
  return CString(FormatWide(format.View(), args...));
}
