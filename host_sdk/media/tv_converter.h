#pragma once
// The recorded-television converter library as the host uses it: loaded once
// by absolute path from the plug-in folder and kept loaded; each conversion
// creates a converter and always releases it.

#include <atomic>
#include <functional>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/media/tv_converter_api.h"

namespace host_sdk {

class TvConverterLibrary {
 public:
  // Loads the library from the folder (absolute; the name is the
  // library's). Null when missing or when it lacks the exports.
  static TvConverterLibrary* Get(const CString& pluginFolder);

  struct Result {
    bool converted = false;
    std::vector<CString> outputs;
  };
  // Converts the file; progress gets percentages and answers true to cancel.
  Result Convert(const CString& source, int setting, const std::function<bool(int)>& progress = {}) const;

 private:
  TvConverterLibrary(TvConverterCreateFn create, TvConverterReleaseFn release) : create_(create), release_(release) {}
  TvConverterCreateFn create_;
  TvConverterReleaseFn release_;
};

}  // namespace host_sdk
