// The panel's state file "library.cfg" as the host sees it across runs: files
// written here byte by byte are read by the real libLibrary.so, and what the
// panel writes back at release is compared byte for byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/plugin/library_panel_fixture.h"

namespace library_test {
namespace {

// The archive's byte forms, written from the format's tables (not through
// the host's codec, so a fault there shows here).
class Bytes {
 public:
  // Each value is appended as its low byte, so callers pass values from 0 to 255.
  Bytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) data_.push_back(static_cast<char>(b));
    return *this;
  }
  Bytes& U16(std::uint32_t v) { return Le(v, 2); }
  Bytes& U32(std::uint32_t v) { return Le(v, 4); }
  // A negative time goes in as its two's complement, so -7 is written F9 FF FF FF FF FF FF FF.
  Bytes& I64(std::int64_t v) { return Le(static_cast<std::uint64_t>(v), 8); }
  // Wide form: the marker FF FE FF, the length in 1, 3 or 7 bytes, UTF-16LE.
  Bytes& Wide(const std::wstring& text) {
    Raw({0xFF, 0xFE, 0xFF});
    // The length counts UTF-16 units, not bytes: "AB" has length 2 and four bytes of text.
    Length(text.size());
    for (wchar_t c : text) U16(static_cast<std::uint32_t>(c));
    return *this;
  }
  // One-byte form: the length without the marker, then 8-bit characters.
  Bytes& Narrow(const std::string& text) {
    Length(text.size());
    data_ += text;
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    data_ += other.data_;
    return *this;
  }
  // A colour board block: count, then colour and time per board.
  Bytes& Boards(const std::vector<std::pair<COLORREF, std::int64_t>>& boards) {
    // Each board takes 12 bytes, a 4-byte colour and an 8-byte time, so two boards with their
    // count make 28 bytes.
    U32(static_cast<std::uint32_t>(boards.size()));
    for (const auto& [colour, time] : boards) U32(colour).I64(time);
    return *this;
  }
  // An id list is a 4-byte count followed by that many wide strings; an empty list is just four
  // zero bytes.
  Bytes& Ids(const std::vector<std::wstring>& ids) {
    U32(static_cast<std::uint32_t>(ids.size()));
    for (const std::wstring& id : ids) Wide(id);
    return *this;
  }
  const std::string& str() const { return data_; }

 private:
  // Low byte first: byte i holds bits 8i to 8i+7, so U32(0x01020304) appends 04 03 02 01.
  Bytes& Le(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) data_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  // The form is chosen by size: 254 gives the single byte FE; 255 gives FF then FF 00; 65533 still
  // fits two bytes (FF FD FF); 65534 gives FF FF FF then FE FF 00 00.
  void Length(std::size_t n) {
    if (n < 255) {
      Raw({static_cast<int>(n)});
    } else if (n < 65534) {
      Raw({0xFF});
      U16(static_cast<std::uint32_t>(n));
    } else {
      Raw({0xFF, 0xFF, 0xFF});
      U32(static_cast<std::uint32_t>(n));
    }
  }
  std::string data_;
};

// One board has a negative time, so the sign of the 8-byte field has to survive a read and a
// write.
const std::vector<std::pair<COLORREF, std::int64_t>> kTwoBoards = {{RGB(1, 2, 3), 1700000000},
                                                                    {RGB(250, 0, 9), -7}};

class StateFileTest : public PanelTest {
 protected:
  std::filesystem::path CfgPath() const { return appData_.path() / "library.cfg"; }
  // Truncating means each case replaces the file left by the one before.
  void WriteCfg(const std::string& bytes) {
    std::ofstream out(CfgPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadCfg() const {
    std::ifstream in(CfgPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The effect room flag is stored inverted in the host setting, so true here clears
  // bNoEffectRoom.
  void SetLayout(bool tagged, bool effectRoom) {
    host_.BasicSetting().record.bTaggedStateFile = tagged ? TRUE : FALSE;
    host_.BasicSetting().record.bNoEffectRoom = effectRoom ? FALSE : TRUE;
  }
  // With FALSE the boards come in the same order as the file's board block, which is how the round
  // trips compare them; entries that cannot be fetched are skipped.
  std::vector<std::pair<COLORREF, std::int64_t>> Boards() {
    std::vector<std::pair<COLORREF, std::int64_t>> boards;
    const int count = library_->GetItemCount(FALSE, kRoomColorBoards);
    for (int i = 0; i < count; ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, kRoomColorBoards, FALSE) || !entity) continue;
      const auto* board = static_cast<const COLORBOARDENTITY*>(entity);
      boards.emplace_back(board->m_crColor, board->m_tmCreated);
    }
    return boards;
  }
  // If the panel hands back no array, the result is an empty list.
  std::vector<std::wstring> Transitions() {
    CStringArray* ids = nullptr;
    library_->GetTransitionValue(&ids);
    std::vector<std::wstring> out;
    if (ids)
      for (const CString& id : *ids) out.emplace_back(id.GetString());
    return out;
  }
};

TEST(StateFileBytes, TheTaggedEffectBlockExampleIsThirtySixBytes) {
  // The count: marker 3 + length 1 + "EffectRoom" 20 = 24, then the count 4 = 28, then marker 3 +
  // length 1 + "AB" 4 = 36.
  const std::string example = Bytes()
                                  .Raw({0xFF, 0xFE, 0xFF, 0x0A, 'E', 0, 'f', 0, 'f', 0, 'e', 0, 'c', 0, 't', 0,
                                        'R', 0, 'o', 0, 'o', 0, 'm', 0, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFE,
                                        0xFF, 0x02, 0x41, 0x00, 0x42, 0x00})
                                  .str();
  EXPECT_EQ(example.size(), 36u);
  EXPECT_EQ(Bytes().Wide(L"EffectRoom").Ids({L"AB"}).str(), example);
  // The length forms of the table.
  EXPECT_EQ(Bytes().Wide(std::wstring(255, L'a')).str().substr(0, 6), Bytes().Raw({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}).str());
}

// A file the panel reads and writes back unchanged at release.
struct RoundTrip {
  const char* name;
  bool tagged;
  bool effectRoom;
  std::string file;
  // These may differ from what the file holds: with the effect room, the first id list belongs to
  // the effect room and only the second is the transitions.
  std::vector<std::wstring> transitions;  // as the panel hands them to the host
  // False for files whose board block is empty, so no boards are expected back.
  bool withBoards = true;
};

std::vector<RoundTrip> RoundTrips() {
  // The lengths sit on both sides of each length-form threshold, so a writer that picks the wrong
  // form changes the file's size.
  const std::wstring at254(254, L'd'), at255(255, L'e'), at65533(65533, L'f'), at65534(65534, L'g');
  return {
      {"untagged with the effect room", false, true,
       Bytes().Boards(kTwoBoards).Ids({L"AB"}).Ids({L"wipe", L"fade"}).str(), {L"wipe", L"fade"}},
      {"untagged without the effect room", false, false, Bytes().Boards(kTwoBoards).Ids({L"fade"}).str(), {L"fade"}},
      {"tagged with the effect room", true, true,
       Bytes()
           .Wide(L"ColorBoardRoom")
           .Boards(kTwoBoards)
           .Wide(L"EffectRoom")
           .Ids({L"AB"})
           .Wide(L"TransitionRoom")
           .Ids({L"fade"})
           .str(),
       {L"fade"}},
      {"tagged without the effect room", true, false,
       Bytes().Wide(L"ColorBoardRoom").Boards(kTwoBoards).Wide(L"TransitionRoom").Ids({}).str(), {}},
      {"empty lists", false, true, Bytes().Boards({}).Ids({}).Ids({}).str(), {}, false},
      {"string lengths at each form's edge", false, true,
       Bytes().Boards(kTwoBoards).Ids({at254, at255, at65533, at65534}).Ids({at65534, at255}).str(),
       {at65534, at255}},
  };
}

TEST_F(StateFileTest, FilesOfEveryLayoutAreReadAndWrittenBackByteForByte) {
  for (const RoundTrip& trip : RoundTrips()) {
    SCOPED_TRACE(trip.name);
    SetLayout(trip.tagged, trip.effectRoom);
    WriteCfg(trip.file);
    ASSERT_NE(CreateInitialized(), nullptr);
    EXPECT_EQ(Boards(), trip.withBoards ? kTwoBoards : decltype(kTwoBoards){});
    EXPECT_EQ(Transitions(), trip.transitions);
    // Release is where the panel writes the file back; before it, the file on disk is still the
    // one written above.
    Release();
    const std::string written = ReadCfg();
    EXPECT_EQ(written.size(), trip.file.size());
    // A plain comparison rather than EXPECT_EQ, so a failure does not print files that hold ids of
    // 65534 wide characters.
    EXPECT_TRUE(written == trip.file);
    // Nothing but the file itself is left beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(appData_.path()))
      if (entry.is_regular_file()) ++entries;
    EXPECT_EQ(entries, 1);
  }
}

TEST_F(StateFileTest, AnIdInTheOneByteFormReadsAsItsWideForm) {
  const std::string narrow300(300, 'n');
  // The second id has 300 characters, so its one-byte-form length is FF 2C 01 and must still be
  // read as a count of 8-bit characters.
  WriteCfg(Bytes().Boards(kTwoBoards).Ids({}).U32(2).Narrow("xyz").Narrow(narrow300).str());
  ASSERT_NE(CreateInitialized(), nullptr);
  EXPECT_EQ(Transitions(), (std::vector<std::wstring>{L"xyz", std::wstring(300, L'n')}));
  Release();
  // The ids come back in the wide form only, with the same length thresholds.
  EXPECT_TRUE(ReadCfg() == Bytes().Boards(kTwoBoards).Ids({}).Ids({L"xyz", std::wstring(300, L'n')}).str());
}

// Damaged files: the panel never crashes nor allocates what the file claims;
// every room gets its defaults, whatever was read before the fault.
struct Damaged {
  const char* name;
  bool tagged;
  bool effectRoom;
  std::string file;
  std::vector<std::wstring> transitions;
};

TEST_F(StateFileTest, DamagedFilesGiveTheDefaultsEverywhere) {
  // Each file fails at a different point: a count larger than the bytes that follow, a length
  // 0x7FFFFFFF taken from FF FF FF 7F, or a tag whose length 0x0E is followed by one character.
  const std::vector<Damaged> cases = {
      {"empty file", false, true, "", {}},
      {"cut inside the boards", false, true, Bytes().U32(3).U32(RGB(1, 1, 1)).I64(5).U32(7).str(), {}},
      {"huge board count", false, true, Bytes().U32(0xFFFFFFFF).U32(RGB(1, 1, 1)).I64(5).str(), {}},
      {"huge id count", false, true, Bytes().Boards(kTwoBoards).U32(0x7FFFFFFF).Wide(L"x").str(), {}},
      {"huge string length", false, true,
       Bytes().Boards(kTwoBoards).U32(1).Raw({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).str(),
       {}},
      {"cut inside the transitions", false, true,
       Bytes().Boards(kTwoBoards).Ids({L"AB"}).U32(2).Wide(L"read").Raw({0xFF, 0xFE, 0xFF, 0x09, 'a', 0}).str(),
       {}},
      {"tagged, cut inside the transitions", true, true,
       Bytes()
           .Wide(L"ColorBoardRoom")
           .Boards(kTwoBoards)
           .Wide(L"EffectRoom")
           .Ids({L"AB"})
           .Wide(L"TransitionRoom")
           .U32(3)
           .Wide(L"read")
           .str(),
       {}},
      {"skipped effect block with a huge count", true, false,
       Bytes().Wide(L"ColorBoardRoom").Boards(kTwoBoards).Wide(L"EffectRoom").U32(0xFFFFFFF0).str(), {}},
      {"tag cut short", true, true, Bytes().Raw({0xFF, 0xFE, 0xFF, 0x0E, 'C', 0}).str(), {}},
  };
  for (const Damaged& c : cases) {
    SCOPED_TRACE(c.name);
    SetLayout(c.tagged, c.effectRoom);
    WriteCfg(c.file);
    ASSERT_NE(CreateInitialized(), nullptr);
    const auto boards = Boards();
    // Whatever was read before the fault, the board room falls back to its 31 default boards.
    ASSERT_EQ(boards.size(), 31u);
    EXPECT_EQ(boards.front().first, RGB(0, 0, 0));
    EXPECT_EQ(boards[8].first, RGB(31, 1, 255));
    EXPECT_EQ(boards.back().first, RGB(255, 255, 255));
    EXPECT_EQ(Transitions(), c.transitions);
    Release();
    // The effect room's saved ids were dropped too: none is written back.
    EXPECT_EQ(ReadCfg().find(std::string("A\0B\0", 4)), std::string::npos);
  }
}

TEST_F(StateFileTest, TaggedReadingFollowsTheTagsItFinds) {
  struct Case {
    const char* name;
    bool effectRoom;
    std::string file;
    std::size_t boards;
    std::vector<std::wstring> transitions;
  };
  // Every case reads with tags on; board counts of 0 show that the board block was never reached
  // or never found.
  const std::vector<Case> cases = {
      // Without a colour board block the room keeps its empty start.
      {"first tag is the effect block", true,
       Bytes().Wide(L"EffectRoom").Ids({L"AB"}).Wide(L"TransitionRoom").Ids({L"fade"}).str(), 0, {L"fade"}},
      {"effect block skipped without the effect room", false,
       Bytes()
           .Wide(L"ColorBoardRoom")
           .Boards(kTwoBoards)
           .Wide(L"EffectRoom")
           .Ids({L"AB", L"CD"})
           .Wide(L"TransitionRoom")
           .Ids({L"fade"})
           .str(),
       2, {L"fade"}},
      // Tags compare exactly: reading stops at one that matches nothing.
      {"unknown tag", true, Bytes().Wide(L"colorboardroom").Boards(kTwoBoards).str(), 0, {}},
      {"untagged file read tagged", true, Bytes().Boards(kTwoBoards).Ids({}).Ids({L"fade"}).str(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLayout(true, c.effectRoom);
    WriteCfg(c.file);
    ASSERT_NE(CreateInitialized(), nullptr);
    EXPECT_EQ(Boards().size(), c.boards);
    EXPECT_EQ(Transitions(), c.transitions);
    Release();
  }
}

TEST_F(StateFileTest, WithoutAFileTheDefaultBoardsAreShownByName) {
  ASSERT_NE(CreateInitialized(), nullptr);
  // Without a file the room holds its 31 default boards.
  ASSERT_EQ(Boards().size(), 31u);
  // Each named after its colour, shown in natural order of the names.
  const std::vector<std::wstring> expected = {L"0,0,0", L"0,120,255", L"0,175,255", L"4,48,239"};
  for (int i = 0; i < 4; ++i) {
    ENTITY* entity = nullptr;
    ASSERT_TRUE(library_->GetEntity(i, &entity, kRoomColorBoards, TRUE));
    EXPECT_EQ(std::wstring(entity->m_szName), expected[static_cast<std::size_t>(i)]);
  }
}

TEST_F(StateFileTest, WithoutAnApplicationDataFolderNothingIsReadOrWritten) {
  WriteCfg(Bytes().Boards(kTwoBoards).Ids({}).Ids({}).str());
  // A folder name the host cannot hand out (260 characters and more).
  SetApplicationDataPath(CString(appData_.path().wstring().c_str()) + L"/" + CString(std::wstring(300, L'x').c_str()) +
                         L"/");
  ASSERT_NE(CreateInitialized(), nullptr);
  EXPECT_TRUE(Boards().empty());
  Release();
  // The file written before the panel started is unchanged, so the panel did not write to the real
  // folder either.
  EXPECT_TRUE(ReadCfg() == Bytes().Boards(kTwoBoards).Ids({}).Ids({}).str());
}

TEST_F(StateFileTest, BoardsDeletedInOneRunStayDeletedInTheNext) {
  ASSERT_NE(CreateInitialized(), nullptr);
  const auto defaults = Boards();
  ASSERT_EQ(defaults.size(), 31u);
  // The first two shown by name: "0,0,0" and "0,120,255".
  library_->SelectRange(0, 1, FALSE, kRoomColorBoards, FALSE);
  // Release then writes the remaining boards, and the next run reads them from the file instead of
  // using the defaults.
  library_->DeleteSelected(kRoomColorBoards, 0);
  Release();

  ASSERT_NE(CreateInitialized(), nullptr);
  auto expected = defaults;
  // The expected list keeps the file order of the first run, minus the two deleted colours.
  std::erase_if(expected, [](const auto& b) { return b.first == RGB(0, 0, 0) || b.first == RGB(0, 120, 255); });
  EXPECT_EQ(Boards(), expected);
}

}  // namespace
}  // namespace library_test
