// The controller and chip catalogue ("system/Con_icType.dll", XML): it reads
// the same from disk and from memory, with the same models, chip tree,
// messages and lookups; a catalogue that does not parse is empty, with the
// parser's reason.
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/core/controller_catalogue.h"
#include "fuzz/fuzz_target.h"

namespace {

// Runs a lookup and turns a runtime_error into its message as text. A lookup that throws then
// gives a line to compare instead of ending the run, and disk and memory must throw alike.
template <typename Lookup>
std::string Try(Lookup&& lookup) {
  try {
    return lookup();
  } catch (const std::runtime_error& e) {
    return std::string("error ") + e.what();
  }
}

// What the import dialog takes from a catalogue, as text.
std::vector<std::string> Describe(const qv::TControllerCatalogue& c) {
  std::vector<std::string> out;
  const std::vector<std::string> models = c.ModelNames();
  for (const std::string& m : models) out.push_back("model " + m);
  std::vector<std::string> messages;
  const auto makers = c.BuildChipTree(messages);
  for (const std::string& m : messages) out.push_back("message " + m);
  // The chips probed for each model are a fixed first name plus at most 31 from the tree, since
  // adding stops at a size of 32. This keeps the device-by-chip lookups bounded.
  std::vector<std::string> chips = {"WS2811"};
  for (const auto& maker : makers) {
    out.push_back("maker " + maker.name + " " + std::to_string(maker.id));
    for (const std::string& chip : maker.chips) {
      out.push_back("chip " + chip);
      if (chips.size() < 32) chips.push_back(chip);
    }
  }
  for (std::size_t i = 0; i < models.size() && i < 32; ++i) {
    // Stays -1 when the model has no device or FindDevice throws, so FindChip is then probed with
    // -1.
    std::int32_t id = -1;
    out.push_back(Try([&] {
      const auto d = c.FindDevice(models[i]);
      if (!d) return std::string("no device");
      id = d->device_id;
      return "device " + std::to_string(d->device_id) + " " + std::to_string(d->portn) + " " +
             std::to_string(d->portmax) + " " + d->t_name;
    }));
    for (const std::string& chip : chips)
      out.push_back(Try([&] {
        const auto found = c.FindChip(id, chip);
        if (!found) return std::string("no chip");
        return "found " + std::to_string(found->controllerID) + " " + std::to_string(found->cchip) + " " +
               std::to_string(found->pinlvclassnum);
      }));
  }
  return out;
}

}  // namespace

QV_FUZZ_TARGET(catalogue) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("Con_icType.dll");
  // The same bytes go to a scratch file for Load and straight to LoadText, so both read paths see
  // one input.
  qv::fuzz::WriteBytes(in, input);
  qv::TControllerCatalogue fromMemory, fromDisk;
  std::string memoryError, diskError;
  const bool memoryOk = fromMemory.LoadText(input, memoryError);
  const bool diskOk = fromDisk.Load(in, diskError);
  QV_FUZZ_CHECK(memoryOk == diskOk, "disk and memory disagree on whether the catalogue parses");
  if (!memoryOk) {
    // A failure must carry a non-empty reason that is the same on both paths, and must leave no
    // models or chips behind.
    QV_FUZZ_CHECK(memoryError == diskError && !memoryError.empty(), "other reasons: " + memoryError + " / " + diskError);
    QV_FUZZ_CHECK(fromMemory.ModelNames().empty() && fromMemory.ff_chip_list.empty(), "a failed catalogue kept entries");
    return;
  }
  // The described texts are compared only when both paths parse, line by line and in order.
  QV_FUZZ_CHECK(Describe(fromMemory) == Describe(fromDisk), "disk and memory read other catalogues");
}
