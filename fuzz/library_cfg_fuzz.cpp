// The panel's state file "library.cfg" through the host's archive codec. The
// panel's own reader of the file does not exist yet, so this target reads
// the values that file holds the way its layout describes them: the colour
// board block (count, then per board a colour and a 64-bit time) and the
// effect and transition blocks (count, then wide strings), untagged or each
// after its tag. Reading from disk and from memory gives the same values or
// the same archive error; values that read store, read and store again to
// the same bytes.
//
// Input: one byte of flags (1: tagged layout, 2: video effect room absent),
// then the file.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "host_sdk/storage/archive.h"

namespace {

struct Layout {
  bool tagged = false;
  bool effectRoom = true;
};

// What the three rooms hold after the read; a block not read leaves its
// room empty, as the rooms start.
struct State {
  std::vector<std::pair<COLORREF, __time64_t>> boards;
  std::vector<CString> effects;
  std::vector<CString> transitions;
  bool operator==(const State&) const = default;
};

std::vector<CString> ReadIds(CArchive& ar) {
  int count = 0;
  ar >> count;
  ar.CheckCount(static_cast<std::uint64_t>(static_cast<std::int64_t>(count)), 1);
  std::vector<CString> ids(static_cast<std::size_t>(count));
  for (CString& id : ids) ar >> id;
  return ids;
}

std::vector<std::pair<COLORREF, __time64_t>> ReadBoards(CArchive& ar) {
  int count = 0;
  ar >> count;
  ar.CheckCount(static_cast<std::uint64_t>(static_cast<std::int64_t>(count)), 12);
  std::vector<std::pair<COLORREF, __time64_t>> boards(static_cast<std::size_t>(count));
  for (auto& [colour, time] : boards) ar >> colour >> time;
  return boards;
}

State Read(CArchive& ar, Layout layout) {
  State s;
  if (!layout.tagged) {
    s.boards = ReadBoards(ar);
    if (layout.effectRoom) s.effects = ReadIds(ar);
    s.transitions = ReadIds(ar);
    return s;
  }
  CString tag;
  ar >> tag;
  if (tag == L"ColorBoardRoom") {
    s.boards = ReadBoards(ar);
    ar >> tag;
  }
  if (tag == L"EffectRoom") {
    // Read and dropped when the room is absent.
    std::vector<CString> ids = ReadIds(ar);
    if (layout.effectRoom) s.effects = std::move(ids);
    ar >> tag;
  }
  if (tag == L"TransitionRoom") s.transitions = ReadIds(ar);
  return s;
}

void WriteIds(CArchive& ar, const std::vector<CString>& ids) {
  ar << static_cast<int>(ids.size());
  for (const CString& id : ids) ar << id;
}

// As the panel writes the file: every room's block, the effect room's only
// when the room exists.
std::string Write(const State& s, Layout layout) {
  CArchive ar;
  if (layout.tagged) ar << CString(L"ColorBoardRoom");
  ar << static_cast<int>(s.boards.size());
  for (const auto& [colour, time] : s.boards) ar << colour << time;
  if (layout.effectRoom) {
    if (layout.tagged) ar << CString(L"EffectRoom");
    WriteIds(ar, s.effects);
  }
  if (layout.tagged) ar << CString(L"TransitionRoom");
  WriteIds(ar, s.transitions);
  return ar.Bytes();
}

// The values, or the archive's error.
std::pair<std::optional<State>, int> TryRead(CArchive& ar, Layout layout) {
  try {
    return {Read(ar, layout), CArchiveException::none};
  } catch (const CArchiveException& e) {
    return {std::nullopt, e.m_cause};
  }
}

}  // namespace

QV_FUZZ_TARGET(library_cfg) {
  if (input.empty()) return;
  const Layout layout{(input[0] & 1) != 0, (input[0] & 2) == 0};
  const std::string_view file = input.substr(1);
  const std::filesystem::path path = qv::fuzz::ScratchFile("library.cfg");
  qv::fuzz::WriteBytes(path, file);

  CArchive memory(file);
  const auto fromMemory = TryRead(memory, layout);
  std::optional<CArchive> disk = CArchive::OpenForLoading(path, 1 << 24);
  QV_FUZZ_CHECK(disk.has_value(), "the file does not open");
  const auto fromDisk = TryRead(*disk, layout);
  QV_FUZZ_CHECK(fromMemory == fromDisk, "disk and memory read other values");
  if (!fromMemory.first) return;

  const std::string first = Write(*fromMemory.first, layout);
  CArchive again(first);
  const auto back = TryRead(again, layout);
  QV_FUZZ_CHECK(back.first && *back.first == *fromMemory.first, "stored values read back otherwise");
  QV_FUZZ_CHECK(again.AtEnd(), "stored values leave bytes unread");
  QV_FUZZ_CHECK(Write(*back.first, layout) == first, "store, read, store changed the bytes");
}
