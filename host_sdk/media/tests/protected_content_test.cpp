// Copy-protected files as libavformat reports them: MP4 common encryption
// written by the muxer with a key the test sets, ASF headers that carry a
// content-encryption object, beside plain files and files nothing can read.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/protected_content.h"
#include "test_support/media/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

using Bytes = std::vector<std::uint8_t>;

// ASF object ids as stored (the first three fields little-endian).
const Bytes kContentEncryption = {0xFB, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                  0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
const Bytes kExtendedContentEncryption = {0x14, 0xE6, 0x8A, 0x29, 0x22, 0x26, 0x17, 0x4C,
                                          0xB9, 0x35, 0xDA, 0xE0, 0x7E, 0xE9, 0x28, 0x9C};

void PutLe(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t GetLe(const Bytes& in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[at + static_cast<std::size_t>(i)];
  return value;
}

void PutField(Bytes& out, const std::string& text) {
  PutLe(out, text.size() + 1, 4);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// The content-encryption object: secret data, protection type, key id, licence address.
Bytes ContentEncryptionObject() {
  Bytes body;
  PutLe(body, 4, 4);
  body.insert(body.end(), {1, 2, 3, 4});
  PutField(body, "DRM");
  PutField(body, "key-1");
  PutField(body, "http://licence.invalid/");
  Bytes object = kContentEncryption;
  PutLe(object, 24 + body.size(), 8);
  object.insert(object.end(), body.begin(), body.end());
  return object;
}

Bytes ExtendedContentEncryptionObject() {
  const std::string data = "<WRMHEADER/>";
  Bytes object = kExtendedContentEncryption;
  PutLe(object, 24 + 4 + data.size(), 8);
  PutLe(object, data.size(), 4);
  object.insert(object.end(), data.begin(), data.end());
  return object;
}

// Puts an object first into the header object of an ASF file, with the
// header's size and object count grown to match.
void InsertIntoAsfHeader(const fs::path& path, const Bytes& object) {
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ASSERT_GT(file.size(), 30u);
  Bytes patched(file.begin(), file.begin() + 16);
  PutLe(patched, GetLe(file, 16, 8) + object.size(), 8);
  PutLe(patched, GetLe(file, 24, 4) + 1, 4);
  patched.insert(patched.end(), file.begin() + 28, file.begin() + 30);
  patched.insert(patched.end(), object.begin(), object.end());
  patched.insert(patched.end(), file.begin() + 30, file.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(patched.data()), static_cast<std::streamsize>(patched.size()));
}

using host_sdk_media_test::EncryptedMp4;

ClipSpec Asf() {
  ClipSpec spec;
  spec.container = "asf";
  spec.videoCodec = "mpeg4";
  return spec;
}

TEST(ProtectedContentTest, ReportsFilesThatDeclareEncryption) {
  TempFolder temp;
  struct Case {
    const char* name;
    const char* file;
    ClipSpec spec;
    Bytes asfObject;  // put into the ASF header when given
    bool protectedFile;
  };
  const Case cases[] = {
      {"MP4 with common encryption", "locked.mp4", EncryptedMp4(), {}, true},
      {"ASF with a content-encryption object", "locked.wmv", Asf(), ContentEncryptionObject(), true},
      {"ASF with the extended encryption object", "locked2.wmv", Asf(), ExtendedContentEncryptionObject(), true},
      {"plain MP4", "plain.mp4", ClipSpec{}, {}, false},
      {"plain ASF", "plain.wmv", Asf(), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = temp / c.file;
    WriteClip(path, c.spec);
    if (!c.asfObject.empty()) InsertIntoAsfHeader(path, c.asfObject);
    EXPECT_EQ(IsDRMFile(FromPath(path)), c.protectedFile ? TRUE : FALSE);
  }
  // A media name that carries a program index names the same file.
  EXPECT_TRUE(IsDRMFile(EncryptMediaName(FromPath(temp / "locked.mp4"), 0)));
}

TEST(ProtectedContentTest, FilesThatCannotBeReadAreNotProtected) {
  TempFolder temp;
  TempFolder::Write(temp / "a.wmv", "x");
  EXPECT_FALSE(IsDRMFile(FromPath(temp / "a.wmv")));
  EXPECT_FALSE(IsDRMFile(FromPath(temp / "missing.mp4")));
  EXPECT_FALSE(IsDRMFile(CString()));
}

}  // namespace
