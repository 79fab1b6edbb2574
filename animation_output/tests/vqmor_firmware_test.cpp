/*
 * Tests how the firmware description is loaded and used. The shipped file must match the built-in
 * defaults. CheckByte must combine only the bytes from check_first to check_last inclusive, by sum
 * or by xor. Malformed files must throw std::runtime_error, and the message must name what is
 * wrong.
 */
#include "animation_output/vqmor_firmware.h"

#include <gtest/gtest.h>

#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

TEST(VqmorFirmware, ShippedFileHoldsTheDefaults) {
  const VqmorFirmware f = LoadVqmorFirmware(std::filesystem::path(QV_SYSTEM_DIR) / kVqmorFirmwareFile);
  const VqmorFirmware d = VqmorFirmware::Defaults();
  EXPECT_EQ(f.signature, d.signature);
  EXPECT_EQ(f.byte_map, d.byte_map);
  EXPECT_EQ(f.check_kind, VqmorFirmware::CheckKind::Sum);
  EXPECT_EQ(f.check_first, 112);
  EXPECT_EQ(f.check_last, 510);
  // The default byte_map is the identity: each byte value maps to itself.
  for (int v = 0; v < 256; ++v) ASSERT_EQ(d.byte_map[v], v);
}

TEST(VqmorFirmware, CheckByteCoversItsRangeOnly) {
  std::uint8_t header[512] = {};
  // Multiplying by 7 and wrapping to a byte gives varied contents, so a range off by even one byte
  // would change the sum.
  for (int i = 0; i < 512; ++i) header[i] = static_cast<std::uint8_t>(i * 7);
  VqmorFirmware f = VqmorFirmware::Defaults();
  int sum = 0;
  for (int i = 112; i <= 510; ++i) sum += header[i];
  // The check is one byte, so the sum is taken modulo 256.
  EXPECT_EQ(f.CheckByte(header), sum % 256);
  // Flipping the bytes just outside the range, 111 and 511, must not change the result, so both
  // ends are inclusive and nothing beyond them counts.
  header[111] ^= 0xFF;
  header[511] ^= 0xFF;
  EXPECT_EQ(f.CheckByte(header), sum % 256);
  f.check_kind = VqmorFirmware::CheckKind::Xor;
  f.check_first = 200;
  f.check_last = 201;
  // With the xor kind over 200..201, only those two bytes combine.
  EXPECT_EQ(f.CheckByte(header), header[200] ^ header[201]);
}

TEST(VqmorFirmware, BadFilesAreRejectedWithTheirFault) {
  std::string map;
  // The map is 255, 254, …, 0, a valid permutation, so the accepted case sees byte_map[0] == 255.
  for (int i = 0; i < 256; ++i) map += (i ? "," : "") + std::to_string(255 - i);
  const std::string good_map = "\"byte_map\": [" + map + "]";
  const std::string check = "\"check\": {\"kind\": \"xor\", \"first\": 120, \"last\": 130}";
  // Each fault is a fragment that the error message must contain. "map repeats" replaces the final
  // 0 with 1, so it keeps 256 entries but 1 appears twice. The range cases start at 100 or end at
  // 511, just outside 112..510.
  struct Case {
    const char* name;
    std::string text;
    const char* fault;  // null: accepted
  } cases[] = {
      {"valid", "{\"signature\": [1, 2, 3, 4], " + good_map + ", " + check + "}", nullptr},
      {"not json", "{", "not valid JSON"},
      {"short signature", "{\"signature\": [1, 2, 3], " + good_map + ", " + check + "}", "signature"},
      {"byte too big", "{\"signature\": [1, 2, 3, 256], " + good_map + ", " + check + "}", "0..255"},
      {"map repeats",
       "{\"signature\": [1, 2, 3, 4], \"byte_map\": [" + map.substr(0, map.rfind(',')) + ",1], " + check +
           "}",
       "permutation"},
      {"map short", "{\"signature\": [1, 2, 3, 4], \"byte_map\": [1, 2], " + check + "}", "256"},
      {"unknown kind",
       "{\"signature\": [1, 2, 3, 4], " + good_map +
           ", \"check\": {\"kind\": \"crc\", \"first\": 112, \"last\": 510}}",
       "kind"},
      {"range over fields",
       "{\"signature\": [1, 2, 3, 4], " + good_map +
           ", \"check\": {\"kind\": \"sum\", \"first\": 100, \"last\": 510}}",
       "112..510"},
      {"range over check byte",
       "{\"signature\": [1, 2, 3, 4], " + good_map +
           ", \"check\": {\"kind\": \"sum\", \"first\": 112, \"last\": 511}}",
       "112..510"},
  };
  test::TempFolder tmp;
  for (const auto& c : cases) {
    // Every case overwrites the same file.
    const auto file = tmp.path() / "fw.json";
    test::WriteAll(file, c.text);
    if (c.fault == nullptr) {
      const VqmorFirmware f = LoadVqmorFirmware(file);
      EXPECT_EQ(f.signature, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
      EXPECT_EQ(f.byte_map[0], 255);
      EXPECT_EQ(f.check_kind, VqmorFirmware::CheckKind::Xor);
      EXPECT_EQ(f.check_first, 120);
      continue;
    }
    try {
      LoadVqmorFirmware(file);
      // Reaching here means the loader did not throw.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A file that does not exist is rejected as well.
  EXPECT_THROW(LoadVqmorFirmware(tmp.path() / "missing.json"), std::runtime_error);
}

}  // namespace
}  // namespace qv
