// The two functions through which the host gets the panel and gives it back.

#include <exception>
#include <type_traits>

#include "host_sdk/core/trace.h"
#include "library_panel/library_export.h"
#include "library_panel/library_panel.h"

extern "C" {

LIBRARY_API CLibrary* CreateLibrary(CWnd* parent, CTessellor* layout, CRect* rect) {
  // Nothing may unwind into the host: a panel that cannot be made is null.
  try {
    return new CLibrary_imp(parent, layout, rect ? *rect : CRect());
  } catch (const std::exception& e) {
    ddumpf("CreateLibrary: %s", e.what());
    return nullptr;
  }
}

LIBRARY_API void ReleaseLibrary(CLibrary* library) {
  if (!library) return;
  library->DestroyWindow();
  delete library;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&CreateLibrary), CreateLibraryFn>);
static_assert(std::is_same_v<decltype(&ReleaseLibrary), ReleaseLibraryFn>);
