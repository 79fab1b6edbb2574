/*
 * Tests CArchive, a byte archive that stores when built empty and loads when built from bytes,
 * reading values back with >> in the order << wrote them. Strings carry a length prefix that grows
 * through escape forms, and wide text follows an FF FE FF marker. The tests pin these exact bytes
 * and check that every read of short or oversized input ends in CArchiveException::endOfFile. They
 * also check that files are saved whole and opened only under a size limit.
 */
#include "host_sdk/storage/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "test_support/files/temp_folder.h"

namespace {

// Formats bytes as uppercase hex pairs joined by single spaces, so a failed comparison shows both
// byte strings readably; bytes 0xAB 0x05 give "AB 05".
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Each int is cut to one char, so only values 0..255 give the intended byte.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// A tagged effect block: key, count, ids.
std::string EffectBlock(const std::vector<CString>& ids) {
  CArchive ar;
  ar << CString(L"EffectRoom");
  ar << static_cast<DWORD>(ids.size());
  for (const auto& id : ids) ar << id;
  return ar.Bytes();
}

TEST(ArchiveTest, TaggedEffectBlockMatchesTheKnownBytes) {
  const std::string bytes = EffectBlock({L"AB"});
  // 36 bytes: 3 marker bytes, length byte 0x0A and 20 bytes for the ten UTF-16 units of
  // EffectRoom, 4 count bytes, then 3 marker bytes, length 2 and 4 bytes for AB: 3+1+20+4+3+1+4 =
  // 36.
  ASSERT_EQ(bytes.size(), 36u);
  std::string expected = Bytes({0xFF, 0xFE, 0xFF, 0x0A});
  // Each character becomes a little-endian UTF-16 unit: the ASCII byte followed by a zero byte.
  for (char c : std::string("EffectRoom")) expected += std::string{c, '\0'};
  expected += Bytes({1, 0, 0, 0, 0xFF, 0xFE, 0xFF, 2, 'A', 0, 'B', 0});
  EXPECT_EQ(Hex(bytes), Hex(expected));

  CArchive in(bytes);
  CString key, id;
  DWORD count = 0;
  in >> key >> count >> id;
  EXPECT_EQ(key, L"EffectRoom");
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(id, L"AB");
  // AtEnd after the last read proves the reader consumed exactly the written bytes, with nothing
  // left over.
  EXPECT_TRUE(in.AtEnd());
}

struct LengthCase {
  int length;
  const char* prefix;  // bytes after the wide marker FF FE FF
};

TEST(ArchiveTest, WideLengthForms) {
  // Each row pairs a length with the bytes written after the wide marker. Up to 254 fits one byte.
  // 255 escapes with FF and a 16-bit little-endian length (FF 00). 65534 escapes again with FF FF
  // to a 32-bit length. 70000 is 0x00011170, written 70 11 01 00.
  const LengthCase cases[] = {
      {0, "00"},
      {254, "FE"},
      {255, "FF FF 00"},
      {65533, "FF FD FF"},
      {65534, "FF FF FF FE FF 00 00"},
      {70000, "FF FF FF 70 11 01 00"},
  };
  for (const auto& c : cases) {
    CArchive ar;
    const CString s(L'x', c.length);
    ar << s;
    const std::string prefixHex = c.prefix;
    // n bytes of hex take 3n-1 characters, so "FF FF 00" (8 characters) gives (8+1)/3 = 3 bytes.
    const std::size_t prefixBytes = (prefixHex.size() + 1) / 3;
    EXPECT_EQ(Hex(ar.Bytes().substr(0, 3 + prefixBytes)), "FF FE FF " + prefixHex) << c.length;
    // Wide text costs two bytes per character after marker and prefix; for length 255 that is 3 +
    // 3 + 510 = 516 bytes.
    EXPECT_EQ(ar.Bytes().size(), 3 + prefixBytes + 2 * static_cast<std::size_t>(c.length)) << c.length;
    CArchive in(ar.Bytes());
    CString back;
    in >> back;
    EXPECT_EQ(back, s) << c.length;
    EXPECT_TRUE(in.AtEnd()) << c.length;
  }
}

TEST(ArchiveTest, NarrowFormsReadAsTheSameText) {
  // Every narrow length form and the wide form must decode to the same wide text, each consuming
  // its input exactly.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"one-byte length", Bytes({2, 'A', 'B'})},
      {"16-bit length", Bytes({0xFF, 2, 0, 'A', 'B'})},
      {"32-bit length", Bytes({0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'A', 'B'})},
      {"64-bit length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 'A', 'B'})},
      {"wide", Bytes({0xFF, 0xFE, 0xFF, 2, 'A', 0, 'B', 0})},
  };
  for (const auto& c : cases) {
    CArchive in(c.bytes);
    CString s;
    in >> s;
    EXPECT_EQ(s, L"AB") << c.name;
    EXPECT_TRUE(in.AtEnd()) << c.name;
  }
  // 8-bit characters go through the ANSI code page both ways.
  CArchive ar;
  ar << CStringA("caf\xE9");
  // Narrow text is written as its single bytes after a one-byte length, here 4 followed by the
  // four characters.
  EXPECT_EQ(Hex(ar.Bytes()), "04 63 61 66 E9");
  CArchive in(ar.Bytes());
  CString wide;
  in >> wide;
  EXPECT_EQ(wide, L"café");
  // Marker, length 1, then the UTF-16 unit E9 00, read into a narrow string.
  CArchive in2(Bytes({0xFF, 0xFE, 0xFF, 1, 0xE9, 0}));
  CStringA narrow;
  in2 >> narrow;
  EXPECT_EQ(narrow, "\xE9");
}

TEST(ArchiveTest, IntegersAndTextRoundTrip) {
  CArchive ar;
  ar << BYTE{0xAB} << WORD{0x1234} << -5 << DWORD{0xFFFFFFFF} << std::int64_t{-(std::int64_t{1} << 40)}
     << std::uint64_t{std::numeric_limits<std::uint64_t>::max()} << 1.5 << 2.25f
     << CString(L"\U0001F600\u4e2d") << CStringA("");
  ar.WriteCount(3);
  ar.WriteCount(70000);
  // The first seven bytes show the little-endian layout: AB, then 34 12 for 0x1234, then FB FF FF
  // FF for -5 in two's complement.
  EXPECT_EQ(Hex(ar.Bytes().substr(0, 7)), "AB 34 12 FB FF FF FF");

  CArchive in(ar.Bytes());
  BYTE b;
  WORD w;
  int i;
  DWORD d;
  std::int64_t i64;
  std::uint64_t u64;
  double dbl;
  float f;
  CString s;
  // Pre-filled with "x" so that IsEmpty below proves reading the empty narrow string replaced the
  // old content.
  CStringA a("x");
  in >> b >> w >> i >> d >> i64 >> u64 >> dbl >> f >> s >> a;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(d, 0xFFFFFFFFu);
  EXPECT_EQ(i64, -(std::int64_t{1} << 40));
  EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(dbl, 1.5);
  EXPECT_EQ(f, 2.25f);
  EXPECT_EQ(s, L"\U0001F600\u4e2d");  // three UTF-16 units on disk
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(in.ReadCount(), 3u);
  EXPECT_EQ(in.ReadCount(), 70000u);
  EXPECT_TRUE(in.AtEnd());
}

TEST(ArchiveTest, EveryTruncationFailsWithEndOfFile) {
  const std::string whole = EffectBlock({L"AB", L"Fade"});
  // Every proper prefix, from zero bytes up to one short of the whole, must throw endOfFile
  // somewhere in the read sequence. A prefix that reads through without throwing is reported as a
  // failure.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    CArchive in(whole.substr(0, n));
    try {
      CString key, id;
      DWORD count = 0;
      in >> key >> count;
      // The count comes from the truncated data itself, so the loop reads only as many ids as the
      // prefix claims.
      for (DWORD k = 0; k < count; ++k) in >> id;
      ADD_FAILURE() << "no error at " << n << " bytes";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << n;
    }
  }
}

TEST(ArchiveTest, HostileLengthsAndCountsFailBeforeAllocating) {
  // Each input states a length far beyond the bytes that follow, or leaves half a UTF-16 unit. The
  // read must throw endOfFile rather than build a string of the claimed size.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"wide 32-bit length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 'A', 0})},
      {"wide 64-bit length",
       Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 0})},
      {"wide length overflowing twice its size",
       Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 'A', 0})},
      {"narrow 32-bit length", Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'A'})},
      {"odd wide tail", Bytes({0xFF, 0xFE, 0xFF, 2, 'A', 0, 'B'})},
  };
  for (const auto& c : cases) {
    CArchive in(c.bytes);
    CString s;
    try {
      in >> s;
      ADD_FAILURE() << c.name;
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.name;
    }
  }
  // Three bytes remain after the count. CheckCount accepts 3 items of 1 byte and rejects 2 items
  // of 2 bytes, which would need 4.
  CArchive counted(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2, 3}));
  const std::uint64_t count = counted.ReadCount();
  EXPECT_THROW(counted.CheckCount(count, 1), CArchiveException);
  EXPECT_NO_THROW(counted.CheckCount(3, 1));
  EXPECT_THROW(counted.CheckCount(2, 2), CArchiveException);
}

TEST(ArchiveTest, DirectionIsEnforced) {
  // A default-constructed archive stores and one built from bytes loads; using the other operator
  // throws.
  CArchive out;
  CString s;
  EXPECT_THROW(out >> s, CArchiveException);
  CArchive in(std::string("\x01"));
  EXPECT_THROW(in << 1, CArchiveException);
}

TEST(ArchiveTest, FilesAreWrittenWholeAndReadBack) {
  qv::test::TempFolder folder;
  const auto file = folder / "library.cfg";
  CArchive ar;
  ar << CString(L"ColorBoardRoom") << 2;
  std::error_code ec;
  ASSERT_TRUE(ar.SaveToFile(file, ec)) << ec.message();
  // The second argument is the largest file size accepted; 1 << 20 is 1 MiB.
  auto in = CArchive::OpenForLoading(file, 1 << 20);
  ASSERT_TRUE(in);
  CString tag;
  int n = 0;
  *in >> tag >> n;
  EXPECT_EQ(tag, L"ColorBoardRoom");
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(CArchive::OpenForLoading(folder / "missing.cfg", 1 << 20));
  // The saved file is longer than 4 bytes, so opening it with that limit yields nothing.
  EXPECT_FALSE(CArchive::OpenForLoading(file, 4));  // above the limit
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

}  // namespace
