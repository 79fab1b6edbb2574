/*
 * Loads the converter plug-in once per absolute path, caching the wrapper in a process-wide map
 * behind a mutex. Each conversion runs on a freshly created converter that a unique_ptr releases
 * on every return path. Progress crosses the C interface through a captureless trampoline that
 * receives the caller's std::function as its context pointer.
 */
#include "host_sdk/media/tv_converter.h"

#include <map>
#include <memory>
#include <mutex>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"

namespace host_sdk {

TvConverterLibrary* TvConverterLibrary::Get(const CString& pluginFolder) {
  static std::mutex mutex;
  static std::map<std::wstring, std::unique_ptr<TvConverterLibrary>> loaded;
  const std::filesystem::path path = ToPath(pluginFolder) / TV_CONVERTER_LIBRARY_NAME;
  // A relative folder gives a relative path, which is refused before any load.
  if (!path.is_absolute()) return nullptr;
  const std::wstring key = FromPath(path).GetString();
  std::lock_guard lock(mutex);
  // Entries are never removed from the map, so the pointers returned stay valid for the rest of
  // the process.
  if (auto it = loaded.find(key); it != loaded.end()) return it->second.get();
  HMODULE module = LoadLibraryW(key.c_str());
  if (!module) return nullptr;
  auto create = reinterpret_cast<TvConverterCreateFn>(GetProcAddress(module, TV_CONVERTER_CREATE_EXPORT));
  auto release = reinterpret_cast<TvConverterReleaseFn>(GetProcAddress(module, TV_CONVERTER_RELEASE_EXPORT));
  // Both exports are needed; a library lacking either is unloaded and not cached, so a later call
  // tries again.
  if (!create || !release) {
    FreeLibrary(module);
    return nullptr;
  }
  // Kept loaded for the life of the process: converters may be made again.
  auto library = std::unique_ptr<TvConverterLibrary>(new TvConverterLibrary(create, release));
  return loaded.emplace(key, std::move(library)).first->second.get();
}

TvConverterLibrary::Result TvConverterLibrary::Convert(const CString& source, int setting,
                                                       const std::function<bool(int)>& progress) const {
  Result result;
  TvConverter* converter = create_(0, setting, 0);
  if (!converter) return result;
  struct Releaser {
    TvConverterReleaseFn release;
    void operator()(TvConverter* c) const { release(c); }
  };
  std::unique_ptr<TvConverter, Releaser> owned(converter, Releaser{release_});
  // Being captureless, it converts to the plain function pointer the C interface takes; an empty
  // function answers 0 and never cancels.
  auto trampoline = [](void* context, int percent) -> int {
    const auto* fn = static_cast<const std::function<bool(int)>*>(context);
    return (*fn && (*fn)(percent)) ? 1 : 0;
  };
  const std::string path = WideToUtf8(std::wstring_view(source.GetString()));
  // Only an exact 1 counts as success; any other value leaves converted false and outputs empty.
  if (converter->ops->Convert(converter, path.c_str(), trampoline, const_cast<std::function<bool(int)>*>(&progress)) !=
      1) {
    return result;
  }
  result.converted = true;
  const unsigned count = converter->ops->GetOutputCount(converter);
  for (unsigned i = 0; i < count; ++i) {
    // Output strings are copied while the converter is alive, since they are valid only until its
    // release; null entries are skipped.
    if (const char* out = converter->ops->GetOutput(converter, i)) result.outputs.emplace_back(Utf8ToWide(out).c_str());
  }
  return result;
}

}  // namespace host_sdk
