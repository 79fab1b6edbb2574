// Frame files (one effect's frames as JSON): a failed read leaves the frames
// as they were; the file read from disk and from memory gives the same
// frames; frames that read save, read and save again to the same bytes.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_target.h"
#include "layout_core/app_data_io.h"
#include "layout_core/frame_store.h"

namespace {

// Frames already held, which a failed read must leave alone.
void Fill(qv::TFrameGraphManager& frames) {
  auto frame = std::make_unique<qv::TFrameGraphclass>(7, 8, 4);
  frame->LoadBuffer({1, 2, 3, 4});
  frames.AppendFrame(std::move(frame));
}

std::string Text(const qv::TFrameGraphManager& frames) { return qv::WriteJson(frames.ToJSON()); }

}  // namespace

QV_FUZZ_TARGET(frames) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("frames.json");
  const std::filesystem::path first = qv::fuzz::ScratchFile("first.json");
  const std::filesystem::path second = qv::fuzz::ScratchFile("second.json");
  qv::fuzz::WriteBytes(in, input);

  qv::TFrameGraphManager fromDisk;
  Fill(fromDisk);
  const std::string before = Text(fromDisk);
  bool diskOk = true;
  try {
    fromDisk.LoadFromJSON(in.string());
  } catch (const std::exception&) {
    diskOk = false;
    QV_FUZZ_CHECK(Text(fromDisk) == before, "a failed read changed the frames");
  }

  qv::TFrameGraphManager fromMemory;
  Fill(fromMemory);
  bool memoryOk = true;
  try {
    const qv::JsonValue doc = qv::ParseJsonText(std::string(input));
    if (!doc.is_object()) throw std::runtime_error("Invalid JSON format");
    fromMemory.FromJSON(doc);
  } catch (const std::exception&) {
    memoryOk = false;
    QV_FUZZ_CHECK(Text(fromMemory) == before, "a failed read changed the frames");
  }
  QV_FUZZ_CHECK(diskOk == memoryOk, "disk and memory disagree on whether the frames read");
  if (!diskOk) return;
  QV_FUZZ_CHECK(Text(fromDisk) == Text(fromMemory), "disk and memory read other frames");

  fromDisk.SaveToJSON(first.string());
  qv::TFrameGraphManager again;
  again.LoadFromJSON(first.string());
  again.SaveToJSON(second.string());
  QV_FUZZ_CHECK(qv::fuzz::ReadBytes(first) == qv::fuzz::ReadBytes(second), "save, read, save changed the bytes");
}
