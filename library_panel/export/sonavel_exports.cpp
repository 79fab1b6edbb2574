// The two functions through which the host gets the music page and gives it back.

#include <exception>
#include <new>

#include "host_sdk/core/trace.h"
#include "library_panel/library_export.h"
#include "rooms/music/sonavel_page_imp.h"

extern "C" {

LIBRARY_API CSonavelPage* CreateSonavelPage(CWnd* parent, CTessellor* layout, CRect* rect) {
  // Nothing may unwind into the host: a page that cannot be made is null.
  try {
    return new CSonavelPage_imp(parent, layout, rect ? *rect : CRect());
  } catch (const std::exception& e) {
    ddumpf("CreateSonavelPage: %s", e.what());
    return nullptr;
  }
}

LIBRARY_API void ReleaseSonavelPage(CSonavelPage* page) {
  if (!page) return;
  page->DestroyWindow();
  delete page;
}

}  // extern "C"
