// The rooms' folder files: real files read into a room slot, written from
// one and read back, and the saved membership applied to a room's items.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/storage/xml.h"
#include "library_panel/library_panel.h"
#include "test_support/frame/test_room.h"

namespace library_frame_test {
namespace {

// A room that names the members of a folder when asked, as the effect,
// transition and template rooms do.
class MemberRoom : public TestRoom {
 public:
  using TestRoom::TestRoom;
  // Appends the name of each entity carrying folderKey to keys, only when keys is non-null, and
  // always reports TRUE, so a slot bound to this room can learn a folder's items by key.
  BOOL DeleteCategory(CString folderKey, CStringArray* keys) override {
    for (ENTITY* entity : Entities())
      if (entity->HasFolderKey(folderKey) && keys) keys->Add(entity->m_szName);
    return TRUE;
  }
};

// A plain copy of one folder record, so whole folder lists compare with EXPECT_EQ through the
// defaulted ==.
struct Folder {
  std::wstring name;
  std::wstring key;
  int isProtected = 0;
  bool operator==(const Folder&) const = default;
};

// One folder's name with the item keys read for it, in the order they were read.
struct Members {
  std::wstring name;
  std::vector<std::wstring> keys;
  bool operator==(const Members&) const = default;
};

class FolderFilesTest : public ::testing::Test {
 protected:
  // Only builds the path inside the temporary folder; the file itself is not created.
  CString PathOf(const char* name) const { return FromPath(folder_.path() / name); }
  // Truncating replaces any earlier file of that name whole, and binary mode writes the text byte
  // for byte.
  CString Write(const char* name, const std::string& text) {
    std::ofstream out(folder_.path() / name, std::ios::binary | std::ios::trunc);
    out << text;
    return PathOf(name);
  }
  // What the panel's folder-file read does with a slot.
  static bool Read(LibraryRoomSlot& slot, const CString& path) {
    XMLHelper xml;
    // A missing or unparsable file returns false before the slot is touched, which is what leaves
    // the slot unchanged in the missing and broken cases.
    if (!PathFileExists(path) || !xml.LoadFile(path)) return false;
    slot.ReadFoldersNode(xml, L"FOLDERS");
    return true;
  }
  static std::vector<Folder> Folders(const LibraryRoomSlot& slot) {
    std::vector<Folder> out;
    for (const CFolderData& f : slot.folders) out.push_back({f.m_szName, f.m_szKey, f.m_bProtected});
    return out;
  }
  static std::vector<Members> MembersOf(const LibraryRoomSlot& slot) {
    std::vector<Members> out;
    // Each folderEntities entry is reached through a pointer and gives its name and item keys as
    // CStrings, copied here into wide strings.
    for (const auto& e : slot.folderEntities) {
      Members m{e->name.GetString(), {}};
      for (const CString& key : e->itemKeys) m.keys.emplace_back(key.GetString());
      out.push_back(m);
    }
    return out;
  }

  // Each test gets its own temporary folder, so file names such as EffectFolder.xml never meet
  // across tests.
  qv::test::TempFolder folder_;
  // Supplies the room, host window and layout the rooms and slots below are built on.
  RoomFixture f;
};

struct ReadCase {
  const char* name;
  std::string xml;
  int open;
  int selectIdx;
  std::vector<Folder> folders;
  std::vector<Members> members;
};

TEST_F(FolderFilesTest, FilesAreReadByTheirRules) {
  // The expected name after cutting: a 300-character NAME is kept to its first 259 characters.
  const std::wstring cut(259, L'n');
  // An ignored file, whether from version 1.1, a late VERSION or another root, leaves OPEN at 1,
  // SELECTIDX at -1 and no folders. A folder with a non-empty KEY is expected back as protected,
  // as Built with key 12 shows.
  const std::vector<ReadCase> cases = {
      {"version 1.0",
       R"(<FOLDERS VERSION="1.0" OPEN="0" SELECTIDX="2"><FOLDER NAME="Trips" KEY=""><ENTITY KEY="a"/>)"
       R"(<ENTITY KEY="c"/></FOLDER><FOLDER NAME="Built" KEY="12"/></FOLDERS>)",
       0, 2, {{L"Trips", L"", 0}, {L"Built", L"12", 1}}, {{L"Trips", {L"a", L"c"}}, {L"Built", {}}}},
      {"version 1.05 is the same version", R"(<FOLDERS VERSION="1.05" OPEN="0" SELECTIDX="-3"><FOLDER NAME="x"/></FOLDERS>)",
       0, -3, {{L"x", L"", 0}}, {{L"x", {}}}},
      {"version 1.1 is ignored as a whole", R"(<FOLDERS VERSION="1.1" OPEN="0" SELECTIDX="2"><FOLDER NAME="x"/></FOLDERS>)",
       1, -1, {}, {}},
      {"VERSION must come first", R"(<FOLDERS OPEN="0" VERSION="1.0"><FOLDER NAME="x"/></FOLDERS>)", 1, -1, {}, {}},
      {"another root", R"(<FOLDER VERSION="1.0"><FOLDER NAME="x"/></FOLDER>)", 1, -1, {}, {}},
      {"comments, text and foreign elements are skipped",
       R"(<FOLDERS VERSION="1.0"><!-- one --><OTHER NAME="no"/>text<folder NAME="a"><!-- two -->)"
       R"(<entity KEY="k1"/><THING KEY="no"/><ENTITY KEY="k2"/></folder><!-- three --></FOLDERS>)",
       1, -1, {{L"a", L"", 0}}, {{L"a", {L"k1", L"k2"}}}},
      {"attribute names match by their beginning",
       R"(<FOLDERS VERSIONX="1.0x" OPENED="0" SELECTIDXS="4"><FOLDER NAMES="a" KEYS="7"><ENTITY KEYED="k"/>)"
       R"(</FOLDER><FOLDER/></FOLDERS>)",
       0, 4, {{L"a", L"7", 1}, {L"", L"", 0}}, {{L"a", {L"k"}}, {L"", {}}}},
      {"long names and keys are cut at 259",
       "<FOLDERS VERSION=\"1.0\"><FOLDER NAME=\"" + std::string(300, 'n') + "\" KEY=\"" + std::string(300, '5') +
           "\"/></FOLDERS>",
       1, -1, {{cut, std::wstring(259, L'5'), 1}}, {{cut, {}}}},
  };
  // Every case gets a fresh slot on the fixture's room and rewrites the same file name; Write
  // truncates, so no case sees the last one's text.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryRoomSlot slot;
    slot.room = f.room.get();
    ASSERT_TRUE(Read(slot, Write("EffectFolder.xml", c.xml)));
    EXPECT_EQ(slot.OPEN, c.open);
    EXPECT_EQ(slot.SELECTIDX, c.selectIdx);
    EXPECT_EQ(Folders(slot), c.folders);
    EXPECT_EQ(MembersOf(slot), c.members);
  }
}

TEST_F(FolderFilesTest, MissingBrokenAndRoomlessFilesLeaveTheSlotAlone) {
  LibraryRoomSlot slot;
  slot.room = f.room.get();
  EXPECT_FALSE(Read(slot, PathOf("missing.xml")));
  EXPECT_FALSE(Read(slot, Write("broken.xml", R"(<FOLDERS VERSION="1.0"><FOLDER NAME="a">)")));
  // Neither failed read added a folder or changed OPEN from its starting 1.
  EXPECT_TRUE(slot.folders.empty());
  EXPECT_EQ(slot.OPEN, 1);

  // Without its room the folders are read but no membership.
  LibraryRoomSlot roomless;
  ASSERT_TRUE(Read(roomless, Write("f.xml", R"(<FOLDERS VERSION="1.0"><FOLDER NAME="a"><ENTITY KEY="k"/></FOLDER></FOLDERS>)")));
  EXPECT_EQ(Folders(roomless), (std::vector<Folder>{{L"a", L"", 0}}));
  EXPECT_TRUE(roomless.folderEntities.empty());
  // A slot with no room writes nothing: WriteXml returns 0 and the next line shows no file
  // appears.
  EXPECT_EQ(roomless.WriteXml(PathOf("never.xml")), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "never.xml"));
}

TEST_F(FolderFilesTest, WrittenFilesReadBackAndRefileTheItems) {
  const CRect rect(10, 20, 410, 320);
  MemberRoom before(&f.host.MainWindow(), f.layout.get(), rect);
  ASSERT_TRUE(before.Create(&f.host.MainWindow(), rect));
  // Item c sits in two folders and b in none, so both the shared and the empty membership are
  // checked on the way back.
  before.AddShown({L"a", L"b", L"c"});
  before.Find(L"a")->AddFolderKey(L"Trips");
  before.Find(L"c")->AddFolderKey(L"Trips");
  before.Find(L"c")->AddFolderKey(L"Work & play");

  LibraryRoomSlot saved;
  saved.room = &before;
  saved.OPEN = 0;
  saved.SELECTIDX = 1;
  const std::wstring longName(259, L'z');
  // The 259-character name is the longest kept on reading, so it must survive a write and read
  // unchanged.
  for (const Folder& folder : std::vector<Folder>{{L"Trips", L"", 0}, {L"Work & play", L"", 0}, {L"Built", L"12", 1},
                                                  {longName, L"", 0}}) {
    CFolderData record;
    // Copies the characters into the record's fixed name and key buffers.
    std::copy(folder.name.begin(), folder.name.end(), record.m_szName);
    std::copy(folder.key.begin(), folder.key.end(), record.m_szKey);
    record.m_bProtected = folder.isProtected;
    saved.folders.push_back(record);
  }
  // An older file is replaced whole.
  const CString path = Write("PinPFolder.xml", std::string(5000, ' ') + "<old/>");
  ASSERT_EQ(saved.WriteXml(path), 1);

  XMLHelper xml;
  ASSERT_TRUE(xml.LoadFile(path));
  const pugi::xml_node root = xml.SelectRootNode(L"FOLDERS");
  std::vector<std::wstring> attributes;
  for (pugi::xml_attribute a : root.attributes())
    attributes.push_back(std::wstring(XmlAttrName(a).GetString()) + L"=" + XmlAttrValue(a).GetString());
  // The order matters as well as the values: reading ignores a file whose first root attribute is
  // not VERSION.
  EXPECT_EQ(attributes, (std::vector<std::wstring>{L"VERSION=1.0", L"OPEN=0", L"SELECTIDX=1"}));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++files;
  // A single entry in the folder shows the write left no second file beside PinPFolder.xml.
  EXPECT_EQ(files, 1);

  // The next run: a new room with the same items, not yet in any folder.
  MemberRoom after(&f.host.MainWindow(), f.layout.get(), rect);
  ASSERT_TRUE(after.Create(&f.host.MainWindow(), rect));
  // The items come in another order with an extra d; Trips still reads as a then c, so item keys
  // follow the file's order, not the room's.
  after.AddShown({L"c", L"b", L"a", L"d"});
  LibraryRoomSlot loaded;
  loaded.room = &after;
  ASSERT_TRUE(Read(loaded, path));
  EXPECT_EQ(loaded.OPEN, 0);
  EXPECT_EQ(loaded.SELECTIDX, 1);
  EXPECT_EQ(Folders(loaded), Folders(saved));
  EXPECT_EQ(MembersOf(loaded), (std::vector<Members>{{L"Trips", {L"a", L"c"}},
                                                     {L"Work & play", {L"c"}},
                                                     {L"Built", {}},
                                                     {longName, {}}}));
  // Adds each folder's key to its items in the new room; d and b stay in no folder.
  loaded.ApplyMembership();
  EXPECT_EQ(after.Find(L"a")->m_lstFolderKeys, std::vector<CString>{L"Trips"});
  EXPECT_TRUE(after.Find(L"b")->m_lstFolderKeys.empty());
  EXPECT_EQ(after.Find(L"c")->m_lstFolderKeys, (std::vector<CString>{L"Trips", L"Work & play"}));
  // Applying twice files nothing twice.
  loaded.ApplyMembership();
  // c keeps exactly its two keys after the second apply.
  EXPECT_EQ(after.Find(L"c")->m_lstFolderKeys.size(), 2u);
  after.DestroyWindow();
  before.DestroyWindow();
}

}  // namespace
}  // namespace library_frame_test
