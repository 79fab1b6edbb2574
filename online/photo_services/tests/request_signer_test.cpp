#include "online/photo_services/request_signer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The page sends key and message as 8-bit text; each byte becomes one character.
CString Payload(const std::string& key, const std::string& message) {
  std::wstring text;
  for (unsigned char c : key) text += static_cast<wchar_t>(c);
  text += L'@';
  for (unsigned char c : message) text += static_cast<wchar_t>(c);
  return CString(text);
}

struct SignCase {
  const char* name;
  std::string key;
  std::string message;
  const wchar_t* signature;
};

TEST(RequestSignerTest, PagePayloadsAreSignedWithHmacSha1InBase64) {
  std::string key25;
  for (int i = 1; i <= 25; ++i) key25 += static_cast<char>(i);
  std::string key64, key65;
  for (int i = 0; i < 64; ++i) key64 += static_cast<char>(i);
  key65 = key64 + 'A';  // no '@': that would split the payload
  const SignCase cases[] = {
      // The published HMAC-SHA1 test cases.
      {"rfc case 1", std::string(20, '\x0b'), "Hi There", L"thcxhlUFcmTii8C2+zeMjvFGvgA="},
      {"rfc case 2", "Jefe", "what do ya want for nothing?", L"7/zfauXrL6LSdBbV8YTfnCWafHk="},
      {"rfc case 3", std::string(20, '\xaa'), std::string(50, '\xdd'), L"El1zQrmsEc2Ro5r0iqF7T2PxddM="},
      {"rfc case 4", key25, std::string(50, '\xcd'), L"TJAH9AJiUMa8hBT5v1DIbC1yNdo="},
      {"rfc case 5", std::string(20, '\x0c'), "Test With Truncation", L"TBoDQktV4H/n8nvh1Yu5MkqaWgQ="},
      {"rfc case 6", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       L"qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
      {"rfc case 7", std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data", L"6OmdD0UjfXhta7qnllx4CLv/GpE="},
      // A key of one block is used as it is; one byte more and it is hashed first.
      {"key of 64 bytes", key64, "msg", L"WC62Xw4Ky6iDccnjAoF8K3wY5QE="},
      {"key of 65 bytes", key65, "msg", L"r0CiQyJQ+34cLv4NsTGrsWj5UPk="},
      // Only the first "@" splits: the second belongs to the message.
      {"two at signs", "key", "a@b", L"AhfGPz3yfSus1mM53agi6pZMsPQ="},
      {"empty key", "", "message", L"1dHtBRIUFyR2Fs/IN482CjnafPo="},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.name);
    CString signature;
    ASSERT_TRUE(SignPagePayload(Payload(c.key, c.message), &signature));
    EXPECT_EQ(signature, c.signature);
    EXPECT_EQ(signature.GetLength(), 28);
    EXPECT_EQ(signature.Right(1), L"=");
  }
}

TEST(RequestSignerTest, PayloadWithoutAtSignIsNotSigned) {
  CString signature = L"unchanged";
  EXPECT_FALSE(SignPagePayload(L"no separator here", &signature));
  EXPECT_EQ(signature, L"unchanged");
}

TEST(RequestSignerTest, LongBaseStringsAreSignedWhole) {
  // Longer than any fixed buffer would hold: two messages differing only at the end sign differently.
  const std::string base(10000, 'a');
  EXPECT_NE(HmacSha1Base64(base + "1", "k"), HmacSha1Base64(base + "2", "k"));
  EXPECT_EQ(HmacSha1Base64(base, "k").size(), 28u);
  unsigned char digest[20];
  EXPECT_EQ(Sha1Digest(reinterpret_cast<const unsigned char*>("abc"), 3, digest), 1);
  EXPECT_EQ(digest[0], 0xa9);
  EXPECT_EQ(digest[19], 0x9d);
}

}  // namespace
