#pragma once
// The host's editing engine over libavfilter: the DSPs of a catalogue (see
// dsp_catalogue.h), each object rendering through a filter graph of its own.
// Any thread may enumerate, create and release; one object is used by one
// thread at a time.

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host_sdk/dsp/dsp_catalogue.h"
#include "host_sdk/dsp/dsp_interfaces.h"

namespace host_sdk {

class DspEngine final : public IDspEngine {
 public:
  explicit DspEngine(std::vector<DspSpec> catalogue);
  ~DspEngine();
  DspEngine(const DspEngine&) = delete;
  DspEngine& operator=(const DspEngine&) = delete;

  // Throws DspCatalogueError for a file that cannot be read or a bad entry.
  static std::unique_ptr<DspEngine> FromFile(const std::filesystem::path& catalogue);

  void Enumerate(DspEnumCallback callback) override;
  BOOL CreateDsp(const char* id, IDspObject** out) override;
  void ReleaseDsp(IDspObject* object) override;

  const std::vector<DspSpec>& Catalogue() const { return catalogue_; }
  std::size_t LiveObjects() const;

 private:
  const std::vector<DspSpec> catalogue_;
  std::unordered_map<std::string, std::size_t> byId_;
  mutable std::mutex mutex_;
  std::set<IDspObject*> live_;
};

}  // namespace host_sdk
