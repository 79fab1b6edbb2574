/*
 * Stores the media room's records and the colour boards' names in two binary files written with
 * CArchive. Each file holds a four-character mark, a version, a count and then the entries. The
 * Decode functions check the mark, the version, every count against the bytes left and each
 * record's kind, and throw std::runtime_error on any mismatch. The Load functions read and decode
 * the whole file before calling the panel, so a damaged file leaves the panel untouched. Media
 * records travel as raw MEDIA_ROOM_ITEM pointers in a list, which EncodeMediaProject and
 * LoadMediaProject delete after use.
 */
#include "host/library_host_project.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/storage/archive.h"

namespace library_host {

namespace fs = std::filesystem;

namespace {

// Only the four characters before the terminating null are written and compared. A file that opens
// with other characters, or with a version other than kVersion, makes either Decode throw.
constexpr char kMagic[] = "LHMP";
constexpr int kVersion = 1;
// A project file of the demo host never comes near these; larger counts are damage.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
constexpr unsigned kMaxCount = 1u << 16;

void PutText(CArchive& out, const wchar_t (&field)[kMediaRoomRecordText]) { out << ReadRecordText(field); }

void GetText(CArchive& in, wchar_t (&field)[kMediaRoomRecordText]) {
  CString text;
  in >> text;
  WriteRecordText(field, text);
}

// Rejects a count before anything is allocated for it. With 100 bytes left, a count of 30 throws
// because it exceeds 100 / 4 = 25, while a count of 25 passes.
unsigned GetCount(CArchive& in) {
  unsigned count = 0;
  in >> count;
  // Every counted entry takes at least four bytes.
  if (count > kMaxCount || count > in.BytesLeft() / 4) throw std::runtime_error("a count runs past the end");
  return count;
}

}  // namespace

fs::path MediaProjectPath(const fs::path& dataDir) { return dataDir / "media_project.lhp"; }

// Writes the mark, the version and the record count. Each record then gets its kind, import flag,
// file and name texts and stereo mode, then its folder keys and scenes each after their count, and
// last its reserved field, in the order DecodeMediaRecords reads them.
std::string EncodeMediaRecords(const MediaRoomItemList& records) {
  CArchive out;
  for (int i = 0; i < 4; ++i) out << kMagic[i];
  out << kVersion << static_cast<unsigned>(records.size());
  for (const MEDIA_ROOM_ITEM* record : records) {
    out << record->nKind << record->bImport;
    PutText(out, record->szFile);
    PutText(out, record->szName);
    out << record->nStereoMode;
    // A null key or scene array is written as a count of zero whatever the stored count says, so
    // the decoder never expects entries that were not written.
    const unsigned keys = record->pFolderKeys ? record->nFolderKeyCount : 0;
    out << keys;
    for (unsigned k = 0; k < keys; ++k) PutText(out, record->pFolderKeys[k]);
    const unsigned scenes = record->pScenes ? record->nSceneCount : 0;
    out << scenes;
    for (unsigned s = 0; s < scenes; ++s) {
      PutText(out, record->pScenes[s].szName);
      out << static_cast<long long>(record->pScenes[s].llInPoint) << static_cast<long long>(record->pScenes[s].llOutPoint);
    }
    out << record->nReserved;
  }
  return out.Bytes();
}

MediaRoomItemList DecodeMediaRecords(const std::string& bytes) {
  CArchive in(bytes);
  MediaRoomItemList records;
  try {
    char magic[4] = {};
    for (char& c : magic) in >> c;
    int version = 0;
    in >> version;
    if (std::string(magic, 4) != std::string(kMagic, 4) || version != kVersion)
      throw std::runtime_error("not a project of this host");
    const unsigned count = GetCount(in);
    for (unsigned i = 0; i < count; ++i) {
      // The record stays in a unique_ptr until it is fully read, so a throw part-way through frees
      // it; the catch below frees the records already listed.
      auto record = std::make_unique<MEDIA_ROOM_ITEM>();
      in >> record->nKind >> record->bImport;
      if (record->nKind < MEDIA_ROOM_ITEM::kVideo || record->nKind > MEDIA_ROOM_ITEM::kFolder)
        throw std::runtime_error("an unknown record kind");
      GetText(in, record->szFile);
      GetText(in, record->szName);
      in >> record->nStereoMode;
      record->nFolderKeyCount = GetCount(in);
      if (record->nFolderKeyCount) {
        // The array is sized by a count GetCount has already held to the bytes left and to 65536.
        record->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(record->nFolderKeyCount);
        for (unsigned k = 0; k < record->nFolderKeyCount; ++k) GetText(in, record->pFolderKeys[k]);
      }
      record->nSceneCount = GetCount(in);
      if (record->nSceneCount) {
        record->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(record->nSceneCount);
        for (unsigned s = 0; s < record->nSceneCount; ++s) {
          long long from = 0, to = 0;
          GetText(in, record->pScenes[s].szName);
          in >> from >> to;
          record->pScenes[s].llInPoint = from;
          record->pScenes[s].llOutPoint = to;
        }
      }
      in >> record->nReserved;
      records.push_back(record.release());
    }
  } catch (...) {
    for (MEDIA_ROOM_ITEM* record : records) delete record;
    throw;
  }
  return records;
}

// A null panel gives a valid project with no records. The records the panel collected are deleted
// here once encoded.
std::string EncodeMediaProject(CLibrary* panel) {
  MediaRoomItemList records;
  if (panel) panel->CollectMediaEntries(&records);
  const std::string bytes = EncodeMediaRecords(records);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  return bytes;
}

LoadedProject LoadMediaProject(CLibrary* panel, const fs::path& file, std::string* error) {
  LoadedProject loaded;
  // Gives found = false, with no error text, when there is no panel or ReadFileBytes returns
  // nothing. The error is set only when the bytes fail to decode.
  if (!panel) return loaded;
  const std::optional<std::string> whole = host_sdk::ReadFileBytes(file, kMaxFileBytes);
  if (!whole) return loaded;
  MediaRoomItemList records;
  try {
    records = DecodeMediaRecords(*whole);
  } catch (const std::exception& e) {
    if (error) *error = file.string() + ": " + e.what();
    return loaded;
  }
  loaded.found = true;
  for (const MEDIA_ROOM_ITEM* record : records) ++(record->nKind == MEDIA_ROOM_ITEM::kFolder ? loaded.folders : loaded.items);
  // The host still owns the records after ReloadMediaRoom and deletes them next. held is asked of
  // the panel afterwards rather than taken from items.
  panel->ReloadMediaRoom(&records);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  loaded.held = panel->GetItemCount(FALSE, kRoomMedia);
  return loaded;
}

fs::path ColourBoardNamesPath(const fs::path& dataDir) { return dataDir / "colour_board_names.lhn"; }

namespace {
constexpr char kNamesMagic[] = "LHCN";
}  // namespace

// Pairs each board the panel lists with its colour as an unsigned number. A board that GetEntity
// does not give is left out of the file.
std::string EncodeColourBoardNames(CLibrary* panel) {
  std::vector<std::pair<unsigned, CString>> names;
  const int count = panel ? panel->GetItemCount(FALSE, kRoomColorBoards) : 0;
  for (int i = 0; i < count; ++i) {
    ENTITY* entity = nullptr;
    if (!panel->GetEntity(i, &entity, kRoomColorBoards, FALSE) || !entity) continue;
    const auto* board = static_cast<const COLORBOARDENTITY*>(entity);
    names.emplace_back(static_cast<unsigned>(board->m_crColor), CString(board->m_szName));
  }
  CArchive out;
  for (int i = 0; i < 4; ++i) out << kNamesMagic[i];
  out << kVersion << static_cast<unsigned>(names.size());
  for (const auto& [colour, name] : names) out << colour << name;
  return out.Bytes();
}

std::vector<std::pair<unsigned, CString>> DecodeColourBoardNames(const std::string& bytes) {
  std::vector<std::pair<unsigned, CString>> names;
  CArchive in(bytes);
  char magic[4] = {};
  for (char& c : magic) in >> c;
  int version = 0;
  in >> version;
  if (std::string(magic, 4) != std::string(kNamesMagic, 4) || version != kVersion)
    throw std::runtime_error("not a name file of this host");
  const unsigned count = GetCount(in);
  for (unsigned i = 0; i < count; ++i) {
    unsigned colour = 0;
    CString name;
    in >> colour >> name;
    names.emplace_back(colour, name);
  }
  return names;
}

// Boards are matched by colour, and a colour the panel has no board for is skipped. A name already
// equal is neither renamed nor counted. A colour listed twice is handled once per listing, so the
// later name stays.
int LoadColourBoardNames(CLibrary* panel, const fs::path& file, std::string* error) {
  if (!panel) return -1;
  const std::optional<std::string> whole = host_sdk::ReadFileBytes(file, kMaxFileBytes);
  if (!whole) return -1;
  std::vector<std::pair<unsigned, CString>> names;
  try {
    names = DecodeColourBoardNames(*whole);
  } catch (const std::exception& e) {
    if (error) *error = file.string() + ": " + e.what();
    return -1;
  }
  int renamed = 0;
  for (const auto& [colour, name] : names) {
    const int index = panel->FindColorBoard(static_cast<COLORREF>(colour), TRUE, kRoomColorBoards);
    ENTITY* entity = nullptr;
    if (index < 0 || !panel->GetEntity(index, &entity, kRoomColorBoards, TRUE) || !entity) continue;
    if (name == CString(entity->m_szName)) continue;
    panel->RenameItem(index, name.GetString(), kRoomColorBoards);
    ++renamed;
  }
  return renamed;
}

}  // namespace library_host
