// Project files (.vq): the file gives the same JSON read from disk as from
// memory; a failed open leaves the document as it was; a project that opens
// saves, opens and saves again to the very same bytes.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_document_host.h"
#include "fuzz/fuzz_target.h"
#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"

namespace {

using qv::fuzz::FuzzDocumentHost;

// One opened project: what the main window would own after the open.
struct Opened {
  FuzzDocumentHost host;
  qv::TQuadTree quad{qv::TRectF{0, 0, 1000, 1000}};
  qv::TGraphList graphs;
  std::vector<std::unique_ptr<qv::TController_Class>> contros;
  std::vector<std::unique_ptr<qv::TFrameGraphManager>> effects;
};

// Opens the file as the main window does; nothing when it does not open.
std::unique_ptr<Opened> Open(const std::filesystem::path& file) {
  auto opened = std::make_unique<Opened>();
  qv::TAppData root(opened->host, &opened->quad);
  try {
    qv::LoadProjectFile(root, file);
  } catch (const std::exception&) {
    QV_FUZZ_CHECK(opened->host.Untouched(), "a failed open changed the document");
    QV_FUZZ_CHECK(root.Graphs().empty() && root.Contros().empty() && root.FIndexMap().empty(),
                  "a failed open kept part of the project");
    return nullptr;
  }
  opened->host.canvas = root.CanvasData();
  opened->graphs = root.TakeGraphs();
  opened->contros = root.TakeContros();
  opened->effects = root.TakeIndexMap();
  return opened;
}

void Save(Opened& opened, const std::filesystem::path& file) {
  qv::TAppData root(opened.host, &opened.quad);
  for (const auto& g : opened.graphs) root.Graphs().push_back(g.get());
  for (const auto& c : opened.contros) root.Contros().push_back(c.get());
  for (const auto& e : opened.effects) root.FIndexMap().push_back(e.get());
  qv::SaveProjectFile(root, file);
}

std::optional<qv::JsonValue> Parse(const std::function<qv::JsonValue()>& parse, std::string& error) {
  try {
    return parse();
  } catch (const qv::JsonParseError& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

QV_FUZZ_TARGET(project) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("in.vq");
  const std::filesystem::path first = qv::fuzz::ScratchFile("first.vq");
  const std::filesystem::path second = qv::fuzz::ScratchFile("second.vq");
  qv::fuzz::WriteBytes(in, input);

  std::string memoryError, diskError;
  const auto fromMemory = Parse([&] { return qv::ParseJsonText(std::string(input)); }, memoryError);
  const auto fromDisk = Parse([&] { return qv::ParseJsonFile(in); }, diskError);
  QV_FUZZ_CHECK(fromMemory.has_value() == fromDisk.has_value(), "disk and memory disagree on whether it is JSON");
  QV_FUZZ_CHECK(!fromMemory || *fromMemory == *fromDisk, "disk and memory read other JSON");
  QV_FUZZ_CHECK(memoryError == diskError, "disk and memory give other errors: " + memoryError + " / " + diskError);

  std::unique_ptr<Opened> opened = Open(in);
  if (!opened) return;
  Save(*opened, first);
  std::unique_ptr<Opened> again = Open(first);
  QV_FUZZ_CHECK(again != nullptr, "a saved project does not open");
  Save(*again, second);
  QV_FUZZ_CHECK(qv::fuzz::ReadBytes(first) == qv::fuzz::ReadBytes(second), "save, open, save changed the bytes");
}
