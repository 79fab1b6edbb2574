/*
 * Serves a fixed catalogue of DSP specs. The constructor maps each id to its position, and
 * CreateDsp makes a DspObject bound to that entry and records it in a set guarded by the mutex.
 * ReleaseDsp deletes only objects found in that set, and the destructor deletes any still
 * recorded.
 */
#include "host_sdk/dsp/dsp_engine.h"

#include "host_sdk/dsp/dsp_object.h"

namespace host_sdk {
namespace {

// A descriptor lives for one callback call only; the strings it returns belong to the engine's
// catalogue.
class Descriptor final : public IDspDescriptor {
 public:
  explicit Descriptor(const DspSpec& spec) : spec_(spec) {}
  const char* GetId() override { return spec_.id.c_str(); }
  const wchar_t* GetName() override { return spec_.name.c_str(); }
  int GetKind() override { return spec_.kind; }
  int GetCategory() override { return spec_.category; }
  DWORD GetCapabilities() override { return spec_.capabilities; }

 private:
  const DspSpec& spec_;
};

}  // namespace

DspEngine::DspEngine(std::vector<DspSpec> catalogue) : catalogue_(std::move(catalogue)) {
  for (std::size_t i = 0; i < catalogue_.size(); ++i) {
    // A repeated id fails construction rather than letting the later entry shadow the first.
    if (!byId_.emplace(catalogue_[i].id, i).second)
      throw DspCatalogueError("DSP catalogue holds the id " + catalogue_[i].id + " twice");
  }
}

DspEngine::~DspEngine() {
  for (IDspObject* object : live_) delete static_cast<DspObject*>(object);
}

std::unique_ptr<DspEngine> DspEngine::FromFile(const std::filesystem::path& catalogue) {
  return std::make_unique<DspEngine>(LoadDspCatalogue(catalogue));
}

void DspEngine::Enumerate(DspEnumCallback callback) {
  if (!callback) return;
  // The catalogue never changes after construction, so no lock is held while
  // the caller's callback runs.
  for (const DspSpec& spec : catalogue_) {
    Descriptor descriptor(spec);
    callback(&descriptor);
  }
}

BOOL DspEngine::CreateDsp(const char* id, IDspObject** out) {
  if (!out) return FALSE;
  *out = nullptr;
  if (!id) return FALSE;
  // byId_ is written only in the constructor, so this lookup takes no lock.
  const auto it = byId_.find(id);
  if (it == byId_.end()) return FALSE;
  auto object = std::make_unique<DspObject>(catalogue_[it->second]);
  std::lock_guard lock(mutex_);
  live_.insert(object.get());
  *out = object.release();
  return TRUE;
}

void DspEngine::ReleaseDsp(IDspObject* object) {
  if (!object) return;
  {
    std::lock_guard lock(mutex_);
    // A pointer this engine did not make is left alone rather than freed.
    if (live_.erase(object) == 0) return;
  }
  delete static_cast<DspObject*>(object);
}

std::size_t DspEngine::LiveObjects() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

}  // namespace host_sdk
