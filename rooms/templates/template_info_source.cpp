/*
 * Keeps the process-wide factory that makes each room's community info source, and falls back to a
 * source that knows nothing when no factory is set or the factory returns none. It also checks
 * that a template key has the 8-4-4-4-12 hexadecimal shape.
 */
#include "rooms/templates/template_info_source.h"

#include <mutex>

namespace {

class CNullTemplateInfoSource : public ITemplateInfoSource {
 public:
  // Answers 0 for every key and leaves the info untouched, the same answer a source gives for a
  // key it did not know.
  int GetTemplateInfo(TemplateCommunityInfo*, const CString&) override { return 0; }
  void Clear() override {}
};

// Guards every read and write of the factory.
std::mutex g_factoryMutex;

// Made on first use: the plug-in installs its factory from a static object of
// another file, whose construction may come first.
TemplateInfoSourceFactory& Factory() {
  static TemplateInfoSourceFactory factory;
  return factory;
}

}  // namespace

void SetTemplateInfoSourceFactory(TemplateInfoSourceFactory factory) {
  std::lock_guard lock(g_factoryMutex);
  Factory() = std::move(factory);
}

std::unique_ptr<ITemplateInfoSource> MakeTemplateInfoSource(CWnd* room) {
  // The factory is copied under the lock and called outside it, so a factory that installs another
  // one does not block on the non-recursive mutex.
  TemplateInfoSourceFactory factory;
  {
    std::lock_guard lock(g_factoryMutex);
    factory = Factory();
  }
  std::unique_ptr<ITemplateInfoSource> source = factory ? factory(room) : nullptr;
  // An empty factory, or one that returns null, yields the null source, so callers always get a
  // non-null source.
  if (!source) source = std::make_unique<CNullTemplateInfoSource>();
  return source;
}

bool IsWellFormedTemplateKey(const CString& key) {
  if (key.GetLength() != 36) return false;
  // Positions 8, 13, 18 and 23 must be '-', and every other position a hex digit in either case; a
  // key wrapped in braces is 38 characters long and already fails the length check.
  for (int i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const wchar_t c = key[i];
    const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
    if (dash ? c != L'-' : !hex) return false;
  }
  return true;
}
