/*
 * Checks the palette files. A .cli file is a 4-byte little-endian colour count followed by four
 * bytes per colour. WriteCliFile writes it, and ReadCliFile or ParseCli reads it back and refuses
 * damaged data. PaletteText and WriteTxtFile export the colours as padded decimal text.
 */
#include "animation_output/palette_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "animation_output/tests/support/t_color_print.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

using test::Hex;
using test::ReadAll;
using test::TempFolder;
using test::WriteAll;

// Hex pairs as a std::string, the form WriteAll and ParseCli take.
std::string Bytes(const std::string& hex) {
  const std::vector<std::uint8_t> b = Hex(hex);
  return {b.begin(), b.end()};
}

TEST(CliFile, RoundTripKeepsEveryByteInListOrder) {
  TempFolder dir;
  const auto file = dir.path() / "colours.cli";
  const TColorList colours = {{255, 0, 16, 0}, {1, 2, 3, 200}};
  WriteCliFile(file, colours);
  // Count 2 in little-endian order, then each colour's four bytes in list order, unchanged.
  EXPECT_EQ(ReadAll(file), Hex("02 00 00 00 ff 00 10 00 01 02 03 c8"));
  EXPECT_EQ(ReadCliFile(file), colours);

  // Saved over a longer earlier file, the file is exactly as long as its content.
  WriteCliFile(file, {{7, 7, 7, 7}});
  EXPECT_EQ(ReadAll(file), Hex("01 00 00 00 07 07 07 07"));

  WriteCliFile(file, {});
  EXPECT_EQ(ReadAll(file), Hex("00 00 00 00"));
  EXPECT_TRUE(ReadCliFile(file).empty());

  // With 300 colours the count needs a second byte (2c 01), and the casts wrap i, so neighbouring
  // colours differ in several fields.
  TColorList many(300);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 5,
               static_cast<std::uint8_t>(i * 3)};
  WriteCliFile(file, many);
  EXPECT_EQ(ReadAll(file).size(), 4u + 4u * 300u);
  EXPECT_EQ(ReadCliFile(file), many);
}

TEST(CliFile, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    const char* hex;
    const char* reason;
  };
  // "ff ff ff ff" reads as signed -1; "01 00 10 00" is 0x00100001 = 1048577, one above the limit;
  // the last two cases announce more colours than whole four-byte groups follow.
  const Case cases[] = {
      {"empty_file", "", "shorter than its 4-byte colour count"},
      {"three_bytes", "01 00 00", "shorter than its 4-byte colour count"},
      {"negative_count", "ff ff ff ff", "colour count -1 is negative"},
      {"count_above_limit", "01 00 10 00", "colour count 1048577 is above 1048576"},
      {"count_larger_than_the_file", "03 00 00 00 01 01 01 01 02 02 02 02", "larger than the file holds (2)"},
      {"half_a_colour_missing", "02 00 00 00 01 01 01 01 02 02", "larger than the file holds (1)"},
  };
  TempFolder dir;
  // Each case must fail when read from a file, with a message naming the damage, the file and the
  // reason, and again from memory through ParseCli.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir.path() / (std::string(c.name) + ".cli");
    WriteAll(file, Bytes(c.hex));
    try {
      ReadCliFile(file);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Damaged palette file"), std::string::npos) << what;
      EXPECT_NE(what.find(file.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    EXPECT_THROW(ParseCli(Bytes(c.hex)), std::runtime_error);
  }
}

TEST(CliFile, BytesAfterTheAnnouncedColoursAreIgnored) {
  EXPECT_EQ(ParseCli(Bytes("01 00 00 00 0a 0b 0c 0d ee ee ee")), (TColorList{{10, 11, 12, 13}}));
}

TEST(CliFile, MissingFileNamesTheFile) {
  TempFolder dir;
  const auto file = dir.path() / "none.cli";
  try {
    ReadCliFile(file);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

TEST(TxtExport, SpacingAndLineBreaks) {
  struct Case {
    const char* name;
    TColorList colours;
    std::string text;
  };
  // Only red, green and blue are written; one- and two-digit values are padded with blanks to four
  // characters, three-digit ones are not, so the first pair makes 14 + 14 = 28 characters.
  const Case cases[] = {
      {"example_pair", {{255, 0, 0, 9}, {0, 128, 7, 9}}, "255,0   ,0   ,0   ,128,7   ,"},
      {"boundaries", {{9, 10, 99, 0}, {100, 255, 1, 0}}, "9   ,10  ,99  ,100,255,1   ,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaletteText(c.colours), c.text);
  }
  EXPECT_EQ(PaletteText(cases[0].colours).size(), 28u);

  // A CRLF follows every 16th colour; a 17th colour starts a new line with no break after it, and
  // an empty list gives empty text.
  const std::string one = "0   ,0   ,0   ,";
  std::string line;
  for (int i = 0; i < 16; ++i) line += one;
  EXPECT_EQ(PaletteText(TColorList(16)), line + "\r\n");
  EXPECT_EQ(PaletteText(TColorList(17)), line + "\r\n" + one);
  EXPECT_EQ(PaletteText(TColorList(32)), line + "\r\n" + line + "\r\n");
  EXPECT_EQ(PaletteText({}), "");
}

TEST(TxtExport, WritesTheTextAndNothingForAnEmptyList) {
  TempFolder dir;
  const auto file = dir.path() / "colours.txt";
  // An empty list returns false and creates no file.
  EXPECT_FALSE(WriteTxtFile(file, {}));
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(WriteTxtFile(file, {{255, 0, 0, 0}, {0, 128, 7, 0}}));
  const std::vector<std::uint8_t> bytes = ReadAll(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "255,0   ,0   ,0   ,128,7   ,");
}

}  // namespace
}  // namespace qv
